/*
 * Qt Test cases that open the list dialog over a small in-memory record set and check what it
 * shows, what its menu entries and buttons open, and what state it leaves the records in. Before
 * each run a fresh set of three records is built, and each test sets up a parameter object, opens
 * the list on a new host, then drives it through emitted signals, simulated input or direct calls.
 * The forms that result are looked up by dialog type, and the checks read both the widgets and the
 * record set. That record set is shared state: the list, its forms and the test code all move the
 * same cursor and change the same edit state and filter.
 */
#include "test_list_fixture.h"

#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_data_list_page.h"
#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_list_share.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {
// Encodes a solid 8 by 8 picture in memory. PNG is lossless, so the colour passed in can be
// compared exactly after decoding, as the tests do with 0xFFFF0000, opaque red.
QByteArray PngBytes(QRgb color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// The data list: a row per record, its lines, pictures and tags, the row action menu and
// what its entries open, adding, and the filter it leaves behind.
class TTestListViewData : public QObject, private TListFixture {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test and cleanupTestCase once after the last, so
    // the window outlives the record sets, which are rebuilt for each run.
    void initTestCase() { CreateWindow(); }
    void init();
    void cleanup();
    void cleanupTestCase() { DeleteWindow(); }

    void DefaultLinesAreFirstTwoTextFields();
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once per table row, with init and cleanup around each of those runs.
    void NamedFieldLines_data();
    void NamedFieldLines();
    void ClosingReportsRecordNumber();
    void SelectionMovesRecordSet();
    void ClosedRecordSetGivesEmptyList();
    void UnknownFieldNameRaises();
    void ImageField_data();
    void ImageField();
    void RowActionMenu_data();
    void RowActionMenu();
    void DetailsOpensRowDetailAndComesBack();
    void EditPostsAndComesBack_data();
    void EditPostsAndComesBack();
    void AddPictureOpensAddForm_data();
    void AddPictureOpensAddForm();
    void SharePictureExportsTheList();
    void RowButtonOpensMenu();
    void RightClickStandsForLongTap();
    void MenuBannerIsRecordsPictureInFullFrame();
    void RowShading_data();
    void RowShading();
    void RefreshReloadsWithoutRepeatingEntries();
    void ClosingAfterFilterLeavesItUnfiltered_data();
    void ClosingAfterFilterLeavesItUnfiltered();
    void FilterButtonSetsAndRemovesFilter();
    void RefusedFilterBringsTheListBack();

private:
    // Opens the list on a new host and returns that host for the test to inspect. Without accept,
    // the list gets an empty accept callback.
    TInternalAsDialogForm* Show(TAsListViewDataParam* param, TAcceptRecord* accept = nullptr);
    TAsListViewDataParam* NewParam() const;

    // Both sets are created in init and deleted in cleanup, so changes a test makes to records,
    // filter or cursor do not reach the next one.
    TMemDataSet* FItems = nullptr;
    TMemDataSet* FRegions = nullptr;
};

// The order and types of the fields matter to the tests: ID comes first but is a number, so Name
// and City are the first two text fields, and ProductPhoto is the only blob.
void TTestListViewData::init() {
    ResetLook();
    FRegions = new TMemDataSet;
    FRegions->AddField(QStringLiteral("Code"), TFieldType::ftString);
    FRegions->AddField(QStringLiteral("RegionName"), TFieldType::ftString);
    FRegions->Open();
    FRegions->AppendRecord({QStringLiteral("AE"), QStringLiteral("Aegean")});
    FRegions->AppendRecord({QStringLiteral("MA"), QStringLiteral("Marmara")});
    FItems = new TMemDataSet;
    FItems->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    FItems->AddField(QStringLiteral("Name"), TFieldType::ftString);
    FItems->AddField(QStringLiteral("City"), TFieldType::ftString);
    FItems->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    // Region stores a code and is shown through FRegions. The three records cover a match in other
    // letter case ("ae" gives Aegean), an exact match ("MA" gives Marmara) and a code with no
    // match ("XX", which is shown as it is).
    FItems->AddField(QStringLiteral("Region"), TFieldType::ftString)
        .SetLookup(FRegions, QStringLiteral("Code"), QStringLiteral("RegionName"));
    FItems->AddField(QStringLiteral("ProductPhoto"), TFieldType::ftBlob);
    FItems->Open();
    // Record 1 has a readable picture, record 2 a null one and record 3 bytes that are no picture,
    // so one list covers all three cases in ImageField.
    FItems->AppendRecord({1, QStringLiteral("Roses"), QStringLiteral("Izmir"), 2.0,
                          QStringLiteral("ae"), PngBytes(0xFFFF0000)});
    FItems->AppendRecord({2, QStringLiteral("Tulips"), QStringLiteral("Bursa"), 1.25,
                          QStringLiteral("MA"), QVariant()});
    FItems->AppendRecord({3, QStringLiteral("Lilies"), QStringLiteral("Izmir"), 1.23456,
                          QStringLiteral("XX"), QByteArray("not a picture")});
}

// Hosts go first because their lists still point at the record sets. FItems goes before FRegions
// because its Region field was given a pointer to that set.
void TTestListViewData::cleanup() {
    DeleteHosts();
    delete FItems;
    delete FRegions;
}

TAsListViewDataParam* TTestListViewData::NewParam() const {
    auto* param = new TAsListViewDataParam;
    // The tests never delete the parameter themselves; they hand it to the dialog and read it
    // again only while the list is still in use.
    param->SetAutoDispose(true);
    param->SetDataSet(FItems);
    return param;
}

TInternalAsDialogForm* TTestListViewData::Show(TAsListViewDataParam* param, TAcceptRecord* accept) {
    TInternalAsDialogForm* host = NewHost();
    // The closing callback holds a guarded pointer, which turns null if the host is deleted first,
    // so a late call does nothing.
    QPointer<TInternalAsDialogForm> self(host);
    host->ShowListViewData(
        QStringLiteral("Items"), param, accept ? accept->Proc() : TAsAcceptIndexProc(),
        [self] {
            // Closing only starts a delayed deletion. The host is therefore still valid right
            // after a button is clicked, and a test that checks its removal has to wait for it.
            if (self)
                self->StartSelfDestruction(TAsDialog::SelfDestructMilliseconds);
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"), 0);
    return host;
}

// With no fields named, the main line comes from Name and the detail line from City. The integer
// ID is passed over although it is the first field.
void TTestListViewData::DefaultLinesAreFirstTwoTextFields() {
    TInternalAsDialogForm* host = Show(NewParam());
    QVERIFY(host->isVisible());
    QCOMPARE(Texts(host), (QStringList{"Roses", "Tulips", "Lilies"}));
    QCOMPARE(Texts(host, AsListRole::Detail), (QStringList{"Izmir", "Bursa", "Izmir"}));
    QCOMPARE(host->rectMessageBox->height(), 800 - 100);
    QVERIFY(host->aniLoadAnimation->isHidden());
    QVERIFY(host->pbLoadProgress->isHidden());
    // The progress range was set to the number of records, three here, and the bar is hidden again
    // once loading is done.
    QCOMPARE(host->pbLoadProgress->maximum(), 3);
    // The simple search box is the list's own.
    QVERIFY(Page(host)->SearchBox()->isVisible());
    QVERIFY(host->txtSearchData->isHidden());
}

void TTestListViewData::NamedFieldLines_data() {
    QTest::addColumn<QStringList>("textFields");
    QTest::addColumn<QStringList>("detailFields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("details");
    // Numbers are rounded to four decimals and trailing zeros are dropped: 2.0 becomes "2", 1.25
    // stays and 1.23456 becomes "1.2346".
    QTest::newRow("numbers up to four decimals")
        << QStringList{"Name", "Price"} << QStringList{"ID"}
        << QStringList{"Roses 2", "Tulips 1.25", "Lilies 1.2346"} << QStringList{"1", "2", "3"};
    QTest::newRow("lookup in the second line has two blanks")
        << QStringList{"Name"} << QStringList{"City", "Region"}
        << QStringList{"Roses", "Tulips", "Lilies"}
        << QStringList{"Izmir  Aegean", "Bursa  Marmara", "Izmir  XX"};
    // The empty detail list falls back to the default field, so City appears even though the main
    // fields are named.
    QTest::newRow("lookup in the main line has one")
        << QStringList{"Region", "Name"} << QStringList{}
        << QStringList{"Aegean Roses", "Marmara Tulips", "XX Lilies"}
        << QStringList{"Izmir", "Bursa", "Izmir"};
}

void TTestListViewData::NamedFieldLines() {
    QFETCH(QStringList, textFields);
    QFETCH(QStringList, detailFields);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, details);
    TAsListViewDataParam* param = NewParam();
    param->SetTextFields(textFields);
    param->SetDetailFields(detailFields);
    TInternalAsDialogForm* host = Show(param);
    QCOMPARE(Texts(host), texts);
    QCOMPARE(Texts(host, AsListRole::Detail), details);
}

void TTestListViewData::ClosingReportsRecordNumber() {
    TAcceptRecord accept;
    TInternalAsDialogForm* host = Show(NewParam(), &accept);
    host->lvData->setCurrentRow(2);
    // Emitting the button's signal runs its handlers directly, with no mouse event or layout
    // involved. The other tests press dialog buttons in the same way.
    Q_EMIT host->btnOK->Clicked();
    QCOMPARE(accept.Calls, 1);
    QVERIFY(accept.Accepted);
    // List rows count from 0 and records from 1, so row 2 is reported as record 3.
    QCOMPARE(accept.Tag, 3);
    // The guard can be taken after the click because deletion is delayed; QTRY_VERIFY then runs
    // the event loop until the host is gone.
    QPointer<TInternalAsDialogForm> gone(host);
    QTRY_VERIFY(!gone);
}

void TTestListViewData::SelectionMovesRecordSet() {
    // The filter is set before the list opens, so only records 1 and 3, Roses and Lilies, are
    // loaded.
    FItems->SetFilter(QStringLiteral("City = 'Izmir'"));
    FItems->SetFiltered(true);
    TInternalAsDialogForm* host = Show(NewParam());
    QCOMPARE(Texts(host), (QStringList{"Roses", "Lilies"}));
    // Record numbers count within the filtered set. Lilies was appended third but is number 2
    // here, and that number is what the row's tag holds and what selecting the row moves to.
    QCOMPARE(host->lvData->item(1)->data(AsListRole::Tag).toInt(), 2);
    host->lvData->setCurrentRow(1);
    QCOMPARE(FItems->RecNo(), 2);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Lilies"));
    host->lvData->setCurrentRow(0);
    QCOMPARE(FItems->RecNo(), 1);
}

// A closed record set is no error: the dialog opens with no rows and its loading indicators
// hidden, and OK reports -1 because no row is selected.
void TTestListViewData::ClosedRecordSetGivesEmptyList() {
    FItems->Close();
    TAcceptRecord accept;
    TInternalAsDialogForm* host = Show(NewParam(), &accept);
    QVERIFY(host->isVisible());
    QCOMPARE(host->lvData->count(), 0);
    QVERIFY(host->aniLoadAnimation->isHidden());
    QVERIFY(host->pbLoadProgress->isHidden());
    Q_EMIT host->btnOK->Clicked();
    QCOMPARE(accept.Tag, -1);
}

void TTestListViewData::UnknownFieldNameRaises() {
    TAsListViewDataParam* param = NewParam();
    param->SetTextFields({QStringLiteral("Name"), QStringLiteral("Colour")});
    // The call is made on the host directly, not through Show, because the exception would leave
    // Show before it could return the host that the checks below need.
    TInternalAsDialogForm* host = NewHost();
    QPointer<TInternalAsDialogForm> gone(host);
    QVERIFY_THROWS_EXCEPTION(TException, host->ShowListViewData(QStringLiteral("Items"), param, {},
                                                                {}, QStringLiteral("OK"),
                                                                QStringLiteral("Cancel"), 0));
    // The failed host is never shown and removes itself. It still exists at this point, and the
    // wait below sees it go.
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(!gone);
}

void TTestListViewData::ImageField_data() {
    QTest::addColumn<bool>("showImage");
    QTest::addColumn<QString>("imageField");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("named field") << true << "ProductPhoto" << true;
    // There is no field called Missing, so the list finds ProductPhoto by itself and the result is
    // the same as when it is named.
    QTest::newRow("missing name falls back to a picture name") << true << "Missing" << true;
    QTest::newRow("no pictures shown, none loaded") << false << "ProductPhoto" << false;
}

void TTestListViewData::ImageField() {
    QFETCH(bool, showImage);
    QFETCH(QString, imageField);
    QFETCH(bool, pictures);
    TAsListViewDataParam* param = NewParam();
    param->SetShowImage(showImage);
    param->SetImageField(imageField);
    TInternalAsDialogForm* host = Show(param);
    const QVariant photo = host->lvData->item(0)->data(Qt::DecorationRole);
    const QVariant none = host->lvData->item(1)->data(Qt::DecorationRole);
    const QVariant unreadable = host->lvData->item(2)->data(Qt::DecorationRole);
    QCOMPARE(photo.isValid(), pictures);
    QCOMPARE(none.isValid(), pictures);
    // A picture that cannot be read leaves the row without one.
    QVERIFY(!unreadable.isValid());
    if (!pictures)
        return;
    const QImage framed = photo.value<QImage>();
    // The stored picture is 8 by 8, so a width of 36 shows that the row holds a framed version and
    // not the raw image. The middle pixel must still have the stored colour.
    QCOMPARE(framed.width(), 36);
    QCOMPARE(framed.pixel(18, 18), 0xFFFF0000);
    // A null picture field shows the placeholder.
    QCOMPARE(none.value<QImage>(), AsDefaultRowImage());
}

// The caller's own entry, Print, is added before the list opens yet is expected last: the built-in
// entries go in front of it, and Edit is present only for the edit action.
void TTestListViewData::RowActionMenu_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("edit") << int(TAsListViewRowAction::lvaEditDetails)
                          << QStringList{"Details", "Edit", "Print"};
    QTest::newRow("details") << int(TAsListViewRowAction::lvaShowDetails)
                             << QStringList{"Details", "Print"};
}

void TTestListViewData::RowActionMenu() {
    QFETCH(int, action);
    QFETCH(QStringList, entries);
    TAsListViewDataParam* param = NewParam();
    param->Menu().Add().Name = QStringLiteral("Print");
    param->SetLongTapAction(TAsListViewRowAction(action));
    TInternalAsDialogForm* list = Show(param);
    QStringList names;
    for (int i = 0; i < param->Menu().Count(); ++i)
        names << param->Menu().Items(i).Name;
    QCOMPARE(names, entries);
    // The mark in the row is expected for the details action and must be absent for the edit
    // action.
    QCOMPARE(Page(list)->Delegate()->Look().MoreMark,
             action == int(TAsListViewRowAction::lvaShowDetails));

    const QRect second = list->lvData->visualItemRect(list->lvData->item(1));
    // The gesture is a click followed by a double click, both at the middle of the second row. The
    // banner text checked below proves that the menu belongs to that row.
    QTest::mouseClick(list->lvData->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->lvData->viewport(), Qt::LeftButton, {}, second.center());
    TInternalAsDialogForm* menu = LastHost(TAsDialogType::dtMenu);
    QVERIFY(menu);
    QVERIFY(menu->isVisible());
    // The menu leaves the list in view.
    QVERIFY(list->isVisible());
    QCOMPARE(menu->lblTitle->text(), QStringLiteral("Actions"));
    auto* banner = menu->findChild<QLabel*>(QStringLiteral("lblBannerText"));
    QVERIFY(banner);
    QCOMPARE(banner->text(), QStringLiteral("Tulips"));
    // The test never sets this style; opening the row menu sets it on the caller's own menu
    // object.
    QCOMPARE(param->Menu().ViewStyle, TAsMenuViewStyle::vsBanner);
    // Entry buttons are named by position from 0. Other tests rely on this: btnMenuEntry0 is
    // Details and, with the edit action, btnMenuEntry1 is Edit.
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(menu->findChild<TAsButton*>(QStringLiteral("btnMenuEntry%1").arg(i))->Text(),
                 entries[i]);
}

void TTestListViewData::DetailsOpensRowDetailAndComesBack() {
    TAsListViewDataParam* param = NewParam();
    param->SetTextFields({QStringLiteral("Name")});
    param->SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    TInternalAsDialogForm* list = Show(param);
    list->lvData->setCurrentRow(1);
    // Opens the menu for the current row without mouse input, so the row has to be selected first.
    Page(list)->DoListViewTap();
    TInternalAsDialogForm* menu = LastHost(TAsDialogType::dtMenu);
    Q_EMIT menu->findChild<TAsButton*>(QStringLiteral("btnMenuEntry0"))->Clicked();
    QVERIFY(!list->isVisible());
    TInternalAsDialogForm* details = LastHost(TAsDialogType::dtListViewRowDetail);
    QVERIFY(details);
    QVERIFY(details->isVisible());
    QCOMPARE(details->lblTitle->text(), QStringLiteral("Tulips"));
    // The second row is passed on as record 2, counted from 1.
    QCOMPARE(param->RowParam().RecordNo, 2);
    // The detail form has a row per field, with the field name as main text and the value as
    // detail. Only the first three are compared, which leaves the number, lookup and picture
    // fields out.
    QCOMPARE(Texts(details).mid(0, 3), (QStringList{"ID", "Name", "City"}));
    QCOMPARE(Texts(details, AsListRole::Detail).mid(0, 3), (QStringList{"2", "Tulips", "Bursa"}));
    Q_EMIT details->btnOK->Clicked();
    QVERIFY(list->isVisible());
}

void TTestListViewData::EditPostsAndComesBack_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK posts") << true;
    QTest::newRow("Cancel cancels") << false;
}

void TTestListViewData::EditPostsAndComesBack() {
    QFETCH(bool, ok);
    TAsListViewDataParam* param = NewParam();
    param->SetLongTapAction(TAsListViewRowAction::lvaEditDetails);
    TInternalAsDialogForm* list = Show(param);
    list->lvData->setCurrentRow(2);
    Page(list)->DoListViewTap();
    Q_EMIT LastHost(TAsDialogType::dtMenu)
        ->findChild<TAsButton*>(QStringLiteral("btnMenuEntry1"))
        ->Clicked();
    QVERIFY(!list->isVisible());
    TInternalAsDialogForm* form = LastHost(TAsDialogType::dtInputQuery);
    QVERIFY(form);
    // Opening the form puts the record set into edit state on the chosen record, and it must be
    // back in browse state once the form closes with either button.
    QCOMPARE(FItems->State(), TDataSetState::dsEdit);
    QCOMPARE(FItems->RecNo(), 3);
    // What the form shows is written back and posted.
    FItems->FieldByName(QStringLiteral("City")).SetAsString(QStringLiteral("Ankara"));
    // Ankara was put straight into the record, so the form still shows Izmir. OK writes the form's
    // value over it and posts; Cancel drops the edit. Both runs therefore end with Izmir, by
    // different routes.
    Q_EMIT(ok ? form->btnOK : form->btnCancel)->Clicked();
    QCOMPARE(FItems->State(), TDataSetState::dsBrowse);
    QVERIFY(list->isVisible());
    // Field values are read from the current record, so record 3 is made current again before the
    // check.
    FItems->SetRecNo(3);
    QCOMPARE(FItems->FieldByName(QStringLiteral("City")).AsString(), QStringLiteral("Izmir"));
    QCOMPARE(list->lvData->count(), 3);
}

void TTestListViewData::AddPictureOpensAddForm_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("records");
    // Three records exist at the start, so a posted insert gives 4 and a cancelled one leaves 3.
    QTest::newRow("Add inserts") << true << 4;
    QTest::newRow("Cancel leaves it") << false << 3;
}

