#pragma once

// A virtual printer of a pool, as a real process. The test target defines
// STIKORA_VIRTUAL_PRINTER, the program's path.

#include "../barcodes/barcode_readers.h"
#include "../support/listening_process.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A virtual printer that can be switched off and on again at the same address, as a
// printer in a shop is; it keeps writing into the same folder.
class TPoolPrinter {
public:
    explicit TPoolPrinter(const QString& folder) : FFolder(folder) {}
    ~TPoolPrinter() { Stop(); }
    TPoolPrinter(const TPoolPrinter&) = delete;
    TPoolPrinter& operator=(const TPoolPrinter&) = delete;

    // On a free port the first time, on its old port after that.
    bool Start() {
        FProcess = std::make_unique<QProcess>();
        const QString address = StartListeningProcess(
            *FProcess, QStringLiteral(STIKORA_VIRTUAL_PRINTER),
            {QStringLiteral("--port"), QString::number(FPort), QStringLiteral("--out"), FFolder});
        FPort = address.section(QLatin1Char(':'), 1).toUShort();
        return !address.isEmpty();
    }
    void Stop() {
        if (!FProcess)
            return;
        FProcess->kill();
        FProcess->waitForFinished();
        FProcess.reset();
    }
    quint16 Port() const { return FPort; }

    // The pictures of the labels printed so far, in order.
    QStringList Labels() const {
        QFile log(FFolder + QStringLiteral("/jobs.jsonl"));
        QStringList pictures;
        if (!log.open(QIODevice::ReadOnly))
            return pictures;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (!line.isEmpty())
                pictures << FFolder + QLatin1Char('/') +
                                QJsonDocument::fromJson(line).object().value("png").toString();
        return pictures;
    }
    // What the labels printed so far say, each read from its picture.
    QStringList Read() const {
        QStringList texts;
        for (const QString& picture : Labels())
            texts << ReadWithZxing(QImage(picture), TPrintLabelBarcodeType::QRCode);
        return texts;
    }

private:
    QString FFolder;
    quint16 FPort = 0;
    std::unique_ptr<QProcess> FProcess;
};
