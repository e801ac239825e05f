#include "label_renderer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr int Margin = 5;
constexpr int LineGap = 2;
constexpr int BarcodeHeight = 100;
constexpr int QrSize = 100;
constexpr int ReductionStep = 10;
constexpr int MinFontSize = 1;
constexpr int MaxFontSize = 512;

// The box texts are laid out in: the label less its margin on both sides, so that text
// against the right edge ends inside the canvas as text on the left starts inside it, and
// centred text stands in the middle of the label, where the QR square does.
int BoxWidth(int labelWidth) {
    return std::max(0, labelWidth - 2 * Margin);
}

int ClampFontSize(qint64 size) {
    return int(std::clamp<qint64>(size, MinFontSize, MaxFontSize));
}

// With a right-to-left base direction Leading is the right edge and Trailing the left;
// Qt's alignment flags are made absolute so they do not flip again.
Qt::Alignment HorizontalAlignment(TTextAlign align) {
    switch (align) {
    case TTextAlign::Leading:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case TTextAlign::Trailing:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case TTextAlign::Center:
        break;
    }
    return Qt::AlignHCenter;
}

// One engine and one font for measuring and for drawing, so that the measured height
// is the drawn height.
class TLineLayout {
public:
    TLineLayout(const TPrintLabel& line, int fontSize, qreal width)
        : FLayout(line.Text, LabelFont(fontSize, line.Style)) {
        QTextOption option(HorizontalAlignment(line.Align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(Qt::RightToLeft);
        FLayout.setTextOption(option);
        FLayout.setCacheEnabled(true);
        FLayout.beginLayout();
        qreal y = 0;
        for (QTextLine textLine = FLayout.createLine(); textLine.isValid();
             textLine = FLayout.createLine()) {
            textLine.setLineWidth(width);
            textLine.setPosition(QPointF(0, y));
            y += textLine.height();
        }
        FLayout.endLayout();
        FHeight = y;
    }
    qreal Height() const { return FHeight; }
    void Draw(QPainter& painter, QPointF topLeft) const { FLayout.draw(&painter, topLeft); }

private:
    QTextLayout FLayout;
    qreal FHeight = 0;
};

struct TMeasuredLine {
    const TPrintLabel* Line;
    int FontSize;       // current size, lowered while fitting
    qreal Height;       // the first measured height
    int MeasuredHeight; // the same, rounded (ties to even); the drawn box height
};

std::vector<TMeasuredLine> Measure(const TPrintLabels& labels) {
    std::vector<TMeasuredLine> lines;
    lines.reserve(std::size_t(labels.Count()));
    for (int i = 0; i < labels.Count(); ++i) {
        const TPrintLabel& line = labels.GetPrintLabelByIndex(i);
        const int size = ClampFontSize(line.FontSize);
        const qreal height = TLineLayout(line, size, BoxWidth(labels.Width())).Height();
        lines.push_back({&line, size, height, int(std::nearbyint(height))});
    }
    return lines;
}

// Lowers every font by the step until the stacked texts fit the height; stops when no
// font can be lowered any more. Returns whether any font was lowered.
bool Fit(std::vector<TMeasuredLine>& lines, const TPrintLabels& labels) {
    qreal stacked = 0;
    for (const TMeasuredLine& m : lines)
        stacked += m.Height;
    bool reduced = false;
    while (stacked > labels.Height()) {
        bool lowered = false;
        for (TMeasuredLine& m : lines) {
            const int next = ClampFontSize(qint64(m.FontSize) - ReductionStep);
            lowered = lowered || next != m.FontSize;
            m.FontSize = next;
        }
        if (!lowered)
            break;
        reduced = true;
        stacked = 0;
        for (const TMeasuredLine& m : lines)
            stacked += TLineLayout(*m.Line, m.FontSize, BoxWidth(labels.Width())).Height();
    }
    return reduced;
}

void DrawPicture(QPainter& painter, const TBarcodeImage& picture, const QRectF& box) {
    if (!picture || picture->isNull())
        return; // the band stays white
    painter.drawImage(box, *picture, QRectF(picture->rect()));
}

QImage Draw(const TPrintLabels& labels, const std::vector<TMeasuredLine>& lines, bool reduced) {
    QImage canvas(std::max(0, labels.Width()), std::max(0, labels.Height()),
                  QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(QColor(0xff, 0xff, 0xff, 0xff));
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(0, 0, 0));
    const int width = labels.Width();
    const int boxWidth = BoxWidth(width);
    qreal top = Margin;
    for (const TMeasuredLine& m : lines) {
        const TPrintLabel& line = *m.Line;
        qreal boxHeight;
        switch (line.Barcode) {
        case TPrintLabelBarcodeType::None: {
            boxHeight = m.MeasuredHeight - (reduced ? ReductionStep : 0);
            TLineLayout(line, m.FontSize, boxWidth).Draw(painter, QPointF(Margin, top));
            break;
        }
        case TPrintLabelBarcodeType::QRCode:
            boxHeight = QrSize;
            // Whole dots on purpose: the picture starts on a whole dot and is not smoothed.
            DrawPicture(painter, line.BarcodeImage,
                        QRectF(width / 2 - QrSize / 2, // NOLINT(bugprone-integer-division)
                               top, QrSize, QrSize));
            break;
        default:
            boxHeight = BarcodeHeight;
            // The band keeps the label's width: in-process pictures are made that wide, one
            // picture pixel to one label pixel, so their bars stay whole.
            DrawPicture(painter, line.BarcodeImage, QRectF(Margin, top, width, BarcodeHeight));
            break;
        }
        top += boxHeight + LineGap;
    }
    return canvas;
}

} // namespace

QFont LabelFont(int pixelSize, TFontStyles style) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(ClampFontSize(pixelSize));
    font.setBold(style.testFlag(TFontStyle::fsBold));
    font.setItalic(style.testFlag(TFontStyle::fsItalic));
    font.setUnderline(style.testFlag(TFontStyle::fsUnderline));
    font.setStrikeOut(style.testFlag(TFontStyle::fsStrikeOut));
    return font;
}

QImage PrintLabelsToBitmap(const TPrintLabels& labels) {
    std::vector<TMeasuredLine> lines = Measure(labels);
    const bool reduced = Fit(lines, labels);
    return Draw(labels, lines, reduced);
}

QImage PrintLabelsToDoubleBitmap(const TPrintLabels& labels) {
    TPrintLabels copy;
    copy.CopyFrom(labels);
    const QImage single = Draw(copy, Measure(copy), false);
    QImage result(2 * std::max(0, copy.Width()), std::max(0, copy.Height()),
                  QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    result.fill(QColor(0xff, 0xff, 0xff, 0xff));
    QPainter painter(&result);
    painter.drawImage(QPoint(0, 0), single);
    painter.drawImage(QPoint(copy.Width(), 0), single);
    return result;
}

QImage PrintLabelsToPrintBitmap(const TPrintLabels& labels, bool doubleLabel) {
    return doubleLabel ? PrintLabelsToDoubleBitmap(labels) : PrintLabelsToBitmap(labels);
}