void TTestListViewData::AddPictureOpensAddForm() {
    QFETCH(bool, ok);
    QFETCH(int, records);
    TAsListViewDataParam* param = NewParam();
    param->SetAllowInsert(true);
    param->SetAllowShare(true);
    TInternalAsDialogForm* list = Show(param);
    QVERIFY(list->imgAdd->isVisible());
    QVERIFY(list->imgShare->isVisible());
    QTest::mouseClick(list->imgAdd, Qt::LeftButton);
    TInternalAsDialogForm* form = LastHost(TAsDialogType::dtInputQuery);
    QVERIFY(form);
    QCOMPARE(form->btnOK->Text(), QStringLiteral("Add"));
    QCOMPARE(form->btnCancel->Text(), QStringLiteral("Cancel"));
    QCOMPARE(FItems->State(), TDataSetState::dsInsert);
    // The add form leaves the list in view; choosing a row meanwhile neither posts nor
    // drops the record being added.
    QVERIFY(list->isVisible());
    list->lvData->setCurrentRow(2);
    QCOMPARE(FItems->State(), TDataSetState::dsInsert);
    Q_EMIT(ok ? form->btnOK : form->btnCancel)->Clicked();
    QCOMPARE(FItems->State(), TDataSetState::dsBrowse);
    // The record set and the list must agree, which shows that the list took in the new record
    // after the form closed.
    QCOMPARE(FItems->RecordCount(), records);
    QCOMPARE(list->lvData->count(), records);
}

