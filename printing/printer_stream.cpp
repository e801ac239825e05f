/*
 * Turns a label picture into the command bytes of one printed copy, or into a one-bit picture of
 * its dots. A picture wider than a profile's print width is shrunk first; Pack then thresholds and
 * enlarges it into rows of packed bits, and the encoder of the language wraps those bits in its
 * commands. A designed stream without Compact leaves this path at once for the BitmapTo functions.
 * The encoders do not call CheckPrintable, so a caller that wants an empty job refused has to call
 * it before encoding.
 */
#include "printer_stream.h"

#include "printer_languages.h"
#include "raster.h"

#include "base/exception.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The enlarged raster packed into rows of BytesPerRow bytes.
struct TPackedRaster {
    qint64 BytesPerRow = 0;
    qint64 Rows = 0;
    std::vector<uchar> Bits;

    const uchar* Row(qint64 r) const { return Bits.data() + r * BytesPerRow; }
};

TPackedRaster Pack(const QImage& bitmap, const TRasterGeometry& geometry, qint64 bytesPerRow,
                   TDotPolarity polarity) {
    TPackedRaster raster;
    // An empty raster has no rows, so loops over it do nothing, and the remainder by Scale below
    // never divides by zero. TSPL and CPCL arrive with bytesPerRow 0 when the enlarged label is
    // under 8 dots wide.
    if (geometry.Scale == 0 || bytesPerRow == 0)
        return raster;
    raster.BytesPerRow = bytesPerRow;
    raster.Rows = geometry.ScaledHeight;
    raster.Bits.resize(std::size_t(bytesPerRow * raster.Rows));
    TDotRows rows(bitmap, geometry.Scale, polarity);
    for (qint64 r = 0; r < raster.Rows; ++r) {
        uchar* row = raster.Bits.data() + r * bytesPerRow;
        // A source row is thresholded once, for the first of its Scale printed rows; the others
        // copy the row above. At scale 3, rows 0, 3 and 6 come from source rows 0, 1 and 2. Row 0
        // is always packed, so the copy cannot reach before the buffer.
        if (r % geometry.Scale != 0)
            std::memcpy(row, row - bytesPerRow, std::size_t(bytesPerRow));
        else
            rows.Pack(int(r / geometry.Scale), bytesPerRow, row);
    }
    return raster;
}

// The bytes and rows that hold a printed dot: a byte prints when it differs from `white`.
struct TInkBox {
    qint64 FirstByte = 0;
    qint64 Bytes = 0;
    qint64 FirstRow = 0;
    qint64 Rows = 0;
};

// Narrows the raster to whole bytes across and single rows down. If row 2 has ink in byte 1 and
// row 5 in byte 2, the box is first byte 1, 2 bytes, first row 2, 4 rows. A raster without ink
// gives a box of zeros, which callers recognise by Rows being 0.
TInkBox InkBox(const TPackedRaster& raster, uchar white) {
    qint64 left = raster.BytesPerRow, right = -1, top = -1, bottom = -1;
    for (qint64 r = 0; r < raster.Rows; ++r) {
        const uchar* row = raster.Row(r);
        qint64 first = 0;
        while (first < raster.BytesPerRow && row[first] == white)
            ++first;
        if (first == raster.BytesPerRow)
            continue;
        // Needs no lower bound: the row is known to hold at least one byte that is not white.
        qint64 last = raster.BytesPerRow - 1;
        while (row[last] == white)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = r;
        bottom = r;
    }
    if (top < 0)
        return {};
    return {left, right - left + 1, top, bottom - top + 1};
}

// Appends exactly box.Rows * box.Bytes raw bytes with no separators, so the counts in the command
// before it must come from the same box.
void AppendBox(QByteArray& out, const TPackedRaster& raster, const TInkBox& box) {
    for (qint64 r = box.FirstRow; r < box.FirstRow + box.Rows; ++r)
        out.append(reinterpret_cast<const char*>(raster.Row(r) + box.FirstByte),
                   qsizetype(box.Bytes));
}

QByteArray Line(const QString& text) {
    return text.toUtf8() + "\r\n";
}

// Designed streams place the raster at 5,5; a profile's print width is its whole
// printable width, so its raster starts at the edge.
int Origin(const TPrinterStreamOptions& options) {
    return options.Profile.IsDesigned() ? 5 : 0;
}

