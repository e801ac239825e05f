#pragma once

#include "job_recorder.h"
#include "raster_canvas.h"

#include <QByteArray>
#include <QString>

// The raw raster bytes that follow a BITMAP or CG header, taken in as many pieces as they
// arrive, then placed on the canvas. Only bytes that really arrived are kept, so a header
// announcing a huge raster costs nothing until its bytes come.
class TRasterReader {
public:
    struct TRequest {
        QString Command; // for problems: "BITMAP", "CG"
        qint64 Offset = 0;
        int X = 0;
        int Y = 0;
        qint64 WidthBytes = 0;
        qint64 Rows = 0;
        bool PrintedIsZero = false; // TSPL: bit 0 = printed
        TRasterCanvas::TPlaceMode Mode = TRasterCanvas::TPlaceMode::pmOverwrite;
        bool Keep = true; // false: use the bytes up but draw nothing
    };

    void Begin(const TRequest& request);
    bool Active() const { return FActive; }
    bool Complete() const { return FReceived >= FExpected; }
    // Uses as many of Bytes as the raster still needs; returns how many.
    qsizetype Take(QByteArrayView bytes);
    // Places what arrived and reports a raster cut short. Ends the raster.
    void End(TRasterCanvas& canvas, TJobRecorder& recorder);

private:
    TRequest FRequest;
    bool FActive = false;
    qint64 FExpected = 0;
    qint64 FReceived = 0;
    QByteArray FBits;
};
