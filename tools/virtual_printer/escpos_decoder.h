#pragma once

#include "job_recorder.h"
#include "language_decoder.h"

#include <QByteArray>
#include <vector>

// ESC/POS bit-image printing: ESC @, ESC 3 n, ESC * 33 (24-dot bands), LF, ESC J n (feed
// n dots), FF and GS FF. A job runs from one ESC @ to the next; in the raster bands stack
// downwards, 24 rows each, so a feed between bands that is no whole number of bands
// (which would leave gaps on paper) is reported. The label picture puts each band where
// the paper was when it printed. GS ( H fn 48 (the process ID question) ends the job.
class TEscPosDecoder : public TLanguageDecoder {
public:
    static constexpr int BandRows = 24;

    explicit TEscPosDecoder(TJobRecorder& recorder) : FRecorder(recorder) {}

    TDecodeStep Step(QByteArrayView bytes, qint64 offset, bool streamEnded) override;
    bool AtCommandBoundary() const override { return FDataRemaining == 0; }
    void Finish(qint64 offset) override;

private:
    TDecodeStep OnEsc(QByteArrayView bytes, qint64 offset, bool streamEnded);
    TDecodeStep OnGs(QByteArrayView bytes, qint64 offset, bool streamEnded);
    void OnImage(int mode, qint64 columns, qint64 offset);
    TDecodeStep TakeImageData(QByteArrayView bytes);
    void OnLineFeed();
    void OnDotFeed(int dots);
    void OnFormFeed();
    void EndLine();
    void CheckFeedBeforeBand(qint64 offset);
    void NoteGarbage(QByteArrayView bytes, qint64 offset);
    void FlushGarbage();
    TDecodeStep Truncated(QByteArrayView bytes, qint64 offset);
    void Draw(qint64 offset);
    void DrawLabel();

    TJobRecorder& FRecorder;
    bool FStarted = false;
    int FLineSpacing = -1; // dots; -1 until an ESC 3 sets it (the printer's default)

    // The ESC * whose image bytes are still arriving.
    QString FImageCommand;
    qint64 FImageOffset = 0;
    qint64 FImageColumns = 0;
    qint64 FDataRemaining = 0;
    bool FDataKept = false;

    // The line being built: its columns, three bytes each, top byte first.
    QByteArray FLine;
    bool FLinePending = false;
    std::vector<QByteArray> FBands;
    std::vector<qint64> FBandTops; // where on the paper each band printed
    qint64 FPaperY = 0;            // paper fed so far, in dots
    qint64 FLineTop = 0;
    bool FBandsDropped = false;

    // Paper fed since the last band was printed; unknown after a default line spacing
    // or a form feed, with the reason in FFeedUnknown.
    qint64 FFeedDots = 0;
    QString FFeedUnknown;

    // A run of bytes that are no command, reported once when it ends.
    qint64 FGarbageOffset = -1;
    qint64 FGarbageCount = 0;
    QByteArray FGarbageSample;
};
