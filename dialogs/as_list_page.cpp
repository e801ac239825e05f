/*
 * Drives the host's lvData as a dialog page: the constructor installs a row delegate and event
 * filters, CommonSetUp resets the look and strips, and AddRow fills in rows that each carry an
 * integer tag. The mouse and button paths meet in DoListViewTap, which works on the selected row,
 * so a path that starts from a position or index selects its row first. Finish hands the selected
 * tag to the caller's callback. The list belongs to the host, so the destructor unhooks the page
 * from it. The plain list uses each item's position in its parameters as the tag, which is how Tap
 * finds the item again.
 */
#include "dialogs/as_list_page.h"

#include "base/guarded_call.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_framed_picture.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_rectangle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollArea>

using namespace AsDialogMetrics;

namespace {
constexpr int kSearchBoxHeight = 30;
constexpr int kSearchBoxMargin = 3;
constexpr int kSmallPicture = 36;
constexpr int kLargePicture = 48;
// The list kinds keep the box at the window's height less this.
constexpr int kListBoxMargin = 100;
} // namespace

TAsListPage::TAsListPage(TInternalAsDialogForm& host, TAsAcceptIndexProc onAccept)
    : TAsDialogPage(&host), FHost(host), FOnAccept(std::move(onAccept)) {
    setObjectName(QStringLiteral("ListPage"));
    QListWidget* list = host.lvData;
    // The delegate belongs to the list it paints, which outlives the page.
    FDelegate = new TAsListRowDelegate(list);
    list->setItemDelegate(FDelegate);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The box's own fill shows behind the rows.
    list->viewport()->setAutoFillBackground(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { DoListViewTap(); });
    connect(list, &QWidget::customContextMenuRequested, this, &TAsListPage::TapAt);
    // The row is made current before the tap because DoListViewTap looks only at the selection,
    // not at the index that was clicked.
    connect(FDelegate, &TAsListRowDelegate::ButtonClicked, this, [this](const QModelIndex& index) {
        FHost.lvData->setCurrentRow(index.row());
        DoListViewTap();
    });

    // The box is a child of the host's scroll content, not of this page, so it would outlive the
    // page unless deleted by hand.
    FSearchBox = new QLineEdit(host.sbListView->widget());
    FSearchBox->setObjectName(QStringLiteral("edtListViewSearch"));
    FSearchBox->setPlaceholderText(QStringLiteral("Search"));
    FSearchBox->setClearButtonEnabled(true);
    // Hidden explicitly, because ArrangeList reserves room for the box unless isHidden() says
    // otherwise.
    FSearchBox->hide();
    connect(FSearchBox, &QLineEdit::textChanged, this, &TAsListPage::FilterRows);
    host.sbListView->installEventFilter(this);
}

// Touches the host's widgets, so they must still exist when the page goes. FSearchBox is a
// QPointer: if the scroll content has already taken the box with it, the delete acts on null.
TAsListPage::~TAsListPage() {
    FHost.lvData->removeEventFilter(this);
    FHost.sbListView->removeEventFilter(this);
    delete FSearchBox;
}

int TAsListPage::SelectedTag() const {
    const QList<QListWidgetItem*> selected = FHost.lvData->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(AsListRole::Tag).toInt();
}

void TAsListPage::DoListViewTap() {
    const QList<QListWidgetItem*> selected = FHost.lvData->selectedItems();
    // Reached from clicks and keys: what a row's action raises is shown, never thrown into
    // the event loop.
    if (!selected.isEmpty())
        CallShowingErrors([&] { Tap(*selected.first()); });
}

// The position arrives in viewport coordinates, which is what itemAt expects. A right-click below
// the last row finds no item and leaves the selection as it was.
void TAsListPage::TapAt(const QPoint& position) {
    QListWidgetItem* row = FHost.lvData->itemAt(position);
    if (!row)
        return;
    FHost.lvData->setCurrentItem(row);
    DoListViewTap();
}

void TAsListPage::Finish(bool accepted) {
    // Read before the caller runs: OnAccept may free what the rows came from.
    const int tag = SelectedTag();
    if (FOnAccept)
        CallDroppingErrors([&] { FOnAccept(accepted, tag); });
    // Runs whatever `accepted` says, and also when no callback was given.
    Accepted();
}