void TTestListViewData::SharePictureExportsTheList() {
    QTemporaryDir downloads;
    SetAsDownloadsFolder(downloads.path());
    QStringList opened;
    SetSharedFileOpener([&opened](const QString& fileName, const QString&) { opened << fileName; });
    TAsListViewDataParam* param = NewParam();
    param->SetAllowShare(true);
    TInternalAsDialogForm* list = Show(param);
    QVERIFY(!list->imgShare->pixmap().isNull());
    QTest::mouseClick(list->imgShare, Qt::LeftButton);
    TInternalAsDialogForm* form = LastHost(TAsDialogType::dtInputQuery);
    QVERIFY(form);
    QCOMPARE(form->lblTitle->text(), QStringLiteral("Select fields"));
    // The field selection is accepted as first offered, which is enough to write the page and hand
    // it to the opener.
    Q_EMIT form->btnOK->Clicked();
    const QString page = downloads.filePath(QStringLiteral("tmp.html"));
    QCOMPARE(opened, QStringList{page});
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Titled as the list, a row per record.
    QVERIFY(html.contains(QStringLiteral("<caption>Items</caption>")));
    // Exactly three plain row tags are expected for three records, so a heading row written with
    // the same bare tag would break this count.
    QCOMPARE(html.count(QStringLiteral("<tr>")), FItems->RecordCount());
    // The opener refers to a local list and the folder is a temporary one, so both settings are
    // put back while those locals still exist.
    SetSharedFileOpener({});
    SetAsDownloadsFolder(QString());
}

