// Focus on input forms: the first focus, which parameter holds the focus, Enter moving
// to the next text-like input, and the delayed notice of typing.
#include "dialogs/controls/as_number_edit.h"
#include "test_input_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

using enum TAsInputParamType;

// Drives input forms with key, mouse and wheel events and checks where the focus lands, what a
// form reports and how it ends. A test fills the fixture's parameter list through Add, opens the
// form over the fixture's window and then looks its controls up by object name. Many of those
// names end in the parameter's position in the list, as in ctlQLineEdit0, so the order of the Add
// calls decides which names the test can find. Focus and closing settle in the event loop, which
// is why these checks mostly wait with the QTRY macros, while a plain check right after an event
// proves that the effect was immediate.
class TestInputFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so a row
    // never sees the window, parameters or focus of the row before it.
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void FirstFocusGoesToTheMarkedParameter();
    void FirstFocusWaitsForADelayedForm();
    void FocusMarksItsParameter();
    void EnterMovesToTheNextTextLikeInput_data();
    void EnterMovesToTheNextTextLikeInput();
    void EnterInALastDoublePanelGoesToItsSecondFieldThenAccepts();
    void TypingIsReportedOnceASecondAfterItStarts_data();
    void TypingIsReportedOnceASecondAfterItStarts();
    void ComboAndListReportAtOnce();
    void ClosingDropsAPendingNotice();
    void OnlyTheFocusedBoxShowsItsSelection();
    void TabCyclesThroughTheFormOnly();
    void TabReachesEveryControlThenOkAndCancel();
    void KeysFinishTheForm_data();
    void KeysFinishTheForm();
    void FocusedControlIsMarked_data();
    void FocusedControlIsMarked();
    void WheelPassingOverAListOrDateLeavesItsValue();

private:
    // Asks the whole application, not the form, so a focus that slipped to the window below would
    // show up as a wrong widget.
    QWidget* Focused() const { return QApplication::focusWidget(); }
    // Name2 is set for every kind, though only the double panels have a second field. With the
    // name "Width" it becomes "Width2", and the tests find that panel's fields as txtWidth and
    // txtWidth2.
    TAsInputParam& Add(TAsInputParamType kind, const QString& name) {
        TAsInputParam& param = F.Params().Add();
        param.ParamType = kind;
        param.Name = name;
        param.Name2 = name + QStringLiteral("2");
        return param;
    }

    TInputFormFixture F;
};

