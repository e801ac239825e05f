#pragma once

#include "printer_job.h"
#include "printer_question.h"

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <vector>

class TJobRecorder;
class TLanguageDecoder;

// Turns the bytes a printer receives into jobs. Bytes may come in pieces of any size;
// the jobs do not depend on where the stream was cut. The first byte of a job tells its
// language: ESC (0x1B) ESC/POS, "!" CPCL, a letter TSPL. Between jobs, blanks, CR, LF and
// NUL are skipped; other bytes are reported in the next job's problems (or, at the end
// of the stream, in a job of language "unknown"). Questions to the printer between jobs
// (status queries, completion questions; see printer_question.h) are no job: they are
// handed over apart, each with the number of jobs before it. GS ( H fn 48 also ends an
// open ESC/POS job, which has no closing command. Bad input is reported in the jobs'
// problems; nothing here throws on it.
//
//   TPrinterStreamDecoder decoder;
//   decoder.Feed(piece);            // as often as bytes arrive
//   for (TPrinterJob& job : decoder.TakeJobs()) ...
//   decoder.Finish();               // end of the stream: the open job ends too
class TPrinterStreamDecoder {
public:
    TPrinterStreamDecoder();
    ~TPrinterStreamDecoder();
    TPrinterStreamDecoder(const TPrinterStreamDecoder&) = delete;
    TPrinterStreamDecoder& operator=(const TPrinterStreamDecoder&) = delete;

    // Dots per mm of the printed labels: turns TSPL's SIZE into dots (8 at 203 dpi, 12 at
    // 300 dpi). Takes effect from the next job.
    void SetDotsPerMm(int dotsPerMm) { FDotsPerMm = dotsPerMm; }

    void Feed(QByteArrayView bytes);
    // The sender went quiet. An ESC/POS job has no closing command, so an open one ends
    // here unless a command is half received; TSPL and CPCL jobs wait for their PRINT.
    // True when a job ended.
    bool EndJobOnPause();
    // The stream ended: the open job ends, and the decoder is ready for a new stream
    // (positions count from 0 again).
    void Finish();
    // The stream broke off: the open job and the bytes not used yet are dropped, no job
    // is made of them, and the decoder is ready for a new stream. True when a job or part
    // of one was dropped.
    bool Abandon();

    bool HasJobs() const { return !FJobs.empty(); }
    // No job open and no bytes waiting: the next byte starts something new.
    bool Idle() const { return !FDecoder && FPos >= FBuffer.size(); }
    // The jobs finished so far, oldest first; they are handed over only once.
    std::vector<TPrinterJob> TakeJobs();
    // The questions so far, oldest first, handed over once. A question's JobsBefore counts
    // every job this decoder has finished before it, since it was made.
    std::vector<TPrinterQuestion> TakeQuestions();

    // Decodes a whole stream.
    static std::vector<TPrinterJob> Decode(QByteArrayView stream);

private:
    void Run(bool streamEnded);
    void BeginJob(uchar first);
    void EndJob();
    void Use(qsizetype count);

    QByteArray FBuffer; // bytes received and not used yet start at FPos
    qsizetype FPos = 0;
    qint64 FOffset = 0; // stream position of FBuffer[FPos]
    std::unique_ptr<TJobRecorder> FRecorder;
    std::unique_ptr<TLanguageDecoder> FDecoder;
    QString FLanguage;
    // Bytes between jobs that start none, reported with the next job.
    qint64 FStrayOffset = -1;
    qint64 FStrayCount = 0;
    QByteArray FStraySample;
    std::vector<TPrinterJob> FJobs;
    std::vector<TPrinterQuestion> FQuestions;
    qint64 FJobsEnded = 0;
    int FDotsPerMm = 8;
};
