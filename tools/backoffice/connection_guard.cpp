#include "connection_guard.h"

#include "connection_socket.h"

#include <algorithm>

namespace {

// How long a refused client may go on sending before the connection is cut.
constexpr int RefusedGraceMs = 10000;

// How far the socket reads ahead of the request under way: a client that sends faster than
// it is answered then waits in the kernel, not in the server's memory.
constexpr qint64 ReadAheadBytes = 64 * 1024;

bool IsLeadingSpace(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\v';
}

bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// "METHOD target HTTP/1.x" with single blanks, as the line arrived (CR LF or LF at its end).
// The HTTP server would answer other versions, or none, as if they were HTTP/1.1.
bool IsRequestLine(QByteArrayView line) {
    line.chop(line.endsWith("\r\n") ? 2 : 1);
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    if (first <= 0 || last <= first + 1)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    const QByteArrayView version = line.sliced(last + 1);
    return std::all_of(method.begin(), method.end(), IsTokenChar) &&
           std::all_of(target.begin(), target.end(), [](char c) { return c > ' ' && c < 0x7F; }) &&
           (version == "HTTP/1.1" || version == "HTTP/1.0");
}

} // namespace

TConnectionGuard::TConnectionGuard(TConnectionSocket* socket, TLimits limits)
    : QObject(socket), FSocket(socket), FLimits(limits) {
    FCloseTimer.setSingleShot(true);
    connect(&FCloseTimer, &QTimer::timeout, FSocket, &QTcpSocket::abort);
    FRequestTimer.setSingleShot(true);
    connect(&FRequestTimer, &QTimer::timeout, this, &TConnectionGuard::TooSlow);
    connect(FSocket, &QTcpSocket::readyRead, this, &TConnectionGuard::BeforeServerReads);
    connect(FSocket, &QTcpSocket::bytesWritten, this, &TConnectionGuard::AnswerTaken);
    StillBusy();
    PaceReading();
}

void TConnectionGuard::WatchAfterServer() {
    connect(FSocket, &QTcpSocket::readyRead, this, &TConnectionGuard::AfterServerReads);
}

void TConnectionGuard::StillBusy() {
    if (FState != TState::Refused && FLimits.IdleMs > 0)
        FCloseTimer.start(FLimits.IdleMs);
}

void TConnectionGuard::BeforeServerReads() {
    if (FState == TState::Refused) {
        DropUnread();
        return;
    }
    StillBusy();
    const qint64 available = FSocket->BufferedBytes();
    const qint64 fresh = qMax<qint64>(0, available - FLeftUnread);
    FLeftUnread = available;
    if (fresh > 0 && FState == TState::Body && fresh <= FBodyLeft) {
        // Only counted: the body's content is no business of the guard.
        Arrived(fresh);
        FBodyLeft -= fresh;
        if (FBodyLeft == 0)
            RequestDone();
    } else if (fresh > 0) {
        const QByteArray buffered = FSocket->peek(available);
        Feed(QByteArrayView(buffered).last(fresh));
    }
    PaceReading();
}

void TConnectionGuard::AfterServerReads() {
    FLeftUnread = FSocket->BufferedBytes();
    // The server may have just added an answer.
    PaceReading();
}

void TConnectionGuard::AnswerTaken() {
    // An answer the client is still taking in keeps the connection busy too.
    StillBusy();
    PaceReading();
}

