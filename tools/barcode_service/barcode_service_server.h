#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// The barcode-image service on 127.0.0.1: plain HTTP/1.1, one GET per connection, answers
// from AnswerBarcodeRequest. The request line and headers are capped, bodies are refused.
class TBarcodeServiceServer : public QObject {
    Q_OBJECT
public:
    explicit TBarcodeServiceServer(QObject* parent = nullptr);

    // Starts listening on 127.0.0.1 (0: a free port) and returns the port. Throws
    // TException when the port cannot be had.
    quint16 Listen(quint16 port);
    quint16 Port() const;

Q_SIGNALS:
    // Each answered request: its target as it arrived and the status sent.
    void Served(const QByteArray& target, int status);

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Send(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body,
              const QByteArray& target);

    QTcpServer* FServer = nullptr;
};
