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
#include <QFile>
#include <QLockFile>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

namespace {

constexpr quint16 DefaultPort = 8631;

// The user's state folder (XDG_STATE_HOME, else ~/.local/state): the spool and the log.
QString StateFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir(base).filePath(QStringLiteral("stikora-printer-app"));
}

// Where a running instance says it listens, for the next one to tell.
QString WhereFile(const QString& state) {
    return QDir(state).filePath(QStringLiteral("listening"));
}

// One instance per user: two would share the spool folder and its job files.
void LockOrExplain(QLockFile& lock, const QString& state) {
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return;
    qint64 pid = 0;
    QString host, application;
    lock.getLockInfo(&pid, &host, &application);
    QFile where(WhereFile(state));
    const QString at =
        where.open(QIODevice::ReadOnly) ? QString::fromUtf8(where.readLine()).trimmed() : QString();
    throw TException(QStringLiteral("stikora-printer-app already runs for this user%1 (process %2)")
                         .arg(at.isEmpty() ? QString() : QStringLiteral(" at ") + at)
                         .arg(pid));
}

// Jobs an earlier run left waiting or sending: their IPP jobs ended with it (PAPPL keeps no
// jobs across runs), so the journal must not go on saying they will print.
void CloseLeftJobs(const QString& journalPath) {
    TPrintJournal journal(journalPath);
    for (const TJournalEntry& entry : journal.Unfinished()) {
        if (entry.Source != QLatin1String("printer-app"))
            continue;
        const bool mayHavePrinted = entry.State == TPrintJobState::jsSending;
        journal.Update(entry.Id,
                       mayHavePrinted ? TPrintJobState::jsUncertain : TPrintJobState::jsCancelled,
                       entry.CopiesConfirmed, entry.Bytes,
                       QStringLiteral("stikora-printer-app ended before the job was done"));
    }
}

void WriteWhere(const QString& state, const QString& listening, const QStringList& addresses) {
    QFile where(WhereFile(state));
    if (where.open(QIODevice::WriteOnly | QIODevice::Truncate))
        where.write((QStringList{listening} + addresses).join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace

int main(int argc, char* argv[]) {
    // SIGTERM and SIGINT are taken by a thread of their own (below) and turned into PAPPL's
    // shutdown request: PAPPL's own handler would wait up to a minute for a job that waits
    // for its printer. Blocked before any thread exists, so that every thread inherits it.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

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
        if (!QDir().mkpath(state))
            throw TException(QStringLiteral("Cannot create the folder %1").arg(state));
        QLockFile lock(QDir(state).filePath(QStringLiteral("printer-app.lock")));
        LockOrExplain(lock, state);
        options.SpoolFolder = QDir(state).filePath(QStringLiteral("spool"));
        options.LogFile = parser.isSet(log)
                              ? parser.value(log)
                              : QDir(state).filePath(QStringLiteral("printer-app.log"));
        options.JournalPath = TPrintJournal::DefaultPath(TSystemFolders());

        CloseLeftJobs(options.JournalPath);

        TAppSettings& settings = AppSettings();
        settings.Load();
        TBluezBluetoothManager bluetooth;
        const QList<TSharedPrinter> printers = SharedPrinters(settings, bluetooth);

        TPrinterApp printerApp(printers, options);
        printerApp.Start();
        const QString listening =
            QStringLiteral("%1:%2").arg(printerApp.Host()).arg(printerApp.Port());
        WriteWhere(state, listening, printerApp.Addresses());
        out << "listening on " << listening << Qt::endl;
        for (const QString& address : printerApp.Addresses())
            out << address << Qt::endl;
        if (printers.isEmpty())
            err << "No printers in the settings: nothing is shared\n" << Qt::flush;
        std::atomic<bool> running = true;
        std::thread stopper([&printerApp, &running, stops] {
            int signal = 0;
            sigwait(&stops, &signal);
            if (running)
                printerApp.Shutdown();
        });
        printerApp.Run();
        // Ended some other way (Shutdown-System): the stopper is let go before the app goes.
        running = false;
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        QFile::remove(WhereFile(state));
        return 0;
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
}
