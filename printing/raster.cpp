#include "raster.h"

#include "grey_level.h"

#include "data/exception.h"

namespace {

constexpr std::size_t CacheSize = 1024;     // a power of two
constexpr quint32 EmptyKey = 0xff000000u;   // no 24-bit colour has alpha bits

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
    for (std::size_t x = 0; x < FRow.size(); ++x) {
        const quint32 rgb = pixels[x] & 0x00ffffffu;
        const std::size_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & (CacheSize - 1);
        if (FCacheKeys[slot] != rgb) {
            FCacheKeys[slot] = rgb;
            FCacheLevels[slot] = quint8(GreyLevel(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb)));
        }
        FRow[x] = FCacheLevels[slot];
    }
    return FRow;
}

void PackScaledRow(const std::vector<quint8>& greys, qint64 scale, TDotPolarity polarity,
                   qint64 bytes, uchar* out) {
    qint64 written = 0;
    quint32 acc = 0;
    int bits = 0;
    for (quint8 grey : greys) {
        const bool one = polarity == TDotPolarity::dpDarkIsOne ? grey < 127 : grey > 127;
        for (qint64 remaining = scale; remaining > 0;) {
            const int take = int(std::min<qint64>(remaining, 8 - bits));
            acc = (acc << take) | (one ? (1u << take) - 1 : 0u);
            bits += take;
            remaining -= take;
            if (bits == 8) {
                if (written == bytes)
                    return;
                out[written++] = uchar(acc);
                acc = 0;
                bits = 0;
            }
        }
    }
    if (bits > 0 && written < bytes)
        out[written++] = uchar(acc << (8 - bits));
    std::fill(out + written, out + bytes, uchar(0));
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
