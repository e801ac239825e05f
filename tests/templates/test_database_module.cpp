/*
 * Tests the template store against real SQLite files in temporary folders: parsing of field lines,
 * filling labels from an item record, replacing the whole set of templates, and choosing which
 * database file to use. Most tests build a file with MakeStore, open a TDatabaseModule on it, feed
 * it data sets loaded from JSON and compare labels, rows or error messages. The table returned by
 * TemplatesTable() has one cursor that the store's own calls move too, so the tests set or check
 * its position where it matters. Failure tests also check what was left on disk.
 */
#include "../support/template_store.h"
#include "../support/throws_message.h"

#include "data/data_set_exception.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "platform/fixed_folders.h"
#include "templates/database_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The templates of a store as "ID|Name|Height|Width|FontSize|DataFields|image bytes".
QStringList Snapshot(TDatabaseModule& store) {
    // Walks the shared cursor to the end, so a caller that needs a current template must position
    // the table again. Null is written as "<null>" to keep it apart from an empty text: a row with
    // empty DataFields and no picture ends in "||<null>".
    QStringList rows;
    TSqlTableDataSet& table = store.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList values;
        for (int i = 0; i < table.FieldCount(); ++i)
            values << (table.Fields(i).IsNull() ? QStringLiteral("<null>")
                                                : table.Fields(i).AsString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// One item record: No 17, Description Rose, Price null.
void FillItem(TMemDataSet& item) {
    // Rose is the second of two records and record numbers start at 1, so tests pass 2 to get it
    // and 1 to get Tulip.
    LoadDataSetFromJson(item, R"([{"No":"16","Description":"Tulip","Price":"1.00"},
                                 {"No":"17","Description":"Rose","Price":null}])");
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds each test from the slot of
// the same name ending in _data. A new test has to be declared in this section to run.
class TestDatabaseModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wordTables_data();
    void wordTables();
    void fieldLines_data();
    void fieldLines();
    void fieldLineFaults_data();
    void fieldLineFaults();
    void templateFilledFromARecord();
    void templateFaults();
    void firstFaultyLineDecides_data();
    void firstFaultyLineDecides();
    void placeholderLabel();
    void valuesConcatenated();
    void tableWritesThroughBoundStatements();
    void replaceAllTemplates();
    void replaceKeepsTheIdsOfUnchangedTemplates();
    void wrappedPictureIsDecoded_data();
    void wrappedPictureIsDecoded();
    void failedReplaceKeepsTheOldTemplates_data();
    void failedReplaceKeepsTheOldTemplates();
    void missingStoreIsReportedAndNeverCreated();
    void shippedStoreLiesBesideTheProgram();
    void readOnlyProgramFolderGetsAUserCopyOnce();
    void writableProgramFolderIsUsedInPlace();
    void missingShippedStoreCreatesNothing_data();
    void missingShippedStoreCreatesNothing();
    void folderWritableProbe_data();
    void folderWritableProbe();

private:
    QTemporaryDir FDir;
};

// Each word goes through all three converters, so a row also fixes what the other two return for a
// word that is not theirs: Center, bold and no barcode.
void TestDatabaseModule::wordTables_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("barcode");
    const int bold = int(TFontStyle::fsBold);
    // LEFT gives Trailing and RIGHT gives Leading. The tests below rely on the same mapping, where
    // LEFT shows up as 2 and RIGHT as 1.
    QTest::newRow("LEFT") << "LEFT" << int(TTextAlign::Trailing) << bold << 0;
    QTest::newRow("RIGHT") << "RIGHT" << int(TTextAlign::Leading) << bold << 0;
    QTest::newRow("CENTER") << "CENTER" << int(TTextAlign::Center) << bold << 0;
    // Words match exactly, by case, blanks and spelling: "Left", " LEFT", "STRIKEOUT" and
    // "CODE128" all fall back to the defaults.
    QTest::newRow("Left") << "Left" << int(TTextAlign::Center) << bold << 0;
    QTest::newRow("empty") << "" << int(TTextAlign::Center) << bold << 0;
    QTest::newRow("NORMAL") << "NORMAL" << int(TTextAlign::Center) << bold << 0;
    // Bold is the default weight, so THIN is the word that takes it away, while UNDERLINE and
    // STRIKE OUT add to it.
    QTest::newRow("THIN") << "THIN" << int(TTextAlign::Center) << 0 << 0;
    QTest::newRow("UNDERLINE") << "UNDERLINE" << int(TTextAlign::Center)
                               << int(TFontStyle::fsBold | TFontStyle::fsUnderline) << 0;
    QTest::newRow("STRIKE OUT") << "STRIKE OUT" << int(TTextAlign::Center)
                                << int(TFontStyle::fsBold | TFontStyle::fsStrikeOut) << 0;
    QTest::newRow("STRIKEOUT") << "STRIKEOUT" << int(TTextAlign::Center) << bold << 0;
    QTest::newRow(" LEFT with a blank") << " LEFT" << int(TTextAlign::Center) << bold << 0;
    QTest::newRow("Code128") << "Code128" << int(TTextAlign::Center) << bold << 1;
    QTest::newRow("CODE128") << "CODE128" << int(TTextAlign::Center) << bold << 0;
    QTest::newRow("QRCode") << "QRCode" << int(TTextAlign::Center) << bold << 2;
    QTest::newRow("NONE") << "NONE" << int(TTextAlign::Center) << bold << 0;
}

