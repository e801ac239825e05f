/*
 * Checks two kinds of list that show one thing in depth: the visible fields of one data record,
 * and the properties of one QObject. A fresh in-memory data set and row parameter are made before
 * each test; the test opens a dialog through TAsDialog and reads the rows back from the form's
 * list widget by item role. Taps are made by calling the page's DoListViewTap() and buttons by
 * emitting their Clicked() signal, so no mouse events are involved. The data set is shared by the
 * tests' helpers and the open forms, so it is deleted after the forms.
 */
#include "test_list_fixture.h"

#include "data/mem_data_set.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_rectangle.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace {
// The smallest GIF picture: one transparent pixel.
const QByteArray kGif =
    QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");

// A value object: a decimal or a date, by what `value` holds.
class TValueObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value MEMBER FValue)
public:
    explicit TValueObject(QVariant value, QObject* parent = nullptr)
        : QObject(parent), FValue(std::move(value)) {}
    // The type held decides how the row reads: the double 0.5 shows with three decimals, a
    // QDateTime as a short date without its time.
    QVariant FValue;
};
} // namespace

// An object whose properties the object list shows.
class TSampleItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER FName)
    Q_PROPERTY(int Count MEMBER FCount)
    Q_PROPERTY(QObject* Price MEMBER FPrice)
    Q_PROPERTY(QObject* Expiry MEMBER FExpiry)
    Q_PROPERTY(QObject* Supplier MEMBER FSupplier)
    Q_PROPERTY(QString Hidden MEMBER FHidden DESIGNABLE false)
public:
    // Qt lists properties in declaration order after the inherited objectName, so Name is row 1,
    // Count row 2 and Supplier row 5. Tests address rows by these numbers, so a reordered
    // Q_PROPERTY breaks them.
    QString FName = QStringLiteral("Roses");
    int FCount = 12;
    QObject* FPrice = nullptr;
    QObject* FExpiry = nullptr;
    // Like the other two pointers it is not owned: the tests point it at objects on their own
    // stack or leave it null.
    QObject* FSupplier = nullptr;
    // Its property is marked DESIGNABLE false, and the expected rows leave it out.
    QString FHidden;
};

// A record's details and an object's properties: their rows, icons, pictures, tags, field
// editing and drill-down.
class TTestListViewDetails : public QObject, private TListFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CreateWindow(); }
    // Qt Test runs this before each test function and again before each data row, so an edit made
    // by one row cannot reach the next.
    void init();
    void cleanup();
    void cleanupTestCase() { DeleteWindow(); }

    void DetailRowsPerVisibleField();
    void IconsByFieldKind_data();
    void IconsByFieldKind();
    void BlobBytes_data();
    void BlobBytes();
    void DarkThemeInvertsIcons();
    void OnlyOkAndTagZero();
    void BlankTitleTakesOptionsTitle();
    void EditingFieldPostsAndReloads_data();
    void EditingFieldPostsAndReloads();
    void ReadOnlyFieldIsNotEdited();
    void ObjectPropertiesInDeclarationOrder();
    void ObjectListTagIsZero();
    void ObjectDrillDown();

private:
    TInternalAsDialogForm* ShowDetails(bool allowEdit = false);

    // Made in init() and deleted in cleanup(); FParam.DataSet only points at it.
    TMemDataSet* FItems = nullptr;
    // Passed by address to a call that returns while the form is still open, so a member keeps
    // that address valid for the whole test.
    TAsListViewRowParam FParam;
};

void TTestListViewDetails::init() {
    ResetLook();
    FItems = new TMemDataSet;
    FItems->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    FItems->AddField(QStringLiteral("Name"), TFieldType::ftString);
    FItems->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    FItems->AddField(QStringLiteral("InStock"), TFieldType::ftBoolean);
    FItems->AddField(QStringLiteral("Expiry"), TFieldType::ftDate);
    FItems->AddField(QStringLiteral("Data"), TFieldType::ftBlob);
    FItems->AddField(QStringLiteral("Code"), TFieldType::ftFixedChar);
    // The hidden field stands last, so for the seven visible ones the row number equals the field
    // index, 0 for ID to 6 for Code.
    FItems->AddField(QStringLiteral("Secret"), TFieldType::ftString).SetVisible(false);
    FItems->Open();
    // The two records differ in what Data holds, a real picture here and plain bytes in the next,
    // so BlobBytes can switch cases by record number alone.
    FItems->AppendRecord({1, QStringLiteral("Roses"), 2.5, true, QDate(2027, 3, 1), kGif,
                          QStringLiteral("R1"), QStringLiteral("x")});
    FItems->AppendRecord({2, QStringLiteral("Tulips"), 1.23456, false, QDate(2027, 4, 1),
                          QByteArray("plain bytes"), QStringLiteral("T2"), QStringLiteral("y")});
    // A fresh value drops what the previous test changed, such as the record number set by
    // BlobBytes or AllowEdit set by ShowDetails().
    FParam = TAsListViewRowParam();
    FParam.DataSet = FItems;
    // Records count from 1, so this is Tulips.
    FParam.RecordNo = 2;
    FParam.ShowImage = true;
    FParam.Title = QStringLiteral("Item");
}

