// stikora-cli print-image and send: the printer link from the command line.

#include "command.h"

#include "data/exception.h"
#include "platform/bluez_bluetooth_manager.h"
#include "printing/printer_link.h"
#include "settings/app_settings.h"

#include <QImage>
#include <QTextStream>

int PrintImage(const QStringList& arguments) {
    TCommand command(QStringLiteral("print-image"),
                     QStringLiteral("Prints a label picture (PNG, JPEG, BMP, ...) on a printer. "
                                    "Options left out are taken from the settings."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    p.addOption({QStringLiteral("copies"), QStringLiteral("How many labels."), QStringLiteral("n"),
                 QStringLiteral("1")});
    p.addOption({QStringLiteral("language"), QStringLiteral("escpos, tspl or cpcl."),
                 QStringLiteral("language")});
    p.addOption({QStringLiteral("print-width"), QStringLiteral("Width of the print in dots."),
                 QStringLiteral("dots")});
    p.addOption({QStringLiteral("direction"), QStringLiteral("TSPL direction, 0 to 4."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("double-label"), QStringLiteral("TSPL label stock two across.")});
    AddProfileOptions(p);
    p.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The label picture."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    if (p.positionalArguments().size() != 1)
        throw TException(QStringLiteral("print-image takes one IMAGE"));
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    const QImage picture = ReadPicture(p.positionalArguments().first());
    const int commandType = p.isSet(QStringLiteral("language"))
                                ? CommandTypeOf(p.value(QStringLiteral("language")))
                                : settings.PrintCommandType();
    const int direction =
        p.isSet(QStringLiteral("direction"))
            ? ToInt(p.value(QStringLiteral("direction")), QStringLiteral("direction"))
            : settings.PrintDirection();
    const bool doubleLabel = p.isSet(QStringLiteral("double-label")) || settings.PrintDoubleLabel();
    const int copies = ToInt(p.value(QStringLiteral("copies")), QStringLiteral("copies"));
    const TPrinterStreamOptions options =
        StreamOptions(p, settings.PrinterProfile(), commandType, direction, doubleLabel,
                      settings.PrintWidthFor(picture.width()));
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    printer.PrintBitmap(link, picture, copies, options);
    return 0;
}

int Send(const QStringList& arguments) {
    TCommand command(QStringLiteral("send"),
                     QStringLiteral("Sends the bytes of a file to a printer unchanged (a "
                                    "captured stream, a paper feed)."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The bytes to send."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    if (p.positionalArguments().size() != 1)
        throw TException(QStringLiteral("send takes one FILE"));
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    const QByteArray data = ReadFile(p.positionalArguments().first());
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    printer.Send(link, data);
    return 0;
}

int Status(const QStringList& arguments) {
    TCommand command(QStringLiteral("status"),
                     QStringLiteral("Asks a printer how it is and prints one line: ready, paper "
                                    "out, cover open, paper jam or offline (no answer). Exits 0 "
                                    "only when the printer is ready."));
    QCommandLineParser& p = command.Parser();
    AddPrinterOption(p);
    p.addOption({QStringLiteral("language"),
                 QStringLiteral("escpos or tspl (CPCL has no status query); left out, the "
                                "settings'."),
                 QStringLiteral("language")});
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget printer(Required(p, QStringLiteral("printer")));
    const int commandType = p.isSet(QStringLiteral("language"))
                                ? CommandTypeOf(p.value(QStringLiteral("language")))
                                : settings.PrintCommandType();
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    const auto state = TPrinterState(printer.Status(link, commandType));
    QTextStream(stdout) << PrinterStateText(state) << "\n";
    return state == TPrinterState::psReady ? 0 : 1;
}
