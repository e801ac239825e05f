// stikora-cli print-image and send: the printer link from the command line. A printer is
// an index into the paired Bluetooth devices followed by the setting "Network printers",
// or an address (tcp://host:port, serial:///dev/ttyUSB0).

#include "command.h"

#include "data/exception.h"
#include "platform/bluez_bluetooth_manager.h"
#include "printing/printer_link.h"
#include "settings/app_settings.h"

#include <QImageReader>

namespace {

void AddPrinterOption(QCommandLineParser& p) {
    p.addOption({QStringLiteral("printer"),
                 QStringLiteral("The printer: an index into the paired Bluetooth printers "
                                "followed by the network printers of the settings, or an "
                                "address such as tcp://127.0.0.1:9100."),
                 QStringLiteral("index|uri")});
}

// Runs `byIndex` or `byAddress` for the --printer given.
template <typename TByIndex, typename TByAddress>
void OnPrinter(QCommandLineParser& p, TByIndex byIndex, TByAddress byAddress) {
    const QString printer = Required(p, QStringLiteral("printer"));
    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, AppSettings().NetworkPrinters());
    bool isIndex = false;
    const int index = printer.toInt(&isIndex);
    if (isIndex)
        byIndex(link, index);
    else
        byAddress(link, printer);
}

} // namespace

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
    p.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The label picture."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    if (p.positionalArguments().size() != 1)
        throw TException(QStringLiteral("print-image takes one IMAGE"));
    TAppSettings& settings = AppSettings();
    settings.Load();
    QImageReader reader(p.positionalArguments().first());
    const QImage picture = reader.read();
    if (picture.isNull())
        throw TException(QStringLiteral("Cannot read %1: %2")
                             .arg(p.positionalArguments().first(), reader.errorString()));

    int commandType = settings.PrintCommandType();
    if (p.isSet(QStringLiteral("language"))) {
        const QStringList languages{QStringLiteral("escpos"), QStringLiteral("tspl"),
                                    QStringLiteral("cpcl")};
        commandType = int(languages.indexOf(p.value(QStringLiteral("language"))));
        if (commandType < 0)
            throw TException(QStringLiteral("--language must be escpos, tspl or cpcl"));
    }
    const int printWidth =
        p.isSet(QStringLiteral("print-width"))
            ? ToInt(p.value(QStringLiteral("print-width")), QStringLiteral("print-width"))
            : (settings.PrintMultiplierAuto() ? picture.width() : settings.PrintMultiplier());
    const int direction =
        p.isSet(QStringLiteral("direction"))
            ? ToInt(p.value(QStringLiteral("direction")), QStringLiteral("direction"))
            : settings.PrintDirection();
    const bool doubleLabel = p.isSet(QStringLiteral("double-label")) || settings.PrintDoubleLabel();
    const int copies = ToInt(p.value(QStringLiteral("copies")), QStringLiteral("copies"));
    OnPrinter(
        p,
        [&](TPrinterLink& link, int index) {
            link.PrintBitmap(index, picture, copies, quint8(commandType), quint8(direction),
                             doubleLabel, printWidth);
        },
        [&](TPrinterLink& link, const QString& uri) {
            link.PrintBitmapTo(uri, picture, copies, quint8(commandType), quint8(direction),
                               doubleLabel, printWidth);
        });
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
    AppSettings().Load();
    const QByteArray data = ReadFile(p.positionalArguments().first());
    OnPrinter(
        p, [&](TPrinterLink& link, int index) { link.SendToPrinter(index, data); },
        [&](TPrinterLink& link, const QString& uri) { link.SendTo(uri, data); });
    return 0;
}