void TTestListViewDetails::cleanup() {
    // The forms go first, because they were opened on the data set deleted next.
    DeleteHosts();
    delete FItems;
}

// Stores allowEdit in the shared FParam, opens the form without an accept callback and returns the
// newest host of that type. Anything else a test wants to change in FParam has to be set before
// this call.
TInternalAsDialogForm* TTestListViewDetails::ShowDetails(bool allowEdit) {
    FParam.AllowEdit = allowEdit;
    TAsDialog::ShowListViewRowDetail(QStringLiteral("Details"), &FParam, {});
    return LastHost(TAsDialogType::dtListViewRowDetail);
}

void TTestListViewDetails::DetailRowsPerVisibleField() {
    TInternalAsDialogForm* host = ShowDetails();
    QCOMPARE(Texts(host),
             (QStringList{"ID", "Name", "Price", "InStock", "Expiry", "Data", "Code"}));
    // The price 1.23456 is rounded to four decimals, 1.2346, and the date appears in ISO form.
    // Bytes that are not a picture show as [Blob].
    QCOMPARE(Texts(host, AsListRole::Detail),
             (QStringList{"2", "Tulips", "1.2346", "False", "2027-04-01", "[Blob]", "T2"}));
    QCOMPARE(Texts(host, AsListRole::FieldName).at(2), QStringLiteral("Price"));
    QCOMPARE(FItems->RecNo(), 2);
    QCOMPARE(host->rectMessageBox->height(), 800 - 100);
    QVERIFY(Page(host)->SearchBox()->isHidden());
}

// An icon of -1 means that the row carries no icon index. Row 5, the blob, is left out because its
// icon depends on the bytes; BlobBytes covers it.
void TTestListViewDetails::IconsByFieldKind_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("icon");
    QTest::newRow("integer: Numeric") << 0 << 2;
    QTest::newRow("string: Texts") << 1 << 3;
    QTest::newRow("float: Numeric") << 2 << 2;
    QTest::newRow("Boolean: Check") << 3 << 4;
    QTest::newRow("date: Dates") << 4 << 0;
    QTest::newRow("fixed text: none") << 6 << -1;
}

void TTestListViewDetails::IconsByFieldKind() {
    QFETCH(int, row);
    QFETCH(int, icon);
    TInternalAsDialogForm* host = ShowDetails();
    // An unset role gives an invalid variant, which toInt() would turn into 0, the icon of the
    // date row. Mapping it to -1 keeps the two cases apart.
    const QVariant shown = host->lvData->item(row)->data(AsListRole::IconIndex);
    QCOMPARE(shown.isValid() ? shown.toInt() : -1, icon);
}

void TTestListViewDetails::BlobBytes_data() {
    QTest::addColumn<int>("recordNo");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("picture");
    QTest::newRow("GIF bytes: a picture") << 1 << "[Image]" << -1 << true;
    QTest::newRow("other bytes: [Blob], Open") << 2 << "[Blob]" << 5 << false;
}

void TTestListViewDetails::BlobBytes() {
    QFETCH(int, recordNo);
    QFETCH(QString, detail);
    QFETCH(int, icon);
    QFETCH(bool, picture);
    FParam.RecordNo = recordNo;
    TInternalAsDialogForm* host = ShowDetails();
    QListWidgetItem* data = host->lvData->item(5);
    QCOMPARE(data->text(), QStringLiteral("Data"));
    QCOMPARE(data->data(AsListRole::Detail).toString(), detail);
    const QVariant shown = data->data(AsListRole::IconIndex);
    QCOMPARE(shown.isValid() ? shown.toInt() : -1, icon);
    // A picture takes the icon's place and is scaled up to a width of 36, although the GIF is one
    // pixel wide. Otherwise the decoration has to equal icon 5 unchanged.
    const QImage decoration = data->data(Qt::DecorationRole).value<QImage>();
    if (picture)
        QCOMPARE(decoration.width(), 36);
    else
        QCOMPARE(decoration, host->DetailImages.at(5).toImage());
}

