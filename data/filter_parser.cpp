/*
 * Reads filter text into a tree of TFilterNode by recursive descent, and writes names and literals
 * in the form this reader accepts. TFilterLexer cuts the text into tokens on demand, and
 * TFilterParser keeps one current token to decide what comes next. The parse methods are entered
 * with their first token current and leave the token after their part current. OR binds loosest,
 * then AND, then NOT. Errors are thrown as TFilterException; whether fields exist and literals fit
 * them is not checked here.
 */
#include "filter_parser.h"

#include "data/data_set_exception.h"

#include <QLocale>

namespace {

// Brackets and NOTs deeper than this are refused rather than risking the stack.
constexpr int MaxNesting = 200;

// Keywords arrive as tkName and are told apart by the parser. Bracketed names have their own kind,
// so [And] is a field and not an operator.
enum class TTokenKind { tkEnd, tkName, tkField, tkString, tkNumber, tkCompare, tkOpen, tkClose };

// For a text literal, Text is the value without its quotes and with doubled quotes reduced.
// Position is a zero-based offset into the filter text.
struct TToken {
    TTokenKind Kind = TTokenKind::tkEnd;
    QString Text; // name, field, string value, number as written, operator
    qsizetype Position = 0;
};

// Refers to the caller's text, which must outlive the lexer. The locale's decimal sign is read
// once, so one sign holds for the whole text.
class TFilterLexer {
public:
    explicit TFilterLexer(const QString& text) : FText(text), FDecimal(FilterDecimalPoint()) {}

    TToken Next();
    [[noreturn]] void Fail(const QString& what, qsizetype position) const;

private:
    TToken ReadString(qsizetype start);
    TToken ReadBracketed(qsizetype start);
    TToken ReadNumber(qsizetype start);
    bool IsDecimalAt(qsizetype i) const;
    bool DigitAt(qsizetype i) const { return i < FText.size() && FText.at(i).isDigit(); }

    const QString& FText;
    qsizetype FPos = 0;
    QChar FDecimal;
};

// Positions are counted from zero inside and shown from one.
void TFilterLexer::Fail(const QString& what, qsizetype position) const {
    throw TFilterException(QStringLiteral("Invalid filter expression \"%1\": %2 at position %3")
                               .arg(FText, what)
                               .arg(position + 1));
}

// Accepts the point as well as the locale's sign, but only with a digit behind it, so the point in
// "5." does not become part of the number.
bool TFilterLexer::IsDecimalAt(qsizetype i) const {
    if (i >= FText.size())
        return false;
    const QChar c = FText.at(i);
    return (c == QLatin1Char('.') || c == FDecimal) && DigitAt(i + 1);
}

TToken TFilterLexer::Next() {
    while (FPos < FText.size() && FText.at(FPos).isSpace())
        ++FPos;
    const qsizetype start = FPos;
    if (FPos >= FText.size())
        return {TTokenKind::tkEnd, {}, start};
    const QChar c = FText.at(FPos);
    if (c == QLatin1Char('\''))
        return ReadString(start);
    if (c == QLatin1Char('['))
        return ReadBracketed(start);
    // A number may start with a point, as in .5, but not with another locale sign: with a decimal
    // comma, ",5" ends in the failure below.
    if (c.isDigit() || (IsDecimalAt(FPos) && c == QLatin1Char('.')))
        return ReadNumber(start);
    if (c.isLetter() || c == QLatin1Char('_')) {
        while (FPos < FText.size() &&
               (FText.at(FPos).isLetterOrNumber() || FText.at(FPos) == QLatin1Char('_')))
            ++FPos;
        return {TTokenKind::tkName, FText.mid(start, FPos - start), start};
    }
    if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
        ++FPos;
        return {c == QLatin1Char('(') ? TTokenKind::tkOpen : TTokenKind::tkClose, QString(c),
                start};
    }
    if (c == QLatin1Char('=')) {
        ++FPos;
        return {TTokenKind::tkCompare, QStringLiteral("="), start};
    }
    // Takes the longer operator when the next character allows it, so "<=" is one token and not
    // "<" followed by "=". "><" is no operator and gives two tokens.
    if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
        ++FPos;
        QString op(c);
        if (FPos < FText.size()) {
            const QChar d = FText.at(FPos);
            if (d == QLatin1Char('=') || (c == QLatin1Char('<') && d == QLatin1Char('>'))) {
                op += d;
                ++FPos;
            }
        }
        return {TTokenKind::tkCompare, op, start};
    }
    // A sign is read only as the start of a number, since there is no arithmetic. "A-5" therefore
    // gives the name A and the number -5, which the parser refuses.
    if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
        if (DigitAt(FPos + 1) || IsDecimalAt(FPos + 1))
            return ReadNumber(start);
    }
    Fail(QStringLiteral("unexpected character '%1'").arg(c), start);
}

