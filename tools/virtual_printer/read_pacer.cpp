/*
 * Turns elapsed time into read credit: Allowed adds what the time since its last call is worth,
 * and Took subtracts what was read.
 */
#include "read_pacer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int BitsPerByte = 10;
// Credit a quiet link keeps: 50 ms of bytes (at least one byte).
constexpr double SavedSeconds = 0.05;

} // namespace

TReadPacer::TReadPacer(qint64 baud)
    : FBytesPerSecond(double(baud) / BitsPerByte),
      FMaxCredit(std::max(1.0, FBytesPerSecond * SavedSeconds)) {
    Restart();
}

void TReadPacer::Restart() {
    FClock.start();
    FLastNs = 0;
    FCredit = 0;
}

qint64 TReadPacer::Allowed() {
    if (!Limited())
        return std::numeric_limits<qint64>::max();
    const qint64 now = FClock.nsecsElapsed();
    // At 9600 baud, 10 ms add 9.6 bytes; from zero credit that allows 9, and the 0.6 stays in
    // FCredit for the next call.
    FCredit = std::min(FMaxCredit, FCredit + double(now - FLastNs) * FBytesPerSecond / 1e9);
    FLastNs = now;
    return qint64(FCredit);
}

void TReadPacer::Took(qint64 bytes) {
    if (Limited())
        FCredit -= double(bytes);
}

qint64 TReadPacer::ReadBufferSize() const {
    return std::max<qint64>(1024, qint64(4 * FMaxCredit));
}
