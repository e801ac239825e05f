#pragma once

// stikora-printer-app as a real process for a user of its own (HOME and the XDG folders in
// a test folder), and ipptool run against it. The test target defines
// STIKORA_PRINTER_APP (the program) and STIKORA_PRINTER_APP_TESTS (the ipptool files).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The environment of a user whose home is `home`.
inline QProcessEnvironment UserEnvironment(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    return environment;
}

// Writes the user's settings file: the [Config] lines given.
inline bool WriteSettings(const QString& home, const QByteArray& lines) {
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QFile ini(home + QStringLiteral("/Documents/Stikora.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write("[Config]\n" + lines) > 0;
}

// The print journal of the user whose home is `home`.
inline QString JournalOf(const QString& home) {
    return home + QStringLiteral("/.local/share/Stikora/PrintJournal.db");
}

// A started printer application, killed when it goes out of scope. Listening() is false when
// it did not say where it listens, with the printers it was expected to list, within 20 s.
class TPrinterAppProcess {
public:
    TPrinterAppProcess(const QString& home, int printers, const QStringList& options = {}) {
        FProcess.setProcessEnvironment(UserEnvironment(home));
        FProcess.start(QStringLiteral(STIKORA_PRINTER_APP),
                       QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--log"), home + QStringLiteral("/app.log")} +
                           options);
        const QRegularExpression listening(QStringLiteral("^listening on (\\S+:\\d+)$"));
        while (FAddresses.size() < printers || FListening.isEmpty()) {
            if (!FProcess.canReadLine() && !FProcess.waitForReadyRead(20000))
                return;
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                const QRegularExpressionMatch match = listening.match(line);
                if (match.hasMatch())
                    FListening = match.captured(1);
                else if (line.startsWith(QLatin1String("ipp://")))
                    FAddresses << line;
            }
        }
    }
    ~TPrinterAppProcess() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    TPrinterAppProcess(const TPrinterAppProcess&) = delete;
    TPrinterAppProcess& operator=(const TPrinterAppProcess&) = delete;

    bool Listening() const { return !FListening.isEmpty(); }
    // Asks it to stop (SIGTERM); true when it has ended within `timeoutMs`, with status 0.
    bool Stop(int timeoutMs) {
        FProcess.terminate();
        return FProcess.waitForFinished(timeoutMs) &&
               FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
    }
    QString Where() const { return FListening; }
    QStringList Addresses() const { return FAddresses; }

private:
    QProcess FProcess;
    QString FListening;
    QStringList FAddresses;
};

struct TIpptoolRun {
    int ExitCode = -1;
    QString Out;
};

// ipptool with one of this folder's test files against `uri`; `variables` are name=value
// pairs for -d, `file` the document for -f.
inline TIpptoolRun RunIpptool(const QString& uri, const QString& testFile,
                              const QStringList& variables = {}, const QString& file = {}) {
    QStringList arguments{QStringLiteral("-t")};
    for (const QString& variable : variables)
        arguments << QStringLiteral("-d") << variable;
    if (!file.isEmpty())
        arguments << QStringLiteral("-f") << file;
    arguments << uri << QStringLiteral(STIKORA_PRINTER_APP_TESTS "/") + testFile;
    QProcess ipptool;
    ipptool.start(QStringLiteral("ipptool"), arguments);
    TIpptoolRun run;
    if (!ipptool.waitForFinished(60000)) {
        ipptool.kill();
        ipptool.waitForFinished();
        return run;
    }
    run.ExitCode = ipptool.exitStatus() == QProcess::NormalExit ? ipptool.exitCode() : -1;
    run.Out = QString::fromUtf8(ipptool.readAllStandardOutput());
    return run;
}

// The value ipptool -t shows for `name` ("job-id=12" or "job-id (integer) = 12"), empty
// when it shows none.
inline QString IpptoolValue(const QString& out, const QString& name) {
    const QRegularExpression value(
        QStringLiteral("\\b%1(?: \\([^)]*\\))? ?= ?(\\S+)").arg(QRegularExpression::escape(name)));
    return value.match(out).captured(1);
}
