// Input forms opened through the facade: the control each kind gets, what it shows at
// first, and what the caller reads from the parameter after OK.
#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"
#include "test_input_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using enum TAsInputParamType;

// Runs input forms end to end: a test fills a parameter list, opens the form, finds the controls
// by object name, sends keys and clicks, and reads the parameter back after OK. Controls are built
// from the parameters, so these must be complete before F.Open(). A control is named "ctl", then
// its class, then its index in the list, so a lookup checks both the kind of control and its
// place. Closing goes through the event loop, which is why F.Accepted is awaited with
// QTRY_COMPARE. The tables pass kinds as int and the tests cast them back to TAsInputParamType.
class TestInputQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not just around every test function,
    // so each row of a table gets its own SetUp and TearDown.
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void KindsShowAndWriteBack_data();
    void KindsShowAndWriteBack();
    void TypingReplacesOrExtendsTheFirstValue_data();
    void TypingReplacesOrExtendsTheFirstValue();
    void CaptionText_data();
    void CaptionText();
    void SwitchAndRadioAreCaptionedWithTheirName();
    void KeyedComboEntries_data();
    void KeyedComboEntries();
    void ComboWithoutMatchingValue_data();
    void ComboWithoutMatchingValue();
    void ListSourceEntriesCarryKeys();
    void UnreadableListSourceIsReportedToTheCaller();
    void SingleTextFillsALargerBox();
    void FrameAndLineAreDrawnInSilver();
    void HiddenParameterIsWrittenBackAndItsCaptionCounts();
    void DoublePanelsNameTheirFields_data();
    void DoublePanelsNameTheirFields();
    void HalvesOfOneNameKeepTheirOwnValues_data();
    void HalvesOfOneNameKeepTheirOwnValues();
    void EveryControlCarriesItsIndex();
    void CancelLeavesValuesAlone();
    void CallerMayFreeItsListInOnAccept();
    void ReadOnlyParameterIsDisabled();
    void CappedFormKeepsItsControlsBesideTheScrollBar();
    void DarkThemeColours();
    void ListIconIsShownInTheTitleBar();
    void ControlsFollowAResizedWindow();

private:
    // A double input of kind `kind` whose halves are captioned `name` and `name2`.
    TAsInputParam& AddDouble(int kind, const QString& name, const QString& name2) {
        TAsInputParam& param = F.Params().Add();
        param.Name = name;
        param.Name2 = name2;
        param.ParamType = TAsInputParamType(kind);
        return param;
    }

    // Holds the parameter list, the opened form and the result that the tests share. A test that
    // tears it down itself must set it up again before returning, because cleanup tears it down
    // once more.
    TInputFormFixture F;
};

