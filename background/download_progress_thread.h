#pragma once

#include "download_progress_form.h"
#include "visual_thread.h"

#include <QBuffer>
#include <QPointer>
#include <QRgb>
#include <QUrl>
#include <functional>
#include <memory>

// Raised when a download fails; the message is the HTTP client's error.
class TDownloadException : public TException {
public:
    using TException::TException;
};

// The downloaded body, open for reading at its start; the closure owns it.
using TOnDownloadFinish = std::function<void(std::unique_ptr<QBuffer> stream)>;
using TOnDownloadFinishFromStreamName =
    std::function<void(std::unique_ptr<QBuffer> stream, const QString& streamName)>;

// Fetches one resource by HTTP(S) GET into memory on a worker thread, showing the
// progress in a download window, and hands the body over on the user-interface thread.
//
// Redirects are followed (at most 30, never from HTTPS to HTTP) with cookies kept across
// them; HTTPS certificates are verified. Each download owns its HTTP client on its worker.
class TDownloadProgressThread {
public:
    // The look of the download windows, read whenever one is set up; the application sets
    // them from its settings.
    static inline int FontSize = 12;
    static inline bool Shadows = false;
    static inline bool DarkTheme = false;
    static inline QRgb DarkThemeColor = 0xFF2B3840;

    static constexpr int MaximumRedirects = 30;
    static constexpr char Accept[] =
        "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8;text/plain";

    // Downloads `Url` sending `ContentType` as the request's Content-Type; calls OnFinish
    // with the body and `StreamName`, or OnException with the error. A silent download
    // shows no window. Returns at once; the pointer follows the window until the end.
    static QPointer<TDownloadProgressForm> Run(const QString& Url, const QString& StreamName,
                                               const TOnDownloadFinishFromStreamName& OnFinish,
                                               const TVisualThread::TOnException& OnException,
                                               const QString& ContentType, bool SilentMode,
                                               const QString& Message);
    // Downloads an application package behind a window; a failure, also one raised by
    // OnFinish, is shown to the user in the dialog toolkit's message dialog. Defined in
    // stikora_background_package: the toolkit lies above this layer.
    static QPointer<TDownloadProgressForm> Run(const QString& Url, TOnDownloadFinish OnFinish);

    // The GET itself, on the calling thread, reporting progress to `form` (which lives on
    // another thread and outlives the call). Throws TDownloadException.
    static QByteArray Get(const QUrl& url, const QByteArray& contentType,
                          TDownloadProgressForm* form);

private:
    static TDownloadProgressForm* CreateForm(bool show, const QString& message);
    static std::unique_ptr<QBuffer> Stream(const QByteArray& body);
    static void Dispose(const QPointer<TDownloadProgressForm>& form);
};
