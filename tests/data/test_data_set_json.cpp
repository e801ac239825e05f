/*
 * Checks how JSON text becomes records in a TMemDataSet, through the general loader
 * LoadDataSetFromJson and the stricter LoadTemplatesFromJson. A test builds its own data set,
 * loads a fixture or an inline array, and compares the field names and the records, which Rows()
 * flattens to text. The refusal tests first load a record "Kept" and expect to find it unchanged
 * after the exception, so a load must either replace the records or leave the set as it was.
 */
#include "../support/throws_message.h"

#include "data/data_set_exception.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"

#include <QFile>
#include <QTest>

// STIKORA_TEST_DATA must be a string literal, since it is joined with "/json/" at compile time. A
// fixture that cannot be opened ends the whole run through qFatal, so no test goes on with an
// empty answer.
static QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(STIKORA_TEST_DATA "/json/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Every record as "a|b|c" with <null> for nulls.
static QStringList Rows(TDataSet& ds) {
    QStringList rows;
    // The walk uses the data set's own cursor and leaves it at Eof, so a caller that needs a
    // current record must move there again. Records hidden by an active filter are not listed.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList values;
        for (int i = 0; i < ds.FieldCount(); ++i)
            values << (ds.Fields(i).IsNull() ? QStringLiteral("<null>") : ds.Fields(i).AsString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

class TestDataSetJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutFieldsMembersMakeTextFields();
    void withFieldsOnlyThoseAreTaken();
    void replacesEarlierRecordsAndKeepsFilter();
    void namesDifferingInCaseMakeOneField();
    void emptyArray();
    void badAnswers_data();
    void badAnswers();
    void valueThatDoesNotFitChangesNothing();
    void escapesThatNameCharactersAreKept_data();
    void escapesThatNameCharactersAreKept();
    void templatesInTheDownloadFormat();
    void badTemplatesAreRefused_data();
    void badTemplatesAreRefused();
};

void TestDataSetJson::withoutFieldsMembersMakeTextFields() {
    TMemDataSet ds;
    LoadDataSetFromJson(ds, Fixture("items.json"));
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecNo(), 1);
    // In the order first seen across the records, not sorted.
    QCOMPARE(ds.FieldNames(),
             (QStringList{"No", "Name", "Price", "Barcode", "Unit", "Colour", "Stock", "Tags"}));
    // Numbers get no type of their own: Price and Stock are text fields too. This lets "2.50" keep
    // its last zero below, and the Tags array is held as compact JSON text.
    for (int i = 0; i < ds.FieldCount(); ++i)
        QCOMPARE(ds.Fields(i).DataType(), TFieldType::ftWideString);
    QCOMPARE(Rows(ds), (QStringList{
                           "342015|Rose \"Red\"|2.50|4006381333931|pcs|<null>|<null>|<null>",
                           "342016|Tulip|1.25|<null>|pcs|yellow|<null>|<null>",
                           "342017|Lily|4|4006381333948|bunch|<null>|12|[\"white\",\"scented\"]",
                       }));
}

void TestDataSetJson::withFieldsOnlyThoseAreTaken() {
    TMemDataSet ds;
    // The field "name" takes the member "Name" whatever the case and keeps the spelling it was
    // defined with. Members without a field are dropped, and a field without a member stays null.
    ds.AddField(QStringLiteral("name"), TFieldType::ftWideString, 1000);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.AddField(QStringLiteral("Stock"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Missing"), TFieldType::ftWideString);
    LoadDataSetFromJson(ds, Fixture("items.json"));
    QCOMPARE(ds.FieldNames(), (QStringList{"name", "Price", "Stock", "Missing"}));
    QCOMPARE(Rows(ds), (QStringList{"Rose \"Red\"|2.5|<null>|<null>", "Tulip|1.25|<null>|<null>",
                                    "Lily|4|12|<null>"}));
    // Rows() has left the cursor at Eof, so it goes back to the lily before the typed values are
    // read.
    ds.Last();
    QCOMPARE(ds.FieldByName(QStringLiteral("Stock")).AsInteger(), 12);
    QCOMPARE(ds.FieldByName(QStringLiteral("Price")).AsFloat(), 4.0);

    // JSON scalars in a text field keep their JSON spelling.
    TMemDataSet texts;
    texts.AddField(QStringLiteral("V"), TFieldType::ftWideString);
    LoadDataSetFromJson(texts, R"([{"V":true},{"V":2.5},{"V":-7},{"V":{"a":1}},{"V":null},{}])");
    QCOMPARE(Rows(texts), (QStringList{"true", "2.5", "-7", "{\"a\":1}", "<null>", "<null>"}));
}

void TestDataSetJson::replacesEarlierRecordsAndKeepsFilter() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    LoadDataSetFromJson(ds, R"([{"Name":"Old","Price":1}])");
    // The filter now hides "Old", whose price is 1. The next load must still remove that record
    // and apply the same filter to the new ones: 2.5 and 4 pass, 1.25 does not.
    ds.SetFilter(QStringLiteral("Price > 2"));
    ds.SetFiltered(true);
    LoadDataSetFromJson(ds, Fixture("items.json"));
    QCOMPARE(Rows(ds), (QStringList{"Rose \"Red\"|2.5", "Lily|4"}));
    ds.SetFiltered(false);
    // A fourth record here would mean that "Old" had been hidden, not replaced.
    QCOMPARE(ds.RecordCount(), 3);
}

void TestDataSetJson::namesDifferingInCaseMakeOneField() {
    TMemDataSet ds;
    // "CODE" goes into the field made by "code", which was seen first. The member with an empty
    // name makes no field.
    LoadDataSetFromJson(ds, R"([{"code":"a","":"blank"},{"CODE":"b","Name":"x"}])");
    QCOMPARE(ds.FieldNames(), (QStringList{"code", "Name"}));
    QCOMPARE(Rows(ds), (QStringList{"a|<null>", "b|x"}));
}

void TestDataSetJson::emptyArray() {
    TMemDataSet ds;
    // An empty array is a valid answer: the set opens, but without a record there are no names to
    // make fields from.
    LoadDataSetFromJson(ds, "[]");
    QVERIFY(ds.Active());
    QCOMPARE(ds.FieldCount(), 0);
    QCOMPARE(ds.RecordCount(), 0);
    QVERIFY(ds.Eof());
}

void TestDataSetJson::badAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("quoted");
    // The message quotes at most 200 characters: here the 12 of "<html><body>" and 188 of the 300
    // x.
    const QByteArray page = "<html><body>" + QByteArray(300, 'x') + "</body></html>";
    QTest::newRow("html error page") << page << QString::fromLatin1(page.left(200));
    QTest::newRow("object, not array")
        << QByteArray(R"({"Name":"Rose"})") << QStringLiteral(R"({"Name":"Rose"})");
    QTest::newRow("array of texts")
        << QByteArray(R"(["Rose","Tulip"])") << QStringLiteral(R"(["Rose","Tulip"])");
    QTest::newRow("one record not an object")
        << QByteArray(R"([{"Name":"Rose"}, 3])") << QStringLiteral(R"([{"Name":"Rose"}, 3])");
    QTest::newRow("cut off") << QByteArray(R"([{"Name":"Ro)") << QStringLiteral(R"([{"Name":"Ro)");
    QTest::newRow("empty body") << QByteArray() << QString();
    // Each of the 250 letters takes two bytes in UTF-8. The limit counts characters, so the
    // bracket and 199 letters are quoted; a cut at 200 bytes would keep 99 letters and half of
    // another.
    QTest::newRow("non-Latin text cut by characters")
        << ("[" + QString(250, QChar(0x05D0)).toUtf8()) << ("[" + QString(199, QChar(0x05D0)));
    // Half of a surrogate pair names no character: Qt would keep it as one of its own.
    for (const char* text :
         {R"([{"Name":"\ud800x"}])", R"([{"Name":"a\ud800"}])", R"([{"Name":"\udc00"}])",
          R"([{"Name":"\ud800\ud800"}])", R"([{"Name":"\ud800\n"}])",
          R"([{"Name":"\ude00\ud83d"}])", R"([{"\ud800":"x"}])", R"([{"Name":"\\\ud800"}])"})
        QTest::newRow(text) << QByteArray(text) << QString::fromLatin1(text);
}

void TestDataSetJson::badAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, quoted);
    TMemDataSet ds;
    LoadDataSetFromJson(ds, R"([{"Name":"Kept"}])");
    try {
        LoadDataSetFromJson(ds, answer);
        QFAIL("the answer was accepted");
    } catch (const TDataSetException& e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("Expected a JSON array of objects, received: ") + quoted);
    }
    QCOMPARE(ds.FieldNames(), QStringList{"Name"});
    QCOMPARE(Rows(ds), QStringList{"Kept"});
}