// Two quotes in a row stand for one quote in the value: 'it''s' reads as it's, and '' alone is the
// empty text.
TToken TFilterLexer::ReadString(qsizetype start) {
    QString value;
    ++FPos;
    for (;;) {
        // Reports where the text began, as the end of the input would not show which quote was
        // left open.
        if (FPos >= FText.size())
            Fail(QStringLiteral("unterminated text"), start);
        const QChar c = FText.at(FPos++);
        if (c != QLatin1Char('\'')) {
            value += c;
            continue;
        }
        // FPos is already past the quote just read, so this looks at the character after it to
        // tell a doubled quote from the closing one.
        if (FPos < FText.size() && FText.at(FPos) == QLatin1Char('\'')) {
            value += c;
            ++FPos;
            continue;
        }
        return {TTokenKind::tkString, value, start};
    }
}

// The name runs to the first ']', with outer spaces removed: [ Unit Price ] gives Unit Price.
// Nothing inside the brackets is treated as an escape.
TToken TFilterLexer::ReadBracketed(qsizetype start) {
    const qsizetype close = FText.indexOf(QLatin1Char(']'), FPos + 1);
    if (close < 0)
        Fail(QStringLiteral("missing ']'"), start);
    const QString name = FText.mid(FPos + 1, close - FPos - 1).trimmed();
    if (name.isEmpty())
        Fail(QStringLiteral("empty field name"), start);
    FPos = close + 1;
    return {TTokenKind::tkField, name, start};
}

// Moves over sign, digits, decimal part and exponent, and returns the characters as written;
// NumberOperand works out the value.
TToken TFilterLexer::ReadNumber(qsizetype start) {
    if (FText.at(FPos) == QLatin1Char('-') || FText.at(FPos) == QLatin1Char('+'))
        ++FPos;
    while (DigitAt(FPos))
        ++FPos;
    if (IsDecimalAt(FPos)) {
        ++FPos;
        while (DigitAt(FPos))
            ++FPos;
    }
    if (FPos < FText.size() &&
        (FText.at(FPos) == QLatin1Char('e') || FText.at(FPos) == QLatin1Char('E'))) {
        // Looks ahead with i and moves FPos only if a digit follows. "1e-3" is taken whole, while
        // in "1e" FPos stays on the e and the check below refuses it.
        qsizetype i = FPos + 1;
        if (i < FText.size() &&
            (FText.at(i) == QLatin1Char('+') || FText.at(i) == QLatin1Char('-')))
            ++i;
        if (DigitAt(i)) {
            FPos = i;
            while (DigitAt(FPos))
                ++FPos;
        }
    }
    // Without this, "12abc" would be split into a number and a name, and the error would point at
    // the wrong place.
    if (FPos < FText.size() && (FText.at(FPos).isLetter() || FText.at(FPos) == QLatin1Char('_')))
        Fail(QStringLiteral("malformed number"), start);
    return {TTokenKind::tkNumber, FText.mid(start, FPos - start), start};
}

class TFilterParser {
public:
    // Reads the first token, so the constructor itself can throw on bad text.
    explicit TFilterParser(const QString& text) : FLexer(text) { Advance(); }

