#include "label_renderer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <memory>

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

// How far down a text is laid out: past the canvas's bottom edge by more than a reduced
// box gives back, so that a text that reaches it pushes whatever follows under the edge,
// as the whole text would. What lies deeper is never seen.
qreal LayoutDepth(const TPrintLabels& labels) {
    return qreal(std::max(0, labels.Height())) + Margin + ReductionStep;
}

// The first part of a text tried: longer than any ordinary field, so that those are laid
// out whole at once.
constexpr qsizetype FirstPart = 4096;

// One engine and one font for measuring and for drawing, so that the measured height
// is the drawn height.
//
// A text is laid out only down to `depth`: its height is exact up to there and beyond it
// only known to be greater, which is all that fitting and stacking need. Laying out is
// slow for a long text without blanks (each line looks ahead to the next break), so the
// text's first part is laid out, twice as long each time, until its lines pass the depth
// before reaching the part's end: lines that end before the cut break as in the whole text,
// since a word cut short fits wherever the whole word does not. A field of any length thus
// costs about what the label can show.
class TLineLayout {
public:
    TLineLayout(const TPrintLabel& line, int fontSize, qreal width, qreal depth) {
        const QFont font = LabelFont(fontSize, line.Style);
        for (qsizetype part = FirstPart;; part *= 2) {
            if (part >= line.Text.size()) {
                Layout(line.Text, font, line.Align, width, depth);
                return;
            }
            // A character of two UTF-16 units is not split.
            const qsizetype cut = line.Text.at(part - 1).isHighSurrogate() ? part - 1 : part;
            const qsizetype reached = Layout(line.Text.left(cut), font, line.Align, width, depth);
            if (FHeight > depth && reached < cut)
                return;
        }
    }
    // The height of the lines laid out: exact up to the depth, beyond it only greater.
    qreal Height() const { return FHeight; }
    void Draw(QPainter& painter, QPointF topLeft) const { FLayout->draw(&painter, topLeft); }
    // The characters on lines that start above `bottom` (relative to the text's top).
    qsizetype CharactersAbove(qreal bottom) const {
        qsizetype count = 0;
        for (int i = 0; i < FLayout->lineCount(); ++i) {
            const QTextLine textLine = FLayout->lineAt(i);
            if (textLine.y() >= bottom)
                break;
            count = textLine.textStart() + textLine.textLength();
        }
        return count;
    }

private:
    // Lays `text` out down to `depth`; returns where the last line laid out ends.
    qsizetype Layout(const QString& text, const QFont& font, TTextAlign align, qreal width,
                     qreal depth) {
        FLayout = std::make_unique<QTextLayout>(text, font);
        QTextOption option(HorizontalAlignment(align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(Qt::RightToLeft);
        FLayout->setTextOption(option);
        FLayout->setCacheEnabled(true);
        FLayout->beginLayout();
        qreal y = 0;
        qsizetype end = 0;
        // No line is made past the depth: a line made is laid out, and the last one with
        // all the text that is left.
        while (y <= depth) {
            QTextLine textLine = FLayout->createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(width);
            textLine.setPosition(QPointF(0, y));
            y += textLine.height();
            end = textLine.textStart() + textLine.textLength();
        }
        FLayout->endLayout();
        FHeight = y;
        return end;
    }

    std::unique_ptr<QTextLayout> FLayout;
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
        const qreal height =
            TLineLayout(line, size, BoxWidth(labels.Width()), LayoutDepth(labels)).Height();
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
            stacked +=
                TLineLayout(*m.Line, m.FontSize, BoxWidth(labels.Width()), LayoutDepth(labels))
                    .Height();
    }
    return reduced;
}

void DrawPicture(QPainter& painter, const TBarcodeImage& picture, const QRectF& box) {
    if (!picture || picture->isNull())
        return; // the band stays white
    painter.drawImage(box, *picture, QRectF(picture->rect()));
}

QImage Draw(const TPrintLabels& labels, const std::vector<TMeasuredLine>& lines, bool reduced,
            std::vector<TCutText>* cut) {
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
            const TLineLayout layout(line, m.FontSize, boxWidth, LayoutDepth(labels));
            layout.Draw(painter, QPointF(Margin, top));
            const qsizetype shown = layout.CharactersAbove(canvas.height() - top);
            if (cut && shown < line.Text.size())
                cut->push_back({int(&m - lines.data()), line.Text.size(), shown});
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

QImage PrintLabelsToBitmap(const TPrintLabels& labels, std::vector<TCutText>* cut) {
    std::vector<TMeasuredLine> lines = Measure(labels);
    const bool reduced = Fit(lines, labels);
    return Draw(labels, lines, reduced, cut);
}

QImage PrintLabelsToDoubleBitmap(const TPrintLabels& labels, std::vector<TCutText>* cut) {
    TPrintLabels copy;
    copy.CopyFrom(labels);
    const QImage single = Draw(copy, Measure(copy), false, cut);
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

QImage PrintLabelsToPrintBitmap(const TPrintLabels& labels, bool doubleLabel,
                                std::vector<TCutText>* cut) {
    return doubleLabel ? PrintLabelsToDoubleBitmap(labels, cut) : PrintLabelsToBitmap(labels, cut);
}
