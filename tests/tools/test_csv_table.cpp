// The CSV reader of stikora-cli print --csv.
#include "csv_table.h"

#include "base/exception.h"

#include <QTest>

// Separates two kinds of failure: a bad row is kept in the table with its own error, while a file
// that cannot be used as a whole makes Parse() throw.
class TestCsvTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
};

void TestCsvTable::parse_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("header");
    // Each row: "line|field|field..." or "line!error".
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("plain, LF") << QByteArray("No,Description\n1,Rose\n2,Tulip\n")
                               << QStringList{"No", "Description"}
                               << QStringList{"2|1|Rose", "3|2|Tulip"};
    QTest::newRow("CR LF, no last line end")
        << QByteArray("No,Price\r\n1,2.50\r\n2,3") << QStringList{"No", "Price"}
        << QStringList{"2|1|2.50", "3|2|3"};
    // A doubled quote inside a quoted field stands for one quote, and the comma there does not
    // split the field.
    QTest::newRow("quotes, commas, doubled quotes")
        << QByteArray("No,Description\n7,\"Rose \"\"Red Naomi\"\", long\"\n")
        << QStringList{"No", "Description"} << QStringList{"2|7|Rose \"Red Naomi\", long"};
    QTest::newRow("line break in quotes counts a line")
        << QByteArray("No,Description\n1,\"two\nlines\"\n2,after\n")
        << QStringList{"No", "Description"} << QStringList{"2|1|two\nlines", "4|2|after"};
    // The byte order mark must not become part of the first field name, or "No" would not match.
    QTest::newRow("UTF-8 and a byte order mark")
        << QByteArray(
               "\xef\xbb\xbfNo,Description\n1,\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x82\xac\n")
        << QStringList{"No", "Description"}
        << QStringList{QString::fromUtf8("2|1|\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x82\xac")};
    QTest::newRow("empty fields, blank line skipped")
        << QByteArray("No,Description,Copies\n1,,\n\n2,Tulip,3\n")
        << QStringList{"No", "Description", "Copies"} << QStringList{"2|1||", "4|2|Tulip|3"};
    QTest::newRow("bad rows reported, others kept")
        << QByteArray("No,Description\n1,Rose,extra\n2,Tu\"lip\n3,Lily\n4,\"open")
        << QStringList{"No", "Description"}
        << QStringList{"2!3 fields where the header has 2",
                       "3!a quote inside a field that is not quoted", "4|3|Lily",
                       "5!a quoted field is not closed"};
}

void TestCsvTable::parse() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, header);
    QFETCH(QStringList, rows);
    const TCsvTable table = TCsvTable::Parse(csv);
    QCOMPARE(table.Header, header);
    QStringList described;
    // A row with an error is described by that error alone, so its fields are not checked. The
    // separator, '!' or '|', shows which kind it is.
    for (const TCsvTable::TRow& row : table.Rows)
        described << (row.Error.isEmpty()
                          ? QString::number(row.Line) + QLatin1Char('|') + row.Fields.join('|')
                          : QString::number(row.Line) + QLatin1Char('!') + row.Error);
    QCOMPARE(described, rows);
}

void TestCsvTable::refused_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // E9 opens a three-byte UTF-8 sequence, but a line feed follows it, so the bytes are invalid.
    QTest::newRow("not UTF-8") << QByteArray("No,Description\n1,Ros\xe9\n") << "not UTF-8";
    QTest::newRow("empty") << QByteArray() << "needs a header row";
    // One unnamed column is enough to refuse the header, with the same message as for an empty
    // file.
    QTest::newRow("empty field name") << QByteArray("No,,Price\n") << "needs a header row";
}

void TestCsvTable::refused() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    try {
        TCsvTable::Parse(csv);
        // Reached only if Parse() returns normally, which fails the row.
        QFAIL("no error");
    } catch (const TException& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
}

QTEST_GUILESS_MAIN(TestCsvTable)
#include "test_csv_table.moc"
