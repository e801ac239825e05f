#pragma once

#include <QByteArrayView>

enum class TStepOutcome {
    soContinue, // used some bytes, call again
    soNeedMore, // the next command is not complete yet; nothing used
    soJobDone,  // the job's closing command was used
    soNextJob   // the bytes from here on start another job; nothing used
};

struct TDecodeStep {
    qsizetype Used = 0;
    TStepOutcome Outcome = TStepOutcome::soContinue;
};

// The command parser of one printer language, for one job. It reads from the front of
// the bytes not used yet and says how far it got, so the same stream gives the same jobs
// however it is cut into pieces: it waits (soNeedMore) rather than guess from a partial
// command.
class TLanguageDecoder {
public:
    virtual ~TLanguageDecoder() = default;

    // Bytes is never empty and starts at stream position Offset. With StreamEnded nothing
    // follows them: a partial command is reported and used, soNeedMore is never returned.
    virtual TDecodeStep Step(QByteArrayView bytes, qint64 offset, bool streamEnded) = 0;
    // True when no command or raster is half received, so the job could end here.
    virtual bool AtCommandBoundary() const = 0;
    // The job ends at stream position Offset: reports what was left unfinished and draws
    // the picture into the recorder's job.
    virtual void Finish(qint64 offset) = 0;
};
