#include "data_set_json_text.h"

#include "data/data_set.h"
#include "data/json_escaped.h"

#include <QRegularExpression>

namespace {

// A memo's lines (split at CR LF, LF or CR; a final break adds no line), each followed by
// the escape \r: the line form the back office stores field lines in.
QString MemoText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out = QStringLiteral("\"");
    for (const QString& line : lines)
        out += JsonEscaped(line) + QLatin1String("\\r");
    return out + QLatin1Char('"');
}

// The value with its leading blank, except for memos, which have none.
QString ValueText(const TField& field) {
    if (field.IsNull())
        return QStringLiteral(" null");
    const TFieldType type = field.DataType();
    if (type == TFieldType::ftMemo || type == TFieldType::ftWideMemo)
        return MemoText(field.AsString());
    if (IsTextFieldType(type))
        return QLatin1Char(' ') + JsonQuoted(field.AsString());
    if (IsByteFieldType(type))
        return QStringLiteral(" null");
    if (IsNumericFieldType(type))
        return QLatin1Char(' ') + field.AsString(); // the C form: a point, no grouping
    if (type == TFieldType::ftBoolean)
        return field.AsBoolean() ? QStringLiteral(" true") : QStringLiteral(" false");
    // Dates, times and anything else: their text, quoted, so the document stays JSON.
    return QLatin1Char(' ') + JsonQuoted(field.AsString());
}

} // namespace

QString DataSetToJsonText(TDataSet& dataSet) {
    QString out = QStringLiteral("[\n");
    const int count = dataSet.Active() ? dataSet.RecordCount() : 0;
    for (int recNo = 1; recNo <= count; ++recNo) {
        dataSet.SetRecNo(recNo);
        out += QLatin1String("\t{");
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            const TField& field = dataSet.Fields(i);
            out += QLatin1String("\n\t\t") + JsonQuoted(field.FieldName()) + QLatin1Char(':') +
                   ValueText(field);
            if (i + 1 < dataSet.FieldCount())
                out += QLatin1Char(',');
        }
        out += QLatin1String("\n\t}");
        if (recNo < count)
            out += QLatin1String("\n,\n");
    }
    return out + QLatin1String("\n]");
}
