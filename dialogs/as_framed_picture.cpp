/*
 * Renders a picture into a square frame with a coloured outline, everything scaled from a design
 * of 150 pixels. The two fixed-size functions only choose the shape and pass the full size to
 * MakeFramedImage.
 */
#include "dialogs/as_framed_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kFrameSize = 150;
constexpr qreal kCornerRadius = 20;
constexpr qreal kStrokeThickness = 5;

} // namespace

QImage MakeFramedImage(const QImage& picture, QRgb strokeColor, bool circular, int side) {
    QImage framed(side, side, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    // At side 30 the scale is 0.2: the outline is 1 pixel wide and the corner radius 4.
    const qreal scale = qreal(side) / kFrameSize;
    const qreal stroke = kStrokeThickness * scale;
    // The outline is centred on the frame's edge: inset by half its width so it shows whole.
    const QRectF frame(stroke / 2, stroke / 2, side - stroke, side - stroke);
    QPainterPath shape;
    if (circular)
        shape.addEllipse(frame);
    else
        shape.addRoundedRect(frame, kCornerRadius * scale, kCornerRadius * scale);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape);
    // A null picture leaves an empty, outlined frame.
    if (!picture.isNull())
        painter.drawImage(frame, picture);
    // The clip runs along the middle of the outline and would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(QColor::fromRgba(strokeColor), stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return framed;
}

QImage MakeRoundedImage(const QImage& picture, QRgb strokeColor) {
    return MakeFramedImage(picture, strokeColor, false, kFrameSize);
}

QImage MakeCircularImage(const QImage& picture, QRgb strokeColor) {
    return MakeFramedImage(picture, strokeColor, true, kFrameSize);
}
