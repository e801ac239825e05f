/*
 * Gathers one job's commands and problems up to fixed limits, counting the surplus, and hands the
 * job over in Take. QuoteBytes makes raw bytes readable for the problem texts.
 */
#include "job_recorder.h"

TJobRecorder::TJobRecorder(const QString& language, qint64 offset) {
    FJob.Language = language;
    FJob.Offset = offset;
}

void TJobRecorder::AddCommand(const QString& name) {
    if (FJob.Commands.size() < MaxCommands)
        FJob.Commands << name;
    else
        ++FDroppedCommands;
}

void TJobRecorder::AddProblem(qint64 offset, const QString& text) {
    if (FJob.Problems.size() < MaxProblems)
        FJob.Problems << QStringLiteral("byte %1: %2").arg(offset).arg(text);
    else
        ++FDroppedProblems;
}

// The closing notes bypass the limit, so a full list of 100 problems can grow to 102. The job is
// moved out, so the recorder is finished after this call.
TPrinterJob TJobRecorder::Take() {
    if (FDroppedCommands > 0)
        FJob.Problems << QStringLiteral("%1 more commands not listed").arg(FDroppedCommands);
    if (FDroppedProblems > 0)
        FJob.Problems << QStringLiteral("%1 more problems not listed").arg(FDroppedProblems);
    FDroppedCommands = FDroppedProblems = 0;
    return std::move(FJob);
}

QString QuoteBytes(QByteArrayView bytes, qsizetype maxChars) {
    QString text = QStringLiteral("\"");
    const qsizetype shown = qMin(bytes.size(), maxChars);
    for (qsizetype i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Quotes and backslashes are escaped too, so the end of the text stays unambiguous. A line
        // feed becomes \x0a, four characters for one source byte.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\')
            text += QLatin1Char(char(b));
        else
            text += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    if (shown < bytes.size())
        text += QStringLiteral("...");
    return text + QLatin1Char('"');
}
