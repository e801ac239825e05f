#pragma once

#include "job_recorder.h"
#include "language_decoder.h"
#include "raster_canvas.h"
#include "raster_header.h"
#include "raster_reader.h"

// What TSPL and CPCL have in common: command lines ending in CR LF, one command whose raw
// raster follows its header, blank lines between commands, and lines too long to be
// commands (binary garbage) skipped up to their end.
class TLineDecoder : public TLanguageDecoder {
public:
    explicit TLineDecoder(TJobRecorder& recorder) : FRecorder(recorder) {}

    TDecodeStep Step(QByteArrayView bytes, qint64 offset, bool streamEnded) final;
    bool AtCommandBoundary() const final;
    void Finish(qint64 offset) final;

protected:
    // A line starting with this byte belongs to the next job.
    virtual bool StartsNextJob(uchar first) const = 0;
    virtual TRasterHeader ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const = 0;
    // Numbers of a complete raster header at Offset; starts Raster() (or reports why not).
    virtual void OnRasterHeader(const QList<int>& numbers, qint64 offset) = 0;
    // A non-blank line without its line end.
    virtual TStepOutcome OnLine(const QByteArray& text, qint64 offset) = 0;
    // The job ends at Offset, before the picture is drawn.
    virtual void OnFinish(qint64 offset) = 0;
    // The label's size in dots as the job gave it (0 where it gave none).
    virtual QSize DeclaredLabel() const = 0;

    TJobRecorder& Recorder() { return FRecorder; }
    TRasterCanvas& Canvas() { return FCanvas; }
    TRasterReader& Raster() { return FRaster; }
    // Starts a raster unless it would make the picture too large (then its bytes are used
    // up and reported).
    void BeginRaster(TRasterReader::TRequest request);

private:
    TJobRecorder& FRecorder;
    TRasterCanvas FCanvas;
    TRasterReader FRaster;
    bool FSkippingLine = false;
};

// The keyword of a command line in upper case, and the rest of the line without the
// blanks around it.
struct TCommandLine {
    QByteArray Keyword;
    QByteArray Arguments;
    static TCommandLine Split(const QByteArray& text);
};
