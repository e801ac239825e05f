// The scanner's frame handling without its window: camera frames of every pixel format to
// pictures, and pictures of every symbology the scanner reads to text.

#include "scanner_frames.h"
#include "screens/barcode_decoder.h"
#include "screens/video_frame_image.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>

Q_DECLARE_METATYPE(QVideoFrameFormat::PixelFormat)

namespace {

using F = QVideoFrameFormat;

// Four colour fields and a grey ramp: what each pixel format must bring back.
QImage ColourChart() {
    QImage chart(64, 48, QImage::Format_RGB32);
    QPainter painter(&chart);
    painter.fillRect(0, 0, 32, 24, QColor(220, 30, 40));
    painter.fillRect(32, 0, 32, 24, QColor(30, 180, 60));
    painter.fillRect(0, 24, 32, 24, QColor(40, 60, 210));
    for (int x = 32; x < 64; ++x)
        painter.fillRect(x, 24, 1, 24, QColor::fromHsv(0, 0, (x - 32) * 8));
    return chart;
}

// The largest difference of any channel between the two pictures, skipping the pixels
// next to a colour edge (chroma is shared by pixel pairs or squares there).
int LargestDifference(const QImage& expected, const QImage& actual, bool colour) {
    int largest = 0;
    for (int y = 1; y < expected.height() - 1; ++y)
        for (int x = 1; x < expected.width() - 1; ++x) {
            if (y == 23 || y == 24 || x == 31 || x == 32)
                continue;
            const QRgb e = expected.pixel(x, y), a = actual.pixel(x, y);
            if (colour)
                largest =
                    std::max({largest, std::abs(qRed(e) - qRed(a)), std::abs(qGreen(e) - qGreen(a)),
                              std::abs(qBlue(e) - qBlue(a))});
            else
                largest = std::max(largest, std::abs(qGray(e) - qGray(a)));
        }
    return largest;
}

struct TSymbol {
    const char* Name;
    int Symbology;
    const char* Data;
    const char* Format;
    const char* Text;
};

const TSymbol Symbols[] = {
    {"Code 128", BARCODE_CODE128, "STK-128-0042", "Code128", "STK-128-0042"},
    {"Code 39", BARCODE_CODE39, "STIKORA39", "Code39", "STIKORA39"},
    {"Code 93", BARCODE_CODE93, "STIKORA93", "Code93", "STIKORA93"},
    {"EAN-8", BARCODE_EANX, "9638507", "EAN-8", "96385074"},
    {"EAN-13", BARCODE_EANX, "400638133393", "EAN-13", "4006381333931"},
    {"UPC-A", BARCODE_UPCA, "03600029145", "UPC-A", "036000291452"},
    {"UPC-E", BARCODE_UPCE, "0123456", "UPC-E", "01234565"},
    {"ITF", BARCODE_C25INTER, "12345678901234", "ITF", "12345678901234"},
    {"QR Code", BARCODE_QRCODE, "https://stikora.example/item/42", "QRCode",
     "https://stikora.example/item/42"},
    {"Data Matrix", BARCODE_DATAMATRIX, "STK-DM-0042", "DataMatrix", "STK-DM-0042"},
};

} // namespace

class TestScannerFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framesOfEveryPixelFormatBecomeTheirPicture_data();
    void framesOfEveryPixelFormatBecomeTheirPicture();
    void framesOfOddSizeKeepTheirSize_data();
    void framesOfOddSizeKeepTheirSize();
    void aFrameKeepsItsPicture();
    void framePicturesOwnTheirPixels_data();
    void framePicturesOwnTheirPixels();
    void framesWithoutPicturesGiveNone();
    void everySymbologyIsReadFromCameraFrames_data();
    void everySymbologyIsReadFromCameraFrames();
    void framesWithoutASymbolGiveNothing_data();
    void framesWithoutASymbolGiveNothing();
};