void TestDatabaseModule::wordTables() {
    QFETCH(QString, word);
    QFETCH(int, align);
    QFETCH(int, style);
    QFETCH(int, barcode);
    QCOMPARE(int(StringToLabelAlign(word)), align);
    QCOMPARE(int(StringToLabelStyles(word).toInt()), style);
    QCOMPARE(int(StringToBarcodeEnum(word)), barcode);
}

void TestDatabaseModule::fieldLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines"); // field/size/align/style/barcode per line
    QTest::newRow("editor lines")
        << "Description,24,LEFT,NORMAL,NONE\r\nNo,20,CENTER,THIN,Code128\r\n"
        << "Description/24/2/1/0 No/20/0/0/1";
    // A lone CR ends a line just as LF does. The last line has a name and a size alone, which is
    // enough: it gets Center, bold and no barcode.
    QTest::newRow("LF and CR breaks") << "A,10,RIGHT,NORMAL,NONE\nB,11,LEFT,THIN,QRCode\rC,12"
                                      << "A/10/1/1/0 B/11/2/0/2 C/12/0/1/0";
    QTest::newRow("blank lines skipped") << "\r\n  \r\nA,10,LEFT,NORMAL,NONE\r\n\r\n"
                                         << "A/10/2/1/0";
    // The three words count together or not at all: "B,12,RIGHT" has three parts, so its RIGHT is
    // dropped and the alignment is 0, not 1. Nothing carries over from line A either, whose THIN
    // and Code128 would otherwise show as 0 and 1.
    QTest::newRow("short line takes the empty words, not the line before")
        << "A,10,LEFT,THIN,Code128\r\nB,12,RIGHT"
        << "A/10/2/0/1 B/12/0/1/0";
    // One part too many has the same effect as too few: LEFT, THIN and Code128 are ignored and the
    // line reads 10/0/1/0.
    QTest::newRow("six parts take the empty words") << "A,10,LEFT,THIN,Code128,extra"
                                                    << "A/10/0/1/0";
    // The size is trimmed before it is converted, unlike the words, where a leading blank prevents
    // a match.
    QTest::newRow("blanks around the size") << "A, 14 ,LEFT,NORMAL,NONE"
                                            << "A/14/2/1/0";
    QTest::newRow("no lines") << ""
                              << "";
}

// Writes each parsed line as numbers joined by slashes, and the lines joined by blanks, so one
// string comparison covers count, order and settings. An empty text gives an empty list, which
// joins to the empty string.
void TestDatabaseModule::fieldLines() {
    QFETCH(QString, text);
    QFETCH(QString, lines);
    QStringList got;
    for (const TFieldLine& f : ReadFieldLines(text))
        got << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(f.Field)
                   .arg(f.FontSize)
                   .arg(int(f.Align))
                   .arg(f.Style.toInt())
                   .arg(int(f.Barcode));
    QCOMPARE(got.join(QLatin1Char(' ')), lines);
}

