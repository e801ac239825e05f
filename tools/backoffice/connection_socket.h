#pragma once

#include <QTcpSocket>

// The socket of one back-office connection. While more of its answers wait for the client
// than the cap allows, it tells the HTTP server there is nothing to read: the server comes
// back for a request it has already buffered only when bytesAvailable() says so, and would
// otherwise answer every pipelined request of a client that reads none of the answers.
class TConnectionSocket : public QTcpSocket {
    Q_OBJECT
public:
    // maxUnsentBytes 0: answers are not capped.
    TConnectionSocket(qint64 maxUnsentBytes, QObject* parent);

    // More answer bytes wait for the client than the cap allows.
    bool IsBacklogged() const;
    // What the read buffer holds, backlogged or not.
    qint64 BufferedBytes() const;

    qint64 bytesAvailable() const override;

private:
    qint64 FMaxUnsentBytes;
};
