/*
 * Opens input forms in which one control feeds another and checks what the fed list holds
 * afterwards. init() builds three record sets in memory, and two helpers add a pair of parameters
 * to the fixture, the source at index 0 and the target at index 1. A test adjusts that pair, opens
 * the form, works its widgets, then reads the target list, the filter of the record set or the
 * texts passed to a callback. Two tests do without the pair: one calls the filter builder
 * directly, the other works the picker of a single list.
 */
#include "test_input_fixture.h"

#include "data/mem_data_set.h"
#include "dialogs/as_fill_control.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using enum TAsInputParamType;

// Fill controls of input forms: typing into a text box or choosing in a list filters a
// second record set and refills another list of the same form.
class TestFillControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a
    // data-driven one, so a filter left on a record set does not reach the next test.
    void init();
    void cleanup();

    // Qt Test finds the rows of a test through the `_data` suffix, so the two names have to change
    // together.
    void FilterTextOverTheSearchedFields_data();
    void FilterTextOverTheSearchedFields();
    void TypingFillsAtMost51EntriesAndClearingEmptiesTheList();
    void TypedSearchIgnoresCaseAndKeepsTheSourceFiltered();
    void TargetValueChoosesTheEntry();
    void BlankTextIsNotReported();
    void ChosenCountryRefillsItsCitiesAndPicksTheCapital();
    void SingleEntryIsChosen();
    void NoChoiceEmptiesTheTargetAndIsNotReported();
    void FillMethodFillsTheTargetItself();
    void RefusedFilterIsReportedNotThrown();
    void ListPickerChoosesTheEntry();

private:
    // A search box "Search" that refills the list "Item" from FItems.
    TAsInputParam& SearchAndItemList();
    // A list "Country" whose choice refills the list "City" from FCities.
    TAsInputParam& CountryAndCityLists();
    // The number in the name is the position of the parameter in the form, not a count of lists:
    // behind a search box at 0, the only list is List(1).
    QComboBox* List(int index) const {
        return F.Control<QComboBox>(QStringLiteral("ctlQComboBox%1").arg(index));
    }

    // Members are destroyed in reverse order, which would free the record sets before the fixture;
    // cleanup() therefore takes the form down itself, first.
    TInputFormFixture F;
    std::unique_ptr<TMemDataSet> FItems;
    std::unique_ptr<TMemDataSet> FCountries;
    std::unique_ptr<TMemDataSet> FCities;
};

// Odd items are named like "Ab item 1" and even ones like "xAb item 2", so a match inside a name
// is covered as well as one at its start. The codes run from C1 to C100, and only even items are
// active.
void TestFillControls::init() {
    F.SetUp();
    FItems = std::make_unique<TMemDataSet>();
    FItems->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    FItems->AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    FItems->AddField(QStringLiteral("Code"), TFieldType::ftString);
    FItems->AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    FItems->Open();
    // 80 items match "ab" (in either letter case), 20 do not.
    for (int i = 1; i <= 100; ++i)
        FItems->AppendRecord({i,
                              i <= 80 ? QStringLiteral("%1Ab item %2").arg(i % 2 ? "" : "x").arg(i)
                                      : QStringLiteral("other %1").arg(i),
                              QStringLiteral("C%1").arg(i), i % 2 == 0});

    // Capital holds an ID of FCities: 2 is Berlin and 9 is Luxembourg. The null for France is the
    // case of a country that names no city.
    FCountries = std::make_unique<TMemDataSet>();
    FCountries->AddField(QStringLiteral("Iso"), TFieldType::ftString);
    FCountries->AddField(QStringLiteral("Title"), TFieldType::ftString);
    FCountries->AddField(QStringLiteral("Capital"), TFieldType::ftInteger);
    FCountries->Open();
    FCountries->AppendRecord({"de", "Germany", 2});
    FCountries->AppendRecord({"fr", "France", QVariant()});
    FCountries->AppendRecord({"lu", "Luxembourg", 9});

    // Country repeats the Iso keys, which the fill compares with. Three, two and one rows per
    // country let the tests tell a choice by capital, no choice and a single entry apart.
    FCities = std::make_unique<TMemDataSet>();
    FCities->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    FCities->AddField(QStringLiteral("Name"), TFieldType::ftString);
    FCities->AddField(QStringLiteral("Country"), TFieldType::ftString);
    FCities->Open();
    FCities->AppendRecord({1, "Hamburg", "de"});
    FCities->AppendRecord({2, "Berlin", "de"});
    FCities->AppendRecord({3, "Munich", "de"});
    FCities->AppendRecord({4, "Paris", "fr"});
    FCities->AppendRecord({5, "Lyon", "fr"});
    FCities->AppendRecord({9, "Luxembourg", "lu"});
}

