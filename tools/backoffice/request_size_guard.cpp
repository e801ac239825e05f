/*
 * Counts the bytes of one connection against the limits with a small state machine: Head collects
 * a request's headers, Body counts down its announced length, and Refused is final.
 * BeforeServerReads finds the new bytes and passes them to Feed, which calls EndOfHead at each
 * blank line; either can end in Refuse. FLeftUnread links the two readyRead handlers, so their
 * order around the HTTP server's own handler matters.
 */
#include "request_size_guard.h"

#include <QTcpSocket>

namespace {

// How long a refused client may go on sending before the connection is cut.
constexpr int RefusedGraceMs = 10000;

bool IsLeadingSpace(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\v';
}

} // namespace

TRequestSizeGuard::TRequestSizeGuard(QTcpSocket* socket, TLimits limits)
    : QObject(socket), FSocket(socket), FLimits(limits) {
    FCloseTimer.setSingleShot(true);
    connect(&FCloseTimer, &QTimer::timeout, FSocket, &QTcpSocket::abort);
    connect(FSocket, &QTcpSocket::readyRead, this, &TRequestSizeGuard::BeforeServerReads);
}

void TRequestSizeGuard::WatchAfterServer() {
    connect(FSocket, &QTcpSocket::readyRead, this, &TRequestSizeGuard::AfterServerReads);
}

void TRequestSizeGuard::BeforeServerReads() {
    if (FState == TState::Refused) {
        FSocket->readAll();
        return;
    }
    const qint64 available = FSocket->bytesAvailable();
    // With 300 bytes left unread last time and 500 available now, 200 are new; counting all 500
    // would charge the first 300 twice.
    const qint64 fresh = qMax<qint64>(0, available - FLeftUnread);
    FLeftUnread = available;
    if (fresh == 0)
        return;
    // A chunk that reaches past the end of the body goes through Feed instead, because the rest
    // belongs to the next request's head.
    if (FState == TState::Body && fresh <= FBodyLeft) {
        // Only counted: the body's content is no business of the guard.
        FBodyLeft -= fresh;
        if (FBodyLeft == 0)
            FState = TState::Head;
        return;
    }
    // Peeked, not read, since the HTTP server still has to read the same bytes.
    const QByteArray buffered = FSocket->peek(available);
    Feed(QByteArrayView(buffered).last(fresh));
}

void TRequestSizeGuard::AfterServerReads() {
    FLeftUnread = FSocket->bytesAvailable();
}

void TRequestSizeGuard::Feed(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && FState != TState::Refused) {
        if (FState == TState::Body) {
            // With 10 body bytes left and a chunk of 25, the first 10 finish the body and the
            // other 15 are read as a new head.
            const qint64 take = qMin<qint64>(FBodyLeft, bytes.size() - i);
            FBodyLeft -= take;
            i += take;
            if (FBodyLeft == 0)
                FState = TState::Head;
            continue;
        }
        const char c = bytes[i++];
        // The HTTP server skips blank bytes left over between requests; so does the count.
        if (FHead.isEmpty() && IsLeadingSpace(c))
            continue;
        FHead += c;
        if (FHead.size() > FLimits.MaxHeadBytes) {
            Refuse(413, "Payload Too Large", "The request address and headers are too long.");
            return;
        }
        if (c == '\n' && (FHead.endsWith("\n\r\n") || FHead.endsWith("\n\n")))
            EndOfHead();
    }
}

void TRequestSizeGuard::EndOfHead() {
    // Framed as the HTTP server frames it: the first Content-Length, chunked if any
    // Transfer-Encoding says so.
    bool hasLength = false;
    qulonglong length = 0;
    bool chunked = false;
    const QList<QByteArray> lines = FHead.split('\n');
    // Starts at 1 to skip the request line, whose address may itself contain a colon.
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const qsizetype colon = lines[l].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[l].left(colon).trimmed().toLower();
        const QByteArray value = lines[l].mid(colon + 1).trimmed();
        if (name == "content-length" && !hasLength)
            length = value.toULongLong(&hasLength);
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    FHead.clear();
    if (chunked) {
        Refuse(411, "Length Required", "A request body needs a Content-Length.");
    } else if (hasLength && length > qulonglong(FLimits.MaxBodyBytes)) {
        // Compared unsigned and before the cast below, so a length too big for qint64 is refused
        // here and never turns negative.
        Refuse(413, "Payload Too Large", "The request body is too large.");
    } else if (hasLength && length > 0) {
        FState = TState::Body;
        FBodyLeft = qint64(length);
    }
}

void TRequestSizeGuard::Refuse(int status, const QByteArray& reason, const QByteArray& message) {
    // Set first: Feed's loop stops on this state, and later arrivals are thrown away in
    // BeforeServerReads.
    FState = TState::Refused;
    FHead.clear();
    FHead.squeeze();
    FSocket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                   "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(message.size()) + "\r\nConnection: close\r\n\r\n" + message);
    // Nothing more reaches the HTTP server; the client may finish sending and read the
    // answer before it closes.
    FSocket->readAll();
    FLeftUnread = 0;
    // Single-shot and not restarted by further data, so a client that keeps sending is still cut
    // off after this time.
    FCloseTimer.start(RefusedGraceMs);
}