void TestScannerFrames::framesOfEveryPixelFormatBecomeTheirPicture_data() {
    QTest::addColumn<F::PixelFormat>("format");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("NV12") << F::Format_NV12 << true << 6;
    QTest::newRow("NV21") << F::Format_NV21 << true << 6;
    QTest::newRow("YUV420P") << F::Format_YUV420P << true << 6;
    QTest::newRow("YV12") << F::Format_YV12 << true << 6;
    QTest::newRow("YUYV") << F::Format_YUYV << true << 6;
    QTest::newRow("UYVY") << F::Format_UYVY << true << 6;
    QTest::newRow("XRGB8888") << F::Format_XRGB8888 << true << 0;
    QTest::newRow("ARGB8888") << F::Format_ARGB8888 << true << 0;
    QTest::newRow("ARGB8888, premultiplied") << F::Format_ARGB8888_Premultiplied << true << 0;
    QTest::newRow("BGRX8888") << F::Format_BGRX8888 << true << 0;
    QTest::newRow("BGRA8888") << F::Format_BGRA8888 << true << 0;
    QTest::newRow("BGRA8888, premultiplied") << F::Format_BGRA8888_Premultiplied << true << 0;
    QTest::newRow("RGBA8888") << F::Format_RGBA8888 << true << 0;
    QTest::newRow("ABGR8888") << F::Format_ABGR8888 << true << 0;
    QTest::newRow("RGBX8888") << F::Format_RGBX8888 << true << 0;
    QTest::newRow("XBGR8888") << F::Format_XBGR8888 << true << 0;
    QTest::newRow("Y8") << F::Format_Y8 << false << 3;
    QTest::newRow("JPEG") << F::Format_Jpeg << true << 12;
}

void TestScannerFrames::framesOfEveryPixelFormatBecomeTheirPicture() {
    QFETCH(F::PixelFormat, format);
    QFETCH(bool, colour);
    QFETCH(int, tolerance);
    const QImage chart = ColourChart();
    const QVideoFrame frame = FrameOf(chart, format);
    QVERIFY(frame.isValid());
    const QImage picture = VideoFrameImage(frame);
    QCOMPARE(picture.size(), chart.size());
    const int difference = LargestDifference(chart, picture, colour);
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

void TestScannerFrames::framesOfOddSizeKeepTheirSize_data() {
    QTest::addColumn<F::PixelFormat>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("NV12, 63 x 47") << F::Format_NV12 << QSize(63, 47);
    QTest::newRow("NV21, 63 x 48") << F::Format_NV21 << QSize(63, 48);
    QTest::newRow("YUV420P, 64 x 47") << F::Format_YUV420P << QSize(64, 47);
    QTest::newRow("YUYV, 63 x 47") << F::Format_YUYV << QSize(63, 47);
    QTest::newRow("UYVY, 63 x 48") << F::Format_UYVY << QSize(63, 48);
}

void TestScannerFrames::framesOfOddSizeKeepTheirSize() {
    QFETCH(F::PixelFormat, format);
    QFETCH(QSize, size);
    const QImage chart = ColourChart().copy(QRect(QPoint(0, 0), size));
    const QImage picture = VideoFrameImage(FrameOf(chart, format));
    QCOMPARE(picture.size(), size);
    const int difference = LargestDifference(chart, picture, true);
    QVERIFY2(difference <= 6, qPrintable(QString::number(difference)));
}

// The camera source turns each frame into its picture on the camera's thread so that the
// user-interface thread finds it made; that rests on the frame keeping its picture.
void TestScannerFrames::aFrameKeepsItsPicture() {
    const QVideoFrame frame = FrameOf(ColourChart(), F::Format_NV12);
    const QImage first = VideoFrameImage(frame);
    // The copy is the point: a queued signal passes the frame on as one.
    const QVideoFrame handedOver = frame; // NOLINT(performance-unnecessary-copy-initialization)
    QCOMPARE(VideoFrameImage(handedOver).cacheKey(), first.cacheKey());
}

// The scanner hands a frame's picture to the decode worker without copying it: the picture
// must own its pixels rather than look into the frame's buffer, which the camera reuses.
void TestScannerFrames::framePicturesOwnTheirPixels_data() {
    framesOfEveryPixelFormatBecomeTheirPicture_data();
}

void TestScannerFrames::framePicturesOwnTheirPixels() {
    QFETCH(F::PixelFormat, format);
    QVideoFrame frame = FrameOf(ColourChart(), format);
    const QImage picture = VideoFrameImage(frame);
    QVERIFY(frame.map(QVideoFrame::ReadOnly));
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const uchar* begin = frame.bits(plane);
        const uchar* end = begin + frame.mappedBytes(plane);
        QVERIFY(picture.constBits() + picture.sizeInBytes() <= begin || picture.constBits() >= end);
    }
    frame.unmap();
}