void TTestListViewDetails::DarkThemeInvertsIcons() {
    TAsDialog::DarkTheme = true;
    TAsDialog::DarkThemeColor = kDark;
    TInternalAsDialogForm* host = ShowDetails();
    QImage inverted = host->DetailImages.at(3).toImage();
    // InvertRgb flips the colour channels and leaves alpha alone, so black becomes white and
    // transparent parts stay transparent. Icon 3 belongs to row 1, the string field Name.
    inverted.invertPixels(QImage::InvertRgb);
    QCOMPARE(host->lvData->item(1)->data(Qt::DecorationRole).value<QImage>(), inverted);
}

void TTestListViewDetails::OnlyOkAndTagZero() {
    TAcceptRecord accept;
    TAsDialog::ShowListViewRowDetail(QStringLiteral("Details"), &FParam, accept.Proc());
    TInternalAsDialogForm* host = LastHost(TAsDialogType::dtListViewRowDetail);
    QVERIFY(host->btnOK->isVisible());
    QVERIFY(host->btnCancel->isHidden());
    // The button's middle has to fall on the middle of the button strip: a button 100 wide in a
    // strip 400 wide starts at 150, and 150 + 50 = 200.
    QCOMPARE(host->btnOK->x() + host->btnOK->width() / 2, host->rectButtons->width() / 2);
    // With row 3 current, a tag of 0 shows that the row number is not passed on to the callback.
    host->lvData->setCurrentRow(3);
    Q_EMIT host->btnOK->Clicked();
    QCOMPARE(accept.Tag, 0);
    QVERIFY(accept.Accepted);
}

// A title of spaces alone counts as blank, so the title in FParam is used instead.
void TTestListViewDetails::BlankTitleTakesOptionsTitle() {
    TAsDialog::ShowListViewRowDetail(QStringLiteral("  "), &FParam, {});
    QCOMPARE(LastHost(TAsDialogType::dtListViewRowDetail)->lblTitle->text(),
             QStringLiteral("Item"));
}

// Both rows type the same new name; only the button differs, and with it the name expected
// afterwards.
void TTestListViewDetails::EditingFieldPostsAndReloads_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::newRow("OK posts") << true << "Irises";
    QTest::newRow("Cancel cancels") << false << "Tulips";
}

// Follows one edit all the way round: the tap hides the details and puts the data set in edit
// state, the input form takes the text, and its button ends the edit and brings the details back
// with the row read again.
void TTestListViewDetails::EditingFieldPostsAndReloads() {
    QFETCH(bool, ok);
    QFETCH(QString, name);
    TInternalAsDialogForm* details = ShowDetails(true);
    QVERIFY(Page(details)->Delegate()->Look().MoreMark);
    details->lvData->setCurrentRow(1);
    Page(details)->DoListViewTap();
    // The details form is hidden rather than destroyed, so the pointer stays usable for the checks
    // after the edit.
    QVERIFY(!details->isVisible());
    QCOMPARE(FItems->State(), TDataSetState::dsEdit);
    TInternalAsDialogForm* form = LastHost(TAsDialogType::dtInputQuery);
    QVERIFY(form);
    auto* box = form->sbInputControls->widget()->findChild<QPlainTextEdit*>();
    QVERIFY(box);
    box->setPlainText(QStringLiteral("Irises"));
    // Q_EMIT expands to nothing, so the parentheses just pick the button. The checks below do not
    // wait, so posting or cancelling and the return to the details must finish within this call.
    Q_EMIT(ok ? form->btnOK : form->btnCancel)->Clicked();
    QCOMPARE(FItems->State(), TDataSetState::dsBrowse);
    QVERIFY(details->isVisible());
    QCOMPARE(details->lvData->item(1)->data(AsListRole::Detail).toString(), name);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Name")).AsString(), name);
}

