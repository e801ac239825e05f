/*
 * Declares the shared print options on a command's parser and, after parsing, turns them into a
 * TPrintChoices. A command passes the same set of flags to AddPrintOptions before parsing and to
 * ReadPrintOptions after it, since a name that was never declared cannot be looked up. Values are
 * checked against the bounds that the help texts quote, and a bad one ends the reading with an
 * exception. Options left out keep their defaults, which lets the caller fall back to the
 * settings.
 */
#include "print_options.h"

#include "option_values.h"

#include <QStringList>

namespace {

const QString LanguageName = QStringLiteral("language");
const QString PrintWidthName = QStringLiteral("print-width");
const QString DirectionName = QStringLiteral("direction");
const QString DoubleLabelName = QStringLiteral("double-label");
const QString CopiesName = QStringLiteral("copies");

// Any width makes a stream (encode writes it); a print that would come out empty is
// refused by the printing layer, which knows the picture's width.
constexpr int MinPrintWidth = 0;
// Zero copies are refused, so a command never reports success for a job without labels.
constexpr int MinCopies = 1;

// A word's index is cast straight to TPrinterLanguage in ReadPrintOptions, so the list must keep
// the order of the enum's values.
const QStringList& LanguageWords() {
    return PrinterLanguageWords();
}

} // namespace

void AddPrintOptions(QCommandLineParser& p, TPrintOptions options) {
    if (options & TPrintOption::poLanguage)
        p.addOption({LanguageName, QStringLiteral("The printer language: escpos, tspl or cpcl."),
                     QStringLiteral("language")});
    if (options & TPrintOption::poPrintWidth)
        p.addOption({PrintWidthName,
                     QStringLiteral("Width of the print in dots, %1; the picture is enlarged by "
                                    "print width div picture width, so a print needs at least "
                                    "the picture's width.")
                         .arg(WholeNumberRange(MinPrintWidth)),
                     QStringLiteral("dots")});
    // The help range and the check in ReadPrintOptions both use MaxPrintDirection; the list of
    // meanings is written by hand and has to be extended along with it.
    if (options & TPrintOption::poDirection)
        p.addOption({DirectionName,
                     QStringLiteral("TSPL print direction, %1: 0 the printer's own, 1 upside "
                                    "down, 2 normal, 3 upside down mirror, 4 normal mirror.")
                         .arg(WholeNumberRange(0, MaxPrintDirection)),
                     QStringLiteral("n")});
    if (options & TPrintOption::poDoubleLabel)
        p.addOption({DoubleLabelName, QStringLiteral("TSPL label stock two across.")});
    if (options & TPrintOption::poCopies)
        p.addOption(
            {CopiesName,
             QStringLiteral("How many labels, %1 (default 1).").arg(WholeNumberRange(MinCopies)),
             QStringLiteral("n")});
}

TPrintChoices ReadPrintOptions(const QCommandLineParser& p, TPrintOptions options) {
    TPrintChoices choices;
    if (options & TPrintOption::poLanguage && p.isSet(LanguageName))
        choices.Language = TPrinterLanguage(WordOption(p, LanguageName, LanguageWords()));
    // A given 0 is stored as a value and so stays distinct from an option left out, which leaves
    // the optional empty.
    if (options & TPrintOption::poPrintWidth && p.isSet(PrintWidthName))
        choices.PrintWidth = WholeNumberOption(p, PrintWidthName, MinPrintWidth);
    // The range is checked on the int before it is narrowed to quint8, so 256 is refused instead
    // of wrapping to 0.
    if (options & TPrintOption::poDirection && p.isSet(DirectionName))
        choices.Direction = quint8(WholeNumberOption(p, DirectionName, 0, MaxPrintDirection));
    // A switch without a value: it can turn double labels on, while leaving it out reads as false
    // and not as "unset".
    if (options & TPrintOption::poDoubleLabel)
        choices.DoubleLabel = p.isSet(DoubleLabelName);
    if (options & TPrintOption::poCopies && p.isSet(CopiesName))
        choices.Copies = WholeNumberOption(p, CopiesName, MinCopies);
    return choices;
}
