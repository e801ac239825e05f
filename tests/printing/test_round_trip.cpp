// Streams decoded by the virtual printer, whose decoder shares no code with the
// encoders, give back the thresholded, enlarged picture dot for dot.

#include "printer_stream_decoder.h"

#include "printing/grey_level.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The order matters: RoundTrip uses the value as an index into its names, and the test tables
// carry it as an int.
enum TLanguage { EscPos, Tspl, Cpcl };

// Whether the printer should print the dot at (x, y) of the enlarged picture.
bool ShouldPrint(const QImage& premultiplied, int x, int y, int scale, TLanguage language) {
    // Integer division maps every dot of an enlarged pixel back to its source: at scale 3, dots 6
    // to 8 all read pixel 2.
    const QRgb p = premultiplied.pixel(x / scale, y / scale);
    const int grey = GreyLevel(quint8(qRed(p)), quint8(qGreen(p)), quint8(qBlue(p)));
    // The languages differ at exactly one level: a grey of 127 is printed in TSPL and left white
    // in ESC/POS and CPCL.
    return language == Tspl ? grey <= 127 : grey < 127;
}

// The direction has an effect on TSPL only, and the label is never doubled, so one call stands for
// one job.
QByteArray Encode(TLanguage language, const QImage& bitmap, int printWidth, quint8 direction) {
    switch (language) {
    case EscPos:
        return BitmapToESCPOS(bitmap, printWidth);
    case Tspl:
        return BitmapToTSPL(bitmap, direction, false, printWidth);
    default:
        return BitmapToCPCL(bitmap, printWidth);
    }
}

// Decodes the stream and compares every dot; returns a description of the first fault.
QString RoundTrip(TLanguage language, const QImage& bitmap, int printWidth, quint8 direction = 0) {
    const QByteArray stream = Encode(language, bitmap, printWidth, direction);
    const std::vector<TPrinterJob> jobs = TPrinterStreamDecoder::Decode(stream);
    // Has to come first, as front() below needs at least one job.
    if (jobs.size() != 1)
        return QStringLiteral("%1 jobs").arg(jobs.size());
    const TPrinterJob& job = jobs.front();
    if (!job.Problems.isEmpty())
        return job.Problems.join(QStringLiteral("; "));
    // The job must account for the whole stream, so bytes left over before or after it count as a
    // fault even when the picture is right.
    if (job.Bytes != stream.size())
        return QStringLiteral("job of %1 bytes, stream of %2").arg(job.Bytes).arg(stream.size());
    const QLatin1String names[] = {QLatin1String("escpos"), QLatin1String("tspl"),
                                   QLatin1String("cpcl")};
    if (job.Language != names[language])
        return QStringLiteral("language %1").arg(job.Language);

    // The callers keep printWidth at least as large as the bitmap's width, so the scale is 1 or
    // more. Dots that do not make up another full step are unused: 1000 div 450 is 2, giving 900
    // dots.
    const int scale = printWidth / bitmap.width();
    const int width = bitmap.width() * scale, height = bitmap.height() * scale;
    // ESC/POS keeps every column and fills its last band; the packed rasters drop the
    // columns past the last whole byte.
    const int expectedWidth = language == EscPos ? width : width / 8 * 8;
    // A raster without a whole byte per row holds no dots at all.
    const int expectedHeight = expectedWidth == 0   ? 0
                               : language == EscPos ? (height + 23) / 24 * 24
                                                    : height;
    // Sizes are compared before dots, so the loops below stay inside the decoded picture. A height
    // of 50 makes (50 + 23) / 24 = 3 bands, 72 rows in ESC/POS and 50 in the others.
    if (job.Width != expectedWidth || job.Height != expectedHeight)
        return QStringLiteral("%1 x %2 dots, expected %3 x %4")
            .arg(job.Width)
            .arg(job.Height)
            .arg(expectedWidth)
            .arg(expectedHeight);
    // Premultiplied colours turn a fully transparent pixel into 0, 0, 0, so it is expected to
    // print black, even where its stored colour is white.
    const QImage readable = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < expectedHeight; ++y)
        for (int x = 0; x < expectedWidth; ++x) {
            // Rows from height on are the fill of the last ESC/POS band and must stay white. The
            // test of y also keeps ShouldPrint from reading below the picture.
            const bool expected = y < height && ShouldPrint(readable, x, y, scale, language);
            if (job.IsPrinted(x, y) != expected)
                return QStringLiteral("dot %1,%2 is %3")
                    .arg(x)
                    .arg(y)
                    .arg(expected ? "white" : "black");
        }
    // An empty text means no fault; the callers test for just that.
    return {};
}

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomBitmaps_data();
    void randomBitmaps();
    void renderedLabel_data();
    void renderedLabel();
};

