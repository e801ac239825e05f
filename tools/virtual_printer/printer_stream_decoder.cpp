/*
 * Cuts a byte stream into jobs and questions. Feed appends to the buffer and Run walks through it:
 * with no job open it tries a question, then a job's first byte, then blanks and strays; with one
 * open, the language's decoder takes a step at a time. EndJob queues the finished job until
 * TakeJobs hands it over. FPos and FOffset point at the same byte, in the buffer and in the
 * stream, so both move together in Use.
 */
#include "printer_stream_decoder.h"

#include "cpcl_decoder.h"
#include "escpos_decoder.h"
#include "job_recorder.h"
#include "tspl_decoder.h"

#include <cctype>

namespace {

bool IsBlankBetweenJobs(uchar b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\0';
}

QString LanguageOf(uchar first) {
    if (first == 0x1B)
        return QStringLiteral("escpos");
    if (first == '!')
        return QStringLiteral("cpcl");
    // isalpha follows the C locale, which may count bytes from 0x80 up as letters; the second test
    // keeps those out.
    if (std::isalpha(first) && first < 0x80)
        return QStringLiteral("tspl");
    return {};
}

constexpr qsizetype StraySampleSize = 16;

} // namespace

TPrinterStreamDecoder::TPrinterStreamDecoder() = default;
TPrinterStreamDecoder::~TPrinterStreamDecoder() = default;

void TPrinterStreamDecoder::Feed(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // Used bytes are dropped before appending, so the buffer holds at most one partial
    // command plus the new piece.
    FBuffer.remove(0, FPos);
    FPos = 0;
    FBuffer.append(bytes);
    Run(false);
}

bool TPrinterStreamDecoder::EndJobOnPause() {
    // Bytes left in the buffer are the front of an unfinished command. A decoder can also have
    // used every byte and still be inside a command, so it is asked as well.
    if (!FDecoder || FLanguage != QLatin1String("escpos") || FPos < FBuffer.size() ||
        !FDecoder->AtCommandBoundary())
        return false;
    EndJob();
    return true;
}

void TPrinterStreamDecoder::Finish() {
    // Bytes held back as incomplete get their final reading here, before the open job is closed.
    Run(true);
    if (FDecoder)
        EndJob();
    // No later job will report these strays, so they get a job of their own.
    if (FStrayOffset >= 0) {
        TJobRecorder recorder(QStringLiteral("unknown"), FStrayOffset);
        recorder.AddBytes(FStrayCount);
        recorder.AddProblem(FStrayOffset, QStringLiteral("%1 bytes that start no job: %2")
                                              .arg(FStrayCount)
                                              .arg(QuoteBytes(FStraySample, StraySampleSize)));
        FJobs.push_back(recorder.Take());
        // Not reset for the next stream, because JobsBefore counts over the decoder's whole life.
        ++FJobsEnded;
        FStrayOffset = -1;
        FStrayCount = 0;
        FStraySample.clear();
    }
    FBuffer.clear();
    FPos = 0;
    FOffset = 0;
}

std::vector<TPrinterJob> TPrinterStreamDecoder::TakeJobs() {
    std::vector<TPrinterJob> jobs;
    jobs.swap(FJobs);
    return jobs;
}

std::vector<TPrinterQuestion> TPrinterStreamDecoder::TakeQuestions() {
    std::vector<TPrinterQuestion> questions;
    questions.swap(FQuestions);
    return questions;
}

bool TPrinterStreamDecoder::Abandon() {
    // Taken before the resets below wipe it out. Strays already used do not count as a dropped
    // job.
    const bool dropped = FDecoder || FPos < FBuffer.size();
    FDecoder.reset();
    FRecorder.reset();
    FLanguage.clear();
    FStrayOffset = -1;
    FStrayCount = 0;
    FStraySample.clear();
    FBuffer.clear();
    FPos = 0;
    FOffset = 0;
    return dropped;
}

