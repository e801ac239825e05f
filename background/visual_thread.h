#pragma once

#include "base/exception.h"

#include <QPointer>
#include <QThread>
#include <functional>

// One piece of work on a new thread of its own, its outcome reported on the
// user-interface thread: the failure closure with the error the work raised, else the
// completion closure once the thread has ended. Exactly one of them runs.
//
// The object owns itself: it is freed after its completion notice, so callers keep at
// most a QPointer to it. It must be started from a thread with a running event loop
// (the user-interface thread), which is where the closures run.
class TVisualThread : public QThread {
    Q_OBJECT
public:
    using TProc = std::function<void()>;
    using TOnFinish = std::function<void()>;
    using TOnException = std::function<void(const TException&)>;

    // Creates the worker and starts it at once. Any closure may be empty.
    static QPointer<TVisualThread> Start(TProc AProc, TOnFinish OnFinish = {},
                                         TOnException OnException = {});

    // True once the work raised an error.
    bool ExceptionHappened() const { return FExceptionHappened; }

    // Calls `call`; whatever it raises reaches `onException` as a TException, so every
    // kind of error takes the same path.
    static void CallReporting(const std::function<void()>& call, const TOnException& onException);
    // Calls `onException`, when given, with `error`. What it raises is dropped: nobody is
    // left to tell.
    static void Report(const TOnException& onException, const TException& error);

protected:
    void run() override;

private:
    TVisualThread(TProc AProc, TOnFinish OnFinish, TOnException OnException);
    void HandOver(const TException& error);
    void Ended();

    TProc FProc;
    // Written by the worker before `finished`, read on the user-interface thread after.
    bool FExceptionHappened = false;
    TOnFinish FOnFinish;
    TOnException FOnException;
};
