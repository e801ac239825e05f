/*
 * Keeps one image and paints it centred, shrinking it to fit but never enlarging it.
 */
#include "dialogs/controls/as_picture_view.h"

#include <QPainter>

TAsPictureView::TAsPictureView(QWidget* owner) : QWidget(owner) {}

void TAsPictureView::SetPicture(const QImage& value) {
    FPicture = value;
    update();
}

void TAsPictureView::paintEvent(QPaintEvent*) {
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = FPicture.size();
    // A 400x200 picture in a 200x200 widget becomes 200x100, drawn at (0, 50); a smaller one keeps
    // its size.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, FPicture);
}