// One row is one form with one parameter. "shown" is the text before any edit, with the two halves
// of a double input joined by '|'. "edit" is a small command: "type:", "click", "select:", "row:"
// or "date:", the prefixed ones followed by their argument; an empty string presses OK on an
// untouched form.
void TestInputQuery::KindsShowAndWriteBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("value2");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QVariant>("expected2");

    // An invalid QVariant, used both for "no value given" and for "nothing written back". It
    // differs from an empty string, and the typeId checks tell the two apart.
    const QVariant none;
    // A date box gives back a QDateTime even when it was filled from a QDate or from ISO text.
    // With an empty QTime, QDateTime takes midnight, so at(2025, 1, 31) is 2025-01-31 00:00.
    const auto at = [](int y, int m, int d) {
        return QVariant(QDateTime(QDate(y, m, d), {}));
    };
    QTest::newRow("label") << int(ipLabel) << QVariant("Note") << none << "ctlQLabel0"
                           << "Note"
                           << "" << QVariant("Note") << none;
    // The multi-line box sits inside a frame, and the parameter's control is that frame, hence
    // ctlQFrame0 and not the class of the text box. "ab" is selected when the form opens, so
    // typing "cd" gives "cd" and not "abcd".
    QTest::newRow("text typed over the selection")
        << int(ipText) << QVariant("ab") << none << "ctlQFrame0"
        << "ab"
        << "type:cd" << QVariant("cd") << none;
    QTest::newRow("search box") << int(ipSearchBox) << QVariant("x") << none << "ctlQLineEdit0"
                                << "x"
                                << "type:yz" << QVariant("yz") << none;
    QTest::newRow("password") << int(ipPassword) << none << none << "ctlQLineEdit0"
                              << ""
                              << "type:secret" << QVariant("secret") << none;
    // The number box writes back a double even for an integer that was not touched: int 5 goes in,
    // 5.0 comes out.
    QTest::newRow("integer kept") << int(ipInteger) << QVariant(5) << none << "ctlTAsNumberEdit0"
                                  << "5"
                                  << "" << QVariant(5.0) << none;
    QTest::newRow("integer typed") << int(ipInteger) << QVariant(5) << none << "ctlTAsNumberEdit0"
                                   << "5"
                                   << "type:42" << QVariant(42.0) << none;
    // An empty argument deletes the selected 5. An emptied number box must give an invalid value,
    // not 0, so that the caller can tell "nothing entered" from zero.
    QTest::newRow("integer emptied") << int(ipInteger) << QVariant(5) << none << "ctlTAsNumberEdit0"
                                     << "5"
                                     << "type:" << none << none;
    QTest::newRow("float") << int(ipFloat) << QVariant(1.5) << none << "ctlTAsNumberEdit0"
                           << "1.50"
                           << "type:2.25" << QVariant(2.25) << none;
    QTest::newRow("date") << int(ipDateTime) << QVariant(QDate(2024, 2, 29)) << none
                          << "ctlQDateEdit0"
                          << "2024-02-29"
                          << "date:2025-01-31" << at(2025, 1, 31) << none;
    QTest::newRow("date from ISO text")
        << int(ipDateTime) << QVariant("2023-07-01") << none << "ctlQDateEdit0"
        << "2023-07-01"
        << "" << at(2023, 7, 1) << none;
    QTest::newRow("check box") << int(ipCheckBox) << QVariant(false) << none << "ctlTAsSwitch0"
                               << "First"
                               << "click" << QVariant(true) << none;
    // A radio button matches none of the branches that read the shown text, so "shown" is empty
    // here. Its caption is checked in SwitchAndRadioAreCaptionedWithTheirName.
    QTest::newRow("radio button") << int(ipRadioButton) << QVariant(false) << none
                                  << "ctlQRadioButton0"
                                  << ""
                                  << "click" << QVariant(true) << none;
    QTest::newRow("combo box") << int(ipComboBox) << QVariant("b") << none << "ctlQComboBox0"
                               << "b"
                               << "select:2" << QVariant("c") << none;
    QTest::newRow("colour") << int(ipColor) << QVariant(0xFF112233u) << none << "ctlTAsColorButton0"
                            << ""
                            << "" << QVariant::fromValue(quint32(0xFF112233u)) << none;
    QTest::newRow("list") << int(ipListView) << none << none << "ctlQListWidget0"
                          << ""
                          << "row:1" << QVariant("b") << none;
    // The halves of a double input come back as text, unlike the single number box: 3 returns as
    // "3", and an empty half as an empty string and not as an invalid value. The trailing '|' in
    // "3|" stands for the empty second field.
    QTest::newRow("double integer, second empty")
        << int(ipDoubleInteger) << QVariant(3) << none << "ctlQWidget0"
        << "3|"
        << "" << QVariant("3") << QVariant("");
    QTest::newRow("double float") << int(ipDoubleFloat) << QVariant(1.5) << QVariant(2)
                                  << "ctlQWidget0"
                                  << "1.50|2.00"
                                  << "" << QVariant("1.50") << QVariant("2.00");
    QTest::newRow("double text") << int(ipDoubleText) << QVariant("a") << QVariant("b")
                                 << "ctlQWidget0"
                                 << "a|b"
                                 << "" << QVariant("a") << QVariant("b");
    // The two halves have different result types: the number returns as the text "7.25", the date
    // as a QDateTime at midnight.
    QTest::newRow("float and date")
        << int(ipFloatAndDate) << QVariant(7.25) << QVariant(QDate(2024, 5, 6)) << "ctlQWidget0"
        << "7.25|2024-05-06"
        << "" << QVariant("7.25") << at(2024, 5, 6);
    QTest::newRow("button") << int(ipButton) << QVariant("Go") << none << "ctlQPushButton0"
                            << "Go"
                            << "" << QVariant("Go") << none;
    QTest::newRow("separator") << int(ipSeperatorLine) << none << none << "ctlQFrame0"
                               << ""
                               << "" << none << none;
}

