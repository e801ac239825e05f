/*
 * Turns rows of an advanced search into filter text and checks both the exact wording and the
 * records that the text selects. Row packs the parts of one search row, SearchRowCondition writes
 * a single condition from it, and BuildSearchFilter joins several. The last test goes the whole
 * way: FillItems loads an in-memory record set, the built text is set as its filter, and
 * VisibleIds lists what is left. The default QLocale is shared by the whole process and decides
 * how decimals are written, so a test that changes it puts the old one back before it compares.
 */
#include "data/mem_data_set.h"
#include "dialogs/as_search_filter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <QTime>

using enum TAsSearchValueKind;

// QTest keeps table cells by metatype, so both enums are declared here, at global scope and ahead
// of the addColumn and QFETCH calls that carry them.
Q_DECLARE_METATYPE(TAsSearchValueKind)
Q_DECLARE_METATYPE(TFieldType)

namespace {

TAsSearchRowValue Row(const QString& conjunction, const QString& field, const QString& comparison,
                      TAsSearchValueKind kind, const QVariant& value) {
    return {conjunction, field, comparison, kind, value};
}

// Four items with a field of every kind the search offers a control for.
void FillItems(TMemDataSet& items, TMemDataSet& units) {
    // The units come first, with their records in place, because the Unit field of the items looks
    // its titles up there by key.
    units.AddField(QStringLiteral("Key"), TFieldType::ftString);
    units.AddField(QStringLiteral("Title"), TFieldType::ftString);
    units.Open();
    units.AppendRecord({"pc", "Piece"});
    units.AppendRecord({"bx", "Box"});

    // AppendRecord takes its values by position, so the order of these fifteen fields is the order
    // of the values in each record below. A field added in the middle shifts every later value.
    items.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    items.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    items.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    items.AddField(QStringLiteral("Small"), TFieldType::ftSmallint);
    items.AddField(QStringLiteral("Shelf"), TFieldType::ftWord);
    items.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    items.AddField(QStringLiteral("Cost"), TFieldType::ftCurrency);
    items.AddField(QStringLiteral("Weight"), TFieldType::ftSingle);
    items.AddField(QStringLiteral("Added"), TFieldType::ftDate);
    items.AddField(QStringLiteral("Stamp"), TFieldType::ftDateTime);
    items.AddField(QStringLiteral("At"), TFieldType::ftTime);
    items.AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    items.AddField(QStringLiteral("Big"), TFieldType::ftLargeint);
    items.AddField(QStringLiteral("Item Code"), TFieldType::ftFixedChar);
    items.AddField(QStringLiteral("Unit"), TFieldType::ftString)
        .SetLookup(&units, QStringLiteral("Key"), QStringLiteral("Title"));
    items.Open();
    const QDate d(2024, 5, 1);
    // Big holds 5000000000 here, which does not fit into 32 bits.
    items.AppendRecord({1, "Rose", 10, 1, 3, 1.5, 2.25, 0.5, d, QDateTime(d, QTime(9, 0)),
                        QTime(9, 0), true, 5000000000LL, "R-1", "pc"});
    // This stamp is midnight at the start of 2 May, the first moment that counts as after 1 May.
    // The quote in the name tests escaping on the way through the filter parser.
    items.AppendRecord({2, "O'Neil", 0, -2, 7, 10.0, 12.0, 1.0, d.addDays(1),
                        QDateTime(d.addDays(1), QTime(0, 0)), QTime(17, 30), false, 7, "R 2",
                        "bx"});
    // The small r keeps this name out of a search for names that start with "Ros", while "ose"
    // still finds it. The stamp, 23:59 on 1 May, must still count as that day.
    items.AppendRecord({3, "rosemary", 5, 4, 3, 1234.5, 0.0, 2.5, d.addDays(-3),
                        QDateTime(d, QTime(23, 59)), QTime(12, 0), true, 7, "X", "pc"});
    // Only the ID is set. The empty fields must fail even "<>" and "=FALSE", so this record shows
    // up only when nothing is filtered.
    items.AppendRecord({4, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                        QVariant(), QVariant()});
}

// Walks the record set from the first record to the end, so the current position is lost. With a
// filter on, only the records that pass are met, giving for example "1,3", or an empty text when
// none pass.
QString VisibleIds(TDataSet& ds) {
    QStringList ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID")).AsString();
    return ids.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the slots in turn. A slot whose name ends in _data fills a table, and the slot of
// the same name without that ending then runs once for each row of it.
class TestAdvancedSearchFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void TheDesignedExample();
    void RowConditions_data();
    void RowConditions();
    void DecimalFollowsTheLocale_data();
    void DecimalFollowsTheLocale();
    void FirstContributingRowHasNoConjunction();
    void ComparisonsByFieldKind_data();
    void ComparisonsByFieldKind();
    void BuiltTextsSelectTheRightRecords_data();
    void BuiltTextsSelectTheRightRecords();
};

void TestAdvancedSearchFilter::TheDesignedExample() {
    // The A in "%A%" marks where the typed text goes, so ab'c becomes '%ab''c%' with its quote
    // doubled. The number 10.0 is written without decimals.
    const QString filter = BuildSearchFilter(
        {Row({}, QStringLiteral("Name"), QStringLiteral("%A%"), svText, QStringLiteral("ab'c")),
         Row(QStringLiteral("AND"), QStringLiteral("Price"), QStringLiteral(">"), svDecimal,
             10.0)});
    // The blanks are part of the expected text: two before LIKE, one before a sign such as ">" and
    // none after it.
    QCOMPARE(filter, QStringLiteral("Name  LIKE '%ab''c%' AND Price >10"));
}

void TestAdvancedSearchFilter::RowConditions_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<TAsSearchValueKind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("condition");
    // Only the A of the pattern is replaced, so "A%" with abc gives 'abc%'; the percent sign stays
    // as the wildcard.
    QTest::newRow("starts with") << "Name"
                                 << "A%" << svText << QVariant("abc") << "Name  LIKE 'abc%'";
    QTest::newRow("ends with") << "Name"
                               << "%A" << svText << QVariant("abc") << "Name  LIKE '%abc'";
    QTest::newRow("text equal, quote doubled")
        << "Name"
        << "=" << svText << QVariant("O'Neil") << "Name ='O''Neil'";
    QTest::newRow("whole number") << "Qty"
                                  << "<>" << svInteger << QVariant(qint64(-3)) << "Qty <>-3";
    // Truth values are written as bare words, without the quotes that texts, dates and times get.
    QTest::newRow("ticked") << "Active"
                            << "=" << svBoolean << QVariant(true) << "Active =TRUE";
    QTest::newRow("not ticked") << "Active"
                                << "=" << svBoolean << QVariant(false) << "Active =FALSE";
    QTest::newRow("date") << "Added"
                          << ">" << svDate << QVariant(QDate(2024, 5, 1)) << "Added >'2024-05-01'";
    // Hours and minutes are padded to two digits and the seconds are written out, so 9:05 becomes
    // '09:05:00'.
    QTest::newRow("time") << "At"
                          << "<" << svTime << QVariant(QTime(9, 5)) << "At <'09:05:00'";
    // The row asks for "<>" but "=" is expected: a lookup row matches the chosen key, whatever
    // comparison it carries.
    QTest::newRow("lookup key, comparison unused")
        << "Unit"
        << "<>" << svLookup << QVariant("p'c") << "Unit ='p''c'";
    // A null value means that nothing was chosen. The condition is then empty, which is how such a
    // row drops out of the whole filter.
    QTest::newRow("lookup without a choice") << "Unit"
                                             << "=" << svLookup << QVariant() << "";
    // A blank would split the field name in two, so the name is put in brackets.
    QTest::newRow("name with a blank") << "Item Code"
                                       << "=" << svText << QVariant("R-1") << "[Item Code] ='R-1'";
}