void TestRoundTrip::randomBitmaps_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("escpos") << int(EscPos);
    QTest::newRow("tspl") << int(Tspl);
    QTest::newRow("cpcl") << int(Cpcl);
}

void TestRoundTrip::randomBitmaps() {
    QFETCH(int, language);
    // A fixed seed for each language, so a failing round comes back the same on the next run.
    QRandomGenerator random(4711 + language);
    // The greys lie just below, on and just above the threshold, where the languages part. The
    // last entry is white but fully transparent.
    const QRgb greys[] = {qRgb(126, 126, 126), qRgb(127, 127, 127), qRgb(128, 128, 128),
                          qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgba(255, 255, 255, 0)};
    for (int round = 0; round < 60; ++round) {
        // The upper bounds are exclusive: widths run from 1 to 69 and heights from 1 to 79. Widths
        // below 8 are included, where a packed row may hold no whole byte.
        const int width = random.bounded(1, 70), height = random.bounded(1, 80);
        QImage bitmap(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.setPixel(x, y,
                                random.bounded(3) ? greys[random.bounded(6)] : random.generate());
        // From 1 to 4, the upper bound being exclusive.
        const int scale = random.bounded(1, 5);
        // The extra is smaller than the width, so the division in RoundTrip gives the scale back:
        // 20 wide at scale 3 yields 60 to 79 dots, and each of these div 20 is 3.
        const int printWidth = width * scale + random.bounded(0, width);
        const QString fault =
            RoundTrip(TLanguage(language), bitmap, printWidth, quint8(random.bounded(0, 8)));
        // The round and sizes are part of the message, as the test table only names the language.
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1, %2 x %3 at %4: %5")
                                                 .arg(round)
                                                 .arg(width)
                                                 .arg(height)
                                                 .arg(printWidth)
                                                 .arg(fault)));
    }
}

void TestRoundTrip::renderedLabel_data() {
    randomBitmaps_data();
}

// The label of the feed test's size, drawn and printed at 1000 dots (scale 2).
void TestRoundTrip::renderedLabel() {
    QFETCH(int, language);
    TPrintLabels labels;
    // At 1000 dots the label becomes 900 x 700. The packed rasters keep 112 bytes per row, 896
    // dots, and drop the last 4 columns; ESC/POS fills up to 720 rows.
    labels.SetWidth(450);
    labels.SetHeight(350);
    const char* texts[] = {"Rose \"Red Naomi\"", "Art. 342015", "2.50 EUR / pcs."};
    for (int i = 0; i < 3; ++i) {
        TPrintLabel& line = labels.Add();
        line.Text = QString::fromUtf8(texts[i]);
        // The sizes are 30, 26 and 22, and each line takes another of the first three alignments,
        // so the text reaches different parts of the label.
        line.FontSize = 30 - 4 * i;
        line.Align = TTextAlign(i);
    }
    const QString fault = RoundTrip(TLanguage(language), PrintLabelsToBitmap(labels), 1000, 2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Drawing text needs fonts, so this test runs with a full application object and not the guiless
// one.
QTEST_MAIN(TestRoundTrip)
#include "test_round_trip.moc"
