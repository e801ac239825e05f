#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// The size cap QHttpServer 6.4 lacks: it keeps a whole request in memory however long its
// address or body. The guard follows the request framing of one connection as the bytes
// arrive, before the HTTP server reads them, and answers 413 as soon as a request's address
// and headers or its body are too big (411 for a body of unknown length), then drops
// everything else the client sends until it hangs up.
//
// It sees each byte once: a handler connected before the HTTP server's notes what is new in
// the socket's buffer; one connected after notes what the server left unread.
class TRequestSizeGuard : public QObject {
    Q_OBJECT
public:
    struct TLimits {
        qint64 MaxHeadBytes = 0; // request line and headers
        qint64 MaxBodyBytes = 0;
    };

    // Child of socket. Create it before the HTTP server sees the socket.
    TRequestSizeGuard(QTcpSocket* socket, TLimits limits);

    // Call once the HTTP server has connected its own reader to the socket.
    void WatchAfterServer();

private:
    enum class TState { Head, Body, Refused };

    void BeforeServerReads();
    void AfterServerReads();
    void Feed(QByteArrayView bytes);
    void EndOfHead();
    void Refuse(int status, const QByteArray& reason, const QByteArray& message);

    QTcpSocket* FSocket;
    TLimits FLimits;
    TState FState = TState::Head;
    QByteArray FHead;
    qint64 FBodyLeft = 0;
    qint64 FLeftUnread = 0; // bytes in the buffer the HTTP server has not read
    QTimer FCloseTimer;
};