void TestAdvancedSearchFilter::RowConditions() {
    QFETCH(QString, field);
    QFETCH(QString, comparison);
    QFETCH(TAsSearchValueKind, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, condition);
    // The row carries "AND", yet no expected condition contains it: putting in conjunctions is
    // left to BuildSearchFilter.
    QCOMPARE(SearchRowCondition(Row(QStringLiteral("AND"), field, comparison, kind, value)),
             condition);
}

void TestAdvancedSearchFilter::DecimalFollowsTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("condition");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "Price =1,5";
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Price =1.5";
}

void TestAdvancedSearchFilter::DecimalFollowsTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, condition);
    // A default-constructed QLocale takes the current default, so it must be made before
    // setDefault replaces that.
    const QLocale previous;
    QLocale::setDefault(locale);
    const QString written =
        SearchRowCondition(Row({}, QStringLiteral("Price"), QStringLiteral("="), svDecimal, 1.5));
    // QCOMPARE leaves the function when it fails, so the old locale is put back first; otherwise
    // later tests would run with this one.
    QLocale::setDefault(previous);
    QCOMPARE(written, condition);
}

void TestAdvancedSearchFilter::FirstContributingRowHasNoConjunction() {
    // The first row has no choice and adds nothing. The second becomes the first to contribute and
    // loses its "OR"; the third keeps its own.
    const QString filter = BuildSearchFilter(
        {Row({}, QStringLiteral("Unit"), QStringLiteral("="), svLookup, QVariant()),
         Row(QStringLiteral("OR"), QStringLiteral("Qty"), QStringLiteral(">"), svInteger, 1),
         Row(QStringLiteral("OR"), QStringLiteral("Name"), QStringLiteral("="), svText,
             QStringLiteral("x"))});
    QCOMPARE(filter, QStringLiteral("Qty >1 OR Name ='x'"));
}

