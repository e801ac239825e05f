/*
 * Cuts one line off the front of the bytes or, when the stream has ended without an LF, takes the
 * short rest as the last line.
 */
#include "text_line.h"

TTextLine TTextLine::Read(QByteArrayView bytes, bool streamEnded) {
    TTextLine line;
    // The extra byte lets an LF at index 4096 still end a line; without one there, the line is too
    // long even if an LF follows later.
    const QByteArrayView window = bytes.first(qMin(bytes.size(), MaxLength + 1));
    const qsizetype end = window.indexOf('\n');
    if (end < 0) {
        if (window.size() > MaxLength) {
            line.Status = TStatus::tsTooLong;
            line.Used = MaxLength;
        } else if (streamEnded) {
            line.Status = TStatus::tsComplete;
            line.Used = bytes.size();
            line.Unterminated = true;
            qsizetype length = bytes.size();
            if (bytes[length - 1] == '\r')
                --length;
            line.Text = bytes.first(length).toByteArray();
        }
        return line;
    }
    line.Status = TStatus::tsComplete;
    line.Used = end + 1;
    qsizetype length = end;
    if (length > 0 && bytes[length - 1] == '\r')
        --length;
    else
        line.BareLf = true;
    line.Text = bytes.first(length).toByteArray();
    return line;
}
