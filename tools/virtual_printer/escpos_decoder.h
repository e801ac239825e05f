#pragma once

#include "job_recorder.h"
#include "language_decoder.h"

#include <QByteArray>
#include <vector>

// ESC/POS bit-image printing: ESC @, ESC 3 n, ESC * 33 (24-dot bands), LF, FF and GS FF.
// A job runs from one ESC @ to the next; bands stack downwards, 24 rows each. The
// picture does not depend on line spacing, so a feed between bands other than 24 dots
// (which would leave gaps on paper) is reported instead.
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
    void OnFormFeed();
    void EndLine();
    void CheckFeedBeforeBand(qint64 offset);
    void NoteGarbage(QByteArrayView bytes, qint64 offset);
    void FlushGarbage();
    TDecodeStep Truncated(QByteArrayView bytes, qint64 offset);
    void Draw(qint64 offset);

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
