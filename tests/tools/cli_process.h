#pragma once

// stikora-cli and the servers it talks to, run as real processes.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

struct TCliRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// `home`, when given, is a user of its own: settings and keys there.
inline TCliRun RunCliProcess(const QString& program, const QStringList& arguments,
                             const QString& home = QString(), int timeoutMs = 120000) {
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    TCliRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

// Starts a server given --port 0 and returns the address it says it listens on, or empty.
inline QString StartListeningProcess(QProcess& process, const QString& program,
                                     const QStringList& arguments) {
    process.start(program, arguments);
    QByteArray said;
    const QRegularExpression listening(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
    QRegularExpressionMatch match;
    while (!(match = listening.match(QString::fromUtf8(said))).hasMatch() &&
           process.waitForReadyRead(20000))
        said += process.readAllStandardOutput();
    return match.captured(1);
}
