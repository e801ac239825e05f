/*
 * Checks the device helper functions one by one and then the text that a data set yields as JSON,
 * comparing whole strings so that tabs, line breaks and spaces count as part of the format. Slots
 * whose name ends in _data fill a table, and Qt Test runs the slot of the same name once per row.
 * The JSON tests build a small in-memory data set, load records and compare the result. Two tests
 * change application-wide state, the palette and the default locale, and put it back before they
 * compare.
 */
#include "base/exception.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"
#include "settings/data_set_json_text.h"
#include "settings/device_utilities.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so the field type is
// registered before a table uses it as a column.
Q_DECLARE_METATYPE(TFieldType)

class TestDeviceUtilities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contrastColor_data();
    void contrastColor();
    void darkThemeFollowsThePalette_data();
    void darkThemeFollowsThePalette();
    void bitmapToBytesIsPng();
    void joinCommaSeparated_data();
    void joinCommaSeparated();

    void jsonOneRecord();
    void jsonEmptyOrClosed();
    void jsonRecordsAndNames();
    void jsonTemplateTableUnderDecimalComma();
    void jsonValueForms_data();
    void jsonValueForms();
};

void TestDeviceUtilities::contrastColor_data() {
    QTest::addColumn<uint>("color");
    QTest::addColumn<uint>("expected");
    QTest::newRow("steel blue, sum 380") << 0xFF4682B4u << 0xFF303030u;
    // The choice depends on the sum of red, green and blue. Here 3 * 128 = 384 still gives the
    // dark grey, while the next row adds one to red, reaches 385 and gives black. The two rows pin
    // the limit from both sides.
    QTest::newRow("sum 384") << 0xFF808080u << 0xFF303030u;
    QTest::newRow("sum 385") << 0xFF818080u << 0xFF000000u;
    QTest::newRow("black") << 0xFF000000u << 0xFF303030u;
    QTest::newRow("white") << 0xFFFFFFFFu << 0xFF000000u;
    // With alpha 0 the colour parts still add up to 765, so the answer is the same as for opaque
    // white, and the returned colour is itself opaque.
    QTest::newRow("alpha does not count") << 0x00FFFFFFu << 0xFF000000u;
}

void TestDeviceUtilities::contrastColor() {
    QFETCH(uint, color);
    QFETCH(uint, expected);
    QCOMPARE(GetContrastColor(color), expected);
}

void TestDeviceUtilities::darkThemeFollowsThePalette_data() {
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << QColor(0xEF, 0xEF, 0xEF) << false;
    QTest::newRow("dark") << QColor(0x2B, 0x38, 0x40) << true;
}

void TestDeviceUtilities::darkThemeFollowsThePalette() {
    QFETCH(QColor, window);
    QFETCH(bool, dark);
    // The palette belongs to the whole application, so the old one is kept for restoring.
    const QPalette before = QGuiApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Window, window);
    QGuiApplication::setPalette(palette);
    const bool answer = IsDarkTheme();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the test palette in force for later rows and tests.
    QGuiApplication::setPalette(before);
    QCOMPARE(answer, dark);
}

void TestDeviceUtilities::bitmapToBytesIsPng() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(0xFF4682B4);
    // One half-transparent pixel in the last column and row shows that alpha and position survive,
    // which a uniform opaque image could not.
    image.setPixel(2, 1, 0x80FF0000);
    const QByteArray png = BitmapToBytes(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1A\n"));
    QImage back;
    QVERIFY(back.loadFromData(png, "PNG"));
    // The PNG reader may choose another pixel format, and QImage treats images of different
    // formats as unequal, so the image is converted first.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image);
    // An image without pixels cannot be encoded. The caller gets an exception, not an empty byte
    // array.
    QVERIFY_THROWS_EXCEPTION(TException, BitmapToBytes(QImage()));
}

void TestDeviceUtilities::joinCommaSeparated_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one") << QStringList{"No"} << "No";
    QTest::newRow("three") << QStringList{"No", "Description", "Price"} << "No,Description,Price";
    // Empty entries are not skipped: two of them still need one separator, so the result is a
    // single comma.
    QTest::newRow("empty texts") << QStringList{"", ""} << ",";
}

void TestDeviceUtilities::joinCommaSeparated() {
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(JoinCommaSeparated(values), expected);
}

void TestDeviceUtilities::jsonOneRecord() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 100);
    // No Open call is needed here: the record shows up in the output, although a closed set yields
    // none.
    ds.LoadRecords({{7, QStringLiteral("Box")}});
    QCOMPARE(DataSetToJsonText(ds), QStringLiteral("[\n"
                                                   "\t{\n"
                                                   "\t\t\"ID\": 7,\n"
                                                   "\t\t\"Name\": \"Box\"\n"
                                                   "\t}\n"
                                                   "]"));
}

void TestDeviceUtilities::jsonEmptyOrClosed() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    // Without records the two line breaks inside the brackets remain, so an empty result is
    // "[\n\n]" and not "[]". A set that was never opened gives the same text as an open, empty
    // one.
    QCOMPARE(DataSetToJsonText(ds), QStringLiteral("[\n\n]"));
    ds.Open();
    QCOMPARE(DataSetToJsonText(ds), QStringLiteral("[\n\n]"));
    // Records that a closed set keeps are not written either.
    ds.AppendRecord({1});
    ds.Close();
    QCOMPARE(DataSetToJsonText(ds), QStringLiteral("[\n\n]"));
}

