// Forms generated from a record set: the parameter each field gets, the title, and the
// accepted values landing in the record. Also the two picture tests.
#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_record_forms.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"
#include "settings/device_utilities.h"
#include "test_input_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using enum TAsInputParamType;

// Each test runs against two in-memory record sets that init builds anew: three items, and the
// categories their last field looks up. A form is opened through TAsDialog, its controls are found
// by name through the fixture, and the outcome arrives in FAccepted. Control names end with the
// position of the field in the form, so ctlTAsNumberEdit2 edits the third field, Count. Changing
// the field order in init therefore changes the names used throughout.
class TestRecordForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void IsImageFieldName_data();
    void IsImageFieldName();
    void IsImageStream_data();
    void IsImageStream();
    void FieldKinds_data();
    void FieldKinds();
    void NewRecordIsTitledWithTheSetsName();
    void ExistingRecordIsTitledWithItsFirstTwoFields();
    void AcceptedValuesLandInTheRecord();
    void CancelLeavesTheRecordAlone();
    void LookupFieldBecomesAKeyedCombo();
    void ReadOnlyAndHiddenFieldsAreNotWritten();
    void SingleFieldForm_data();
    void SingleFieldForm();
    void SingleFieldIsWrittenOnlyWhileEditing();
    void FormThatCannotBeBuiltIsReportedBeforeItShows_data();
    void FormThatCannotBeBuiltIsReportedBeforeItShows();

private:
    void OpenData(int recordNo);
    TInternalAsDialogForm* Host() const { return F.Host(); }

    TInputFormFixture F;
    std::unique_ptr<TMemDataSet> FItems;
    std::unique_ptr<TMemDataSet> FCategories;
    // Outcome of the last form: -1 while no callback has come, 0 for cancelled, 1 for accepted.
    int FAccepted = -1;
};

namespace {

// A 6 by 4 picture as BitmapToBytes encodes it. It serves both as a stream that must be recognised
// and as the content of a blob field that must get a picture view.
QByteArray PngBytes() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    return BitmapToBytes(image);
}

} // namespace

void TestRecordForms::init() {
    F.SetUp();
    FCategories = std::make_unique<TMemDataSet>();
    FCategories->AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    FCategories->AddField(QStringLiteral("Title"), TFieldType::ftString, 30);
    FCategories->LoadRecords({{1, QStringLiteral("Shoes")}, {2, QStringLiteral("Hats")}});

    FItems = std::make_unique<TMemDataSet>();
    FItems->SetName(QStringLiteral("Items"));
    // Order matters here: Name and Code come first because the title of an existing record is made
    // of the first two fields, and every position is part of a control name.
    FItems->AddField(QStringLiteral("Name"), TFieldType::ftString, 40);
    FItems->AddField(QStringLiteral("Code"), TFieldType::ftString, 20);
    FItems->AddField(QStringLiteral("Count"), TFieldType::ftInteger);
    FItems->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    FItems->AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    FItems->AddField(QStringLiteral("Born"), TFieldType::ftDate);
    FItems->AddField(QStringLiteral("photo"), TFieldType::ftBlob);
    FItems->AddField(QStringLiteral("Category"), TFieldType::ftInteger);
    FItems->FieldByName(QStringLiteral("Category"))
        .SetLookup(FCategories.get(), QStringLiteral("Id"), QStringLiteral("Title"));
    // Values follow the order in which the fields were added. The empty braces leave photo without
    // a value, so only its name can mark it as a picture.
    FItems->LoadRecords({
        {QStringLiteral("Boot"), QStringLiteral("B1"), 3, 9.5, true, QDate(2020, 1, 2), {}, 1},
        {QStringLiteral("Cap"), QStringLiteral("C7"), 1, 4.0, false, QDate(2021, 3, 4), {}, 2},
        {QStringLiteral("Sandal"), QStringLiteral("S2"), 8, 12.25, true, QDate(2022, 5, 6), {}, 1},
    });
    FAccepted = -1;
}

// The form fixture is taken down while both record sets still exist. The items go before the
// categories because their lookup field was given a plain pointer to the category set.
void TestRecordForms::cleanup() {
    F.TearDown();
    FItems.reset();
    FCategories.reset();
}