void TestAdvancedSearchFilter::ComparisonsByFieldKind_data() {
    QTest::addColumn<TFieldType>("type");
    QTest::addColumn<QStringList>("comparisons");
    QTest::addColumn<QString>("preselected");
    const QStringList text{"=", "%A%", "A%", "%A"};
    const QStringList ordered{"=", ">", "<", "<>"};
    QTest::newRow("string") << TFieldType::ftString << text << "A%";
    QTest::newRow("wide memo") << TFieldType::ftWideMemo << text << "A%";
    QTest::newRow("word") << TFieldType::ftWord << ordered << "=";
    QTest::newRow("currency") << TFieldType::ftCurrency << ordered << "=";
    QTest::newRow("date-time") << TFieldType::ftDateTime << ordered << "=";
    // Where "=" is the only comparison, nothing is preselected and the text is empty.
    QTest::newRow("Boolean") << TFieldType::ftBoolean << QStringList{"="} << "";
    QTest::newRow("large integer") << TFieldType::ftLargeint << QStringList{"="} << "";
}

void TestAdvancedSearchFilter::ComparisonsByFieldKind() {
    QFETCH(TFieldType, type);
    QFETCH(QStringList, comparisons);
    QFETCH(QString, preselected);
    QCOMPARE(SearchComparisons(type), comparisons);
    QCOMPARE(PreselectedSearchComparison(type), preselected);
}

