#include "guarded_tcp_server.h"

#include "connection_socket.h"

#include <algorithm>
#include <sys/resource.h>

namespace {

// File descriptors left to the database, the toolkit and the standard streams.
constexpr rlim_t ReservedDescriptors = 32;

// The connections the process can hold besides what it needs for itself.
int ConnectionRoom(int wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t room =
        limit.rlim_cur > ReservedDescriptors + 1 ? limit.rlim_cur - ReservedDescriptors : 1;
    return int(std::min<rlim_t>(rlim_t(wanted), room));
}

} // namespace

TGuardedTcpServer::TGuardedTcpServer(TConnectionGuard::TLimits limits, int maxConnections,
                                     QObject* parent)
    : QTcpServer(parent), FLimits(limits),
      FMaxConnections(ConnectionRoom(std::max(1, maxConnections))),
      FPendingCap(maxPendingConnections()) {}

void TGuardedTcpServer::WatchAfterBinding() {
    // Connected after the HTTP server's own handler, so it runs after that one.
    connect(this, &QTcpServer::newConnection, this, &TGuardedTcpServer::WatchTakenSockets);
}

QTcpSocket* TGuardedTcpServer::nextPendingConnection() {
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    // Taking a socket turns accepting back on; at the cap it stays off.
    if (AtCap())
        pauseAccepting();
    return socket;
}

void TGuardedTcpServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new TConnectionSocket(FLimits.MaxUnsentBytes, this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    auto* guard = new TConnectionGuard(socket, FLimits);
    // The guard goes with its socket, whoever deletes that.
    connect(guard, &QObject::destroyed, this, &TGuardedTcpServer::OnConnectionClosed);
    if (++FOpen >= FMaxConnections) {
        // No pending room ends the round of accepting that brought this connection, which
        // pausing alone would not.
        setMaxPendingConnections(0);
        pauseAccepting();
    }
    FUntaken << guard;
    addPendingConnection(socket);
    // An HTTP server that takes sockets on pendingConnectionAvailable has done so by now;
    // one that waits for newConnection is caught in WatchTakenSockets.
    WatchTakenSockets();
}

void TGuardedTcpServer::WatchTakenSockets() {
    if (hasPendingConnections())
        return;
    for (const QPointer<TConnectionGuard>& guard : std::as_const(FUntaken)) {
        if (guard)
            guard->WatchAfterServer();
    }
    FUntaken.clear();
}

void TGuardedTcpServer::OnConnectionClosed() {
    --FOpen;
    if (!AtCap()) {
        setMaxPendingConnections(FPendingCap);
        resumeAccepting();
    }
}
