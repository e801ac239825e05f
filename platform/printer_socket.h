#pragma once

#include <QByteArray>
#include <QString>

// A connection to a printer. Calls block the calling thread (a worker's), so the link can
// wait for answers without an event loop of its own. Failures throw TException with the
// platform's message.
class TPrinterSocket {
public:
    virtual ~TPrinterSocket() = default;
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
    virtual void Send(const QByteArray& data) = 0;
    // What arrives within `timeoutMs`; empty when nothing does.
    virtual QByteArray Receive(int timeoutMs) = 0;
    virtual void Close() = 0;
};
