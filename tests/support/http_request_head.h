#pragma once

// The head of an HTTP/1.1 request as the test servers read it off a socket.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <optional>

struct THttpRequestHead {
    QByteArray Method;
    QByteArray Target;                    // path and query as sent
    QMap<QByteArray, QByteArray> Headers; // names in lower case
};

// The first complete request head in `pending`, taken out of it (the blank line too);
// none while the blank line that ends it has not arrived.
inline std::optional<THttpRequestHead> TakeRequestHead(QByteArray& pending) {
    const qsizetype end = pending.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = pending.left(end).split('\n');
    pending.remove(0, end + 4);
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    THttpRequestHead head{first.value(0), first.value(1), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            head.Headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    return head;
}
