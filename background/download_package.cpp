// The package download: it tells the user of a failure with the dialog toolkit, which
// lies above this layer, so it lives in a library of its own.
#include "background/download_progress_thread.h"

#include "dialogs/as_dialog.h"

namespace {
void ShowFailure(const TException& error) {
    TAsDialog::ShowMessage(error.Message(), QStringLiteral("OK"), 0);
}
} // namespace

QPointer<TDownloadProgressForm> TDownloadProgressThread::Run(const QString& Url,
                                                             TOnDownloadFinish OnFinish) {
    TDownloadProgressForm* form = CreateForm(true, QStringLiteral("Starting download"));
    QPointer<TDownloadProgressForm> window(form);
    auto body = std::make_shared<QByteArray>();
    const QUrl url(Url);
    TVisualThread::Start(
        [body, url, form] { *body = Get(url, QByteArrayLiteral("application/apk"), form); },
        [body, window, OnFinish] {
            Dispose(window);
            if (OnFinish)
                TVisualThread::CallReporting([&] { OnFinish(Stream(*body)); }, ShowFailure);
        },
        [window](const TException& error) {
            Dispose(window);
            ShowFailure(error);
        });
    return window;
}