void TestInputQuery::KindsShowAndWriteBack() {
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QVariant, value2);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, edit);
    QFETCH(QVariant, expected);
    QFETCH(QVariant, expected2);

    // The reference is read again after the form has closed, since the result is written into this
    // same parameter in the list.
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("First");
    param.Name2 = QStringLiteral("Second");
    param.ParamType = TAsInputParamType(kind);
    param.Value = value;
    param.Value2 = value2;
    param.Items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // With a Min of 0 the combo box gets no search button, see ComboWithoutMatchingValue, so the
    // combo row here deals with the plain box.
    param.Min = 0;
    F.Open();

    auto* widget = F.Control(control);
    QVERIFY2(widget, qPrintable(control));
    // The parameter must point at the very widget found by name, not merely at one of the same
    // class.
    QCOMPARE(param.Control.data(), widget);

    QString text;
    // The first matching branch wins, so the order matters: the search for an inner QPlainTextEdit
    // comes before the panel branch, and a control that fits no branch leaves the text empty.
    if (auto* label = qobject_cast<QLabel*>(widget))
        text = label->text();
    else if (auto* box = qobject_cast<QLineEdit*>(widget))
        text = box->text();
    else if (auto* memo = widget->findChild<QPlainTextEdit*>())
        text = memo->toPlainText();
    else if (auto* date = qobject_cast<QDateEdit*>(widget))
        text = date->date().toString(Qt::ISODate);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        text = combo->currentText();
    else if (auto* button = qobject_cast<QPushButton*>(widget); button && kind == int(ipButton))
        text = button->text();
    else if (kind >= int(ipDoubleFloat) && kind != int(ipButton)) {
        // Only direct children are taken, because a QDateEdit has a line edit of its own inside,
        // which would otherwise add a third part to "7.25|2024-05-06". Children are listed in the
        // order they were created, so the first half must be created first.
        QStringList parts;
        for (QWidget* field : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* box = qobject_cast<QLineEdit*>(field))
                parts << box->text();
            else if (auto* date = qobject_cast<QDateEdit*>(field))
                parts << date->date().toString(Qt::ISODate);
        text = parts.join(QLatin1Char('|'));
    }
    QCOMPARE(text, shown);

    if (edit.startsWith(QLatin1String("type:"))) {
        // Keys sent to the frame would not reach the text box inside it, so the inner box is the
        // target where there is one.
        QWidget* target = widget->findChild<QPlainTextEdit*>();
        if (!target)
            target = widget;
        // The first value is selected, so typing replaces it.
        const QString typed = edit.mid(5);
        // keyClicks with an empty string sends no key at all and would leave the old value in
        // place; Backspace removes the selection instead.
        if (typed.isEmpty())
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClicks(target, typed);
    } else if (edit == QLatin1String("click")) {
        // Clicks 8 pixels from the left edge, where the radio button has its indicator. The
        // control may be far wider than its caption, and a click in the middle could land beside
        // both.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    } else if (edit.startsWith(QLatin1String("select:"))) {
        // The number passed to mid is the length of the prefix and must change with it: "select:2"
        // without its 7 characters is "2", the index of "c".
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(edit.mid(7).toInt());
    } else if (edit.startsWith(QLatin1String("row:"))) {
        // An item view takes its mouse input through the viewport, and visualItemRect is given in
        // viewport coordinates, so the click has to go there and not to the list widget itself.
        auto* list = qobject_cast<QListWidget*>(widget);
        const QRect row = list->visualItemRect(list->item(edit.mid(4).toInt()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else if (edit.startsWith(QLatin1String("date:"))) {
        qobject_cast<QDateEdit*>(widget)->setDate(QDate::fromString(edit.mid(5), Qt::ISODate));
    }

    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(param.Value, expected);
    // QVariant compares numbers by value, so int 5 equals double 5.0 and the line above would
    // accept either. Comparing the type ids pins down what type the caller receives.
    QCOMPARE(param.Value.typeId(), expected.typeId());
    // Relies on the declared order of TAsInputParamType: a kind from ipDoubleFloat on, other than
    // ipButton, is taken to have a second value. The same condition guards the reading of the
    // shown text above, so a new kind added behind ipDoubleFloat affects both places.
    if (kind >= int(ipDoubleFloat) && kind != int(ipButton)) {
        QCOMPARE(param.Value2, expected2);
        QCOMPARE(param.Value2.typeId(), expected2.typeId());
    }
}

// The box starts with 7 and "12" is typed. Where the value is selected it is replaced, giving 12;
// where the caret stands behind it the digits are added, giving 712. Text kinds return a string
// and the number box a double, whatever type went in.
void TestInputQuery::TypingReplacesOrExtendsTheFirstValue_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("autoSelect");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("search box, selected") << int(ipSearchBox) << true << QVariant("12");
    QTest::newRow("search box, caret at the end") << int(ipSearchBox) << false << QVariant("712");
    QTest::newRow("text, selected") << int(ipText) << true << QVariant("12");
    QTest::newRow("text, caret at the end") << int(ipText) << false << QVariant("712");
    QTest::newRow("password, selected") << int(ipPassword) << true << QVariant("12");
    QTest::newRow("integer, selected") << int(ipInteger) << true << QVariant(12.0);
    QTest::newRow("integer, caret at the end") << int(ipInteger) << false << QVariant(712.0);
}

void TestInputQuery::TypingReplacesOrExtendsTheFirstValue() {
    QFETCH(int, kind);
    QFETCH(bool, autoSelect);
    QFETCH(QVariant, expected);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Value");
    param.ParamType = TAsInputParamType(kind);
    param.Value = 7;
    param.AutoSelectText = autoSelect;
    F.Open();
    QWidget* control = param.Control;
    // Stays null for the single-line kinds, which then receive the keys directly.
    QWidget* target = control->findChild<QPlainTextEdit*>();
    QTest::keyClicks(target ? target : control, QStringLiteral("12"));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(param.Value, expected);
}

// The expected texts fit a rule with two parts: a space goes in front of every capital, and the
// capitals after the first become lower case. "Print Count" therefore has a leading space and two
// spaces in the middle, "URL" falls apart into "u r l", and "item", having no capital, stays as it
// is.
void TestInputQuery::CaptionText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("two words") << "Print Count"
                               << " Print  count";
    QTest::newRow("run of capitals") << "WebServiceURL"
                                     << " Web service u r l";
    QTest::newRow("lower case") << "item"
                                << "item";
}

void TestInputQuery::CaptionText() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TAsInputParam& param = F.Params().Add();
    param.Name = name;
    // A search box keeps its caption label visible above it; a check box or radio button would
    // hide the label and carry the name itself.
    param.ParamType = ipSearchBox;
    F.Open();
    auto* label = F.Control<QLabel>(QStringLiteral("lblCaption0"));
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QVERIFY(label->font().bold());
    QVERIFY(label->isVisible());
}

void TestInputQuery::SwitchAndRadioAreCaptionedWithTheirName() {
    TAsInputParam& check = F.Params().Add();
    check.Name = QStringLiteral("PrintCopy");
    check.ParamType = ipCheckBox;
    check.Value = true;
    // "check" is still used after this second Add(), here and in other tests that hold several
    // parameters, so the list must not move its existing elements when it grows.
    TAsInputParam& radio = F.Params().Add();
    radio.Name = QStringLiteral("LabelOnly");
    radio.ParamType = ipRadioButton;
    F.Open();
    auto* switchControl = F.Control<TAsSwitch>(QStringLiteral("ctlTAsSwitch0"));
    auto* radioControl = F.Control<QRadioButton>(QStringLiteral("ctlQRadioButton1"));
    QVERIFY(switchControl && radioControl);
    // The name appears here as written: "PrintCopy" is not split into words as it would be in a
    // caption label.
    QCOMPARE(switchControl->text(), QStringLiteral("PrintCopy"));
    QVERIFY(switchControl->Checked());
    QCOMPARE(radioControl->text(), QStringLiteral("LabelOnly"));
    QVERIFY(!radioControl->isChecked());
    // The caption labels still exist for these two kinds and are merely hidden, so looking them up
    // has to succeed.
    QVERIFY(!F.Control(QStringLiteral("lblCaption0"))->isVisible());
    QVERIFY(!F.Control(QStringLiteral("lblCaption1"))->isVisible());
}

