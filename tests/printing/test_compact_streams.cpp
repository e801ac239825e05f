// Compact streams print what the full streams print: both are decoded by the virtual
// printer's decoder (the independent reading of the byte formats) and drawn on their
// label's canvas, for random pictures and for the shipped templates, in all three
// languages.
#include "shipped_labels.h"

#include "printer_stream_decoder.h"
#include "printing/printer_stream.h"

#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>

namespace {

const char* const Languages[] = {"escpos", "tspl", "cpcl"};

// A mostly white picture: a few dark boxes, scattered dots and a grey that sits on the
// languages' threshold.
QImage RandomPicture(QRandomGenerator& random) {
    // At least 30 wide: a profile enlarges to its whole print width (up to 1200 dots).
    const int width = random.bounded(30, 120), height = random.bounded(1, 130);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const int boxes = random.bounded(0, 4);
    for (int b = 0; b < boxes; ++b) {
        const int x = random.bounded(width), y = random.bounded(height);
        const int w = random.bounded(1, width - x + 1), h = random.bounded(1, height - y + 1);
        const int level = random.bounded(3) == 0 ? 127 : 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                picture.setPixel(xx, yy, qRgb(level, level, level));
    }
    const int dots = random.bounded(0, 6);
    for (int d = 0; d < dots; ++d)
        picture.setPixel(random.bounded(width), random.bounded(height), qRgb(0, 0, 0));
    return picture;
}

// The one job a stream makes.
TPrinterJob DecodeOne(const QByteArray& stream) {
    std::vector<TPrinterJob> jobs = TPrinterStreamDecoder::Decode(stream);
    if (jobs.size() != 1)
        QTest::qFail(qPrintable(QStringLiteral("%1 jobs").arg(jobs.size())), __FILE__, __LINE__);
    return jobs.empty() ? TPrinterJob() : jobs.front();
}

int Printed(const QImage& label) {
    int count = 0;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            count += label.pixelIndex(x, y) == 1;
    return count;
}

// Full and compact streams of `picture` under `options`: "" when they print the same, else
// what differs.
QString Compare(const QImage& picture, TPrinterStreamOptions options) {
    options.Compact = false;
    const QByteArray full = EncodePrinterStream(picture, options);
    options.Compact = true;
    const QByteArray compact = EncodePrinterStream(picture, options);
    const TPrinterJob fullJob = DecodeOne(full);
    const TPrinterJob compactJob = DecodeOne(compact);
    if (!fullJob.Problems.isEmpty() || !compactJob.Problems.isEmpty())
        return QStringLiteral("problems: %1 / %2")
            .arg(fullJob.Problems.join(QLatin1Char(';')),
                 compactJob.Problems.join(QLatin1Char(';')));
    if (compact.size() > full.size())
        return QStringLiteral("compact %1 bytes, full %2").arg(compact.size()).arg(full.size());
    if (fullJob.Label.size() != compactJob.Label.size())
        return QStringLiteral("canvas %1x%2 against %3x%4")
            .arg(fullJob.Label.width())
            .arg(fullJob.Label.height())
            .arg(compactJob.Label.width())
            .arg(compactJob.Label.height());
    if (fullJob.Label != compactJob.Label)
        return QStringLiteral("the printed dots differ");
    return {};
}

QList<TPrinterStreamOptions> OptionsFor(int language, qint32 designedPrintWidth) {
    QList<TPrinterStreamOptions> all;
    for (const char* profile : {"designed", "label-50x25-203", "receipt-58", "label-58x40-300"})
        all << TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(QLatin1String(profile)),
                                                 TPrinterLanguage(language), 2, false,
                                                 designedPrintWidth);
    return all;
}

} // namespace

class TestCompactStreams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomPictures_data();
    void randomPictures();
    void shippedTemplates_data();
    void shippedTemplates();
    void whitePaperIsFedNotSent();
};

void TestCompactStreams::randomPictures_data() {
    QTest::addColumn<int>("language");
    for (int language = 0; language < 3; ++language)
        QTest::newRow(Languages[language]) << language;
}

void TestCompactStreams::randomPictures() {
    QFETCH(int, language);
    QRandomGenerator random(20261216u + quint32(language));
    for (int round = 0; round < 60; ++round) {
        const QImage picture = RandomPicture(random);
        const qint32 printWidth = picture.width() * random.bounded(1, 4) + random.bounded(0, 9);
        for (const TPrinterStreamOptions& options : OptionsFor(language, printWidth)) {
            const QString difference = Compare(picture, options);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1x%2 at %3, %4: %5")
                                                          .arg(picture.width())
                                                          .arg(picture.height())
                                                          .arg(options.PrintWidth)
                                                          .arg(options.Profile.Key, difference)));
        }
    }
}

void TestCompactStreams::shippedTemplates_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("templateIndex");
    for (int language = 0; language < 3; ++language)
        for (int index = 0; index < 3; ++index)
            QTest::newRow(qPrintable(QStringLiteral("%1 template %2")
                                         .arg(QLatin1String(Languages[language]))
                                         .arg(index + 1)))
                << language << index;
}

void TestCompactStreams::shippedTemplates() {
    QFETCH(int, language);
    QFETCH(int, templateIndex);
    static const QList<QImage> labels =
        ShippedLabels(QDir(QCoreApplication::applicationDirPath()).filePath("Stikora.db"));
    const QImage& picture = labels[templateIndex];
    for (const TPrinterStreamOptions& options : OptionsFor(language, picture.width())) {
        const QString difference = Compare(picture, options);
        QVERIFY2(difference.isEmpty(), qPrintable(options.Profile.Key + ": " + difference));
        // The label really holds its text and bars.
        QVERIFY(Printed(DecodeOne(EncodePrinterStream(picture, options)).Label) > 500);
    }
}

// A picture white but for one dot row far down: ESC/POS sends one band and feeds the rest;
// TSPL and CPCL send a one-row box at its place.
void TestCompactStreams::whitePaperIsFedNotSent() {
    QImage picture(40, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 8; x < 16; ++x)
        picture.setPixel(x, 90, qRgb(0, 0, 0));
    TPrinterStreamOptions options;
    options.PrintWidth = 40;
    options.Compact = true;
    // Bands 0-2 white (72 dots fed), band 3 (rows 72-95) printed, then 4 rows of nothing.
    QByteArray escpos("\x1b\x40\x1b\x33\x18\x1bJ\x48\x1b\x2a\x21\x28\x00", 13);
    QCOMPARE(EncodePrinterStream(picture, options).left(13), escpos);
    options.Language = TPrinterLanguage::plTspl;
    QVERIFY(EncodePrinterStream(picture, options).contains("BITMAP 13,95,1,1,0,\r\n\x00PRINT"));
    options.Language = TPrinterLanguage::plCpcl;
    QVERIFY(EncodePrinterStream(picture, options)
                .contains(QByteArray("CG 1 1 13 95 \r\n\xff\r\nFORM")));
}

QTEST_MAIN(TestCompactStreams)
#include "test_compact_streams.moc"
