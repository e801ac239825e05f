#pragma once

// An HTTP/1.1 server on 127.0.0.1 (port 0) that runs on a thread of its own, so a test can
// call code that waits for an answer on the test's thread. Each path answers with what its
// handler returns (a whole response: status line, headers, body); unknown paths get 404.
// Every request is recorded with its method, target and headers.

#include "../support/http_request_head.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <functional>

using TSearchRequest = THttpRequestHead;

class TSearchHttpServer {
public:
    using THandler = std::function<QByteArray(const TSearchRequest&)>;

    TSearchHttpServer() {
        FServer.moveToThread(&FThread);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] { Accept(); });
        FThread.start();
        QMetaObject::invokeMethod(
            &FServer, [this] { FServer.listen(QHostAddress::LocalHost, 0); },
            Qt::BlockingQueuedConnection);
    }
    ~TSearchHttpServer() {
        QMetaObject::invokeMethod(
            &FServer,
            [this] {
                FServer.close();
                qDeleteAll(FServer.findChildren<QTcpSocket*>());
            },
            Qt::BlockingQueuedConnection);
        FThread.quit();
        FThread.wait();
    }

    // Call before the first request to `path` (the path alone, without the query). A path
    // ending in "/" also answers every path below it.
    void Route(const QString& path, THandler handler) {
        QMutexLocker lock(&FLock);
        FRoutes[path] = std::move(handler);
    }
    // A 200 answer with `body`, extra header lines (each ending in "\r\n") and its length.
    static QByteArray Ok(const QByteArray& body, const QByteArray& headers = {},
                         const QByteArray& type = "text/html") {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n" + headers +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }
    QString Url(const QString& pathAndQuery) const { return Host() + pathAndQuery; }
    QList<TSearchRequest> Requests() const {
        QMutexLocker lock(&FLock);
        return FRequests;
    }

private:
    // Under FLock.
    THandler Handler(const QString& path) const {
        if (const auto exact = FRoutes.find(path); exact != FRoutes.end())
            return *exact;
        for (auto it = FRoutes.begin(); it != FRoutes.end(); ++it)
            if (it.key().endsWith(QLatin1Char('/')) && path.startsWith(it.key()))
                return *it;
        return {};
    }

    void Accept() {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            socket->setParent(&FServer);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { Read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket* socket) {
        QByteArray& pending = FPending[socket];
        pending += socket->readAll();
        while (const std::optional<TSearchRequest> head = TakeRequestHead(pending)) {
            const TSearchRequest& request = *head;
            THandler handler;
            {
                QMutexLocker lock(&FLock);
                FRequests << request;
                handler = Handler(QUrl(QString::fromLatin1(request.Target)).path());
            }
            QByteArray answer = handler ? handler(request)
                                        : QByteArray("HTTP/1.1 404 Not Found\r\n"
                                                     "Content-Length: 9\r\n\r\nNot Found");
            if (request.Method == "HEAD") {
                // A HEAD answer carries the headers only.
                const qsizetype headEnd = answer.indexOf("\r\n\r\n");
                if (headEnd >= 0)
                    answer.truncate(headEnd + 4);
            }
            socket->write(answer);
            // An answer without a length ends where the connection does.
            if (!answer.contains("\r\nContent-Length:"))
                socket->disconnectFromHost();
        }
    }

    QThread FThread;
    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FPending;
    mutable QMutex FLock;
    QHash<QString, THandler> FRoutes;
    QList<TSearchRequest> FRequests;
};
