/*
 * Drives a button control through its setters and through simulated mouse, key and focus events,
 * then checks what it draws and reports. PixelAt renders a widget and reads one pixel,
 * CaptionColor reads the caption's palette, and SavePicture writes the drawing to a temporary
 * folder shared by the whole run. Tests that look at the face set the colours first and the style
 * last, because a new back colour shows only when the style is next applied. Mouse tests press and
 * release separately where the state in between matters.
 */
#include "dialogs/controls/as_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Colours are written as 0xAARRGGBB. The alpha byte must be FF, because the pixels and palette
// colours they are compared with include it.
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Grabbing renders the widget together with its children, even if it was never shown. The point is
// read in image pixels, which match widget coordinates at a device pixel ratio of 1.
QRgb PixelAt(QWidget* widget, QPoint point) {
    return widget->grab().toImage().pixel(point);
}

// The middle of the face, away from the caption and the glyph.
QPoint FacePoint(QWidget* widget) {
    // For a button 120 wide this is (108, 10).
    return {widget->width() - 12, 10};
}

// Finds the caption label by its object name "FText", which the control therefore has to keep. The
// colour comes from the label's palette, not from drawn pixels, so smoothed letter edges cannot
// disturb the comparison.
QRgb CaptionColor(TAsButton* button) {
    auto* text = button->findChild<QLabel*>(QStringLiteral("FText"));
    return text->palette().color(QPalette::WindowText).rgba();
}

// The drawn button is written out as a PNG, into a folder of the test's own that goes with it.
void SavePicture(QWidget* widget, const QString& name) {
    // Being static, the folder is made on the first call and removed with its contents when the
    // program ends, so all pictures of one run share it.
    static const QTemporaryDir folder;
    // A failed QVERIFY marks the running test as failed but returns only from this helper; the
    // test itself goes on.
    QVERIFY(folder.isValid());
    QVERIFY(widget->grab().save(folder.filePath(name + QStringLiteral(".png"))));
}
} // namespace

// Each test builds its own button, so no style, glyph or pressed state carries over from one to
// the next.
class TTestAsButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void UntouchedButtonHasTransparentFaceAndWhiteCaption();
    void StylesDrawFaceOutlineAndLine_data();
    void StylesDrawFaceOutlineAndLine();
    void SwitchingStrokeToSolid();
    void BackColorWaitsForNextStyle();
    void PressEffectsShowAndRelease_data();
    void PressEffectsShowAndRelease();
    void ReverseStyleCaptionOnLightSolid();
    void ClickEmitsOnRelease();
    void HeldKeyPressesOnce_data();
    void HeldKeyPressesOnce();
    void LongTapCallsHandlerAndNoClick();
    void GlyphPositions_data();
    void GlyphPositions();
    void ImageIndexOutOfRangeHidesGlyph();
    void GlyphOverTextSitsTopLeftAndFalseRealignsLeft();
    void LoadImageWithoutPictureChangesNothing();
    void InvertGlyphInvertsPicture();
    void KeyboardFocusIsMarkedAroundTheFace_data();
    void KeyboardFocusIsMarkedAroundTheFace();
};

void TTestAsButton::UntouchedButtonHasTransparentFaceAndWhiteCaption() {
    QWidget host;
    host.resize(60, 60);
    QPalette palette = host.palette();
    // Red appears in none of the button's expected colours, so finding it at the button's centre
    // proves that the host is seen through it.
    palette.setColor(QPalette::Window, Qt::red);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto* button = new TAsButton(&host);
    QCOMPARE(button->size(), QSize(48, 48));
    QCOMPARE(CaptionColor(button), kWhite);
    // The host shows through the face.
    QCOMPARE(PixelAt(&host, {24, 24}), QRgb(0xFFFF0000));
}

void TTestAsButton::StylesDrawFaceOutlineAndLine_data() {
    QTest::addColumn<TAsButtonStyle>("style");
    QTest::addColumn<QRgb>("face");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("line");
    QTest::addColumn<QRgb>("caption");
    // The dark caption belongs to the styles with a white face; only the solid style, with its
    // blue face, gets the white one.
    QTest::newRow("bsNone") << TAsButtonStyle::bsNone << kWhite << false << false
                            << QRgb(0xFF303030);
    QTest::newRow("bsStroke") << TAsButtonStyle::bsStroke << kWhite << true << false
                              << QRgb(0xFF303030);
    QTest::newRow("bsSolid") << TAsButtonStyle::bsSolid << kBlue << false << false << kWhite;
    QTest::newRow("bsLine") << TAsButtonStyle::bsLine << kWhite << false << true
                            << QRgb(0xFF303030);
}