// TSPL prints the 0 bits, hence dpLightIsOne here and 0xFF as the blank byte for InkBox. Columns
// beyond the last whole byte are dropped: 203 dots go out as 25 bytes, 200 dots.
QByteArray Tspl(const QImage& bitmap, const TPrinterStreamOptions& options) {
    const TRasterGeometry geometry(bitmap, options.PrintWidth);
    const TPackedRaster raster =
        Pack(bitmap, geometry, geometry.PackedBytesPerRow(), TDotPolarity::dpLightIsOne);
    const qint64 bytesPerRow = geometry.PackedBytesPerRow();
    const qint64 rows = geometry.ScaledHeight;
    QByteArray out;
    out.reserve(qsizetype(raster.Bits.size()) + 160);
    if (options.Profile.IsDesigned()) {
        out += TsplSizeLine(rows, bytesPerRow, options.DoubleLabel) + "\r\n";
    } else {
        for (const QByteArray& line : options.Profile.TsplMediaLines(rows))
            out += line + "\r\n";
    }
    const QByteArray direction = TsplDirectionLine(options.Direction);
    if (!direction.isEmpty())
        out += direction + "\r\n";
    // AUTODETECT measures the paper; a profile already says what it is.
    if (options.Profile.IsDesigned())
        out += Line(QStringLiteral("AUTODETECT"));
    out += Line(QStringLiteral("CLS"));
    const int origin = Origin(options);
    TInkBox box{0, bytesPerRow, 0, raster.Rows};
    if (options.Compact)
        box = InkBox(raster, 0xFF);
    // A compact label without ink sends no BITMAP at all, but PRINT still follows.
    if (!options.Compact || box.Rows > 0) {
        // Positions are in dots while the box counts bytes across, hence the factor 8. With origin
        // 5, a box at byte 3 and row 40 is placed at 29,45, where those dots lie in the full
        // raster.
        out += Line(QStringLiteral("BITMAP %1,%2,%3,%4,0,")
                        .arg(origin + box.FirstByte * 8)
                        .arg(origin + box.FirstRow)
                        .arg(options.Compact ? box.Bytes : bytesPerRow)
                        .arg(options.Compact ? box.Rows : rows));
        AppendBox(out, raster, box);
    }
    out += "PRINT 1,1\r\n";
    return out;
}

QByteArray Cpcl(const QImage& bitmap, const TPrinterStreamOptions& options) {
    const TRasterGeometry geometry(bitmap, options.PrintWidth);
    const TPackedRaster raster =
        Pack(bitmap, geometry, geometry.PackedBytesPerRow(), TDotPolarity::dpDarkIsOne);
    const qint64 bytesPerRow = geometry.PackedBytesPerRow();
    const qint64 rows = geometry.ScaledHeight;
    const qint64 height = options.Profile.IsDesigned() ? 210 : options.Profile.CpclHeight(rows);
    QByteArray out;
    out.reserve(qsizetype(raster.Bits.size()) + 96);
    out += Line(QStringLiteral("! 0 200 200 %1 1").arg(height));
    const int origin = Origin(options);
    TInkBox box{0, bytesPerRow, 0, raster.Rows};
    // CPCL prints the 1 bits, so here a blank byte is 0x00, the reverse of TSPL.
    if (options.Compact)
        box = InkBox(raster, 0x00);
    if (!options.Compact || box.Rows > 0) {
        // CG takes the size before the position, the other way round from BITMAP.
        out += Line(QStringLiteral("CG %1 %2 %3 %4 ")
                        .arg(options.Compact ? box.Bytes : bytesPerRow)
                        .arg(options.Compact ? box.Rows : rows)
                        .arg(origin + box.FirstByte * 8)
                        .arg(origin + box.FirstRow));
        AppendBox(out, raster, box);
    }
    // The raw bits carry no line end of their own, so the break before FORM separates the command
    // from them.
    out += "\r\nFORM";
    out += "\r\nPRINT\r\n";
    return out;
}

// ESC J n feeds n dots (n up to 255 per command).
void AppendFeed(QByteArray& out, qint64 dots) {
    // 600 dots become feeds of 255, 255 and 90; zero dots add nothing.
    for (; dots > 0; dots -= 255) {
        out.append("\x1b\x4a", 2);
        out.append(char(uchar(std::min<qint64>(dots, 255))));
    }
}

