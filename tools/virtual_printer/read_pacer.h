#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// How many bytes a serial link of a given baud rate lets through: 10 bits a byte (8 data
// bits, start and stop). Credit builds up with time and is spent by what is read; a quiet
// link saves only a little, so a burst after a pause stays short as on the wire.
class TReadPacer {
public:
    // 0: no limit.
    explicit TReadPacer(qint64 baud = 0);

    bool Limited() const { return FBytesPerSecond > 0; }
    // A new connection: nothing may be read before the first bytes had time to arrive.
    void Restart();
    // Bytes that may be read now; any number when not limited.
    qint64 Allowed();
    void Took(qint64 bytes);
    // What one read should be able to hold: a few steps' worth.
    qint64 ReadBufferSize() const;

private:
    double FBytesPerSecond = 0;
    double FCredit = 0;
    double FMaxCredit = 0;
    qint64 FLastNs = 0;
    QElapsedTimer FClock;
};
