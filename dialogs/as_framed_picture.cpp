#include "dialogs/as_framed_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kFrameSize = 150;
constexpr qreal kCornerRadius = 20;
constexpr qreal kStrokeThickness = 5;

QImage Framed(const QImage& picture, QRgb strokeColor, bool circular) {
    QImage framed(kFrameSize, kFrameSize, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    // The outline is centred on the frame's edge: inset by half its width so it shows whole.
    const qreal inset = kStrokeThickness / 2;
    const QRectF frame(inset, inset, kFrameSize - kStrokeThickness, kFrameSize - kStrokeThickness);
    QPainterPath shape;
    if (circular)
        shape.addEllipse(frame);
    else
        shape.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape);
    if (!picture.isNull())
        painter.drawImage(frame, picture);
    painter.setClipping(false);
    painter.setPen(QPen(QColor::fromRgba(strokeColor), kStrokeThickness));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return framed;
}
} // namespace

QImage MakeRoundedImage(const QImage& picture, QRgb strokeColor) {
    return Framed(picture, strokeColor, false);
}

QImage MakeCircularImage(const QImage& picture, QRgb strokeColor) {
    return Framed(picture, strokeColor, true);
}
