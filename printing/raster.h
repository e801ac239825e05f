#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// The one-bit raster of a bitmap enlarged to the print width: Width x Height dots,
// row-major, true where the dot prints (grey level below 127).
struct TBitmapDataEx {
    std::vector<bool> Dots;
    qint32 Height = 0;
    qint32 Width = 0;
};

TBitmapDataEx BitmapToDots(const QImage& bitmap, qint32 printWidth);

// 4 bytes, least significant first.
QByteArray IntToBytes(qint32 value);

// How a bitmap is enlarged for a print width: each pixel becomes Scale x Scale dots.
// Throws "Division by zero" for a bitmap without width. A print width below the
// bitmap's width gives scale 0 (an empty image); a negative one too.
struct TRasterGeometry {
    TRasterGeometry(const QImage& bitmap, qint32 printWidth);
    qint64 Scale = 0;
    qint64 ScaledWidth = 0;  // W'
    qint64 ScaledHeight = 0; // H'
    // Packed rows drop the last W' mod 8 columns.
    qint64 PackedBytesPerRow() const { return ScaledWidth / 8; }
};

// Polarities of the packed raster bits. The languages disagree at exactly 127:
// dpDarkIsOne sets a bit for a level below 127 (ESC/POS, CPCL); dpLightIsOne sets it
// for a level above 127 (TSPL, where 127 prints).
enum class TDotPolarity { dpDarkIsOne, dpLightIsOne };

// Reads a bitmap row by row into packed dots. A pixel is its red, green and blue in
// premultiplied storage (alpha is not consulted; a fully transparent pixel reads as
// black). Each source row is thresholded once at its own resolution and then enlarged,
// every dot repeated Scale times across.
class TDotRows {
public:
    TDotRows(const QImage& bitmap, qint64 scale, TDotPolarity polarity);
    int SourceWidth() const { return FImage.width(); }
    int SourceHeight() const { return FImage.height(); }
    // Source row y enlarged into `bytes` bytes, most significant bit first. Dots past
    // `bytes` are dropped; bits past the row's enlarged width are 0.
    void Pack(int y, qint64 bytes, uchar* out);
    // The grey level of a colour (0x00RRGGBB); labels hold few colours, so recent ones
    // are remembered.
    quint8 Level(quint32 rgb);

private:
    bool One(quint32 rgb) {
        const quint8 level = Level(rgb);
        return FPolarity == TDotPolarity::dpDarkIsOne ? level < 127 : level > 127;
    }
    void PackSourceRow(int y);

    QImage FImage;
    qint64 FScale;
    TDotPolarity FPolarity;
    std::vector<quint32> FCacheKeys;
    std::vector<quint8> FCacheLevels;
    std::vector<uchar> FSourceBits; // one bit per source pixel
    std::vector<uchar> FScaled;     // the whole enlarged row
};