void TTestAsButton::StylesDrawFaceOutlineAndLine() {
    QFETCH(TAsButtonStyle, style);
    QFETCH(QRgb, face);
    QFETCH(bool, outline);
    QFETCH(bool, line);
    QFETCH(QRgb, caption);
    TAsButton button;
    button.resize(120, 48);
    button.SetText(QStringLiteral("OK"));
    // Both colours are set before the style, which is what brings the back colour onto the face.
    button.SetBackColor(kWhite);
    button.SetColor(kBlue);
    button.SetThemeStyle(style);
    QCOMPARE(PixelAt(&button, FacePoint(&button)), face);
    QCOMPARE(CaptionColor(&button), caption);
    // Left edge of the face, half-way down: the outline's column.
    const QRgb edge = PixelAt(&button, {4, 24});
    // The edge pixel may be a blend of outline and face, so it only has to be clearly blue. Plain
    // white has equal red and blue and fails the check; pure blue passes with 255 against 40.
    if (outline)
        QVERIFY2(qBlue(edge) > qRed(edge) + 40, "outline is blue");
    else
        QCOMPARE(edge, face);
    // Bottom edge of the face, away from the rounded corners.
    QCOMPARE(button.LineVisible(), line);
    // On the blue solid face this pixel is blue with or without a line, so it would prove nothing
    // there.
    if (face != kBlue)
        QCOMPARE(PixelAt(&button, {60, 48 - 5}) == kBlue, line);
    SavePicture(&button, QString::fromLatin1(QTest::currentDataTag()));
}

void TTestAsButton::SwitchingStrokeToSolid() {
    TAsButton button;
    button.resize(120, 48);
    button.SetColor(kBlue);
    button.SetBackColor(kWhite);
    // The same button goes through two styles in a row, to show that the second leaves nothing of
    // the first behind: neither its face, its caption colour nor its outline.
    button.SetThemeStyle(TAsButtonStyle::bsStroke);
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kWhite);
    QCOMPARE(CaptionColor(&button), QRgb(0xFF303030));
    button.SetThemeStyle(TAsButtonStyle::bsSolid);
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kBlue);
    QCOMPARE(CaptionColor(&button), kWhite);
    QVERIFY(!button.StrokeVisible());
}

void TTestAsButton::BackColorWaitsForNextStyle() {
    TAsButton button;
    button.resize(120, 48);
    button.SetThemeStyle(TAsButtonStyle::bsNone);
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kWhite);
    // The new colour is only stored for now, so the next check still finds the old white face.
    button.SetBackColor(0xFF00FF00);
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kWhite);
    // A click applies the style again, and that is when the stored green reaches the face.
    QTest::mouseClick(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(PixelAt(&button, FacePoint(&button)), QRgb(0xFF00FF00));
}

void TTestAsButton::PressEffectsShowAndRelease_data() {
    QTest::addColumn<TAsPressEffect>("effect");
    QTest::addColumn<QPoint>("probe");
    // Each probe lies where its effect draws: the shadow below the face, the glow above it, the
    // inner glow just inside its top edge, and the reversed style on the face itself.
    QTest::newRow("peShadow") << TAsPressEffect::peShadow << QPoint(60, 45);
    QTest::newRow("peGlow") << TAsPressEffect::peGlow << QPoint(60, 1);
    QTest::newRow("peInnerGlow") << TAsPressEffect::peInnerGlow << QPoint(60, 5);
    QTest::newRow("peReverseStyle") << TAsPressEffect::peReverseStyle << QPoint(60, 10);
}

void TTestAsButton::PressEffectsShowAndRelease() {
    QFETCH(TAsPressEffect, effect);
    QFETCH(QPoint, probe);
    TAsButton button;
    button.resize(120, 48);
    button.SetText(QStringLiteral("Print"));
    button.SetPressEffect(effect);
    button.SetColor(kBlue);
    button.SetThemeStyle(TAsButtonStyle::bsSolid);
    // Taken after the style is applied, as this is the look that the release must bring back
    // exactly.
    const QRgb before = PixelAt(&button, probe);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 24});
    QVERIFY(button.IsPressed());
    // This proves only that the pixel changes, not to which colour; the reversed colours have a
    // test of their own.
    QVERIFY2(PixelAt(&button, probe) != before, "press changes the look");
    SavePicture(&button, QStringLiteral("pressed_") + QString::fromLatin1(QTest::currentDataTag()));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(PixelAt(&button, probe), before);
    QCOMPARE(CaptionColor(&button), kWhite);
}

