/*
 * Works out when labels leave the head by moving one deadline forward, without waiting: 400 dots
 * at 8 per mm and 100 mm/s add 0.5 s.
 */
#include "print_head.h"

TPrintHead::TPrintHead(int mmPerSecond, int dotsPerMm)
    : FMmPerSecond(mmPerSecond), FDotsPerMm(qMax(1, dotsPerMm)),
      FFreeAt(QDeadlineTimer::current(Qt::PreciseTimer)) {}

void TPrintHead::Print(int dots) {
    if (FMmPerSecond <= 0 || dots <= 0)
        return;
    QDeadlineTimer start = QDeadlineTimer::current(Qt::PreciseTimer);
    // A busy head queues the label; an idle one starts now.
    if (start < FFreeAt)
        start = FFreeAt;
    const qint64 nanoseconds = qint64(dots) * 1000000000 / (qint64(FDotsPerMm) * FMmPerSecond);
    FFreeAt = QDeadlineTimer::addNSecs(start, nanoseconds);
}