void TestDataSetJson::valueThatDoesNotFitChangesNothing() {
    TMemDataSet ds;
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    ds.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    LoadDataSetFromJson(ds, R"([{"Name":"Kept","Qty":1}])");
    // Record 1 fits and only record 2 does not, yet the good record must not get in either.
    QVERIFY_THROWS_EXCEPTION(TDataSetException,
                             LoadDataSetFromJson(ds, R"([{"Name":"a","Qty":2},{"Qty":"lots"}])"));
    // The macro above has shown that the load throws; the same load runs again to read the
    // message.
    try {
        LoadDataSetFromJson(ds, R"([{"Name":"a","Qty":2},{"Qty":"lots"}])");
    } catch (const TDataSetException& e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("Record 2: 'lots' is not a valid integer value for field 'Qty'"));
    }
    QCOMPARE(Rows(ds), QStringList{"Kept|1"});
}

void TestDataSetJson::escapesThatNameCharactersAreKept_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("name");
    QTest::newRow("surrogate pair")
        << QByteArray(R"([{"Name":"\ud83d\ude00!"}])") << QString::fromUtf8("\U0001F600!");
    // The first backslash escapes the second, so "ud800x" is plain text and no half pair. A check
    // that merely searched for a backslash and "ud800" would refuse this valid answer.
    QTest::newRow("escaped backslash before u")
        << QByteArray(R"([{"Name":"\\ud800x"}])") << QStringLiteral("\\ud800x");
    // Of the three backslashes two make one backslash, and the third begins the escape of the
    // pair.
    QTest::newRow("escaped backslash before a pair")
        << QByteArray(R"([{"Name":"\\\ud83d\ude00"}])") << QString::fromUtf8("\\\U0001F600");
    QTest::newRow("escaped quote, then u")
        << QByteArray(R"([{"Name":"\"ud800"}])") << QStringLiteral("\"ud800");
    // U+FFFF is a noncharacter but no surrogate, so it is kept.
    QTest::newRow("plain character")
        << QByteArray(R"([{"Name":"\u00e9\uffff"}])") << QString::fromUtf8("\u00e9\uffff");
}