void TTestAsButton::ReverseStyleCaptionOnLightSolid() {
    TAsButton button;
    button.resize(120, 48);
    button.SetPressEffect(TAsPressEffect::peReverseStyle);
    button.SetColor(kBlue);
    button.SetThemeStyle(TAsButtonStyle::bsSolid);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kWhite);
    // While pressed, face and caption swap: the blue goes to the caption and the face turns white.
    QCOMPARE(CaptionColor(&button), kBlue);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 24});
    // Yellow would hardly show on a white face, so for this light colour the pressed caption is
    // black instead.
    button.SetColor(kYellow);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(CaptionColor(&button), QRgb(0xFF000000));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(PixelAt(&button, FacePoint(&button)), kYellow);
}

void TTestAsButton::ClickEmitsOnRelease() {
    TAsButton button;
    button.resize(120, 48);
    QSignalSpy clicked(&button, &TAsButton::Clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 24});
    // Nothing may be reported while the button is still down, since a long tap can yet turn the
    // press into something else.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(clicked.count(), 1);
}

void TTestAsButton::HeldKeyPressesOnce_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// Enter or Space on a focused button presses it once, however long it is held.
void TTestAsButton::HeldKeyPressesOnce() {
    QFETCH(int, key);
    TAsButton button;
    QSignalSpy clicked(&button, &TAsButton::Clicked);
    // The event is sent straight to the button, so the test needs neither a visible window nor the
    // focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    // No key release has been sent yet: unlike the mouse, a key clicks as soon as it goes down.
    QCOMPARE(clicked.count(), 1);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, as the system sends it while a key
        // is held. Without it, each one would look like a new press.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&button, &repeat);
    }
    QCOMPARE(clicked.count(), 1);
}

void TTestAsButton::LongTapCallsHandlerAndNoClick() {
    TAsButton button;
    button.resize(120, 48);
    button.SetColor(kBlue);
    button.SetThemeStyle(TAsButtonStyle::bsSolid);
    TAsButton* received = nullptr;
    button.SetOnLongTap([&](TAsButton* sender) { received = sender; });
    QSignalSpy clicked(&button, &TAsButton::Clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, {60, 24});
    // Keeps the event loop running until the handler has been called with this button, or fails
    // after the macro's time limit. A plain comparison would run before the long-tap delay is
    // over.
    QTRY_COMPARE(received, &button);
    // The button has already let go by itself, although the mouse is still down; that is why the
    // release below gives no click.
    QVERIFY(!button.IsPressed());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {60, 24});
    QCOMPARE(clicked.count(), 0);
}

void TTestAsButton::GlyphPositions_data() {
    QTest::addColumn<TAsGlyphPosition>("position");
    QTest::addColumn<QRect>("area");
    // The button is 120 by 64 with a margin of 2, and the glyph strip is 28 deep. At the right it
    // starts at 120 - 2 - 28 = 90, at the bottom at 64 - 2 - 28 = 34; the other side fills the
    // rest, 60 high or 116 wide.
    QTest::newRow("gpLeft") << TAsGlyphPosition::gpLeft << QRect(2, 2, 28, 60);
    QTest::newRow("gpTop") << TAsGlyphPosition::gpTop << QRect(2, 2, 116, 28);
    QTest::newRow("gpRight") << TAsGlyphPosition::gpRight << QRect(90, 2, 28, 60);
    QTest::newRow("gpBottom") << TAsGlyphPosition::gpBottom << QRect(2, 34, 116, 28);
}

void TTestAsButton::GlyphPositions() {
    QFETCH(TAsGlyphPosition, position);
    QFETCH(QRect, area);
    TAsButton button;
    button.resize(120, 64);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // Without a picture the glyph control is hidden; setting one makes it visible.
    QVERIFY(button.GlyphControl()->isHidden());
    button.SetGlyph(red);
    button.SetGlyphPosition(position);
    QVERIFY(!button.GlyphControl()->isHidden());
    QCOMPARE(button.GlyphControl()->geometry(), area);
    QCOMPARE(PixelAt(&button, area.center()), QRgb(0xFFFF0000));
}

void TTestAsButton::ImageIndexOutOfRangeHidesGlyph() {
    TAsButton button;
    // The pixmaps are never filled, which does no harm here because only the visibility of the
    // glyph is checked. Valid indexes are 0 to 2.
    const QList<QPixmap> images{QPixmap(8, 8), QPixmap(8, 8), QPixmap(8, 8)};
    button.SetImages(&images);
    button.SetImageIndex(1);
    QVERIFY(!button.GlyphControl()->isHidden());
    button.SetImageIndex(5);
    QVERIFY(button.GlyphControl()->isHidden());
}

