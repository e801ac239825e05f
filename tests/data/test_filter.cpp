/*
 * Checks filter expressions from the text given to SetFilter to the records that stay visible.
 * Most tests fill a TMemDataSet, set a filter, switch it on with SetFiltered and compare the IDs
 * that VisibleIds collects by walking the set. Others cover refused expressions, the times at
 * which syntax and field names are checked, and the helpers that write numbers, texts and field
 * names into a filter. The default QLocale decides how decimal numbers are read and written; it is
 * shared by the whole process, so the tests that change it also set the former one again.
 */
#include "data/data_set_exception.h"
#include "data/filter_parser.h"
#include "data/mem_data_set.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTest>

// Eight items covering texts with quotes and wildcards, nulls, numbers, dates and flags.
static void FillItems(TMemDataSet& ds) {
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Added"), TFieldType::ftDate);
    ds.AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    ds.AddField(QStringLiteral("Item Code"), TFieldType::ftString);
    ds.Open();
    // The other dates are counted from this day: record 2 falls on 2 May, record 3 on 1 April and
    // record 5 on 10 June.
    const QDate d(2024, 5, 1);
    ds.AppendRecord({1, "Rose", 2.5, 10, d, true, "R-1"});
    ds.AppendRecord({2, "rosemary", 10.0, 0, d.addDays(1), false, "R-2"});
    ds.AppendRecord({3, "Tulip O'Neil", 1.25, 5, d.addDays(-30), true, "T_1"});
    // Only the ID is set. This record shows how an expression treats null, so its absence from a
    // list of expected IDs matters as much as the IDs that are there.
    ds.AppendRecord({4, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    ds.AppendRecord({5, "Lily", 4.0, 10, d.addDays(40), false, "L%1"});
    ds.AppendRecord({6, "50% off", 0.5, 1, d, true, "X-9"});
    // The name is empty but not null, and Qty equals Price, which the field against field row
    // relies on.
    ds.AppendRecord({7, "", 7.0, 7, d, true, "E-0"});
    ds.AppendRecord({8, "ROSE", 2.5, 3, d, false, "R-3"});
}

// Moves the cursor and leaves it at Eof, so checks of the current record must come before this
// call. The data set needs a field "ID".
static QString VisibleIds(TDataSet& ds) {
    QStringList ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids << ds.FieldByName(QStringLiteral("ID")).AsString();
    return ids.join(QLatin1Char(','));
}

class TestFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expressions_data();
    void expressions();
    void caseInsensitiveOption_data();
    void caseInsensitiveOption();
    void badExpressionsKeepPreviousFilter_data();
    void badExpressionsKeepPreviousFilter();
    void localeDecimalSeparator();
    void filterSetWhileClosed();
    void textFieldsCompareAsNumbers();
    void deepNestingIsRefused();
    void dateTimeAgainstADay_data();
    void dateTimeAgainstADay();
    void writtenLiteralsReadBack_data();
    void writtenLiteralsReadBack();
    void fieldNamesAreBracketedWhenNeeded_data();
    void fieldNamesAreBracketedWhenNeeded();
};

// Each row pairs a filter with the IDs from FillItems that it must leave visible, in record order.
// An empty list means that no record matches.
void TestFilter::expressions_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");

    QTest::newRow("equal text") << "Name = 'Rose'"
                                << "1";
    QTest::newRow("keywords and names ignore case") << "name = 'Rose' or ID = 2"
                                                    << "1,2";
    // Record 4 has no name, and comparing null with a text does not count as true, not even for
    // "not equal".
    QTest::newRow("not equal skips null") << "Name <> 'Rose'"
                                          << "2,3,5,6,7,8";
    QTest::newRow("quote inside text") << "Name = 'Tulip O''Neil'"
                                       << "3";
    QTest::newRow("only a quote") << "Name LIKE '%''%'"
                                  << "3";
    // Finds the empty name of record 7 but not the null of record 4.
    QTest::newRow("empty text") << "Name = ''"
                                << "7";
    // Texts are compared with regard to case unless the option is set, so "rosemary" and "ROSE" do
    // not match.
    QTest::newRow("like prefix") << "Name LIKE 'Ros%'"
                                 << "1";
    QTest::newRow("like suffix") << "Name LIKE '%y'"
                                 << "2,5";
    QTest::newRow("like contains") << "Name LIKE '%o%'"
                                   << "1,2,6";
    QTest::newRow("like underscore") << "Name LIKE 'R_se'"
                                     << "1";
    QTest::newRow("like underscore in code") << "[Item Code] LIKE 'R-_'"
                                             << "1,2,8";
    QTest::newRow("like inner percent") << "Name LIKE 'T%O%l'"
                                        << "3";
    // The percent sign also stands for no characters at all, so the empty name matches; the null
    // still does not.
    QTest::newRow("like percent matches empty") << "Name LIKE '%'"
                                                << "1,2,3,5,6,7,8";
    QTest::newRow("like backtracking") << "Name LIKE '%r%y'"
                                       << "2";
    QTest::newRow("not like") << "Name NOT LIKE '%o%'"
                              << "3,5,7,8";
    // LIKE works on the number written as text: 10, 10 and 1 begin with "1".
    QTest::newRow("like on a number") << "Qty LIKE '1%'"
                                      << "1,5,6";
    QTest::newRow("number compare") << "Price > 2.5"
                                    << "2,5,7";
    QTest::newRow("number greater or equal") << "Price >= 2.5"
                                             << "1,2,5,7,8";
    QTest::newRow("number less or equal") << "Price <= 1.25"
                                          << "3,6";
    QTest::newRow("integer against fraction") << "Qty < 4.5"
                                              << "2,6,8";
    QTest::newRow("negative number") << "Qty > -1"
                                     << "1,2,3,5,6,7,8";
    QTest::newRow("exponent") << "Price < 1e0"
                              << "6";
    QTest::newRow("literal on the left") << "10 = Qty"
                                         << "1,5";
    // An integer field and a float field compare by value: 7 equals 7.0.
    QTest::newRow("field against field") << "Qty = Price"
                                         << "7";
    // Read as Name = 'Lily' OR (Qty = 10 AND Price < 3). Lily passes by name although it costs 4,
    // and record 1 passes with 10 and 2.5. In the next row the price limit applies to both sides,
    // so Lily drops out.
    QTest::newRow("AND binds tighter than OR") << "Name = 'Lily' OR Qty = 10 AND Price < 3"
                                               << "1,5";
    QTest::newRow("brackets change it") << "(Name = 'Lily' OR Qty = 10) AND Price < 3"
                                        << "1";
    // Record 4 is missing although its Qty is neither 10 nor 0. A comparison with null stays
    // undecided, and NOT does not turn that into true.
    QTest::newRow("NOT before brackets") << "NOT (Qty = 10 OR Qty = 0)"
                                         << "3,6,7,8";
    QTest::newRow("NOT NOT") << "NOT NOT Qty = 10"
                             << "1,5";
    QTest::newRow("three ANDs") << "Active AND Qty > 0 AND Price < 5"
                                << "1,3,6";
    QTest::newRow("is null") << "Name IS NULL"
                             << "4";
    QTest::newRow("is not null") << "Added IS NOT NULL AND Qty < 2"
                                 << "2,6";
    // A Boolean field is a condition by itself; a text field is not, as a row of refused
    // expressions shows.
    QTest::newRow("Boolean field alone") << "Active"
                                         << "1,3,6,7";
    QTest::newRow("Boolean compared") << "Active = FALSE"
                                      << "2,5,8";
    QTest::newRow("Boolean against text") << "Active = 'False'"
                                          << "2,5,8";
    // The text is read as a date because the field on the other side is one. Record 3, on 1 April,
    // and the three records on the day itself are left out.
    QTest::newRow("date against text") << "Added > '2024-05-01'"
                                       << "2,5";
    // Record 3 lies exactly on the lower bound and is included; record 2 lies exactly on the upper
    // bound and is not.
    QTest::newRow("date range") << "Added >= '2024-04-01' AND Added < '2024-05-02'"
                                << "1,3,6,7,8";
    // Outside LIKE the percent sign is an ordinary character.
    QTest::newRow("bracketed name") << "[Item Code] = 'L%1'"
                                    << "5";
    // A constant needs no field, so even the record full of nulls is shown.
    QTest::newRow("TRUE alone") << "TRUE"
                                << "1,2,3,4,5,6,7,8";
    // Brackets and operators separate words by themselves, so ")OR(" needs no blanks.
    QTest::newRow("whitespace everywhere") << "  ( ID=1 )OR(ID=2)  "
                                           << "1,2";
    QTest::newRow("blank filter shows all") << "   "
                                            << "1,2,3,4,5,6,7,8";
    QTest::newRow("nothing matches") << "ID > 100"
                                     << "";
    QTest::newRow("advanced search form") << "Name  LIKE 'ros%' AND Price >2"
                                          << "2";
}