void TestDataSetJson::escapesThatNameCharactersAreKept() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, name);
    TMemDataSet ds;
    LoadDataSetFromJson(ds, answer);
    QCOMPARE(ds.FieldByName(QStringLiteral("Name")).AsString(), name);
}

void TestDataSetJson::templatesInTheDownloadFormat() {
    TMemDataSet ds;
    // The second template spells its member names in other cases, so its values land in the fields
    // made by the first. It has no ID, which becomes null.
    LoadTemplatesFromJson(ds, R"([
        {"ID":3,"Name":"Shelf","Height":350,"Width":450.5,"FontSize":10,
         "DataFields":"No,20,CENTER,NORMAL,NONE\r","Image":"iVBO\r\nRw0K\nGgo="},
        {"name":7,"HEIGHT":"25.5","Width":" 1e2","fontsize":"12.0","DataFields":"",
         "Image":null}])");
    QCOMPARE(ds.FieldNames(),
             (QStringList{"ID", "Name", "Height", "Width", "FontSize", "DataFields", "Image"}));
    // Texts as the adapter makes them: the store converts them.
    QCOMPARE(Rows(ds), (QStringList{"3|Shelf|350|450.5|10|No,20,CENTER,NORMAL,NONE\r|"
                                    "iVBO\r\nRw0K\nGgo=",
                                    "<null>|7|25.5| 1e2|12.0||<null>"}));
}