void TestDatabaseModule::fieldLineFaults_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("size not a number") << "A,big,LEFT,NORMAL,NONE"
                                       << "'big' is not a valid integer value";
    QTest::newRow("size with a fraction") << "A,1.5"
                                          << "'1.5' is not a valid integer value";
    // A size that is present but empty is a conversion error. A line without a comma has no size
    // part at all and gets its own message, which counts lines from 1 and quotes the line.
    QTest::newRow("empty size") << "A,,LEFT,NORMAL,NONE"
                                << "'' is not a valid integer value";
    QTest::newRow("no size") << "A,10\r\nDescription"
                             << "Field line 2 has no font size: 'Description'";
}

void TestDatabaseModule::fieldLineFaults() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY_THROWS_MESSAGE(ReadFieldLines(text), message);
}

// The wanted template is the second row and has ID 7, so looking it up by position instead of by
// ID would fail here.
void TestDatabaseModule::templateFilledFromARecord() {
    QTemporaryDir dir;
    TDatabaseModule store(
        MakeStore(dir, {Template(4, QStringLiteral("Other"), 100, 100, QStringLiteral("No,10")),
                        Template(7, QStringLiteral("Shelf"), 350.7, 450.9,
                                 QStringLiteral("Description,24,LEFT,NORMAL,NONE\r\n"
                                                "Price,30,RIGHT,UNDERLINE,NONE\r\n"
                                                "No,20,CENTER,NORMAL,Code128\r\n"))}));
    TMemDataSet item;
    FillItem(item);
    const auto labels = store.GetTemplateAsPrintLabels(7, item, 2);
    QVERIFY(labels);
    // Sizes lose their fraction and are not rounded: 450.9 becomes 450 and 350.7 becomes 350.
    // Rounding would give 451 and 351.
    QCOMPARE(labels->Width(), 450);
    QCOMPARE(labels->Height(), 350);
    // The line break after the last field line adds no fourth label.
    QCOMPARE(labels->Count(), 3);
    const TPrintLabel& description = labels->GetPrintLabelByIndex(0);
    QCOMPARE(description.Text, QStringLiteral("Rose"));
    QCOMPARE(description.FontSize, 24);
    QCOMPARE(description.Align, TTextAlign::Trailing);
    QCOMPARE(description.Style, TFontStyles(TFontStyle::fsBold));
    const TPrintLabel& price = labels->GetPrintLabelByIndex(1);
    QCOMPARE(price.Text, QString()); // null value: empty text, other settings kept
    QCOMPARE(price.FontSize, 30);
    QCOMPARE(price.Align, TTextAlign::Leading);
    QCOMPARE(price.Style, TFontStyle::fsBold | TFontStyle::fsUnderline);
    QCOMPARE(labels->GetPrintLabelByIndex(2).Text, QStringLiteral("17"));
    QCOMPARE(labels->GetPrintLabelByIndex(2).Barcode, TPrintLabelBarcodeType::Code128);
    // The search leaves the table on the template it found, so the current record is the one the
    // labels came from.
    QCOMPARE(store.TemplatesTable().FieldByName(QStringLiteral("ID")).AsInteger(), 7);

    // No template with that ID: none, and the table is left on its last template.
    store.TemplatesTable().First();
    QVERIFY(!store.GetTemplateAsPrintLabels(5, item, 1));
    // First() had put the cursor on record 1, so 2 shows that the failed search moved it. Code
    // that needs the earlier position must restore it.
    QCOMPARE(store.TemplatesTable().RecNo(), 2);
}

void TestDatabaseModule::templateFaults() {
    QTemporaryDir dir;
    TDatabaseModule store(MakeStore(
        dir, {Template(1, QStringLiteral("A"), 100, 100, QStringLiteral("No,10\r\nColour,12")),
              Template(2, QStringLiteral("B"), 100, 100, QStringLiteral("No,ten"))}));
    TMemDataSet item;
    FillItem(item);
    // The valid line for No does not save the template: one unknown field makes the whole call
    // throw and no partial labels come back.
    QVERIFY_THROWS_MESSAGE(store.GetTemplateAsPrintLabels(1, item, 1), "Field 'Colour' not found");
    QVERIFY_THROWS_MESSAGE(store.GetTemplateAsPrintLabels(2, item, 1),
                           "'ten' is not a valid integer value");
    // The item set holds two records, so number 3 is out of range. Here the exception type is
    // checked and not its words.
    QVERIFY_THROWS_EXCEPTION(TDataSetException, store.GetTemplateAsPrintLabels(1, item, 3));
}