void TTestListViewData::RowButtonOpensMenu() {
    TAsListViewDataParam* param = NewParam();
    param->SetShowListViewButton(true);
    param->SetButtonText(QStringLiteral("More"));
    param->SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    TInternalAsDialogForm* list = Show(param);
    TAsListRowDelegate* rows = Page(list)->Delegate();
    QCOMPARE(rows->Look().ButtonText, QStringLiteral("More"));
    // With the row button shown, the context menu is turned off for the list, so the button takes
    // over from the right click tested in RightClickStandsForLongTap.
    QCOMPARE(list->lvData->contextMenuPolicy(), Qt::NoContextMenu);
    const QRect row = list->lvData->visualItemRect(list->lvData->item(2));
    // The button is painted by the delegate and is no widget of its own, so its place is computed
    // from the row's rectangle and the click goes to the viewport. No row was selected beforehand;
    // the click must also make row 2 current.
    QTest::mouseClick(list->lvData->viewport(), Qt::LeftButton, {}, rows->ButtonRect(row).center());
    QCOMPARE(list->lvData->currentRow(), 2);
    TInternalAsDialogForm* menu = LastHost(TAsDialogType::dtMenu);
    QVERIFY(menu);
    QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("lblBannerText"))->text(),
             QStringLiteral("Lilies"));
}

