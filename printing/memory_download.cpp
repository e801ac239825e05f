/*
 * Runs one GET on a network manager, collects the body in memory and reports through one of two
 * closures. The reply object drives it all: its progress signal stops a body that grows past the
 * limit, and its finished signal picks the closure and schedules the reply's deletion. Both
 * handlers share a heap flag that tells an oversized body from other failures. The end of the
 * context cuts the finished handler off before it stops the transfer.
 */
#include "memory_download.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

constexpr int MaxRedirects = 30;
const char* const AcceptHeader =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8;text/plain";

} // namespace

void DownloadToMemory(QNetworkAccessManager& manager, const TMemoryDownloadRequest& request,
                      QObject* context, TOnMemoryDownloaded onDownloaded,
                      TOnMemoryDownloadFailed onFailed) {
    QNetworkRequest httpRequest(request.Url);
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
    httpRequest.setMaximumRedirectsAllowed(MaxRedirects);
    httpRequest.setTransferTimeout(request.TransferTimeoutMs);
    httpRequest.setRawHeader("Accept", AcceptHeader);
    if (!request.ContentType.isEmpty())
        httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.ContentType);

    QNetworkReply* reply = manager.get(httpRequest);
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 maxBytes = request.MaxBytes;
    // Checked while data arrives: total stops a body whose announced size is too big, received one
    // of unknown size, for which Qt reports a total of -1.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, maxBytes](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes) {
                             *tooLarge = true;
                             // abort() emits finished at once, so the flag must be set before it.
                             reply->abort();
                         }
                     });
    // With no context the reply itself scopes the closure. The handle is kept so that this one
    // connection can be cut later.
    const QMetaObject::Connection finished = QObject::connect(
        reply, &QNetworkReply::finished, context ? context : reply,
        [reply, tooLarge, maxBytes, onDownloaded = std::move(onDownloaded),
         onFailed = std::move(onFailed)] {
            reply->deleteLater();
            if (*tooLarge) {
                if (onFailed)
                    onFailed(QStringLiteral("The answer is larger than %1 bytes").arg(maxBytes));
                return;
            }
            if (reply->error() != QNetworkReply::NoError) {
                if (onFailed)
                    onFailed(reply->errorString());
                return;
            }
            if (onDownloaded)
                onDownloaded(reply->readAll());
        });
    // The transfer ends with the context, and the abort must not reach the closures of a
    // receiver that is half destroyed.
    if (context)
        // The context's end is the sender; the reply is the receiver that scopes the closure.
        // NOLINTNEXTLINE(readability-suspicious-call-argument)
        QObject::connect(context, &QObject::destroyed, reply, [reply, finished] {
            QObject::disconnect(finished);
            reply->abort();
            // The closure just cut would have deleted the reply, so that is done here.
            reply->deleteLater();
        });
}
