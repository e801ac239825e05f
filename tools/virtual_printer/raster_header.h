#pragma once

#include <QByteArrayView>
#include <QList>

// The header of a command whose raw raster bytes follow it: TSPL "BITMAP x,y,w,h,mode,"
// and CPCL "CG w h x y ". A CR LF right after the header is part of it (our senders put
// one there); without it the raster starts at once.
struct TRasterHeader {
    enum class TStatus {
        rsNotThis,   // the bytes do not start with this command
        rsNeedMore,  // could be this command; more bytes decide
        rsMalformed, // starts with the keyword, but the numbers are not right
        rsTruncated, // the stream ends inside the header
        rsComplete
    };
    // A header longer than this is garbage.
    static constexpr qsizetype MaxLength = 128;

    TStatus Status = TStatus::rsNotThis;
    QList<int> Numbers; // the Count non-negative numbers, in order
    qsizetype Used = 0; // bytes up to the first raster byte

    // Keyword in upper case (matched ignoring case), then one or more blanks, then Count
    // numbers each followed by Separator (',' or ' '; blanks around a ',' are allowed).
    // With ' ', the last number may end at the CR LF instead.
    static TRasterHeader Scan(QByteArrayView bytes, bool streamEnded, QByteArrayView keyword,
                              char separator, int count);
};