void TestFilter::expressions() {
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    QCOMPARE(VisibleIds(ds), ids);
    // RecordCount must count the visible records only. The expected number is the number of commas
    // plus one, with the empty list handled apart because it would otherwise give 1.
    QCOMPARE(ds.RecordCount(), ids.isEmpty() ? 0 : int(ids.count(QLatin1Char(',')) + 1));
}

void TestFilter::caseInsensitiveOption_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("sensitive");
    QTest::addColumn<QString>("insensitive");
    QTest::newRow("equal") << "Name = 'rose'"
                           << ""
                           << "1,8";
    QTest::newRow("like") << "Name LIKE 'ROS%'"
                          << "8"
                          << "1,2,8";
    QTest::newRow("underscore") << "Name LIKE 'r_SE'"
                                << ""
                                << "1,8";
    // With regard to case, capitals sort before small letters, so "Rose" and "Tulip O'Neil" come
    // before 'b' and only "rosemary" is left out. Without it, just "50% off" and the empty name
    // remain.
    QTest::newRow("order") << "Name < 'b'"
                           << "1,3,5,6,7,8"
                           << "6,7";
}

void TestFilter::caseInsensitiveOption() {
    QFETCH(QString, filter);
    QFETCH(QString, sensitive);
    QFETCH(QString, insensitive);
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    QCOMPARE(VisibleIds(ds), sensitive);
    // Changing the options alone must re-evaluate the filter; its text is not set again. Clearing
    // them brings the first result back.
    ds.SetFilterOptions(TFilterOption::foCaseInsensitive);
    QCOMPARE(VisibleIds(ds), insensitive);
    ds.SetFilterOptions({});
    QCOMPARE(VisibleIds(ds), sensitive);
}

void TestFilter::badExpressionsKeepPreviousFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("message");
    // Builds the full message around the reason. Both values go into one arg() call, which
    // replaces the markers in a single pass, so a percent sign inside a filter could not be taken
    // for a marker.
    auto row = [](const char* name, const char* filter, const char* why) {
        QTest::newRow(name) << QString::fromUtf8(filter)
                            << QStringLiteral("Invalid filter expression \"%1\": %2")
                                   .arg(QString::fromUtf8(filter), QString::fromUtf8(why));
    };
    row("unknown field", "Colour = 'red'", "Field 'Colour' not found");
    // Field names are checked in the whole expression when the filter is set, not when a record
    // happens to reach that part.
    row("unknown field in OR", "ID = 1 OR Colour = 'red'", "Field 'Colour' not found");
    // Positions count from 1. For unterminated text and for a missing ']' the position is that of
    // the opening sign, here the quote at 8.
    row("unterminated text", "Name = 'Rose", "unterminated text at position 8");
    // The bracket is missed only when the text ends, so the position is one past its 7 characters.
    row("missing bracket", "(ID = 1", "missing ')' at position 8");
    row("extra bracket", "ID = 1)", "unexpected ')' at position 7");
    row("dangling AND", "ID = 1 AND", "expected a field name or a value at position 11");
    row("two operators", "ID = = 1", "unexpected '=' at position 6");
    row("missing operator", "ID 1", "unexpected '1' at position 4");
    // The second '=' is refused first, so the semicolon further on is not reported.
    row("bad character", "ID == 1 ; drop", "unexpected '=' at position 5");
    row("semicolon", "ID = 1; drop", "unexpected character ';' at position 7");
    row("IS without NULL", "Name IS 'x'", "expected NULL after IS at position 9");
    // NULL is accepted after IS and IS NOT, but not as a value to compare with.
    row("NULL as a value", "Name = NULL",
        "expected a field name or a value, found 'NULL' at position 8");
    row("NOT without LIKE", "Name NOT 'x'", "expected LIKE after NOT at position 10");
    row("malformed number", "ID = 12abc", "malformed number at position 6");
    row("missing field bracket", "[Item Code = 'x'", "missing ']' at position 1");
    row("text field needs a comparison", "Name", "'Name' needs a comparison");
    row("number is not a condition", "42", "'42' is not a condition");
    // A text compared with a typed field is converted when the filter is set, so the refusal does
    // not wait for a record. These messages name the field instead of a position.
    row("text does not fit a date", "Added = 'soon'",
        "'soon' is not a valid date value for field 'Added'");
    row("text does not fit a number", "Qty = 'many'",
        "'many' is not a valid integer value for field 'Qty'");
}

void TestFilter::badExpressionsKeepPreviousFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, message);
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(QStringLiteral("Qty = 10"));
    ds.SetFiltered(true);
    // Qty = 10 shows records 1 and 5, so the last visible one is record number 2 with ID 5. A
    // refused filter must not move the cursor from there.
    ds.Last();
    try {
        ds.SetFilter(filter);
        QFAIL("the filter was accepted");
    } catch (const TFilterException& e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(ds.Filter(), QStringLiteral("Qty = 10"));
    QVERIFY(ds.Filtered());
    // The cursor is checked before VisibleIds(), which would move it.
    QCOMPARE(ds.RecNo(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("ID")).AsInteger(), 5);
    QCOMPARE(VisibleIds(ds), QStringLiteral("1,5"));
}

void TestFilter::localeDecimalSeparator() {
    // Keeps a copy of the current default locale, to be set again once the German part is done.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMemDataSet ds;
    FillItems(ds);
    // The filter is already on, so each SetFilter below takes effect at once.
    ds.SetFiltered(true);
    ds.SetFilter(QStringLiteral("Price >2,5")); // as the advanced search writes it
    QCOMPARE(VisibleIds(ds), QStringLiteral("2,5,7"));
    ds.SetFilter(QStringLiteral("Price > 2.5")); // the C form still works
    QCOMPARE(VisibleIds(ds), QStringLiteral("2,5,7"));
    // Two comma numbers in one expression: 1,25 finds record 3 and 0,5 finds record 6.
    ds.SetFilter(QStringLiteral("Price = 1,25 OR Price = 0,5"));
    QCOMPARE(VisibleIds(ds), QStringLiteral("3,6"));
    QLocale::setDefault(previous);

    // Where the comma is no decimal separator, "2,5" does not parse.
    QLocale::setDefault(QLocale::c());
    QVERIFY_THROWS_EXCEPTION(TFilterException, ds.SetFilter(QStringLiteral("Price >2,5")));
    QLocale::setDefault(previous);
}

void TestFilter::filterSetWhileClosed() {
    TMemDataSet ds;
    FillItems(ds);
    // Closing keeps the records: all 8 are there again after Open() below.
    ds.Close();
    // Syntax is checked at once; field names when the set opens.
    QVERIFY_THROWS_EXCEPTION(TFilterException, ds.SetFilter(QStringLiteral("ID = ")));
    ds.SetFilter(QStringLiteral("Colour = 'red'"));
    ds.Open(); // a filter not in force does not stop the set from opening
    QCOMPARE(ds.RecordCount(), 8);
    // Switching the filter on while the set is open checks the field names. The unknown field is
    // refused and the filter stays off.
    QVERIFY_THROWS_EXCEPTION(TFilterException, ds.SetFiltered(true));
    QVERIFY(!ds.Filtered());
    ds.Close();
    // On a closed set the same call is accepted, and the check moves to Open(), which then fails
    // and leaves the set closed.
    ds.SetFiltered(true);
    QVERIFY_THROWS_EXCEPTION(TFilterException, ds.Open());
    QVERIFY(!ds.Active());
    // A valid filter is enough to recover. Filtering is still switched on, so it applies as soon
    // as the set opens.
    ds.SetFilter(QStringLiteral("ID <= 2"));
    ds.Open();
    QCOMPARE(VisibleIds(ds), QStringLiteral("1,2"));
}

