/*
 * Shows the records of a data set as list rows and keeps the two in step: a row carries its record
 * number as its tag, and making a row current moves the set to that record. PrepareListViewData
 * does the loading. A full load sets up the look, the title bar buttons and the menu entries
 * before it reads the rows; after an edit, an addition or a filter change just the rows are read
 * again. Editing, adding and filtering open further dialogs whose callbacks hold guarded pointers,
 * because the page or the set may be gone when they run.
 */
#include "dialogs/as_data_list_page.h"

#include "data/data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_dialog_images.h"
#include "dialogs/as_framed_picture.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_list_share.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_record_forms.h"
#include "dialogs/as_record_lines.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>

using namespace AsDialogMetrics;

namespace {
// Positions in the host's DetailImages.
constexpr int kLookupsImage = 1;
constexpr int kTextsImage = 3;
// Name of the dynamic property on the filter button that tells whether its filter is on.
const char* const kActiveFilter = "active";

bool OffersRowActions(TAsListViewRowAction action) {
    return action == TAsListViewRowAction::lvaShowDetails ||
           action == TAsListViewRowAction::lvaEditDetails;
}

// The add picture of the title bar, white like the title text it is inverted with.
QPixmap AddPicture() {
    // Drawn at the first call and kept. A pixmap needs the running application, so it can't be a
    // constant at namespace level.
    static const QPixmap picture =
        DrawAsIcon(
            [](QPainter& painter) {
                painter.drawLine(24, 12, 24, 36);
                painter.drawLine(12, 24, 36, 24);
                painter.drawEllipse(QRectF(5, 5, 38, 38));
            },
            Qt::white)
            .scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// Three joined dots, as share buttons commonly look.
QPixmap SharePicture() {
    static const QPixmap picture =
        DrawAsIcon(
            [](QPainter& painter) {
                painter.drawEllipse(QRectF(30, 6, 11, 11));
                painter.drawEllipse(QRectF(7, 18.5, 11, 11));
                painter.drawEllipse(QRectF(30, 31, 11, 11));
                painter.drawLine(QPointF(17, 21), QPointF(31, 14));
                painter.drawLine(QPointF(17, 27), QPointF(31, 34));
            },
            Qt::white)
            .scaled(28, 28, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// The field each row's picture comes from: the named one, else the first whose name says
// it holds pictures; none without pictures.
const TField* ImageFieldOf(const TDataSet& dataSet, const TAsListViewDataParam& param) {
    // An empty field name means no pictures at all. The search by name further down is for a name
    // that is set but not found in the set.
    if (!param.ShowImage() || param.ImageField().isEmpty())
        return nullptr;
    if (const TField* named = dataSet.FindField(param.ImageField()))
        return named;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        if (IsImageFieldName(dataSet.Fields(i).FieldName()))
            return &dataSet.Fields(i);
    return nullptr;
}
} // namespace

// `param` may be null, which leaves the set null too; the methods test for both. FOwned holds the
// options just when they ask to be disposed of, while FParam is the pointer used for reading in
// either case.
TAsDataListPage::TAsDataListPage(TInternalAsDialogForm& host, TAsListViewDataParam* param,
                                 TAsAcceptIndexProc onAccept)
    : TAsListPage(host, std::move(onAccept)), FParam(param),
      FOwned(param && param->AutoDispose() ? param : nullptr),
      FDataSet(param ? param->DataSet() : nullptr) {
    setObjectName(QStringLiteral("DataListPage"));
    connect(host.lvData, &QListWidget::currentRowChanged, this, &TAsDataListPage::RowChanged);
}

// The two pictures belong to the host. The filter button sits on the host's list page, so it has
// to be deleted here to go with this page; it is null when no advanced search was offered.
TAsDataListPage::~TAsDataListPage() {
    FHost.imgAdd->removeEventFilter(this);
    FHost.imgShare->removeEventFilter(this);
    delete FFilterButton;
}

void TAsDataListPage::Closing() {
    // Noted now because Accepted needs it, and FParam may have been cleared by then.
    FClearFilterOnClose =
        FParam && FParam->SearchType() == TAsListViewSearchType::lvsAdvancedSearch;
    // Options the caller keeps may be freed by the caller from here on: let go of them.
    if (!FOwned)
        FParam = nullptr;
}

// Takes the advanced search's filter off the caller's set. Works from the flag set in Closing and
// never touches FParam.
void TAsDataListPage::Accepted() {
    if (FClearFilterOnClose && FDataSet && FDataSet->Filtered()) {
        FDataSet->SetFilter(QString());
        FDataSet->SetFiltered(false);
    }
}

void TAsDataListPage::PrepareListViewData(bool RowsOnly) {
    if (!FParam)
        return;
    // Clearing and filling the list can change the current row. While this is set, RowChanged
    // ignores that, so the set isn't moved in the middle of the reading loop.
    FLoading = true;
    FHost.lvData->clear();
    FHost.aniLoadAnimation->show();
    const bool open = FDataSet && FDataSet->Active();
    if (open) {
        // At the end once, so that the record count is known.
        FDataSet->Last();
        FDataSet->First();
    }
    // The range ends at the record count, so LoadRows can pass record numbers as they are: with
    // 250 records, record 50 shows a fifth.
    FHost.pbLoadProgress->setRange(0, open ? FDataSet->RecordCount() : 0);
    FHost.pbLoadProgress->setValue(0);
    FHost.pbLoadProgress->show();
    SetTitleIcon(FParam->Icon());
    // Ends the loading state on every way out from here, be it the return for a closed set or an
    // error raised while reading.
    struct TLoadEnd {
        TAsDataListPage* Page;
        ~TLoadEnd() {
            Page->FHost.aniLoadAnimation->hide();
            Page->FHost.pbLoadProgress->hide();
            Page->FLoading = false;
        }
    } loadEnd{this};
    // Comes before the test for an open set, so a closed set still gets its title bar buttons and
    // look, with an empty list.
    if (!RowsOnly)
        SetUp();
    if (!open)
        return;
    LoadRows();
    // A reload keeps what the search box says.
    FilterRows(SearchBox()->text());
    // The window is fitted on the full load alone; a reload keeps the size the user sees.
    if (!RowsOnly && FHost.lvData->count() > 0)
        FillWindowHeight();
}

// Applies the options to the host's widgets and the row delegate. It belongs to the full load
// because it inserts menu entries, which a reload must not insert again.
void TAsDataListPage::SetUp() {
    const TAsListViewDataParam& param = *FParam;
    TListOptions options;
    options.TextColor = param.TextColor();
    options.DetailColor = param.DetailColor();
    options.ItemHeight = param.ItemHeight();
    options.ShowImage = param.ShowImage();
    options.LargePictures = param.ImageCircular();
    options.ShowSearch = param.SearchType() == TAsListViewSearchType::lvsSimple;
    CommonSetUp(options);

    FHost.imgShare->setVisible(param.AllowShare());
    FHost.imgAdd->setVisible(param.AllowInsert());
    // The title bar's pictures let taps through to the bar; these take their own.
    const auto takeTaps = [this](QLabel* picture, const QPixmap& look) {
        picture->setPixmap(look);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
    };
    if (param.AllowInsert())
        takeTaps(FHost.imgAdd, AddPicture());
    if (param.AllowShare())
        takeTaps(FHost.imgShare, SharePicture());

    const TAsListViewRowAction action = param.LongTapAction();
    // Taken after CommonSetUp and changed as a copy, so what is already set there is kept and just
    // the settings below differ.
    TAsListRowLook look = Delegate()->Look();
    look.ShowSelection = param.ShowSelection();
    look.AlternateRows = param.AlternateRowColor();
    look.MoreMark = action == TAsListViewRowAction::lvaShowDetails;
    if (param.ShowListViewButton()) {
        // The row's button takes the place of the long tap.
        FHost.lvData->setContextMenuPolicy(Qt::NoContextMenu);
        // Without a row action there is nothing for a button to open, so no text is set; the long
        // tap is switched off all the same.
        if (OffersRowActions(action))
            look.ButtonText = param.ButtonText();
    }
    Delegate()->SetLook(look);

    if (param.SearchType() == TAsListViewSearchType::lvsAdvancedSearch) {
        TAsButton* filter = FilterButton();
        filter->show();
        SetTopBar(filter);
    }
    if (OffersRowActions(action))
        InsertRowActions();
}

// Puts the built-in entries ahead of the caller's own. Both go in at position 0 and Details goes
// last, so the order becomes Details, Edit, then the caller's entries. With lvaShowDetails there
// is no Edit.
void TAsDataListPage::InsertRowActions() {
    TAsMenuParams& menu = FParam->Menu();
    // The menu is part of the options, which may belong to the caller and outlive the page; the
    // entries then do nothing.
    QPointer<TAsDataListPage> self(this);
    if (FParam->LongTapAction() == TAsListViewRowAction::lvaEditDetails) {
        TAsMenuParam& edit = menu.Insert(0);
        edit.Name = QStringLiteral("Edit");
        edit.Glyph = FHost.DetailImages.value(kTextsImage);
        edit.AutoInvertImage = true;
        edit.OnClick = [self] {
            if (self)
                self->EditRecord();
        };
    }
    TAsMenuParam& details = menu.Insert(0);
    details.Name = QStringLiteral("Details");
    details.Glyph = FHost.DetailImages.value(kLookupsImage);
    details.AutoInvertImage = true;
    details.OnClick = [self] {
        if (self)
            self->ShowRowDetails();
    };
}

// Reads the set from first to last, one row per record. `lines` and `imageField` are set up once
// and read from whichever record is current, so they must be used before Next moves on.
void TAsDataListPage::LoadRows() {
    TDataSet& dataSet = *FDataSet;
    const TAsListViewDataParam& param = *FParam;
    const TAsRecordLines lines(dataSet, param.TextFields(), param.DetailFields());
    const TField* imageField = ImageFieldOf(dataSet, param);
    const QPixmap& image = param.Image();
    const bool circular = param.ImageCircular();
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        const int recordNo = dataSet.RecNo();
        FHost.pbLoadProgress->setValue(recordNo);
        // The record number becomes the row's tag, the link by which RowChanged and BannerPicture
        // find the record again.
        QListWidgetItem* row = AddRow(lines.Text(), lines.Detail(), recordNo);
        // The picture shared by all rows goes in first, and the record's own replaces it below. A
        // record whose picture field is null gets the default image even when a shared one is set.
        if (!image.isNull())
            row->setData(Qt::DecorationRole, image);
        if (!imageField)
            continue;
        if (imageField->IsNull()) {
            row->setData(Qt::DecorationRole, AsDefaultRowImage());
            continue;
        }
        // A picture that cannot be read leaves the row as it is.
        const QImage picture = QImage::fromData(imageField->AsBytes());
        if (!picture.isNull())
            row->setData(Qt::DecorationRole, RowPicture(picture, circular));
    }
}

// Moves the set to the record of the row that became current. A row of -1 means that no row is
// current, as after clearing the list.
void TAsDataListPage::RowChanged(int row) {
    if (FLoading || row < 0 || !FDataSet || !FDataSet->Active())
        return;
    // A record still being edited or added stays where it is; the rows may also be older
    // than the set (an edit that moved a record out of the filter).
    const int recordNo = FHost.lvData->item(row)->data(AsListRole::Tag).toInt();
    // Moving the set during an edit would disturb the open record. The range test covers old rows:
    // if ten rows were loaded and nine records are left, the row tagged 10 is ignored.
    if (FDataSet->State() != TDataSetState::dsBrowse || recordNo < 1 ||
        recordNo > FDataSet->RecordCount())
        return;
    CallShowingErrors([&] { FDataSet->SetRecNo(recordNo); });
}

QString TAsDataListPage::SelectedText() const {
    const QList<QListWidgetItem*> selected = FHost.lvData->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Opens the options' menu for the tapped row, with the row's picture and text as its banner. Does
// nothing when the long tap action is neither details nor editing.
void TAsDataListPage::Tap(QListWidgetItem& row) {
    if (!FParam || !OffersRowActions(FParam->LongTapAction()))
        return;
    TAsMenuParams& menu = FParam->Menu();
    FBanner = BannerPicture(row);
    menu.ViewStyle = TAsMenuViewStyle::vsBanner;
    // The menu gets an address, so the picture is kept in a member and not in a local that ends
    // with this call.
    menu.Banner = &FBanner;
    menu.BannerText = row.text();
    if (FHost.DarkTheme())
        menu.BannerTextColor = kSilver;
    TAsDialog::ShowMenu(QStringLiteral("Actions"), &menu, {});
}

QPixmap TAsDataListPage::BannerPicture(const QListWidgetItem& row) const {
    // The record's own picture in the full frame: the row keeps it only at its small size.
    const TField* imageField =
        FDataSet && FDataSet->Active() && FParam ? ImageFieldOf(*FDataSet, *FParam) : nullptr;
    if (imageField && !imageField->IsNull()) {
        // Field values come from the current record, so the set has to stand on this row's record
        // before the bytes are read. It stays there afterwards.
        FDataSet->SetRecNo(row.data(AsListRole::Tag).toInt());
        const QImage picture = QImage::fromData(imageField->AsBytes());
        if (!picture.isNull())
            return QPixmap::fromImage(FParam->ImageCircular()
                                          ? MakeCircularImage(picture, FHost.Color())
                                          : MakeRoundedImage(picture, FHost.Color()));
    }
    // Reached without a picture field, or when its value is null or unreadable. The row's
    // decoration may be held as an image or as a pixmap, and a row with none gives a null pixmap.
    const QVariant shown = row.data(Qt::DecorationRole);
    return shown.typeId() == QMetaType::QImage ? QPixmap::fromImage(shown.value<QImage>())
                                               : shown.value<QPixmap>();
}

// Hides the list and shows the selected record's details, passing on the step that brings the list
// back. A negative tag means that there is no row to show.
void TAsDataListPage::ShowRowDetails() {
    if (!FParam || SelectedTag() < 0)
        return;
    TAsListViewRowParam& details = FParam->RowParam();
    details.RecordNo = SelectedTag();
    FHost.hide();
    TAsDialog::ShowListViewRowDetail(SelectedText(), &details, ShowAgain());
}

// Opens the selected record in an input form in place of the list. OK posts the record and reads
// the rows again, as its texts or its place may have changed; cancelling undoes the edit.
void TAsDataListPage::EditRecord() {
    const int recordNo = SelectedTag();
    if (!FDataSet || recordNo < 0)
        return;
    FHost.hide();
    QPointer<TDataSet> dataSet = FDataSet;
    QPointer<TAsDataListPage> self(this);
    // `showAgain` is made now and carried along, so it can be called without the page. The set is
    // guarded apart from the page, because the record has to be posted or cancelled even if the
    // page is gone.
    TAsDialog::InputQueryData(FDataSet, recordNo,
                              [dataSet, self, showAgain = ShowAgain()](bool accepted) {
                                  if (dataSet && accepted) {
                                      // A refused record goes on to the form's caller; the list
                                      // stays hidden.
                                      dataSet->Post();
                                      if (self)
                                          self->PrepareListViewData(true);
                                  } else if (dataSet) {
                                      dataSet->Cancel();
                                  }
                                  showAgain(accepted, -1);
                              });
}

// Like EditRecord, but with -1 in place of a record number and with the list left visible behind
// the form, so there is nothing to show again at the end.
void TAsDataListPage::AddRecord() {
    if (!FDataSet)
        return;
    QPointer<TDataSet> dataSet = FDataSet;
    QPointer<TAsDataListPage> self(this);
    TAsDialog::InputQueryData(
        FDataSet, -1,
        [dataSet, self](bool accepted) {
            if (!dataSet)
                return;
            if (!accepted) {
                // Without this the set would stay in its unfinished insert, and RowChanged ignores
                // rows until the set is browsing again.
                dataSet->Cancel();
                return;
            }
            dataSet->Post();
            if (self)
                self->PrepareListViewData(true);
        },
        QStringLiteral("Add"), QStringLiteral("Cancel"));
}

// Makes the button at the first call and returns the same one afterwards, so its text and its
// active state last as long as the page.
TAsButton* TAsDataListPage::FilterButton() {
    if (FFilterButton)
        return FFilterButton;
    auto* button = new TAsButton(FHost.sbListView->widget());
    button->setObjectName(QStringLiteral("btnListViewDataSearch"));
    button->SetThemeStyle(TAsButtonStyle::bsStroke);
    button->SetColor(FHost.Color());
    button->SetTextFont(FHost.FormFont());
    button->SetText(QStringLiteral("Filter"));
    button->SetImages(&FHost.DetailImages);
    button->SetImageIndex(kLookupsImage);
    button->SetPressEffect(TAsPressEffect::peInnerGlow);
    button->resize(button->width(), FHost.btnOK->height() - 2);
    button->setProperty(kActiveFilter, false);
    // Errors are shown here, within the slot, because an exception must not pass through Qt's
    // signal delivery.
    connect(button, &TAsButton::Clicked, this,
            [this] { CallShowingErrors([this] { FilterClicked(); }); });
    FFilterButton = button;
    return button;
}

// Switches filtering off while the text changes, so that the old filter is gone before the new one
// is set. A text refused by the set raises with filtering still off. Callers make sure that there
// is a set.
void TAsDataListPage::SetFilter(const QString& filter) {
    FDataSet->SetFiltered(false);
    FDataSet->SetFilter(filter);
    FDataSet->SetFiltered(true);
}

// Works as a switch: with a filter on, a click removes it at once and reloads; otherwise it opens
// the advanced search, and the filter text that comes back is applied.
void TAsDataListPage::FilterClicked() {
    if (!FDataSet || !FFilterButton)
        return;
    if (FFilterButton->property(kActiveFilter).toBool()) {
        SetFilter(QString());
        FFilterButton->SetText(QStringLiteral("Filter Data"));
        FFilterButton->setProperty(kActiveFilter, false);
        PrepareListViewData(true);
        return;
    }
    FHost.hide();
    QPointer<TAsDataListPage> self(this);
    TAsDialog::ShowAdvancedSearch(
        QStringLiteral("Advanced Search"), FDataSet, nullptr,
        [self, showAgain = ShowAgain()](bool accepted, const QString& filter) {
            // The list comes back in every case; a filter the record set refuses is shown
            // and leaves the set unfiltered.
            if (self && accepted && self->FDataSet && self->FFilterButton)
                CallShowingErrors([&] {
                    // First, because it may raise: the button's text and state then stay as they
                    // were, and the next click opens the search again.
                    self->SetFilter(filter);
                    self->FFilterButton->SetText(QStringLiteral("Remove Filter"));
                    self->FFilterButton->setProperty(kActiveFilter, true);
                    self->PrepareListViewData(true);
                });
            showAgain(accepted, -1);
        });
}

// Handles taps on the add and share pictures, which are plain labels without a click signal. The
// tap counts when the left button is released, and that event goes no further; everything else is
// left to the base page.
bool TAsDataListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FHost.imgAdd && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        CallShowingErrors([this] { AddRecord(); });
        return true;
    }
    if (watched == FHost.imgShare && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        CallShowingErrors([this] { ShareListViewData(FDataSet, FHost.lblTitle->text()); });
        return true;
    }
    return TAsListPage::eventFilter(watched, event);
}
