// stikora-cli print-image and send: the printer link from the command line.

#include "command.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "platform/bluez_bluetooth_manager.h"
#include "printing/printer_link.h"
#include "settings/app_settings.h"

#include <QImage>
#include <QTextStream>

// Prints a finished picture directly over the link, without the template, the back-office or the
// print journal that Print goes through. The picture is read before a link exists, so an
// unreadable file stops the command before the printer is contacted.
int PrintImage(const QStringList& arguments) {
    TCommand command(QStringLiteral("print-image"),
                     QStringLiteral("Prints a label picture (PNG, JPEG, BMP, ...) on a printer. "
                                    "Options left out are taken from the settings."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    constexpr TPrintOptions printOptions = TPrintOption::poCopies | TPrintOption::poLanguage |
                                           TPrintOption::poPrintWidth | TPrintOption::poDirection |
                                           TPrintOption::poDoubleLabel;
    AddPrintOptions(p, printOptions);
    AddProfileOptions(p);
    command.AddPositional(QStringLiteral("IMAGE"), QStringLiteral("The label picture."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QString picturePath = command.OnePositional();
    // The print options are checked before the settings are loaded and the picture is read, so a
    // mistyped value is reported first.
    const TPrintChoices choices = ReadPrintOptions(p, printOptions);
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    const QImage picture = ReadPicture(picturePath);
    // The command line wins over the settings. Direction is an optional, so a given 0 still
    // overrides the setting; double label is a plain bool, so it is joined by "or" and a setting
    // that is on stays on. The width from the settings depends on the picture, which is why the
    // picture must be read by now.
    const TPrinterStreamOptions options =
        StreamOptions(p, settings.PrinterProfile(), choices.LanguageOr(settings.PrintCommandType()),
                      choices.Direction.value_or(quint8(settings.PrintDirection())),
                      choices.DoubleLabel || settings.PrintDoubleLabel(), choices.PrintWidth,
                      settings.PrintWidthFor(picture.width()));
    // Declared before the link that is built on it, so that it is also destroyed after the link.
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    printer.PrintBitmap(link, picture, choices.Copies, options);
    return 0;
}

// No language or profile is asked for, because the bytes are not interpreted: the file must
// already be in the printer's own language.
int Send(const QStringList& arguments) {
    TCommand command(QStringLiteral("send"),
                     QStringLiteral("Sends the bytes of a file to a printer unchanged (a "
                                    "captured stream, a paper feed)."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    command.AddPositional(QStringLiteral("FILE"), QStringLiteral("The bytes to send."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QString path = command.OnePositional();
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    // Read whole before the link is made, so a file that cannot be read leaves the printer without
    // half a job.
    const QByteArray data = FileContents(path);
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    printer.Send(link, data);
    return 0;
}

// Prints the state on standard output and repeats it in the exit code, so a script can test for
// readiness without reading the text.
int Status(const QStringList& arguments) {
    TCommand command(QStringLiteral("status"),
                     QStringLiteral("Asks a printer how it is and prints one line: ready, paper "
                                    "out, cover open, paper jam or offline (no answer). Exits 0 "
                                    "only when the printer is ready. Asks in ESC/POS or TSPL; "
                                    "CPCL has no status query. Options left out are taken from "
                                    "the settings."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    // The language is the one print option that matters here, as it decides in which form the
    // question is asked; without it the "Command Type" setting applies.
    AddPrintOptions(p, TPrintOption::poLanguage);
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const TPrintChoices choices = ReadPrintOptions(p, TPrintOption::poLanguage);
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    const TPrinterLanguage language = choices.LanguageOr(settings.PrintCommandType());
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    // The status arrives as a plain value and is cast, so the link's numbers and the order of
    // TPrinterState have to match.
    const auto state = TPrinterState(printer.Status(link, language));
    QTextStream(stdout) << PrinterStateText(state) << "\n";
    // Paper out, cover open, paper jam and offline all end with 1; the printed line tells them
    // apart.
    return state == TPrinterState::psReady ? 0 : 1;
}