void TestFilter::textFieldsCompareAsNumbers() {
    // The service answers every value as text; numeric comparisons still work.
    TMemDataSet ds;
    ds.AddField(QStringLiteral("No"), TFieldType::ftWideString);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftWideString);
    ds.Open();
    ds.AppendRecord({"1", "9.5"});
    ds.AppendRecord({"2", "10"});
    ds.AppendRecord({"3", "n/a"});
    ds.AppendRecord({"4", "100.0"});
    // The unquoted number makes this a numeric comparison: 10 and 100.0 pass, while as text "10"
    // would sort before "9.75". "n/a" is no number and simply does not match, without an error.
    ds.SetFilter(QStringLiteral("Price > 9.75"));
    ds.SetFiltered(true);
    QStringList nos;
    for (ds.First(); !ds.Eof(); ds.Next())
        nos << ds.FieldByName(QStringLiteral("No")).AsString();
    QCOMPARE(nos, (QStringList{"2", "4"}));
    // The quotes make it a text comparison, so only the exact text "10" is found.
    ds.SetFilter(QStringLiteral("Price = '10'")); // text against text stays text
    QCOMPARE(ds.RecordCount(), 1);
}

void TestFilter::deepNestingIsRefused() {
    const QString deep = QString(1000, QLatin1Char('(')) + QStringLiteral("ID = 1") +
                         QString(1000, QLatin1Char(')'));
    // ParseFilter needs no data set, as it does not look up the field names. It accepts 50 nested
    // brackets and refuses 1000 with an exception.
    QVERIFY_THROWS_EXCEPTION(TFilterException, ParseFilter(deep));
    const QString fine =
        QString(50, QLatin1Char('(')) + QStringLiteral("ID = 1") + QString(50, QLatin1Char(')'));
    QVERIFY(ParseFilter(fine));
    // Long flat chains are no nesting.
    QStringList terms;
    // The terms run from ID = 0 to ID = 19999, so each of the 8 records matches one of them. A
    // chain this long must not count towards the nesting limit.
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("ID = %1").arg(i);
    TMemDataSet ds;
    FillItems(ds);
    ds.SetFilter(terms.join(QStringLiteral(" OR ")));
    ds.SetFiltered(true);
    QCOMPARE(ds.RecordCount(), 8);
}

void TestFilter::dateTimeAgainstADay_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ids");
    // Both the midnight and the 15:30 record of that day match.
    QTest::newRow("equal takes the whole day") << "Stamp = '2024-05-01'"
                                               << "1,2";
    // If the day stood for its midnight, the 15:30 record would count as greater too; compared by
    // day, only record 3 is later.
    QTest::newRow("greater is a later day") << "Stamp >'2024-05-01'"
                                            << "3";
    QTest::newRow("less is an earlier day") << "Stamp <'2024-05-01'"
                                            << "5";
    QTest::newRow("not equal") << "Stamp <>'2024-05-01'"
                               << "3,5";
    QTest::newRow("greater or equal") << "Stamp >= '2024-05-01'"
                                      << "1,2,3";
    // The rule holds with the sides exchanged: this is the "greater" case written the other way
    // round.
    QTest::newRow("day on the left") << "'2024-05-01' < Stamp"
                                     << "3";
    // A text with a time is compared to the moment, so the midnight record of the same day no
    // longer matches.
    QTest::newRow("a moment stays exact") << "Stamp = '2024-05-01 15:30:00'"
                                          << "2";
    QTest::newRow("after a moment") << "Stamp > '2024-05-01T12:00:00'"
                                    << "2,3";
}

