/*
 * Reports nothing to read through bytesAvailable() while unsent bytes exceed the cap;
 * BufferedBytes() still gives the true count, and a cap of 0 disables this.
 */
#include "connection_socket.h"

TConnectionSocket::TConnectionSocket(qint64 maxUnsentBytes, QObject* parent)
    : QTcpSocket(parent), FMaxUnsentBytes(maxUnsentBytes) {}

bool TConnectionSocket::IsBacklogged() const {
    return FMaxUnsentBytes > 0 && bytesToWrite() > FMaxUnsentBytes;
}

qint64 TConnectionSocket::BufferedBytes() const {
    return QTcpSocket::bytesAvailable();
}

qint64 TConnectionSocket::bytesAvailable() const {
    return IsBacklogged() ? 0 : BufferedBytes();
}
