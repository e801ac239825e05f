#pragma once

// A CUPS server of the test's own: cupsd in the foreground with a configuration folder in a
// temporary folder and one loopback listener on a free port, driven with the system's own
// clients (lpadmin, lp, lpstat, cupsenable, cupsdisable, cupsaccept). The machine's CUPS
// (/etc/cups, /run/cups, port 631) is never touched: every command names this server.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

class TPrivateCupsd {
public:
    static constexpr int StartTimeoutMs = 20000;
    static constexpr int CommandTimeoutMs = 20000;

    // Starts the server; Running() says whether it answers, Failure() why not.
    TPrivateCupsd() {
        if (!FDir.isValid()) {
            FFailure = QStringLiteral("no temporary folder");
            return;
        }
        // Backends and filters run as the lp user when cupsd runs as root: they open the
        // spooled files by path, so every folder above the spool must let them through
        // (a temporary folder is 0700, and the job then fails with "Unable to open print
        // file: Permission denied", retried for ever).
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
        for (const char* folder : {"conf", "state", "cache", "spool", "tmp", "log"})
            QDir(FDir.path()).mkpath(QLatin1String(folder));
        if (::geteuid() == 0 && (::getpwnam("lp") == nullptr || ::getgrnam("lp") == nullptr)) {
            FFailure = QStringLiteral("cupsd runs its backends as the user and group lp, "
                                      "which this machine lacks");
            return;
        }
        // The port is free when chosen and taken by cupsd a moment later: another program
        // may get it in between, so a server that cannot listen is started again.
        for (int attempt = 0; attempt < 3 && !Running(); ++attempt)
            Start();
    }
    // Shows the server's log when the test failed: what went wrong is usually there (a
    // message of QVERIFY2 would be cut short).
    ~TPrivateCupsd() {
        if (QTest::currentTestFailed())
            qInfo().noquote() << "--- error_log of cupsd on" << Server() << "---\n" << ErrorLog();
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
    }
    TPrivateCupsd(const TPrivateCupsd&) = delete;
    TPrivateCupsd& operator=(const TPrivateCupsd&) = delete;

    bool Running() const { return FRunning && FProcess.state() == QProcess::Running; }
    // Why the server is not running or the last command failed.
    QString Failure() const { return FFailure; }

    // "127.0.0.1:PORT", for CUPS_SERVER or `lp -h`.
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    quint16 Port() const { return FPort; }
    QString PrinterUri(const QString& name) const {
        return QStringLiteral("ipp://%1/printers/%2").arg(Server(), name);
    }
    QString ClassUri(const QString& name) const {
        return QStringLiteral("ipp://%1/classes/%2").arg(Server(), name);
    }
    QString ErrorLog() const {
        QFile log(FDir.filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // A raw queue, enabled and accepting, whose device is the printer listening on
    // 127.0.0.1:printerPort: the job's bytes go to it as they are.
    bool AddRawQueue(const QString& name, quint16 printerPort) {
        return Run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("socket://127.0.0.1:%1").arg(printerPort)}) &&
               Enable(name);
    }
    // A class over `queues`, enabled and accepting.
    bool AddClass(const QString& name, const QStringList& queues) {
        for (const QString& queue : queues)
            if (!Run(QStringLiteral("lpadmin"),
                     {QStringLiteral("-p"), queue, QStringLiteral("-c"), name}))
                return false;
        return Enable(name);
    }
    bool Enable(const QString& name) { return Start(name) && Accept(name); }
    bool Accept(const QString& name) { return Run(QStringLiteral("cupsaccept"), {name}); }
    // A queue that rejects new jobs: a class passes it by, and what it prints finishes.
    bool Reject(const QString& name) { return Run(QStringLiteral("cupsreject"), {name}); }
    // Stops a queue: it keeps taking jobs, sends none to its printer; a class passes it by.
    // The job it is printing goes back to the queue, to be sent again from the start.
    bool Stop(const QString& name) { return Run(QStringLiteral("cupsdisable"), {name}); }
    bool Start(const QString& name) { return Run(QStringLiteral("cupsenable"), {name}); }
    // abort-job, retry-job, retry-current-job or stop-printer.
    bool SetErrorPolicy(const QString& name, const QString& policy) {
        return Run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-o"),
                                               QStringLiteral("printer-error-policy=") + policy});
    }
    // Sends `file` raw to a queue or class with lp; returns the job's name ("pool-12"), empty
    // on failure.
    QString SubmitRaw(const QString& destination, const QString& file) {
        if (!Run(QStringLiteral("lp"), {QStringLiteral("-d"), destination, QStringLiteral("-o"),
                                        QStringLiteral("raw"), file}))
            return QString();
        static const QRegularExpression id(QStringLiteral("request id is (\\S+)"));
        return id.match(FSaid).captured(1);
    }
    // The jobs not yet completed, cancelled or aborted, one line each (lpstat -o); none
    // also when lpstat fails (Failure() then says why).
    QStringList UnfinishedJobs() {
        if (!Run(QStringLiteral("lpstat"), {QStringLiteral("-o")}))
            return {QStringLiteral("lpstat failed")};
        return FSaid.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Whether a queue prints nothing at the moment (lpstat -p).
    bool Idle(const QString& name) {
        return Run(QStringLiteral("lpstat"), {QStringLiteral("-p"), name}) &&
               FSaid.contains(QStringLiteral(" is idle."));
    }
    // What the last command wrote.
    QString Said() const { return FSaid; }

    // Runs a CUPS client program against this server with `-h`, and CUPS_SERVER set for
    // what it starts in turn.
    bool Run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, QStringList{QStringLiteral("-h"), Server()} + arguments);
        const bool finished = process.waitForFinished(CommandTimeoutMs);
        FSaid = QString::fromLocal8Bit(process.readAll());
        if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        if (!finished)
            process.kill();
        FFailure = QStringLiteral("%1 %2: %3 (%4)")
                       .arg(program, arguments.join(QLatin1Char(' ')), FSaid.trimmed(),
                            finished ? QStringLiteral("exit %1").arg(process.exitCode())
                                     : process.errorString());
        return false;
    }
    // The environment that points CUPS clients (and libcups) at this server only.
    QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), Server());
        // No user or system client.conf may send the clients elsewhere or ask for TLS.
        environment.insert(QStringLiteral("CUPS_ENCRYPTION"), QStringLiteral("Never"));
        // lpstat's words, in English, are what the tests read.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return environment;
    }