// A date-time field compared with a day written without a time compares by its day.
void TestFilter::dateTimeAgainstADay() {
    QFETCH(QString, filter);
    QFETCH(QString, ids);
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Stamp"), TFieldType::ftDateTime);
    ds.Open();
    const QDate day(2024, 5, 1);
    ds.AppendRecord({1, QDateTime(day, QTime(0, 0))});
    ds.AppendRecord({2, QDateTime(day, QTime(15, 30))});
    ds.AppendRecord({3, QDateTime(day.addDays(1), QTime(8, 0))});
    ds.AppendRecord({4, QVariant()});
    // One minute before the day starts, so it must count as earlier.
    ds.AppendRecord({5, QDateTime(day.addDays(-1), QTime(23, 59))});
    ds.SetFilter(filter);
    ds.SetFiltered(true);
    QCOMPARE(VisibleIds(ds), ids);
}

void TestFilter::writtenLiteralsReadBack_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("written");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German fraction") << german << 1.25 << "1,25";
    // No group separators are written: the German form is 1234567,5 and not 1.234.567,5.
    QTest::newRow("German thousands") << german << 1234567.5 << "1234567,5";
    QTest::newRow("German negative") << german << -0.5 << "-0,5";
    QTest::newRow("English thousands") << english << 1234567.5 << "1234567.5";
    QTest::newRow("C whole") << QLocale::c() << 10.0 << "10";
}

// Numbers and texts written for a filter read back as the same values.
void TestFilter::writtenLiteralsReadBack() {
    QFETCH(QLocale, locale);
    QFETCH(double, price);
    QFETCH(QString, written);
    const QLocale previous;
    // The literal is written and the filter is read under the same locale; with another one in
    // between, "1,25" might not parse.
    QLocale::setDefault(locale);
    const QString number = FilterNumberLiteral(price);
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    ds.Open();
    ds.AppendRecord({1, price, "ab'c"});
    // Differs from the first record in both price and name, so only the first may be found.
    ds.AppendRecord({2, price + 1, "abc"});
    // No blank follows the operators. For -0.5 in German the filter begins "Price =-0,5", so the
    // minus sign must be read directly after '='.
    ds.SetFilter(QStringLiteral("Price =") + number + QStringLiteral(" AND Name =") +
                 FilterTextLiteral(QStringLiteral("ab'c")));
    ds.SetFiltered(true);
    const QString ids = VisibleIds(ds);
    // The former locale is set again before the comparisons, because a failing QCOMPARE returns
    // from the function at once.
    QLocale::setDefault(previous);
    QCOMPARE(number, written);
    QCOMPARE(FilterTextLiteral(QStringLiteral("ab'c")), QStringLiteral("'ab''c'"));
    QCOMPARE(ids, QStringLiteral("1"));
}

void TestFilter::fieldNamesAreBracketedWhenNeeded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Name"
                           << "Name";
    QTest::newRow("underscore and digits") << "_code2"
                                           << "_code2";
    QTest::newRow("blank") << "Item Code"
                           << "[Item Code]";
    // Keywords are recognised in any case, so a field named "Like" must be bracketed to be read as
    // a name.
    QTest::newRow("keyword") << "Like"
                             << "[Like]";
    // Without brackets a leading digit would start a number, and the letters after it would make
    // that number malformed.
    QTest::newRow("leading digit") << "2nd"
                                   << "[2nd]";
    QTest::newRow("operator") << "a-b"
                              << "[a-b]";
}

void TestFilter::fieldNamesAreBracketedWhenNeeded() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    // The written form is checked first and then used in a real filter, so the writer and the
    // parser must agree on which names need brackets.
    QCOMPARE(FilterFieldName(name), written);
    TMemDataSet ds;
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(name, TFieldType::ftInteger);
    ds.Open();
    ds.AppendRecord({1, 5});
    ds.AppendRecord({2, 6});
    // Gives "[Like] =6" for the keyword row, for example. Only the second record holds 6, so
    // finding it proves that the name led to the right field.
    ds.SetFilter(FilterFieldName(name) + QStringLiteral(" =6"));
    ds.SetFiltered(true);
    QCOMPARE(VisibleIds(ds), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestFilter)
#include "test_filter.moc"
