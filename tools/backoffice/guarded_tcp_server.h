#pragma once

#include "connection_guard.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>

// A TCP server whose every connection is a TConnectionSocket carrying a TConnectionGuard,
// and that takes on at most MaxConnections at once, fewer when the process may not open that
// many files: at the cap it stops accepting (new clients wait in the listen backlog) until a
// connection closes. Running out of file descriptors is what must not happen: QTcpServer
// then tries to accept again and again at full speed, and the database can no longer open
// its journal.
class TGuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    TGuardedTcpServer(TConnectionGuard::TLimits limits, int maxConnections,
                      QObject* parent = nullptr);

    // Call right after the HTTP server has been bound to this server.
    void WatchAfterBinding();

    QTcpSocket* nextPendingConnection() override;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void WatchTakenSockets();
    void OnConnectionClosed();
    bool AtCap() const { return FOpen >= FMaxConnections; }

    TConnectionGuard::TLimits FLimits;
    int FMaxConnections;
    int FOpen = 0;
    int FPendingCap;
    QList<QPointer<TConnectionGuard>> FUntaken;
};
