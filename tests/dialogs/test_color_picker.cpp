// The colour picker: the colour panel and the colour box below it, what OK and Cancel
// report, and a caller's error that is dropped.
#include "base/exception.h"
#include "dialogs/as_color_picker_page.h"
#include "dialogs/controls/as_color_panel.h"
#include "test_input_fixture.h"

#include <QLabel>
#include <QScrollArea>

namespace {
constexpr QRgb kSteelBlue = 0xFF4682B4;

// The colour the box shows, read from the screen at its left end, clear of its outline
// and of the colour code written in its middle.
QRgb ShownBoxColor(QWidget* box) {
    const QImage image = box->grab().toImage();
    return image.pixel(12, image.height() / 2);
}

int Distance(QRgb a, QRgb b) {
    return qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
}
} // namespace

class TestColorPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void OpensAtTheStartingColour();
    void PickShowsInTheBoxAndOkReturnsIt_data();
    void PickShowsInTheBoxAndOkReturnsIt();
    void PressBesideTheFieldOrStripPicksItsEdge_data();
    void PressBesideTheFieldOrStripPicksItsEdge();
    void CancelReportsNotAccepted();
    void PageFollowsTheWindow();
    void ErrorOfTheCallerIsDropped();

private:
    // Opens a picker at `color`; the outcome lands in FAccepted and FColor.
    void Open(QRgb color);

    TInputFormFixture F;
    int FAccepted = -1;
    int FCalls = 0;
    QRgb FColor = 0;
};

void TestColorPicker::Open(QRgb color) {
    FAccepted = -1;
    FCalls = 0;
    TAsDialog::ShowColorPicker(QStringLiteral("Theme colour"), color,
                               [this](bool accepted, QRgb picked) {
                                   FAccepted = accepted ? 1 : 0;
                                   FColor = picked;
                                   ++FCalls;
                               });
    QVERIFY(F.Host());
    QTRY_VERIFY(F.Host()->isVisible());
}

void TestColorPicker::OpensAtTheStartingColour() {
    Open(kSteelBlue);
    TInternalAsDialogForm* host = F.Host();
    QCOMPARE(host->DialogType(), TAsDialogType::dtColorPicker);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Theme colour"));
    QCOMPARE(host->rectTitle->height(), 36);
    QCOMPARE(host->rectMessageBox->height(), 400);
    QVERIFY(host->btnOK->isVisible());
    QVERIFY(host->btnCancel->isVisible());
    QVERIFY(host->sbColorPicker->isVisible());
    QVERIFY(!host->sbInputControls->isVisible());
    // The panel fills the page above the box, which is 36 high and lines up with the
    // field and the strip.
    QWidget* panel = host->pnlColors;
    QWidget* box = host->bxColor;
    QVERIFY(panel->isVisible());
    QVERIFY(box->isVisible());
    QCOMPARE(box->height(), 36);
    QCOMPARE(panel->width(), host->sbColorPicker->viewport()->width());
    QVERIFY(panel->geometry().bottom() < box->y());
    QVERIFY(panel->height() > 150);
    QVERIFY(box->geometry().bottom() < host->sbColorPicker->viewport()->height());
    auto* colors = panel->findChild<TAsColorPanel*>();
    QVERIFY(colors);
    QCOMPARE(colors->geometry(), panel->rect());
    QCOMPARE(box->x(), colors->FieldRect().left());
    QCOMPARE(box->geometry().right(), colors->StripRect().right());
    QCOMPARE(ShownBoxColor(box), kSteelBlue);
    // OK without a pick gives the starting colour unchanged.
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FColor, kSteelBlue);
    QCOMPARE(FCalls, 1);
}

void TestColorPicker::PickShowsInTheBoxAndOkReturnsIt_data() {
    QTest::addColumn<QRgb>("start");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QPointF>("where"); // a fraction of the field or the strip
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("field, top left: red")
        << 0xFFFFFFFFu << false << QPointF(0, 0) << 0xFFFF0000u << 6;
    QTest::newRow("field, a third across the top: green")
        << 0xFFFFFFFFu << false << QPointF(1.0 / 3, 0) << 0xFF00FF00u << 8;
    QTest::newRow("field, bottom: no saturation")
        << 0xFF808080u << false << QPointF(0.6, 1) << 0xFF808080u << 1;
    QTest::newRow("strip, bottom: black")
        << kSteelBlue << true << QPointF(0.5, 1) << 0xFF000000u << 0;
    QTest::newRow("strip, top: full brightness")
        << 0xFF400000u << true << QPointF(0.5, 0) << 0xFFFF0000u << 0;
    QTest::newRow("strip, halfway: grey")
        << 0xFFFFFFFFu << true << QPointF(0.5, 0.5) << 0xFF808080u << 2;
    QTest::newRow("see-through colour keeps its alpha")
        << 0x80FFFFFFu << false << QPointF(0, 0) << 0x80FF0000u << 6;
}

