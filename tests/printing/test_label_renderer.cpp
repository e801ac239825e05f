#include "printing/label_renderer.h"

#include <QTest>
#include <QTextLayout>
#include <cmath>

namespace {

TBarcodeImage Black(int width = 100, int height = 100) {
    auto picture = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    picture->fill(Qt::black);
    return picture;
}

TPrintLabel& AddText(TPrintLabels& labels, const QString& text, int size = 20,
                     TTextAlign align = TTextAlign::Center) {
    TPrintLabel& line = labels.Add();
    line.Text = text;
    line.FontSize = size;
    line.Align = align;
    return line;
}

TPrintLabel& AddBarcode(TPrintLabels& labels, TPrintLabelBarcodeType type, TBarcodeImage picture) {
    TPrintLabel& line = labels.Add();
    line.Text = QStringLiteral("342015");
    line.Barcode = type;
    line.BarcodeImage = std::move(picture);
    return line;
}

bool Ink(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 160;
}

// The first row, from `from` down, whose pixel at x is pure black (a barcode picture).
int FirstBlackRow(const QImage& image, int x, int from = 0) {
    for (int y = from; y < image.height(); ++y)
        if (image.pixel(x, y) == qRgb(0, 0, 0))
            return y;
    return -1;
}

// Ink columns of a band of rows: the leftmost and rightmost.
std::pair<int, int> InkColumns(const QImage& image, int top, int bottom) {
    int left = image.width(), right = -1;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// The height of a one-line text in the label font, laid out on its own.
qreal LineHeight(int size) {
    QTextLayout layout(QStringLiteral("Line"), LabelFont(size, TFontStyle::fsBold));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.height();
}

int OneLineHeight(int size) {
    return int(std::nearbyint(LineHeight(size)));
}

} // namespace

class TestLabelRenderer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyLabelIsWhite();
    void linesStackWithTheirGaps();
    void fittingLowersEveryFontAndEveryBox_data();
    void fittingLowersEveryFontAndEveryBox();
    void fittingStopsAtSizeOne();
    void fontSizesAreClamped_data();
    void fontSizesAreClamped();
    void qrSquareAndBoxAfterIt();
    void barcodeWithoutPictureLeavesWhiteBand();
    void rightToLeftPlacement();
    void doubleIsTwoUnfittedCopies();
    void aFieldOfAMegabyteIsCut_data();
    void aFieldOfAMegabyteIsCut();
};

void TestLabelRenderer::emptyLabelIsWhite() {
    TPrintLabels labels;
    labels.SetWidth(120);
    labels.SetHeight(80);
    const QImage image = PrintLabelsToBitmap(labels);
    QCOMPARE(image.size(), QSize(120, 80));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 255, 255));
    QCOMPARE(PrintLabelsToDoubleBitmap(labels).size(), QSize(240, 80));
}

void TestLabelRenderer::linesStackWithTheirGaps() {
    TPrintLabels labels;
    labels.SetWidth(300);
    labels.SetHeight(1000);
    AddText(labels, QStringLiteral("First"));
    AddBarcode(labels, TPrintLabelBarcodeType::Code128, Black(40, 10));
    AddText(labels, QStringLiteral("Third"), 30);
    AddBarcode(labels, TPrintLabelBarcodeType::QRCode, Black());
    const QImage image = PrintLabelsToBitmap(labels);

    const int m0 = OneLineHeight(20), m2 = OneLineHeight(30);
    const int codeTop = 5 + m0 + 2;
    // Probed beside the centred texts, inside the band and the QR square.
    QCOMPARE(FirstBlackRow(image, 280), codeTop);
    // The picture is stretched over the band: 100 rows, from x 5 to the canvas edge.
    QVERIFY(image.pixel(150, codeTop + 99) == qRgb(0, 0, 0));
    QVERIFY(image.pixel(150, codeTop + 100) != qRgb(0, 0, 0));
    QVERIFY(image.pixel(4, codeTop + 50) != qRgb(0, 0, 0));
    QVERIFY(image.pixel(5, codeTop + 50) == qRgb(0, 0, 0));
    QVERIFY(image.pixel(299, codeTop + 50) == qRgb(0, 0, 0));

    const int qrTop = codeTop + 100 + 2 + m2 + 2;
    QCOMPARE(FirstBlackRow(image, 105, codeTop + 100), qrTop);
}

void TestLabelRenderer::fittingLowersEveryFontAndEveryBox_data() {
    QTest::addColumn<int>("startSize");
    QTest::addColumn<int>("endSize");
    QTest::newRow("one reduction") << 20 << 10;
    QTest::newRow("two reductions") << 30 << 10;
}

