/*
 * Runs DitherPicture over computed and stored pictures and checks the result against golden PNGs,
 * against the encoders' own dot rule and against the share of dots a tone should give. The helpers
 * in the unnamed namespace supply the pictures and measure the results; the test class itself
 * holds no state. Each _data slot fills a table, and Qt Test runs the slot of the same name once
 * per row, where QFETCH reads the columns by name. Normal runs only read the fixtures, while
 * initTestCase can write a new set before the tests start.
 */
#include "printing/dithering.h"
#include "printing/grey_level.h"
#include "printing/raster.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// STIKORA_TEST_DATA must be a string literal, as it is joined to the path at compile time. The
// closing slash lets file names be appended directly.
const QString FixtureDir = QStringLiteral(STIKORA_TEST_DATA "/printing/dither/");

// Grey levels 0..255 left to right, 24 rows.
QImage Ramp() {
    // Grayscale8 holds one byte per pixel with the grey as its value, so x can be written straight
    // into the scan line.
    QImage ramp(256, 24, QImage::Format_Grayscale8);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < 256; ++x)
            ramp.scanLine(y)[x] = uchar(x);
    return ramp;
}

// The photo-like fixture as first made: smooth gradients, soft and hard edges, colours and
// a half-transparent patch. Only run when the fixtures are rewritten; the tests read the PNG.
QImage MakePhoto() {
    QImage photo(160, 120, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::white);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 160, 120);
    sky.setColorAt(0, QColor(250, 245, 235));
    sky.setColorAt(0.5, QColor(120, 150, 190));
    sky.setColorAt(1, QColor(20, 25, 40));
    p.fillRect(photo.rect(), sky);
    QRadialGradient sun(50, 40, 35);
    sun.setColorAt(0, QColor(255, 250, 220));
    // Alpha 0 at the rim makes the sun fade into the sky, the soft edge of the picture.
    sun.setColorAt(1, QColor(255, 200, 80, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(50, 40), 35, 35);
    p.setBrush(QColor(60, 110, 40));
    // Reaches to x = 180 and y = 140, so the 160x120 picture cuts it off at the right and the
    // bottom.
    p.drawEllipse(QRectF(70, 70, 110, 70));
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(20, 80, 30, 25));
    // Alpha 110 of 255 covers about 43 percent, so the gradient below still shows through, only
    // darker.
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(QRectF(95, 15, 40, 30));
    // Painting has to end before the image is returned; otherwise the painter would still be
    // active on it when the return value is formed.
    p.end();
    return photo;
}

// A missing or unreadable file gives a null image and no error, so tests that use it should check
// isNull() for a clear message.
QImage Photo() {
    QImage photo(FixtureDir + QStringLiteral("photo.png"));
    return photo;
}

// Any name other than "ramp" gives the photo, a misspelt one included.
QImage Picture(const QString& name) {
    return name == QLatin1String("ramp") ? Ramp() : Photo();
}

// The photo with Atkinson gives photo_atkinson.png. initTestCase builds the same names when it
// writes the fixtures, so the two must change together.
QString GoldenPath(const QString& picture, TDitherMethod method) {
    return FixtureDir + picture + QLatin1Char('_') + QLatin1String(DitherMethodInfo(method).Key) +
           QStringLiteral(".png");
}

// The share of pixels that are dots.
double Darkness(const QImage& dithered) {
    // Reads one byte per pixel, so the picture must be 8-bit grey as DitherPicture returns it. The
    // result runs from 0 for white to 1 for black; an empty picture would give 0 / 0, a NaN that
    // fails the comparisons made with it.
    qint64 dots = 0;
    for (int y = 0; y < dithered.height(); ++y)
        for (int x = 0; x < dithered.width(); ++x)
            dots += dithered.constScanLine(y)[x] == 0 ? 1 : 0;
    return double(dots) / (double(dithered.width()) * dithered.height());
}

// For an 8-bit image fill() stores the number itself as the pixel. With 16384 pixels a single dot
// weighs under 0.01 percent, so the share of dots can be measured finely.
QImage Flat(int level) {
    QImage flat(128, 128, QImage::Format_Grayscale8);
    flat.fill(level);
    return flat;
}

} // namespace

// Lets addColumn and QFETCH carry the enum in a table. The macro has to stand outside any
// namespace and ahead of the first use.
Q_DECLARE_METATYPE(TDitherMethod)

class TestDithering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void methodKeys_data();
    void methodKeys();
    void thresholdIsTheEncodersRule_data();
    void thresholdIsTheEncodersRule();
    void matchesGolden_data();
    void matchesGolden();
    void flatGreyKeepsItsDarkness_data();
    void flatGreyKeepsItsDarkness();
    void brightnessMovesDarkness_data();
    void brightnessMovesDarkness();
    void onlyBlackAndWhite_data();
    void onlyBlackAndWhite();
};