// The fill settings got bare pointers from get(), which own nothing, so the fixture goes down
// before the record sets are freed.
void TestFillControls::cleanup() {
    F.TearDown();
    FItems.reset();
    FCountries.reset();
    FCities.reset();
}

// The reference to the first parameter is returned after a second Add(), so the parameter
// collection has to leave earlier entries where they are. The target is named by ParamName and is
// added after the settings that refer to it; the link is looked up later, by name.
TAsInputParam& TestFillControls::SearchAndItemList() {
    TAsInputParam& search = F.Params().Add(QStringLiteral("Search"), ipSearchBox);
    TAsControlFillParam& fill = *search.FillControl;
    fill.ParamName = QStringLiteral("Item");
    fill.Source = FItems.get();
    fill.KeyField = QStringLiteral("ID");
    fill.DisplayField = QStringLiteral("Name");
    fill.FilterField = {QStringLiteral("Name")};
    F.Params().Add(QStringLiteral("Item"), ipComboBox).Min = 0;
    return search;
}

// Two key fields are at work: Iso identifies the chosen country and is searched for in the Country
// column, while ID identifies the cities that the target list then offers.
TAsInputParam& TestFillControls::CountryAndCityLists() {
    TAsInputParam& country = F.Params().Add(QStringLiteral("Country"), ipComboBox);
    country.Min = 0;
    country.ListSource->Source = FCountries.get();
    country.ListSource->KeyField = QStringLiteral("Iso");
    country.ListSource->DisplayField = QStringLiteral("Title");
    TAsControlFillParam& fill = *country.FillControl;
    fill.ParamName = QStringLiteral("City");
    fill.Source = FCities.get();
    fill.KeyField = QStringLiteral("ID");
    fill.DisplayField = QStringLiteral("Name");
    fill.FilterField = {QStringLiteral("Country")};
    F.Params().Add(QStringLiteral("City"), ipComboBox).Min = 0;
    return country;
}

// The searched text is o'b in each row. Its quote is doubled inside the literal, a field name with
// a space gets brackets, and the OR terms stay in parentheses so that the additional expression
// applies to all of them. An expression of blanks adds nothing, and without a field to search the
// filter is empty even when an additional expression is given.
void TestFillControls::FilterTextOverTheSearchedFields_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("additional");
    QTest::addColumn<QString>("filter");
    QTest::newRow("one field") << QStringList{"Name"} << ""
                               << "(Name LIKE '%o''b%')";
    QTest::newRow("two fields and more") << QStringList{"Name", "Item Code"} << "Active = TRUE"
                                         << "(Name LIKE '%o''b%' OR [Item Code] LIKE '%o''b%') "
                                            "AND Active = TRUE";
    QTest::newRow("blank additional expression") << QStringList{"Name"} << "  "
                                                 << "(Name LIKE '%o''b%')";
    QTest::newRow("no field") << QStringList{} << "Active = TRUE"
                              << "";
}

void TestFillControls::FilterTextOverTheSearchedFields() {
    QFETCH(QStringList, fields);
    QFETCH(QString, additional);
    QFETCH(QString, filter);
    TAsControlFillParam fill;
    fill.FilterField = fields;
    fill.AdditionalFilterExpression = additional;
    QCOMPARE(FillSearchFilter(fill, QStringLiteral("o'b")), filter);
}

// The limit applies to the list and not to the filter: 80 records pass, but only 51 become
// entries. IDs follow the order of appending, so entry 0 is ID 1 and entry 50 is ID 51. With no
// value in the target, the first entry is chosen. The refill happens within the key press, hence
// no waiting here.
void TestFillControls::TypingFillsAtMost51EntriesAndClearingEmptiesTheList() {
    SearchAndItemList();
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    QCOMPARE(List(1)->count(), 0);
    QTest::keyClicks(box, QStringLiteral("ab"));
    QCOMPARE(FItems->RecordCount(), 80);
    QCOMPARE(List(1)->count(), 51);
    QCOMPARE(List(1)->currentIndex(), 0);
    QCOMPARE(List(1)->itemText(0), QStringLiteral("Ab item 1"));
    QCOMPARE(List(1)->itemData(50).toString(), QStringLiteral("51"));
    box->clear();
    QCOMPARE(List(1)->count(), 0);
}