void TestInputQuery::KeyedComboEntries_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("key and text") << "7|Seven"
                                  << "Seven"
                                  << "7";
    QTest::newRow("empty key") << "|Seven"
                               << "Seven"
                               << "";
    QTest::newRow("text only") << "Seven"
                               << "Seven"
                               << "Seven";
    QTest::newRow("empty line") << ""
                                << ""
                                << "";
    QTest::newRow("further parts ignored") << "7|Seven|VII"
                                           << "Seven"
                                           << "7";
}

void TestInputQuery::KeyedComboEntries() {
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(QString, key);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Choice");
    param.ParamType = ipComboBox;
    // With Tag 1 an entry is read as key|text: the list shows the text and the caller gets the
    // key. An entry without '|' serves as both, so "Seven" returns "Seven", and anything after a
    // second '|' is dropped, so "7|Seven|VII" shows "Seven" and returns "7".
    param.Tag = 1;
    param.Items = {QStringLiteral("0|Zero"), line};
    F.Open();
    auto* combo = F.Control<QComboBox>(QStringLiteral("ctlQComboBox0"));
    QVERIFY(combo);
    // An empty line must still become an entry of its own; dropping it would shift the index of
    // the entries behind it.
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), text);
    combo->setCurrentIndex(1);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    // toString turns an invalid value and an empty string alike into "", so the rows with an empty
    // key accept both.
    QCOMPARE(param.Value.toString(), key);
}

// Min has a second meaning for a combo box: 0 leaves out the search button that the default
// minimum brings. The treatment of the unmatched value must be the same either way.
void TestInputQuery::ComboWithoutMatchingValue_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<bool>("searchButton");
    QTest::newRow("default minimum") << -999999999 << true;
    QTest::newRow("minimum 0") << 0 << false;
}

void TestInputQuery::ComboWithoutMatchingValue() {
    QFETCH(int, min);
    QFETCH(bool, searchButton);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Choice");
    param.ParamType = ipComboBox;
    param.Items = {QStringLiteral("a"), QStringLiteral("b")};
    param.Value = QStringLiteral("zzz");
    param.Min = min;
    F.Open();
    auto* combo = F.Control<QComboBox>(QStringLiteral("ctlQComboBox0"));
    QVERIFY(combo);
    // A value that is not among the entries selects nothing, rather than falling back to the first
    // entry. Pressing OK then has to keep "zzz", since an untouched box must not wipe a value it
    // could not show.
    QCOMPARE(combo->currentIndex(), -1);
    auto* button = combo->findChild<QToolButton*>(QStringLiteral("btnSearch0"));
    QCOMPARE(button != nullptr, searchButton);
    if (button) {
        QVERIFY(button->isVisible());
        QCOMPARE(button->size(), QSize(48, 48));
        // QRect::right() is x + width - 1, so the button is flush with the edge when it equals the
        // combo's width minus 1: in a box 300 wide, a 48 pixel button at x 252 ends at 299.
        QCOMPARE(button->geometry().right(), combo->width() - 1);
    }
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(param.Value, QVariant(QStringLiteral("zzz")));
}

void TestInputQuery::ListSourceEntriesCarryKeys() {
    TMemDataSet units;
    units.AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    units.AddField(QStringLiteral("Unit"), TFieldType::ftString, 20);
    units.LoadRecords({{1, QStringLiteral("Piece")}, {2, QStringLiteral("Box")}});

    TAsInputParam& combo = F.Params().Add();
    combo.Name = QStringLiteral("Unit");
    combo.ParamType = ipComboBox;
    // With Tag 1 the key is returned, although the starting value is matched by the displayed
    // text: "Box" selects the second record, and OK writes back its Id as the string "2".
    combo.Tag = 1;
    combo.Value = QStringLiteral("Box");
    combo.ListSource->Source = &units;
    combo.ListSource->KeyField = QStringLiteral("Id");
    combo.ListSource->DisplayField = QStringLiteral("Unit");
    TAsInputParam& list = F.Params().Add();
    list.Name = QStringLiteral("Units");
    list.ParamType = ipListView;
    list.Tag = 1;
    list.ListSource->Source = &units;
    list.ListSource->KeyField = QStringLiteral("Id");
    list.ListSource->DisplayField = QStringLiteral("Unit");
    F.Open();

    auto* comboControl = F.Control<QComboBox>(QStringLiteral("ctlQComboBox0"));
    auto* listControl = F.Control<QListWidget>(QStringLiteral("ctlQListWidget1"));
    QVERIFY(comboControl && listControl);
    QCOMPARE(comboControl->count(), 2);
    QCOMPARE(comboControl->currentText(), QStringLiteral("Box"));
    QCOMPARE(listControl->count(), 2);
    QCOMPARE(listControl->item(0)->text(), QStringLiteral("Piece"));
    QTest::mouseClick(listControl->viewport(), Qt::LeftButton, {},
                      listControl->visualItemRect(listControl->item(0)).center());
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(combo.Value, QVariant(QStringLiteral("2")));
    QCOMPARE(list.Value, QVariant(QStringLiteral("1")));
    // The parameters drop the filter of their sources when they go.
    units.SetFilter(QStringLiteral("Id = 1"));
    // Gives the data set a filter that is on, so that there is something to clear. TearDown is
    // called by hand while "units" can still be inspected, and the SetUp at the end leaves cleanup
    // a fixture to tear down.
    units.SetFiltered(true);
    F.TearDown();
    QCOMPARE(units.Filter(), QString());
    QVERIFY(!units.Filtered());
    F.SetUp();
}

