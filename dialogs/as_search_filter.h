#pragma once

#include "data/field_type.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TField;

// What the advanced search offers for a field and how its rows become one filter text.
// The row's value control follows the field: one kind per control.
enum class TAsSearchValueKind {
    svText,    // text box: "=" or a pattern comparison
    svInteger, // whole-number spin box
    svDecimal, // decimal spin box
    svBoolean, // check box: the field is true or false
    svDate,    // date picker, written 'yyyy-MM-dd'
    svTime,    // time picker, written 'HH:mm:ss'
    svLookup,  // the key of a lookup entry; no entry: the row is left out
};

// The comparisons offered for a field kind, in order, and the one preselected (empty:
// none).
QStringList SearchComparisons(TFieldType type);
QString PreselectedSearchComparison(TFieldType type);
// The value control a field's row gets.
TAsSearchValueKind SearchValueKind(const TField& field);
// Whether a comparison stands for a LIKE pattern ("%A%", "A%", "%A").
bool IsSearchPattern(const QString& comparison);

// One search row as entered.
struct TAsSearchRowValue {
    // "AND" or "OR"; not written for the first row that contributes.
    QString Conjunction;
    QString FieldName;
    QString Comparison;
    TAsSearchValueKind Kind = TAsSearchValueKind::svText;
    // The text, qint64, double, bool, QDate or QTime; for a lookup the chosen key, null
    // when no entry is chosen.
    QVariant Value;
};

// The condition a row contributes, without its conjunction: the field name, a blank and
// the value part (Name  LIKE 'ab%', Price >10). Empty when the row is left out.
QString SearchRowCondition(const TAsSearchRowValue& row);
// The rows joined: the first condition alone, every later one after a blank, its
// conjunction and a blank.
QString BuildSearchFilter(const QList<TAsSearchRowValue>& rows);
