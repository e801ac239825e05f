#include "progress_box.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <cmath>

void SetUpBoxShadow(QGraphicsDropShadowEffect* shadow) {
    shadow->setOffset(3 * M_SQRT1_2, 3 * M_SQRT1_2);
    shadow->setBlurRadius(0.3 * 10);
    shadow->setColor(QColor(0, 0, 0, 153));
}

void LayOutVeilAndBox(const QWidget* window, QWidget* veil, QWidget* box, int margin) {
    veil->setGeometry(window->rect());
    const int width = qMax(0, window->width() - margin);
    const QLayout* layout = box->layout();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    box->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
}

QFont StyleBoxLabels(const QList<QLabel*>& labels, int pointSize, const QColor& color) {
    QFont font = labels.first()->font();
    font.setPointSize(qMax(1, pointSize));
    QPalette palette = labels.first()->palette();
    palette.setColor(QPalette::WindowText, color);
    for (QLabel* label : labels) {
        label->setFont(font);
        label->setPalette(palette);
    }
    return font;
}