// Sends the raster in bands 24 dots high, each as columns of 3 bytes with the top dot in the
// highest bit. The opening bytes reset the printer and set the line spacing to 24 dots, so the
// line feed after a band lands exactly on the next one.
QByteArray EscPos(const QImage& bitmap, const TPrinterStreamOptions& options) {
    const TRasterGeometry geometry(bitmap, options.PrintWidth);
    const qint64 width = geometry.ScaledWidth;
    const qint64 rowBytes = (width + 7) / 8; // every column kept
    const TPackedRaster raster = Pack(bitmap, geometry, rowBytes, TDotPolarity::dpDarkIsOne);
    const qint64 height = raster.Rows;
    // The column count takes the two low bytes, which suffice because TRasterGeometry refuses
    // widths above 65535. For 576 dots they are 40h 02h.
    const QByteArray size = IntToBytes(qint32(width));
    QByteArray out("\x1b\x40\x1b\x33\x18", 5);
    qint64 feed = 0;
    for (qint64 top = 0; top < height; top += 24) {
        const qint64 bandRows = std::min<qint64>(24, height - top);
        const uchar* first = raster.Row(top);
        const bool white =
            std::all_of(first, first + bandRows * rowBytes, [](uchar b) { return b == 0; });
        if (options.Compact && white) {
            // A short last band counts as 24 too, since a printed one is also followed by a 24-dot
            // line feed; the paper ends at the same place either way.
            feed += 24;
            continue;
        }
        // White bands add up until ink follows: 11 of them are 264 dots, sent as feeds of 255 and
        // 9.
        AppendFeed(out, feed);
        feed = 0;
        out.append("\x1b\x2a\x21", 3);
        out.append(size.constData(), 2);
        const qsizetype start = out.size();
        // The zero fill matters because the loop below only sets bits; rows missing from a short
        // last band stay white.
        out.resize(start + qsizetype(3 * width), '\0');
        // Taken after the resize, which may move the buffer.
        auto* columns = reinterpret_cast<uchar*>(out.data()) + start;
        for (qint64 r = 0; r < bandRows; ++r) {
            const uchar* row = raster.Row(top + r);
            // Turns rows into columns. The dot at x 5 in band row 10 is bit 04h of source byte 0
            // and becomes bit 20h of byte 3 * 5 + 1 = 16.
            const uchar bit = uchar(0x80 >> (r % 8));
            for (qint64 x = 0; x < width; ++x)
                if (row[x >> 3] & (0x80 >> (x & 7)))
                    columns[3 * x + r / 8] |= bit;
        }
        out.append('\x0a');
    }
    // White bands at the end have no inked band after them to send their feed.
    AppendFeed(out, feed);
    // Sets the line spacing to 30 dots, so the 24 used for the bands does not stay in force for
    // later text.
    out.append("\x1b\x33\x1e", 3);
    return out;
}

// The enum can hold a number that names no language. Without a default, compilers that warn about
// unhandled enumerators point here when a language is added.
bool KnownLanguage(TPrinterLanguage language) {
    switch (language) {
    case TPrinterLanguage::plEscPos:
    case TPrinterLanguage::plTspl:
    case TPrinterLanguage::plCpcl:
        return true;
    }
    return false;
}

// ESC/POS sends every column of the enlarged bitmap; TSPL and CPCL only whole bytes of 8.
qint64 DotsPerByte(TPrinterLanguage language) {
    return language == TPrinterLanguage::plEscPos ? 1 : 8;
}

} // namespace

void CheckPrintable(const QImage& bitmap, const TPrinterStreamOptions& options) {
    if (!KnownLanguage(options.Language))
        throw TException(QStringLiteral("Unknown printer language %1: the command type must be 0 "
                                        "(ESC/POS), 1 (TSPL) or 2 (CPCL)")
                             .arg(int(options.Language)));
    // Has to come before the scale is worked out, which divides by the width.
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        throw TException(
            QStringLiteral("The label picture is empty (%1 x %2 pixels): there is nothing to print")
                .arg(std::max(0, bitmap.width()))
                .arg(std::max(0, bitmap.height())));
    if (bitmap.width() > MaxPrintWidthDots)
        throw TException(
            QStringLiteral("A label %1 pixels wide is wider than a printer takes (%2 dots)")
                .arg(bitmap.width())
                .arg(MaxPrintWidthDots));
    // A profile first shrinks a wider bitmap to its print width: one dot per pixel.
    const bool shrunk = !options.Profile.IsDesigned() && options.PrintWidth > 0 &&
                        bitmap.width() > options.PrintWidth;
    const qint64 width = shrunk ? options.PrintWidth : bitmap.width();
    const qint64 scale = std::max<qint64>(0, options.PrintWidth) / width;
    const qint64 perByte = DotsPerByte(options.Language);
    // Repeats the encoders' integer arithmetic. A designed TSPL label 3 pixels wide at print width
    // 6 has scale 2, and 6 / 8 is 0 bytes, so it is refused; the least width named is 3 * ((8 + 2)
    // / 3) = 9.
    if (width * scale / perByte == 0) {
        // The least print width that prints: a whole multiple of the bitmap's width that
        // fills one byte.
        const qint64 least = width * ((perByte + width - 1) / width);
        throw TException(QStringLiteral("A print width of %1 dots leaves nothing to print of a "
                                        "label %2 pixels wide: the print width must be from %3 "
                                        "to %4 dots")
                             .arg(options.PrintWidth)
                             .arg(bitmap.width())
                             .arg(least)
                             .arg(MaxPrintWidthDots));
    }
    // A shrunk bitmap is left out because its original width is not the one that gets enlarged.
    if (!shrunk) {
        // Refuses more dots than a printer takes, with its own message.
        [[maybe_unused]] const TRasterGeometry geometry(bitmap, options.PrintWidth);
    }
}

