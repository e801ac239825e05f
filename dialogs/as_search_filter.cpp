/*
 * Turns advanced search rows into one filter text. The field's type decides which comparisons are
 * offered and which is preselected, and SearchValueKind decides how the value is entered.
 * BuildSearchFilter then joins the rows: SearchRowCondition writes each one from its field name
 * and the text ValuePart makes of its value. An empty value part means the row is left out, and
 * that emptiness is passed up unchanged.
 */
#include "dialogs/as_search_filter.h"

#include "data/data_set.h"
#include "data/filter_parser.h"

#include <QDate>
#include <QTime>

using enum TFieldType;

namespace {

const QString kEqual = QStringLiteral("=");

bool IsTextSearch(TFieldType type) {
    switch (type) {
    case ftString:
    case ftMemo:
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsOrderedSearch(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftSingle:
        return true;
    default:
        return false;
    }
}

// The value part of a row: what follows the field name and its blank.
QString ValuePart(const TAsSearchRowValue& row) {
    // The kind alone picks the format. Text, boolean and lookup rows write their own operator;
    // numbers, dates and times put the row's comparison straight before the value.
    switch (row.Kind) {
    case TAsSearchValueKind::svText:
        if (IsSearchPattern(row.Comparison)) {
            // The capital A in the comparison is the placeholder for the typed text: "A%" with
            // "ab" becomes "ab%". Text that itself contains an A is not replaced again.
            QString pattern = row.Comparison;
            pattern.replace(QLatin1Char('A'), row.Value.toString());
            return QStringLiteral(" LIKE ") + FilterTextLiteral(pattern);
        }
        return kEqual + FilterTextLiteral(row.Value.toString());
    case TAsSearchValueKind::svInteger:
        return row.Comparison + FilterNumberLiteral(row.Value.toLongLong());
    case TAsSearchValueKind::svDecimal:
        return row.Comparison + FilterNumberLiteral(row.Value.toDouble());
    case TAsSearchValueKind::svBoolean:
        // The field alone would stand for "is true" only: an unticked box asks for false.
        return kEqual + (row.Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    case TAsSearchValueKind::svDate:
        return row.Comparison +
               FilterTextLiteral(row.Value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case TAsSearchValueKind::svTime:
        return row.Comparison +
               FilterTextLiteral(row.Value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case TAsSearchValueKind::svLookup:
        // A null key means no entry was chosen, so the row adds no condition instead of comparing
        // with an empty text.
        if (row.Value.isNull())
            return {};
        return kEqual + FilterTextLiteral(row.Value.toString());
    }
    return {};
}

} // namespace

QStringList SearchComparisons(TFieldType type) {
    if (IsTextSearch(type))
        return {kEqual, QStringLiteral("%A%"), QStringLiteral("A%"), QStringLiteral("%A")};
    if (IsOrderedSearch(type))
        return {kEqual, QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")};
    return {kEqual};
}

QString PreselectedSearchComparison(TFieldType type) {
    if (IsTextSearch(type))
        return QStringLiteral("A%");
    if (IsOrderedSearch(type))
        return kEqual;
    return {};
}

// The lookup check comes first because a lookup is searched by its key, whatever data type the
// field has.
TAsSearchValueKind SearchValueKind(const TField& field) {
    if (field.HasLookup())
        return TAsSearchValueKind::svLookup;
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        return TAsSearchValueKind::svInteger;
    case ftBoolean:
        return TAsSearchValueKind::svBoolean;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftSingle:
        return TAsSearchValueKind::svDecimal;
    // Only the day is entered for a date with time, as for a plain date.
    case ftDate:
    case ftDateTime:
        return TAsSearchValueKind::svDate;
    case ftTime:
        // A day means nothing to a time of day.
        return TAsSearchValueKind::svTime;
    default:
        return TAsSearchValueKind::svText;
    }
}

bool IsSearchPattern(const QString& comparison) {
    return comparison.contains(QLatin1Char('%'));
}

QString SearchRowCondition(const TAsSearchRowValue& row) {
    const QString value = ValuePart(row);
    if (value.isEmpty())
        return {};
    // A pattern's value part brings its own leading blank, so two blanks stand before LIKE.
    return FilterFieldName(row.FieldName) + QLatin1Char(' ') + value;
}

QString BuildSearchFilter(const QList<TAsSearchRowValue>& rows) {
    QString filter;
    for (const TAsSearchRowValue& row : rows) {
        const QString condition = SearchRowCondition(row);
        // A row left out takes its conjunction with it. With Name "A%" ab, an unchosen lookup, and
        // OR Price > 10, the result is: Name  LIKE 'ab%' OR Price >10.
        if (condition.isEmpty())
            continue;
        // The first row that contributes has no conjunction, whichever row that is.
        if (!filter.isEmpty())
            filter += QLatin1Char(' ') + row.Conjunction + QLatin1Char(' ');
        filter += condition;
    }
    return filter;
}
