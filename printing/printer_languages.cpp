/*
 * Turns a label bitmap into a complete command stream for one of three printer languages, and
 * builds the short feed sequences. The three converters take their sizes from TRasterGeometry and
 * their dots from TDotRows. TSPL and CPCL share AppendPackedRaster for a row-by-row raster, while
 * ESC/POS gathers rows into bands of 24 and turns them into columns with Transpose8. Each stream
 * is built front to back in one byte array.
 */
#include "printer_languages.h"

#include "raster.h"

#include <cstring>

namespace {

// Transposes an 8 x 8 block of dots given as eight row bytes (row 0 in the most
// significant byte, column 0 in each byte's most significant bit); the result holds the
// eight column bytes the same way round (column 0 first, row 0 in the top bit).
quint64 Transpose8(quint64 x) {
    // Three rounds swap ever larger squares across the diagonal: single dots within 2 x 2 blocks,
    // 2 x 2 blocks within 4 x 4, then the 4 x 4 quarters. A full top row, 0xFF00000000000000,
    // becomes 0x8080808080808080: each column has only its top dot set.
    quint64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    return x ^ t ^ (t << 28);
}

// Appends the packed raster of a bitmap: rows of `bytesPerRow` bytes, each source row
// packed once and repeated `scale` times.
void AppendPackedRaster(QByteArray& out, const QImage& bitmap, const TRasterGeometry& geometry,
                        TDotPolarity polarity) {
    const qint64 bytesPerRow = geometry.PackedBytesPerRow();
    if (geometry.Scale == 0 || bytesPerRow == 0)
        return;
    TDotRows rows(bitmap, geometry.Scale, polarity);
    qsizetype at = out.size();
    // The array grows once, before data() is taken, since a later resize could move the bytes.
    out.resize(at + qsizetype(bytesPerRow * geometry.ScaledHeight));
    auto* data = reinterpret_cast<uchar*>(out.data());
    for (int y = 0; y < rows.SourceHeight(); ++y) {
        uchar* first = data + at;
        rows.Pack(y, bytesPerRow, first);
        at += qsizetype(bytesPerRow);
        // Starts at 1 because Pack has already written the first copy; with a scale of 3 it copies
        // twice.
        for (qint64 repeat = 1; repeat < geometry.Scale; ++repeat, at += qsizetype(bytesPerRow))
            std::memcpy(data + at, first, std::size_t(bytesPerRow));
    }
}

QByteArray Line(const QString& text) {
    return text.toUtf8() + "\r\n";
}

} // namespace

QByteArray BitmapToESCPOS(const QImage& bitmap, qint32 printWidth) {
    const TRasterGeometry geometry(bitmap, printWidth);
    const qint64 width = geometry.ScaledWidth;
    const qint64 height = geometry.ScaledHeight;
    // Rounded up, so 50 dot rows need (50 + 23) / 24 = 3 bands, the last one partly empty.
    const qint64 bands = (height + 23) / 24;
    const QByteArray size = IntToBytes(qint32(width));

    QByteArray out;
    // Eight bytes frame the stream, five before the bands and three after; each band adds six to
    // its three bytes per column.
    out.reserve(qsizetype(8 + bands * (6 + 3 * width)));
    out.append("\x1b\x40\x1b\x33\x18", 5);
    if (bands > 0) {
        // Dot rows of one band, packed with every column kept; rows under the last
        // raster row stay white.
        const qint64 rowBytes = (width + 7) / 8;
        std::vector<uchar> band(std::size_t(24 * rowBytes));
        TDotRows rows(bitmap, geometry.Scale, TDotPolarity::dpDarkIsOne);
        for (qint64 b = 0; b < bands; ++b) {
            // The buffer is reused, so without this the last band would show dots of the band
            // before it under the final row.
            std::fill(band.begin(), band.end(), uchar(0));
            for (qint64 r = 0; r < 24; ++r) {
                const qint64 y = b * 24 + r;
                if (y >= height)
                    break;
                uchar* row = band.data() + r * rowBytes;
                // The first row of a band is packed anew even inside a repeated source row, as the
                // row above it belonged to the previous band: at scale 5, y = 24 gives r = 0 and
                // packs source row 4.
                if (r > 0 && y % geometry.Scale != 0) // same source row as the one above
                    std::memcpy(row, row - rowBytes, std::size_t(rowBytes));
                else
                    rows.Pack(int(y / geometry.Scale), rowBytes, row);
            }
            out.append("\x1b\x2a\x21", 3);
            out.append(size.constData(), 2);
            const qsizetype start = out.size();
            out.resize(start + qsizetype(3 * width));
            auto* columns = reinterpret_cast<uchar*>(out.data()) + start;
            for (int k = 0; k < 3; ++k) {
                // Byte k of each column covers band rows 8k to 8k + 7.
                const uchar* eight = band.data() + qint64(8) * k * rowBytes;
                for (qint64 c = 0; c < rowBytes; ++c) {
                    quint64 rows8 = 0;
                    for (int i = 0; i < 8; ++i)
                        rows8 = (rows8 << 8) | eight[i * rowBytes + c];
                    const quint64 columns8 = rows8 ? Transpose8(rows8) : 0;
                    // The last byte of a row may hold padding: a width of 20 takes 3 bytes, and
                    // from the third only 20 - 16 = 4 columns count. Writing all 8 would run past
                    // the band.
                    const qint64 count = std::min<qint64>(8, width - c * 8);
                    uchar* column = columns + c * 8 * 3 + k;
                    for (qint64 j = 0; j < count; ++j, column += 3)
                        *column = uchar(columns8 >> (8 * (7 - j)));
                }
            }
            out.append('\x0a');
        }
    }
    out.append("\x1b\x33\x1e", 3);
    return out;
}

