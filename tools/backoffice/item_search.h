#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TRequestQuery;

// The item search of a GetData request: ProcName, then ParamValue and ParamName split at
// commas, piece by piece. Each non-empty value is one condition on the item field its name
// piece names ("Search": No, Description or Barcode); all conditions must hold.
class TItemSearch {
public:
    struct TCondition {
        QStringList Columns; // any of them may contain Text
        QString Text;
    };

    // The only procedure the back-office runs.
    static QString ProcedureName() { return QStringLiteral("GetItems"); }

    // Throws TBadRequestException for an unknown procedure or parameter name.
    static TItemSearch FromQuery(const TRequestQuery& query);

    // No conditions: the caller only wants to learn the field names.
    bool IsEmpty() const { return FConditions.isEmpty(); }
    const QList<TCondition>& Conditions() const { return FConditions; }

private:
    static QStringList ColumnsOf(const QString& parameterName);

    QList<TCondition> FConditions;
};
