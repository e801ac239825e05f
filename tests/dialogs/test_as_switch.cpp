/*
 * Checks a captioned on/off switch: taps and the Space key toggle it and call its click handler,
 * while setting the state from code does not. The handler counts its calls, and pictures taken
 * before and after show that the drawing follows the state and the focus. The focus test needs an
 * active window before it can move the focus or send keys.
 */
#include "dialogs/controls/as_switch.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

class TTestAsSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void TapTogglesAndCallsOnClick_data();
    void TapTogglesAndCallsOnClick();
    void AssigningCheckedCallsNothing();
    void SpaceTogglesTheFocusedSwitchWhichShowsAMark();
};

void TTestAsSwitch::TapTogglesAndCallsOnClick_data() {
    QTest::addColumn<QPoint>("tap");
    // Both ends of the 200 wide control are tapped, as the caption must work just like the switch
    // itself.
    QTest::newRow("caption") << QPoint(10, 12);
    QTest::newRow("switch") << QPoint(190, 12);
}

void TTestAsSwitch::TapTogglesAndCallsOnClick() {
    QFETCH(QPoint, tap);
    TAsSwitch control;
    control.setText(QStringLiteral("Print a copy"));
    control.resize(200, 25);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QCOMPARE(control.height(), 25);
    const QRect knob = control.SwitchControl()->geometry();
    // QRect::right() is the last column inside, so a switch flush with the right edge ends at 199.
    QCOMPARE(knob.right(), control.width() - 1);
    int calls = 0;
    TAsSwitch* sender = nullptr;
    control.SetOnClick([&](TAsSwitch* s) {
        ++calls;
        sender = s;
    });
    const QImage off = control.grab().toImage();
    QTest::mouseClick(&control, Qt::LeftButton, {}, tap);
    QVERIFY(control.Checked());
    QCOMPARE(calls, 1);
    QCOMPARE(sender, &control);
    const QImage on = control.grab().toImage();
    // Only the switch's own area is compared, so a change in the caption could not pass for one in
    // the switch.
    QVERIFY2(on.copy(knob) != off.copy(knob), "switch drawing changes");
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(on.save(folder.filePath(QStringLiteral("switch_on.png"))));
    QTest::mouseClick(&control, Qt::LeftButton, {}, tap);
    QVERIFY(!control.Checked());
    QCOMPARE(calls, 2);
}

void TTestAsSwitch::AssigningCheckedCallsNothing() {
    TAsSwitch control;
    int calls = 0;
    control.SetOnClick([&](TAsSwitch*) { ++calls; });
    // Code can therefore load a stored state without setting off the handler.
    control.SetChecked(true);
    QVERIFY(control.Checked());
    QCOMPARE(calls, 0);
}

// Reached by Tab in a form, the switch shows that it holds the focus and Space works it.
void TTestAsSwitch::SpaceTogglesTheFocusedSwitchWhichShowsAMark() {
    QWidget window;
    window.resize(220, 40);
    auto* control = new TAsSwitch(&window);
    control->setText(QStringLiteral("Print a copy"));
    control->setFocusPolicy(Qt::TabFocus);
    control->setGeometry(10, 8, 200, 25);
    int calls = 0;
    control->SetOnClick([&](TAsSwitch*) { ++calls; });
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(0, 0, 5, 5);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus is parked elsewhere first, so that the picture below really shows the switch
    // without it.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QRect knob = control->SwitchControl()->geometry();
    const QImage unfocused = control->grab().toImage().copy(knob);
    control->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(control->hasFocus());
    QVERIFY2(control->grab().toImage().copy(knob) != unfocused, "focus is marked");
    // The key goes to the window, not to the control, so it reaches the switch only if the focus
    // really is there.
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QVERIFY(control->Checked());
    QCOMPARE(calls, 1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    QVERIFY(!control->Checked());
    QCOMPARE(calls, 2);
}

QTEST_MAIN(TTestAsSwitch)
#include "test_as_switch.moc"
