// Whole labels read back: a label with a barcode line is given its picture, drawn, turned into
// printer dots at the print scales, and every barcode is decoded by zxing-cpp and by zbar.

#include "barcode_readers.h"
#include "barcode_service_server.h"
#include "printing/barcode_generator.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"
#include "printing/raster.h"

#include <QtTest>

namespace {

constexpr int Top = 5; // the first line box
constexpr int BarcodeHeight = 100;
const QString Unread = QStringLiteral("<unread>");

// Texts of any length cut from a repeated pattern: mixed text needs Code 128's set B (the
// widest), digits pack two to a symbol character.
QString TextOfLength(const QString& pattern, int length) {
    QString text;
    while (text.size() < length)
        text += pattern;
    return text.left(length);
}

// The printer's dots of a label at `scale` dots per pixel, as a grey picture.
QImage PrintedDots(const QImage& label, int scale) {
    const TBitmapDataEx dots = BitmapToDots(label, label.width() * scale);
    QImage image(dots.Width, dots.Height, QImage::Format_Grayscale8);
    for (int y = 0; y < dots.Height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < dots.Width; ++x)
            row[x] = dots.Dots[std::size_t(y) * std::size_t(dots.Width) + std::size_t(x)] ? 0 : 255;
    }
    return image;
}

// The outcome of fetching one label's pictures.
struct TFetched {
    bool Finished = false;
    QString Failure;
};

} // namespace

class TTestBarcodeChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(FService.Listen(0) != 0); }

    // Code 128 at the usual label widths: every text up to 30 characters that the label has
    // room for reads back as itself, a longer one is refused with a message, and the longest
    // that reads is reported.
    void code128_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("atLeast");
        const QString mixed = QStringLiteral("Rose's Garden No.42-B/7 ");
        const QString digits = QStringLiteral("0123456789");
        for (const int width : {300, 450, 600}) {
            // Every length up to 30 that fits at one pixel per module: 11 modules per
            // character, 55 for start, check, stop and the quiet zones.
            QTest::addRow("in-process, %d, text", width)
                << false << width << mixed << std::min(30, (width - 5 - 55) / 11);
            QTest::addRow("in-process, %d, digits", width) << false << width << digits << 30;
            QTest::addRow("service, %d, text", width) << true << width << mixed << 0;
        }
    }
    void code128() {
        QFETCH(bool, online);
        QFETCH(int, width);
        QFETCH(QString, pattern);
        QFETCH(int, atLeast);
        // Per reader and print scale, the longest length up to which every text read back.
        const QStringList readers{"zxing-cpp, scale 1", "zbar, scale 1", "zxing-cpp, scale 2",
                                  "zbar, scale 2"};
        QList<int> longest(readers.size(), 0);
        QList<bool> stillReading(readers.size(), true);
        QString end = QStringLiteral("no reader left");
        for (int length = 1; stillReading.contains(true); ++length) {
            const QString text = TextOfLength(pattern, length);
            TPrintLabels labels;
            const TFetched fetched =
                Fetch(labels, width, TPrintLabelBarcodeType::Code128, text, online);
            if (!fetched.Finished) {
                QVERIFY2(fetched.Failure.contains(QLatin1String("too long")),
                         qPrintable(fetched.Failure));
                end = QStringLiteral("%1 characters refused as too long").arg(length);
                break;
            }
            const QStringList read = ReadLine(labels, TPrintLabelBarcodeType::Code128, width);
            if (!online && length <= 30)
                QVERIFY2(read.count(text) == read.size(),
                         qPrintable(QStringLiteral("length %1 reads %2")
                                        .arg(length)
                                        .arg(read.join(QLatin1String(" | ")))));
            for (int i = 0; i < readers.size(); ++i) {
                stillReading[i] = stillReading[i] && read[i] == text;
                if (stillReading[i])
                    longest[i] = length;
            }
        }
        QStringList figures;
        for (int i = 0; i < readers.size(); ++i)
            figures << QStringLiteral("%1: %2").arg(readers[i]).arg(longest[i]);
        qInfo("Code 128, label width %d, %s, %s: longest text read back (characters): %s; "
              "ended: %s",
              width, online ? "service" : "in-process",
              pattern.front().isDigit() ? "digits" : "mixed text", qPrintable(figures.join("; ")),
              qPrintable(end));
        QVERIFY(*std::min_element(longest.begin(), longest.end()) >= atLeast);
    }

    // QR codes up to 100 characters, ASCII and beyond.
    void qrCode_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("online");
        const QString pattern = QStringLiteral("https://example.com/items?id=42&name=Rose's ");
        for (const int width : {300, 450}) {
            for (const int length : {1, 10, 25, 50, 75, 100}) {
                QTest::addRow("in-process, %d, %d characters", width, length)
                    << width << TextOfLength(pattern, length) << false;
                QTest::addRow("service, %d, %d characters", width, length)
                    << width << TextOfLength(pattern, length) << true;
            }
            QTest::addRow("in-process, %d, beyond Latin-1", width)
                << width << QStringLiteral("Größe 42 € — 東京 — שלום") << false;
            QTest::addRow("service, %d, beyond Latin-1", width)
                << width << QStringLiteral("Größe 42 € — 東京 — שלום") << true;
        }
    }
    void qrCode() {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(bool, online);
        TPrintLabels labels;
        const TFetched fetched = Fetch(labels, width, TPrintLabelBarcodeType::QRCode, text, online);
        QVERIFY2(fetched.Finished, qPrintable(fetched.Failure));
        const QStringList read = ReadLine(labels, TPrintLabelBarcodeType::QRCode, width);
        QCOMPARE(read, QStringList(4, text));
    }

    // A picture made at its box is copied into the label pixel for pixel: no smoothing, no
    // grey edges on the bars.
    void picturesCopiedUnchanged_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("width");
        for (const int width : {300, 450, 601}) {
            QTest::addRow("Code 128, %d", width) << int(TPrintLabelBarcodeType::Code128) << width;
            QTest::addRow("QR, %d", width) << int(TPrintLabelBarcodeType::QRCode) << width;
        }
    }
    void picturesCopiedUnchanged() {
        QFETCH(int, kind);
        QFETCH(int, width);
        const auto type = TPrintLabelBarcodeType(kind);
        TPrintLabels labels;
        QVERIFY(Fetch(labels, width, type, QStringLiteral("ITEM-42"), false).Finished);
        const QImage label = PrintLabelsToBitmap(labels).convertToFormat(QImage::Format_RGB32);
        const QImage picture =
            labels.GetPrintLabelByIndex(0).BarcodeImage->convertToFormat(QImage::Format_RGB32);
        const bool qr = type == TPrintLabelBarcodeType::QRCode;
        const int left = qr ? width / 2 - 50 : Top;
        const int shown = qr ? 100 : width - Top; // the box runs past the canvas by 5
        QCOMPARE(label.copy(left, Top, shown, BarcodeHeight), picture.copy(0, 0, shown, 100));
    }

