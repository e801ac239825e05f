#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QUrl;

// The query of a request address, split at "&" and "=" before anything is decoded, so an
// escaped "&", "=" or "+" inside a value stays part of that value. "+" is taken literally
// (clients escape a plus as %2B); invalid UTF-8 becomes U+FFFD.
class TRequestQuery {
public:
    explicit TRequestQuery(const QUrl& url);

    // The first value of the name, or nothing when the name is absent.
    std::optional<QString> Value(const QString& name) const;

private:
    QList<QPair<QString, QString>> FItems;
};
