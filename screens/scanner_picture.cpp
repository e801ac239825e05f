/*
 * Paints one image over its widget, repainting whenever SetImage replaces it; a null image paints
 * nothing.
 */
#include "scanner_picture.h"

#include <QPainter>

TScannerPicture::TScannerPicture(TFit fit, qreal opacity, QWidget* parent)
    : QWidget(parent), FFit(fit), FOpacity(opacity) {}

void TScannerPicture::SetImage(const QImage& image) {
    FImage = image;
    update();
}

void TScannerPicture::paintEvent(QPaintEvent*) {
    if (FImage.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(FOpacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (FFit == fitStretch) {
        painter.drawImage(rect(), FImage);
        return;
    }
    // A 200 x 100 image in a 100 x 100 widget keeps its size and starts at x = -50, losing 50 on
    // each side.
    QSizeF drawn = QSizeF(FImage.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    painter.drawImage(target, FImage);
}