// The data set has no field "Unit", so filling the combo box fails while the form is being built.
// The error has to come out of the InputQuery call itself, where the caller can catch it, and the
// half-built form has to go away.
void TestInputQuery::UnreadableListSourceIsReportedToTheCaller() {
    TMemDataSet units;
    units.AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    units.LoadRecords({{1}});
    TAsInputParam& combo = F.Params().Add();
    combo.Name = QStringLiteral("Unit");
    combo.ParamType = ipComboBox;
    combo.ListSource->Source = &units;
    combo.ListSource->KeyField = QStringLiteral("Id");
    combo.ListSource->DisplayField = QStringLiteral("Unit");
    QString message;
    try {
        // Called directly and not through F.Open(), so that the exception arrives in this try
        // block.
        TAsDialog::InputQuery(QStringLiteral("Form"), &F.Params(), [](bool) {});
    } catch (const TException& error) {
        message = error.Message();
    }
    // Also fails when nothing was thrown, since the message is then empty. "Unit" is both the
    // parameter's name and the missing field, so a message naming either one passes.
    QVERIFY(message.contains(QLatin1String("Unit")));
    // The form may be deleted only once the event loop runs, hence the retry. The caller's list
    // must come through the failed call with its parameter still in it.
    QTRY_VERIFY(!F.Host());
    QCOMPARE(F.Params().Count(), 1);
}

void TestInputQuery::FrameAndLineAreDrawnInSilver() {
    TAsInputParam& text = F.Params().Add();
    text.Name = QStringLiteral("Notes");
    text.ParamType = ipText;
    F.Params().Add().ParamType = ipSeperatorLine;
    F.Open();
    auto* frame = F.Control(QStringLiteral("ctlQFrame0"));
    auto* line = F.Control(QStringLiteral("ctlQFrame1"));
    QCOMPARE(line->height(), 13);
    const QImage frameImage = frame->grab().toImage();
    // The samples are taken at the middle of the left and top edges, away from the corners, where
    // two edges meet.
    QCOMPARE(frameImage.pixel(0, frame->height() / 2), QRgb(0xFFC0C0C0));
    QCOMPARE(frameImage.pixel(frame->width() / 2, 0), QRgb(0xFFC0C0C0));
    // The text box inside has no outline of its own.
    auto* memo = frame->findChild<QPlainTextEdit*>();
    QVERIFY(memo->grab().toImage().pixel(0, memo->height() / 2) != QRgb(0xFFC0C0C0));
    const QImage lineImage = line->grab().toImage();
    QCOMPARE(lineImage.pixel(line->width() / 2, 0), QRgb(0xFFC0C0C0));
    // The separator is 13 pixels high but only its top row is drawn; row 6, half way down, must
    // show the background.
    QVERIFY(lineImage.pixel(line->width() / 2, 6) != QRgb(0xFFC0C0C0));
}

void TestInputQuery::SingleTextFillsALargerBox() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Notes");
    param.ParamType = ipText;
    F.Open();
    TInternalAsDialogForm* host = F.Host();
    auto* box = F.Control(QStringLiteral("rectMessageBox"));
    auto* caption = F.Control(QStringLiteral("lblCaption0"));
    auto* frame = F.Control(QStringLiteral("ctlQFrame0"));
    const int title = F.Control(QStringLiteral("rectTitle"))->height();
    const int buttons = F.Control(QStringLiteral("rectButtons"))->height();
    // The height a form with one such row would have: both bars, the caption plus 1, a text box of
    // 35 plus 2, and a margin of 10. With a caption of 20 that is 21 + 37 + 10 = 68 besides the
    // bars. A text parameter standing alone gets 55 more, 123 in this example.
    const int usual = title + buttons + (caption->height() + 1) + (35 + 2) + 10;
    QCOMPARE(box->height(), usual + 55);
    QCOMPARE(host->NaturalHeight(), box->height());
    // The text fills the box down to the button bar, its lower edge in sight.
    const int frameBottom = frame->mapTo(box, QPoint(0, frame->height())).y();
    // Both edges are compared in the coordinates of the box. The frame may end up to 5 pixels
    // above the button bar but not run under it: with a box of 300 and a bar of 50, its bottom
    // must lie between 245 and 250.
    QVERIFY2(frameBottom <= box->height() - buttons, qPrintable(QString::number(frameBottom)));
    QVERIFY2(frameBottom >= box->height() - buttons - 5, qPrintable(QString::number(frameBottom)));
    auto* memo = frame->findChild<QPlainTextEdit*>();
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(memo->height() > 35);
}