void TestDatabaseModule::firstFaultyLineDecides_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field, then a bad size") << "No,10\r\nColour,12\r\nPrice,ten"
                                                    << "Field 'Colour' not found";
    QTest::newRow("bad size, then an unknown field") << "No,ten\r\nColour,12"
                                                     << "'ten' is not a valid integer value";
    QTest::newRow("unknown field, then no size") << "Colour,12\r\nNo"
                                                 << "Field 'Colour' not found";
}

void TestDatabaseModule::firstFaultyLineDecides() {
    QFETCH(QString, fields);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TDatabaseModule store(MakeStore(dir, {Template(1, QStringLiteral("A"), 100, 100, fields)}));
    TMemDataSet item;
    FillItem(item);
    QVERIFY_THROWS_MESSAGE(store.GetTemplateAsPrintLabels(1, item, 1), message);
}

void TestDatabaseModule::placeholderLabel() {
    QTemporaryDir dir;
    TDatabaseModule store(MakeStore(
        dir, {Template(1, QStringLiteral("A"), 200.5, 300.2,
                       QStringLiteral(
                           "Description,24,LEFT,THIN,NONE\r\nBarcode,20,CENTER,NORMAL,QRCode"))}));
    // The placeholder labels come from the current record, not from an ID, so the table is
    // positioned first.
    store.TemplatesTable().First();
    const auto labels = store.GetCurrentTemplateDummyLabels();
    // Fractions are cut here as well: 300.2 gives 300 and 200.5 gives 200.
    QCOMPARE(labels->Width(), 300);
    QCOMPARE(labels->Height(), 200);
    QCOMPARE(labels->Count(), 2);
    QCOMPARE(labels->GetPrintLabelByIndex(0).Text, QStringLiteral("Lorem ipsum dolor sit amet"));
    // THIN leaves the style set empty, without the default bold.
    QCOMPARE(labels->GetPrintLabelByIndex(0).Style, TFontStyles());
    QCOMPARE(labels->GetPrintLabelByIndex(1).Barcode, TPrintLabelBarcodeType::QRCode);
}

void TestDatabaseModule::valuesConcatenated() {
    TMemDataSet item;
    FillItem(item);
    // The function reads the current record of the data set, so the cursor is put on Rose first.
    item.SetRecNo(2);
    // Each field found adds a blank and its value, which is why the result starts with a blank.
    // "description" finds Description, so case does not matter in field names.
    QCOMPARE(TDatabaseModule::GetDataValuesConcatted(item, {"No", "description"}),
             QStringLiteral(" 17 Rose"));
    // Colour is unknown and adds nothing, not even its blank. Price exists but is null, so it adds
    // the blank alone: " 17" and " " make " 17 ".
    QCOMPARE(TDatabaseModule::GetDataValuesConcatted(item, {"No", "Colour", "Price"}),
             QStringLiteral(" 17 "));
    QCOMPARE(TDatabaseModule::GetDataValuesConcatted(item, {"Colour", "Size"}), QString());
}

void TestDatabaseModule::tableWritesThroughBoundStatements() {
    QTemporaryDir dir;
    const QString path =
        MakeStore(dir, {Template(1, QStringLiteral("A"), 100, 100, QStringLiteral("No,10"))});
    // The quotes, semicolon and comment mark would break or change a statement put together as
    // text. Bound as a value, they have to come back unchanged.
    const QString hostile = QStringLiteral("O'Neil \"x\"; DROP TABLE Templates; --");
    {
        // The block closes this store before the file is opened again, so the final comparison
        // reads what was saved and not what the first table holds in memory.
        TDatabaseModule store(path);
        TSqlTableDataSet& table = store.TemplatesTable();
        // Edit works on the current record, which is the first one right after opening.
        table.Edit();
        table.FieldByName(QStringLiteral("Name")).SetAsString(hostile);
        table.Post();
        table.Append();
        table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("New"));
        table.FieldByName(QStringLiteral("Width")).SetAsFloat(25.5);
        // The length is given because the bytes contain a zero: without it the array would end
        // after the G, at 4 bytes instead of 6.
        table.FieldByName(QStringLiteral("Image")).SetAsBytes(QByteArray("\x89PNG\0x", 6));
        table.Post();
        // The ID was never set by the test, so after Post the record must have picked up the key
        // that the database gave it.
        QCOMPARE(table.FieldByName(QStringLiteral("ID")).AsInteger(), 2); // assigned by SQLite
        table.Append();
        table.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Gone"));
        table.Post();
        // Delete removes the record just posted, so "Gone" must be missing from the file below.
        table.Delete();
    }
    TDatabaseModule reopened(path);
    // Columns that were not set on the new row, Height, FontSize and DataFields, are stored as
    // null and not as 0 or empty text.
    QCOMPARE(Snapshot(reopened), (QStringList{"1|" + hostile + "|100|100|10|No,10|<null>",
                                              QStringLiteral("2|New|<null>|25.5|<null>|<null>|") +
                                                  QString::fromUtf8(QByteArray("\x89PNG\0x", 6))}));
}

