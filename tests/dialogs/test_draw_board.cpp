// The drawing board: strokes drawn with the mouse, the picture OK reports, Cancel, and a
// caller's error that is dropped.
#include "base/exception.h"
#include "dialogs/as_draw_board_page.h"
#include "test_input_fixture.h"

#include <QLabel>
#include <QScrollArea>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;

bool IsInk(QRgb pixel) {
    return qGray(pixel) < 60;
}

// Draws a stroke through `points` as a person would with the mouse.
void Stroke(QWidget* area, const QList<QPoint>& points) {
    QTest::mousePress(area, Qt::LeftButton, {}, points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(area, points.at(i));
    QTest::mouseRelease(area, Qt::LeftButton, {}, points.last());
}
} // namespace

class TestDrawBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void ShowsTheAreaOnItsPage();
    void StrokesBecomeBlackLinesOnWhite();
    void EmptyDrawingGivesWhitePictureOfTheAreaSize();
    void CancelGivesNoPicture();
    void AreaFollowsTheWindowAndKeepsTheDrawing();
    void ErrorOfTheCallerIsDropped();

private:
    // Opens a board; the outcome lands in FAccepted and FPicture.
    void Open();
    QWidget* Area() const { return F.Host()->pbArea; }
    void Press(TAsButton* button) const {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    TInputFormFixture F;
    int FAccepted = -1;
    int FCalls = 0;
    QImage FPicture;
};

void TestDrawBoard::Open() {
    FAccepted = -1;
    FCalls = 0;
    FPicture = QImage();
    TAsDialog::ShowDrawBoard(QStringLiteral("Signature"),
                             [this](bool accepted, const QImage& picture) {
                                 FAccepted = accepted ? 1 : 0;
                                 FPicture = picture;
                                 ++FCalls;
                             });
    QVERIFY(F.Host());
    QTRY_VERIFY(F.Host()->isVisible());
}

void TestDrawBoard::ShowsTheAreaOnItsPage() {
    Open();
    TInternalAsDialogForm* host = F.Host();
    QCOMPARE(host->DialogType(), TAsDialogType::dtDrawBoard);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Signature"));
    QCOMPARE(host->rectTitle->height(), 36);
    QCOMPARE(host->rectMessageBox->height(), 400);
    QVERIFY(host->btnOK->isVisible());
    QVERIFY(host->btnCancel->isVisible());
    QVERIFY(host->sbDrawBoard->isVisible());
    QVERIFY(!host->sbInputControls->isVisible());
    QVERIFY(Area()->isVisible());
    QCOMPARE(Area()->size(), host->sbDrawBoard->viewport()->size());
    QVERIFY(Area()->height() > 250);
}

void TestDrawBoard::StrokesBecomeBlackLinesOnWhite() {
    Open();
    // An L, then a separate dash: the board does not join the end of one stroke to the
    // start of the next.
    Stroke(Area(), {{20, 30}, {70, 30}, {120, 30}, {120, 80}, {120, 130}});
    Stroke(Area(), {{40, 180}, {100, 180}});
    const QList<QPoint> inked{{45, 30}, {95, 30}, {120, 55}, {120, 105}, {70, 180}};
    const QList<QPoint> blank{{70, 60}, {80, 155}, {30, 105}, {200, 30}, {120, 170}, {5, 5}};
    // On the screen.
    const QImage shown = Area()->grab().toImage();
    for (const QPoint& point : inked)
        QVERIFY2(IsInk(shown.pixel(point)),
                 qPrintable(QStringLiteral("%1,%2 shown").arg(point.x()).arg(point.y())));
    for (const QPoint& point : blank)
        QCOMPARE(shown.pixel(point), kWhite);
    const QSize areaSize = Area()->size();
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FCalls, 1);
    QCOMPARE(FPicture.size(), areaSize);
    for (const QPoint& point : inked)
        QVERIFY2(IsInk(FPicture.pixel(point)),
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
    for (const QPoint& point : blank)
        QCOMPARE(FPicture.pixel(point), kWhite);
}

void TestDrawBoard::EmptyDrawingGivesWhitePictureOfTheAreaSize() {
    Open();
    const QSize areaSize = Area()->size();
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FPicture.size(), areaSize);
    for (int y = 0; y < FPicture.height(); ++y)
        for (int x = 0; x < FPicture.width(); ++x)
            if (FPicture.pixel(x, y) != kWhite)
                QFAIL(qPrintable(QStringLiteral("%1,%2 is not white").arg(x).arg(y)));
}

void TestDrawBoard::CancelGivesNoPicture() {
    Open();
    Stroke(Area(), {{20, 30}, {120, 30}});
    Press(F.Host()->btnCancel);
    QTRY_COMPARE(FAccepted, 0);
    QCOMPARE(FCalls, 1);
    QVERIFY(FPicture.isNull());
    QTRY_VERIFY(!F.Host());
}

// Turned on its side, the window gets a wider, lower box: the area fills the page again
// and what was drawn stays where it was.
void TestDrawBoard::AreaFollowsTheWindowAndKeepsTheDrawing() {
    Open();
    Stroke(Area(), {{20, 30}, {120, 30}});
    const QSize portrait = Area()->size();
    F.Window()->resize(800, 400);
    QWidget* page = F.Host()->sbDrawBoard->viewport();
    QTRY_COMPARE(Area()->size(), page->size());
    QVERIFY(Area()->size() != portrait);
    const QSize landscape = Area()->size();
    F.PressOk();
    QTRY_COMPARE(FAccepted, 1);
    QCOMPARE(FPicture.size(), landscape);
    QVERIFY(IsInk(FPicture.pixel(70, 30)));
    QCOMPARE(FPicture.pixel(70, 60), kWhite);
}

// The board finishes and goes away; nothing is reported for the caller's error.
void TestDrawBoard::ErrorOfTheCallerIsDropped() {
    TAsDialog::ShowDrawBoard(QStringLiteral("Signature"), [](bool, const QImage&) {
        throw TException(QStringLiteral("caller failed"));
    });
    QTRY_VERIFY(F.Host() && F.Host()->isVisible());
    QPointer<TInternalAsDialogForm> board = F.Host();
    F.PressOk();
    QTRY_VERIFY(!board);
    // An error that got through would have been shown in a dialog of its own by now,
    // long before the board went.
    QVERIFY(!F.Host());
}

QTEST_MAIN(TestDrawBoard)
#include "test_draw_board.moc"
