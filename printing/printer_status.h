#pragma once

#include "printing/printer_languages.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a printer says about itself when asked.
enum class TPrinterState { psReady, psPaperOut, psCoverOpen, psPaperJam, psOffline };

// "ready", "paper out", "cover open", "paper jam", "offline".
QString PrinterStateText(TPrinterState state);

// The status query of a language, as the printers' command manuals give it: ESC/POS asks
// the four real-time statuses (DLE EOT 1, 2, 3, 4: printer, offline cause, error cause,
// roll paper sensor) and is answered one byte each; TSPL asks ESC ! ? and is answered one
// byte. Empty for a language without one (CPCL).
QByteArray PrinterStatusQuery(TPrinterLanguage language);
// How many answer bytes the query brings.
int PrinterStatusAnswerLength(TPrinterLanguage language);

// The state an answer tells. An answer cut short, or ESC/POS bytes without the fixed bits
// every status byte carries, is no answer: the printer is offline.
TPrinterState ParsePrinterStatus(TPrinterLanguage language, const QByteArray& answer);

// The completion question of a language: asked after a job, it is answered by the printer only
// once it has processed (for ESC/POS: printed) what came before it, so its answer confirms
// the job. Question `number` (0 to 9999) carries that number where the language lets an
// answer name its question:
// - ESC/POS: GS ( H function 48, the process ID response; the ID is the number in four
//   digits, answered 37h 22h ID NUL when the data before it has been printed. A printer that
//   could not send at once sends only the latest ID it holds.
// - TSPL: OUT "STIKORA-nnnn", which sends the text back when the printer reaches it.
// - CPCL: ! U1 getvar "odometer.total_label_count", answered with the printer's label count
//   in double quotes; it names no question.
QByteArray PrinterCompletionQuery(TPrinterLanguage language, int number);

// Answers to completion questions, read as they come.
class TCompletionAnswers {
public:
    explicit TCompletionAnswers(TPrinterLanguage language) : FLanguage(language) {}
    // Takes more bytes from the printer; returns the questions they answer, in order: the
    // question numbers, or -1 for each answer that names none (CPCL). Other bytes (a status
    // byte, a stray reply) are skipped.
    QList<int> Take(const QByteArray& bytes);

private:
    TPrinterLanguage FLanguage;
    QByteArray FPending;
};