// Every initial text is selected, but only the box being typed into shows it.
void TestInputFocus::OnlyTheFocusedBoxShowsItsSelection() {
    // The values must be in the list before the form opens, because the selection checked below is
    // the one made on the initial text.
    Add(ipSearchBox, QStringLiteral("Code")).Value = QStringLiteral("8690000000017");
    Add(ipText, QStringLiteral("Notes")).Value = QStringLiteral("fragile");
    F.Params()[0].IsFocused = true;
    F.Open();
    auto* code = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    // A text parameter's numbered control is a frame; the box that takes the focus and the typing
    // is the plain text edit inside it.
    auto* notes = F.Control(QStringLiteral("ctlQFrame1"))->findChild<QPlainTextEdit*>();
    QTRY_COMPARE(Focused(), code);
    // Both boxes keep their selection, so the selected text can't tell them apart. The difference
    // is in the palette: a box without the focus has a fully transparent highlight, alpha 0.
    auto shown = [](QWidget* box) {
        return box->palette().color(QPalette::Active, QPalette::Highlight).alpha() > 0;
    };
    QVERIFY(shown(code));
    QVERIFY(!shown(notes));
    // The selection is still there while it is invisible, which is what lets the typing below
    // replace the whole text.
    QCOMPARE(notes->textCursor().selectedText(), QStringLiteral("fragile"));
    notes->setFocus();
    QTRY_COMPARE(Focused(), notes);
    QVERIFY(shown(notes));
    QVERIFY(!shown(code));
    // Typing still replaces the selected text.
    QTest::keyClicks(notes, QStringLiteral("glass"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("glass"));
}

// The second parameter is the marked one, so a form that simply focused its first control would
// fail here.
void TestInputFocus::FirstFocusGoesToTheMarkedParameter() {
    Add(ipSearchBox, QStringLiteral("Code"));
    Add(ipText, QStringLiteral("Notes")).IsFocused = true;
    F.Open();
    auto* memo = F.Control(QStringLiteral("ctlQFrame1"))->findChild<QPlainTextEdit*>();
    QTRY_COMPARE(Focused(), memo);
    QVERIFY(F.Params()[1].IsFocused);
    QVERIFY(!F.Params()[0].IsFocused);
    // SubControl is the inner widget that really has the focus, here the text edit and not the
    // frame around it.
    QCOMPARE(F.Params()[1].SubControl.data(), memo);
}

// With a delay the host is created at once but stays hidden for a while. The call goes to
// InputQuery directly because F.Open would wait until the form is visible, and the hidden state is
// what has to be seen.
void TestInputFocus::FirstFocusWaitsForADelayedForm() {
    Add(ipSearchBox, QStringLiteral("Code")).IsFocused = true;
    TAsDialog::InputQuery(
        QStringLiteral("Later"), &F.Params(), [](bool) {}, QStringLiteral("OK"),
        QStringLiteral("Cancel"), 300);
    TInternalAsDialogForm* host = F.Host();
    QVERIFY(!host->isVisible());
    auto* focusTimer = host->findChild<QTimer*>(QStringLiteral("tmrSetFocus"));
    QVERIFY(focusTimer);
    // The timer that sets the first focus must not run while the host is hidden; the focus is
    // expected only once the form shows.
    QVERIFY(!focusTimer->isActive());
    QTRY_VERIFY(host->isVisible());
    QTRY_COMPARE(Focused(), F.Control(QStringLiteral("ctlQLineEdit0")));
}

// IsFocused follows the real focus from one parameter to another. For a panel with two fields,
// both belong to one parameter, and SubControl tells which of them has the focus.
void TestInputFocus::FocusMarksItsParameter() {
    Add(ipSearchBox, QStringLiteral("Code"));
    Add(ipInteger, QStringLiteral("Count"));
    Add(ipDoubleFloat, QStringLiteral("Width"));
    F.Open();
    auto* count = F.Control(QStringLiteral("ctlTAsNumberEdit1"));
    count->setFocus();
    QTRY_VERIFY(F.Params()[1].IsFocused);
    QCOMPARE(F.Params()[1].SubControl.data(), count);
    // This is the second field of the Width panel, so parameter 2 gets the mark although its first
    // field was never focused.
    auto* height = F.Control(QStringLiteral("txtWidth2"));
    height->setFocus();
    QTRY_VERIFY(F.Params()[2].IsFocused);
    // No waiting here: when the new parameter is marked, the old one must already have lost its
    // mark.
    QVERIFY(!F.Params()[1].IsFocused);
    QCOMPARE(F.Params()[2].SubControl.data(), height);
}

// Both columns hold control names. An empty "to" means there is no next box and Enter accepts the
// form.
void TestInputFocus::EnterMovesToTheNextTextLikeInput_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Code (search box), Count (integer, skipped), Notes (text), Price (float).
    QTest::newRow("skips the whole number") << "ctlQLineEdit0"
                                            << "memNotes";
    QTest::newRow("into the next box") << "memNotes"
                                       << "ctlTAsNumberEdit3";
    // The last box finishes the form, as OK does.
    QTest::newRow("last accepts") << "ctlTAsNumberEdit3"
                                  << "";
    // Not text-like: Enter only leaves it, which hides the keyboard.
    QTest::newRow("whole number box is left") << "ctlTAsNumberEdit1"
                                              << "btnFocus";
}

