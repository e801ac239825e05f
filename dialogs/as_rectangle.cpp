/*
 * Paints a rectangle, rounded on all corners or on one side, with a colour or picture fill and an
 * optional border, and turns a left click into a signal. Each setter stores its value and asks for
 * a repaint; paintEvent builds one outline from the stored values and uses it to fill, clip and
 * stroke. The two mouse handlers share FPressed.
 */
#include "dialogs/as_rectangle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// A rounded rectangle whose rounding applies to the chosen side only.
QPainterPath Outline(const QRectF& r, qreal radius, TAsRectangle::TCorners corners) {
    QPainterPath path;
    // Half the shorter side is the limit: at 100 by 20 a radius of 15 becomes 10, so neighbouring
    // arcs cannot overlap.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    if (corners == TAsRectangle::AllCorners) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    // Any value other than AllCorners and TopCorners rounds the bottom.
    const bool top = corners == TAsRectangle::TopCorners;
    const qreal d = 2 * radius;
    path.moveTo(r.left(), r.top() + (top ? radius : 0));
    if (top) {
        // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
        // clockwise from the left edge to the top.
        path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
    } else {
        path.lineTo(r.right(), r.top());
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
        path.lineTo(r.left() + radius, r.bottom());
        path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    }
    path.closeSubpath();
    return path;
}
} // namespace

TAsRectangle::TAsRectangle(QWidget* owner) : QWidget(owner) {}

void TAsRectangle::SetFillColor(QRgb value) {
    FFillColor = value;
    update();
}
void TAsRectangle::SetStrokeColor(QRgb value) {
    FStrokeColor = value;
    update();
}
void TAsRectangle::SetStrokeVisible(bool value) {
    FStrokeVisible = value;
    update();
}
void TAsRectangle::SetStrokeThickness(qreal value) {
    FStrokeThickness = value;
    update();
}
void TAsRectangle::SetRadius(qreal value) {
    FRadius = value;
    update();
}
void TAsRectangle::SetCorners(TCorners value) {
    FCorners = value;
    update();
}
void TAsRectangle::SetFillOpacity(qreal value) {
    FOpacity = value;
    update();
}
void TAsRectangle::SetFillBitmap(const QPixmap& value) {
    FBitmap = value;
    update();
}

void TAsRectangle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a one-pixel border on pixel centres: a width of 100 runs from 0.5
    // to 99.5.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = Outline(area, FRadius, FCorners);
    painter.setOpacity(FOpacity);
    if (!FBitmap.isNull()) {
        // The picture is stretched over the whole widget and cut to the outline. The clip is
        // lifted before the border is drawn, as it would cut off the border's outer half.
        painter.setClipPath(path);
        painter.drawPixmap(rect(), FBitmap);
        painter.setClipping(false);
    } else {
        painter.fillPath(path, QColor::fromRgba(FFillColor));
    }
    if (FStrokeVisible) {
        // FOpacity fades the fill only.
        painter.setOpacity(1);
        painter.setPen(QPen(QColor::fromRgba(FStrokeColor), FStrokeThickness));
        painter.drawPath(path);
    }
}

void TAsRectangle::mousePressEvent(QMouseEvent* event) {
    // Another button clears the flag, so left down, right down, left up is no click.
    FPressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TAsRectangle::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    event->accept();
    // Emitted last, so a slot that opens a dialog finds FPressed already cleared.
    if (click)
        Q_EMIT Clicked();
}
