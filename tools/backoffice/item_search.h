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

    // Caps well within what SQLite takes (an expression at most 1000 deep, a LIKE pattern of
    // at most 50000 bytes) and far beyond what a client asks for.
    static constexpr qsizetype MaxPieces = 100;       // in ParamValue and in ParamName
    static constexpr qsizetype MaxPieceLength = 1000; // characters of one ParamValue piece

    // The only procedure the back-office runs.
    static QString ProcedureName() { return QStringLiteral("GetItems"); }

    // Throws TBadRequestException for an unknown procedure or parameter name, or a search
    // beyond the caps.
    static TItemSearch FromQuery(const TRequestQuery& query);

    // No conditions: the caller only wants to learn the field names.
    bool IsEmpty() const { return FConditions.isEmpty(); }
    const QList<TCondition>& Conditions() const { return FConditions; }

private:
    static QStringList ColumnsOf(const QString& parameterName);
    static QStringList Pieces(const TRequestQuery& query, const QString& parameter);

    QList<TCondition> FConditions;
};