// One form serves all rows: each puts the focus on its starting control, presses Enter once and
// follows the focus. From Code at position 0, Enter passes over the integer at 1 and lands in
// Notes at 2.
void TestInputFocus::EnterMovesToTheNextTextLikeInput() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    Add(ipSearchBox, QStringLiteral("Code"));
    Add(ipInteger, QStringLiteral("Count"));
    Add(ipText, QStringLiteral("Notes"));
    Add(ipFloat, QStringLiteral("Price"));
    F.Open();
    // memNotes is not searched for as an object name here; it is turned into the text edit inside
    // the third parameter's frame.
    auto find = [&](const QString& name) {
        return name == QLatin1String("memNotes")
                   ? F.Control(QStringLiteral("ctlQFrame2"))->findChild<QPlainTextEdit*>()
                   : F.Control(name);
    };
    QWidget* start = find(from);
    QVERIFY(start);
    start->setFocus();
    QTRY_COMPARE(Focused(), start);
    QTest::keyClick(start, Qt::Key_Return);
    // The accepting row has to stop here, since there is no target to look up and the checks below
    // expect a form that is still open.
    if (to.isEmpty()) {
        QTRY_COMPARE(F.Accepted, 1);
        return;
    }
    QWidget* target = find(to);
    QVERIFY(target);
    QTRY_COMPARE(Focused(), target);
    QVERIFY(F.Host()->isVisible());
    // Checked after the focus has arrived, so an Enter that both moved on and accepted the form
    // would be caught.
    QCOMPARE(F.AcceptCalls, 0);
}

// The second field of a last panel is the form's last box: Enter there finishes the form.
void TestInputFocus::EnterInALastDoublePanelGoesToItsSecondFieldThenAccepts() {
    Add(ipSearchBox, QStringLiteral("Code"));
    Add(ipDoubleFloat, QStringLiteral("Width"));
    F.Open();
    QWidget* code = F.Control(QStringLiteral("ctlQLineEdit0"));
    QWidget* first = F.Control(QStringLiteral("txtWidth"));
    QWidget* second = F.Control(QStringLiteral("txtWidth2"));
    code->setFocus();
    QTRY_COMPARE(Focused(), code);
    QTest::keyClick(code, Qt::Key_Return);
    QTRY_COMPARE(Focused(), first);
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_COMPARE(Focused(), second);
    // Two Enters have been pressed by now, one in Code and one in the panel's first field. Being
    // in the last parameter is not enough to accept; the box itself has to be the last.
    QCOMPARE(F.AcceptCalls, 0);
    QTest::keyClick(second, Qt::Key_Return);
    QTRY_COMPARE(F.Accepted, 1);
}

// The kind travels as an int and is cast back in the test. In the double text row only the second
// field is typed into, and the report "|ab" holds both fields with a bar between them, the first
// one empty.
void TestInputFocus::TypingIsReportedOnceASecondAfterItStarts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reported");
    QTest::newRow("search box") << int(ipSearchBox) << "ctlQLineEdit0"
                                << "ab";
    QTest::newRow("number box") << int(ipInteger) << "ctlTAsNumberEdit0"
                                << "12";
    QTest::newRow("double text") << int(ipDoubleText) << "edtSize2"
                                 << "|ab";
}

// The first keystroke starts a timer of 1000 ms and later ones leave it running. The test waits
// until less than 700 ms remain and types again: a restarted timer would be back near 1000, so a
// value still under 700 shows that it was left alone.
void TestInputFocus::TypingIsReportedOnceASecondAfterItStarts() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, reported);
    TAsInputParam& param = Add(TAsInputParamType(kind), QStringLiteral("Size"));
    QStringList texts;
    param.OnTextChange = [&](const QString& text) {
        texts << text;
    };
    F.Open();
    QWidget* box = F.Control(field);
    QVERIFY(box);
    auto* timer = F.Host()->findChild<QTimer*>(QStringLiteral("tmrSearchBox"));
    QVERIFY(timer);
    // The integer box takes digits only, so it gets "12" where the text boxes get "ab".
    const QString typed = kind == int(ipInteger) ? QStringLiteral("12") : QStringLiteral("ab");
    // Started before the first key, so the measured time can't be shorter than the timer's own
    // run.
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(box, typed.at(0).toLatin1());
    QVERIFY(timer->isActive());
    QTRY_VERIFY(timer->remainingTime() < 700);
    // A later keystroke does not push the notice back.
    QTest::keyClick(box, typed.at(1).toLatin1());
    QVERIFY(timer->remainingTime() < 700);
    // This also backs up the check above: a timer that has already fired gives a remaining time of
    // -1, which is below 700 too, but then a text would have been reported.
    QVERIFY(texts.isEmpty());
    QTRY_COMPARE(texts.size(), 1);
    // A coarse timer may fire up to 5 % early.
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(clock.elapsed() >= 950);
    QCOMPARE(texts.first(), reported);
    // The timer does not repeat, so one burst of typing gives one notice, carrying the text as it
    // stands when the timer fires.
    QVERIFY(!timer->isActive());
}