// STIKORA_DITHER_FIXTURES=<dir> writes the photo and every golden picture there, and the
// results under /tmp/shots-dither/ to look at.
void TestDithering::initTestCase() {
    // Unset and empty look the same here, and both leave the fixtures alone.
    const QByteArray dir = qgetenv("STIKORA_DITHER_FIXTURES");
    if (dir.isEmpty())
        return;
    const QString out = QString::fromLocal8Bit(dir) + QLatin1Char('/');
    QDir().mkpath(out);
    QDir().mkpath(QStringLiteral("/tmp/shots-dither"));
    // The photo was filled with opaque white first, so dropping the alpha channel loses nothing.
    // The goldens are made from the same RGB values that the lossless PNG gives back later.
    const QImage photo = MakePhoto().convertToFormat(QImage::Format_RGB32);
    QVERIFY(photo.save(out + QStringLiteral("photo.png")));
    for (const QString& name : {QStringLiteral("ramp"), QStringLiteral("photo")}) {
        // Uses the photo just made, not Photo(), which would read the copy already in FixtureDir.
        // The tests that follow still read FixtureDir, so pictures written to another directory do
        // not affect them.
        const QImage picture = name == QLatin1String("ramp") ? Ramp() : photo;
        for (const TDitherMethodInfo& info : DitherMethods()) {
            // One bit per pixel is enough because the result holds only 0 and 255, which
            // onlyBlackAndWhite checks; matchesGolden turns it back into 8-bit grey.
            const QImage result =
                DitherPicture(picture, info.Method).convertToFormat(QImage::Format_Mono);
            const QString file =
                name + QLatin1Char('_') + QLatin1String(info.Key) + QStringLiteral(".png");
            QVERIFY(result.save(out + file));
            // Plain scaling without smoothing turns each dot into a 3x3 block, so the pattern
            // stays sharp to the eye.
            QVERIFY(
                result.scaled(result.size() * 3).save(QStringLiteral("/tmp/shots-dither/") + file));
        }
    }
}

void TestDithering::methodKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("method"); // -1: none
    QTest::addColumn<QString>("caption");
    QTest::newRow("threshold") << "threshold" << int(TDitherMethod::dmThreshold) << "Threshold";
    QTest::newRow("floyd-steinberg")
        << "floyd-steinberg" << int(TDitherMethod::dmFloydSteinberg) << "Floyd-Steinberg";
    QTest::newRow("atkinson") << "atkinson" << int(TDitherMethod::dmAtkinson) << "Atkinson";
    QTest::newRow("ordered") << "ordered" << int(TDitherMethod::dmOrdered) << "Ordered";
    // Differs from the key only in its capitals, so this row also pins down that the lookup is
    // case-sensitive.
    QTest::newRow("caption is not a key") << "Floyd-Steinberg" << -1 << "";
    QTest::newRow("unknown") << "random" << -1 << "";
    QTest::newRow("empty") << "" << -1 << "";
}

void TestDithering::methodKeys() {
    QFETCH(QString, key);
    QFETCH(int, method);
    QFETCH(QString, caption);
    const std::optional<TDitherMethod> found = DitherMethodFromKey(key);
    // Returns here because an empty optional must not be dereferenced below.
    if (method < 0) {
        QVERIFY(!found.has_value());
        return;
    }
    QVERIFY(found.has_value());
    QCOMPARE(int(*found), method);
    const TDitherMethodInfo& info = DitherMethodInfo(*found);
    QCOMPARE(QLatin1String(info.Key), key);
    QCOMPARE(QLatin1String(info.Caption), caption);
    // The enum value doubles as the index into DitherMethods(), so reordering either one alone
    // breaks this.
    QCOMPARE(int(DitherMethods()[std::size_t(method)].Method), method);
}