void TestFillControls::TypedSearchIgnoresCaseAndKeepsTheSourceFiltered() {
    TAsInputParam& search = SearchAndItemList();
    search.FillControl->FilterField << QStringLiteral("Code");
    search.FillControl->AdditionalFilterExpression = QStringLiteral("Active = TRUE");
    // Closed on purpose: the source must be active again after typing, although the test does not
    // reopen it.
    FItems->Close();
    F.Open();
    QTest::keyClicks(F.Control(QStringLiteral("ctlQLineEdit0")), QStringLiteral("c9"));
    QVERIFY(FItems->Active());
    QVERIFY(FItems->Filtered());
    QVERIFY(FItems->FilterOptions().testFlag(TFilterOption::foCaseInsensitive));
    QCOMPARE(FItems->Filter(), QStringLiteral("(Name LIKE '%c9%' OR Code LIKE '%c9%') AND "
                                              "Active = TRUE"));
    // C9, C90 ... C98 by code, the even ones only.
    QStringList keys;
    for (int i = 0; i < List(1)->count(); ++i)
        keys << List(1)->itemData(i).toString();
    QCOMPARE(keys, QStringList({"90", "92", "94", "96", "98"}));
}

// Without a value the first entry would be chosen; here the value 7 wins and picks the entry whose
// key is "7", so the integer and the key text have to compare as equal.
void TestFillControls::TargetValueChoosesTheEntry() {
    SearchAndItemList();
    F.Params().Items(1).Value = 7;
    F.Open();
    QTest::keyClicks(F.Control(QStringLiteral("ctlQLineEdit0")), QStringLiteral("AB"));
    QCOMPARE(List(1)->currentData().toString(), QStringLiteral("7"));
    QCOMPARE(List(1)->currentText(), QStringLiteral("Ab item 7"));
}

void TestFillControls::BlankTextIsNotReported() {
    TAsInputParam& search = SearchAndItemList();
    QStringList reported;
    search.OnTextChange = [&](const QString& text) {
        reported << text;
    };
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    auto* timer = F.Host()->findChild<QTimer*>(QStringLiteral("tmrSearchBox"));
    // A blank does not even start the timer that delays the report. "ab" starts it, and the text
    // arrives only once the event loop has run, which is why the last check waits.
    box->setText(QStringLiteral(" "));
    QVERIFY(!timer->isActive());
    box->setText(QStringLiteral("ab"));
    QVERIFY(timer->isActive());
    QTRY_COMPARE(reported, QStringList{QStringLiteral("ab")});
}

void TestFillControls::ChosenCountryRefillsItsCitiesAndPicksTheCapital() {
    TAsInputParam& country = CountryAndCityLists();
    country.FillControl->AutoSelectFieldName = QStringLiteral("Capital");
    QStringList reported;
    country.OnTextChange = [&](const QString& text) {
        reported << text;
    };
    F.Open();
    QCOMPARE(List(0)->count(), 3);
    // QComboBox signals a choice only when its index changes, so the list must not open on entry 0
    // already.
    List(0)->setCurrentIndex(0);
    QStringList cities;
    for (int i = 0; i < List(1)->count(); ++i)
        cities << List(1)->itemText(i);
    QCOMPARE(cities, QStringList({"Hamburg", "Berlin", "Munich"}));
    QCOMPARE(List(1)->currentText(), QStringLiteral("Berlin"));
    // The filter uses the key "de", while the callback below receives the displayed "Germany".
    QCOMPARE(FCities->Filter(), QStringLiteral("(Country LIKE '%de%')"));
    // A country without a capital leaves the cities unchosen.
    List(0)->setCurrentIndex(1);
    // The empty Capital leaves the index at -1 instead of falling back to the first entry, as a
    // typed search does.
    QCOMPARE(List(1)->count(), 2);
    QCOMPARE(List(1)->currentIndex(), -1);
    QCOMPARE(reported, QStringList({"Germany", "France"}));
}

