#include "raster.h"

#include "grey_level.h"

#include "data/exception.h"

namespace {

constexpr std::size_t CacheSize = 1024;   // a power of two
constexpr quint32 EmptyKey = 0xff000000u; // no 24-bit colour has alpha bits

// A single bitmap may not ask for more dots than this; beyond it the sizes of the
// printer commands overflow and memory runs out.
constexpr qint64 MaxScaledWidth = 65535;
constexpr qint64 MaxDots = qint64(1) << 31;

} // namespace

TRasterGeometry::TRasterGeometry(const QImage& bitmap, qint32 printWidth) {
    if (bitmap.width() <= 0)
        throw TException(QStringLiteral("Division by zero"));
    Scale = std::max<qint64>(0, printWidth / bitmap.width());
    ScaledWidth = qint64(bitmap.width()) * Scale;
    ScaledHeight = qint64(bitmap.height()) * Scale;
    if (ScaledWidth > MaxScaledWidth || ScaledWidth * ScaledHeight > MaxDots)
        throw TException(QStringLiteral("Print width %1 is too large for a bitmap of %2 x %3")
                             .arg(printWidth)
                             .arg(bitmap.width())
                             .arg(bitmap.height()));
}

TGreyRows::TGreyRows(const QImage& bitmap)
    : FCacheKeys(CacheSize, EmptyKey), FCacheLevels(CacheSize, 0) {
    // Premultiplied storage makes a transparent pixel black, whatever the file held.
    if (bitmap.format() == QImage::Format_ARGB32_Premultiplied ||
        bitmap.format() == QImage::Format_RGB32)
        FImage = bitmap;
    else
        FImage = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FRow.resize(std::size_t(std::max(0, FImage.width())));
}

const std::vector<quint8>& TGreyRows::Row(int y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(FImage.constScanLine(y));
    quint32 previous = EmptyKey;
    quint8 level = 0;
    for (std::size_t x = 0; x < FRow.size(); ++x) {
        const quint32 rgb = pixels[x] & 0x00ffffffu;
        if (rgb != previous) { // runs of one colour are the rule on a label
            previous = rgb;
            const std::size_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (CacheSize - 1);
            if (FCacheKeys[slot] != rgb) {
                FCacheKeys[slot] = rgb;
                FCacheLevels[slot] =
                    quint8(GreyLevel(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb)));
            }
            level = FCacheLevels[slot];
        }
        FRow[x] = level;
    }
    return FRow;
}

namespace {

// Each bit of a byte repeated `Scale` times: the expansions of all 256 bytes, so that a
// row is enlarged a byte at a time for the usual small scales.
template <int Scale> struct TBitRepeat {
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

template <int Scale> void ExpandBytes(const uchar* in, std::size_t count, uchar* out) {
    static constexpr TBitRepeat<Scale> repeat;
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 v = repeat.Table[in[i]];
        for (int k = Scale - 1; k >= 0; --k)
            *out++ = uchar(v >> (8 * k));
    }
}

} // namespace

TRowPacker::TRowPacker(qint64 sourceWidth, qint64 scale, TDotPolarity polarity)
    : FWidth(sourceWidth), FScale(scale), FPolarity(polarity),
      FSourceBits(std::size_t((sourceWidth + 7) / 8)),
      FScaled(std::size_t((sourceWidth * scale + 7) / 8 + 8)) {}

void TRowPacker::Pack(const std::vector<quint8>& greys, qint64 bytes, uchar* out) {
    // Threshold at the bitmap's own resolution: one bit per pixel.
    const bool darkIsOne = FPolarity == TDotPolarity::dpDarkIsOne;
    const std::size_t whole = std::size_t(FWidth / 8);
    for (std::size_t b = 0; b < FSourceBits.size(); ++b) {
        uchar byte = 0;
        const std::size_t count = b < whole ? 8 : std::size_t(FWidth % 8);
        for (std::size_t i = 0; i < count; ++i) {
            const quint8 grey = greys[b * 8 + i];
            byte |= uchar((darkIsOne ? grey < 127 : grey > 127) << (7 - i));
        }
        FSourceBits[b] = byte;
    }
    // Enlarge: every bit repeated Scale times.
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
    default: {
        std::fill(FScaled.begin(), FScaled.end(), uchar(0));
        qint64 dot = 0;
        for (qint64 x = 0; x < FWidth; ++x) {
            const bool one = (FSourceBits[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
            for (qint64 r = 0; r < FScale; ++r, ++dot)
                if (one)
                    scaled[dot / 8] |= uchar(0x80 >> (dot % 8));
        }
        break;
    }
    }
    // Bits past the row's width were never set, so they expand to zeros.
    const qint64 copied = std::min(bytes, (FWidth * FScale + 7) / 8);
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
    TGreyRows rows(bitmap);
    std::size_t index = 0;
    for (int y = 0; y < rows.Height(); ++y) {
        const std::vector<quint8>& greys = rows.Row(y);
        for (qint64 repeat = 0; repeat < geometry.Scale; ++repeat)
            for (quint8 grey : greys)
                for (qint64 s = 0; s < geometry.Scale; ++s)
                    raster.Dots[index++] = grey < 127;
    }
    return raster;
}

QByteArray IntToBytes(qint32 value) {
    const auto v = quint32(value);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((v >> (8 * i)) & 0xff);
    return bytes;
}
