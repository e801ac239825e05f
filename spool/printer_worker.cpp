/*
 * Runs jobs through one session, created with the first job, and passes its progress and outcome
 * on as signals; a connection still open after a job is closed when the keep-open time passes
 * without another.
 */
#include "printer_worker.h"

#include <QTimer>

TPrinterWorker::TPrinterWorker(TPrinterChoice printer, int keepOpenMs)
    : FPrinter(std::move(printer)), FKeepOpenMs(keepOpenMs), FCloseTimer(new QTimer(this)) {
    FCloseTimer->setSingleShot(true);
    connect(FCloseTimer, &QTimer::timeout, this, [this] {
        if (FSession)
            FSession->Close();
    });
}

TPrinterWorker::~TPrinterWorker() = default;

void TPrinterWorker::Run(const TSessionJob& job, const std::shared_ptr<TPrinterLink>& link,
                         const std::shared_ptr<std::atomic<bool>>& stop) {
    // The keep-open time counts from the end of the latest job, so a countdown started after the
    // previous one must not run on into this one.
    FCloseTimer->stop();
    if (!FSession)
        FSession = std::make_unique<TPrinterSession>(link, FPrinter);
    else
        FSession->SetLink(link);
    const TJobOutcome outcome =
        FSession->Print(job, stop.get(), [this](int sent, int confirmed, qint64 bytes) {
            Q_EMIT Progress(sent, confirmed, bytes);
        });
    if (FSession->Open())
        FCloseTimer->start(FKeepOpenMs);
    Q_EMIT Finished(int(outcome.State), outcome.CopiesSent, outcome.CopiesConfirmed, outcome.Bytes,
                    outcome.Error);
}
