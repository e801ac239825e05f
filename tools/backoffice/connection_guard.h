#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// What QHttpServer 6.4 lacks, for one connection: it keeps a whole request in memory however
// long its address or body, answers a request line it should refuse (HTTP/9.9, say), and
// keeps a quiet connection open for ever. The guard follows the request framing of the
// connection as the bytes arrive, before the HTTP server reads them, and answers 400 to a
// malformed request line, 413 as soon as a request's address and headers or its body are too
// big (411 for a body of unknown length), then drops everything else the client sends until
// it hangs up. A connection that neither sends nor takes bytes for IdleMs is cut.
//
// It sees each byte once: a handler connected before the HTTP server's notes what is new in
// the socket's buffer; one connected after notes what the server left unread.
class TConnectionGuard : public QObject {
    Q_OBJECT
public:
    struct TLimits {
        qint64 MaxHeadBytes = 0; // request line and headers
        qint64 MaxBodyBytes = 0;
        int IdleMs = 0; // 0: a quiet connection stays open
    };

    // Child of socket. Create it before the HTTP server sees the socket.
    TConnectionGuard(QTcpSocket* socket, TLimits limits);

    // Call once the HTTP server has connected its own reader to the socket.
    void WatchAfterServer();

private:
    enum class TState { Head, Body, Refused };

    void BeforeServerReads();
    void AfterServerReads();
    void Feed(QByteArrayView bytes);
    void EndOfHead();
    void Refuse(int status, const QByteArray& reason, const QByteArray& message);
    void StillBusy();

    QTcpSocket* FSocket;
    TLimits FLimits;
    TState FState = TState::Head;
    QByteArray FHead;
    bool FRequestLineChecked = false;
    qint64 FBodyLeft = 0;
    qint64 FLeftUnread = 0; // bytes in the buffer the HTTP server has not read
    // Cuts the connection after IdleMs of quiet, or a refused one after its grace time.
    QTimer FCloseTimer;
};