// A choice in a combo box or a list is complete in itself, so it is reported without the typing
// delay. The final comparison does not wait, so a notice sent through a timer would be missing
// from it.
void TestInputFocus::ComboAndListReportAtOnce() {
    TAsInputParam& combo = Add(ipComboBox, QStringLiteral("Unit"));
    combo.Items = {QStringLiteral("Piece"), QStringLiteral("Box")};
    // The combo reference is used again after this second Add, so the list must keep its
    // parameters at fixed addresses while it grows.
    TAsInputParam& list = Add(ipListView, QStringLiteral("Rows"));
    list.Items = {QStringLiteral("r1"), QStringLiteral("r2")};
    QStringList texts;
    combo.OnTextChange = [&](const QString& text) {
        texts << QStringLiteral("combo ") + text;
    };
    list.OnTextChange = [&](const QString& text) {
        texts << QStringLiteral("list ") + text;
    };
    F.Open();
    F.Control<QComboBox>(QStringLiteral("ctlQComboBox0"))->setCurrentIndex(1);
    auto* rows = F.Control<QListWidget>(QStringLiteral("ctlQListWidget1"));
    // An item view gets its mouse events on the viewport, and visualItemRect gives its rectangle
    // in viewport coordinates, so the click has to be sent there.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualItemRect(rows->item(1)).center());
    QCOMPARE(texts, QStringList({QStringLiteral("combo Box"), QStringLiteral("list r2")}));
}

void TestInputFocus::ClosingDropsAPendingNotice() {
    TAsInputParam& param = Add(ipSearchBox, QStringLiteral("Search"));
    int calls = 0;
    param.OnTextChange = [&](const QString&) {
        ++calls;
    };
    F.Open();
    QTest::keyClick(F.Control(QStringLiteral("ctlQLineEdit0")), 'a');
    // A QPointer turns null when its object is destroyed, so the wait below lasts until the host
    // is really deleted and not just hidden. The typing timer is found among the host's children
    // and goes with it.
    QPointer<TInternalAsDialogForm> host = F.Host();
    host->CloseDialog(mrCancel);
    QTRY_VERIFY(!host);
    QCOMPARE(calls, 0);
}

