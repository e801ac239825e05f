/*
 * Exercises the label list through its public calls: what a fresh line holds, how a bad index
 * fails, what a copy takes over and how lines are looked up. Each test builds its own lists, so
 * the order in which Qt Test runs them does not matter. The rows of indexOutOfRange_data feed
 * indexOutOfRange. No GUI application is started, as QImage works without one.
 */
#include "base/exception.h"
#include "printing/print_labels.h"

#include <QTest>

class TestPrintLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newLineHasTheDefaults();
    void indexOutOfRange_data();
    void indexOutOfRange();
    void copySharesPicturesAndKeepsCounters();
    void lookupByTextAndBarcodes();
};

void TestPrintLabels::newLineHasTheDefaults() {
    TPrintLabels labels;
    QCOMPARE(labels.Width(), 0);
    QCOMPARE(labels.Height(), 0);
    QVERIFY(!labels.PrintDoubleLabel());
    const TPrintLabel& line = labels.Add();
    QCOMPARE(labels.Count(), 1);
    QCOMPARE(line.Text, QString());
    QCOMPARE(line.FontSize, 20);
    QCOMPARE(line.Align, TTextAlign::Center);
    QCOMPARE(line.Style, TFontStyles(TFontStyle::fsBold));
    QCOMPARE(line.Barcode, TPrintLabelBarcodeType::None);
    QVERIFY(!line.BarcodeImage);
    QCOMPARE(BarcodeTypeCodeName(TPrintLabelBarcodeType::None), QStringLiteral("NONE"));
    QCOMPARE(BarcodeTypeCodeName(TPrintLabelBarcodeType::Code128), QStringLiteral("Code128"));
    QCOMPARE(BarcodeTypeCodeName(TPrintLabelBarcodeType::QRCode), QStringLiteral("QRCode"));
}

void TestPrintLabels::indexOutOfRange_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // The test adds two lines, so 2 is the first index past the end, as -1 is the first before the
    // start.
    QTest::newRow("Count") << 2;
}

void TestPrintLabels::indexOutOfRange() {
    QFETCH(int, index);
    TPrintLabels labels;
    labels.Add();
    labels.Add();
    try {
        labels.GetPrintLabelByIndex(index);
        // QFAIL leaves the test at once, so a call that returns normally cannot pass.
        QFAIL("no error");
    } catch (const TException& e) {
        QCOMPARE(e.Message(), QStringLiteral("Argument out of range"));
    }
}

void TestPrintLabels::copySharesPicturesAndKeepsCounters() {
    TPrintLabels source;
    source.SetWidth(300);
    source.SetHeight(200);
    source.StartBarcodeCount(4);
    // The reference is read again after the second Add, so Add must leave earlier lines where they
    // are.
    TPrintLabel& text = source.Add();
    text.Text = QStringLiteral("Rose");
    text.FontSize = 30;
    text.Align = TTextAlign::Trailing;
    text.Style = TFontStyle::fsItalic | TFontStyle::fsUnderline;
    TPrintLabel& code = source.Add();
    code.Text = QStringLiteral("342015");
    code.Barcode = TPrintLabelBarcodeType::Code128;
    code.BarcodeImage = std::make_shared<QImage>(10, 10, QImage::Format_RGB32);

    TPrintLabels copy;
    // An old line and seven answers go in first, to tell what CopyFrom replaces from what it
    // leaves alone.
    copy.Add().Text = QStringLiteral("old");
    for (int answer = 0; answer < 7; ++answer)
        copy.CountBarcodeAnswer();
    copy.CopyFrom(source);
    QCOMPARE(copy.Width(), 300);
    QCOMPARE(copy.Height(), 200);
    QCOMPARE(copy.Count(), 2);
    QCOMPARE(copy.GetPrintLabelByIndex(0).Text, QStringLiteral("Rose"));
    QCOMPARE(copy.GetPrintLabelByIndex(0).FontSize, 30);
    QCOMPARE(copy.GetPrintLabelByIndex(0).Align, TTextAlign::Trailing);
    QCOMPARE(copy.GetPrintLabelByIndex(0).Style, TFontStyle::fsItalic | TFontStyle::fsUnderline);
    QCOMPARE(copy.GetPrintLabelByIndex(1).Barcode, TPrintLabelBarcodeType::Code128);
    // Equal pointers show that both lists hold the same QImage, not an equal one.
    QCOMPARE(copy.GetPrintLabelByIndex(1).BarcodeImage.get(), code.BarcodeImage.get());
    // The source was started with 4, so 0 shows that its total is not copied, while the 7 answers
    // are the copy's own.
    QCOMPARE(copy.TotalBarcodeCount(), 0);
    QCOMPARE(copy.InternalCount(), 7);
    // The copy's lines are its own.
    copy.GetPrintLabelByIndex(0).Text = QStringLiteral("Tulip");
    QCOMPARE(text.Text, QStringLiteral("Rose"));
    // The picture outlives the list it came from.
    const QImage* picture = code.BarcodeImage.get();
    source.Clear();
    QCOMPARE(copy.GetPrintLabelByIndex(1).BarcodeImage.get(), picture);
    QCOMPARE(copy.GetPrintLabelByIndex(1).BarcodeImage->width(), 10);
}

void TestPrintLabels::lookupByTextAndBarcodes() {
    TPrintLabels labels;
    QVERIFY(!labels.HasBarcode());
    TPrintLabel& first = labels.Add();
    first.Text = QStringLiteral("Same");
    TPrintLabel& second = labels.Add();
    second.Text = QStringLiteral("Same");
    QVERIFY(!labels.HasBarcode());
    // Of two lines with equal text the first is returned.
    QCOMPARE(labels.GetPrintLabel(QStringLiteral("Same")), &first);
    // The lookup is case-sensitive and gives nullptr when nothing matches.
    QCOMPARE(labels.GetPrintLabel(QStringLiteral("same")), nullptr);
    // The barcode goes on the second line, so HasBarcode has to look beyond the first.
    second.Barcode = TPrintLabelBarcodeType::QRCode;
    QVERIFY(labels.HasBarcode());
}

QTEST_GUILESS_MAIN(TestPrintLabels)
#include "test_print_labels.moc"
