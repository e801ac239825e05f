/*
 * Builds whole ESC/POS, TSPL and CPCL streams from a picture, keeping no state between calls. Each
 * encoder converts the picture with Readable, enlarges it by a whole-number scale and finds a
 * dot's source pixel by dividing by that scale. Packed makes the row-wise data for Tspl and Cpcl,
 * while EscPos walks its own bands. The picture's width must not be 0, as it divides printWidth.
 */
#pragma once

// Straightforward encoders, written dot by dot from the stream layouts: every scaled dot
// asks GreyLevel for its source pixel. They are the yardstick of the fast encoders in
// the tests (same bytes) and in the benchmark (speed).

#include "printing/grey_level.h"
#include "printing/raster.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace Reference {

// Alpha is not looked at: a fully transparent pixel is stored premultiplied as 0,0,0 and weighs
// the same as black.
inline int Grey(const QImage& premultiplied, qint64 x, qint64 y) {
    const QRgb p = premultiplied.pixel(int(x), int(y));
    return GreyLevel(quint8(qRed(p)), quint8(qGreen(p)), quint8(qBlue(p)));
}

inline QImage Readable(const QImage& bitmap) {
    return bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline QByteArray EscPos(const QImage& bitmap, qint32 printWidth) {
    const QImage img = Readable(bitmap);
    // Rounds down: 384 over a width of 100 gives 3, so 300 dots. A printWidth below the picture's
    // width gives 0; h is then 0 too and no dot is divided by it.
    const qint64 scale = std::max<qint64>(0, printWidth / bitmap.width());
    const qint64 w = img.width() * scale, h = img.height() * scale;
    // The last band may reach below the picture; testing y first keeps pixel() in range and leaves
    // those dots white.
    auto dark = [&](qint64 x, qint64 y) {
        return y < h && Grey(img, x / scale, y / scale) < 127;
    };
    QByteArray out("\x1b\x40\x1b\x33\x18", 5);
    for (qint64 top = 0; top < h; top += 24) {
        out.append("\x1b\x2a\x21", 3);
        out.append(char(w & 0xff));
        out.append(char((w >> 8) & 0xff));
        for (qint64 x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                // Bytes run down the column before moving right: k = 1 covers rows top + 8 to top
                // + 15, the uppermost in bit 7.
                int byte = 0;
                for (int i = 0; i < 8; ++i)
                    if (dark(x, top + qint64(8) * k + i))
                        byte |= 1 << (7 - i);
                out.append(char(byte));
            }
        out.append('\x0a');
    }
    out.append("\x1b\x33\x1e", 3);
    return out;
}

inline QByteArray Packed(const QImage& img, qint64 scale, bool tspl) {
    const qint64 w = img.width() * scale, h = img.height() * scale, bpr = w / 8;
    QByteArray out;
    for (qint64 r = 0; r < h; ++r)
        for (qint64 c = 0; c < bpr; ++c) {
            int byte = 0;
            for (int i = 0; i < 8; ++i) {
                const int grey = Grey(img, (c * 8 + i) / scale, r / scale);
                // The bit marks light dots in TSPL and dark ones in CPCL; grey 127 leaves it clear
                // in both.
                if (tspl ? grey > 127 : grey < 127)
                    byte |= 1 << (7 - i);
            }
            out.append(char(byte));
        }
    return out;
}

inline QByteArray Tspl(const QImage& bitmap, quint8 direction, bool doubleLabel,
                       qint32 printWidth) {
    const QImage img = Readable(bitmap);
    const qint64 scale = std::max<qint64>(0, printWidth / bitmap.width());
    // Must agree with Packed's own sums, since BITMAP announces bpr and rows ahead of the data.
    const qint64 rows = img.height() * scale, bpr = img.width() * scale / 8;
    qint64 a = qint64(rows * 0.2645833333), b = qint64(bpr * 0.2645833333);
    if (doubleLabel)
        a = a * 2 + 5;
    QByteArray out = QStringLiteral("SIZE %1 mm,%2 mm\r\n").arg(a).arg(b).toUtf8();
    const char* lines[] = {"", "DIRECTION 0,0\r\n", "DIRECTION 1,0\r\n", "DIRECTION 0,1\r\n",
                           "DIRECTION 1,1\r\n"};
    // The empty first entry lets 1 to 4 index directly; other directions add no line.
    if (direction >= 1 && direction <= 4)
        out += lines[direction];
    out += "AUTODETECT\r\nCLS\r\n";
    out += QStringLiteral("BITMAP 5,5,%1,%2,0,\r\n").arg(bpr).arg(rows).toUtf8();
    out += Packed(img, scale, true);
    out += "PRINT 1,1\r\n";
    return out;
}

inline QByteArray Cpcl(const QImage& bitmap, qint32 printWidth) {
    const QImage img = Readable(bitmap);
    const qint64 scale = std::max<qint64>(0, printWidth / bitmap.width());
    const qint64 rows = img.height() * scale, bpr = img.width() * scale / 8;
    QByteArray out = "! 0 200 200 210 1\r\n";
    out += QStringLiteral("CG %1 %2 5 5 \r\n").arg(bpr).arg(rows).toUtf8();
    out += Packed(img, scale, false);
    out += "\r\nFORM\r\nPRINT\r\n";
    return out;
}

} // namespace Reference
