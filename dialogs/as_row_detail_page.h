#pragma once

#include "dialogs/as_list_page.h"

class QListWidgetItem;
class TAsListViewRowParam;
class TField;

// The details of one record: a row per visible field, its label over its value, with an
// icon by the field's kind. With AllowEdit a tapped field is edited on its own form.
class TAsRowDetailPage : public TAsListPage {
    Q_OBJECT
public:
    // The options belong to the data list that opened the details, or to the caller.
    TAsRowDetailPage(TInternalAsDialogForm& host, TAsListViewRowParam* param,
                     TAsAcceptIndexProc onAccept);

    // Loads a row per field; with `RowsOnly` false it sets the page up first.
    void PrepareListViewRowDetail(bool RowsOnly);
    void Refresh() override { PrepareListViewRowDetail(true); }
    // The options may be freed from here on: they are never the page's.
    void Closing() override { FParam = nullptr; }

protected:
    void Tap(QListWidgetItem& row) override;

private:
    void AddFieldRow(const TField& field);

    TAsListViewRowParam* FParam = nullptr;
};