// Tab and Backtab go round the form's controls and its buttons and never to the window
// below; typing goes into the focused box only.
void TestInputFocus::TabCyclesThroughTheFormOnly() {
    // The line edit below the form takes the focus first, which makes it a real place for Tab to
    // escape to. Its parent, the fixture's window, owns and deletes it.
    auto* under = new QLineEdit(F.Window());
    under->setGeometry(20, 80, 200, 30);
    under->show();
    under->setFocus();
    QTRY_COMPARE(Focused(), under);
    Add(ipSearchBox, QStringLiteral("Code")).IsFocused = true;
    Add(ipInteger, QStringLiteral("Count"));
    Add(ipText, QStringLiteral("Notes"));
    Add(ipComboBox, QStringLiteral("Unit")).Items = {QStringLiteral("Piece")};
    Add(ipPassword, QStringLiteral("Pin"));
    F.Open();
    // The expected order is that of the Add calls, followed by OK and Cancel. For the text
    // parameter the stop is the inner text edit.
    const QList<QWidget*> ring{
        F.Control(QStringLiteral("ctlQLineEdit0")),
        F.Control(QStringLiteral("ctlTAsNumberEdit1")),
        F.Control(QStringLiteral("ctlQFrame2"))->findChild<QPlainTextEdit*>(),
        F.Control(QStringLiteral("ctlQComboBox3")),
        F.Control(QStringLiteral("ctlQLineEdit4")),
        F.Control(QStringLiteral("btnOK")),
        F.Control(QStringLiteral("btnCancel"))};
    QTRY_COMPARE(Focused(), ring.at(0));
    // Keys sent to the window go to whichever widget has the focus, as they do for a person. Sent
    // to a chosen widget, they would say nothing about where the focus is.
    QWindow* window = F.Window()->windowHandle();
    // Two full rounds. With seven stops, press 7 wraps from Cancel to the first box and press 14
    // ends there again.
    for (int i = 1; i <= 2 * ring.size(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(Focused(), ring.at(i % ring.size()));
    }
    // Going back starts from the first box, so the first Backtab (i = 13, 13 % 7 = 6) must wrap to
    // Cancel, and the last one (i = 0) returns to the first box.
    for (int i = 2 * ring.size() - 1; i >= 0; --i) {
        QTest::keyClick(window, Qt::Key_Backtab);
        QCOMPARE(Focused(), ring.at(i % ring.size()));
    }
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(Focused(), ring.at(1));
    // The number box refuses a letter. The refused key must not fall through to the line edit
    // below either, so both texts stay empty.
    QTest::keyClick(window, 'z');
    QCOMPARE(under->text(), QString());
    QCOMPARE(F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit1"))->text(), QString());
    QTest::keyClick(window, '7');
    QCOMPARE(F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit1"))->text(),
             QStringLiteral("7"));
    // The ring holds plain QWidget pointers, so the text is read through the property system
    // instead of a cast.
    QCOMPARE(ring.at(2)->property("plainText").toString(), QString());
}

namespace {
// A form like the label dialog's: two search boxes, a choice, a count, a picture.
void AddLabelForm(TAsInputParams& params) {
    // The order of the calls fixes the control names the tests use: the boxes are 0 and 1, the
    // choice 2, the count 3 and the picture 4. Only Code is marked for the first focus.
    for (const QString& name : {QStringLiteral("Code"), QStringLiteral("Name")}) {
        TAsInputParam& box = params.Add(name, ipSearchBox, QString());
        box.Tag = 1;
        box.IsFocused = name == QLatin1String("Code");
    }
    // The choice is to be validated but starts without a value, so a test that expects acceptance
    // gives it one before opening the form.
    TAsInputParam& item = params.Add(QStringLiteral("Item"), ipComboBox);
    item.Items = {QStringLiteral("Shoe"), QStringLiteral("Sock")};
    item.Validate = true;
    TAsInputParam& count = params.Add(QStringLiteral("Print Count"), ipInteger, 1);
    count.Min = 1;
    // The picture comes last in the list but takes no typing, so the count is still the last box
    // and Enter there accepts.
    params.Add(QStringLiteral("Label Preview"), ipPicture).Tag = -1;
}
} // namespace

// Tab goes from the first box through every control in order, then the form's own
// buttons (the accepting one first), and round again; the picture is no stop.
void TestInputFocus::TabReachesEveryControlThenOkAndCancel() {
    AddLabelForm(F.Params());
    // Opened directly to give the accepting button its own caption. The button is still found as
    // btnOK, so its object name does not depend on the caption.
    TAsDialog::InputQuery(
        QStringLiteral("Label"), &F.Params(), [](bool) {}, QStringLiteral("Print"),
        QStringLiteral("Cancel"));
    QTRY_VERIFY(F.Host() && F.Host()->isVisible());
    const QList<QWidget*> ring{
        F.Control(QStringLiteral("ctlQLineEdit0")), F.Control(QStringLiteral("ctlQLineEdit1")),
        F.Control(QStringLiteral("ctlQComboBox2")), F.Control(QStringLiteral("ctlTAsNumberEdit3")),
        F.Control(QStringLiteral("btnOK")),         F.Control(QStringLiteral("btnCancel"))};
    QTRY_COMPARE(Focused(), ring.at(0));
    QWindow* window = F.Window()->windowHandle();
    for (int i = 1; i <= ring.size(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(Focused(), ring.at(i % ring.size()));
    }
    QTest::keyClick(window, Qt::Key_Backtab);
    QCOMPARE(Focused(), ring.last());
    // A focused choice takes the arrow keys.
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Tab);
    // From Cancel, the three Tabs went to Code, Name and then the choice.
    QCOMPARE(Focused(), ring.at(2));
    auto* item = F.Control<QComboBox>(QStringLiteral("ctlQComboBox2"));
    // Starting from the first item makes the result of the Down key certain: index 0 to 1, Shoe to
    // Sock.
    item->setCurrentIndex(0);
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(item->currentText(), QStringLiteral("Sock"));
}

// The last column is what the form must report: 1 accepted, 0 cancelled, -1 still open with
// nothing reported.
void TestInputFocus::KeysFinishTheForm_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("accepted");
    QTest::newRow("Enter on OK") << "btnOK" << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter on OK") << "btnOK" << int(Qt::Key_Enter) << 1;
    QTest::newRow("Space on OK") << "btnOK" << int(Qt::Key_Space) << 1;
    QTest::newRow("Enter on Cancel") << "btnCancel" << int(Qt::Key_Return) << 0;
    QTest::newRow("Enter in the last box") << "ctlTAsNumberEdit3" << int(Qt::Key_Return) << 1;
    QTest::newRow("Esc in a box") << "ctlQLineEdit1" << int(Qt::Key_Escape) << 0;
    QTest::newRow("Esc on OK") << "btnOK" << int(Qt::Key_Escape) << 0;
    // Not the last box: Enter goes on to the next one (below), and a choice keeps it.
    QTest::newRow("Enter in a search box") << "ctlQLineEdit0" << int(Qt::Key_Return) << -1;
    QTest::newRow("Enter on a choice") << "ctlQComboBox2" << int(Qt::Key_Return) << -1;
}

// The form worked from the keyboard alone: the focus is where Tab left it, and the key
// goes into the window as a person presses it.
void TestInputFocus::KeysFinishTheForm() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    AddLabelForm(F.Params());
    F.Params()[2].Value = QStringLiteral("Shoe");
    F.Open();
    QWidget* target = F.Control(focus);
    QVERIFY(target);
    // The first focus is set with a delay. Tabbing before it has arrived would let it pull the
    // focus back in the middle of the walk.
    QTRY_COMPARE(Focused(), F.Control(QStringLiteral("ctlQLineEdit0")));
    QWindow* window = F.Window()->windowHandle();
    // Ten presses are more than one round of the six stops, so every control can be reached, and a
    // target that Tab never reaches fails the next check instead of looping for ever.
    for (int i = 0; i < 10 && Focused() != target; ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(Focused(), target);
    QTest::keyClick(window, Qt::Key(key));
    QFETCH(int, accepted);
    if (accepted >= 0) {
        QTRY_COMPARE(F.Accepted, accepted);
        // Enter on a button could count both as a click and as the form's own Enter; the outcome
        // must be reported once.
        QCOMPARE(F.AcceptCalls, 1);
        if (accepted == 1)
            QCOMPARE(F.Params()[3].Value.toDouble(), 1.0);
        return;
    }
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    if (focus == QLatin1String("ctlQLineEdit0"))
        QTRY_COMPARE(Focused(), F.Control(QStringLiteral("ctlQLineEdit1")));
    else
        QCOMPARE(Focused(), target);
}

// Six kinds of control in two looks give twelve rows. The number in each name is the position of
// that parameter in the form the test builds, so the two must be changed together.
void TestInputFocus::FocusedControlIsMarked_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("dark");
    const struct {
        const char* name;
        const char* control;
    } controls[] = {{"search box", "ctlQLineEdit0"}, {"text", "memText1"},
                    {"choice", "ctlQComboBox2"},     {"number", "ctlTAsNumberEdit3"},
                    {"list", "ctlQListWidget4"},     {"date", "ctlQDateEdit5"}};
    for (const auto& row : controls) {
        QTest::newRow(row.name) << row.control << false;
        QTest::newRow((QByteArray("dark, ") + row.name).constData()) << row.control << true;
    }
}

