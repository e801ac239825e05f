#include "dialogs/controls/as_color_panel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kStripWidth = 28;
constexpr int kGap = 10;
constexpr int kMarkerRadius = 7;
// Room around the field and the strip for the markers drawn on their edges.
constexpr int kInset = kMarkerRadius + 2;
constexpr QRgb kOutline = 0xFFC0C0C0;
// The field's right edge is one step short of a full turn, which would be red again.
constexpr qreal kHueSpan = 359.0 / 360.0;

qreal Fraction(int offset, int length) {
    return length > 1 ? std::clamp(qreal(offset) / (length - 1), qreal(0), qreal(1)) : 0;
}
} // namespace

TAsColorPanel::TAsColorPanel(QWidget* owner) : QWidget(owner) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    SetColor(FColor);
}

void TAsColorPanel::SetColor(const QColor& value) {
    FColor = value;
    const QColor hsv = value.toHsv();
    // A grey has no hue, black not even a saturation: the markers stay where they were.
    if (hsv.hsvHueF() >= 0)
        FHue = std::min(hsv.hsvHueF() / kHueSpan, qreal(1));
    if (hsv.valueF() > 0)
        FSaturation = hsv.hsvSaturationF();
    FValue = hsv.valueF();
    update();
}

QRect TAsColorPanel::FieldRect() const {
    return QRect(kInset, kInset, std::max(0, width() - 2 * kInset - kStripWidth - kGap),
                 std::max(0, height() - 2 * kInset));
}

QRect TAsColorPanel::StripRect() const {
    return QRect(width() - kInset - kStripWidth, kInset, kStripWidth,
                 std::max(0, height() - 2 * kInset));
}

int TAsColorPanel::Inset() {
    return kInset;
}

void TAsColorPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect field = FieldRect();
    if (field.isEmpty()) {
        FField = QImage();
        return;
    }
    FField = QImage(field.size(), QImage::Format_RGB32);
    for (int y = 0; y < field.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FField.scanLine(y));
        const qreal saturation = 1 - Fraction(y, field.height());
        for (int x = 0; x < field.width(); ++x)
            line[x] = QColor::fromHsvF(Fraction(x, field.width()) * kHueSpan, saturation, 1).rgb();
    }
}

void TAsColorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintField(painter);
    PaintStrip(painter);
}

void TAsColorPanel::PaintField(QPainter& painter) const {
    const QRect field = FieldRect();
    if (field.isEmpty())
        return;
    painter.drawImage(field.topLeft(), FField);
    painter.setPen(QColor::fromRgba(kOutline));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5));
    // A ring that shows on light and dark parts of the field alike.
    const QPointF at(field.left() + FHue * (field.width() - 1),
                     field.top() + (1 - FSaturation) * (field.height() - 1));
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);
}

void TAsColorPanel::PaintStrip(QPainter& painter) const {
    const QRect strip = StripRect();
    QLinearGradient shades(strip.topLeft(), strip.bottomLeft());
    shades.setColorAt(0, QColor::fromHsvF(FHue * kHueSpan, FSaturation, 1));
    shades.setColorAt(1, Qt::black);
    painter.setPen(QColor::fromRgba(kOutline));
    painter.setBrush(shades);
    painter.drawRect(QRectF(strip).adjusted(0.5, 0.5, -0.5, -0.5));
    // A bar across the strip at the brightness, black over white.
    const qreal y = strip.top() + (1 - FValue) * (strip.height() - 1);
    const QRectF bar(strip.left() - 2, y - 3, strip.width() + 4, 6);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(bar, 2, 2);
}

void TAsColorPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A finger is wider than the margins: a press beside the field or the strip picks
    // at its nearest edge, the gap between them is split half and half.
    const QPoint pos = event->position().toPoint();
    FDrag = pos.x() < StripRect().left() - kGap / 2 ? TDrag::Field : TDrag::Strip;
    PickAt(pos);
}

void TAsColorPanel::mouseMoveEvent(QMouseEvent* event) {
    if (FDrag != TDrag::None)
        PickAt(event->position().toPoint());
}

void TAsColorPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (FDrag != TDrag::None && event->button() == Qt::LeftButton) {
        PickAt(event->position().toPoint());
        FDrag = TDrag::None;
    }
}

// A drag that leaves the field or the strip keeps picking along its edge.
void TAsColorPanel::PickAt(QPoint pos) {
    if (FDrag == TDrag::Field) {
        const QRect field = FieldRect();
        FHue = Fraction(pos.x() - field.left(), field.width());
        FSaturation = 1 - Fraction(pos.y() - field.top(), field.height());
    } else {
        const QRect strip = StripRect();
        FValue = 1 - Fraction(pos.y() - strip.top(), strip.height());
    }
    FColor = QColor::fromHsvF(FHue * kHueSpan, FSaturation, FValue, FColor.alphaF()).toRgb();
    update();
    Q_EMIT ColorPicked(FColor);
}
