// A page as PAPPL's raster interface hands it over, made into the label picture: every line
// layout a client can make PAPPL deliver gives the same dots, by the encoders' grey rule.

#include "label_page.h"

#include "base/exception.h"

#include <QTest>
#include <vector>

namespace {

// Four grey levels across a line of 8 pixels, twice: black, the darkest white, the lightest
// black, white. The encoders print a grey level below 127.
const std::vector<int> Greys{0, 126, 127, 255, 0, 126, 127, 255};
const QList<bool> Printed{true, true, false, false, true, true, false, false};

std::vector<uchar> Line(TLabelPage::TLayout layout) {
    std::vector<uchar> line;
    switch (layout) {
    case TLabelPage::TLayout::lyGrey8:
        for (int grey : Greys)
            line.push_back(uchar(grey));
        break;
    case TLabelPage::TLayout::lyInk8:
        for (int grey : Greys)
            line.push_back(uchar(255 - grey));
        break;
    case TLabelPage::TLayout::lyRgb24:
        for (int grey : Greys)
            line.insert(line.end(), 3, uchar(grey));
        break;
    case TLabelPage::TLayout::lyInk1:
        line.push_back(0b11001100);
        break;
    }
    return line;
}

QList<bool> Dots(const QImage& label, int y) {
    QList<bool> dots;
    for (int x = 0; x < label.width(); ++x)
        dots << (qGray(label.pixel(x, y)) < 128);
    return dots;
}

} // namespace

class TestLabelPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutsGiveTheSameDots_data();
    void layoutsGiveTheSameDots();
    void continuousRollEndsAtTheLastDot();
    void wholeBytesStayWithinThePrintWidth();
    void pageOfNoLabelSizeIsRefused_data();
    void pageOfNoLabelSizeIsRefused();
};

void TestLabelPage::layoutsGiveTheSameDots_data() {
    QTest::addColumn<TLabelPage::TLayout>("layout");
    QTest::newRow("sgray_8") << TLabelPage::TLayout::lyGrey8;
    QTest::newRow("black_8") << TLabelPage::TLayout::lyInk8;
    QTest::newRow("srgb_8") << TLabelPage::TLayout::lyRgb24;
    QTest::newRow("black_1") << TLabelPage::TLayout::lyInk1;
}

void TestLabelPage::layoutsGiveTheSameDots() {
    QFETCH(TLabelPage::TLayout, layout);
    TLabelPage page(8, 2, layout);
    const std::vector<uchar> line = Line(layout);
    page.SetLine(1, line.data());
    const QImage label = page.Label(0, 8, false);
    QCOMPARE(label.size(), QSize(8, 2));
    QCOMPARE(Dots(label, 0), QList<bool>(8, false));
    QCOMPARE(Dots(label, 1), Printed);
}

// On a roll the label ends at its last printed line; the columns kept are the printable ones.
void TestLabelPage::continuousRollEndsAtTheLastDot() {
    TLabelPage page(8, 10, TLabelPage::TLayout::lyGrey8);
    const std::vector<uchar> line = Line(TLabelPage::TLayout::lyGrey8);
    page.SetLine(3, line.data());
    QCOMPARE(page.Label(0, 8, true).height(), 4);
    QCOMPARE(page.Label(0, 8, false).height(), 10);
    const QImage middle = page.Label(2, 4, true);
    QCOMPARE(middle.size(), QSize(4, 4));
    QCOMPARE(Dots(middle, 3), Printed.mid(2, 4));
    // Nothing printed in the columns kept: one white line, not an empty picture.
    QCOMPARE(page.Label(2, 2, true).size(), QSize(2, 1));
}

void TestLabelPage::wholeBytesStayWithinThePrintWidth() {
    TLabelPage page(13, 1, TLabelPage::TLayout::lyGrey8);
    std::vector<uchar> line(13, 255);
    line[12] = 0;
    page.SetLine(0, line.data());
    const QImage label = page.Label(0, 13, false);
    const QImage wide = WholeBytesWide(label, 16);
    QCOMPARE(wide.width(), 16);
    const QList<bool> dots = QList<bool>(12, false) + QList<bool>{true, false, false, false};
    QCOMPARE(Dots(wide, 0), dots);
    QCOMPARE(WholeBytesWide(label, 15).width(), 13);
}

void TestLabelPage::pageOfNoLabelSizeIsRefused_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("no columns") << 0 << 5;
    QTest::newRow("no lines") << 5 << 0;
    QTest::newRow("negative") << -8 << 5;
    QTest::newRow("too wide") << TLabelPage::MaxDots + 1 << 10;
    QTest::newRow("too long") << 10 << TLabelPage::MaxDots + 1;
    QTest::newRow("a header's largest") << 0x7fffffff << 0x7fffffff;
}

// The size is the client's: a page no label can be is refused before anything is allocated.
void TestLabelPage::pageOfNoLabelSizeIsRefused() {
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY_THROWS_EXCEPTION(TException, TLabelPage(width, height, TLabelPage::TLayout::lyGrey8));
}

QTEST_GUILESS_MAIN(TestLabelPage)
#include "test_label_page.moc"