// The control Tab has reached shows a ring in the highlight colour along its edge, also
// under a style sheet that draws the text boxes' frames (as the dark look's does).
void TestInputFocus::FocusedControlIsMarked() {
    QFETCH(QString, control);
    QFETCH(bool, dark);
    // The look is set before the form opens, so the form is built with it.
    TAsDialog::DarkTheme = dark;
    TAsDialog::DarkThemeColor = 0xFF2B3840;
    TAsDialog::StyleBook =
        dark ? QStringLiteral("QLineEdit { background-color: #36454F; border: 1px solid "
                              "#4A5A66; color: #E0E0E0; }")
             : QString();
    // The fixture resets the dark flag for the next row but not the style sheet. The guard clears
    // it on every way out, also when a failed check returns early.
    const auto restore = qScopeGuard([] { TAsDialog::StyleBook.clear(); });
    Add(ipSearchBox, QStringLiteral("Code"));
    Add(ipText, QStringLiteral("Notes"));
    Add(ipComboBox, QStringLiteral("Unit")).Items = {QStringLiteral("Piece")};
    Add(ipInteger, QStringLiteral("Count"));
    Add(ipListView, QStringLiteral("Rows")).Items = {QStringLiteral("r1")};
    Add(ipDateTime, QStringLiteral("Date"));
    F.Open();
    QWidget* target = F.Control(control);
    QVERIFY(target);
    QWidget* window = F.Window();
    // One pixel in from the left edge at half height, where the ring is drawn, in window
    // coordinates because the whole window is grabbed.
    const QPoint edge = target->mapTo(window, QPoint(1, target->height() / 2));
    const QRgb before = window->grab().toImage().pixel(edge);
    // Six controls and two buttons make eight stops, so eight presses are enough for a full round.
    for (int i = 0; i < 8 && Focused() != target; ++i)
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QCOMPARE(Focused(), target);
    const QRgb marked = window->grab().toImage().pixel(edge);
    const QRgb highlight = target->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // The sum of the differences in red, green and blue, from 0 to 765. For example (70, 130, 180)
    // and (80, 120, 180) are 20 apart, which still counts as the same colour under the limit of
    // 40.
    auto apart = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    };
    // Without this check an edge that had the highlight colour all along would pass as marked.
    QVERIFY2(apart(before, highlight) > 100, qPrintable(QString::number(before, 16)));
    QVERIFY2(apart(marked, highlight) < 40, qPrintable(QString::number(marked, 16)));
    // The mark goes with the focus (a date's Tab first walks its day, month and year).
    F.Control(QStringLiteral("btnOK"))->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(Focused() != target);
    // Compared exactly, with no tolerance: no trace of the ring may stay behind.
    QCOMPARE(window->grab().toImage().pixel(edge), before);
}