void TestInputQuery::HiddenParameterIsWrittenBackAndItsCaptionCounts() {
    TAsInputParam& shown = F.Params().Add();
    shown.Name = QStringLiteral("Shown");
    shown.ParamType = ipSearchBox;
    TAsInputParam& hidden = F.Params().Add();
    hidden.Name = QStringLiteral("Hidden");
    hidden.ParamType = ipInteger;
    hidden.Value = 5;
    hidden.Visible = false;
    F.Open();
    auto* caption0 = F.Control(QStringLiteral("lblCaption0"));
    auto* caption1 = F.Control(QStringLiteral("lblCaption1"));
    auto* control0 = F.Control(QStringLiteral("ctlQLineEdit0"));
    auto* control1 = F.Control(QStringLiteral("ctlTAsNumberEdit1"));
    QVERIFY(control1 && !control1->isVisible() && !caption1->isVisible());
    // The hidden parameter still adds the height of its caption, though the caption is hidden too,
    // but adds nothing for its control. The first row counts in full, and the form's height is
    // this sum plus the two bars and the margin of 10.
    const int H = (caption0->height() + 1) + (control0->height() + 2) + (caption1->height() + 1);
    const int expected = F.Control(QStringLiteral("rectTitle"))->height() +
                         F.Control(QStringLiteral("rectButtons"))->height() + H + 10;
    QCOMPARE(F.Control(QStringLiteral("rectMessageBox"))->height(), expected);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    // Written back from its control: the number box gives a double.
    QCOMPARE(hidden.Value.typeId(), int(QMetaType::Double));
    QCOMPARE(hidden.Value.toDouble(), 5.0);
}

// A field is named by a prefix and its half's caption, and the prefix depends on the kind: txt for
// numbers, edt for text, dtf and dt for a number with a date. "narrower" is how much less width
// the second field gets, which is 15 pixels for the date box.
void TestInputQuery::DoublePanelsNameTheirFields_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("narrower");
    QTest::newRow("double float") << int(ipDoubleFloat) << "txtWidth"
                                  << "txtHeight" << 0;
    QTest::newRow("double integer") << int(ipDoubleInteger) << "txtWidth"
                                    << "txtHeight" << 0;
    QTest::newRow("double text") << int(ipDoubleText) << "edtWidth"
                                 << "edtHeight" << 0;
    QTest::newRow("float and date") << int(ipFloatAndDate) << "dtfWidth"
                                    << "dtHeight" << 15;
}

void TestInputQuery::DoublePanelsNameTheirFields() {
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, narrower);
    AddDouble(kind, QStringLiteral("Width"), QStringLiteral("Height"));
    F.Open();
    auto* panel = F.Control(QStringLiteral("ctlQWidget0"));
    QVERIFY(panel);
    QCOMPARE(panel->height(), 50);
    QVERIFY(!F.Control(QStringLiteral("lblCaption0"))->isVisible());
    auto* field1 = panel->findChild<QWidget*>(first);
    auto* field2 = panel->findChild<QWidget*>(second);
    QVERIFY(field1 && field2);
    QCOMPARE(field1->x(), 0);
    // The second field starts 2 pixels after the first: with a first field 150 wide it stands at x
    // 152, and is 150 wide, or 135 when it is a date box.
    QCOMPARE(field2->x(), field1->width() + 2);
    QCOMPARE(field2->width(), field1->width() - narrower);
    QStringList labels;
    for (auto* label : panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        labels << label->text();
    QCOMPARE(labels, QStringList({QStringLiteral("Width"), QStringLiteral("Height")}));
}

void TestInputQuery::HalvesOfOneNameKeepTheirOwnValues_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("double integer") << int(ipDoubleInteger);
    QTest::newRow("double text") << int(ipDoubleText);
}

// The halves are told apart by place, not by name: two halves captioned alike each
// give back what was typed into them.
void TestInputQuery::HalvesOfOneNameKeepTheirOwnValues() {
    QFETCH(int, kind);
    TAsInputParam& param = AddDouble(kind, QStringLiteral("Size"), QStringLiteral("Size"));
    F.Open();
    auto* panel = F.Control(QStringLiteral("ctlQWidget0"));
    QVERIFY(panel);
    // Collected by class and order of creation, because with equal captions both fields get the
    // same object name and a search by name would find just one of them.
    const QList<QLineEdit*> fields =
        panel->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(fields.size(), 2);
    QTest::keyClicks(fields.at(0), QStringLiteral("1"));
    QTest::keyClicks(fields.at(1), QStringLiteral("2"));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(param.Value.toString(), QStringLiteral("1"));
    QCOMPARE(param.Value2.toString(), QStringLiteral("2"));
}

void TestInputQuery::EveryControlCarriesItsIndex() {
    // Mixes simple controls with ones built from several widgets, so that the index is checked on
    // inner parts as well as on the control itself.
    for (TAsInputParamType kind : {ipLabel, ipSearchBox, ipText, ipDoubleText, ipPicture}) {
        TAsInputParam& param = F.Params().Add();
        param.Name = QStringLiteral("P%1").arg(F.Params().Count());
        param.Name2 = QStringLiteral("Q%1").arg(F.Params().Count());
        param.ParamType = kind;
    }
    F.Open();
    for (int i = 0; i < F.Params().Count(); ++i) {
        QWidget* control = F.Params()[i].Control;
        QVERIFY(control);
        QVERIFY(control->objectName().startsWith(QLatin1String("ctl")));
        QVERIFY(control->objectName().endsWith(QString::number(i)));
        QCOMPARE(control->property("tag").toInt(), i);
        // The search goes through all levels, so widgets nested deep inside a control have to
        // carry the index too. Code that receives an event from any part can then find the
        // parameter it belongs to.
        for (QWidget* part : control->findChildren<QWidget*>())
            QCOMPARE(part->property("tag").toInt(), i);
    }
    // Stacked in list order.
    for (int i = 1; i < F.Params().Count(); ++i)
        QVERIFY(F.Params()[i].Control->y() > F.Params()[i - 1].Control->y());
}