// Both arguments are ignored, so the host comes back after a cancel as well. The QPointer covers a
// host destroyed while the child dialog was open.
TAsAcceptIndexProc TAsListPage::ShowAgain() const {
    return [host = QPointer<TInternalAsDialogForm>(&FHost)](bool, int) {
        if (host)
            host->ShowHost();
    };
}

// Must run before rows are added: it empties the list, and RowPicture takes its size from the look
// set here.
void TAsListPage::CommonSetUp(const TListOptions& options) {
    FHost.PreparePage(FHost.sbListView, options.TwoButtons);
    FHost.btnBackDir->hide();
    FHost.txtSearchData->hide();
    FHost.lvData->clear();

    TAsListRowLook look;
    look.Font = FHost.FormFont();
    // Only black text is replaced on a dark theme; any other text colour is taken as the caller's
    // choice. The detail colour follows the same test, so with black text it turns silver even if
    // the caller set it.
    const bool darkText = FHost.DarkTheme() && options.TextColor == kBlack;
    look.TextColor = darkText ? kWhite : options.TextColor;
    look.DetailColor = darkText ? kSilver : options.DetailColor;
    look.ItemHeight = options.ItemHeight;
    look.ShowImage = options.ShowImage;
    look.PictureSize = options.LargePictures ? kLargePicture : kSmallPicture;
    look.ThemeColor = FHost.Color();
    look.DarkTheme = FHost.DarkTheme();
    FDelegate->SetLook(look);
    FHost.lvData->setFont(look.Font);

    // Cleared while the list is empty, so the filtering this can trigger has no rows to walk.
    FSearchBox->clear();
    FSearchBox->setFont(look.Font);
    // Visibility is settled before ArrangeList, which decides from it where the rows start.
    FSearchBox->setVisible(options.ShowSearch);
    ArrangeList();
}

// Only the height changes: a window 600 high gives a box of 500. Centring comes last because it
// depends on the new size.
void TAsListPage::FillWindowHeight() {
    TAsRectangle* box = FHost.rectMessageBox;
    box->resize(box->width(), FHost.height() - kListBoxMargin);
    FHost.CenterBox();
}

void TAsListPage::SetTitleIcon(const QPixmap* icon) {
    if (icon)
        FHost.imgIcon->setPixmap(icon->copy());
}

// The list takes ownership of the row, so the returned pointer is good only until the list is next
// cleared. The data is set before the row joins the list, so no change signals are sent for it.
QListWidgetItem* TAsListPage::AddRow(const QString& text, const QString& detail, int tag) {
    auto* row = new QListWidgetItem(text);
    row->setData(AsListRole::Detail, detail);
    row->setData(AsListRole::Tag, tag);
    FHost.lvData->addItem(row);
    return row;
}

void TAsListPage::SetRowIcon(QListWidgetItem& row, int index) const {
    row.setData(AsListRole::IconIndex, index);
    QImage shown = FHost.DetailImages.value(index).toImage();
    // Dark ink on the dark box would not show: the icons are inverted there, as the
    // menu's pictures are.
    if (FHost.DarkTheme())
        shown.invertPixels(QImage::InvertRgb);
    row.setData(Qt::DecorationRole, shown);
}

// Rendered in device pixels: at a ratio of 1.5 a 36 wide picture is made 54 pixels wide, so it
// stays sharp when painted into its 36 unit square.
QImage TAsListPage::RowPicture(const QImage& picture, bool circular) const {
    const qreal ratio = FHost.lvData->devicePixelRatioF();
    QImage shown = MakeFramedImage(picture, FHost.Color(), circular,
                                   qRound(FDelegate->Look().PictureSize * ratio));
    shown.setDevicePixelRatio(ratio);
    return shown;
}

// The bar is neither reparented nor owned here, and it is placed in its own parent's coordinates.
// Null gives its strip back to the rows.
void TAsListPage::SetTopBar(QWidget* bar) {
    FTopBar = bar;
    ArrangeList();
}

void TAsListPage::ArrangeList() {
    ArrangeList(FHost.sbListView->size());
}