std::vector<TPrinterJob> TPrinterStreamDecoder::Decode(QByteArrayView stream) {
    TPrinterStreamDecoder decoder;
    decoder.Feed(stream);
    decoder.Finish();
    return decoder.TakeJobs();
}

void TPrinterStreamDecoder::Run(bool streamEnded) {
    while (FPos < FBuffer.size()) {
        const QByteArrayView rest = QByteArrayView(FBuffer).sliced(FPos);
        if (!FDecoder) {
            // Has to come before the language test, since questions share first bytes with jobs:
            // "!" also starts CPCL, "O" is a TSPL letter and ESC starts ESC/POS.
            const TQuestionMatch question = TQuestionMatch::Any(rest, streamEnded);
            // FPos has not moved, so the next Feed tries again from the same byte.
            if (question.NeedMore)
                return;
            if (question.Used > 0) {
                TPrinterQuestion taken;
                taken.Kind = question.Kind;
                taken.Bytes = rest.first(question.Used).toByteArray();
                taken.Offset = FOffset;
                taken.JobsBefore = FJobsEnded;
                FQuestions.push_back(taken);
                Use(question.Used);
                continue;
            }
            const auto first = static_cast<uchar>(rest[0]);
            if (!LanguageOf(first).isEmpty()) {
                BeginJob(first);
            } else {
                // Blanks are skipped silently only until a stray is seen; after that they count
                // too. "#", blank, "#" is reported as 3 bytes.
                if (FStrayOffset >= 0 || !IsBlankBetweenJobs(first)) {
                    if (FStrayOffset < 0)
                        FStrayOffset = FOffset;
                    ++FStrayCount;
                    if (FStraySample.size() < StraySampleSize)
                        FStraySample.append(char(first));
                }
                Use(1);
            }
            continue;
        }
        const TDecodeStep step = FDecoder->Step(rest, FOffset, streamEnded);
        FRecorder->AddBytes(step.Used);
        Use(step.Used);
        switch (step.Outcome) {
        case TStepOutcome::soContinue:
            // A step that used nothing and still asked to go on would repeat forever on the same
            // bytes.
            Q_ASSERT(step.Used > 0);
            break;
        case TStepOutcome::soNeedMore:
            Q_ASSERT(!streamEnded);
            return;
        // Bytes the step left unused stay in the buffer, and the loop reads them next with no job
        // open.
        case TStepOutcome::soJobDone:
        case TStepOutcome::soNextJob:
            EndJob();
            break;
        }
    }
}

void TPrinterStreamDecoder::BeginJob(uchar first) {
    FLanguage = LanguageOf(first);
    // Made before the decoder, which is given a reference to it.
    FRecorder = std::make_unique<TJobRecorder>(FLanguage, FOffset);
    if (FStrayOffset >= 0) {
        FRecorder->AddProblem(
            FStrayOffset, QStringLiteral("%1 bytes before the job that start no job skipped: %2")
                              .arg(FStrayCount)
                              .arg(QuoteBytes(FStraySample, StraySampleSize)));
        FStrayOffset = -1;
        FStrayCount = 0;
        FStraySample.clear();
    }
    if (first == 0x1B)
        FDecoder = std::make_unique<TEscPosDecoder>(*FRecorder);
    else if (first == '!')
        FDecoder = std::make_unique<TCpclDecoder>(*FRecorder);
    else
        FDecoder = std::make_unique<TTsplDecoder>(*FRecorder, FDotsPerMm);
}

void TPrinterStreamDecoder::EndJob() {
    // Has to come before Take, so that whatever the decoder still records gets into the job.
    FDecoder->Finish(FOffset);
    FJobs.push_back(FRecorder->Take());
    ++FJobsEnded;
    // The decoder goes before the recorder it was built on.
    FDecoder.reset();
    FRecorder.reset();
    FLanguage.clear();
}

void TPrinterStreamDecoder::Use(qsizetype count) {
    FPos += count;
    FOffset += count;
}
