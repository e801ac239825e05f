#pragma once

// The virtual printer as a real process on a free loopback port. The test target defines
// STIKORA_VIRTUAL_PRINTER, the program's path.

#include "listening_process.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// A started virtual printer writing into `folder`, stopped when it goes out of scope.
// `options` come after --port and --out ("--status-byte", "--state" and a state, ...).
class TVirtualPrinterProcess {
public:
    explicit TVirtualPrinterProcess(const QString& folder, const QStringList& options = {})
        : FFolder(folder) {
        FPort = StartListeningProcess(FProcess, QStringLiteral(STIKORA_VIRTUAL_PRINTER),
                                      QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                  QStringLiteral("--out"), folder} +
                                          options)
                    .section(QLatin1Char(':'), 1)
                    .toUShort();
    }
    ~TVirtualPrinterProcess() {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    TVirtualPrinterProcess(const TVirtualPrinterProcess&) = delete;
    TVirtualPrinterProcess& operator=(const TVirtualPrinterProcess&) = delete;

    QString Uri() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(FPort); }
    bool Listening() const { return FPort != 0; }
    // The job log so far; empty before the first job.
    QByteArray Log() const {
        QFile log(FFolder + QStringLiteral("/jobs.jsonl"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    // The job log's lines so far.
    QStringList Jobs() const {
        return QString::fromUtf8(Log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString FFolder;
    QProcess FProcess;
    quint16 FPort = 0;
};