// Opens the form for one record and waits until it is visible. Record numbers count from 1, and 0
// asks for a new record. The callback only stores the outcome, so tests wait on FAccepted after
// pressing OK.
void TestRecordForms::OpenData(int recordNo) {
    TAsDialog::InputQueryData(FItems.get(), recordNo,
                              [this](bool accepted) { FAccepted = accepted ? 1 : 0; });
    QVERIFY(Host());
    QTRY_VERIFY(Host()->isVisible());
}

void TestRecordForms::IsImageFieldName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");
    QTest::newRow("Img") << "ItemImg" << true;
    QTest::newRow("picture") << "picture" << true;
    QTest::newRow("Photo") << "PhotoSmall" << true;
    QTest::newRow("foto") << "foto" << true;
    QTest::newRow("logo") << "CompanyLogo" << true;
    // The match is on any part of the name, so an unrelated word such as Epic counts as a picture
    // field too.
    QTest::newRow("pic inside a word") << "Epic" << true;
    QTest::newRow("plain") << "Description" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRecordForms::IsImageFieldName() {
    QFETCH(QString, name);
    QFETCH(bool, image);
    // The leading :: is needed: without it the name would find this test slot instead of the
    // function under test. The same holds for IsImageStream below.
    QCOMPARE(::IsImageFieldName(name), image);
}

void TestRecordForms::IsImageStream_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("image");
    // The three JPEG rows share their first three bytes, and the fourth decides: FE and E0 are
    // recognised, E1 is not.
    QTest::newRow("JPEG with comment") << QByteArray::fromHex("FFD8FFFE0010") << true;
    QTest::newRow("JFIF") << QByteArray::fromHex("FFD8FFE00010") << true;
    QTest::newRow("JPEG with EXIF") << QByteArray::fromHex("FFD8FFE10010") << false;
    // Both BMP rows begin with 424D and differ only in the third byte: 16 is recognised, 36 is
    // not.
    QTest::newRow("BMP") << QByteArray::fromHex("424D1600") << true;
    QTest::newRow("BMP of another size") << QByteArray::fromHex("424D3600") << false;
    QTest::newRow("PNG") << PngBytes() << true;
    QTest::newRow("GIF") << QByteArray("GIF89a") << true;
    // These two bytes begin like the JPEG rows but are too few to decide on, so the answer must be
    // no.
    QTest::newRow("short") << QByteArray::fromHex("FFD8") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("hello") << false;
}

void TestRecordForms::IsImageStream() {
    QFETCH(QByteArray, data);
    QFETCH(bool, image);
    QCOMPARE(::IsImageStream(data), image);
}

// Each row names the control a field kind must produce: the widget class followed by the field's
// position. Captions carry a leading space, except for the picture field.
void TestRecordForms::FieldKinds_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::newRow("text") << "ctlQFrame0"
                          << " Name";
    QTest::newRow("integer") << "ctlTAsNumberEdit2"
                             << " Count";
    QTest::newRow("float") << "ctlTAsNumberEdit3"
                           << " Price";
    // The empty caption makes FieldKinds skip the label check for this row.
    QTest::newRow("Boolean") << "ctlTAsSwitch4"
                             << "";
    QTest::newRow("date") << "ctlQDateEdit5"
                          << " Born";
    QTest::newRow("blob named photo, empty") << "ctlTAsPictureView6"
                                             << "photo";
    QTest::newRow("lookup") << "ctlQComboBox7"
                            << " Category";
}

void TestRecordForms::FieldKinds() {
    QFETCH(QString, control);
    QFETCH(QString, caption);
    OpenData(1);
    QWidget* widget = F.Control(control);
    QVERIFY2(widget, qPrintable(control));
    if (!caption.isEmpty()) {
        // Takes the last character as the field position, so "ctlTAsNumberEdit2" leads to
        // "lblCaption2". This works for positions 0 to 9 only.
        const QString index = control.right(1);
        QCOMPARE(F.Control<QLabel>(QStringLiteral("lblCaption") + index)->text(), caption);
    }
}