void TestDithering::thresholdIsTheEncodersRule_data() {
    QTest::addColumn<QImage>("picture");
    QImage greys(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        greys.setPixel(x, 0, qRgb(x, x, x));
    QTest::newRow("every grey level") << greys;
    // Colours whose levels sit on both sides of 127, some exactly at it.
    const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
                            qRgb(255, 255, 0),   qRgb(0, 255, 255),   qRgb(255, 0, 255),
                            qRgb(127, 127, 127), qRgb(126, 127, 128), qRgb(200, 100, 50),
                            qRgb(50, 150, 200),  qRgb(10, 200, 90),   qRgb(230, 60, 170),
                            qRgb(128, 126, 127), qRgb(255, 100, 1),   qRgb(1, 160, 254)};
    QImage colourful(int(std::size(colours)), 1, QImage::Format_RGB32);
    for (int x = 0; x < colourful.width(); ++x)
        colourful.setPixel(x, 0, colours[x]);
    QTest::newRow("colours") << colourful;
    // Covers each pair of red and green once, with a blue that jumps about: x = 100, y = 50 gives
    // 1350 % 256 = 70.
    QImage all(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            all.setPixel(x, y, qRgb(x, y, (x * 7 + y * 13) % 256));
    QTest::newRow("colour plane") << all;
}

// A dot exactly where the encoders would print one, and the encoders print the result the same.
void TestDithering::thresholdIsTheEncodersRule() {
    QFETCH(QImage, picture);
    const QImage result = DitherPicture(picture, TDitherMethod::dmThreshold);
    // With the print width equal to the picture's width the scale is 1, so there is one dot for
    // each pixel and the indexes line up.
    const TBitmapDataEx original = BitmapToDots(picture, picture.width());
    const TBitmapDataEx again = BitmapToDots(result, result.width());
    QCOMPARE(result.size(), picture.size());
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            const bool dot = GreyLevel(quint8(qRed(p)), quint8(qGreen(p)), quint8(qBlue(p))) < 127;
            // Dots is row by row: x = 5, y = 2 in a picture 256 wide is entry 517.
            const std::size_t i = std::size_t(y) * std::size_t(picture.width()) + std::size_t(x);
            // Three answers must match the rule: the dithered pixel, the encoders' dots for the
            // source, and their dots for the dithered picture.
            if ((result.pixel(x, y) == qRgb(0, 0, 0)) != dot || original.Dots[i] != dot ||
                again.Dots[i] != dot) {
                // Only the first four mismatches are printed, but all are counted; the colour
                // plane alone has 65536 pixels and could flood the log.
                if (++mismatches < 5)
                    qWarning("pixel %d,%d (%06x)", x, y, p & 0xffffff);
            }
        }
    QCOMPARE(mismatches, 0);
}

void TestDithering::matchesGolden_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<TDitherMethod>("method");
    for (const QString& name : {QStringLiteral("ramp"), QStringLiteral("photo")})
        for (const TDitherMethodInfo& info : DitherMethods())
            QTest::addRow("%s %s", qPrintable(name), info.Key) << name << info.Method;
}

void TestDithering::matchesGolden() {
    QFETCH(QString, picture);
    QFETCH(TDitherMethod, method);
    const QImage source = Picture(picture);
    QVERIFY(!source.isNull());
    const QImage golden(GoldenPath(picture, method));
    // A missing golden loads as a null image; caught here, the message names the path instead of
    // reporting a difference.
    QVERIFY2(!golden.isNull(), qPrintable(GoldenPath(picture, method)));
    const QImage result = DitherPicture(source, method);
    // QImage equality also compares the format, so the one-bit golden is converted first. There is
    // no tolerance: a single changed dot fails.
    QCOMPARE(result, golden.convertToFormat(QImage::Format_Grayscale8));
}

void TestDithering::flatGreyKeepsItsDarkness_data() {
    QTest::addColumn<TDitherMethod>("method");
    QTest::addColumn<int>("level");
    // Fifteen levels for each method. Threshold has no rows, since it turns a flat grey into all
    // dots or none and cannot keep its tone.
    for (const TDitherMethod method : {TDitherMethod::dmFloydSteinberg, TDitherMethod::dmOrdered})
        for (int level = 16; level <= 240; level += 16)
            QTest::addRow("%s %d", DitherMethodInfo(method).Key, level) << method << level;
    // Atkinson drops a quarter of every error, which clips the far ends to white and black
    // (see the header); in the middle it keeps the tone.
    for (int level = 80; level <= 176; level += 16)
        QTest::addRow("atkinson %d", level) << TDitherMethod::dmAtkinson << level;
}

// A flat grey comes out with as many dots as its darkness asks for, within 5 points.
void TestDithering::flatGreyKeepsItsDarkness() {
    QFETCH(TDitherMethod, method);
    QFETCH(int, level);
    const double darkness = Darkness(DitherPicture(Flat(level), method));
    // Level 64 asks for 191 / 255, about 0.749, so shares from about 0.699 to 0.799 pass.
    const double wanted = (255.0 - level) / 255.0;
    QVERIFY2(std::abs(darkness - wanted) <= 0.05,
             qPrintable(QStringLiteral("%1 dots for %2").arg(darkness).arg(wanted)));
}

