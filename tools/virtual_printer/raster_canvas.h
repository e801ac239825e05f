#pragma once

#include "printer_job.h"

#include <QByteArray>
#include <vector>

// The packed rasters of one TSPL or CPCL job (BITMAP, CG) at their places on the label,
// composed into one picture that spans them all.
class TRasterCanvas {
public:
    // Largest picture drawn, in dots each way: bounds what a stream can make us allocate.
    static constexpr qint64 MaxDots = 20000;

    enum class TPlaceMode { pmOverwrite, pmOr, pmXor };

    // Whether a raster of that size at (x, y) keeps the picture within MaxDots.
    bool Fits(qint64 x, qint64 y, qint64 widthDots, qint64 rows) const;
    // Bits: widthBytes bytes per row, most significant bit first, 1 = printed. Rows not
    // covered by Bits (a short raster) are not printed. An empty raster is ignored.
    void Place(int x, int y, int widthBytes, int rows, QByteArray bits, TPlaceMode mode);
    void Clear() { FRasters.clear(); }

    // Sets the job's Raster, Width, Height and Origin; false when the picture could not
    // be allocated.
    bool Draw(TPrinterJob& job) const;

private:
    struct TPlaced {
        int X = 0;
        int Y = 0;
        int WidthBytes = 0;
        int Rows = 0;
        QByteArray Bits;
        TPlaceMode Mode = TPlaceMode::pmOverwrite;
    };
    std::vector<TPlaced> FRasters;
};
