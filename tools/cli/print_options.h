#pragma once

// The print options of stikora-cli: printer language, print width, direction, double label
// and copies. Declared and checked here for every command that takes them, so each is
// described and refused the same way everywhere, before anything is read or sent.

#include "printing/printer_languages.h"

#include <QCommandLineParser>
#include <QFlags>
#include <optional>

enum class TPrintOption {
    poLanguage = 0x1,
    poPrintWidth = 0x2,
    poDirection = 0x4,
    poDoubleLabel = 0x8,
    poCopies = 0x10
};
Q_DECLARE_FLAGS(TPrintOptions, TPrintOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPrintOptions)

// What the given options hold; an option left out stays empty (DoubleLabel false, Copies 1).
struct TPrintChoices {
    std::optional<TPrinterLanguage> Language;
    std::optional<qint32> PrintWidth;
    std::optional<quint8> Direction;
    bool DoubleLabel = false;
    int Copies = 1;

    // --language when given, else the setting "Command Type".
    TPrinterLanguage LanguageOr(qint32 settingsCommandType) const {
        return Language.value_or(TPrinterLanguage(settingsCommandType));
    }
};

void AddPrintOptions(QCommandLineParser& parser, TPrintOptions options);
// After parsing: the options that were given, checked; throws at the first mistake.
TPrintChoices ReadPrintOptions(const QCommandLineParser& parser, TPrintOptions options);
