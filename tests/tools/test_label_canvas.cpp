// The virtual printer's label canvas, from streams written out byte by byte: where each
// language's dots land on the label.
#include "printer_stream_decoder.h"

#include <QTest>

namespace {

template <qsizetype N> QByteArray B(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// The canvas as "WxH" and the printed dots as "x,y" pairs.
QString Describe(const QImage& label) {
    QStringList dots;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            if (label.pixelIndex(x, y) == 1)
                dots << QStringLiteral("%1,%2").arg(x).arg(y);
    return QStringLiteral("%1x%2 %3").arg(label.width()).arg(label.height()).arg(dots.join(' '));
}

} // namespace

class TestLabelCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void canvas_data();
    void canvas();
};

void TestLabelCanvas::canvas_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("dotsPerMm");
    QTest::addColumn<QString>("label");
    // SIZE 2 x 1 mm at 8 dots: 16 x 8; 7F = the first dot printed (bit 0), at 3,2.
    QTest::newRow("tspl size area") << B("SIZE 2 mm,1 mm\r\nGAP 2 mm,0 mm\r\nCLS\r\n"
                                         "BITMAP 3,2,1,1,0,\r\n\x7fPRINT 1,1\r\n")
                                    << 8 << "16x8 3,2";
    QTest::newRow("tspl size at 12 dots")
        << B("SIZE 1 mm,1 mm\r\nBITMAP 0,0,1,1,0,\r\n\xfePRINT 1\r\n") << 12 << "12x12 7,0";
    // Printed dots beyond SIZE widen the canvas; white raster bytes do not.
    QTest::newRow("tspl dots beyond the size")
        << B("SIZE 1 mm,1 mm\r\nBITMAP 0,0,3,1,0,\r\n\xff\xff\xfePRINT 1\r\n") << 8 << "24x8 23,0";
    // CPCL: the header's height; as wide as the printed dots.
    QTest::newRow("cpcl height") << B("! 0 200 200 6 1\r\nCG 1 1 8 2 \r\n\x20\r\nFORM\r\nPRINT\r\n")
                                 << 8 << "11x6 10,2";
    // ESC/POS: ESC J 48 feeds two bands before one printed band of one column (row 0).
    QTest::newRow("escpos fed band")
        << B("\x1b@\x1b\x33\x18\x1bJ\x30\x1b*\x21\x01\x00\x80\x00\x00\n\x1b\x33\x1e") << 8
        << "1x72 0,48";
    // The same label sent whole: three bands, two white.
    QTest::newRow("escpos whole bands")
        << B("\x1b@\x1b\x33\x18\x1b*\x21\x01\x00\x00\x00\x00\n\x1b*\x21\x01\x00\x00\x00\x00\n"
             "\x1b*\x21\x01\x00\x80\x00\x00\n\x1b\x33\x1e")
        << 8 << "1x72 0,48";
}

void TestLabelCanvas::canvas() {
    QFETCH(QByteArray, stream);
    QFETCH(int, dotsPerMm);
    QFETCH(QString, label);
    TPrinterStreamDecoder decoder;
    decoder.SetDotsPerMm(dotsPerMm);
    decoder.Feed(stream);
    decoder.Finish();
    const std::vector<TPrinterJob> jobs = decoder.TakeJobs();
    QCOMPARE(jobs.size(), size_t(1));
    QVERIFY2(jobs[0].Problems.isEmpty(), qPrintable(jobs[0].Problems.join(';')));
    QCOMPARE(Describe(jobs[0].Label), label);
}

QTEST_GUILESS_MAIN(TestLabelCanvas)
#include "test_label_canvas.moc"
