#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QObject;

// What one GET into memory sends and accepts.
struct TMemoryDownloadRequest {
    QUrl Url;
    QByteArray ContentType;        // sent as the request's Content-Type header
    qint64 MaxBytes = 8 << 20;     // a longer body fails the download
    int TransferTimeoutMs = 30000; // a stalled server fails it too
};

using TOnMemoryDownloaded = std::function<void(const QByteArray& body)>;
using TOnMemoryDownloadFailed = std::function<void(const QString& message)>;

// Fetches one resource into memory with `manager`: redirects followed (at most 30, never
// from HTTPS down to HTTP), cookies kept across them by the manager's jar, TLS certificates
// verified. Returns at once; exactly one of the closures runs later on the manager's thread,
// unless `context` is destroyed first (then neither runs and the transfer is aborted).
// A stand-in for the background layer's download with progress, which will replace it.
void DownloadToMemory(QNetworkAccessManager& manager, const TMemoryDownloadRequest& request,
                      QObject* context, TOnMemoryDownloaded onDownloaded,
                      TOnMemoryDownloadFailed onFailed);