    std::unique_ptr<TFilterNode> Parse() {
        auto tree = ParseOr(0);
        // A complete condition may be followed by more text, such as a second ')' or a missing
        // AND; that is an error, not something to ignore.
        if (FToken.Kind != TTokenKind::tkEnd)
            Unexpected();
        return tree;
    }

private:
    void Advance() { FToken = FLexer.Next(); }
    // Compares without regard to case and matches bare names only, so the text 'or' and the field
    // [Or] are not keywords.
    bool IsKeyword(const char* word) const {
        return FToken.Kind == TTokenKind::tkName &&
               FToken.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void Unexpected() const {
        if (FToken.Kind == TTokenKind::tkEnd)
            FLexer.Fail(QStringLiteral("unexpected end"), FToken.Position);
        FLexer.Fail(QStringLiteral("unexpected '%1'").arg(FToken.Text), FToken.Position);
    }
    // Called on entry to ParseNot, which each bracket and each NOT passes through, so the limit
    // applies before the stack grows further. Depth 200 is accepted and 201 refused.
    void CheckDepth(int depth) const {
        if (depth > MaxNesting)
            FLexer.Fail(QStringLiteral("nested too deeply"), FToken.Position);
    }

    std::unique_ptr<TFilterNode> ParseOr(int depth);
    std::unique_ptr<TFilterNode> ParseAnd(int depth);
    std::unique_ptr<TFilterNode> ParseNot(int depth);
    std::unique_ptr<TFilterNode> ParsePredicate();
    TFilterOperand ParseOperand();
    static TFilterOperand NumberOperand(const QString& written);

    mutable TFilterLexer FLexer;
    TToken FToken;
};

// A single part is returned as it is, without an OR node around it. A OR B OR C becomes one node
// with three children, so a long chain does not make the tree deeper.
std::unique_ptr<TFilterNode> TFilterParser::ParseOr(int depth) {
    auto first = ParseAnd(depth);
    if (!IsKeyword("OR"))
        return first;
    auto node = std::make_unique<TFilterNode>();
    node->Kind = TFilterNodeKind::fnOr;
    node->Children.push_back(std::move(first));
    while (IsKeyword("OR")) {
        Advance();
        node->Children.push_back(ParseAnd(depth));
    }
    return node;
}

// Called for each part of an OR, which makes AND bind tighter: A OR B AND C becomes OR(A, AND(B,
// C)).
std::unique_ptr<TFilterNode> TFilterParser::ParseAnd(int depth) {
    auto first = ParseNot(depth);
    if (!IsKeyword("AND"))
        return first;
    auto node = std::make_unique<TFilterNode>();
    node->Kind = TFilterNodeKind::fnAnd;
    node->Children.push_back(std::move(first));
    while (IsKeyword("AND")) {
        Advance();
        node->Children.push_back(ParseNot(depth));
    }
    return node;
}

// NOT applies to the next condition alone: NOT A = 1 AND B = 2 becomes AND(NOT(A = 1), B = 2).
// Both NOT and a bracket add one to the depth.
std::unique_ptr<TFilterNode> TFilterParser::ParseNot(int depth) {
    CheckDepth(depth);
    if (IsKeyword("NOT")) {
        Advance();
        auto node = std::make_unique<TFilterNode>();
        node->Kind = TFilterNodeKind::fnNot;
        node->Children.push_back(ParseNot(depth + 1));
        return node;
    }
    // A bracket holds a condition and not a value. In (A) = 1 the bracket is complete after A, and
    // the = is then refused as unexpected.
    if (FToken.Kind == TTokenKind::tkOpen) {
        Advance();
        auto inner = ParseOr(depth + 1);
        if (FToken.Kind != TTokenKind::tkClose) {
            if (FToken.Kind == TTokenKind::tkEnd)
                FLexer.Fail(QStringLiteral("missing ')'"), FToken.Position);
            Unexpected();
        }
        Advance();
        return inner;
    }
    return ParsePredicate();
}

// Reads the left operand first; the token after it decides between a comparison, LIKE, IS NULL and
// a bare test.
std::unique_ptr<TFilterNode> TFilterParser::ParsePredicate() {
    auto node = std::make_unique<TFilterNode>();
    node->Left = ParseOperand();
    if (FToken.Kind == TTokenKind::tkCompare) {
        static const std::pair<const char*, TFilterCompare> ops[] = {
            {"=", TFilterCompare::fcEqual},      {"<>", TFilterCompare::fcNotEqual},
            {"<", TFilterCompare::fcLess},       {">", TFilterCompare::fcGreater},
            {"<=", TFilterCompare::fcLessEqual}, {">=", TFilterCompare::fcGreaterEqual}};
        // The lexer produces just these six operators, so one entry matches. A new operator has to
        // be added in both places.
        for (const auto& [text, op] : ops)
            if (FToken.Text == QLatin1String(text))
                node->Compare = op;
        node->Kind = TFilterNodeKind::fnCompare;
        Advance();
        node->Right = ParseOperand();
        return node;
    }
    // A NOT at the start of a condition was taken by ParseNot, so one found after an operand can
    // only belong to NOT LIKE. It sets Negated instead of adding a NOT node.
    if (IsKeyword("NOT") || IsKeyword("LIKE")) {
        if (IsKeyword("NOT")) {
            node->Negated = true;
            Advance();
            if (!IsKeyword("LIKE"))
                FLexer.Fail(QStringLiteral("expected LIKE after NOT"), FToken.Position);
        }
        Advance();
        node->Kind = TFilterNodeKind::fnLike;
        node->Right = ParseOperand();
        return node;
    }
    if (IsKeyword("IS")) {
        Advance();
        if (IsKeyword("NOT")) {
            node->Negated = true;
            Advance();
        }
        if (!IsKeyword("NULL"))
            FLexer.Fail(QStringLiteral("expected NULL after IS"), FToken.Position);
        Advance();
        node->Kind = TFilterNodeKind::fnIsNull;
        return node;
    }
    // No operator follows, so the operand is itself the condition. Whether it is Boolean is
    // decided when the tree is bound to fields.
    node->Kind = TFilterNodeKind::fnTest;
    return node;
}

// Whole numbers are kept as qint64, because a double cannot hold every integer above 2^53:
// 9007199254740993 stays exact. "1.5", or a whole number too large for qint64, fails toLongLong
// and is read as a double.
TFilterOperand TFilterParser::NumberOperand(const QString& written) {
    TFilterOperand operand;
    operand.Kind = TFilterOperandKind::okNumber;
    operand.Text = written;
    QString cform = written;
    // The lexer lets the locale's sign through, but both conversions below expect the C form, so
    // "1,5" becomes "1.5" first.
    if (const QChar dp = FilterDecimalPoint(); dp != QLatin1Char('.'))
        cform.replace(dp, QLatin1Char('.'));
    bool ok = false;
    const qint64 whole = cform.toLongLong(&ok);
    if (ok) {
        operand.Value = QVariant::fromValue(whole);
        return operand;
    }
    operand.Value = QVariant(QLocale::c().toDouble(cform));
    return operand;
}

TFilterOperand TFilterParser::ParseOperand() {
    TFilterOperand operand;
    switch (FToken.Kind) {
    case TTokenKind::tkString:
        operand.Kind = TFilterOperandKind::okString;
        operand.Text = FToken.Text;
        operand.Value = QVariant(FToken.Text);
        break;
    case TTokenKind::tkNumber:
        operand = NumberOperand(FToken.Text);
        break;
    case TTokenKind::tkField:
        operand.Kind = TFilterOperandKind::okField;
        operand.Text = FToken.Text;
        break;
    case TTokenKind::tkName:
        if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
            operand.Kind = TFilterOperandKind::okBoolean;
            operand.Text = FToken.Text;
            operand.Value = QVariant(IsKeyword("TRUE"));
            break;
        }
        // Reserved words cannot be bare field names; a field with such a name has to be written in
        // brackets.
        if (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT") || IsKeyword("LIKE") ||
            IsKeyword("IS") || IsKeyword("NULL"))
            FLexer.Fail(
                QStringLiteral("expected a field name or a value, found '%1'").arg(FToken.Text),
                FToken.Position);
        operand.Kind = TFilterOperandKind::okField;
        operand.Text = FToken.Text;
        break;
    case TTokenKind::tkEnd:
        FLexer.Fail(QStringLiteral("expected a field name or a value"), FToken.Position);
    // Operators and brackets end up here, as none of them can begin an operand.
    default:
        Unexpected();
    }
    // The token is left current until its text has been copied; the branches that reach this point
    // share this one step.
    Advance();
    return operand;
}

