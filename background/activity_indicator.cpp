#include "activity_indicator.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int Dots = 12;
}

TActivityIndicator::TActivityIndicator(QWidget* parent) : QWidget(parent) {
    FTimer.setInterval(80);
    connect(&FTimer, &QTimer::timeout, this, &TActivityIndicator::Step);
}

void TActivityIndicator::SetRunning(bool running) {
    if (running)
        FTimer.start();
    else
        FTimer.stop();
    update();
}

void TActivityIndicator::SetColor(const QColor& color) {
    FColor = color;
    update();
}

void TActivityIndicator::Step() {
    FStep = (FStep + 1) % Dots;
    update();
}

void TActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal side = qMin(width(), height());
    const qreal dot = side / 10.0;
    const qreal radius = side / 2.0 - dot;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < Dots; ++i) {
        // The dot at the current step is darkest; the others fade behind it.
        QColor color = FColor;
        const int behind = (FStep - i + Dots) % Dots;
        color.setAlphaF(IsRunning() ? 1.0 - behind * 0.07 : 0.35);
        painter.setBrush(color);
        const qreal angle = 2 * M_PI * i / Dots - M_PI / 2;
        painter.drawEllipse(QPointF(radius * qCos(angle), radius * qSin(angle)), dot, dot);
    }
}
