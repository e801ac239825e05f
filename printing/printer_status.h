#pragma once

#include "printing/printer_languages.h"

#include <QByteArray>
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
