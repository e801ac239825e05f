#pragma once

#include "dialogs/as_list_page.h"

#include <memory>

class QListWidgetItem;
class TAsListViewObjectParam;

// The properties of one object: a row per designable property, in the order its class
// declares them (its base classes' first), the name over the value. A property holding
// an object is kept as the row's "aObject" and, with lvaShowDetails, listed on a tap;
// an object with a numeric `value` property shows as a decimal ("#.000"), one with a
// date or date-time `value` as a date in the locale's short format.
class TAsObjectListPage : public TAsListPage {
    Q_OBJECT
public:
    TAsObjectListPage(TInternalAsDialogForm& host, TAsListViewObjectParam* param,
                      TAsAcceptIndexProc onAccept);
    ~TAsObjectListPage() override;

    void Build();
    // Fills the rows from the object's properties.
    void PrepareListViewObject();
    void Refresh() override { PrepareListViewObject(); }
    void Closing() override;

protected:
    void Tap(QListWidgetItem& row) override;

private:
    TAsListViewObjectParam* FParam = nullptr;
    // Set when the options said AutoDispose as the list was shown.
    std::unique_ptr<TAsListViewObjectParam> FOwned;
};
