/*
 * Reduces a picture to one bit per pixel and enlarges it by a whole factor towards the print
 * width. TRasterGeometry fixes the factor and refuses oversized results before their dots are
 * allocated. TDotRows then works on one source row at a time: it thresholds the pixels through a
 * small colour cache, widens the bits and fits them to the caller's row length. Repeating rows
 * downwards is left to the caller, as BitmapToDots does. The cache and row buffers are reused
 * between calls, so one TDotRows must not serve two threads at once.
 */
#include "raster.h"

#include "grey_level.h"

#include "base/exception.h"

namespace {

constexpr std::size_t CacheSize = 1024;   // a power of two
constexpr quint32 EmptyKey = 0xff000000u; // no 24-bit colour has alpha bits

// A single bitmap may not ask for more dots than this; beyond it the sizes of the
// printer commands overflow and memory runs out.
constexpr qint64 MaxScaledWidth = 65535;
// Packed eight to a byte, this many dots take 256 MiB.
constexpr qint64 MaxDots = qint64(1) << 31;

} // namespace

TRasterGeometry::TRasterGeometry(const QImage& bitmap, qint32 printWidth) {
    if (bitmap.width() <= 0)
        throw TException(QStringLiteral("Division by zero"));
    // Whole division: print width 576 over 200 pixels gives scale 2 and 400 dots, not 576.
    Scale = std::max<qint64>(0, printWidth / bitmap.width());
    ScaledWidth = qint64(bitmap.width()) * Scale;
    ScaledHeight = qint64(bitmap.height()) * Scale;
    // Testing the width first keeps the product within 64 bits: width and scale are then at most
    // 65535 and the bitmap height is below 2^31.
    if (ScaledWidth > MaxScaledWidth || ScaledWidth * ScaledHeight > MaxDots)
        throw TException(QStringLiteral("Print width %1 is too large for a bitmap of %2 x %3")
                             .arg(printWidth)
                             .arg(bitmap.width())
                             .arg(bitmap.height()));
}

namespace {

// Each bit of a byte repeated `Scale` times: the expansions of all 256 bytes, so that a
// row is enlarged a byte at a time for the usual small scales.
template <int Scale> struct TBitRepeat {
    // At scale 2 the byte A0h, bits 10100000, becomes CC00h. An entry holds 8 * Scale bits, so 32
    // bits allow scales up to 4.
    quint32 Table[256];
    constexpr TBitRepeat() : Table() {
        for (quint32 b = 0; b < 256; ++b) {
            quint32 v = 0;
            for (int i = 7; i >= 0; --i)
                for (int r = 0; r < Scale; ++r)
                    v = (v << 1) | ((b >> i) & 1);
            Table[b] = v;
        }
    }
};

// Writes count * Scale bytes, highest first, so the leftmost dots stay leftmost.
template <int Scale> void ExpandBytes(const uchar* in, std::size_t count, uchar* out) {
    static constexpr TBitRepeat<Scale> repeat;
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 v = repeat.Table[in[i]];
        for (int k = Scale - 1; k >= 0; --k)
            *out++ = uchar(v >> (8 * k));
    }
}

// Goes dot by dot for scales without a table. At scale 5, source pixel 1 covers dots 5 to 9: the
// low three bits of byte 0 and the high two of byte 1. The buffer is cleared first because bits
// are only ever set.
void ExpandAnyScale(const uchar* in, qint64 width, qint64 scale, uchar* out, std::size_t size) {
    std::fill(out, out + size, uchar(0));
    qint64 dot = 0;
    for (qint64 x = 0; x < width; ++x) {
        const bool one = (in[x / 8] >> (7 - x % 8)) & 1;
        for (qint64 r = 0; r < scale; ++r, ++dot)
            if (one)
                out[dot / 8] |= uchar(0x80 >> (dot % 8));
    }
}

} // namespace

TDotRows::TDotRows(const QImage& bitmap, qint64 scale, TDotPolarity polarity)
    : FScale(scale), FPolarity(polarity), FCacheKeys(CacheSize, EmptyKey),
      FCacheLevels(CacheSize, 0) {
    // Premultiplied storage makes a transparent pixel black, whatever the file held.
    if (bitmap.format() == QImage::Format_ARGB32_Premultiplied ||
        bitmap.format() == QImage::Format_RGB32)
        FImage = bitmap;
    else
        FImage = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qint64 width = std::max(0, FImage.width());
    FSourceBits.resize(std::size_t((width + 7) / 8));
    // ExpandBytes widens whole source bytes, which can overshoot the row: one pixel at scale 4
    // needs 1 byte but writes 4. The 8 spare bytes cover that.
    FScaled.resize(std::size_t((width * std::max<qint64>(scale, 1) + 7) / 8 + 8));
}

