#pragma once

#include "dialogs/as_dialog_page.h"
#include "dialogs/as_dialog_types.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QRgb>

#include <memory>

class QListWidgetItem;
class QPixmap;
class TAsListRowDelegate;
class TAsListViewParams;
class TInternalAsDialogForm;

// The list page: the host's lvData on its sbListView page, with a search box of its own
// above the rows. The kinds of list (plain rows, an object's properties, a record set, a
// record's fields) fill it and say what a tap on a row opens; the page reports the
// selected row's tag when the dialog closes.
class TAsListPage : public TAsDialogPage {
    Q_OBJECT
public:
    // `onAccept` may be empty.
    TAsListPage(TInternalAsDialogForm& host, TAsAcceptIndexProc onAccept);
    ~TAsListPage() override;

    // The tag of the selected row; -1 when no row is selected.
    int SelectedTag() const;
    // Opens what the selected row offers (a double-click, a right-click standing for the
    // long tap, or the row's text button); nothing without a selected row.
    void DoListViewTap();
    // Pull to refresh; on the desktop, F5 in the list.
    virtual void Refresh() {}

    // The list's own search box, and what paints the rows.
    QLineEdit* SearchBox() const { return FSearchBox; }
    TAsListRowDelegate* Delegate() const { return FDelegate; }

    void Finish(bool accepted) override;

protected:
    // Hides the rows whose main line does not hold `text` (ignoring case and blanks at its
    // ends); an empty text shows every row.
    void FilterRows(const QString& text);
    // Display options the kinds have in common.
    struct TListOptions {
        QRgb TextColor = 0xFF000000;
        QRgb DetailColor = 0xFF808080;
        int ItemHeight = 48;
        bool ShowImage = false;
        // Pictures 48 wide instead of 36.
        bool LargePictures = false;
        bool ShowSearch = false;
        bool TwoButtons = true;
    };
    // The options of a kind whose parameters name them as public fields (the plain list,
    // the object list, a record's details); the picture size and the buttons are the
    // kind's own.
    template <class TParams> static TListOptions FieldOptions(const TParams& params) {
        TListOptions options;
        options.TextColor = params.TextColor;
        options.DetailColor = params.DetailColor;
        options.ItemHeight = params.ItemHeight;
        options.ShowImage = params.ShowImage;
        options.ShowSearch = params.ShowSearch;
        return options;
    }
    // Shows the list page alone, empty, with the options' look.
    void CommonSetUp(const TListOptions& options);
    // The box takes the window's height less 100 and is centred.
    void FillWindowHeight();
    void SetTitleIcon(const QPixmap* icon);
    QListWidgetItem* AddRow(const QString& text, const QString& detail, int tag);
    // Shows icon `index` of the host's DetailImages as the row's picture.
    void SetRowIcon(QListWidgetItem& row, int index) const;
    // `picture` framed for a row (rounded or circular, in the theme colour) at the size
    // the rows show it.
    QImage RowPicture(const QImage& picture, bool circular) const;
    // The step a child dialog's accept runs: shows this dialog again.
    TAsAcceptIndexProc ShowAgain() const;
    // Opens what `row` offers.
    virtual void Tap(QListWidgetItem& row) { Q_UNUSED(row); }
    // Runs after the caller's OnAccept.
    virtual void Accepted() {}
    // A bar the page keeps above the search box and the rows; its height is its own.
    void SetTopBar(QWidget* bar);
    // Lays the page out again at its current size.
    void ArrangeList();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The host whose parts every kind of list builds on, as the other pages hold theirs.
    TInternalAsDialogForm& FHost; // NOLINT(misc-non-private-member-variables-in-classes)

private:
    void ArrangeList(const QSize& size);
    void TapAt(const QPoint& position);

    TAsAcceptIndexProc FOnAccept;
    TAsListRowDelegate* FDelegate = nullptr;
    QPointer<QLineEdit> FSearchBox;
    QPointer<QWidget> FTopBar;
};

// A list of caller-made rows; a row tap with lvaShowDetails lists the row's sub-rows.
class TAsPlainListPage : public TAsListPage {
    Q_OBJECT
public:
    TAsPlainListPage(TInternalAsDialogForm& host, TAsListViewParams* params,
                     TAsAcceptIndexProc onAccept);
    ~TAsPlainListPage() override;

    void Build();
    // Fills the rows from the list.
    void PrepareListView();
    void Refresh() override { PrepareListView(); }
    void Closing() override;

protected:
    void Tap(QListWidgetItem& row) override;

private:
    TAsListViewParams* FParams = nullptr;
    // Set when the list said AutoDispose as it was shown.
    std::unique_ptr<TAsListViewParams> FOwned;
};
