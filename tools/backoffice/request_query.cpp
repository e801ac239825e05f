/*
 * Takes a query apart once, in the constructor, into decoded name and value pairs kept in request
 * order, which Value then searches from the front.
 */
#include "request_query.h"

#include <QUrl>

TRequestQuery::TRequestQuery(const QUrl& url) {
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (query.isEmpty())
        return;
    for (const QByteArray& piece : query.split('&')) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives the value "b=c", and a piece without "="
        // gets an empty value.
        const qsizetype equals = piece.indexOf('=');
        const QByteArray name = equals < 0 ? piece : piece.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
        FItems.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
}

std::optional<QString> TRequestQuery::Value(const QString& name) const {
    for (const auto& [itemName, value] : FItems) {
        if (itemName == name)
            return value;
    }
    return std::nullopt;
}
