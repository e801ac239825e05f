#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Syntax tree of a record-set filter text.
//
//   expression := and-term { OR and-term }
//   and-term   := not-term { AND not-term }
//   not-term   := NOT not-term | "(" expression ")" | predicate
//   predicate  := operand [ comparison operand | [NOT] LIKE operand | IS [NOT] NULL ]
//   comparison := "=" | "<>" | "<" | ">" | "<=" | ">="
//   operand    := field | 'text' | number | TRUE | FALSE
//
// Keywords and field names ignore letter case. A field is a name of letters, digits and
// "_", or any text in [brackets]. In 'text' a doubled quote stands for one quote. A
// number is written in the C form or with the locale's decimal separator.

enum class TFilterOperandKind { okField, okString, okNumber, okBoolean };

struct TFilterOperand {
    TFilterOperandKind Kind = TFilterOperandKind::okString;
    QString Text;   // field name, or the literal as written
    QVariant Value; // the literal: QString, qint64 or double, bool
};

enum class TFilterCompare { fcEqual, fcNotEqual, fcLess, fcGreater, fcLessEqual, fcGreaterEqual };

enum class TFilterNodeKind { fnAnd, fnOr, fnNot, fnCompare, fnLike, fnIsNull, fnTest };

struct TFilterNode {
    TFilterNodeKind Kind = TFilterNodeKind::fnTest;
    TFilterCompare Compare = TFilterCompare::fcEqual;
    bool Negated = false; // NOT LIKE, IS NOT NULL
    TFilterOperand Left;
    TFilterOperand Right;
    std::vector<std::unique_ptr<TFilterNode>> Children; // AND, OR (two or more), NOT (one)
};

// Writing filter texts, so that what is written reads back as meant.
// A quoted text: in single quotes, every quote inside doubled.
QString FilterTextLiteral(const QString& text);
// A number with the locale's decimal separator (when it is one character, else "."),
// ASCII digits and minus, and no group separators, which the filter refuses.
QString FilterNumberLiteral(double value);
QString FilterNumberLiteral(qint64 value);
// The decimal separator the filter reads besides ".".
QChar FilterDecimalPoint();
// A field's name as it stands in a filter: bare when it reads as a name, else in
// [brackets] (blanks, operators, a keyword).
QString FilterFieldName(const QString& name);

// Throws TFilterException with the position of the fault for a text that does not parse.
// An empty or blank text gives no tree.
std::unique_ptr<TFilterNode> ParseFilter(const QString& text);