// Four text lines on a canvas just too short for them at the start size and tall enough
// at the end size.
void TestLabelRenderer::fittingLowersEveryFontAndEveryBox() {
    QFETCH(int, startSize);
    QFETCH(int, endSize);
    const qreal atEnd = 4 * LineHeight(endSize);
    const qreal atEndPlusStep = 4 * LineHeight(endSize + 10);
    const int height = int(std::ceil(atEnd)) + 1;
    QVERIFY(atEndPlusStep > height); // the size above the end size does not fit

    TPrintLabels labels;
    labels.SetWidth(400);
    labels.SetHeight(height);
    for (int i = 0; i < 4; ++i)
        AddText(labels, QStringLiteral("Line"), startSize, TTextAlign::Trailing);
    const QImage fitted = PrintLabelsToBitmap(labels);
    QCOMPARE(labels.GetPrintLabelByIndex(0).FontSize, startSize); // the list is not changed

    // Each line is drawn at the end size, as a label of that size alone draws it, and
    // each box is 10 lower than first measured, however often the fonts were lowered.
    TPrintLabels plain;
    plain.SetWidth(400);
    plain.SetHeight(1000);
    AddText(plain, QStringLiteral("Line"), endSize, TTextAlign::Trailing);
    const QImage alone = PrintLabelsToBitmap(plain);
    const int box = OneLineHeight(startSize) - 10;
    QCOMPARE(fitted.copy(0, 0, 400, 5 + box), alone.copy(0, 0, 400, 5 + box));
    const int secondTop = 5 + box + 2;
    const int rows = std::min(box, height - secondTop); // the canvas may cut the box
    QVERIFY(rows >= OneLineHeight(endSize));
    QCOMPARE(fitted.copy(0, secondTop, 400, rows), alone.copy(0, 5, 400, rows));
}

void TestLabelRenderer::fittingStopsAtSizeOne() {
    TPrintLabels labels;
    labels.SetWidth(50);
    labels.SetHeight(3);
    for (int i = 0; i < 40; ++i)
        AddText(labels, QStringLiteral("Never fits"), 100);
    const QImage image = PrintLabelsToBitmap(labels);
    QCOMPARE(image.size(), QSize(50, 3));
}

void TestLabelRenderer::fontSizesAreClamped_data() {
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("other");
    QTest::newRow("0 draws as 1") << 0 << 1 << 2;
    QTest::newRow("-5 draws as 1") << -5 << 1 << 2;
    QTest::newRow("600 draws as 512") << 600 << 512 << 500;
}

void TestLabelRenderer::fontSizesAreClamped() {
    QFETCH(int, given);
    QFETCH(int, drawn);
    QFETCH(int, other);
    auto render = [](int size) {
        TPrintLabels labels;
        labels.SetWidth(700);
        labels.SetHeight(800);
        AddText(labels, QStringLiteral("W"), size);
        return PrintLabelsToBitmap(labels);
    };
    const QImage image = render(given);
    QCOMPARE(image, render(drawn));
    QVERIFY(image != render(other));
}

void TestLabelRenderer::qrSquareAndBoxAfterIt() {
    TPrintLabels labels;
    labels.SetWidth(300);
    labels.SetHeight(400);
    AddBarcode(labels, TPrintLabelBarcodeType::QRCode, Black(21, 21));
    AddBarcode(labels, TPrintLabelBarcodeType::Code128, Black());
    const QImage image = PrintLabelsToBitmap(labels);
    QCOMPARE(InkColumns(image, 5, 105), std::make_pair(100, 199));
    QCOMPARE(FirstBlackRow(image, 150), 5);
    QVERIFY(image.pixel(150, 104) == qRgb(0, 0, 0));
    QVERIFY(image.pixel(150, 105) != qRgb(0, 0, 0));
    // The next box is back at left 5, as wide as the label (cut at the canvas edge).
    QCOMPARE(FirstBlackRow(image, 150, 105), 107);
    QCOMPARE(InkColumns(image, 107, 207), std::make_pair(5, 299));
}

void TestLabelRenderer::barcodeWithoutPictureLeavesWhiteBand() {
    TPrintLabels labels;
    labels.SetWidth(200);
    labels.SetHeight(400);
    AddBarcode(labels, TPrintLabelBarcodeType::Code128, nullptr);
    AddBarcode(labels, TPrintLabelBarcodeType::Code128, Black());
    const QImage image = PrintLabelsToBitmap(labels);
    QCOMPARE(InkColumns(image, 0, 107), std::make_pair(200, -1)); // nothing drawn
    QCOMPARE(FirstBlackRow(image, 100), 107);
}