// AllowEdit is on, so it is the field's own read-only flag that has to stop the tap: no input form
// opens and the data set stays in browse state.
void TTestListViewDetails::ReadOnlyFieldIsNotEdited() {
    FItems->FieldByName(QStringLiteral("Name")).SetReadOnly(true);
    TInternalAsDialogForm* details = ShowDetails(true);
    details->lvData->setCurrentRow(1);
    Page(details)->DoListViewTap();
    QVERIFY(details->isVisible());
    QCOMPARE(FItems->State(), TDataSetState::dsBrowse);
    QVERIFY(Hosts(TAsDialogType::dtInputQuery).isEmpty());
}

void TTestListViewDetails::ObjectPropertiesInDeclarationOrder() {
    TSampleItem item;
    item.setObjectName(QStringLiteral("item"));
    TValueObject price(0.5);
    TValueObject expiry(QDateTime(QDate(2027, 3, 1), QTime(10, 0)));
    QObject supplier;
    item.FPrice = &price;
    item.FExpiry = &expiry;
    item.FSupplier = &supplier;
    TAsListViewObjectParam param;
    param.aObject = &item;
    TAsDialog::ShowListView(QStringLiteral("Item"), &param, {});
    TInternalAsDialogForm* host = LastHost(TAsDialogType::dtListViewObject);
    QCOMPARE(Texts(host),
             (QStringList{"objectName", "Name", "Count", "Price", "Expiry", "Supplier"}));
    // 0.5 appears without its leading zero, as the locale's decimal point and 500, and the expiry
    // loses its 10:00. The supplier is a plain QObject without a value property, so its text is
    // empty.
    QCOMPARE(Texts(host, AsListRole::Detail),
             (QStringList{"item", "Roses", "12", QLocale().decimalPoint() + QStringLiteral("500"),
                          QLocale().toString(QDate(2027, 3, 1), QLocale::ShortFormat), ""}));
    // The supplier's row keeps the object itself, which a tap can then open. Price is shown
    // through its value, so its row carries no object.
    QCOMPARE(host->lvData->item(5)->data(AsListRole::Object).value<QPointer<QObject>>().data(),
             &supplier);
    QVERIFY(!host->lvData->item(3)->data(AsListRole::Object).isValid());
    QCOMPARE(Page(host)->Delegate()->Look().PictureSize, 36);
}

// The price, expiry and supplier stay null here, so the list also has to open with empty object
// properties. Row 2 is current, yet the tag must be 0.
void TTestListViewDetails::ObjectListTagIsZero() {
    TSampleItem item;
    TAsListViewObjectParam param;
    param.aObject = &item;
    TAcceptRecord accept;
    TAsDialog::ShowListView(QStringLiteral("Item"), &param, accept.Proc());
    TInternalAsDialogForm* host = LastHost(TAsDialogType::dtListViewObject);
    host->lvData->setCurrentRow(2);
    Q_EMIT host->btnOK->Clicked();
    QCOMPARE(accept.Tag, 0);
}

void TTestListViewDetails::ObjectDrillDown() {
    TSampleItem item;
    TSampleItem supplier;
    supplier.FName = QStringLiteral("Flora Ltd");
    item.FSupplier = &supplier;
    // The test never deletes this parameter: with AutoDispose set, that falls to the dialog, so it
    // has to come from the heap.
    auto* param = new TAsListViewObjectParam;
    param->AutoDispose = true;
    param->aObject = &item;
    param->LongTapAction = TAsListViewRowAction::lvaShowDetails;
    TAsDialog::ShowListView(QStringLiteral("Item"), param, {});
    TInternalAsDialogForm* parent = LastHost(TAsDialogType::dtListViewObject);
    // A row without an object opens nothing.
    parent->lvData->setCurrentRow(1);
    Page(parent)->DoListViewTap();
    QCOMPARE(Hosts(TAsDialogType::dtListViewObject).size(), 1);
    parent->lvData->setCurrentRow(5);
    Page(parent)->DoListViewTap();
    QVERIFY(!parent->isVisible());
    TInternalAsDialogForm* child = LastHost(TAsDialogType::dtListViewObject);
    // The parent is only hidden and still exists, so the newest host has to be a second form.
    QVERIFY(child != parent);
    QCOMPARE(child->lblTitle->text(), QStringLiteral("Supplier"));
    // Index 0 is objectName, so index 1 is the supplier's Name.
    QCOMPARE(Texts(child, AsListRole::Detail).at(1), QStringLiteral("Flora Ltd"));
    Q_EMIT child->btnOK->Clicked();
    QVERIFY(parent->isVisible());
}

// The moc file is included below because classes with Q_OBJECT are declared in this source file.
QTEST_MAIN(TTestListViewDetails)
#include "test_list_view_details.moc"
