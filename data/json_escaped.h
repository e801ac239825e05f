#pragma once

#include <QString>
#include <QStringView>

// The text of a JSON string without its quotes: quote, backslash and control characters
// escaped as JSON requires, everything else as it is.
QString JsonEscaped(QStringView text);

// The text as a JSON string: JsonEscaped between double quotes.
QString JsonQuoted(QStringView text);