// Must list the same words that the parser treats as keywords, or FilterFieldName would leave a
// reserved name without brackets.
bool IsFilterKeyword(const QString& word) {
    for (const char* keyword : {"AND", "OR", "NOT", "LIKE", "IS", "NULL", "TRUE", "FALSE"})
        if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Used by the lexer and by FilterNumberLiteral, so a number written under one locale reads back
// under the same one. A sign longer than one character falls back to the point.
QChar FilterDecimalPoint() {
    const QString dp = QLocale().decimalPoint();
    return dp.size() == 1 ? dp.at(0) : QLatin1Char('.');
}

// The reverse of ReadString: it's becomes 'it''s', and an empty text becomes ''.
QString FilterTextLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The 'f' format avoids an exponent. With a decimal comma, 1234.5 is written as 1234,5, which
// NumberOperand turns back into the C form.
QString FilterNumberLiteral(double value) {
    // The C form, then the locale's separator: no group separators, no locale digits.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (const QChar dp = FilterDecimalPoint(); dp != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), dp);
    return text;
}

// Kept apart from the double version so that large whole numbers do not lose digits on the way.
QString FilterNumberLiteral(qint64 value) {
    return QString::number(value);
}

QString FilterFieldName(const QString& name) {
    // Tests the same characters that the lexer takes for a bare name. Order_1 stays bare, while
    // Unit Price gets brackets for its space and Not gets them as a keyword.
    bool plain = !name.isEmpty() && (name.at(0).isLetter() || name.at(0) == QLatin1Char('_'));
    for (qsizetype i = 0; plain && i < name.size(); ++i)
        plain = name.at(i).isLetterOrNumber() || name.at(i) == QLatin1Char('_');
    if (plain && !IsFilterKeyword(name))
        return name;
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// A blank text means no filter and gives null, so the caller must check before dereferencing the
// result. The tree holds its own copies and does not depend on text afterwards.
std::unique_ptr<TFilterNode> ParseFilter(const QString& text) {
    if (text.trimmed().isEmpty())
        return nullptr;
    return TFilterParser(text).Parse();
}