void TestLabelRenderer::rightToLeftPlacement() {
    auto render = [](TTextAlign align) {
        TPrintLabels labels;
        labels.SetWidth(300);
        labels.SetHeight(60);
        AddText(labels, QStringLiteral("Abc."), 20, align);
        return PrintLabelsToBitmap(labels);
    };
    // Leading stands against the right edge of the box, which keeps the margin of 5 there
    // too: the text ends inside the canvas, none of it cut off.
    const QImage leading = render(TTextAlign::Leading);
    const auto [leadLeft, leadRight] = InkColumns(leading, 0, 60);
    QVERIFY2(leadRight >= 285 && leadRight <= 295, qPrintable(QString::number(leadRight)));
    QVERIFY(leadLeft > 200);
    // Trailing against the left edge of the box at x 5.
    const auto [trailLeft, trailRight] = InkColumns(render(TTextAlign::Trailing), 0, 60);
    QVERIFY2(trailLeft >= 5 && trailLeft <= 9, qPrintable(QString::number(trailLeft)));
    QVERIFY(trailRight < 100);
    // Center: about the middle of the label, as the QR square is.
    const auto [centerLeft, centerRight] = InkColumns(render(TTextAlign::Center), 0, 60);
    QVERIFY(std::abs((centerLeft + centerRight) / 2 - 150) <= 3);

    // Under the right-to-left base direction the closing full stop shows at the left
    // end: the leftmost ink sits low, where a full stop does, not where a capital A is.
    int inkTop = 60, inkBottom = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            if (Ink(leading, x, y)) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    int firstColumnTop = 60;
    for (int y = 0; y < 60; ++y)
        for (int x = leadLeft; x <= leadLeft + 1; ++x)
            if (Ink(leading, x, y))
                firstColumnTop = std::min(firstColumnTop, y);
    QVERIFY2(firstColumnTop > inkTop + (inkBottom - inkTop) / 2,
             qPrintable(QStringLiteral("%1 %2 %3").arg(firstColumnTop).arg(inkTop).arg(inkBottom)));
}

void TestLabelRenderer::doubleIsTwoUnfittedCopies() {
    TPrintLabels labels;
    labels.SetWidth(200);
    labels.SetHeight(60);
    AddText(labels, QStringLiteral("Rose"), 30);
    AddText(labels, QStringLiteral("Tulip"), 30, TTextAlign::Leading);
    AddBarcode(labels, TPrintLabelBarcodeType::Code128, Black());
    const QImage doubled = PrintLabelsToDoubleBitmap(labels);
    QCOMPARE(doubled.size(), QSize(400, 60));
    const QImage left = doubled.copy(0, 0, 200, 60);
    QCOMPARE(doubled.copy(200, 0, 200, 60), left);

    // Unfitted: as the same label draws on a canvas tall enough to need no fitting.
    labels.SetHeight(1000);
    const QImage tall = PrintLabelsToBitmap(labels);
    labels.SetHeight(60);
    QCOMPARE(left, tall.copy(0, 0, 200, 60));
    QVERIFY(left != PrintLabelsToBitmap(labels)); // the single label is fitted
    QCOMPARE(labels.GetPrintLabelByIndex(0).FontSize, 30);
    QCOMPARE(labels.Count(), 3);
}

void TestLabelRenderer::aFieldOfAMegabyteIsCut_data() {
    QTest::addColumn<QString>("unit"); // repeated to fill the field
    QTest::addColumn<bool>("doubleLabel");
    QTest::newRow("Latin without a blank") << "A" << false;
    QTest::newRow("Hebrew without a blank")
        << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << false;
    QTest::newRow("words and blanks") << "Rose " << false;
    QTest::newRow("double label, not fitted") << "A" << true;
}

// A field of 1 MB draws what the label shows of it - the same picture as its first 4,000
// characters give, the following line pushed under the edge as by the whole text - and
// says how much of it is shown.
void TestLabelRenderer::aFieldOfAMegabyteIsCut() {
    QFETCH(QString, unit);
    QFETCH(bool, doubleLabel);
    QString field;
    field.reserve(1 << 20);
    while (field.size() < (1 << 20))
        field += unit;
    auto render = [&](const QString& text, std::vector<TCutText>& cut) {
        TPrintLabels labels;
        labels.SetWidth(60);
        labels.SetHeight(40);
        AddText(labels, text, 20);
        AddText(labels, QStringLiteral("After"), 20);
        return PrintLabelsToPrintBitmap(labels, doubleLabel, &cut);
    };
    std::vector<TCutText> cut;
    const QImage image = render(field, cut);
    std::vector<TCutText> partCut;
    const QImage part = render(field.left(4000), partCut);
    QCOMPARE(image.size(), QSize(doubleLabel ? 120 : 60, 40));
    QCOMPARE(image, part);
    QVERIFY(InkColumns(image, 0, 40).second >= 0);

    QCOMPARE(cut.size(), std::size_t(2)); // the field, and the line under it
    QCOMPARE(cut[0].Line, 0);
    QCOMPARE(cut[0].Length, field.size());
    QVERIFY2(cut[0].Shown > 0 && cut[0].Shown < 4000, qPrintable(QString::number(cut[0].Shown)));
    QCOMPARE(cut[0].Shown, partCut[0].Shown);
    QCOMPARE(cut[1].Line, 1);
    QCOMPARE(cut[1].Shown, 0);
}

QTEST_MAIN(TestLabelRenderer)
#include "test_label_renderer.moc"
