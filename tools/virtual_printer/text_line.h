#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One command line of TSPL or CPCL, read from the front of the bytes not used yet. Lines
// end with CR LF; a bare LF is accepted and flagged.
struct TTextLine {
    enum class TStatus { tsComplete, tsNeedMore, tsTooLong };
    // Longer lines are garbage (no command of these languages comes near it).
    static constexpr qsizetype MaxLength = 4096;

    TStatus Status = TStatus::tsNeedMore;
    QByteArray Text;           // without the line end
    qsizetype Used = 0;        // bytes used, line end included; MaxLength when tsTooLong
    bool BareLf = false;       // ended by LF without CR
    bool Unterminated = false; // the stream ended before a line end

    static TTextLine Read(QByteArrayView bytes, bool streamEnded);
};