void TestColorPicker::PickShowsInTheBoxAndOkReturnsIt() {
    QFETCH(QRgb, start);
    QFETCH(bool, strip);
    QFETCH(QPointF, where);
    QFETCH(QRgb, expected);
    QFETCH(int, tolerance);
    Open(start);
    auto* panel = F.Control<TAsColorPanel>(QStringLiteral("pnlColorPanel"));
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    const QRect area = strip ? panel->StripRect() : panel->FieldRect();
    QPoint at(area.left() + qRound(where.x() * (area.width() - 1)),
              area.top() + qRound(where.y() * (area.height() - 1)));
    // QTest takes (0, 0) for the widget's middle: one pixel in instead.
    if (at.isNull())
        at = QPoint(1, 1);
    QTest::mouseClick(panel, Qt::LeftButton, {}, at);
    auto* page = qobject_cast<TAsColorPickerPage*>(F.Host()->Page());
    QVERIFY(page);
    const QRgb picked = page->BoxColor();
    QVERIFY2(Distance(picked, expected) <= tolerance,
             qPrintable(QString::number(picked, 16) + QStringLiteral(" vs ") +
                        QString::number(expected, 16)));
    if (qAlpha(picked) == 255)
        QCOMPARE(ShownBoxColor(F.Host()->bxColor), picked);
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FColor, picked);
}

void TestColorPicker::PressBesideTheFieldOrStripPicksItsEdge_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("above and left of the field: red") << false << 0xFFFF0000u;
    QTest::newRow("below and right of the strip: black") << true << 0xFF000000u;
}

// A press in the margin around the field or the strip picks at its nearest edge.
void TestColorPicker::PressBesideTheFieldOrStripPicksItsEdge() {
    QFETCH(bool, right);
    QFETCH(QRgb, expected);
    Open(0xFFFFFFFF);
    auto* panel = F.Control<TAsColorPanel>(QStringLiteral("pnlColorPanel"));
    QVERIFY(!panel->FieldRect().contains(2, 2));
    const QPoint at = right ? QPoint(panel->width() - 2, panel->height() - 2) : QPoint(2, 2);
    QTest::mouseClick(panel, Qt::LeftButton, {}, at);
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FColor, expected);
}

void TestColorPicker::CancelReportsNotAccepted() {
    Open(kSteelBlue);
    auto* panel = F.Control<TAsColorPanel>(QStringLiteral("pnlColorPanel"));
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->FieldRect().center());
    QTest::mouseClick(F.Host()->btnCancel, Qt::LeftButton, {},
                      F.Host()->btnCancel->rect().center());
    QTRY_COMPARE(FAccepted, 0);
    QCOMPARE(FCalls, 1);
    QTRY_VERIFY(!F.Host());
}

// Turned on its side, the window gets a wider, lower box: the panel and the box are
// laid out again across the whole page.
void TestColorPicker::PageFollowsTheWindow() {
    Open(kSteelBlue);
    TInternalAsDialogForm* host = F.Host();
    const int portraitWidth = host->pnlColors->width();
    F.Window()->resize(800, 400);
    QWidget* page = host->sbColorPicker->viewport();
    QTRY_COMPARE(host->pnlColors->width(), page->width());
    QVERIFY(host->pnlColors->width() != portraitWidth);
    auto* colors = host->pnlColors->findChild<TAsColorPanel*>();
    QCOMPARE(colors->geometry(), host->pnlColors->rect());
    QCOMPARE(host->bxColor->geometry().right(), colors->StripRect().right());
    QVERIFY(host->bxColor->geometry().bottom() < page->height());
    QVERIFY(host->pnlColors->geometry().bottom() < host->bxColor->y());
    QCOMPARE(ShownBoxColor(host->bxColor), kSteelBlue);
}

// The picker finishes and goes away; nothing is reported for the caller's error.
void TestColorPicker::ErrorOfTheCallerIsDropped() {
    TAsDialog::ShowColorPicker(QStringLiteral("Colour"), kSteelBlue, [](bool, QRgb) {
        throw TException(QStringLiteral("caller failed"));
    });
    QTRY_VERIFY(F.Host() && F.Host()->isVisible());
    QPointer<TInternalAsDialogForm> picker = F.Host();
    F.PressOk();
    QTRY_VERIFY(!picker);
    // An error that got through would have been shown in a dialog of its own by now,
    // long before the picker went.
    QVERIFY(!F.Host());
}

QTEST_MAIN(TestColorPicker)
#include "test_color_picker.moc"
