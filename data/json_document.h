#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

// QJsonDocument::fromJson for text from outside. It also refuses a \u escape naming half of
// a surrogate pair without the other half ("\ud800x", "\udc00"): Qt keeps such a half as a
// character of its own, which no UTF-8 writer can store, so the text would change on its
// way to a file or a database. Such a text fails as an illegal escape sequence at the
// escape's offset. `error` may be null.
QJsonDocument ParseJsonDocument(const QByteArray& json, QJsonParseError* error);

// The offset of the first \u escape inside a string of `json` (valid JSON text) that names a
// lone half of a surrogate pair; -1 when every half comes with its other half.
qsizetype LoneSurrogateEscapeAt(const QByteArray& json);