void TestScannerFrames::framesWithoutPicturesGiveNone() {
    QVERIFY(VideoFrameImage(QVideoFrame()).isNull());
    QVERIFY(VideoFrameImage(QVideoFrame(F(QSize(0, 0), F::Format_NV12))).isNull());
    QVERIFY(!VideoFrameOf(QImage()).isValid());
    QVERIFY(!DecodeBarcode(QImage()).Found());
    // A JPEG frame whose bytes are no JPEG.
    QVideoFrame garbage(F(QSize(32, 32), F::Format_Jpeg));
    QVERIFY(garbage.map(QVideoFrame::WriteOnly));
    std::memset(garbage.bits(0), 0x5a, std::size_t(garbage.mappedBytes(0)));
    garbage.unmap();
    QVERIFY(VideoFrameImage(garbage).isNull());
    // Qt 6.4 cannot even map a planar frame one row high; it is refused unmapped.
    QVERIFY(VideoFrameImage(QVideoFrame(F(QSize(2, 1), F::Format_YUV420P))).isNull());
    // Formats whose conversion in Qt 6.4 overruns its picture are not shown.
    for (const F::PixelFormat format :
         {F::Format_YUV422P, F::Format_IMC1, F::Format_P010, F::Format_AYUV, F::Format_YUV420P10})
        QVERIFY(VideoFrameImage(QVideoFrame(F(QSize(64, 48), format))).isNull());
}

void TestScannerFrames::everySymbologyIsReadFromCameraFrames_data() {
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<F::PixelFormat>("format");
    QTest::addColumn<QString>("symbology");
    QTest::addColumn<QString>("text");
    const QSize camera(640, 480);
    for (const TSymbol& s : Symbols) {
        const bool matrix = s.Symbology == BARCODE_QRCODE || s.Symbology == BARCODE_DATAMATRIX;
        const QImage symbol = SymbolPicture(s.Symbology, s.Data, matrix ? 6 : 3);
        QVERIFY2(!symbol.isNull(), s.Name);
        const QString format = QLatin1String(s.Format), text = QLatin1String(s.Text);
        auto row = [&](const char* how, const QImage& frame, F::PixelFormat pixels) {
            QTest::addRow("%s, %s", s.Name, how) << frame << pixels << format << text;
        };
        row("upright", InFrame(symbol, camera), F::Format_BGRX8888);
        row("turned 90", Rotated(InFrame(symbol, camera), 90), F::Format_NV12);
        if (matrix)
            row("turned 30", InFrame(Rotated(symbol, 30), camera), F::Format_NV12);
        row("blurred", Blurred(InFrame(symbol, camera)), F::Format_YUYV);
        // Grey 80 on grey 150; zxing-cpp's Data Matrix reader loses this symbol below about
        // 70 levels of difference.
        row("low contrast", LowContrast(InFrame(symbol, camera), 80, 150), F::Format_Jpeg);
        // Two pixels a module where the aiming line is: its Data Matrix detector searches
        // outwards from the centre of the frame.
        row("small in a large frame",
            InFrame(SymbolPicture(s.Symbology, s.Data, 2), QSize(1280, 720)), F::Format_NV12);
    }
}

void TestScannerFrames::everySymbologyIsReadFromCameraFrames() {
    QFETCH(QImage, frame);
    QFETCH(F::PixelFormat, format);
    QFETCH(QString, symbology);
    QFETCH(QString, text);
    const TDecodedBarcode read = DecodeBarcode(VideoFrameImage(FrameOf(frame, format)));
    QCOMPARE(read.Format, symbology);
    QCOMPARE(read.Text, text);
}

void TestScannerFrames::framesWithoutASymbolGiveNothing_data() {
    QTest::addColumn<QImage>("frame");
    QImage white(640, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    QTest::newRow("white") << white;
    QImage noise(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.bounded(2) ? 0xFFFFFFFF : 0xFF000000);
    QTest::newRow("noise") << noise;
    QImage words = white.copy();
    QPainter painter(&words);
    QFont font = painter.font();
    font.setPixelSize(40);
    painter.setFont(font);
    painter.drawText(words.rect(), Qt::AlignCenter, QStringLiteral("Shelf 12, no label"));
    painter.end();
    QTest::newRow("words") << words;
    // Bars with no symbology's start and stop patterns.
    QImage stripes = white.copy();
    QPainter bars(&stripes);
    for (int x = 100; x < 540; x += 9)
        bars.fillRect(x, 150, 4, 180, Qt::black);
    bars.end();
    QTest::newRow("stripes") << stripes;
}

void TestScannerFrames::framesWithoutASymbolGiveNothing() {
    QFETCH(QImage, frame);
    const TDecodedBarcode read = DecodeBarcode(VideoFrameImage(FrameOf(frame, F::Format_NV12)));
    QVERIFY2(!read.Found(), qPrintable(read.Format + QLatin1Char(' ') + read.Text));
    QCOMPARE(read.Text, QString());
}

QTEST_MAIN(TestScannerFrames)
#include "test_scanner_frames.moc"