void TestDataSetJson::badTemplatesAreRefused_data() {
    QTest::addColumn<QByteArray>("members"); // of the second template, after Name "X"
    QTest::addColumn<QString>("message");
    // Valid members to fill up a row, so that the one under test is the sole reason for the
    // refusal.
    const QByteArray sizes = R"("Height":1,"Width":1,"FontSize":1)";
    const QByteArray rest = R"("DataFields":"","Image":null)";
    // Without a usable name the message identifies the template by its number alone; once a name
    // is known it follows in quotes, as in "Template 2 'X'".
    QTest::newRow("Name an object")
        << R"("Name":{"a":1},)" + sizes + "," + rest << "Template 2: Name must be a text";
    QTest::newRow("Name an array")
        << R"("Name":["X"],)" + sizes + "," + rest << "Template 2: Name must be a text";
    QTest::newRow("Name true") << R"("Name":true,)" + sizes + "," + rest
                               << "Template 2: Name must be a text";
    QTest::newRow("Name null") << R"("Name":null,)" + sizes + "," + rest
                               << "Template 2: Name must be a text";
    QTest::newRow("no Name") << sizes + "," + rest << "Template 2: Field 'Name' not found";
    // Both spellings are checked: the first supplies the label 'X', the second is refused for its
    // object.
    QTest::newRow("second spelling of Name an object")
        << R"("Name":"X","NAME":{},)" + sizes + "," + rest << "Template 2 'X': Name must be a text";
    QTest::newRow("DataFields an array")
        << R"("Name":"X",)" + sizes + R"(,"DataFields":["No,10"],"Image":null)"
        << "Template 2 'X': DataFields must be a text";
    QTest::newRow("DataFields an object")
        << R"("Name":"X",)" + sizes + R"(,"DataFields":{},"Image":null)"
        << "Template 2 'X': DataFields must be a text";
    QTest::newRow("Image a number") << R"("Name":"X",)" + sizes + R"(,"DataFields":"","Image":5)"
                                    << "Template 2 'X': Image must be Base64 text or null";
    QTest::newRow("Image an object") << R"("Name":"X",)" + sizes + R"(,"DataFields":"","Image":{})"
                                     << "Template 2 'X': Image must be Base64 text or null";
    QTest::newRow("Image not Base64")
        << R"("Name":"X",)" + sizes + R"(,"DataFields":"","Image":"iVBO Rw0K *")"
        << "Template 2 'X': Image is not valid Base64";
    // Image may be null, but the member itself must be present.
    QTest::newRow("no Image") << R"("Name":"X",)" + sizes + R"(,"DataFields":"")"
                              << "Template 2 'X': Field 'Image' not found";
    QTest::newRow("Height negative") << R"("Name":"X","Height":-5,"Width":1,"FontSize":1,)" + rest
                                     << "Template 2 'X': Height must be a number greater than 0";
    // A size given as text is converted before its range is checked, so "0" fails like the number
    // 0. A word such as "tall" fails in the conversion and gets a different message.
    QTest::newRow("Width zero as a text")
        << R"("Name":"X","Height":1,"Width":"0","FontSize":1,)" + rest
        << "Template 2 'X': Width must be a number greater than 0";
    QTest::newRow("Height a Boolean")
        << R"("Name":"X","Height":true,"Width":1,"FontSize":1,)" + rest
        << "Template 2 'X': Height must be a number greater than 0";
    QTest::newRow("Height a word")
        << R"("Name":"X","Height":"tall","Width":1,"FontSize":1,)" + rest
        << "Template 2 'X': 'tall' is not a valid floating-point value for field 'Height'";
    // A text "12.0" passes as a font size in the test above because it is whole; 10.5 is not.
    QTest::newRow("FontSize with a fraction")
        << R"("Name":"X","Height":1,"Width":1,"FontSize":10.5,)" + rest
        << "Template 2 'X': '10.5' is not a valid integer value for field 'FontSize'";
    QTest::newRow("FontSize an array")
        << R"("Name":"X","Height":1,"Width":1,"FontSize":[10],)" + rest
        << "Template 2 'X': FontSize must be a whole number";
    // The value is whole but larger than 2147483647, so the message names the range.
    QTest::newRow("FontSize beyond 32 bits")
        << R"("Name":"X","Height":1,"Width":1,"FontSize":"9999999999",)" + rest
        << "Template 2 'X': 9999999999 is not a valid value for field 'FontSize'. The allowed "
           "range is -2147483648 to 2147483647";
    // The number 12 is accepted as a name and serves as the label; the refusal comes from the zero
    // Height.
    QTest::newRow("name taken from a number")
        << R"("Name":12,"Height":0,"Width":1,"FontSize":1,)" + rest
        << "Template 2 '12': Height must be a number greater than 0";
}

void TestDataSetJson::badTemplatesAreRefused() {
    QFETCH(QByteArray, members);
    QFETCH(QString, message);
    TMemDataSet ds;
    LoadDataSetFromJson(ds, R"([{"Name":"Kept"}])");
    // The first template is valid and the row's members form the second. The number in the message
    // must therefore be 2, and the valid template must not be stored.
    const QByteArray json = R"([{"Name":"A","Height":1,"Width":1,"FontSize":1,"DataFields":"",)"
                            R"("Image":null},{)" +
                            members + "}]";
    QVERIFY_THROWS_MESSAGE(LoadTemplatesFromJson(ds, json), message);
    QCOMPARE(ds.FieldNames(), QStringList{"Name"});
    QCOMPARE(Rows(ds), QStringList{"Kept"});
}

// Runs the tests on a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// declared in this source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestDataSetJson)
#include "test_data_set_json.moc"
