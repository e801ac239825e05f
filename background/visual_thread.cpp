#include "visual_thread.h"

#include "base/guarded_call.h"

#include <QCoreApplication>

QPointer<TVisualThread> TVisualThread::Start(TProc AProc, TOnFinish OnFinish,
                                             TOnException OnException) {
    // Owned by itself: freed in Ended().
    auto* thread = new TVisualThread(std::move(AProc), std::move(OnFinish), std::move(OnException));
    QPointer<TVisualThread> result(thread);
    thread->start();
    return result;
}

TVisualThread::TVisualThread(TProc AProc, TOnFinish OnFinish, TOnException OnException)
    : FProc(std::move(AProc)), FOnFinish(std::move(OnFinish)),
      FOnException(std::move(OnException)) {
    // The closures run on the thread this object lives on.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
    connect(this, &QThread::finished, this, &TVisualThread::Ended);
}

void TVisualThread::run() {
    FExceptionHappened = false;
    CallReportingErrors(
        [this] {
            if (FProc)
                FProc();
        },
        [this](const TException& error) {
            FExceptionHappened = true;
            HandOver(error);
        });
}

void TVisualThread::CallReporting(const std::function<void()>& call,
                                  const TOnException& onException) {
    CallReportingErrors(call, [&](const TException& error) { Report(onException, error); });
}

void TVisualThread::Report(const TOnException& onException, const TException& error) {
    if (onException)
        CallDroppingErrors([&] { onException(error); });
}

void TVisualThread::HandOver(const TException& error) {
    if (!FOnException)
        return;
    // The worker waits, so the error (alive in its catch block) stays valid for the call.
    QMetaObject::invokeMethod(
        this, [this, &error] { Report(FOnException, error); }, Qt::BlockingQueuedConnection);
}

void TVisualThread::Ended() {
    // `finished` is sent just before the thread's last steps; let them end first.
    wait();
    if (!FExceptionHappened && FOnFinish)
        CallDroppingErrors(FOnFinish);
    deleteLater();
}