void TestDatabaseModule::replaceAllTemplates() {
    QTemporaryDir dir;
    TDatabaseModule store(
        MakeStore(dir, {Template(5, QStringLiteral("Old"), 100, 100, QStringLiteral("No,10"))}));
    TMemDataSet incoming;
    // The first record gives numbers as text and the second as JSON numbers; both forms must be
    // accepted. Its ID of 99 must be ignored.
    LoadDataSetFromJson(incoming, R"([
        {"ID":99,"Name":"Shelf","Height":"350","Width":"450.5","FontSize":"10",
         "DataFields":"No,20,CENTER,NORMAL,NONE\r\n","Image":"iVBORw0KGgo="},
        {"Name":"Box","Height":200,"Width":300,"FontSize":12,"DataFields":"","Image":null}])");
    store.ClearAndInsertData(incoming);
    // New IDs go on from the highest old one, 5, although that row is gone, so an old ID does not
    // come to mean another template. The Base64 text is stored as decoded bytes.
    QCOMPARE(Snapshot(store),
             (QStringList{QStringLiteral("6|Shelf|350|450.5|10|No,20,CENTER,NORMAL,NONE\r\n|") +
                              QString::fromUtf8(QByteArray::fromBase64("iVBORw0KGgo=")),
                          QStringLiteral("7|Box|200|300|12||<null>")}));

    TMemDataSet empty;
    LoadDataSetFromJson(empty, "[]");
    // An empty answer is valid and clears the table; it is not treated as a failure.
    store.ClearAndInsertData(empty);
    QCOMPARE(Snapshot(store), QStringList());
}

// A template that comes back as it was keeps its ID (what names it by ID still finds it); one
// changed or new gets a new ID; the stored ones the answer lacks are named beforehand.
void TestDatabaseModule::replaceKeepsTheIdsOfUnchangedTemplates() {
    QTemporaryDir dir;
    TDatabaseModule store(MakeStore(
        dir, {Template(1, QStringLiteral("Shelf"), 350, 450, QStringLiteral("No,20"),
                       QByteArray("\x89PNG", 4)),
              Template(2, QStringLiteral("Box"), 200, 300, QStringLiteral("Price,12")),
              Template(3, QStringLiteral("Mine, not published"), 10, 10, QStringLiteral("No,10")),
              Template(4, QStringLiteral("Changed there"), 10, 10, QStringLiteral("No,10"))}));
    TMemDataSet incoming;
    // The records carry no ID and come in another order than the stored ones, so matching has to
    // go by content. The picture of Shelf, "iVBORw==", decodes to the four stored bytes, so it
    // must be compared after decoding.
    LoadDataSetFromJson(incoming, R"([
        {"Name":"Changed there","Height":10,"Width":10,"FontSize":10,"DataFields":"No,11",
         "Image":null},
        {"Name":"Box","Height":200,"Width":300,"FontSize":10,"DataFields":"Price,12","Image":null},
        {"Name":"Shelf","Height":350,"Width":450,"FontSize":10,"DataFields":"No,20",
         "Image":"iVBORw=="},
        {"Name":"New there","Height":5,"Width":5,"FontSize":10,"DataFields":"No,5","Image":null}])");
    // This must be asked before the replacement, while the old rows still exist. A template with
    // the same name but other content counts as missing: "Changed there" has No,11 in the answer
    // and No,10 in the store. Names come in stored order.
    QCOMPARE(store.TemplatesMissingFrom(incoming),
             (QStringList{"Mine, not published", "Changed there"}));
    store.ClearAndInsertData(incoming);
    QStringList ids;
    TSqlTableDataSet& table = store.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        ids << table.FieldByName(QStringLiteral("ID")).AsString() + QLatin1Char(' ') +
                   table.FieldByName(QStringLiteral("Name")).AsString();
    // Shelf and Box keep 1 and 2. The other two get 5 and 6 in the order of the answer, and 3 and
    // 4 are not used again.
    QCOMPARE(ids, (QStringList{"1 Shelf", "2 Box", "5 Changed there", "6 New there"}));
    // Asking again with the same answer finds nothing missing, so a repeated replacement would
    // have no template to warn about.
    QCOMPARE(store.TemplatesMissingFrom(incoming), QStringList());
}