// No AutoSelectFieldName is set here, so Luxembourg is chosen because it is the only entry left,
// not because it is a capital.
void TestFillControls::SingleEntryIsChosen() {
    CountryAndCityLists();
    F.Open();
    List(0)->setCurrentIndex(2);
    QCOMPARE(List(1)->count(), 1);
    QCOMPARE(List(1)->currentText(), QStringLiteral("Luxembourg"));
}

void TestFillControls::NoChoiceEmptiesTheTargetAndIsNotReported() {
    TAsInputParam& country = CountryAndCityLists();
    int reported = 0;
    country.OnTextChange = [&](const QString&) {
        ++reported;
    };
    F.Open();
    List(0)->setCurrentIndex(0);
    QCOMPARE(List(1)->count(), 3);
    // Index -1 empties the cities but adds no report: the count stays at the one made for Germany.
    List(0)->setCurrentIndex(-1);
    QCOMPARE(List(1)->count(), 0);
    QCOMPARE(reported, 1);
}

// A FillMethod replaces the built-in refill. It gets the target widget and the displayed text,
// "France" rather than "fr", and the list stays empty because this one adds nothing.
void TestFillControls::FillMethodFillsTheTargetItself() {
    TAsInputParam& country = CountryAndCityLists();
    QWidget* filled = nullptr;
    QString text;
    country.FillControl->FillMethod = [&](QWidget* target, const QString& chosen) {
        filled = target;
        text = chosen;
    };
    F.Open();
    List(0)->setCurrentIndex(1);
    QCOMPARE(filled, List(1));
    QCOMPARE(text, QStringLiteral("France"));
    // The source was left alone.
    QVERIFY(FCities->Filter().isEmpty());
    QCOMPARE(List(1)->count(), 0);
}

void TestFillControls::RefusedFilterIsReportedNotThrown() {
    TAsInputParam& search = SearchAndItemList();
    // FItems has no such field, so the record set refuses the filter as soon as a key is typed.
    // The exception must not leave the key handler, since Qt does not support throwing through its
    // event delivery.
    search.FillControl->FilterField = {QStringLiteral("Colour")};
    F.Open();
    TInternalAsDialogForm* form = F.Host();
    QTest::keyClicks(F.Control(QStringLiteral("ctlQLineEdit0")), QStringLiteral("a"));
    // The error report is a host of its own over the window.
    QTRY_VERIFY(F.Host() != form);
    QCOMPARE(F.Host()->lblTitle->text(), QStringLiteral("Error"));
    QVERIFY(F.Host()->lblMessage->text().contains(QStringLiteral("Colour")));
}

// The search button of a list opens its entries as a searchable list; the form hides
// meanwhile and the chosen row chooses the entry at its position.
void TestFillControls::ListPickerChoosesTheEntry() {
    TAsInputParam& unit = F.Params().Add(QStringLiteral("Unit"), ipComboBox);
    unit.Tag = 1;
    // An entry is written as key and text with a bar between them: "kg|Kilo" shows Kilo and yields
    // kg as the value.
    unit.Items = {QStringLiteral("pc|Piece"), QStringLiteral("bx|Box"), QStringLiteral("kg|Kilo")};
    F.Open();
    // Later checks read this pointer after another host has come and gone; a QPointer turns null
    // if the form is deleted meanwhile.
    QPointer<TInternalAsDialogForm> form = F.Host();
    auto* search = F.Control<QToolButton>(QStringLiteral("btnSearch0"));
    QVERIFY(search);
    search->click();
    QVERIFY(!form->isVisible());
    TInternalAsDialogForm* picker = F.Host();
    QVERIFY(picker != form);
    QTRY_VERIFY(picker->isVisible());
    QCOMPARE(picker->lblTitle->text(), QStringLiteral("Unit"));
    QCOMPARE(picker->lvData->count(), 3);
    QCOMPARE(picker->lvData->item(1)->text(), QStringLiteral("Box"));
    QVERIFY(picker->findChild<QLineEdit*>(QStringLiteral("edtListViewSearch"))->isVisible());
    picker->lvData->setCurrentRow(2);
    auto* ok = picker->findChild<TAsButton*>(QStringLiteral("btnOK"));
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(List(0)->currentText(), QStringLiteral("Kilo"));
    F.PressOk();
    QCOMPARE(unit.Value.toString(), QStringLiteral("kg"));
}

// The class is declared in a .cpp, so its generated moc code is included after it; without that
// include its meta-object would be undefined at link time.
QTEST_MAIN(TestFillControls)
#include "test_fill_controls.moc"