void TestDithering::brightnessMovesDarkness_data() {
    QTest::addColumn<TDitherMethod>("method");
    QTest::addColumn<QString>("picture");
    for (const QString& name : {QStringLiteral("ramp"), QStringLiteral("photo")})
        for (const TDitherMethodInfo& info : DitherMethods())
            QTest::addRow("%s %s", qPrintable(name), info.Key) << info.Method << name;
}

// Brighter means fewer dots, darker more; beyond +-100 nothing changes any more.
void TestDithering::brightnessMovesDarkness() {
    QFETCH(TDitherMethod, method);
    QFETCH(QString, picture);
    const QImage source = Picture(picture);
    const double darker = Darkness(DitherPicture(source, method, -40));
    const double normal = Darkness(DitherPicture(source, method, 0));
    const double lighter = Darkness(DitherPicture(source, method, 40));
    // Each step of 40 must move the share by more than 5 points, so a barely visible change does
    // not pass.
    QVERIFY2(darker > normal + 0.05 && normal > lighter + 0.05,
             qPrintable(QStringLiteral("%1 %2 %3").arg(darker).arg(normal).arg(lighter)));
    // 250 and 100 must give identical pictures, not just equal shares, which shows the value is
    // limited before it is applied.
    QCOMPARE(DitherPicture(source, method, 250), DitherPicture(source, method, 100));
    QCOMPARE(DitherPicture(source, method, -250), DitherPicture(source, method, -100));
    // Shows that the range does not already end at -40; here any further darkening is enough.
    QVERIFY(Darkness(DitherPicture(source, method, -100)) > darker);
}

void TestDithering::onlyBlackAndWhite_data() {
    QTest::addColumn<TDitherMethod>("method");
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("dots"); // -1: any number
    QImage clear(40, 30, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    QImage halfBlack(40, 32, QImage::Format_ARGB32);
    halfBlack.fill(qRgba(0, 0, 0, 128));
    // Its bytes are palette indexes, not greys, so a method that read them without converting the
    // picture would give wrong dots.
    QImage indexed = Photo().convertToFormat(QImage::Format_Indexed8);
    for (const TDitherMethodInfo& info : DitherMethods()) {
        QTest::addRow("%s photo", info.Key) << info.Method << Photo() << -1;
        QTest::addRow("%s indexed photo", info.Key) << info.Method << indexed << -1;
        // A single row of 37 pixels: the width is no multiple of 4 or 8, so scan lines carry
        // padding, and error diffusion has no row below to pass anything to.
        QTest::addRow("%s odd size", info.Key) << info.Method << Photo().copy(3, 5, 37, 1) << -1;
        // Transparent pixels lie on white paper, not on black.
        QTest::addRow("%s transparent black", info.Key) << info.Method << clear << 0;
    }
    // Black at half cover is the grey 127 on paper: no dot by the encoders' rule.
    QTest::addRow("threshold half-covered black") << TDitherMethod::dmThreshold << halfBlack << 0;
    // The picture has 40 * 32 = 1280 pixels and half of them must be dots, 640 exactly, with none
    // of the leeway that flatGreyKeepsItsDarkness allows.
    QTest::addRow("ordered half-covered black")
        << TDitherMethod::dmOrdered << halfBlack << 32 * 40 * 32 / 64;
}

// The result has the picture's size and only dots and paper, which the encoders print as is.
void TestDithering::onlyBlackAndWhite() {
    QFETCH(TDitherMethod, method);
    QFETCH(QImage, picture);
    QFETCH(int, dots);
    QVERIFY(!picture.isNull());
    const QImage result = DitherPicture(picture, method);
    // Checked before the loop, which reads the scan lines as one byte per pixel.
    QCOMPARE(result.format(), QImage::Format_Grayscale8);
    QCOMPARE(result.size(), picture.size());
    const TBitmapDataEx printed = BitmapToDots(result, result.width());
    int count = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const uchar v = result.constScanLine(y)[x];
            QVERIFY2(v == 0 || v == 255,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(v).arg(x).arg(y)));
            // The encoders must see a dot exactly where the byte is 0, so the result passes
            // through them unchanged.
            QCOMPARE(
                bool(printed.Dots[std::size_t(y) * std::size_t(result.width()) + std::size_t(x)]),
                v == 0);
            count += v == 0 ? 1 : 0;
        }
    // Photo rows carry -1 because their count depends on the method; matchesGolden covers those
    // dots one by one.
    if (dots >= 0)
        QCOMPARE(count, dots);
}

// Drawing shapes on a QImage needs no GUI application, so even rewriting the fixtures works
// without a display.
QTEST_GUILESS_MAIN(TestDithering)
#include "test_dithering.moc"
