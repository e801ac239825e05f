#include "activity_indicator.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

namespace {
constexpr int Dots = 12;
// Dots grow with the ring up to this radius; a larger ring only widens its hole.
constexpr qreal MaxDotRadius = 5;
// Room between a dot and what the hole holds: antialiasing and centring on whole pixels.
constexpr qreal Clearance = 2;

qreal DotRadius(qreal side) {
    return qMin(side / 10.0, MaxDotRadius);
}

// The radius of the free disc inside the dots.
qreal HoleRadius(qreal side) {
    return side / 2.0 - 2 * DotRadius(side);
}
} // namespace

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

int TActivityIndicator::SideAround(const QSize& content) {
    const qreal reach = std::hypot(qreal(content.width()), qreal(content.height())) / 2 + Clearance;
    // The hole is narrower than the side: start there and widen until it holds the content.
    int side = qFloor(2 * reach);
    while (HoleRadius(side) < reach)
        ++side;
    return side;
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
    const qreal dot = DotRadius(side);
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
