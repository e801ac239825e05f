#include "guarded_tcp_server.h"

#include <QTcpSocket>

TGuardedTcpServer::TGuardedTcpServer(TRequestSizeGuard::TLimits limits, QObject* parent)
    : QTcpServer(parent), FLimits(limits) {}

void TGuardedTcpServer::WatchAfterBinding() {
    // Connected after the HTTP server's own handler, so it runs after that one.
    connect(this, &QTcpServer::newConnection, this, &TGuardedTcpServer::WatchTakenSockets);
}

void TGuardedTcpServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    FUntaken << new TRequestSizeGuard(socket, FLimits);
    addPendingConnection(socket);
    // An HTTP server that takes sockets on pendingConnectionAvailable has done so by now;
    // one that waits for newConnection is caught in WatchTakenSockets.
    WatchTakenSockets();
}

void TGuardedTcpServer::WatchTakenSockets() {
    if (hasPendingConnections())
        return;
    for (const QPointer<TRequestSizeGuard>& guard : std::as_const(FUntaken)) {
        if (guard)
            guard->WatchAfterServer();
    }
    FUntaken.clear();
}
