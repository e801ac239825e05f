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

// Reads a bitmap row by row as grey levels: red, green and blue of the premultiplied
// pixel (alpha is not consulted; a fully transparent pixel reads as black).
class TGreyRows {
public:
    explicit TGreyRows(const QImage& bitmap);
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    // The grey levels of source row y, one per pixel.
    const std::vector<quint8>& Row(int y);

private:
    QImage FImage;
    std::vector<quint8> FRow;
    // Labels hold few colours: remember the levels of recent ones.
    std::vector<quint32> FCacheKeys;
    std::vector<quint8> FCacheLevels;
};

// Polarities of the packed raster bits. The languages disagree at exactly 127:
// dpDarkIsOne sets a bit for a level below 127 (ESC/POS, CPCL); dpLightIsOne sets it
// for a level above 127 (TSPL, where 127 prints).
enum class TDotPolarity { dpDarkIsOne, dpLightIsOne };

// Expands one source row of grey levels to `bytes` packed bytes of dots, each source
// pixel repeated `scale` times, most significant bit first. Dots beyond `bytes` are
// dropped; bits beyond the row's scaled width are 0.
class TRowPacker {
public:
    TRowPacker(qint64 sourceWidth, qint64 scale, TDotPolarity polarity);
    void Pack(const std::vector<quint8>& greys, qint64 bytes, uchar* out);

private:
    qint64 FWidth;
    qint64 FScale;
    TDotPolarity FPolarity;
    std::vector<uchar> FSourceBits; // one bit per source pixel
    std::vector<uchar> FScaled;     // the whole scaled row
};
