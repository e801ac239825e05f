#pragma once

#include "request_size_guard.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>

// A TCP server whose every connection carries a TRequestSizeGuard.
class TGuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit TGuardedTcpServer(TRequestSizeGuard::TLimits limits, QObject* parent = nullptr);

    // Call right after the HTTP server has been bound to this server.
    void WatchAfterBinding();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void WatchTakenSockets();

    TRequestSizeGuard::TLimits FLimits;
    QList<QPointer<TRequestSizeGuard>> FUntaken;
};
