/*
 * Renders the widget to a pixmap, inverts a copy and paints that in its place.
 */
#include "dialogs/invert_effect.h"

#include <QPainter>

TInvertEffect::TInvertEffect(QObject* parent) : QGraphicsEffect(parent) {}

void TInvertEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset);
    // ARGB32 is not premultiplied, so inverting works on the true colours of translucent pixels.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    image.invertPixels(QImage::InvertRgb);
    painter->drawImage(offset, image);
}
