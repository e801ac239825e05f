/*
 * Fetches a resource into memory on a worker thread while a window on the user-interface thread
 * follows the count. Run creates the window, so it belongs on the user-interface thread, and
 * starts the worker. Get drives the transfer with an event loop of its own and passes each event
 * to the window. The body travels in a shared byte array to the finishing closure, which wraps it
 * in a buffer for OnFinish. Success and failure both dispose of the window.
 */
#include "download_progress_thread.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace {

// The worker waits until the window has taken each event in.
template <typename TCall> void Apply(TDownloadProgressForm* form, TCall&& call) {
    // Blocking on the form's own thread would deadlock, so the caller must run on another one, and
    // the form's thread must keep processing events.
    QMetaObject::invokeMethod(form, std::forward<TCall>(call), Qt::BlockingQueuedConnection);
}

// Needs a 3xx status and a target: a 304 without a target counts as an ordinary answer. Before any
// header has arrived the status reads as 0, which is no redirect either.
bool IsRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 &&
           reply.attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

} // namespace

QByteArray TDownloadProgressThread::Get(const QUrl& url, const QByteArray& contentType,
                                        TDownloadProgressForm* form) {
    // The manager belongs to this thread; its default cookie jar keeps cookies across
    // the redirects it follows.
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(MaximumRedirects);
    request.setRawHeader("Accept", Accept);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
#if QT_CONFIG(ssl)
    // Starts from the application's default TLS settings, so that just the verification mode is
    // forced here.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
#endif
    // Declared after the manager and so destroyed before it. The manager is the reply's parent and
    // would otherwise delete the reply a first time.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    // Progress is counted from the bytes read here: the reply's own progress signal is
    // rate-limited and may skip the last update before a pause.
    QByteArray body;
    // Both signals below call `begin`; the flag keeps WorkBegin to one call per download.
    bool begun = false;
    const auto begin = [&] {
        if (begun || IsRedirect(*reply))
            return;
        begun = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Without a Content-Length the total is 0, which the window takes as no announced size.
        const qint64 total = length.isValid() ? length.toLongLong() : 0;
        Apply(form, [form, total] {
            form->WorkBegin(total);
            form->Work(0);
        });
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), begin);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        if (IsRedirect(*reply))
            return;
        // Makes sure WorkBegin comes before the first Work.
        begin();
        body += reply->readAll();
        // The count is the running total, not the chunk: chunks of 1000 and 500 bytes report 1000,
        // then 1500.
        Apply(form, [form, received = body.size()] { form->Work(received); });
    });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    // Sent before the error check, so the window hears the end of a failed transfer too, even one
    // that failed before WorkBegin.
    Apply(form, [form] { form->WorkEnd(); });

    // An HTTP error status such as 404 also sets an error here; what was received so far is then
    // dropped.
    if (reply->error() != QNetworkReply::NoError)
        throw TDownloadException(reply->errorString());
    // Adds what is still in the reply's buffer and was not taken by the readyRead handler.
    return body + reply->readAll();
}

std::unique_ptr<QBuffer> TDownloadProgressThread::Stream(const QByteArray& body) {
    auto stream = std::make_unique<QBuffer>();
    // The data has to be set before opening: QBuffer ignores setData while it is open.
    stream->setData(body);
    stream->open(QIODevice::ReadOnly);
    return stream;
}

void TDownloadProgressThread::Dispose(const QPointer<TDownloadProgressForm>& form) {
    if (!form)
        return;
    // Hidden at once, because the deletion waits until control is back in the event loop.
    form->hide();
    form->deleteLater();
}

TDownloadProgressForm* TDownloadProgressThread::CreateForm(bool show, const QString& message) {
    // Owned by the download: its closures destroy it.
    auto* form = new TDownloadProgressForm;
    // A silent download still needs the form, as the receiver of the worker's events; it is just
    // never shown.
    if (!show)
        return form;
    form->SetFontSize(FontSize);
    form->SetShadows(Shadows);
    if (DarkTheme) {
        form->SetBoxColor(QColor::fromRgba(DarkThemeColor));
        form->SetTextColor(QColor::fromRgba(0xFFC0C0C0));
    }
    form->SetMessage(message);
    form->ShowCentred();
    return form;
}

QPointer<TDownloadProgressForm>
TDownloadProgressThread::Run(const QString& Url, const QString& StreamName,
                             const TOnDownloadFinishFromStreamName& OnFinish,
                             const TVisualThread::TOnException& OnException,
                             const QString& ContentType, bool SilentMode, const QString& Message) {
    // The worker holds this bare pointer for the whole transfer, so nothing but the closures below
    // may delete the window before they run.
    TDownloadProgressForm* form = CreateForm(!SilentMode, Message);
    QPointer<TDownloadProgressForm> window(form);
    auto body = std::make_shared<QByteArray>();
    const QUrl url(Url);
    const QByteArray contentType = ContentType.toUtf8();
    TVisualThread::Start([body, url, contentType, form] { *body = Get(url, contentType, form); },
                         [body, window, StreamName, OnFinish, OnException] {
                             // The window stays up while OnFinish runs and goes afterwards, also
                             // when OnFinish is empty.
                             if (OnFinish)
                                 TVisualThread::CallReporting(
                                     [&] { OnFinish(Stream(*body), StreamName); }, OnException);
                             Dispose(window);
                         },
                         [window, OnException](const TException& error) {
                             // On failure the window goes first, so it does not cover what
                             // OnException may show.
                             Dispose(window);
                             TVisualThread::Report(OnException, error);
                         });
    return window;
}