void TTestListViewData::RightClickStandsForLongTap() {
    TAsListViewDataParam* param = NewParam();
    param->SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    TInternalAsDialogForm* list = Show(param);
    const QPoint third = list->lvData->visualItemRect(list->lvData->item(2)).center();
    // The event is built by hand and carries the point in viewport and in screen coordinates. The
    // list must select the row under it, move the record set there and then open the menu.
    QContextMenuEvent press(QContextMenuEvent::Mouse, third,
                            list->lvData->viewport()->mapToGlobal(third));
    QApplication::sendEvent(list->lvData->viewport(), &press);
    QCOMPARE(list->lvData->currentRow(), 2);
    QCOMPARE(FItems->RecNo(), 3);
    TInternalAsDialogForm* menu = LastHost(TAsDialogType::dtMenu);
    QVERIFY(menu);
    QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("lblBannerText"))->text(),
             QStringLiteral("Lilies"));
}

void TTestListViewData::MenuBannerIsRecordsPictureInFullFrame() {
    TAsListViewDataParam* param = NewParam();
    param->SetShowImage(true);
    param->SetImageField(QStringLiteral("ProductPhoto"));
    param->SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    TInternalAsDialogForm* list = Show(param);
    list->lvData->setCurrentRow(0);
    Page(list)->DoListViewTap();
    TInternalAsDialogForm* menu = LastHost(TAsDialogType::dtMenu);
    auto* banner = menu->findChild<QLabel*>(QStringLiteral("imgBanner"));
    QVERIFY(banner);
    const QImage shown = banner->pixmap().toImage();
    // The banner frame is 150 by 150, against 36 wide for the picture in a row, and its middle
    // must show the record's red.
    QCOMPARE(shown.size(), QSize(150, 150));
    QCOMPARE(shown.pixel(75, 75), 0xFFFF0000);
}

