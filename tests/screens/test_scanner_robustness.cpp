// Thousands of random and malformed frames through the scanner window's frame handling:
// every pixel format QtMultimedia knows, zero and odd sizes (odd plane strides), planes
// filled only in part, random bytes, and JPEG streams cut short or corrupted. Meant for
// the sanitizer build: nothing may crash, leak or read outside a buffer, and the window
// keeps working afterwards.

#include "scanner_frames.h"
#include "screens/as_barcode_scanner_form.h"
#include "screens/picture_frame_source.h"
#include "screens/scanner_picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

using F = QVideoFrameFormat;

QByteArray JpegOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 80);
    return bytes;
}

// A frame of a random format and size whose planes hold random bytes, part of a JPEG
// stream, or nothing past a random point.
QVideoFrame RandomFrame(QRandomGenerator& random, const QByteArray& jpeg) {
    const auto format = F::PixelFormat(random.bounded(int(F::NPixelFormats)));
    const int sizes[] = {0, 1, 2, 3, 17, 63, 64, 101, 320, 641};
    const QSize size(sizes[random.bounded(10)], sizes[random.bounded(10)]);
    QVideoFrame frame(F(size, format));
    // Qt 6.4 divides by zero mapping a planar 4:2:0 frame one row high; such a frame is
    // still handed over, unwritten.
    const bool planar =
        format == F::Format_YUV420P || format == F::Format_YV12 || format == F::Format_YUV420P10;
    if ((planar && size.height() < 2) || !frame.map(QVideoFrame::WriteOnly))
        return frame;
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        const int room = frame.mappedBytes(plane);
        uchar* bits = frame.bits(plane);
        if (room <= 0 || !bits)
            continue;
        const int filled = random.bounded(room + 1); // the rest of the plane stays zero
        std::memset(bits, 0, std::size_t(room));
        if (format == F::Format_Jpeg && random.bounded(2)) {
            const int taken = std::min<int>(filled, int(jpeg.size()));
            std::memcpy(bits, jpeg.constData(), std::size_t(taken));
            if (taken > 0 && random.bounded(2)) // a corrupted byte somewhere
                bits[random.bounded(taken)] = uchar(random.bounded(256));
            continue;
        }
        for (int i = 0; i < filled; i += 4) {
            const quint32 word = random.generate();
            std::memcpy(bits + i, &word, std::size_t(std::min(4, filled - i)));
        }
    }
    frame.unmap();
    return frame;
}

} // namespace

class TestScannerRobustness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomFramesNeitherCrashNorRead();
};

void TestScannerRobustness::randomFramesNeitherCrashNorRead() {
    const int frames = qEnvironmentVariableIntValue("STIKORA_ROBUSTNESS_FRAMES") > 0
                           ? qEnvironmentVariableIntValue("STIKORA_ROBUSTNESS_FRAMES")
                           : 4000;
    auto* source = new TPictureFrameSource;
    QPointer<TAsBarcodeScannerForm> form = new TAsBarcodeScannerForm(source);
    QStringList read;
    form->SetOnRead([&](const QString& text) { read << text; });
    form->open();
    QVERIFY(QTest::qWaitForWindowActive(form));

    QImage paper(160, 120, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawText(paper.rect(), Qt::AlignCenter, QStringLiteral("no symbol"));
    const QByteArray jpeg = JpegOf(paper);
    QRandomGenerator random(20261216);
    int pictures = 0, decodes = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        const QVideoFrame frame = RandomFrame(random, jpeg);
        const int before = form->FrameTake();
        const bool wasDecoding = form->ScanInProgress();
        form->imgCamera->SetImage({});
        source->Feed(frame);
        pictures += form->imgCamera->Image().isNull() ? 0 : 1;
        decodes += !wasDecoding && form->ScanInProgress() ? 1 : 0;
        // A frame never advances the count by more than one, and not during a decode.
        QVERIFY(form->FrameTake() - before <= (wasDecoding ? 0 : 1));
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!form->ScanInProgress(), 30000);
    qInfo("%d frames in %lld ms: %d gave a picture, %d decodes", frames, clock.elapsed(), pictures,
          decodes);
    QVERIFY(pictures > 0);
    QVERIFY(decodes > 0);
    QCOMPARE(read, QStringList());
    QVERIFY(form->isVisible());

    // Still reads a symbol afterwards.
    const QImage symbol =
        InFrame(SymbolPicture(BARCODE_QRCODE, "after the storm", 4), QSize(320, 240));
    for (int i = 0; i < 4; ++i)
        source->Feed(FrameOf(symbol, F::Format_NV12));
    QTRY_COMPARE(read, QStringList{QStringLiteral("after the storm")});
    QTRY_VERIFY(!form);
}

QTEST_MAIN(TestScannerRobustness)
#include "test_scanner_robustness.moc"