QByteArray TsplSizeLine(qint64 rows, qint64 bytesPerRow, bool doubleLabel) {
    // trunc(n * 0.2645833333), exact in integers.
    auto millimetres = [](qint64 n) {
        return n * 2645833333LL / 10000000000LL;
    };
    // For 400 rows and 48 bytes per row the two numbers are 105 and 12; a double label turns the
    // 105 into 215.
    qint64 a = millimetres(rows);
    const qint64 b = millimetres(bytesPerRow);
    if (doubleLabel)
        a = a * 2 + 5;
    return QStringLiteral("SIZE %1 mm,%2 mm").arg(a).arg(b).toUtf8();
}

QByteArray TsplDirectionLine(quint8 direction) {
    static const char* const directions[] = {nullptr, "DIRECTION 0,0", "DIRECTION 1,0",
                                             "DIRECTION 0,1", "DIRECTION 1,1"};
    // Raising MaxPrintDirection without adding a command to the table stops the build here.
    static_assert(std::size(directions) == MaxPrintDirection + 1);
    if (direction < std::size(directions) && directions[direction])
        return QByteArray(directions[direction]);
    return {};
}

QByteArray BitmapToTSPL(const QImage& bitmap, quint8 direction, bool doubleLabel,
                        qint32 printWidth) {
    const TRasterGeometry geometry(bitmap, printWidth);
    const qint64 bytesPerRow = geometry.PackedBytesPerRow();
    const qint64 rows = geometry.ScaledHeight;
    QByteArray out;
    out.reserve(qsizetype(bytesPerRow * rows + 128));
    out += TsplSizeLine(rows, bytesPerRow, doubleLabel) + "\r\n";
    const QByteArray directionLine = TsplDirectionLine(direction);
    if (!directionLine.isEmpty())
        out += directionLine + "\r\n";
    out += Line(QStringLiteral("AUTODETECT"));
    out += Line(QStringLiteral("CLS"));
    out += Line(QStringLiteral("BITMAP 5,5,%1,%2,0,").arg(bytesPerRow).arg(rows));
    // TSPL prints the dots whose bits are 0, so light dots are sent as ones, the opposite of CPCL.
    AppendPackedRaster(out, bitmap, geometry, TDotPolarity::dpLightIsOne);
    out += "PRINT 1,1\r\n";
    return out;
}

QByteArray BitmapToCPCL(const QImage& bitmap, qint32 printWidth) {
    const TRasterGeometry geometry(bitmap, printWidth);
    const qint64 bytesPerRow = geometry.PackedBytesPerRow();
    const qint64 rows = geometry.ScaledHeight;
    QByteArray out;
    out.reserve(qsizetype(bytesPerRow * rows + 64));
    out += Line(QStringLiteral("! 0 200 200 210 1"));
    out += Line(QStringLiteral("CG %1 %2 5 5 ").arg(bytesPerRow).arg(rows));
    AppendPackedRaster(out, bitmap, geometry, TDotPolarity::dpDarkIsOne);
    out += "\r\nFORM";
    out += "\r\nPRINT\r\n";
    return out;
}

QByteArray EscInitBytes() {
    return QByteArray("\x1b\x40", 2);
}
QByteArray LineFeedBytes() {
    return QByteArray("\x0a", 1);
}
QByteArray FormFeedBytes() {
    return QByteArray("\x0c", 1);
}
QByteArray GsFormFeedBytes() {
    return QByteArray("\x1d\x0c", 2);
}

QByteArray EscFeedBytes(int feedType) {
    switch (feedType) {
    case 1:
        return EscInitBytes() + LineFeedBytes();
    case 2:
        return EscInitBytes() + FormFeedBytes();
    case 3:
        return EscInitBytes() + GsFormFeedBytes();
    default:
        return {};
    }
}

const QStringList& PrinterLanguageWords() {
    static const QStringList words{QStringLiteral("escpos"), QStringLiteral("tspl"),
                                   QStringLiteral("cpcl")};
    return words;
}

QString PrinterLanguageWord(TPrinterLanguage language) {
    // value() returns an empty string for an index outside the list, where operator[] must not be
    // given one.
    return PrinterLanguageWords().value(int(language));
}
