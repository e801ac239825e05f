/*
 * Accepts local connections, collects each request head, has AnswerBarcodeRequest make the answer
 * and closes the connection once it is sent. Read runs on accept and again whenever bytes arrive,
 * until the head is complete or too long. Answers and refusals alike go out through Send, which
 * marks the socket as answered, so that a connection gets one answer at most.
 */
#include "barcode_service_server.h"

#include "barcode_answer.h"
#include "base/exception.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype MaxHeadBytes = qsizetype(16) * 1024;
constexpr int IdleTimeoutMs = 10000;
const char* const HeadEnd = "\r\n\r\n";
const char* const RequestKey = "stikoraRequest";

// A status without a case here goes out with the phrase of 500, so a new status needs its own
// case.
QByteArray Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Internal Server Error";
    }
}

} // namespace

TBarcodeServiceServer::TBarcodeServiceServer(QObject* parent)
    : QObject(parent), FServer(new QTcpServer(this)) {
    connect(FServer, &QTcpServer::newConnection, this, &TBarcodeServiceServer::Accept);
}

quint16 TBarcodeServiceServer::Listen(quint16 port) {
    // Loopback only: the service is for tests and for a site's own machine.
    if (!FServer->listen(QHostAddress::LocalHost, port))
        throw TException(QStringLiteral("Cannot listen on 127.0.0.1:%1: %2")
                             .arg(port)
                             .arg(FServer->errorString()));
    return FServer->serverPort();
}

quint16 TBarcodeServiceServer::Port() const {
    return FServer->isListening() ? FServer->serverPort() : 0;
}

void TBarcodeServiceServer::Accept() {
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        // A client that never finishes its request does not keep the socket forever.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        // Started once and not restarted by arriving bytes, so it limits the whole connection to
        // ten seconds from its acceptance. As a child of the socket, the timer goes when the
        // socket is deleted.
        idle->start(IdleTimeoutMs);
        // Bytes that came before readyRead was connected may raise no further signal, so the
        // socket is read at once.
        Read(socket);
    }
}

void TBarcodeServiceServer::Read(QTcpSocket* socket) {
    if (socket->property(RequestKey).toBool())
        return; // answered already; whatever else arrives is dropped with the connection
    // Peeking leaves a partial head in the socket, so the next call sees it from its start. The 4
    // extra bytes let a head of exactly 16384 bytes be found together with the HeadEnd after it.
    QByteArray head = socket->peek(MaxHeadBytes + 4);
    const qsizetype end = head.indexOf(HeadEnd);
    if (end < 0) {
        if (head.size() > MaxHeadBytes)
            Send(socket, 431, "text/plain", "Request too large.\n", {});
        return;
    }
    head.truncate(end);
    socket->read(end + 4);
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        Send(socket, 400, "text/plain", "Not an HTTP request.\n", {});
        return;
    }
    const QByteArray& target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
        const QByteArray value = lines[i].mid(lines[i].indexOf(':') + 1).trimmed();
        // Checked before the method: a POST with a body gets 413, while one with Content-Length 0
        // passes here and gets 405 below.
        if ((name == "content-length" && value != "0") || name == "transfer-encoding") {
            Send(socket, 413, "text/plain", "No request body is accepted.\n", target);
            return;
        }
    }
    if (requestLine[0] != "GET") {
        Send(socket, 405, "text/plain", "Only GET.\n", target);
        return;
    }
    const TBarcodeAnswer answer = AnswerBarcodeRequest(target);
    Send(socket, answer.Status, answer.ContentType, answer.Body, target);
}

void TBarcodeServiceServer::Send(QTcpSocket* socket, int status, const QByteArray& contentType,
                                 const QByteArray& body, const QByteArray& target) {
    socket->setProperty(RequestKey, true);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    if (status != 204)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost(); // after the answer has been written
    // The target is empty when the head was too long or its first line was not understood.
    Q_EMIT Served(target, status);
}