void TestRecordForms::NewRecordIsTitledWithTheSetsName() {
    OpenData(0);
    QCOMPARE(FItems->State(), TDataSetState::dsInsert);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Items"));
    // The text control is a frame around the editor, so the memo has to be looked up inside it.
    auto* memo = F.Control(QStringLiteral("ctlQFrame0"))->findChild<QPlainTextEdit*>();
    QCOMPARE(memo->toPlainText(), QString());
    QTest::keyClicks(memo, QStringLiteral("Clog"));
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit2")), QStringLiteral("4"));
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    // Accepting fills the fields but does not post. The record stays in insert state until the
    // caller posts it, and only then does the count go from 3 to 4.
    QCOMPARE(FItems->State(), TDataSetState::dsInsert);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Clog"));
    QCOMPARE(FItems->FieldByName(QStringLiteral("Count")).AsInteger(), 4);
    // An empty number box leaves its field null.
    QVERIFY(FItems->FieldByName(QStringLiteral("Price")).IsNull());
    FItems->Post();
    QCOMPARE(FItems->RecordCount(), 4);
}

void TestRecordForms::ExistingRecordIsTitledWithItsFirstTwoFields() {
    OpenData(3);
    QCOMPARE(FItems->State(), TDataSetState::dsEdit);
    QCOMPARE(FItems->RecNo(), 3);
    // Name and Code of record 3, "Sandal" and "S2", joined by a space.
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Sandal S2"));
    QCOMPARE(F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit2"))->text(),
             QStringLiteral("8"));
    QCOMPARE(F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit3"))->text(),
             QStringLiteral("12.25"));
    QVERIFY(F.Control<TAsSwitch>(QStringLiteral("ctlTAsSwitch4"))->Checked());
    QCOMPARE(F.Control<QDateEdit>(QStringLiteral("ctlQDateEdit5"))->date(), QDate(2022, 5, 6));
}

void TestRecordForms::AcceptedValuesLandInTheRecord() {
    OpenData(2);
    // Typing replaces the number already in the box: record 2 starts with a count of 1, and the
    // result must be 9, not 19 or 91.
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit2")), QStringLiteral("9"));
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit3")), QStringLiteral("5.75"));
    auto* check = F.Control(QStringLiteral("ctlTAsSwitch4"));
    // Clicks near the left edge at half height. Record 2 starts with Active false, so one click
    // must turn it on.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    F.Control<QDateEdit>(QStringLiteral("ctlQDateEdit5"))->setDate(QDate(2030, 12, 31));
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    FItems->Post();
    // Goes to the record again after posting, so the values below are read from the stored record.
    // Name and Category were not touched in the form and must come back unchanged.
    FItems->SetRecNo(2);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Cap"));
    QCOMPARE(FItems->FieldByName(QStringLiteral("Count")).AsInteger(), 9);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Price")).AsFloat(), 5.75);
    QVERIFY(FItems->FieldByName(QStringLiteral("Active")).AsBoolean());
    QCOMPARE(FItems->FieldByName(QStringLiteral("Born")).Value(), QVariant(QDate(2030, 12, 31)));
    QCOMPARE(FItems->FieldByName(QStringLiteral("Category")).AsInteger(), 2);
}

void TestRecordForms::CancelLeavesTheRecordAlone() {
    OpenData(1);
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit2")), QStringLiteral("7"));
    Host()->CloseDialog(mrCancel);
    // Checked without waiting, so the callback must have run before CloseDialog returns. The typed
    // 7 is dropped and Count stays 3.
    QCOMPARE(FAccepted, 0);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Count")).AsInteger(), 3);
}

void TestRecordForms::LookupFieldBecomesAKeyedCombo() {
    OpenData(1);
    auto* combo = F.Control<QComboBox>(QStringLiteral("ctlQComboBox7"));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Shoes"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Hats"));
    // Record 1 stores the key 1, which the combo shows as the title "Shoes". Choosing index 1,
    // "Hats", must write back that row's key, 2, and not the index or the text.
    QCOMPARE(combo->currentText(), QStringLiteral("Shoes"));
    combo->setCurrentIndex(1);
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Category")).AsInteger(), 2);
    // Filling the combo reads through the category set, yet that set must stand on its first
    // record afterwards.
    QCOMPARE(FCategories->RecNo(), 1);
}

void TestRecordForms::ReadOnlyAndHiddenFieldsAreNotWritten() {
    FItems->FieldByName(QStringLiteral("Count")).SetReadOnly(true);
    FItems->FieldByName(QStringLiteral("Price")).SetVisible(false);
    OpenData(1);
    // A read-only field still gets its control, but disabled. A hidden field gets one that is not
    // visible, so the positions in the control names do not shift.
    QVERIFY(!F.Control(QStringLiteral("ctlTAsNumberEdit2"))->isEnabled());
    QVERIFY(!F.Control(QStringLiteral("ctlTAsNumberEdit3"))->isVisible());
    // Even with keys sent to the hidden box, Price must keep its 9.5.
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit3")), QStringLiteral("1"));
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Count")).AsInteger(), 3);
    QCOMPARE(FItems->FieldByName(QStringLiteral("Price")).AsFloat(), 9.5);
}