// Stacks bar, search box and rows from the top. For 400 x 500 with a bar 40 high and the search
// box shown, the box sits at y 43, the rows start at 40 + 36 = 76 and get 424.
void TAsListPage::ArrangeList(const QSize& size) {
    QWidget* content = FHost.sbListView->widget();
    content->resize(size);
    int top = 0;
    // isHidden() rather than isVisible(): the latter is also false while the dialog itself is not
    // yet shown, and the layout already runs then.
    if (FTopBar && !FTopBar->isHidden()) {
        FTopBar->setGeometry(0, 0, size.width(), FTopBar->height());
        top += FTopBar->height();
    }
    if (!FSearchBox->isHidden()) {
        FSearchBox->setGeometry(kSearchBoxMargin, top + kSearchBoxMargin,
                                size.width() - 2 * kSearchBoxMargin, kSearchBoxHeight);
        top += kSearchBoxHeight + 2 * kSearchBoxMargin;
    }
    // Clamped at 0 for an area shorter than the strips above the rows.
    FHost.lvData->setGeometry(0, top, size.width(), std::max(0, size.height() - top));
}

// Rows are hidden, not removed, so their tags and positions hold while a filter is on. Typing "
// sam " finds "Samuel".
void TAsListPage::FilterRows(const QString& text) {
    const QString wanted = text.trimmed().toLower();
    QListWidget* list = FHost.lvData;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* row = list->item(i);
        row->setHidden(!wanted.isEmpty() && !row->text().toLower().contains(wanted));
    }
}

// A resize is only observed and still reaches the scroll area; F5 is consumed here.
bool TAsListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost.sbListView && event->type() == QEvent::Resize) {
        ArrangeList(static_cast<QResizeEvent*>(event)->size());
    } else if (watched == FHost.lvData && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        CallShowingErrors([this] { Refresh(); });
        return true;
    }
    return false;
}

// AutoDispose is read once, here. FParams stays the pointer in use either way, while FOwned merely
// decides whether the list is freed with the page.
TAsPlainListPage::TAsPlainListPage(TInternalAsDialogForm& host, TAsListViewParams* params,
                                   TAsAcceptIndexProc onAccept)
    : TAsListPage(host, std::move(onAccept)), FParams(params),
      FOwned(params && params->AutoDispose ? params : nullptr) {}

TAsPlainListPage::~TAsPlainListPage() = default;

void TAsPlainListPage::Closing() {
    // A list the caller keeps may be freed by the caller from here on: let go of it.
    if (!FOwned)
        FParams = nullptr;
}

void TAsPlainListPage::Build() {
    // Stands in for a missing list, so the page still opens with default options and no rows.
    const TAsListViewParams empty;
    const TAsListViewParams& params = FParams ? *FParams : empty;
    TListOptions options = FieldOptions(params);
    options.LargePictures = params.ImageCircular;
    CommonSetUp(options);
    // After CommonSetUp, since the framed pictures need the new picture size.
    PrepareListView();
    FillWindowHeight();
}

// Also the F5 path, so it starts from an empty list and rereads the parameters each time.
void TAsPlainListPage::PrepareListView() {
    FHost.lvData->clear();
    if (!FParams)
        return;
    SetTitleIcon(FParams->Icon);
    for (int i = 0; i < FParams->Count(); ++i) {
        const TAsListViewParam& param = FParams->Items(i);
        QListWidgetItem* row = AddRow(param.Text, param.Detail, i);
        // An item's own picture wins; the default one fills in only when the list shows pictures.
        // With ShowImage off the delegate paints neither.
        if (!param.Image.isNull())
            row->setData(Qt::DecorationRole,
                         RowPicture(param.Image.toImage(), FParams->ImageCircular));
        else if (FParams->ShowImage)
            row->setData(Qt::DecorationRole, AsDefaultRowImage());
    }
}

void TAsPlainListPage::Tap(QListWidgetItem& row) {
    if (!FParams || FParams->LongTapAction != TAsListViewRowAction::lvaShowDetails)
        return;
    const int index = row.data(AsListRole::Tag).toInt();
    // The list may have shrunk since the rows were filled, so the tag is checked against its
    // present count.
    if (index < 0 || index >= FParams->Count())
        return;
    FHost.hide();
    // Passes a pointer to the item's own sub-list, and ShowAgain brings this dialog back when the
    // child finishes.
    TAsDialog::ShowListView(row.text(), &FParams->Items(index).DetailItems(), ShowAgain());
}