void TestDatabaseModule::wrappedPictureIsDecoded_data() {
    QTest::addColumn<QByteArray>("separator"); // as written inside the JSON string
    // The backslashes are doubled so that the JSON holds escapes, which its parser turns into real
    // line breaks; a raw line break is not allowed inside a JSON string.
    QTest::newRow("CR LF every 76 characters") << QByteArray("\\r\\n");
    QTest::newRow("LF every 76 characters") << QByteArray("\\n");
    QTest::newRow("blanks and tabs") << QByteArray(" \\t ");
}

void TestDatabaseModule::wrappedPictureIsDecoded() {
    QFETCH(QByteArray, separator);
    QByteArray picture;
    // Since 7 is odd, the 200 bytes are all different, and zero and values above 127 are among
    // them.
    for (int i = 0; i < 200; ++i)
        picture += char(i * 7);
    const QByteArray encoded = picture.toBase64();
    QByteArray wrapped;
    // The 200 bytes encode to 268 characters, cut into pieces of 76, 76, 76 and 40. The separator
    // also follows the last piece, so trailing white space is covered too.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        wrapped += encoded.mid(at, 76) + separator;
    QTemporaryDir dir;
    TDatabaseModule store(MakeStore(dir, {}));
    TMemDataSet incoming;
    LoadDataSetFromJson(incoming,
                        R"([{"Name":"Shelf","Height":1,"Width":1,"FontSize":1,"DataFields":"",)"
                        R"("Image":")" +
                            wrapped + R"("}])");
    store.ClearAndInsertData(incoming);
    store.TemplatesTable().First();
    QCOMPARE(store.TemplatesTable().FieldByName(QStringLiteral("Image")).AsBytes(), picture);
}

void TestDatabaseModule::failedReplaceKeepsTheOldTemplates_data() {
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QString>("message");
    // In the rows that use it, this valid record comes before the faulty one, so the error strikes
    // when a good template has already been read. It must not end up in the store.
    const QByteArray good =
        R"({"Name":"New","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":null})";
    QTest::newRow("answer without FontSize")
        << QByteArray(R"([{"Name":"X","Height":1,"Width":1,"DataFields":"","Image":null}])")
        << "Field 'FontSize' not found";
    QTest::newRow("bad number")
        << "[" + good +
               R"(,{"Name":"X","Height":"tall","Width":1,"FontSize":1,"DataFields":"","Image":null}])"
        << "'tall' is not a valid floating-point value for field 'Height'";
    QTest::newRow("bad Base64")
        << "[" + good +
               R"(,{"Name":"X","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":"%%%"}])"
        << "The picture of template 'X' is not valid Base64";
    // White space in the text is skipped, but that tolerance must not extend to other characters:
    // the line break is accepted and the * is refused.
    QTest::newRow("Base64 with a letter outside the alphabet among line breaks")
        << "[" + good +
               R"(,{"Name":"X","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":"QUJD\r\nRE*G"}])"
        << "The picture of template 'X' is not valid Base64";
    // "QUJD" is a full group of four characters for three bytes. The R left over carries 6 bits,
    // less than one byte, so the text cannot be complete.
    QTest::newRow("Base64 of one character, which encodes nothing")
        << "[" + good +
               R"(,{"Name":"X","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":"QUJDR"}])"
        << "The picture of template 'X' is not valid Base64";
    // 9999999999 is a well-formed whole number, so it fails on the range of the field and not on
    // conversion; the message names both limits.
    QTest::newRow("font size beyond 32 bits")
        << "[" + good +
               R"(,{"Name":"X","Height":1,"Width":1,"FontSize":"9999999999","DataFields":"","Image":null}])"
        << "9999999999 is not a valid value for field 'FontSize'. The allowed range is "
           "-2147483648 to 2147483647";
}