void TConnectionGuard::PaceReading() {
    if (FState == TState::Refused)
        return;
    const bool wasHeld = FHeld;
    FHeld = FSocket->IsBacklogged();
    if (FHeld && !wasHeld && FRequestTimer.isActive()) {
        FRequestMsLeft = qMax(1, FRequestTimer.remainingTime());
        FRequestTimer.stop();
    } else if (!FHeld && wasHeld && FRequestMsLeft >= 0) {
        FRequestTimer.start(FRequestMsLeft);
        FRequestMsLeft = -1;
    }
    // A full buffer reads nothing more from the kernel; an empty one lets a single byte in,
    // which completes no request.
    FSocket->setReadBufferSize(FHeld ? qMax<qint64>(1, FSocket->BufferedBytes())
                                     : FRequestBytes + ReadAheadBytes);
    if (wasHeld && !FHeld && FSocket->BufferedBytes() > 0) {
        // The HTTP server was told there was nothing to read; it comes back on readyRead.
        QMetaObject::invokeMethod(FSocket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }
}

void TConnectionGuard::Arrived(qint64 bytes) {
    if (FRequestBytes == 0 && FLimits.RequestMs > 0) {
        if (FHeld)
            FRequestMsLeft = FLimits.RequestMs;
        else
            FRequestTimer.start(FLimits.RequestMs);
    }
    FRequestBytes += bytes;
}

void TConnectionGuard::RequestDone() {
    FState = TState::Head;
    FRequestBytes = 0;
    FRequestTimer.stop();
    FRequestMsLeft = -1;
}

void TConnectionGuard::Feed(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && FState != TState::Refused) {
        if (FState == TState::Body) {
            const qint64 take = qMin<qint64>(FBodyLeft, bytes.size() - i);
            Arrived(take);
            FBodyLeft -= take;
            i += take;
            if (FBodyLeft == 0)
                RequestDone();
            continue;
        }
        const char c = bytes[i++];
        // Blank bytes start a request's clock too, or a client could send them for ever.
        Arrived(1);
        // The HTTP server skips blank bytes left over between requests; so does the count.
        if (FHead.isEmpty() && IsLeadingSpace(c))
            continue;
        FHead += c;
        if (FHead.size() > FLimits.MaxHeadBytes) {
            Refuse(413, "Payload Too Large", "The request address and headers are too long.");
            return;
        }
        if (c != '\n')
            continue;
        if (!FRequestLineChecked) {
            FRequestLineChecked = true;
            if (!IsRequestLine(FHead)) {
                Refuse(400, "Bad Request",
                       "The request line is not a method, a target and HTTP/1.1 or HTTP/1.0.");
                return;
            }
        }
        if (FHead.endsWith("\n\r\n") || FHead.endsWith("\n\n"))
            EndOfHead();
    }
}

void TConnectionGuard::EndOfHead() {
    // Framed as the HTTP server frames it: the first Content-Length, chunked if any
    // Transfer-Encoding says so.
    bool hasLength = false;
    qulonglong length = 0;
    bool chunked = false;
    const QList<QByteArray> lines = FHead.split('\n');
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
    FRequestLineChecked = false;
    if (chunked) {
        Refuse(411, "Length Required", "A request body needs a Content-Length.");
    } else if (hasLength && length > qulonglong(FLimits.MaxBodyBytes)) {
        Refuse(413, "Payload Too Large", "The request body is too large.");
    } else if (hasLength && length > 0) {
        FState = TState::Body;
        FBodyLeft = qint64(length);
    } else {
        RequestDone();
    }
}

void TConnectionGuard::Refuse(int status, const QByteArray& reason, const QByteArray& message) {
    FState = TState::Refused;
    FHead.clear();
    FHead.squeeze();
    FRequestTimer.stop();
    FSocket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                   "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                   QByteArray::number(message.size()) + "\r\nConnection: close\r\n\r\n" + message);
    // Nothing more reaches the HTTP server; the client may finish sending and read the
    // answer before it closes.
    FSocket->setReadBufferSize(0);
    DropUnread();
    FLeftUnread = 0;
    FCloseTimer.start(RefusedGraceMs);
}

void TConnectionGuard::DropUnread() {
    // What the HTTP server reads of an unfinished request stays in the buffer for its
    // transaction; that request will never be answered, so the buffer may let go of it.
    if (FSocket->isTransactionStarted())
        FSocket->commitTransaction();
    FSocket->readAll();
}

void TConnectionGuard::TooSlow() {
    Refuse(408, "Request Timeout", "The request did not arrive in time.");
    // A client that trickles its request must not keep the connection from the next one.
    FSocket->disconnectFromHost();
}