private:
    // A label of `width` with the barcode line on top and a text line under it, its picture
    // fetched from the service or made in-process.
    TFetched Fetch(TPrintLabels& labels, int width, TPrintLabelBarcodeType type,
                   const QString& text, bool online) {
        labels.SetWidth(width);
        labels.SetHeight(150);
        TPrintLabel& line = labels.Add();
        line.Barcode = type;
        line.Text = text;
        labels.Add().Text = QStringLiteral("Price 4.20");
        TFetched fetched;
        TBarcodeImagesOptions options;
        if (online)
            options.ServiceAddress = QStringLiteral("http://127.0.0.1:%1").arg(FService.Port());
        options.OnFailure = [&fetched](int, const QString& message) {
            fetched.Failure = message;
        };
        GetBarcodesOnline(labels, options, [&fetched] { fetched.Finished = true; });
        if (!QTest::qWaitFor([&] { return fetched.Finished || !fetched.Failure.isEmpty(); }, 30000))
            fetched.Failure = QStringLiteral("no answer");
        return fetched;
    }

    // The barcode line of the drawn label as read by zxing-cpp and zbar at print scales 1
    // and 2.
    static QStringList ReadLine(const TPrintLabels& labels, TPrintLabelBarcodeType type,
                                int width) {
        const QImage label = PrintLabelsToBitmap(labels);
        QStringList read;
        for (const int scale : {1, 2}) {
            const QImage band =
                PrintedDots(label, scale).copy(0, Top * scale, width * scale, 102 * scale);
            read << ReadWithZxing(band, type) << ReadWithZbar(band);
        }
        return read;
    }

    TBarcodeServiceServer FService;
};

QTEST_MAIN(TTestBarcodeChain)
#include "test_barcode_chain.moc"