void TestDatabaseModule::failedReplaceKeepsTheOldTemplates() {
    QFETCH(QByteArray, incoming);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = MakeStore(
        dir, {Template(3, QStringLiteral("Kept"), 100, 200, QStringLiteral("No,10")),
              Template(4, QStringLiteral("Also kept"), 50, 60, QStringLiteral("Price,12"))});
    TDatabaseModule store(path);
    const QStringList before = Snapshot(store);
    TMemDataSet records;
    // Loading stays outside the checked statement: the faulty values must load without complaint
    // and be rejected by ClearAndInsertData.
    LoadDataSetFromJson(records, incoming);
    QVERIFY_THROWS_MESSAGE(store.ClearAndInsertData(records), message);
    QCOMPARE(Snapshot(store), before);
    TDatabaseModule reopened(path); // and so does the file
    QCOMPARE(Snapshot(reopened), before);
}

void TestDatabaseModule::missingStoreIsReportedAndNeverCreated() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Stikora.db"));
    QStringList shown;
    TDatabaseModule store(path, [&](const QString& text) { shown << text; });
    // Constructing the store on a missing path does not throw; the error comes with the first
    // request for the table. The callback must then have received one message.
    QVERIFY_THROWS_EXCEPTION(TException, store.TemplatesTable());
    QCOMPARE(shown, QStringList{"DB not fonud"});
    // SQLite normally creates a missing database when it opens it, so this fails if the store
    // opens the path without ruling that out.
    QVERIFY(!QFile::exists(path));
}

void TestDatabaseModule::shippedStoreLiesBesideTheProgram() {
    TDatabaseModule store;
    // Compared as QDir objects and not as strings, so that two spellings of the same folder still
    // match.
    QCOMPARE(QFileInfo(store.DatabasePath()).dir(), QDir(QCoreApplication::applicationDirPath()));
    QStringList names;
    TSqlTableDataSet& table = store.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldByName(QStringLiteral("Name")).AsString();
    // Names and order of the shipped samples are fixed here, so a change to the shipped set needs
    // a change here and in the ID range below.
    QCOMPARE(names, (QStringList{"Text label", "Code 128 label", "QR label"}));
    // Each sample fills from the item fields of the back-office.
    TMemDataSet item;
    LoadDataSetFromJson(item, R"([{"No":"342015","Description":"Rose","Price":"2.50",
                                    "Barcode":"4006381333931","Unit":"pcs"}])");
    // A field line that names a field the item lacks makes the call throw, so this also proves
    // that the samples use no fields beyond the five in the record.
    for (int id = 1; id <= 3; ++id)
        QVERIFY(store.GetTemplateAsPrintLabels(id, item, 1));
}

namespace {

// Takes the place of the real folder probe, so the outcome does not depend on the rights of the
// user running the tests; root could write to a folder marked read-only.
const TDatabaseModule::TFolderWritable ReadOnly = [](const QString&) {
    return false;
};
const TDatabaseModule::TFolderWritable Writable = [](const QString&) {
    return true;
};

// The program's folder is `bin`, the application's data folder `data` (not made yet).
TFixedFolders FoldersIn(const QTemporaryDir& program, const QTemporaryDir& root) {
    // None of these paths under root is created here, which lets the tests see whether the code
    // under test made the data folder.
    return TFixedFolders(root.filePath(QStringLiteral("Documents")),
                         root.filePath(QStringLiteral("Downloads")), program.path(),
                         root.filePath(QStringLiteral("data")));
}

// The store lives only for this call, so its file is released before a test removes or replaces
// it.
QStringList TemplateNames(const QString& path) {
    TDatabaseModule store(path);
    QStringList names;
    TSqlTableDataSet& table = store.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldByName(QStringLiteral("Name")).AsString();
    return names;
}

} // namespace