private:
    QString Path(const char* name) const { return FDir.filePath(QLatin1String(name)); }

    static quint16 FreePort() {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    bool WriteFile(const QString& path, const QString& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(text.toUtf8()) == text.toUtf8().size())
            return true;
        FFailure = QStringLiteral("cannot write ") + path;
        return false;
    }

    bool WriteConfiguration() {
        const bool root = ::geteuid() == 0;
        // The log first, so that it also has what is wrong with the lines after it.
        QString files = QStringLiteral("ErrorLog stderr\nServerRoot %1\nStateDir %2\n"
                                       "CacheDir %3\nRequestRoot %4\nTempDir %5\n"
                                       "AccessLog %6/access_log\nPageLog %6/page_log\n"
                                       "Printcap %1/printcap\nFileDevice No\n")
                            .arg(Path("conf"), Path("state"), Path("cache"), Path("spool"),
                                 Path("tmp"), Path("log"));
        // As root, cupsd runs backends and filters as User; a user's own cupsd runs them as
        // that user, and names its own group as the system group.
        if (root)
            files += QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
        else if (const group* own = ::getgrgid(::getegid()))
            files += QStringLiteral("SystemGroup %1\n").arg(QString::fromLocal8Bit(own->gr_name));
        // No authentication and no sharing: only this loopback port, whose clients may
        // administer. A printer that fails a job gets it again later instead of stopping.
        const QString server =
            QStringLiteral("LogLevel info\nListen 127.0.0.1:%1\nBrowsing No\nWebInterface No\n"
                           "DefaultAuthType None\nErrorPolicy retry-job\nJobRetryInterval 1\n"
                           "<Policy default>\n<Limit All>\nOrder allow,deny\n"
                           "Allow from 127.0.0.1\n</Limit>\n</Policy>\n")
                .arg(FPort);
        return WriteFile(Path("conf/cups-files.conf"), files) &&
               WriteFile(Path("conf/cupsd.conf"), server);
    }

    void Start() {
        FPort = FreePort();
        if (FPort == 0 || !WriteConfiguration())
            return;
        // The log goes to standard error, which also has what cupsd says when it cannot
        // read its configuration (its log file is not open yet then); into a file, not a
        // pipe, which nobody reads while the test waits on other programs.
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.setStandardOutputFile(Path("log/error_log"));
        // A test that crashes takes its server with it.
        FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        FProcess.start(QStringLiteral("/usr/sbin/cupsd"),
                       {QStringLiteral("-f"), QStringLiteral("-c"), Path("conf/cupsd.conf"),
                        QStringLiteral("-s"), Path("conf/cups-files.conf")});
        if (!FProcess.waitForStarted()) {
            FFailure = QStringLiteral("cupsd: ") + FProcess.errorString();
            return;
        }
        // Ready once it accepts connections; it loads its configuration before listening.
        const QDeadlineTimer deadline(StartTimeoutMs);
        while (!deadline.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, FPort);
            if (probe.waitForConnected(1000)) {
                FRunning = true;
                FFailure.clear();
                return;
            }
            // Also the pause between tries: returns at once when cupsd has ended.
            if (FProcess.waitForFinished(50))
                break;
        }
        FFailure = QStringLiteral("cupsd did not listen on %1: %2").arg(Server(), ErrorLog());
        FProcess.kill();
        FProcess.waitForFinished();
    }

    QTemporaryDir FDir;
    QProcess FProcess;
    quint16 FPort = 0;
    bool FRunning = false;
    QString FFailure;
    QString FSaid;
};