void TestInputQuery::CallerMayFreeItsListInOnAccept() {
    // The list is on the heap and apart from the fixture's own, because the callback deletes it
    // while the form is still closing. After that neither the form nor this test may touch "list"
    // or "param", so the value is copied out first.
    auto* list = new TAsInputParams;
    TAsInputParam& param = list->Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    param.IsFocused = true;
    int notices = 0;
    param.OnTextChange = [&](const QString&) {
        ++notices;
    };
    QString read;
    TAsDialog::InputQuery(QStringLiteral("Form"), list, [&](bool) {
        read = list->Items(0).Value.toString();
        delete list;
    });
    // A guarded pointer, which turns null when the form is deleted; the test waits for that at the
    // end.
    QPointer<TInternalAsDialogForm> host = F.Host();
    QTRY_VERIFY(host->isVisible());
    auto* box = F.Control(QStringLiteral("ctlQLineEdit0"));
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // A notice is pending and the box has the focus when the list goes.
    QTest::keyClicks(box, QStringLiteral("cap"));
    F.PressOk();
    // Compared without a retry, so the callback has to have run by the time PressOk returns.
    QCOMPARE(read, QStringLiteral("cap"));
    QTRY_VERIFY(!host);
    // The notice set off by typing "cap" must be dropped with the list. Were it delivered later,
    // it would call OnTextChange on a parameter that has been freed. The count is read after the
    // form is gone, when a late notice would have had its chance.
    QCOMPARE(notices, 0);
}

void TestInputQuery::CancelLeavesValuesAlone() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Count");
    param.ParamType = ipInteger;
    param.Value = 5;
    F.Open();
    // Replaces the selected 5 in the box only. Cancel must not copy the 9 to the parameter.
    QTest::keyClicks(F.Control(QStringLiteral("ctlTAsNumberEdit0")), QStringLiteral("9"));
    auto* cancel = F.Control<TAsButton>(QStringLiteral("btnCancel"));
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    // Accepted becomes 0 for Cancel and 1 for OK, so this waits for the callback to report the
    // refusal.
    QTRY_COMPARE(F.Accepted, 0);
    QCOMPARE(param.Value, QVariant(5));
}

void TestInputQuery::ReadOnlyParameterIsDisabled() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Code");
    param.ParamType = ipSearchBox;
    param.Value = QStringLiteral("A1");
    param.ReadOnly = true;
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    QVERIFY(!box->isEnabled());
    // The keys are sent straight to the box without needing the focus, so it is the disabled state
    // alone that has to keep "A1" unchanged.
    QTest::keyClicks(box, QStringLiteral("zz"));
    QCOMPARE(box->text(), QStringLiteral("A1"));
}

void TestInputQuery::CappedFormKeepsItsControlsBesideTheScrollBar() {
    // Thirty rows are more than the window can show, which caps the form's height and brings up
    // the vertical scroll bar.
    for (int i = 0; i < 30; ++i) {
        TAsInputParam& param = F.Params().Add();
        param.Name = QStringLiteral("Field%1").arg(i);
        param.ParamType = ipSearchBox;
    }
    F.Open();
    auto* page = F.Control<QScrollArea>(QStringLiteral("sbInputControls"));
    QVERIFY(page->verticalScrollBar()->isVisible());
    // The viewport is what remains beside the scroll bar. Controls must be laid out for this
    // width, less 5 pixels, or their right ends with the clear buttons would be hidden: a viewport
    // of 340 gives boxes of 335.
    const int shown = page->viewport()->width();
    QCOMPARE(page->widget()->width(), shown);
    for (int i = 0; i < 30; ++i) {
        auto* box = F.Control(QStringLiteral("ctlQLineEdit%1").arg(i));
        QVERIFY(box);
        QCOMPARE(box->width(), shown - 5);
        auto* clear = box->findChild<QWidget*>(QStringLiteral("btnClear%1").arg(i));
        QVERIFY(clear->geometry().right() < box->width());
        QCOMPARE(F.Params()[i].Control.data(), box);
    }
    // Making room for the scroll bar must not leave a second set of controls behind under the same
    // names.
    QCOMPARE(F.Host()->findChildren<QLineEdit*>(QStringLiteral("ctlQLineEdit0")).size(), 1);
}