TPrinterStreamOptions TPrinterStreamOptions::ForProfile(const TPrinterProfile& profile,
                                                        TPrinterLanguage language, quint8 direction,
                                                        bool doubleLabel,
                                                        qint32 designedPrintWidth) {
    TPrinterStreamOptions options;
    options.Language = language;
    options.Direction = direction;
    options.DoubleLabel = doubleLabel;
    options.Profile = profile;
    // A profile other than the designed one ignores designedPrintWidth.
    options.PrintWidth = profile.IsDesigned() ? designedPrintWidth : profile.PrintWidth();
    options.Compact = profile.Compact;
    return options;
}

namespace {
// A bitmap wider than a profile's print width is shrunk to it: one dot per pixel.
QImage ProfileSized(const QImage& bitmap, const TPrinterStreamOptions& options) {
    // The height follows in proportion, and the later scale is then exactly 1. The fast
    // transformation picks existing pixels instead of blending them, so no new greys reach the
    // threshold.
    if (!options.Profile.IsDesigned() && options.PrintWidth > 0 &&
        bitmap.width() > options.PrintWidth)
        return bitmap.scaledToWidth(options.PrintWidth, Qt::FastTransformation);
    return bitmap;
}
} // namespace

QImage PrintedDots(const QImage& bitmap, const TPrinterStreamOptions& options) {
    const QImage picture = ProfileSized(bitmap, options);
    const TRasterGeometry geometry(picture, options.PrintWidth);
    // Rounded up as in EscPos, so the last columns stay in the picture even when they fill no
    // whole byte.
    const qint64 bytesPerRow = (geometry.ScaledWidth + 7) / 8;
    const TPackedRaster raster = Pack(picture, geometry, bytesPerRow, TDotPolarity::dpDarkIsOne);
    QImage dots(int(geometry.ScaledWidth), int(raster.Rows), QImage::Format_Mono);
    // Index 1 is black because dpDarkIsOne sets the bit of a dot that prints.
    dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Copied row by row because QImage pads its lines to 4 bytes: a 26-byte row occupies 28 there.
    for (qint64 r = 0; r < raster.Rows; ++r)
        std::memcpy(dots.scanLine(int(r)), raster.Row(r), std::size_t(bytesPerRow));
    return dots;
}

QByteArray EncodePrinterStream(const QImage& bitmap, const TPrinterStreamOptions& options) {
    // A designed stream with Compact goes on to the encoders below, unshrunk and still placed at
    // 5,5.
    if (options.Profile.IsDesigned() && !options.Compact) {
        switch (options.Language) {
        case TPrinterLanguage::plEscPos:
            return BitmapToESCPOS(bitmap, options.PrintWidth);
        case TPrinterLanguage::plTspl:
            return BitmapToTSPL(bitmap, options.Direction, options.DoubleLabel, options.PrintWidth);
        case TPrinterLanguage::plCpcl:
            return BitmapToCPCL(bitmap, options.PrintWidth);
        default:
            return {};
        }
    }
    const QImage picture = ProfileSized(bitmap, options);
    switch (options.Language) {
    case TPrinterLanguage::plEscPos:
        return EscPos(picture, options);
    case TPrinterLanguage::plTspl:
        return Tspl(picture, options);
    case TPrinterLanguage::plCpcl:
        return Cpcl(picture, options);
    default:
        return {};
    }
}
