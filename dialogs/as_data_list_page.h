#pragma once

#include "dialogs/as_list_page.h"

#include <QPixmap>
#include <QPointer>

#include <memory>

class QListWidgetItem;
class TAsButton;
class TAsListViewDataParam;
class TDataSet;
class TField;

// The data list: one row per record of a record set, with a row action menu (details,
// editing and the caller's entries), adding records and an advanced filter. Selecting a
// row moves the record set to its record; a row's tag is its record number.
class TAsDataListPage : public TAsListPage {
    Q_OBJECT
public:
    TAsDataListPage(TInternalAsDialogForm& host, TAsListViewDataParam* param,
                    TAsAcceptIndexProc onAccept);
    ~TAsDataListPage() override;

    // Loads the rows from the record set; with `RowsOnly` false it sets the page up first.
    void PrepareListViewData(bool RowsOnly);
    void Refresh() override { PrepareListViewData(true); }
    void Closing() override;

    // What the row action menu's entries and the add picture run.
    void ShowRowDetails();
    void EditRecord();
    void AddRecord();
    // The Filter button's click: opens the advanced search, or removes the filter it set.
    void FilterClicked();

protected:
    void Tap(QListWidgetItem& row) override;
    void Accepted() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUp();
    void InsertRowActions();
    TAsButton* FilterButton();
    void SetFilter(const QString& filter);
    void RowChanged(int row);
    void LoadRows();
    QString SelectedText() const;
    QPixmap BannerPicture(const QListWidgetItem& row) const;

    TAsListViewDataParam* FParam = nullptr;
    // Set when the options said AutoDispose as the list was shown.
    std::unique_ptr<TAsListViewDataParam> FOwned;
    QPointer<TDataSet> FDataSet;
    bool FLoading = false;
    bool FClearFilterOnClose = false;
    // What the action menu shows as its banner.
    QPixmap FBanner;
    QPointer<TAsButton> FFilterButton;
};