// Colours that share a slot replace each other, which costs time but never gives a wrong level,
// since the whole colour is compared. The top byte of rgb must be 0, or the value could match
// EmptyKey.
quint8 TDotRows::Level(quint32 rgb) {
    const std::size_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (CacheSize - 1);
    if (FCacheKeys[slot] != rgb) {
        FCacheKeys[slot] = rgb;
        FCacheLevels[slot] = quint8(GreyLevel(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb)));
    }
    return FCacheLevels[slot];
}

void TDotRows::PackSourceRow(int y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(FImage.constScanLine(y));
    const int width = FImage.width();
    if (width == 0)
        return;
    // Runs of one colour are the rule on a label: eight pixels of the colour just seen
    // make a whole byte at once.
    quint32 previous = pixels[0] & 0x00ffffffu;
    bool previousOne = One(previous);
    const int whole = width / 8;
    // The extra turn handles a partial last byte: 19 pixels make two whole bytes and one with 3
    // pixels in its top bits. A width divisible by 8 leaves through the break.
    for (int b = 0; b <= whole; ++b) {
        const QRgb* p = pixels + qsizetype(b) * 8;
        const int count = b < whole ? 8 : width % 8;
        if (count == 0)
            break;
        if (count == 8) {
            quint32 differs = 0;
            for (int i = 0; i < 8; ++i)
                differs |= p[i] ^ previous;
            // The mask drops the alpha byte, so pixels that differ in nothing else still count as
            // one run.
            if ((differs & 0x00ffffffu) == 0) {
                FSourceBits[std::size_t(b)] = previousOne ? 0xff : 0x00;
                continue;
            }
        }
        uchar byte = 0;
        for (int i = 0; i < count; ++i) {
            const quint32 rgb = p[i] & 0x00ffffffu;
            if (rgb != previous) {
                previous = rgb;
                previousOne = One(rgb);
            }
            byte |= uchar(previousOne) << (7 - i);
        }
        FSourceBits[std::size_t(b)] = byte;
    }
}

void TDotRows::Pack(int y, qint64 bytes, uchar* out) {
    PackSourceRow(y);
    uchar* scaled = FScaled.data();
    switch (FScale) {
    case 1:
        std::copy(FSourceBits.begin(), FSourceBits.end(), scaled);
        break;
    case 2:
        ExpandBytes<2>(FSourceBits.data(), FSourceBits.size(), scaled);
        break;
    case 3:
        ExpandBytes<3>(FSourceBits.data(), FSourceBits.size(), scaled);
        break;
    case 4:
        ExpandBytes<4>(FSourceBits.data(), FSourceBits.size(), scaled);
        break;
    default:
        ExpandAnyScale(FSourceBits.data(), FImage.width(), FScale, scaled, FScaled.size());
        break;
    }
    // Bits past the row's width were never set, so they expand to zeros.
    const qint64 copied = std::min(bytes, (qint64(FImage.width()) * FScale + 7) / 8);
    std::copy(scaled, scaled + copied, out);
    std::fill(out + copied, out + bytes, uchar(0));
}

TBitmapDataEx BitmapToDots(const QImage& bitmap, qint32 printWidth) {
    const TRasterGeometry geometry(bitmap, printWidth);
    TBitmapDataEx raster;
    raster.Width = qint32(geometry.ScaledWidth);
    raster.Height = qint32(geometry.ScaledHeight);
    raster.Dots.resize(std::size_t(geometry.ScaledWidth * geometry.ScaledHeight));
    if (geometry.Scale == 0)
        return raster;
    TDotRows rows(bitmap, geometry.Scale, TDotPolarity::dpDarkIsOne);
    std::vector<uchar> packed(std::size_t((geometry.ScaledWidth + 7) / 8));
    std::size_t index = 0;
    for (int y = 0; y < rows.SourceHeight(); ++y) {
        rows.Pack(y, qint64(packed.size()), packed.data());
        // Each source row is packed once and unpacked Scale times; index simply runs on, which
        // puts dot x of row y at y * Width + x.
        for (qint64 repeat = 0; repeat < geometry.Scale; ++repeat)
            for (qint64 x = 0; x < geometry.ScaledWidth; ++x)
                raster.Dots[index++] = (packed[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    return raster;
}

QByteArray IntToBytes(qint32 value) {
    // Unsigned, so the shifts bring in zeros and negative values keep their two's complement
    // bytes: -2 gives FE FF FF FF.
    const auto v = quint32(value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((v >> (8 * i)) & 0xff);
    return bytes;
}
