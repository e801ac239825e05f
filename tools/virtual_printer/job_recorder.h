#pragma once

#include "printer_job.h"

#include <QByteArrayView>

// Collects what a language decoder learns about the job it reads. The lists are bounded
// so that a hostile stream cannot grow them without end; what is left out is counted and
// said once when the job is taken.
class TJobRecorder {
public:
    static constexpr int MaxCommands = 5000;
    static constexpr int MaxProblems = 100;

    TJobRecorder(const QString& language, qint64 offset);

    void AddCommand(const QString& name);
    // Offset is the stream position the problem refers to.
    void AddProblem(qint64 offset, const QString& text);
    void AddBytes(qint64 count) { FJob.Bytes += count; }

    TPrinterJob& Job() { return FJob; }
    TPrinterJob Take();

private:
    TPrinterJob FJob;
    qint64 FDroppedCommands = 0;
    qint64 FDroppedProblems = 0;
};

// Bytes as a reader can see them in a log: printable ASCII as is, anything else as \xNN,
// cut after MaxChars source bytes with "...".
QString QuoteBytes(QByteArrayView bytes, qsizetype maxChars = 40);
