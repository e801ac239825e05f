#pragma once

// stikora-cli and the servers it talks to, run as real processes, and the files they are
// given. The test target defines STIKORA_CLI, the program's path.

#include "../support/listening_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// A picture or label model of the printing fixtures.
inline QString PrintingFixture(const char* name) {
    return QStringLiteral(STIKORA_TEST_DATA "/printing/") + QLatin1String(name);
}

// A writable copy, `name` in `dir`, of the template store shipped beside the programs.
inline QString StoreCopy(const QTemporaryDir& dir, const QString& name) {
    QString path = dir.filePath(name);
    QFile::remove(path);
    QFile::copy(QFileInfo(QStringLiteral(STIKORA_CLI)).dir().filePath(QStringLiteral("Stikora.db")),
                path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
