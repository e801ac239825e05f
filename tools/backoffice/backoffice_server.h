#pragma once

#include "backoffice_store.h"
#include "basic_auth.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>

class TGuardedTcpServer;

// The reference back-office on HTTP: GetData (item search through the GetItems procedure),
// GetTemplates and PutTemplates, over the database of TBackOfficeStore. It listens on
// 127.0.0.1 only, caps the size of every request and the number of connections, closes
// quiet ones and those whose request takes too long to arrive, reads no further requests
// from a client while too many of its answers wait unread, and asks for HTTP Basic
// credentials when a user and password are given.
//
//     TBackOfficeServer server(folder.filePath("backoffice.db"));
//     const quint16 port = server.Listen(0);   // then http://127.0.0.1:<port>/GetTemplates
class TBackOfficeServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct TOptions {
        // Both empty: no credentials are asked for.
        QString User;
        QString Password;
        // The published template document travels in the address, so that limit is wide.
        qint64 MaxHeadBytes = qint64(2) * 1024 * 1024;
        qint64 MaxBodyBytes = qint64(2) * 1024 * 1024;
        int MaxItems = 500; // records in one GetData answer
        // A connection that neither sends nor takes bytes for this long is closed; 0 never.
        int IdleMs = 30000;
        // A request must arrive whole (headers and body) this long after its first byte,
        // or it is answered 408 and its connection closed; 0 never.
        int RequestMs = 5000;
        // Answer bytes a connection may leave unread: above this its further requests wait
        // (unread, in the kernel) until the client takes its answers; 0 no cap.
        qint64 MaxUnsentBytes = qint64(1024) * 1024;
        // Connections served at once; further clients wait until one closes.
        int MaxConnections = 100;
    };

    // Opens the database, creating and seeding it when the file is new or empty.
    // Throws TBackOfficeException when it cannot, or when the file is some other database.
    explicit TBackOfficeServer(const QString& databasePath, QObject* parent = nullptr);
    TBackOfficeServer(const QString& databasePath, TOptions options, QObject* parent = nullptr);
    ~TBackOfficeServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port; throws
    // TBackOfficeException when the port cannot be had.
    quint16 Listen(quint16 port);
    quint16 Port() const;
    bool DatabaseWasCreated() const { return FStore->WasCreated(); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "application/json; charset=utf-8";
        QByteArray Allow;       // with 405
        bool Challenge = false; // with 401
    };

    TAnswer Answer(const QHttpServerRequest& request);
    TAnswer Route(const QHttpServerRequest& request);
    TAnswer GetData(const QHttpServerRequest& request);
    TAnswer GetTemplates();
    TAnswer PutTemplates(const QHttpServerRequest& request);
    static TAnswer Json(const QByteArray& body);
    static TAnswer Text(int status, const QString& message);
    static TAnswer NotAllowed(const QByteArray& allow);
    void Send(const QHttpServerRequest& request, QTcpSocket* socket, const TAnswer& answer);

    std::unique_ptr<TBackOfficeStore> FStore;
    TOptions FOptions;
    TBasicAuth FAuth;
    QPointer<TGuardedTcpServer> FTcpServer;
};