void TTestListViewData::RowShading_data() {
    QTest::addColumn<bool>("showSelection");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("selectedTinted");
    QTest::addColumn<bool>("secondShaded");
    // The last two columns are the expected results: whether the selected third row is tinted, and
    // whether the second row is shaded as an alternate one.
    QTest::newRow("selection shown") << true << false << true << false;
    QTest::newRow("selection hidden") << false << false << false << false;
    QTest::newRow("alternate rows") << false << true << false << true;
}

void TTestListViewData::RowShading() {
    QFETCH(bool, showSelection);
    QFETCH(bool, alternate);
    QFETCH(bool, selectedTinted);
    QFETCH(bool, secondShaded);
    TAsListViewDataParam* param = NewParam();
    param->SetShowSelection(showSelection);
    param->SetAlternateRowColor(alternate);
    TInternalAsDialogForm* list = Show(param);
    list->lvData->setCurrentRow(2);
    // The whole box is drawn into an image, so the colours compared are the ones painted, with
    // both delegate and style applied.
    const QImage box = list->rectMessageBox->grab().toImage();
    // A point in each row's empty right part, in the box.
    auto background = [&](int row) {
        const QRect rect = list->lvData->visualItemRect(list->lvData->item(row));
        const QPoint point(rect.right() - 40, rect.center().y());
        // Row rectangles are in viewport coordinates, while the image starts at the box's corner,
        // so the point has to be mapped before its pixel is read.
        return box.pixel(list->lvData->viewport()->mapTo(list->rectMessageBox, point));
    };
    const QRgb white = 0xFFFFFFFF;
    QCOMPARE(background(0), white);
    // Comparing two truth values checks both directions: the row must differ from white when
    // shading is expected and be exactly white when it is not.
    QCOMPARE(background(1) != white, secondShaded);
    QCOMPARE(background(2) != white, selectedTinted);
    // The tint must lean towards blue; the exact shade is left open.
    if (selectedTinted)
        QVERIFY(qBlue(background(2)) > qRed(background(2)));
}

