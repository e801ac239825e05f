/*
 * Paints the widget's own picture first and then lays one-pixel rounded outlines over it, each
 * further in and fainter than the last. Both setters request a repaint.
 */
#include "dialogs/inner_glow_effect.h"

#include <QPainter>

TInnerGlowEffect::TInnerGlowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void TInnerGlowEffect::SetGlowColor(QRgb value) {
    FGlowColor = value;
    update();
}

void TInnerGlowEffect::SetSoftness(qreal value) {
    // At least 1, so the glow keeps one ring.
    FSoftness = qMax<qreal>(1, value);
    update();
}

void TInnerGlowEffect::draw(QPainter* painter) {
    QPoint offset;
    // NoPad keeps the pixmap to the source's bounds, as the glow adds nothing outside them.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (source.isNull())
        return;
    painter->save();
    painter->drawPixmap(offset, source);
    const QRectF area(offset, source.deviceIndependentSize());
    // Concentric outlines fading towards the inside give the glow without a blur pass.
    const int rings = qRound(FSoftness);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < rings; ++i) {
        QColor color = QColor::fromRgba(FGlowColor);
        // With 6 rings and an opaque colour, alpha starts at 0.8 and is 0.4 at i = 3.
        color.setAlphaF(color.alphaF() * (1.0 - qreal(i) / rings) * 0.8);
        painter->setPen(QPen(color, 1));
        const qreal inset = i + 0.5;
        painter->drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), 3, 3);
    }
    painter->restore();
}
