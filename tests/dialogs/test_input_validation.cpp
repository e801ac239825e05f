// Required inputs: OK keeps the form open and marks what is missing until it is given;
// AcceptAndClose closes as accepted without asking.
#include "test_input_fixture.h"

#include <QComboBox>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

using enum TAsInputParamType;

class TestInputValidation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void MissingInputKeepsTheFormOpen_data();
    void MissingInputKeepsTheFormOpen();
    void KindsThatAlwaysHoldAValueNeverBlock_data();
    void KindsThatAlwaysHoldAValueNeverBlock();
    void FirstMissingInputIsScrolledIntoView();
    void MissingInputGlowsRedInsideItsEdge();
    void AcceptAndCloseSkipsValidation();
    void AcceptAndCloseWithoutAFormDoesNothing();
    void NumberOutsideItsRangeIsRefused_data();
    void NumberOutsideItsRangeIsRefused();

private:
    TInputFormFixture F;
};

void TestInputValidation::MissingInputKeepsTheFormOpen_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("fix");
    QTest::newRow("text") << int(ipText) << "ctlQFrame1"
                          << "type";
    QTest::newRow("search box") << int(ipSearchBox) << "ctlQLineEdit1"
                                << "type";
    QTest::newRow("password") << int(ipPassword) << "ctlQLineEdit1"
                              << "type";
    QTest::newRow("integer") << int(ipInteger) << "ctlTAsNumberEdit1"
                             << "type";
    QTest::newRow("float") << int(ipFloat) << "ctlTAsNumberEdit1"
                           << "type";
    QTest::newRow("combo box") << int(ipComboBox) << "ctlQComboBox1"
                               << "select";
    QTest::newRow("list") << int(ipListView) << "ctlQListWidget1"
                          << "row";
    QTest::newRow("file") << int(ipFile) << "ctlTAsButton1"
                          << "tagString";
    QTest::newRow("push button") << int(ipButton) << "ctlQPushButton1"
                                 << "tagString";
    QTest::newRow("picture") << int(ipPicture) << "ctlTAsPictureView1"
                             << "";
}

void TestInputValidation::MissingInputKeepsTheFormOpen() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QString, fix);
    TAsInputParam& other = F.Params().Add();
    other.Name = QStringLiteral("Other");
    other.ParamType = ipSearchBox;
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = TAsInputParamType(kind);
    param.Validate = true;
    param.Items = {QStringLiteral("a"), QStringLiteral("b")};
    F.Open();
    QWidget* widget = F.Control(control);
    QVERIFY(widget);
    QWidget* glowing = kind == int(ipText) ? widget->findChild<QPlainTextEdit*>() : widget;
    QVERIFY(glowing->graphicsEffect());
    QVERIFY(!glowing->graphicsEffect()->isEnabled());
    QVERIFY(!F.Control(QStringLiteral("ctlQLineEdit0"))->graphicsEffect());

    F.PressOk();
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    QVERIFY(glowing->graphicsEffect()->isEnabled());

    QWidget* typeInto = kind == int(ipText) ? glowing : widget;
    if (fix == QLatin1String("type") && kind != int(ipInteger) && kind != int(ipFloat)) {
        // Blanks only are still missing.
        QTest::keyClicks(typeInto, QStringLiteral("   "));
        F.PressOk();
        QVERIFY(F.Host()->isVisible());
        QCOMPARE(F.AcceptCalls, 0);
    }
    if (fix.isEmpty())
        return; // the picture is filled only by its pickers
    if (fix == QLatin1String("type"))
        QTest::keyClicks(typeInto, QStringLiteral("7"));
    else if (fix == QLatin1String("select"))
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(0);
    else if (fix == QLatin1String("row")) {
        auto* list = qobject_cast<QListWidget*>(widget);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    } else
        param.Control->setProperty("tagString", QStringLiteral("/somewhere/label.txt"));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(F.AcceptCalls, 1);
    QVERIFY(!glowing->graphicsEffect()->isEnabled());
}

void TestInputValidation::KindsThatAlwaysHoldAValueNeverBlock_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("check box") << int(ipCheckBox);
    QTest::newRow("date") << int(ipDateTime);
    QTest::newRow("radio button") << int(ipRadioButton);
    QTest::newRow("label") << int(ipLabel);
    QTest::newRow("double text") << int(ipDoubleText);
}

void TestInputValidation::KindsThatAlwaysHoldAValueNeverBlock() {
    QFETCH(int, kind);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = TAsInputParamType(kind);
    param.Validate = true;
    F.Open();
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
}

