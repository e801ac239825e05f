/*
 * Answers real HTTP requests from inside the test's own event loop, so it makes progress only
 * while the test processes events. A connection's bytes are gathered until a request head is
 * complete; the request is then recorded and answered by its path. A /body answer may be sent in
 * part and its rest kept until Release(), which lets a test inspect a download standing still
 * halfway. Tests read the recorded requests to check paths and headers.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the download tests. Routes:
//   /body?size=N&first=M&length=1|0  N bytes (byte i is i % 251); the first M at once, the
//                                    rest when Release() is called; Content-Length is
//                                    announced only with length=1
//   /redirect?n=K                    K redirects in a chain, each setting a cookie, then
//                                    a body holding the Cookie header that arrived
//   /loop                            redirects to itself for ever
//   /files/NAME                      FileBody() for any NAME, with Content-Length
//   anything else                    404 Not Found

#include "../support/http_request_head.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

struct TRequest {
    QString Path;
    QMap<QByteArray, QByteArray> Headers; // names in lower case
};

class TLoopbackHttpServer {
public:
    // Port 0 lets the system pick a free port, so servers in parallel test runs do not collide;
    // Url() reads back the port chosen.
    TLoopbackHttpServer() {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] { Accept(); });
    }

    QString Url(const QString& pathAndQuery) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(pathAndQuery);
    }
    static QByteArray Body(qint64 size) {
        // The bytes start uninitialised because the loop sets each of them. Values run from 0 to
        // 250 and start again at index 251, so a lost or repeated block of a power-of-two size
        // shifts the pattern and shows in a comparison.
        QByteArray body(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            body[i] = char(i % 251);
        return body;
    }
    static QByteArray FileBody() { return Body(3000); }
    // Sends what every held answer still owes.
    void Release() {
        // The list is emptied before anything is written, so a second call sends nothing twice.
        for (const THeld& held : std::exchange(FHeld, {}))
            if (held.Socket) {
                held.Socket->write(held.Rest);
                held.Socket->disconnectFromHost();
            }
    }
    const QList<TRequest>& Requests() const { return FRequests; }

private:
    struct THeld {
        // Sockets delete themselves on disconnection. The guarded pointer turns null then, and
        // Release() passes over a client that has left.
        QPointer<QTcpSocket> Socket;
        QByteArray Rest;
    };

    void Accept() {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { Read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void Read(QTcpSocket* socket) {
        // A head may arrive in pieces; what has come so far is kept per socket until it is
        // complete.
        QByteArray& pending = FPending[socket];
        pending += socket->readAll();
        const std::optional<THttpRequestHead> head = TakeRequestHead(pending);
        if (!head)
            return;
        const TRequest request{QString::fromLatin1(head->Target), head->Headers};
        FRequests << request;
        Answer(socket, request);
    }

    void Answer(QTcpSocket* socket, const TRequest& request) {
        const QUrl url(request.Path);
        const QUrlQuery query(url);
        if (url.path() == QLatin1String("/body")) {
            const QByteArray body = Body(query.queryItemValue(QStringLiteral("size")).toLongLong());
            const qsizetype first = query.queryItemValue(QStringLiteral("first")).toLongLong();
            const bool announced =
                query.queryItemValue(QStringLiteral("length")) == QLatin1String("1");
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            // Without a length the client can tell the end of the body only by the connection
            // closing, so the head announces that.
            head += announced ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                              : QByteArray("Connection: close\r\n");
            socket->write(head + "\r\n" + body.left(first));
            // With first=0 only the head goes out now and the whole body is held. With first equal
            // to size nothing is owed and the connection closes at once.
            if (first < body.size())
                FHeld << THeld{socket, body.mid(first)};
            else
                socket->disconnectFromHost();
            return;
        }
        if (url.path() == QLatin1String("/redirect")) {
            const int n = query.queryItemValue(QStringLiteral("n")).toInt();
            if (n > 0) {
                // For n=2 the client gets cookie hop2 and goes to n=1, gets hop1 and goes to n=0,
                // where the body returns the cookies it sent.
                socket->write("HTTP/1.1 302 Found\r\nLocation: /redirect?n=" +
                              QByteArray::number(n - 1) + "\r\nSet-Cookie: hop" +
                              QByteArray::number(n) + "=1; Path=/\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            const QByteArray body = request.Headers.value("cookie");
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            return;
        }
        if (url.path().startsWith(QLatin1String("/files/"))) {
            const QByteArray body = FileBody();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            return;
        }
        if (url.path() == QLatin1String("/loop")) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found");
    }

    QTcpServer FServer;
    QHash<QTcpSocket*, QByteArray> FPending;
    QList<THeld> FHeld;
    QList<TRequest> FRequests;
};
