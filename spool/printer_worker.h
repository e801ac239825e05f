#pragma once

#include "spool/printer_session.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QTimer;

// The worker of one printer's queue: lives on its own thread and sends one job at a time
// through its session, which keeps a confirming printer's connection open for the next job
// for a while.
class TPrinterWorker : public QObject {
    Q_OBJECT
public:
    TPrinterWorker(TPrinterChoice printer, int keepOpenMs);
    ~TPrinterWorker() override;

    // On the worker's thread: sends the job and reports its progress and end.
    void Run(const TSessionJob& job, const std::shared_ptr<TPrinterLink>& link,
             const std::shared_ptr<std::atomic<bool>>& stop);

Q_SIGNALS:
    void Progress(int copiesSent, int copiesConfirmed, qint64 bytes);
    void Finished(int state, int copiesSent, int copiesConfirmed, qint64 bytes,
                  const QString& error);

private:
    TPrinterChoice FPrinter;
    int FKeepOpenMs;
    std::unique_ptr<TPrinterSession> FSession;
    QTimer* FCloseTimer;
};
