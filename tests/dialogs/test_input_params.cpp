// The parameter list as callers use it: defaults, look-ups, the chosen radio button and
// check boxes, and the values as one text.
#include "../support/throws_message.h"
#include "data/mem_data_set.h"
#include "dialogs/controls/as_switch.h"
#include "test_input_fixture.h"

#include <QRadioButton>

using enum TAsInputParamType;

// Checks the parameter list from the caller's side: what a new parameter holds, how parameters are
// found, and what is read back after a form was accepted. Most tests build a list of their own and
// need no form. The test of radio buttons and check boxes uses the fixture's list and window,
// because its choices are made by clicking in an open form and read from the list after OK.
class TestInputParams : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void AddGivesTheDefaults();
    void IndexOutsideTheListIsAnError_data();
    void IndexOutsideTheListIsAnError();
    void ItemByNameIsExact();
    void TagModeIsItsIntegerValue_data();
    void TagModeIsItsIntegerValue();
    void ChosenRadioButtonAndTickedCheckBoxes();
    void ValuesAsOneText();
    void ListSourceDropsTheFilterOfItsSource();

private:
    TInputFormFixture F;
};

void TestInputParams::AddGivesTheDefaults() {
    TAsInputParams list;
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.AutoDispose);
    TAsInputParam& param = list.Add();
    QCOMPARE(list.Count(), 1);
    // Add returns the stored parameter itself and not a copy, so what a caller sets through the
    // reference ends up in the list.
    QCOMPARE(&list[0], &param);
    QCOMPARE(param.ParamType, ipLabel);
    QVERIFY(param.Value.isNull());
    QVERIFY(param.Visible);
    QVERIFY(!param.ReadOnly);
    QVERIFY(!param.Validate);
    QVERIFY(param.AutoSelectText);
    QCOMPARE(param.Max, 999999999);
    QCOMPARE(param.Min, -999999999);
    QCOMPARE(param.Height, 180);
    QCOMPARE(param.Color, QRgb(0xFF000000));
    // The list source and the fill control exist from the start, with nothing assigned in them, so
    // callers can set their members without creating them first.
    QVERIFY(param.ListSource);
    QVERIFY(!param.ListSource->Source);
    QVERIFY(param.FillControl);
    QVERIFY(param.FillControl->ParamName.isEmpty());
    QVERIFY(!param.Control);
}

// Both rows use a list of two parameters, so valid indexes are 0 and 1, and 2 is the first one
// past the end. The message names the index and the count.
void TestInputParams::IndexOutsideTheListIsAnError_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative") << -1 << "Input parameter index -1 is out of range (2 parameters)";
    QTest::newRow("past the end") << 2 << "Input parameter index 2 is out of range (2 parameters)";
}

void TestInputParams::IndexOutsideTheListIsAnError() {
    QFETCH(int, index);
    QFETCH(QString, message);
    TAsInputParams list;
    list.Add();
    list.Add();
    QVERIFY_THROWS_MESSAGE(list.Items(index), message);
}

// Two parameters share the name "Height", and the first one added is found. Case matters, and an
// unknown name gives a null pointer, not an error as a bad index does.
void TestInputParams::ItemByNameIsExact() {
    TAsInputParams list;
    list.Add().Name = QStringLiteral("Width");
    TAsInputParam& second = list.Add();
    second.Name = QStringLiteral("Height");
    list.Add().Name = QStringLiteral("Height");
    QCOMPARE(list.ItemByName(QStringLiteral("Height")), &second);
    QCOMPARE(list.ItemByName(QStringLiteral("height")), nullptr);
    QCOMPARE(list.ItemByName(QStringLiteral("Depth")), nullptr);
}

// A tag may be a number or its text. Anything that can't be read as a number counts as 0, so a tag
// of 0 and a missing one look the same to TagValue.
void TestInputParams::TagModeIsItsIntegerValue_data() {
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<int>("value");
    QTest::newRow("unassigned") << QVariant() << 0;
    QTest::newRow("one") << QVariant(1) << 1;
    QTest::newRow("minus one as text") << QVariant(QStringLiteral("-1")) << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 0;
}

void TestInputParams::TagModeIsItsIntegerValue() {
    QFETCH(QVariant, tag);
    QFETCH(int, value);
    TAsInputParam param;
    param.Tag = tag;
    QCOMPARE(param.TagValue(), value);
}

void TestInputParams::ChosenRadioButtonAndTickedCheckBoxes() {
    for (const char* name : {"Small", "Medium", "Large"}) {
        TAsInputParam& radio = F.Params().Add();
        radio.Name = QLatin1String(name);
        radio.ParamType = ipRadioButton;
    }
    for (const char* name : {"Bold", "Framed", "Cut"}) {
        TAsInputParam& check = F.Params().Add();
        check.Name = QLatin1String(name);
        check.ParamType = ipCheckBox;
    }
    // With nothing chosen yet, the radio look-up gives a null pointer and the check box look-up an
    // empty list.
    QCOMPARE(F.Params().SelectedRadioButton(), nullptr);
    QVERIFY(F.Params().SelectedCheckBoxes().isEmpty());
    F.Open();
    auto click = [&](const QString& name) {
        QWidget* control = F.Control(name);
        // Clicks near the left edge at half height rather than in the centre, which may lie beyond
        // the part of a wide control that reacts.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    };
    click(QStringLiteral("ctlQRadioButton0"));
    // The second click takes the choice away from Small, as radio buttons exclude each other; only
    // Medium may be found afterwards.
    click(QStringLiteral("ctlQRadioButton1"));
    click(QStringLiteral("ctlTAsSwitch3"));
    click(QStringLiteral("ctlTAsSwitch5"));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(F.Params().SelectedRadioButton(), &F.Params()[1]);
    {
        const QList<TAsInputParam*> ticked = F.Params().SelectedCheckBoxes();
        // Parameters 3 and 5 come back in list order, and Framed at 4, which was not clicked, is
        // left out.
        QCOMPARE(ticked, (QList<TAsInputParam*>{&F.Params()[3], &F.Params()[5]}));
    }
    // The returned list only referred to them.
    QCOMPARE(F.Params().Count(), 6);
    QCOMPARE(F.Params()[5].Name, QStringLiteral("Cut"));
}

// The values follow each other with no separator: 5.0 is written as "5", true as "True", and the
// third parameter, which has no value, adds nothing.
void TestInputParams::ValuesAsOneText() {
    TAsInputParams list;
    list.Add().Value = QStringLiteral("a");
    list.Add().Value = 5.0;
    list.Add();
    list.Add().Value = true;
    list.Add().Value = 2.5;
    QCOMPARE(list.ToCommaSeperatedValues(), QStringLiteral("a5True2.5"));
}

// The data set is declared outside the inner block, so it outlives the list that refers to it and
// can be inspected afterwards. Its two records shrink to one under the filter and are both back
// when the list has gone.
void TestInputParams::ListSourceDropsTheFilterOfItsSource() {
    TMemDataSet items;
    items.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
    items.LoadRecords({{QStringLiteral("a")}, {QStringLiteral("b")}});
    items.SetFilter(QStringLiteral("Name = 'a'"));
    items.SetFiltered(true);
    QCOMPARE(items.RecordCount(), 1);
    {
        TAsInputParams list;
        list.Add().ListSource->Source = &items;
    }
    QCOMPARE(items.Filter(), QString());
    QVERIFY(!items.Filtered());
    QCOMPARE(items.RecordCount(), 2);
}

QTEST_MAIN(TestInputParams)
#include "test_input_params.moc"