void TestRecordForms::SingleFieldForm_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("control");
    // With no bytes to look at, the field name decides. The two rows below share the name Data, so
    // there the bytes decide between a picture view and a button.
    QTest::newRow("empty blob named photo") << "photo" << QByteArray() << "ctlTAsPictureView0";
    QTest::newRow("picture bytes") << "Data" << PngBytes() << "ctlTAsPictureView0";
    QTest::newRow("other bytes") << "Data" << QByteArray("PK\x03\x04") << "ctlTAsButton0";
}

void TestRecordForms::SingleFieldForm() {
    QFETCH(QString, field);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, control);
    // This set lives on the stack and the form was given a pointer to its field. That is why the
    // test waits at its end for the host to be deleted; the QPointer turns null when that happens.
    TMemDataSet set;
    set.AddField(field, TFieldType::ftBlob);
    set.LoadRecords({{bytes.isEmpty() ? QVariant() : QVariant(bytes)}});
    TAsDialog::InputQueryField(&set.Fields(0),
                               [this](bool accepted) { FAccepted = accepted ? 1 : 0; });
    QTRY_VERIFY(Host() && Host()->isVisible());
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), field);
    QVERIFY2(F.Control(control), qPrintable(control));
    QPointer<TInternalAsDialogForm> host = Host();
    Host()->CloseDialog(mrCancel);
    QCOMPARE(FAccepted, 0);
    QTRY_VERIFY(!host);
}

// Accepts the same input twice. In the first round the record set is only browsing, so the typed 6
// is accepted but Count of record 2 stays 1. In the second round Edit was called beforehand, and
// the 6 is written.
void TestRecordForms::SingleFieldIsWrittenOnlyWhileEditing() {
    TField& count = FItems->FieldByName(QStringLiteral("Count"));
    FItems->SetRecNo(2);
    TAsDialog::InputQueryField(&count, [this](bool accepted) { FAccepted = accepted ? 1 : 0; });
    QTRY_VERIFY(Host() && Host()->isVisible());
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Count"));
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit0")), QStringLiteral("6"));
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(count.AsInteger(), 1);

    // Without this reset the wait after the second OK would succeed at once on the 1 left by the
    // first round.
    FAccepted = -1;
    FItems->Edit();
    TAsDialog::InputQueryField(&count, [this](bool accepted) { FAccepted = accepted ? 1 : 0; });
    QTRY_VERIFY(Host() && Host()->isVisible());
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit0")), QStringLiteral("6"));
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(count.AsInteger(), 6);
}

void TestRecordForms::FormThatCannotBeBuiltIsReportedBeforeItShows_data() {
    QTest::addColumn<int>("recordNo");
    QTest::addColumn<QString>("lookupResult");
    // There are only three records, so number 9 does not exist. The other two rows name a result
    // field that the category set lacks, once for a new record and once for an existing one.
    QTest::newRow("no such record") << 9 << "Title";
    QTest::newRow("lookup result field unknown, new record") << 0 << "Nope";
    QTest::newRow("lookup result field unknown, record 2") << 2 << "Nope";
}

void TestRecordForms::FormThatCannotBeBuiltIsReportedBeforeItShows() {
    QFETCH(int, recordNo);
    QFETCH(QString, lookupResult);
    // Replaces the lookup set in init. For the first row the result field is the same valid one.
    FItems->FieldByName(QStringLiteral("Category"))
        .SetLookup(FCategories.get(), QStringLiteral("Id"), lookupResult);
    bool raised = false;
    try {
        // The exception must come out of this call itself; the callback plays no part.
        TAsDialog::InputQueryData(FItems.get(), recordNo, [](bool) {});
    } catch (const TException&) {
        raised = true;
    }
    QVERIFY(raised);
    // Nothing was started on the record set, and the unshown host goes away.
    QCOMPARE(FItems->State(), TDataSetState::dsBrowse);
    // Still three records: the failed attempt at a new record must not have added one.
    QCOMPARE(FItems->RecordCount(), 3);
    QTRY_VERIFY(!Host());
}

QTEST_MAIN(TestRecordForms)
#include "test_record_forms.moc"
