#pragma once

#include "printer_job.h"

#include <QByteArrayView>
#include <QImage>
#include <optional>

// The packed rasters of one TSPL or CPCL job (BITMAP, CG) at their places on the label,
// composed into one picture that spans them all. Each raster is drawn as it is placed, so
// a job costs time in proportion to its bytes and memory no more than the largest picture,
// however many rasters it holds.
class TRasterCanvas {
public:
    // Largest picture drawn, in dots each way: bounds what a stream can make us allocate.
    static constexpr qint64 MaxDots = 20000;

    enum class TPlaceMode { pmOverwrite, pmOr, pmXor };

    // Whether a raster of that size at (x, y) keeps the picture within MaxDots.
    bool Fits(qint64 x, qint64 y, qint64 widthDots, qint64 rows) const;
    // Bits: widthBytes bytes per row, most significant bit first, 1 = printed. Rows not
    // covered by Bits (a short raster) are not printed. An empty raster is ignored. The
    // raster must fit (see Fits).
    void Place(int x, int y, int widthBytes, int rows, QByteArrayView bits, TPlaceMode mode);
    void Clear();

    // Sets the job's Raster, Width, Height and Origin; false when the picture could not
    // be allocated.
    bool Draw(TPrinterJob& job) const;
    // The label as printed: a canvas from the label's top-left corner, `declared` (the
    // media size the job gave, 0 where it gave none) widened to hold every printed dot.
    // How the dots were sent (one raster or a box around the printed part, at what
    // offset) does not change it. Null for an empty canvas or one that cannot be
    // allocated.
    QImage DrawLabel(QSize declared) const;

private:
    // Dots from Left, Top up to, not including, Right, Bottom.
    struct TBounds {
        qint64 Left = 0;
        qint64 Top = 0;
        qint64 Right = 0;
        qint64 Bottom = 0;

        qint64 Width() const { return Right - Left; }
        qint64 Height() const { return Bottom - Top; }
        bool Contains(const TBounds& other) const;
        TBounds United(const TBounds& other) const;
    };

    // Makes FPicture cover Used, keeping what is drawn; false when it cannot be allocated.
    bool Cover(const TBounds& used);
    void DrawRaster(const TBounds& at, int widthBytes, QByteArrayView bits, TPlaceMode mode);

    std::optional<TBounds> FUsed; // spanned by the rasters placed so far
    // What FPicture covers: FUsed and room to grow. Left is a multiple of 8, so growing
    // moves whole bytes.
    TBounds FArea;
    QImage FPicture;
    bool FAllocationFailed = false;
};
