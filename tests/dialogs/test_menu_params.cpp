/*
 * Checks a menu's entry list and chart values through the calls a caller makes, with no window
 * shown. A test builds a fresh menu on the stack, fills it through the references that Add and
 * Insert return, and reads it back by index. The table-driven tests take their rows from the
 * function of the same name ending in _data, which Qt Test runs first. No state passes from one
 * test to the next.
 */
#include "base/exception.h"
#include "dialogs/as_menu_params.h"

#include <QTest>

// The menu list as the caller builds it; how it is shown is tested with the dialog.
class TTestMenuParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void NewEntryHasItsDefaults();
    void InsertPutsEntryAtIndex_data();
    void InsertPutsEntryAtIndex();
    void IndexOutsideListThrows_data();
    void IndexOutsideListThrows();
    void ChartValuesStartEmptyAndAddAppends();
    void AssignedChartValuesAreTheMenus();
    void DestroyingMenuReleasesEntryCallbacks();
};

void TTestMenuParams::NewEntryHasItsDefaults() {
    TAsMenuParams menu;
    TAsMenuParam& entry = menu.Add();
    QCOMPARE(menu.Count(), 1);
    // Compares addresses, not contents: Add must hand out the stored entry itself, or values set
    // through the reference would be lost.
    QCOMPARE(&menu.Items(0), &entry);
    QCOMPARE(entry.ImageIndex, -1);
    QCOMPARE(entry.TintColor, QRgb(0xFFFFFFFF));
    QCOMPARE(entry.Style, TAsButtonStyle::bsNone);
    QVERIFY(entry.Glyph.isNull());
    QVERIFY(entry.AutoInvertImage);
    QVERIFY(!entry.ShowMessagOnClick);
    QCOMPARE(menu.ViewStyle, TAsMenuViewStyle::vsNone);
    QCOMPARE(menu.BannerTextColor, QRgb(0xFF000000));
    QVERIFY(!menu.AutoDispose);
}

void TTestMenuParams::InsertPutsEntryAtIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("first") << 0 << QStringList{"New", "A", "B", "C", "D"};
    QTest::newRow("third") << 2 << QStringList{"A", "B", "New", "C", "D"};
    // Insert accepts an index equal to the count, here 4 with four entries, and then appends.
    QTest::newRow("after the last") << 4 << QStringList{"A", "B", "C", "D", "New"};
}

void TTestMenuParams::InsertPutsEntryAtIndex() {
    QFETCH(int, index);
    QFETCH(QStringList, names);
    TAsMenuParams menu;
    for (const char* name : {"A", "B", "C", "D"})
        menu.Add().Name = QString::fromLatin1(name);
    TAsMenuParam& inserted = menu.Insert(index);
    inserted.Name = QStringLiteral("New");
    // The name was set through the returned reference, so that reference has to be the entry now
    // standing at the index.
    QCOMPARE(&menu[index], &inserted);
    QStringList shown;
    for (int i = 0; i < menu.Count(); ++i)
        shown << menu[i].Name;
    QCOMPARE(shown, names);
}

void TTestMenuParams::IndexOutsideListThrows_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::newRow("Items(-1)") << "Items" << -1;
    // The menu holds two entries, so 2 is the first index past the end for Items. Insert still
    // allows 2, which is why its row below uses 3.
    QTest::newRow("Items(Count)") << "Items" << 2;
    QTest::newRow("Insert(-1)") << "Insert" << -1;
    QTest::newRow("Insert(Count + 1)") << "Insert" << 3;
    QTest::newRow("ChartValues Items(Count)") << "Chart" << 1;
}

void TTestMenuParams::IndexOutsideListThrows() {
    QFETCH(QString, operation);
    QFETCH(int, index);
    TAsMenuParams menu;
    menu.Add();
    menu.Add();
    menu.ChartValues().Add();
    try {
        if (operation == QLatin1String("Items"))
            menu.Items(index);
        else if (operation == QLatin1String("Insert"))
            menu.Insert(index);
        else
            menu.ChartValues().Items(index);
        // Reached only if the call did not throw. QFAIL ends the test here.
        QFAIL("no exception");
    } catch (const TException& error) {
        // The message must name the rejected index, for example "-1" or "3".
        QVERIFY2(error.Message().contains(QString::number(index)), qPrintable(error.Message()));
    }
    // A refused Insert must not leave an extra entry behind.
    QCOMPARE(menu.Count(), 2);
}

void TTestMenuParams::ChartValuesStartEmptyAndAddAppends() {
    TAsMenuParams menu;
    QCOMPARE(menu.ChartValues().Count(), 0);
    TAsChartValue& first = menu.ChartValues().Add();
    first.Value = 12.5;
    first.Text = QStringLiteral("Mon");
    TAsChartValue& second = menu.ChartValues().Add();
    second.Text = QStringLiteral("Tue");
    QCOMPARE(menu.ChartValues().Count(), 2);
    QCOMPARE(menu.ChartValues().Items(0).Value, 12.5);
    QCOMPARE(menu.ChartValues().Items(1).Text, QStringLiteral("Tue"));
    // Only the text of the second value was set, so its number must still be the default zero.
    QCOMPARE(menu.ChartValues().Items(1).Value, 0.0);
}

void TTestMenuParams::AssignedChartValuesAreTheMenus() {
    TAsMenuParams menu;
    menu.ChartValues().Add();
    auto values = std::make_unique<TAsChartValues>();
    values->Add().Text = QStringLiteral("Stock");
    TAsChartValues* handed = values.get();
    menu.SetChartValues(std::move(values));
    // The menu takes over the very object handed in, replacing the list that already held one
    // value. The raw pointer is used only for this comparison, because the next SetChartValues
    // call replaces that object too.
    QCOMPARE(&menu.ChartValues(), handed);
    QCOMPARE(menu.ChartValues().Items(0).Text, QStringLiteral("Stock"));
    // Handing over nothing leaves an empty list, never none.
    menu.SetChartValues(nullptr);
    QCOMPARE(menu.ChartValues().Count(), 0);
}

// The callbacks are never run; they only hold shared ownership of the token. Once the local
// pointer is reset, the two lambdas are the remaining owners, so the weak pointer expires only if
// destroying the menu destroys both of them.
void TTestMenuParams::DestroyingMenuReleasesEntryCallbacks() {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        TAsMenuParams menu;
        menu.Add().OnClick = [token] {
            ++*token;
        };
        menu.Add().OnClickWithSender = [token](QWidget*) {
            ++*token;
        };
        token.reset();
        QVERIFY(!watch.expired());
    }
    QVERIFY(watch.expired());
}

QTEST_MAIN(TTestMenuParams)
#include "test_menu_params.moc"