void TestInputValidation::FirstMissingInputIsScrolledIntoView() {
    for (int i = 0; i < 30; ++i) {
        TAsInputParam& param = F.Params().Add();
        param.Name = QStringLiteral("Field%1").arg(i);
        param.ParamType = ipSearchBox;
        param.Value = QStringLiteral("given");
        param.Validate = i >= 15;
    }
    F.Params()[15].Value = QVariant();
    F.Params()[28].Value = QVariant();
    F.Open();
    auto* page = F.Control<QScrollArea>(QStringLiteral("sbInputControls"));
    QCOMPARE(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    F.PressOk();
    QCOMPARE(F.AcceptCalls, 0);
    QWidget* first = F.Control(QStringLiteral("ctlQLineEdit15"));
    QVERIFY(first->y() - 20 < page->verticalScrollBar()->maximum());
    QCOMPARE(page->verticalScrollBar()->value(), first->y() - 20);
    QVERIFY(first->graphicsEffect()->isEnabled());
    QVERIFY(F.Control(QStringLiteral("ctlQLineEdit28"))->graphicsEffect()->isEnabled());
    QVERIFY(!F.Control(QStringLiteral("ctlQLineEdit16"))->graphicsEffect()->isEnabled());
}

void TestInputValidation::MissingInputGlowsRedInsideItsEdge() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = ipSearchBox;
    param.Validate = true;
    F.Open();
    QWidget* box = F.Control(QStringLiteral("ctlQLineEdit0"));
    const QPoint edge = box->mapTo(F.Window(), QPoint(1, box->height() / 2));
    const QPoint middle = box->mapTo(F.Window(), QPoint(box->width() / 3, box->height() / 2));
    auto pixel = [&](QPoint at) {
        return F.Window()->grab().toImage().pixelColor(at);
    };
    const QColor before = pixel(edge);
    QVERIFY(before.red() - before.green() < 60);
    F.PressOk();
    QTRY_VERIFY(pixel(edge).red() - pixel(edge).green() > 100);
    // Only the rim glows; the inside stays as it was.
    QVERIFY(pixel(middle).red() - pixel(middle).green() < 60);
}

void TestInputValidation::AcceptAndCloseSkipsValidation() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = ipSearchBox;
    param.Validate = true;
    param.Value = QStringLiteral("old");
    F.Open();
    QTest::keyClick(F.Control(QStringLiteral("ctlQLineEdit0")), Qt::Key_Backspace);
    F.Params().AcceptAndClose();
    QCOMPARE(F.Accepted, 1);
    QCOMPARE(param.Value, QVariant(QString()));
    QVERIFY(!F.Host()->isVisible());
}

void TestInputValidation::AcceptAndCloseWithoutAFormDoesNothing() {
    TAsInputParams empty;
    empty.AcceptAndClose();
    TAsInputParams unshown;
    unshown.Add().Name = QStringLiteral("Never shown");
    unshown.AcceptAndClose();
    QVERIFY(!F.Host());
}

void TestInputValidation::NumberOutsideItsRangeIsRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("value2");
    // Whole numbers 6 to 100, decimals 0 to 10; initial values 50 (and 40) are in range.
    QTest::newRow("whole number above") << int(ipInteger) << false << "ctlTAsNumberEdit0"
                                        << "101"
                                        << "12" << QVariant(12.0) << QVariant();
    QTest::newRow("whole number below, required") << int(ipInteger) << true << "ctlTAsNumberEdit0"
                                                  << "5"
                                                  << "6" << QVariant(6.0) << QVariant();
    QTest::newRow("emptied, required") << int(ipInteger) << true << "ctlTAsNumberEdit0"
                                       << ""
                                       << "7" << QVariant(7.0) << QVariant();
    QTest::newRow("decimal above") << int(ipFloat) << false << "ctlTAsNumberEdit0"
                                   << "10.5"
                                   << "9.75" << QVariant(9.75) << QVariant();
    QTest::newRow("first of two above") << int(ipDoubleInteger) << false << "txtSize"
                                        << "101"
                                        << "7" << QVariant("7") << QVariant("40");
    QTest::newRow("second of two emptied, required") << int(ipDoubleInteger) << true << "txtSize2"
                                                     << ""
                                                     << "8" << QVariant("50") << QVariant("8");
    QTest::newRow("number beside a date above") << int(ipFloatAndDate) << false << "dtfSize"
                                                << "11"
                                                << "3" << QVariant("3") << QVariant();
}

// A number outside its box's range is refused as it was typed (never quietly moved
// into the range), and an emptied box is missing when its input is required.
void TestInputValidation::NumberOutsideItsRangeIsRefused() {
    QFETCH(int, kind);
    QFETCH(bool, required);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Size");
    param.Name2 = QStringLiteral("Size2");
    param.ParamType = TAsInputParamType(kind);
    param.Validate = required;
    const bool decimal = kind == int(ipFloat) || kind == int(ipFloatAndDate);
    param.Min = decimal ? 0 : 6;
    param.Max = decimal ? 10 : 100;
    param.Value = decimal ? 5 : 50;
    param.Value2 = kind == int(ipFloatAndDate) ? QVariant(QDate(2026, 1, 2)) : QVariant(40);
    F.Open();
    auto* box = F.Control<QLineEdit>(field);
    QVERIFY(box);
    QWidget* control = param.Control;
    QVERIFY(control->graphicsEffect());
    auto type = [&](const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    };
    type(typed);
    QCOMPARE(box->text(), typed);
    // Leaving the box keeps what was typed.
    F.Control(QStringLiteral("btnFocus"))->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), typed);
    F.PressOk();
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    QVERIFY(control->graphicsEffect()->isEnabled());

    QFETCH(QString, fixed);
    type(fixed);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QVERIFY(!control->graphicsEffect()->isEnabled());
    QTEST(param.Value, "value");
    if (kind == int(ipDoubleInteger))
        QTEST(param.Value2, "value2");
}

QTEST_MAIN(TestInputValidation)
#include "test_input_validation.moc"
