#include "dialogs/controls/as_switch.h"

#include <QTemporaryDir>
#include <QTest>

class TTestAsSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void TapTogglesAndCallsOnClick_data();
    void TapTogglesAndCallsOnClick();
    void AssigningCheckedCallsNothing();
};

void TTestAsSwitch::TapTogglesAndCallsOnClick_data() {
    QTest::addColumn<QPoint>("tap");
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
    control.SetChecked(true);
    QVERIFY(control.Checked());
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TTestAsSwitch)
#include "test_as_switch.moc"
