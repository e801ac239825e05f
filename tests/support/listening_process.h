#pragma once

// A server program of this project run as a real process on a free loopback port.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Starts a server given --port 0 and returns the address it says it listens on
// ("127.0.0.1:PORT"), or empty when it says none within 20 s of silence.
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
