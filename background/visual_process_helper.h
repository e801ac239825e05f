#pragma once

#include "visual_progress_form.h"
#include "visual_thread.h"

#include <QPixmap>
#include <QPointer>
#include <QRgb>

// Runs work on a worker thread and reports its outcome on the user-interface thread,
// optionally behind a progress window.
//
// Completion calls OnFinish; an error raised by OnFinish goes to OnException. A failure
// of the work goes to OnException. Errors raised by OnException are dropped, and without
// an OnException a failure is silent. Each call starts a thread of its own.
class TVisualProcessHelper {
public:
    using TProc = TVisualThread::TProc;
    using TOnFinish = TVisualThread::TOnFinish;
    using TOnException = TVisualThread::TOnException;

    // The look of the progress windows, read whenever one is created; the application
    // sets them from its settings.
    static inline int FontSize = 12;
    static inline bool Shadows = false;
    static inline bool DarkTheme = false;
    static inline QRgb DarkThemeColor = 0xFF2B3840;

    // Runs `AProc` on a new worker; returns at once.
    static void Run(TProc AProc, const TOnFinish& OnFinish = {},
                    const TOnException& OnException = {});
    // Shows a progress window with `Message` (and `Icon` when not null) while `AProc`
    // runs; returns at once. The window is closed at completion, one second after a
    // failure, or at once when the user stops waiting; the returned pointer follows it.
    static QPointer<TVisualProgressForm> Run(TProc AProc, const QString& Message,
                                             const TOnFinish& OnFinish = {},
                                             const TOnException& OnException = {},
                                             const QPixmap& Icon = {});

private:
    static void Finish(const TOnFinish& onFinish, const TOnException& onException);
};