void TTestListViewData::RefreshReloadsWithoutRepeatingEntries() {
    TAsListViewDataParam* param = NewParam();
    param->SetLongTapAction(TAsListViewRowAction::lvaEditDetails);
    TInternalAsDialogForm* list = Show(param);
    // The record is added behind the open list's back and shows up only after the reload that F5
    // triggers.
    FItems->AppendRecord({4, QStringLiteral("Irises"), QStringLiteral("Van"), 3.0});
    list->lvData->setFocus();
    QTest::keyClick(list->lvData, Qt::Key_F5);
    QCOMPARE(list->lvData->count(), 4);
    // Details and Edit were put in when the list opened. If a reload added them again, the count
    // would be 4.
    QCOMPARE(param->Menu().Count(), 2);
    // What the search box says still holds after a reload.
    Page(list)->SearchBox()->setText(QStringLiteral("iri"));
    // The text "iri" matches Irises whatever the letter case and none of the other three names, so
    // a reload that lost the search would show four rows.
    QTest::keyClick(list->lvData, Qt::Key_F5);
    QCOMPARE(ShownTexts(list), QStringList{QStringLiteral("Irises")});
}

void TTestListViewData::ClosingAfterFilterLeavesItUnfiltered_data() {
    QTest::addColumn<int>("searchType");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("advanced, OK") << int(TAsListViewSearchType::lvsAdvancedSearch) << true << false;
    QTest::newRow("advanced, Cancel")
        << int(TAsListViewSearchType::lvsAdvancedSearch) << false << false;
    // With the simple search the dialog has no filter of its own to undo, so the caller's filter
    // must survive closing.
    QTest::newRow("simple keeps the caller's filter")
        << int(TAsListViewSearchType::lvsSimple) << true << true;
}

void TTestListViewData::ClosingAfterFilterLeavesItUnfiltered() {
    QFETCH(int, searchType);
    QFETCH(bool, ok);
    QFETCH(bool, filtered);
    TAsListViewDataParam* param = NewParam();
    param->SetSearchType(TAsListViewSearchType(searchType));
    TInternalAsDialogForm* list = Show(param);
    // The filter is set directly on the open list's record set, which stands in for one made with
    // the search form. With the advanced search, OK and Cancel must both switch it off and empty
    // its text.
    FItems->SetFilter(QStringLiteral("City = 'Izmir'"));
    FItems->SetFiltered(true);
    Q_EMIT(ok ? list->btnOK : list->btnCancel)->Clicked();
    QCOMPARE(FItems->Filtered(), filtered);
    QCOMPARE(FItems->Filter().isEmpty(), !filtered);
}

