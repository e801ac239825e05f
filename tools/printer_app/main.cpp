// stikora-printer-app: each printer Stikora knows, shared on this machine as an IPP
// Everywhere printer, so that any program can print labels on it without a driver.

#include "printer_app.h"
#include "shared_printer.h"

#include "option_values.h"
#include "tool_command_line.h"

#include "base/exception.h"
#include "platform/bluez_bluetooth_manager.h"
#include "platform/system_folders.h"
#include "settings/app_settings.h"
#include "spool/print_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

constexpr quint16 DefaultPort = 8631;

// The user's state folder (XDG_STATE_HOME, else ~/.local/state): the spool and the log.
QString StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("stikora-printer-app"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stikora-printer-app"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    TToolCommandLine commandLine(QStringLiteral(
        "Shares Stikora's printers (the paired Bluetooth printers and the network printers of "
        "the settings) as IPP Everywhere printers, so that any program can print labels on "
        "them without a driver. Prints 'listening on HOST:PORT', then each printer's ipp:// "
        "address on a line of its own."));
    const QCommandLineOption port = PortOption(DefaultPort);
    const QCommandLineOption network(
        QStringLiteral("network"),
        QStringLiteral("Listen on every network address, not only on 127.0.0.1, and advertise "
                       "the printers (DNS-SD); changing the printers from another machine then "
                       "asks for a login."));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Log file, '-' for standard error (default: "
                                                "printer-app.log in the state folder, %1).")
                                     .arg(StateFolder()),
                                 QStringLiteral("FILE"));
    for (const QCommandLineOption& option : {port, network, log})
        commandLine.AddOption(option);
    if (const std::optional<int> end = commandLine.Parse(QCoreApplication::arguments()))
        return *end;
    const QCommandLineParser& parser = commandLine.Parser();

    try {
        TPrinterAppOptions options;
        options.Port = PortNumber(parser.value(port));
        options.Network = parser.isSet(network);
        const QString state = StateFolder();
        options.SpoolFolder = QDir(state).filePath(QStringLiteral("spool"));
        options.LogFile = parser.isSet(log)
                              ? parser.value(log)
                              : QDir(state).filePath(QStringLiteral("printer-app.log"));
        options.JournalPath = TPrintJournal::DefaultPath(TSystemFolders());

        TAppSettings& settings = AppSettings();
        settings.Load();
        TBluezBluetoothManager bluetooth;
        const QList<TSharedPrinter> printers = SharedPrinters(settings, bluetooth);

        TPrinterApp printerApp(printers, options);
        printerApp.Start();
        out << "listening on " << printerApp.Host() << ":" << printerApp.Port() << Qt::endl;
        for (const QString& address : printerApp.Addresses())
            out << address << Qt::endl;
        if (printers.isEmpty())
            err << "No printers in the settings: nothing is shared\n" << Qt::flush;
        printerApp.Run();
        return 0;
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
