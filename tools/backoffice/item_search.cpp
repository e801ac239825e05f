#include "item_search.h"

#include "backoffice_exception.h"
#include "item_record.h"
#include "request_query.h"

QStringList TItemSearch::ColumnsOf(const QString& parameterName) {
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

TItemSearch TItemSearch::FromQuery(const TRequestQuery& query) {
    const QString procedure = query.Value(QStringLiteral("ProcName")).value_or(QString());
    if (procedure != ProcedureName())
        throw TBadRequestException(QStringLiteral("Unknown procedure: %1").arg(procedure));

    const QStringList values =
        query.Value(QStringLiteral("ParamValue")).value_or(QString()).split(QLatin1Char(','));
    const QStringList names =
        query.Value(QStringLiteral("ParamName")).value_or(QString()).split(QLatin1Char(','));

    TItemSearch search;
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
        if (!name.trimmed().isEmpty() || names.size() > 1)
            ColumnsOf(name);
    }
    return search;
}