void TestInputQuery::DarkThemeColours() {
    // Both settings are static and so belong to no single form; they are set before F.Open()
    // because the form takes its colours from them as it is built.
    TAsDialog::DarkTheme = true;
    TAsDialog::DarkThemeColor = 0xFF2B3840;
    TAsInputParam& search = F.Params().Add();
    search.Name = QStringLiteral("Search");
    search.ParamType = ipSearchBox;
    TAsInputParam& plain = F.Params().Add();
    plain.Name = QStringLiteral("Plain");
    plain.ParamType = ipLabel;
    plain.Value = QStringLiteral("grey");
    TAsInputParam& tinted = F.Params().Add();
    tinted.Name = QStringLiteral("Tinted");
    tinted.ParamType = ipLabel;
    tinted.Value = QStringLiteral("red");
    tinted.Color = 0xFFFF0000;
    F.Open();
    auto colour = [&](const QString& name, QPalette::ColorRole role) {
        return F.Control(name)->palette().color(role).rgba();
    };
    QCOMPARE(colour(QStringLiteral("lblCaption0"), QPalette::WindowText), QRgb(0xFFC0C0C0));
    QCOMPARE(colour(QStringLiteral("ctlQLineEdit0"), QPalette::Text), QRgb(0xFFFFFFFF));
    // A label without a colour of its own takes the light grey of the theme, while the next one
    // keeps the red given in its parameter: an explicit Color wins over the theme.
    QCOMPARE(colour(QStringLiteral("ctlQLabel1"), QPalette::WindowText), QRgb(0xFFC0C0C0));
    QCOMPARE(colour(QStringLiteral("ctlQLabel2"), QPalette::WindowText), QRgb(0xFFFF0000));
    auto* clear = F.Control<TAsButton>(QStringLiteral("btnClear0"));
    QCOMPARE(clear->BackColor(), QRgb(0xFF2B3840));
    QCOMPARE(clear->Color(), QRgb(0xFF4682B4));
}

void TestInputQuery::ListIconIsShownInTheTitleBar() {
    QPixmap icon(16, 16);
    icon.fill(Qt::magenta);
    F.Params().Icon = &icon;
    F.Params().Add().Name = QStringLiteral("Only");
    F.Open();
    auto* picture = F.Control<QLabel>(QStringLiteral("imgIcon"));
    QVERIFY(picture->isVisible());
    // The icon is one solid colour, so a single pixel at its centre is enough to recognise it.
    QCOMPARE(picture->pixmap().toImage().pixel(8, 8), QColor(Qt::magenta).rgb());
}

// A form built at one width keeps working when the window turns: every control spans
// the new page width, and what sits at a control's right end stays there.
void TestInputQuery::ControlsFollowAResizedWindow() {
    // The order of these five parameters is fixed by the checks below, which use the indexes both
    // in F.Params()[n] and at the end of names such as btnClear0, pnlPictureTools2 and btnSearch4.
    TAsInputParam& code = F.Params().Add(QStringLiteral("Code"), ipSearchBox);
    code.Tag = 1;
    TAsInputParam& size = F.Params().Add(QStringLiteral("Width"), ipDoubleFloat, 58.0);
    size.Name2 = QStringLiteral("Height");
    size.Value2 = 40.0;
    F.Params().Add(QStringLiteral("Picture"), ipPicture).Height = 120;
    F.Params().Add(QStringLiteral("Notes"), ipText);
    F.Params().Add(QStringLiteral("Unit"), ipComboBox).Items = {QStringLiteral("Piece")};
    F.Open();
    TInternalAsDialogForm* host = F.Host();
    // Run once per window size with the page width expected there. A failing QCOMPARE returns from
    // the lambda only, so the steps after the call still run.
    auto check = [&](int pageWidth) {
        for (int i = 0; i < F.Params().Count(); ++i) {
            QWidget* control = F.Params()[i].Control;
            // Controls may start at different x positions, so it is the right end that is
            // compared: 5 pixels before the edge of the page.
            QCOMPARE(control->x() + control->width(), pageWidth - 5);
        }
        auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
        auto* clear = F.Control(QStringLiteral("btnClear0"));
        auto* scan = F.Control(QStringLiteral("btnBarcode0"));
        QVERIFY(box->width() - (clear->x() + clear->width()) <= 6);
        QVERIFY(scan->x() + scan->width() <= clear->x());
        QWidget* panel = F.Params()[1].Control;
        auto* second = F.Control(QStringLiteral("txtHeight"));
        QCOMPARE(second->x(), panel->width() / 2 + 2);
        QCOMPARE(second->width(), panel->width() / 2);
        auto* tools = F.Control(QStringLiteral("pnlPictureTools2"));
        auto* draw = F.Control(QStringLiteral("btnPictureDraw2"));
        QCOMPARE(tools->width(), F.Params()[2].Control->width());
        QCOMPARE(draw->x() + draw->width(), tools->width());
        // The list picker's button stays at the combo box's right end.
        QWidget* combo = F.Params()[4].Control;
        auto* search = F.Control(QStringLiteral("btnSearch4"));
        QVERIFY(search->isVisible());
        QCOMPARE(search->x() + search->width(), combo->width());
        QVERIFY(combo->rect().contains(search->geometry()));
    };
    const int portrait = host->sbInputControls->viewport()->width();
    check(portrait);
    // The resized form is laid out through the event loop, so the test waits for the new box width
    // before it measures the viewport.
    F.Window()->resize(800, 400);
    QTRY_COMPARE(host->rectMessageBox->width(), 320);
    const int landscape = host->sbInputControls->viewport()->width();
    // Makes sure that the width really changed; otherwise the second check would only repeat the
    // first.
    QVERIFY(landscape < portrait);
    check(landscape);
    F.Window()->resize(400, 800);
    QTRY_COMPARE(host->rectMessageBox->width(), 355);
    // Uses the width measured at the start, so going back must restore the first layout exactly
    // and not leave the controls at their narrow size.
    check(portrait);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInputQuery)
#include "test_input_query.moc"
