/*
 * Runs a task on a worker through TVisualThread and routes its outcome to the caller's handlers.
 * The plain Run only forwards; the other first puts up a progress window and closes it before
 * calling a handler. The user may dismiss that window while the task runs, so the closures check a
 * QPointer before touching it.
 */
#include "visual_process_helper.h"

void TVisualProcessHelper::Finish(const TOnFinish& onFinish, const TOnException& onException) {
    if (onFinish)
        TVisualThread::CallReporting(onFinish, onException);
}

// The closures copy the handlers, because the caller's references may be gone by the time the work
// ends.
void TVisualProcessHelper::Run(TProc AProc, const TOnFinish& OnFinish,
                               const TOnException& OnException) {
    TVisualThread::Start(
        std::move(AProc), [OnFinish, OnException] { Finish(OnFinish, OnException); },
        [OnException](const TException& error) { TVisualThread::Report(OnException, error); });
}

QPointer<TVisualProgressForm> TVisualProcessHelper::Run(TProc AProc, const QString& Message,
                                                        const TOnFinish& OnFinish,
                                                        const TOnException& OnException,
                                                        const QPixmap& Icon) {
    // Owned by the task: its closures destroy it, or it destroys itself when the user
    // stops waiting. Everything else holds it through a QPointer.
    auto* form = new TVisualProgressForm;
    QPointer<TVisualProgressForm> window(form);
    form->SetMessage(Message);
    form->SetPercentVisible(false);
    form->SetIndicatorRunning(true);
    form->SetFontSize(FontSize);
    form->SetShadows(Shadows);
    if (!Icon.isNull())
        form->SetIcon(Icon);
    if (DarkTheme) {
        form->SetBoxColor(QColor::fromRgba(DarkThemeColor));
        form->SetTextColor(QColor::fromRgba(0xFFC0C0C0));
    }
    // Shown before the worker starts, with its look and text already set. Events are processed
    // inside, so the window is checked again further down.
    form->ShowNow();

    const QPointer<TVisualThread> thread = TVisualThread::Start(
        std::move(AProc),
        [window, OnFinish, OnException] {
            // Empty when the user has stopped waiting. Otherwise the window closes before
            // OnFinish, so that, being application-modal, it does not block what OnFinish may
            // open.
            if (window) {
                window->close();
                window->deleteLater();
            }
            Finish(OnFinish, OnException);
        },
        [window, OnException](const TException& error) {
            if (window) {
                window->close();
                // Closing hides the window now; the timer destroys it a second later.
                window->StartSelfDestruct();
            }
            TVisualThread::Report(OnException, error);
        });
    // Until the thread is set, the stop keys are swallowed without asking anything.
    if (window)
        window->SetThread(thread);
    return window;
}