void TestDatabaseModule::readOnlyProgramFolderGetsAUserCopyOnce() {
    QTemporaryDir program, root;
    const QString shipped = MakeStore(
        program, {Template(1, QStringLiteral("Shipped"), 10, 20, QStringLiteral("No,10"))});
    const TFixedFolders folders = FoldersIn(program, root);

    // The first call has to create the data folder as well as the copy, since neither exists yet.
    const QString copy = TDatabaseModule::UserDatabasePath(folders, ReadOnly);
    QCOMPARE(copy, QDir(folders.AppDataPath()).filePath(QStringLiteral("Stikora.db")));
    QCOMPARE(TemplateNames(copy), QStringList{"Shipped"});
    {
        // The user's templates are saved in the copy.
        TDatabaseModule store(copy);
        TMemDataSet mine;
        LoadDataSetFromJson(mine, R"([{"Name":"Mine","Height":30,"Width":40,"FontSize":12,
                                       "DataFields":"No,12","Image":null}])");
        store.ClearAndInsertData(mine);
    }

    // A new version ships other templates; the user's copy stays as it is.
    QTemporaryDir update;
    const QString newer = MakeStore(
        update, {Template(1, QStringLiteral("Updated"), 10, 20, QStringLiteral("No,10"))});
    // QFile::copy does not overwrite an existing file, so the old one must be removed first.
    QVERIFY(QFile::remove(shipped));
    QVERIFY(QFile::copy(newer, shipped));
    // The second call must find the copy and leave it alone. Copying again would turn "Mine" into
    // "Updated" and lose the user's templates.
    QCOMPARE(TDatabaseModule::UserDatabasePath(folders, ReadOnly), copy);
    QCOMPARE(TemplateNames(copy), QStringList{"Mine"});
    QCOMPARE(TemplateNames(shipped), QStringList{"Updated"});
}

void TestDatabaseModule::writableProgramFolderIsUsedInPlace() {
    QTemporaryDir program, root;
    // A store without templates is enough, as only the choice of path is tested.
    const QString shipped = MakeStore(program, {});
    const TFixedFolders folders = FoldersIn(program, root);
    QCOMPARE(TDatabaseModule::UserDatabasePath(folders, Writable), shipped);
    // When the program's folder can be written, not even the empty data folder may appear.
    QVERIFY(!QFileInfo::exists(folders.AppDataPath()));
}

void TestDatabaseModule::missingShippedStoreCreatesNothing_data() {
    QTest::addColumn<bool>("programFolderWritable");
    QTest::newRow("read-only program folder") << false;
    QTest::newRow("writable program folder") << true;
}

void TestDatabaseModule::missingShippedStoreCreatesNothing() {
    QFETCH(bool, programFolderWritable);
    QTemporaryDir program, root;
    const TFixedFolders folders = FoldersIn(program, root);
    const QString path =
        TDatabaseModule::UserDatabasePath(folders, programFolderWritable ? Writable : ReadOnly);
    // With nothing to copy, both cases give the path beside the program, so the error that follows
    // is about the place where the store belongs.
    QCOMPARE(path, TDatabaseModule::DefaultDatabasePath(folders));
    QStringList shown;
    TDatabaseModule store(path, [&](const QString& text) { shown << text; });
    QVERIFY_THROWS_EXCEPTION(TException, store.TemplatesTable());
    QCOMPARE(shown, QStringList{"DB not fonud"});
    // Checked after the failed open, so it covers both the choice of path and the attempt to open
    // it: no empty database, no data folder.
    QVERIFY(QDir(program.path()).isEmpty());
    QVERIFY(QDir(root.path()).isEmpty());
}

void TestDatabaseModule::folderWritableProbe_data() {
    QTest::addColumn<QString>("under");
    QTest::addColumn<bool>("writable");
    QTest::newRow("temporary folder") << QString() << true;
    // No file can ever be made below a plain file, whoever runs the test.
    QTest::newRow("path through a file") << QStringLiteral("file/bin") << false;
    // A missing folder counts as not writable, and the probe must not create it; the listing at
    // the end of the test would show it.
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
}

void TestDatabaseModule::folderWritableProbe() {
    QFETCH(QString, under);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    // This plain file serves the row "file/bin" but is made for all rows, so the final listing
    // expects it each time.
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = under.isEmpty() ? dir.path() : dir.filePath(under);
    QCOMPARE(TDatabaseModule::IsFolderWritable(folder), writable);
    // Hidden entries are listed too, so a leftover probe file with a leading dot would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"file"}); // the probe leaves nothing behind
}

// Provides a QCoreApplication without a GUI, which applicationDirPath() needs. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseModule)
#include "test_database_module.moc"