void TTestAsButton::GlyphOverTextSitsTopLeftAndFalseRealignsLeft() {
    TAsButton button;
    button.resize(120, 64);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button.SetGlyph(red);
    // Starts at the right, so that the left position found at the end must come from switching the
    // overlay off and cannot be a leftover.
    button.SetGlyphPosition(TAsGlyphPosition::gpRight);
    button.SetGlyphOverText(true);
    QCOMPARE(button.GlyphControl()->geometry(), QRect(2, 2, 28, 60));
    button.SetGlyphOverText(false);
    // Switching off does not bring back gpRight, the position from before; a caller who wants that
    // has to set it again.
    QCOMPARE(button.GlyphPosition(), TAsGlyphPosition::gpLeft);
    QCOMPARE(button.GlyphControl()->geometry(), QRect(2, 2, 28, 60));
}

void TTestAsButton::LoadImageWithoutPictureChangesNothing() {
    TAsButton button;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button.LoadImage(&red);
    QVERIFY(!button.GlyphControl()->isHidden());
    // A null pointer means that there is no picture to load, and the present glyph stays.
    button.LoadImage(nullptr);
    QVERIFY(!button.GlyphControl()->isHidden());
    // Removing the glyph takes an empty pixmap through SetGlyph instead.
    button.SetGlyph(QPixmap());
    QVERIFY(button.GlyphControl()->isHidden());
}

void TTestAsButton::InvertGlyphInvertsPicture() {
    TAsButton button;
    button.resize(120, 48);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button.SetGlyph(red);
    const QPoint centre = button.GlyphControl()->geometry().center();
    QCOMPARE(PixelAt(&button, centre), QRgb(0xFFFF0000));
    button.SetInvertGlyph(true);
    // Each colour channel is turned to 255 minus its value and the alpha stays: red FF0000 becomes
    // 00FFFF.
    QCOMPARE(PixelAt(&button, centre), QRgb(0xFF00FFFF));
}

void TTestAsButton::KeyboardFocusIsMarkedAroundTheFace_data() {
    QTest::addColumn<TAsButtonStyle>("style");
    QTest::addColumn<QRgb>("back");
    QTest::newRow("outline on white") << TAsButtonStyle::bsStroke << kWhite;
    QTest::newRow("solid on white") << TAsButtonStyle::bsSolid << kWhite;
    QTest::newRow("outline on the dark box") << TAsButtonStyle::bsStroke << QRgb(0xFF2B3840);
    QTest::newRow("solid on the dark box") << TAsButtonStyle::bsSolid << QRgb(0xFF2B3840);
}

// A button that holds the keyboard focus shows a ring around its face, away from the
// face's own outline, that stands out from what the button sits on; it goes with the focus.
void TTestAsButton::KeyboardFocusIsMarkedAroundTheFace() {
    QFETCH(TAsButtonStyle, style);
    QFETCH(QRgb, back);
    QWidget host;
    host.resize(160, 80);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(back));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    // This second button gives the focus somewhere else to be, so that the pictures before and
    // after differ by the focus of the tested button.
    auto* other = new TAsButton(&host);
    other->setGeometry(0, 0, 10, 10);
    auto* button = new TAsButton(&host);
    button->setGeometry(20, 16, 120, 48);
    button->SetBackColor(back);
    button->SetColor(0xFF4682B4);
    button->SetThemeStyle(style);
    button->SetText(QStringLiteral("Print"));
    host.show();
    host.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // it moves the focus.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    // The host is grabbed rather than the button, so the picture includes the background behind
    // the margin, and the points below are in host coordinates.
    const QImage before = host.grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const QImage focused = host.grab().toImage();
    // The ring runs in the margin outside the face: half-way down its left and right
    // edges and along the middle of its top edge.
    auto apart = [](QRgb a, QRgb b) {
        // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
        // against white. White against the face colour 4682B4 gives 185 + 125 + 75 = 385.
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    };
    // With the button at (20, 16) these are (21, 40), (138, 40) and (80, 17), each one pixel in
    // from the button's outer edge.
    const QPoint probes[] = {{button->x() + 1, button->y() + 24},
                             {button->x() + 118, button->y() + 24},
                             {button->x() + 60, button->y() + 1}};
    for (const QPoint probe : probes) {
        // First makes sure that the margin is plain background without the focus, so what is found
        // there afterwards can only be the ring.
        QCOMPARE(before.pixel(probe), back);
        QVERIFY2(apart(focused.pixel(probe), back) > 150,
                 qPrintable(QStringLiteral("%1,%2: %3")
                                .arg(probe.x())
                                .arg(probe.y())
                                .arg(focused.pixel(probe), 8, 16)));
    }
    // The face itself is as it was.
    const QPoint face(button->x() + 110, button->y() + 12);
    QCOMPARE(focused.pixel(face), before.pixel(face));
    SavePicture(&host, QStringLiteral("focused ") + QString::fromLatin1(QTest::currentDataTag()));
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!button->hasFocus());
    QCOMPARE(host.grab().toImage().pixel(probes[0]), back);
}

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TTestAsButton)
#include "test_as_button.moc"