void TestAdvancedSearchFilter::BuiltTextsSelectTheRightRecords_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("ids");
    // The C locale writes a decimal point and German a comma. The German rows therefore also check
    // that the record set reads back the number as it was written.
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate d(2024, 5, 1);
    QTest::newRow("text contains") << c << "Name"
                                   << "%A%" << QVariant("ose") << "1,3";
    QTest::newRow("text starts with") << c << "Name"
                                      << "A%" << QVariant("Ros") << "1";
    QTest::newRow("text ends with") << c << "Name"
                                    << "%A" << QVariant("il") << "2";
    QTest::newRow("text equal with quote") << c << "Name"
                                           << "=" << QVariant("O'Neil") << "2";
    QTest::newRow("integer greater") << c << "Qty"
                                     << ">" << QVariant(qint64(4)) << "1,3";
    QTest::newRow("small integer less") << c << "Small"
                                        << "<" << QVariant(qint64(0)) << "2";
    // Shelf holds 3, 7, 3 and nothing. Only the 7 differs from 3, as the empty value does not
    // count as different.
    QTest::newRow("word not equal") << c << "Shelf"
                                    << "<>" << QVariant(qint64(3)) << "2";
    QTest::newRow("float equal, German") << german << "Price"
                                         << "=" << QVariant(1.5) << "1";
    QTest::newRow("float thousands, German") << german << "Price"
                                             << ">" << QVariant(1000.25) << "3";
    // Costs are 2.25, 12 and 0. The zero is a real value and is selected, unlike the empty cost of
    // record 4.
    QTest::newRow("currency less, German") << german << "Cost"
                                           << "<" << QVariant(2.5) << "1,3";
    QTest::newRow("single equal") << c << "Weight"
                                  << "=" << QVariant(0.5) << "1";
    QTest::newRow("date equal") << c << "Added"
                                << "=" << QVariant(d) << "1";
    QTest::newRow("date greater") << c << "Added"
                                  << ">" << QVariant(d.addDays(-1)) << "1,2";
    // A date compared with a date-time stands for the whole day, so both 09:00 and 23:59 on 1 May
    // are equal to it.
    QTest::newRow("date-time on a day") << c << "Stamp"
                                        << "=" << QVariant(d) << "1,3";
    // "After" starts at the next midnight: 23:59 on 1 May is left out and 00:00 on 2 May is in.
    QTest::newRow("date-time after a day") << c << "Stamp"
                                           << ">" << QVariant(d) << "2";
    // Record 3 is at exactly 12:00 and stays out, as the comparison is strict.
    QTest::newRow("time less") << c << "At"
                               << "<" << QVariant(QTime(12, 0)) << "1";
    QTest::newRow("ticked") << c << "Active"
                            << "=" << QVariant(true) << "1,3";
    QTest::newRow("not ticked") << c << "Active"
                                << "=" << QVariant(false) << "2";
    QTest::newRow("large integer as text") << c << "Big"
                                           << "=" << QVariant("7") << "2,3";
    QTest::newRow("fixed text with a blank in its name") << c << "Item Code"
                                                         << "=" << QVariant("R 2") << "2";
    QTest::newRow("lookup key") << c << "Unit"
                                << "=" << QVariant("pc") << "1,3";
    // The built text is empty, and an empty filter lets every record through, record 4 included.
    QTest::newRow("lookup without a choice") << c << "Unit"
                                             << "=" << QVariant() << "1,2,3,4";
}

// Each field kind's row, written as the search writes it, is taken by the record set
// and selects the records it means.
void TestAdvancedSearchFilter::BuiltTextsSelectTheRightRecords() {
    QFETCH(QLocale, locale);
    QFETCH(QString, field);
    QFETCH(QString, comparison);
    QFETCH(QVariant, value);
    QFETCH(QString, ids);
    const QLocale previous;
    QLocale::setDefault(locale);
    TMemDataSet items, units;
    FillItems(items, units);
    // The kind is taken from the field itself, so the table does not name it, and this also checks
    // that SearchValueKind fits the values given there.
    const TAsSearchRowValue row{
        {}, field, comparison, SearchValueKind(items.FieldByName(field)), value};
    QString selected;
    // An exception becomes the result text. The locale is still put back below, and the failed
    // comparison then shows the message beside the expected IDs.
    try {
        items.SetFilter(BuildSearchFilter({row}));
        items.SetFiltered(true);
        selected = VisibleIds(items);
    } catch (const std::exception& e) {
        selected = QString::fromUtf8(e.what());
    }
    // The chosen locale has to last until the records are read, since both writing and reading the
    // numbers happen under it.
    QLocale::setDefault(previous);
    QCOMPARE(selected, ids);
}

QTEST_GUILESS_MAIN(TestAdvancedSearchFilter)
#include "test_advanced_search_filter.moc"
