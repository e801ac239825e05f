/*
 * Scans the text header in front of raw raster bytes, keeping nothing between calls: each call
 * starts at the first byte again, so the header must be passed whole once more bytes have arrived.
 * The keyword is matched first, then the numbers and their separators through a cursor, then an
 * optional CR LF.
 */
#include "raster_header.h"

#include <cctype>

namespace {

// Up to 9 digits, so any number fits in an int.
constexpr int MaxDigits = 9;

class TCursor {
public:
    TCursor(QByteArrayView bytes) : FBytes(bytes) {}

    bool AtEnd() const { return FPos >= FBytes.size(); }
    bool TooLong() const { return FPos > TRasterHeader::MaxLength; }
    char Peek() const { return FBytes[FPos]; }
    qsizetype Pos() const { return FPos; }
    void Skip(qsizetype count = 1) { FPos += count; }
    bool Has(qsizetype count) const { return FPos + count <= FBytes.size(); }
    char At(qsizetype ahead) const { return FBytes[FPos + ahead]; }
    // Gives up just past MaxLength, so an endless run of blanks ends as rsMalformed rather than
    // waiting for more.
    void SkipBlanks() {
        while (!AtEnd() && !TooLong() && Peek() == ' ')
            ++FPos;
    }

private:
    QByteArrayView FBytes;
    qsizetype FPos = 0;
};

TRasterHeader WithStatus(TRasterHeader::TStatus status) {
    TRasterHeader header;
    header.Status = status;
    return header;
}

} // namespace

TRasterHeader TRasterHeader::Scan(QByteArrayView bytes, bool streamEnded, QByteArrayView keyword,
                                  char separator, int count) {
    // Waiting is only right while the bytes so far could still be this command.
    const TStatus more = streamEnded ? TStatus::rsTruncated : TStatus::rsNeedMore;
    // One step past the keyword asks for a blank, so "BITMAPX" is not this command, while "BITM"
    // on an open stream may still become it.
    for (qsizetype i = 0; i <= keyword.size(); ++i) {
        if (i >= bytes.size())
            return WithStatus(streamEnded ? TStatus::rsNotThis : TStatus::rsNeedMore);
        const char expected = i < keyword.size() ? keyword[i] : ' ';
        if (std::toupper(static_cast<unsigned char>(bytes[i])) != expected)
            return WithStatus(TStatus::rsNotThis);
    }

    TRasterHeader header;
    TCursor cursor(bytes);
    cursor.Skip(keyword.size() + 1);
    for (int n = 0; n < count; ++n) {
        cursor.SkipBlanks();
        if (cursor.TooLong())
            return WithStatus(TStatus::rsMalformed);
        const qsizetype start = cursor.Pos();
        int value = 0;
        while (!cursor.AtEnd() && std::isdigit(static_cast<unsigned char>(cursor.Peek()))) {
            if (cursor.Pos() - start >= MaxDigits)
                return WithStatus(TStatus::rsMalformed);
            value = value * 10 + (cursor.Peek() - '0');
            cursor.Skip();
        }
        // Digits that touch the end of the bytes may go on: "12" could be the start of "120".
        if (cursor.AtEnd())
            return WithStatus(more);
        if (cursor.Pos() == start)
            return WithStatus(TStatus::rsMalformed);
        header.Numbers << value;
        const bool last = n == count - 1;
        if (separator == ',') {
            cursor.SkipBlanks();
            if (cursor.TooLong())
                return WithStatus(TStatus::rsMalformed);
            if (cursor.AtEnd())
                return WithStatus(more);
            if (cursor.Peek() != ',')
                return WithStatus(TStatus::rsMalformed);
            cursor.Skip();
        } else if (cursor.Peek() == separator) {
            // Just one blank is skipped here, since after the last number the next byte is raster
            // even when it equals a blank.
            cursor.Skip();
        } else if (!(last && cursor.Peek() == '\r')) {
            return WithStatus(TStatus::rsMalformed);
        }
    }

    if (cursor.AtEnd()) {
        if (!streamEnded)
            return WithStatus(TStatus::rsNeedMore);
    } else if (cursor.Peek() == '\r') {
        // A CR alone cannot be told from a first raster byte of 0x0D until the next byte is there;
        // with no LF after it, it is left as raster.
        if (!cursor.Has(2)) {
            if (!streamEnded)
                return WithStatus(TStatus::rsNeedMore);
        } else if (cursor.At(1) == '\n') {
            cursor.Skip(2);
        }
    }
    header.Status = TStatus::rsComplete;
    header.Used = cursor.Pos();
    return header;
}