void TestDeviceUtilities::jsonRecordsAndNames() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("Name \"quoted\""), TFieldType::ftString, 100);
    // Two records show the separator, a comma on a line of its own between the closing and the
    // next opening brace. Field names are escaped by the same rules as values, as the quotes in
    // the name show.
    ds.LoadRecords({{QStringLiteral("He said \"hi\" \\o/")}, {QStringLiteral("Tab\there")}});
    QCOMPARE(DataSetToJsonText(ds), QStringLiteral("[\n"
                                                   "\t{\n"
                                                   "\t\t\"Name \\\"quoted\\\"\": \"He said "
                                                   "\\\"hi\\\" \\\\o/\"\n"
                                                   "\t}\n"
                                                   ",\n"
                                                   "\t{\n"
                                                   "\t\t\"Name \\\"quoted\\\"\": \"Tab\\there\"\n"
                                                   "\t}\n"
                                                   "]"));
}

// The local template table as the back office receives it, with a decimal comma locale
// in force: numbers must still carry a point.
void TestDeviceUtilities::jsonTemplateTableUnderDecimalComma() {
    // A default-constructed QLocale copies the current default, which is what gets restored below.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMemDataSet ds;
    AddTemplateFields(ds);
    // In the German locale 25.5 would be written 25,5 and 1234 could gain a group separator,
    // either of which would spoil the JSON number. The whole-valued 1234.0 is expected without a
    // fraction.
    ds.LoadRecords({{3, QStringLiteral("Shelf \"A\""), 25.5, 1234.0, 11,
                     QStringLiteral("No;20;Center;b;Code128\nDescription;10;Left;;None\n"),
                     QByteArray("\x89PNG")}});
    const QString text = DataSetToJsonText(ds);
    // Put back before QCOMPARE, which leaves the function on failure.
    QLocale::setDefault(before);
    QCOMPARE(text, QStringLiteral("[\n"
                                  "\t{\n"
                                  "\t\t\"ID\": 3,\n"
                                  "\t\t\"Name\": \"Shelf \\\"A\\\"\",\n"
                                  "\t\t\"Height\": 25.5,\n"
                                  "\t\t\"Width\": 1234,\n"
                                  "\t\t\"FontSize\": 11,\n"
                                  "\t\t\"DataFields\":\"No;20;Center;b;Code128\\rDescription;10;"
                                  "Left;;None\\r\",\n"
                                  "\t\t\"Image\": null\n"
                                  "\t}\n"
                                  "]"));
}

void TestDeviceUtilities::jsonValueForms_data() {
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // The expected text begins right after the colon. Most forms have a blank there, whereas memo
    // texts that are not null have none, so the blank is part of each row.
    QTest::newRow("null text") << TFieldType::ftString << QVariant() << " null";
    QTest::newRow("null number") << TFieldType::ftInteger << QVariant() << " null";
    QTest::newRow("null memo") << TFieldType::ftMemo << QVariant() << " null";
    QTest::newRow("fixed text, controls escaped")
        << TFieldType::ftFixedChar << QVariant(QStringLiteral("a\nb\r\x01"))
        << " \"a\\nb\\r\\u0001\"";
    QTest::newRow("wide text kept as is")
        << TFieldType::ftWideString << QVariant(QStringLiteral(u"Ünï ✓ /"))
        << QStringLiteral(u" \"Ünï ✓ /\"");
    // Memo text is written line by line with \r after each line, whichever break the source used.
    // So x"y, CR LF, tab z becomes two lines and ends in a \r that the source did not have.
    QTest::newRow("memo CR LF, quote, tab")
        << TFieldType::ftMemo << QVariant(QStringLiteral("x\"y\r\n\tz")) << "\"x\\\"y\\r\\tz\\r\"";
    QTest::newRow("memo blank line and CR")
        << TFieldType::ftWideMemo << QVariant(QStringLiteral("a\n\nb\rc")) << "\"a\\r\\rb\\rc\\r\"";
    // An empty memo has no lines and hence no \r, while the single break in the next row makes one
    // empty line and gives one \r. Null stays distinct from both.
    QTest::newRow("empty memo") << TFieldType::ftMemo << QVariant(QString()) << "\"\"";
    QTest::newRow("memo of one break")
        << TFieldType::ftMemo << QVariant(QStringLiteral("\n")) << "\"\\r\"";
    QTest::newRow("bytes") << TFieldType::ftBytes << QVariant(QByteArray("abc")) << " null";
    QTest::newRow("graphic") << TFieldType::ftGraphic << QVariant(QByteArray("abc")) << " null";
    // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating point
    // would change the last digit.
    QTest::newRow("negative large integer")
        << TFieldType::ftLargeint << QVariant(qint64(-9007199254740993LL)) << " -9007199254740993";
    // The largest unsigned 64-bit value would turn into -1 if it were read as signed.
    QTest::newRow("unsigned 64-bit")
        << TFieldType::ftLargeUint << QVariant(quint64(18446744073709551615ULL))
        << " 18446744073709551615";
    QTest::newRow("small float") << TFieldType::ftFloat << QVariant(-0.125) << " -0.125";
    QTest::newRow("currency") << TFieldType::ftCurrency << QVariant(19.99) << " 19.99";
    QTest::newRow("Boolean") << TFieldType::ftBoolean << QVariant(true) << " true";
    QTest::newRow("date quoted") << TFieldType::ftDate << QVariant(QDate(2024, 2, 29))
                                 << " \"2024-02-29\"";
}

void TestDeviceUtilities::jsonValueForms() {
    QFETCH(TFieldType, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    TMemDataSet ds;
    ds.AddField(QStringLiteral("F"), type, 100);
    ds.LoadRecords({{value}});
    // The frame around the value is fixed, so a row fails only on the value's own text or the
    // blank before it.
    QCOMPARE(DataSetToJsonText(ds), "[\n\t{\n\t\t\"F\":" + expected + "\n\t}\n]");
}

// The palette test needs a GUI application object, which this macro creates before the slots run.
QTEST_MAIN(TestDeviceUtilities)
#include "test_device_utilities.moc"
