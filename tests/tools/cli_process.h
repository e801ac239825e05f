#pragma once

// stikora-cli and the servers it talks to, run as real processes.

#include "../support/listening_process.h"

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
