/*
 * Turns a request's query into a list of search conditions, or refuses the whole request by
 * throwing. FromQuery splits the two parallel parameters with Pieces and has ColumnsOf translate
 * each name into columns. The result holds only column names and search text.
 */
#include "item_search.h"

#include "backoffice_exception.h"
#include "item_record.h"
#include "request_query.h"

QStringList TItemSearch::ColumnsOf(const QString& parameterName) {
    // Names match trimmed and in any letter case, but the spelling returned is that of the field
    // list: " barcode " gives "Barcode".
    const QString name = parameterName.trimmed();
    if (name.compare(QLatin1String("Search"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("No"), QStringLiteral("Description"), QStringLiteral("Barcode")};
    // Column names come from this list only, never from the request.
    for (const QString& field : TItemRecord::FieldNames()) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return {field};
    }
    throw TBadRequestException(QStringLiteral("Unknown parameter name: %1").arg(name));
}

QStringList TItemSearch::Pieces(const TRequestQuery& query, const QString& parameter) {
    // An absent or empty parameter still gives one piece, the empty text. The split runs on
    // decoded text, so an escaped comma separates too.
    QStringList pieces = query.Value(parameter).value_or(QString()).split(QLatin1Char(','));
    if (pieces.size() > MaxPieces)
        throw TBadRequestException(
            QStringLiteral("%1 has %2 comma-separated pieces; at most %3 are allowed")
                .arg(parameter)
                .arg(pieces.size())
                .arg(MaxPieces));
    return pieces;
}

TItemSearch TItemSearch::FromQuery(const TRequestQuery& query) {
    const QString procedure = query.Value(QStringLiteral("ProcName")).value_or(QString());
    if (procedure != ProcedureName())
        throw TBadRequestException(QStringLiteral("Unknown procedure: %1").arg(procedure));

    const QStringList values = Pieces(query, QStringLiteral("ParamValue"));
    const QStringList names = Pieces(query, QStringLiteral("ParamName"));
    for (const QString& value : values) {
        if (value.size() > MaxPieceLength)
            throw TBadRequestException(
                QStringLiteral("A ParamValue piece of %1 characters is too long; at most %2 "
                               "are allowed")
                    .arg(value.size())
                    .arg(MaxPieceLength));
    }

    TItemSearch search;
    // ParamValue "rose,,12" with ParamName "Search,Price,No" gives two conditions: "rose" in any
    // of three columns, and "12" in No.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values[i].isEmpty())
            continue;
        if (i >= names.size())
            throw TBadRequestException(
                QStringLiteral("ParamValue has more pieces than ParamName names"));
        search.FConditions.append({ColumnsOf(names[i]), values[i]});
    }
    // Every name must be known, even one whose value is empty this time.
    for (const QString& name : names) {
        // A lone blank name is what an absent ParamName gives, so it passes; a blank one among
        // several is refused.
        if (!name.trimmed().isEmpty() || names.size() > 1)
            ColumnsOf(name);
    }
    return search;
}
