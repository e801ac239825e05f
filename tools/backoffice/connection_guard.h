#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class TConnectionSocket;

// What QHttpServer 6.4 lacks, for one connection: it keeps a whole request in memory however
// long its address or body, answers a request line it should refuse (HTTP/9.9, say), keeps a
// quiet or slow connection open for ever, and reads and answers every request a client sends
// whether or not the client takes the answers. The guard follows the request framing of the
// connection as the bytes arrive, before the HTTP server reads them, and answers 400 to a
// malformed request line, 413 as soon as a request's address and headers or its body are too
// big (411 for a body of unknown length), 408 to a request that has not arrived whole
// RequestMs after its first byte, then drops everything else the client sends until it hangs
// up (after a 408 it closes at once). A connection that neither sends nor takes bytes for
// IdleMs is cut. While the answers waiting for the client exceed MaxUnsentBytes, its further
// requests stay in the kernel until it reads; short of that, the socket reads ahead of the
// request under way by a bounded amount only.
//
// It sees each byte once: a handler connected before the HTTP server's notes what is new in
// the socket's buffer; one connected after notes what the server left unread.
class TConnectionGuard : public QObject {
    Q_OBJECT
public:
    struct TLimits {
        qint64 MaxHeadBytes = 0; // request line and headers
        qint64 MaxBodyBytes = 0;
        int IdleMs = 0;            // 0: a quiet connection stays open
        int RequestMs = 0;         // 0: a request may take its time
        qint64 MaxUnsentBytes = 0; // 0: answers waiting for the client are not capped
    };

    // Child of socket. Create it before the HTTP server sees the socket.
    TConnectionGuard(TConnectionSocket* socket, TLimits limits);

    // Call once the HTTP server has connected its own reader to the socket.
    void WatchAfterServer();

private:
    enum class TState { Head, Body, Refused };

    void BeforeServerReads();
    void AfterServerReads();
    void AnswerTaken();
    void Feed(QByteArrayView bytes);
    void Arrived(qint64 bytes);
    void RequestDone();
    void EndOfHead();
    void Refuse(int status, const QByteArray& reason, const QByteArray& message);
    void DropUnread();
    void TooSlow();
    void StillBusy();
    void PaceReading();

    TConnectionSocket* FSocket;
    TLimits FLimits;
    TState FState = TState::Head;
    QByteArray FHead;
    bool FRequestLineChecked = false;
    qint64 FBodyLeft = 0;
    qint64 FLeftUnread = 0;   // bytes in the buffer the HTTP server has not read
    qint64 FRequestBytes = 0; // of the request under way, blank lines before it included
    bool FHeld = false;       // the client's further requests wait for it to read
    // Cuts the connection after IdleMs of quiet, or a refused one after its grace time.
    QTimer FCloseTimer;
    // Runs from a request's first byte until it is whole; stopped while the connection is
    // held, since the bytes that would complete the request are then not being read.
    QTimer FRequestTimer;
    int FRequestMsLeft = -1; // on the request's clock while held; -1 when it has none
};