void TTestListViewData::FilterButtonSetsAndRemovesFilter() {
    TAsListViewDataParam* param = NewParam();
    param->SetSearchType(TAsListViewSearchType::lvsAdvancedSearch);
    TInternalAsDialogForm* list = Show(param);
    auto* filter = list->findChild<TAsButton*>(QStringLiteral("btnListViewDataSearch"));
    QVERIFY(filter);
    QVERIFY(filter->isVisible());
    QCOMPARE(filter->Text(), QStringLiteral("Filter"));
    QCOMPARE(filter->height(), list->btnOK->height() - 2);
    QCOMPARE(filter->y(), 0);
    // The filter button sits above the list without overlapping it, and the simple search box is
    // hidden in this mode.
    QVERIFY(filter->geometry().bottom() < list->lvData->geometry().top());
    QVERIFY(Page(list)->SearchBox()->isHidden());

    Q_EMIT filter->Clicked();
    QVERIFY(!list->isVisible());
    TInternalAsDialogForm* search = LastHost(TAsDialogType::dtAdvancedSearch);
    QVERIFY(search);
    QCOMPARE(search->lblTitle->text(), QStringLiteral("Advanced Search"));
    // No condition was added, yet accepting the search still marks the record set as filtered and
    // turns the button into one that removes the filter.
    Q_EMIT search->btnOK->Clicked();
    QVERIFY(list->isVisible());
    QCOMPARE(filter->Text(), QStringLiteral("Remove Filter"));
    QVERIFY(FItems->Filtered());

    // The test puts in a filter with a known result, two Izmir records, and reloads. This makes
    // the removal below visible as a change from 2 rows to 3.
    FItems->SetFilter(QStringLiteral("City = 'Izmir'"));
    Page(list)->Refresh();
    QCOMPARE(list->lvData->count(), 2);
    // While a filter is active, a click removes it and reloads at once without opening the search
    // form. The caption afterwards is "Filter Data", not the "Filter" shown at the start.
    Q_EMIT filter->Clicked();
    QCOMPARE(filter->Text(), QStringLiteral("Filter Data"));
    QVERIFY(FItems->Filter().isEmpty());
    QCOMPARE(list->lvData->count(), 3);
    // Not active any more: the next click searches again.
    Q_EMIT filter->Clicked();
    // The first search host is still counted, so a total of 2 means that this click opened a
    // second one.
    QCOMPARE(Hosts(TAsDialogType::dtAdvancedSearch).size(), 2);
}

// A whole number too large for a spin box is searched with a text box, where anything may
// be typed; the record set refuses a word for it.
void TTestListViewData::RefusedFilterBringsTheListBack() {
    TMemDataSet stock;
    stock.AddField(QStringLiteral("Name"), TFieldType::ftString);
    // The large integer type is what gives the search row a text box, and only there can a word be
    // entered as the value.
    stock.AddField(QStringLiteral("Qty"), TFieldType::ftLargeint);
    stock.Open();
    stock.AppendRecord({QStringLiteral("Roses"), 12});
    stock.AppendRecord({QStringLiteral("Tulips"), 30});
    TAsListViewDataParam* param = NewParam();
    param->SetDataSet(&stock);
    param->SetSearchType(TAsListViewSearchType::lvsAdvancedSearch);
    TInternalAsDialogForm* list = Show(param);
    auto* filter = list->findChild<TAsButton*>(QStringLiteral("btnListViewDataSearch"));
    QVERIFY(filter);
    Q_EMIT filter->Clicked();
    TInternalAsDialogForm* search = LastHost(TAsDialogType::dtAdvancedSearch);
    QVERIFY(search);
    auto* fields = search->findChild<QComboBox*>(QStringLiteral("cmbAsSearchFields"));
    // The entry is looked up by the field name stored as its data, so the test does not depend on
    // the caption shown.
    fields->setCurrentIndex(fields->findData(QStringLiteral("Qty")));
    auto* equals = search->findChild<QComboBox*>(QStringLiteral("cmbAsEquals"));
    equals->setCurrentIndex(equals->findText(QStringLiteral("=")));
    // The value box, named after the field, is looked up only after this click, which adds the
    // search row for the chosen field and comparison.
    Q_EMIT search->findChild<TAsButton*>(QStringLiteral("btnAsAdd"))->Clicked();
    auto* value = search->findChild<QLineEdit*>(QStringLiteral("edtSearchRowQty"));
    QVERIFY(value);
    value->setText(QStringLiteral("many"));
    Q_EMIT search->btnOK->Clicked();
    // The list is back, unfiltered and whole, and the refusal is shown.
    QVERIFY(list->isVisible());
    QVERIFY(!stock.Filtered());
    QCOMPARE(list->lvData->count(), 2);
    // The button is back at its first caption, so the failed attempt does not count as an active
    // filter and the next click would search again.
    QCOMPARE(filter->Text(), QStringLiteral("Filter"));
    // The message may open only once the event loop runs, so the test waits for it before reading
    // its title.
    QTRY_VERIFY(LastHost(TAsDialogType::dtMessage));
    QCOMPARE(LastHost(TAsDialogType::dtMessage)->lblTitle->text(), QStringLiteral("Error"));
}

// Supplies the main function, which creates the application object and runs the slots. The moc
// file is included here because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TTestListViewData)
#include "test_list_view_data.moc"
