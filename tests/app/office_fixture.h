#pragma once

// The reference back-office on a loopback port, over a file in a test's folder, and a
// client of it as the application makes one.

#include "backoffice_server.h"

#include "service/rest_module.h"

#include <QDir>
#include <memory>

class TOfficeFixture {
public:
    explicit TOfficeFixture(const QString& folder)
        : FServer(std::make_unique<TBackOfficeServer>(
              QDir(folder).filePath(QStringLiteral("office.db")))),
          FPort(FServer->Listen(0)),
          FClient(std::make_unique<TRestModule>([this] { return Settings(); })) {
        FClient->SetTimeoutMs(10000);
    }

    // What the application's settings would say: the address, the item procedure and its
    // one search parameter.
    TServiceSettings Settings() const {
        return TServiceSettings{QStringLiteral("127.0.0.1:%1").arg(FPort),
                                QStringLiteral("GetItems"), QStringLiteral("Search"), QString(),
                                QString()};
    }
    quint16 Port() const { return FPort; }
    TRestModule& Client() const { return *FClient; }
    // Nothing listens on the port any more: every request fails.
    void StopServer() { FServer.reset(); }

private:
    std::unique_ptr<TBackOfficeServer> FServer;
    quint16 FPort;
    std::unique_ptr<TRestModule> FClient;
};