// The wheel scrolls the form: a list or a date the pointer passes over keeps its value, and
// takes no focus from it; a date the user has put the cursor in turns with the wheel.
void TestInputFocus::WheelPassingOverAListOrDateLeavesItsValue() {
    const QDate bestBefore(2027, 1, 15);
    TAsInputParam& unit = Add(ipComboBox, QStringLiteral("Unit"));
    unit.Items = {QStringLiteral("Piece"), QStringLiteral("Box"), QStringLiteral("Pallet")};
    // The middle one of three items, so a turn in either direction would change it.
    unit.Value = QStringLiteral("Box");
    Add(ipDateTime, QStringLiteral("Best before")).Value = bestBefore.toString(Qt::ISODate);
    F.Open();
    auto* list = F.Control<QComboBox>(QStringLiteral("ctlQComboBox0"));
    auto* date = F.Control<QDateEdit>(QStringLiteral("ctlQDateEdit1"));
    QVERIFY(list && date);
    // Sends one notch of the wheel, 120 units downwards, to the middle of the control. sendEvent
    // returns after the event has been handled, so the values can be read without waiting.
    auto turn = [](QWidget* control) {
        const QPointF at = QRectF(control->rect()).center();
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
    };
    for (int i = 0; i < 3; ++i) {
        turn(list);
        turn(date);
    }
    QCOMPARE(list->currentText(), QStringLiteral("Box"));
    QCOMPARE(date->date(), bestBefore);
    QVERIFY(!date->hasFocus());
    date->setFocus();
    QTRY_VERIFY(date->hasFocus());
    turn(date);
    // Only a change is required, not its direction or which part of the date turned.
    QVERIFY(date->date() != bestBefore);
}

QTEST_MAIN(TestInputFocus)
#include "test_input_focus.moc"
