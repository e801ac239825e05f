#pragma once

#include "field_type.h"

#include <QString>
#include <QVariant>
#include <optional>

// Value conversions shared by fields, filters, locate and the JSON adapter.
// A null value is an invalid QVariant; every conversion keeps it null.
namespace FieldValue {

// Converts `value` to the storage type of `type` (see field_type.h). Throws
// TDataSetException naming `fieldName` when the value does not fit the kind.
QVariant Convert(const QVariant& value, TFieldType type, const QString& fieldName);

// The text of a stored value: empty for null; numbers in the C form with the fewest
// digits that read back the same; "True"/"False"; ISO dates; bytes read as UTF-8.
QString ToText(const QVariant& value);

// Reads a number written in the C form or with the locale's decimal separator.
std::optional<double> ParseNumber(const QString& text);

// Orders two non-null values: numbers numerically, texts with `cs`, dates and times by
// time, bytes bytewise. A text against a number or a date is read as that kind first.
// No order (nullopt) when either is null or the two cannot be compared.
std::optional<int> Compare(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs);

// LIKE with % (any run) and _ (one character), over the whole text.
bool LikeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs);

} // namespace FieldValue
