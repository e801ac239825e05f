/*
 * Turns a parsed filter tree into a tree of evaluation nodes and tests records against it with
 * three-valued logic. TFilterBinder walks the parse tree while the TFilterExpression is
 * constructed: it replaces field names with column indexes, converts quoted literals to the kind
 * of the field they meet, and picks a node class for each condition. After that, Matches runs Eval
 * from the root down, and the nodes read the record by index without looking up names again. A
 * record must therefore have the column layout of the data set that was used for binding.
 */
#include "filter_expression.h"

#include "data/data_set_exception.h"
#include "field_value.h"

#include <QDate>
#include <QDateTime>

namespace {

// Unknown stands for a test that has no answer, because a value is null or two values have no
// order.
enum class TTruth { False, True, Unknown };

TTruth Truth(bool b) {
    return b ? TTruth::True : TTruth::False;
}

// Where an operand's value comes from: a column of the record or a constant.
class TValueSource {
public:
    // The index must not be negative, since a negative FColumn marks a constant.
    static TValueSource Column(int index) {
        TValueSource s;
        s.FColumn = index;
        return s;
    }
    static TValueSource Constant(QVariant value) {
        TValueSource s;
        s.FConstant = std::move(value);
        return s;
    }
    // Returns a reference into the record or to the constant held here, so the result must not
    // outlive either of them.
    const QVariant& Get(const TRecord& record) const {
        return FColumn >= 0 ? record[std::size_t(FColumn)] : FConstant;
    }
    bool IsConstant() const { return FColumn < 0; }

private:
    int FColumn = -1;
    QVariant FConstant;
};

// Counts a typed variant that holds no value as null too, not just an invalid one.
bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The text of a value without a copy when it is already one.
QStringView TextOf(const QVariant& v, QString& scratch) {
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    // The returned view points into scratch here, and into v above, so the caller has to keep both
    // alive while it uses the view.
    scratch = FieldValue::ToText(v);
    return scratch;
}

// A LIKE pattern, with the common shapes ('abc%', '%abc', '%abc%') matched directly.
class TLikePattern {
public:
    // Strips the % signs from both ends and picks the shape from where they stood. '%abc%' gives
    // begin 1 and end 4 of 5, so the core is 'abc' and the shape Contains; 'abc%' has begin 0 and
    // end 3 of 4, which gives Prefix.
    TLikePattern(const QString& pattern, Qt::CaseSensitivity cs) : FPattern(pattern), FCs(cs) {
        // An underscore stands for one character, which the direct string tests cannot express, so
        // the shape stays General.
        if (pattern.contains(QLatin1Char('_')))
            return;
        qsizetype begin = 0, end = pattern.size();
        while (begin < end && pattern.at(begin) == QLatin1Char('%'))
            ++begin;
        while (end > begin && pattern.at(end - 1) == QLatin1Char('%'))
            --end;
        const QString core = pattern.mid(begin, end - begin);
        // A % inside the core, as in 'a%b', also needs the general matcher.
        if (core.contains(QLatin1Char('%')))
            return;
        FCore = core;
        const bool lead = begin > 0, trail = end < pattern.size();
        FShape = lead && trail ? TShape::Contains
                 : lead        ? TShape::Suffix
                 : trail       ? TShape::Prefix
                               : TShape::Exact;
    }

    bool Matches(QStringView text) const {
        switch (FShape) {
        case TShape::Exact:
            return text.compare(FCore, FCs) == 0;
        case TShape::Prefix:
            return text.startsWith(FCore, FCs);
        case TShape::Suffix:
            return text.endsWith(FCore, FCs);
        case TShape::Contains:
            return text.contains(FCore, FCs);
        case TShape::General:
            break;
        }
        // The general matcher gets the whole pattern, because FCore is left empty for this shape.
        return FieldValue::LikeMatch(text, FPattern, FCs);
    }

private:
    enum class TShape { General, Exact, Prefix, Suffix, Contains };
    QString FPattern;
    QString FCore;
    Qt::CaseSensitivity FCs;
    TShape FShape = TShape::General;
};

} // namespace

namespace {
// Without an order the result is Unknown for every operator, including fcNotEqual, so a null field
// does not pass a <> test.
TTruth OrderTruth(std::optional<int> order, TFilterCompare op) {
    if (!order)
        return TTruth::Unknown;
    switch (op) {
    case TFilterCompare::fcEqual:
        return Truth(*order == 0);
    case TFilterCompare::fcNotEqual:
        return Truth(*order != 0);
    case TFilterCompare::fcLess:
        return Truth(*order < 0);
    case TFilterCompare::fcGreater:
        return Truth(*order > 0);
    case TFilterCompare::fcLessEqual:
        return Truth(*order <= 0);
    case TFilterCompare::fcGreaterEqual:
        return Truth(*order >= 0);
    }
    return TTruth::Unknown;
}
} // namespace

// Declared outside the unnamed namespace because the header forward-declares it for the FRoot
// pointer.
class TFilterEvalNode {
public:
    virtual ~TFilterEvalNode() = default;
    virtual TTruth Eval(const TRecord& record) const = 0;
};

namespace {

using TEvalPtr = std::unique_ptr<TFilterEvalNode>;

// False decides at once. Unknown is only remembered, since a later child may still be False:
// Unknown AND False is False, while Unknown AND True is Unknown.
class TAndNode : public TFilterEvalNode {
public:
    explicit TAndNode(std::vector<TEvalPtr> children) : FChildren(std::move(children)) {}
    TTruth Eval(const TRecord& record) const override {
        TTruth result = TTruth::True;
        for (const auto& child : FChildren) {
            const TTruth t = child->Eval(record);
            if (t == TTruth::False)
                return TTruth::False;
            if (t == TTruth::Unknown)
                result = TTruth::Unknown;
        }
        return result;
    }

private:
    std::vector<TEvalPtr> FChildren;
};

// The mirror of TAndNode: True decides at once, and Unknown remains only if no child is True.
class TOrNode : public TFilterEvalNode {
public:
    explicit TOrNode(std::vector<TEvalPtr> children) : FChildren(std::move(children)) {}
    TTruth Eval(const TRecord& record) const override {
        TTruth result = TTruth::False;
        for (const auto& child : FChildren) {
            const TTruth t = child->Eval(record);
            if (t == TTruth::True)
                return TTruth::True;
            if (t == TTruth::Unknown)
                result = TTruth::Unknown;
        }
        return result;
    }

private:
    std::vector<TEvalPtr> FChildren;
};

// Unknown is passed through unchanged, so NOT (A = 1) rejects a record whose A is null, just as A
// = 1 does.
class TNotNode : public TFilterEvalNode {
public:
    explicit TNotNode(TEvalPtr child) : FChild(std::move(child)) {}
    TTruth Eval(const TRecord& record) const override {
        switch (FChild->Eval(record)) {
        case TTruth::True:
            return TTruth::False;
        case TTruth::False:
            return TTruth::True;
        default:
            return TTruth::Unknown;
        }
    }

private:
    TEvalPtr FChild;
};

// Compares two operands for each record. Either may be a column or a constant; quoted literals
// have already been converted by the binder.
class TCompareNode : public TFilterEvalNode {
public:
    TCompareNode(TValueSource left, TFilterCompare op, TValueSource right, Qt::CaseSensitivity cs)
        : FLeft(std::move(left)), FRight(std::move(right)), FOp(op), FCs(cs) {}
    TTruth Eval(const TRecord& record) const override {
        return OrderTruth(FieldValue::Compare(FLeft.Get(record), FRight.Get(record), FCs), FOp);
    }

private:
    TValueSource FLeft, FRight;
    TFilterCompare FOp;
    Qt::CaseSensitivity FCs;
};

// A date-time column against a day written without a time: the column's day is
// compared, so "= '2024-05-01'" takes every moment of that day.
class TDayCompareNode : public TFilterEvalNode {
public:
    TDayCompareNode(int column, TFilterCompare op, QDate day, bool dayFirst)
        : FColumn(column), FOp(op), FDay(day), FDayFirst(dayFirst) {}
    TTruth Eval(const TRecord& record) const override {
        const QVariant& value = record[std::size_t(FColumn)];
        // Must come before the conversion: a null would become an invalid date, which would still
        // be given an order against FDay.
        if (IsNull(value))
            return TTruth::Unknown;
        // Dropping the time makes the operators work on whole days. For > '2024-05-01', a value of
        // 2024-05-01 23:59 has order 0 and fails, and 2024-05-02 00:00 has order 1 and passes.
        const QDate day = value.toDateTime().date();
        const int order = day < FDay ? -1 : (FDay < day ? 1 : 0);
        // The order is that of the column against the day. With the literal on the left it is
        // negated instead of swapping the operator: for '2024-05-01' < D with D on 2024-05-03,
        // order 1 becomes -1 and the test is True.
        return OrderTruth(FDayFirst ? -order : order, FOp);
    }

private:
    int FColumn;
    TFilterCompare FOp;
    QDate FDay;
    bool FDayFirst;
};

// Prepares a constant pattern once in the constructor; a pattern that comes from a column is read
// again for each record.
class TLikeNode : public TFilterEvalNode {
public:
    TLikeNode(TValueSource text, TValueSource pattern, bool negated, Qt::CaseSensitivity cs)
        : FText(std::move(text)), FPatternSource(std::move(pattern)), FNegated(negated), FCs(cs) {
        // IsConstant has to be tested first: a constant ignores the empty record passed to Get,
        // but a column would be read from it. A null constant leaves FPattern empty, and Eval then
        // finds the null itself.
        if (FPatternSource.IsConstant() && !IsNull(FPatternSource.Get({})))
            FPattern.emplace(FieldValue::ToText(FPatternSource.Get({})), cs);
    }
    TTruth Eval(const TRecord& record) const override {
        const QVariant& value = FText.Get(record);
        if (IsNull(value))
            return TTruth::Unknown;
        // Declared outside the match so that the text it may hold lives as long as the view.
        QString scratch;
        const QStringView text = TextOf(value, scratch);
        bool match;
        if (FPattern) {
            match = FPattern->Matches(text);
        } else {
            const QVariant& pattern = FPatternSource.Get(record);
            if (IsNull(pattern))
                return TTruth::Unknown;
            QString patternScratch;
            match = FieldValue::LikeMatch(text, TextOf(pattern, patternScratch), FCs);
        }
        // Negation is applied after the null checks, so NOT LIKE on a null value stays Unknown
        // instead of becoming True.
        return Truth(match != FNegated);
    }

private:
    TValueSource FText, FPatternSource;
    std::optional<TLikePattern> FPattern;
    bool FNegated;
    Qt::CaseSensitivity FCs;
};

// Gives True or False but not Unknown, which makes it the test that can let a record through
// because a value is null.
class TIsNullNode : public TFilterEvalNode {
public:
    TIsNullNode(TValueSource value, bool negated) : FValue(std::move(value)), FNegated(negated) {}
    TTruth Eval(const TRecord& record) const override {
        return Truth(IsNull(FValue.Get(record)) != FNegated);
    }

private:
    TValueSource FValue;
    bool FNegated;
};

// A bare Boolean operand used as a condition; null gives Unknown rather than False, so NOT does
// not turn it into True.
class TTestNode : public TFilterEvalNode {
public:
    explicit TTestNode(TValueSource value) : FValue(std::move(value)) {}
    TTruth Eval(const TRecord& record) const override {
        const QVariant& v = FValue.Get(record);
        return IsNull(v) ? TTruth::Unknown : Truth(v.toBool());
    }

private:
    TValueSource FValue;
};

// Holds references to the filter text and the data set, so it must not outlive them. The nodes it
// builds keep indexes and copied values instead.
class TFilterBinder {
public:
    TFilterBinder(const QString& text, const TDataSet& fields, Qt::CaseSensitivity cs)
        : FText(text), FFields(fields), FCs(cs) {}

    // Recurses once per tree level and fails on the first operand that cannot be bound, so no
    // partly bound tree is returned.
    TEvalPtr Bind(const TFilterNode& node) const {
        switch (node.Kind) {
        case TFilterNodeKind::fnAnd:
            return std::make_unique<TAndNode>(BindChildren(node));
        case TFilterNodeKind::fnOr:
            return std::make_unique<TOrNode>(BindChildren(node));
        case TFilterNodeKind::fnNot:
            // Relies on the parser giving a NOT node its one child; front() on an empty list would
            // be undefined.
            return std::make_unique<TNotNode>(Bind(*node.Children.front()));
        case TFilterNodeKind::fnCompare:
            return BindCompare(node);
        case TFilterNodeKind::fnLike:
            // LIKE operands are not converted to the field's kind. A number column is matched
            // through its text instead, so 15 LIKE '1%' tests "15" for the prefix "1".
            return std::make_unique<TLikeNode>(Source(node.Left), Source(node.Right), node.Negated,
                                               FCs);
        case TFilterNodeKind::fnIsNull:
            return std::make_unique<TIsNullNode>(Source(node.Left), node.Negated);
        case TFilterNodeKind::fnTest:
            return BindTest(node.Left);
        }
        Fail(QStringLiteral("unsupported expression"));
    }

private:
    [[noreturn]] void Fail(const QString& why) const {
        throw TFilterException(
            QStringLiteral("Invalid filter expression \"%1\": %2").arg(FText, why));
    }

    // Turns a missing field into a TFilterException, so callers can use the reference without a
    // null check.
    const TField& FieldOf(const TFilterOperand& operand) const {
        const TField* field = FFields.FindField(operand.Text);
        if (!field)
            Fail(QStringLiteral("Field '%1' not found").arg(operand.Text));
        return *field;
    }

    TValueSource Source(const TFilterOperand& operand) const {
        if (operand.Kind == TFilterOperandKind::okField)
            return TValueSource::Column(FieldOf(operand).Index());
        return TValueSource::Constant(operand.Value);
    }

    std::vector<TEvalPtr> BindChildren(const TFilterNode& node) const {
        std::vector<TEvalPtr> children;
        children.reserve(node.Children.size());
        for (const auto& child : node.Children)
            children.push_back(Bind(*child));
        return children;
    }

    // A quoted literal against a field that is not text is read as that field's kind
    // once, here: a date field against '2024-05-01', a Boolean against 'True'.
    TValueSource LiteralFor(const TFilterOperand& literal, const TFilterOperand& other) const {
        // Numbers, Booleans and literals that do not face a field are used as they were parsed.
        if (literal.Kind != TFilterOperandKind::okString ||
            other.Kind != TFilterOperandKind::okField)
            return Source(literal);
        const TField& field = FieldOf(other);
        if (IsTextFieldType(field.DataType()) || IsByteFieldType(field.DataType()))
            return Source(literal);
        try {
            return TValueSource::Constant(
                FieldValue::Convert(literal.Value, field.DataType(), field.FieldName()));
        } catch (const TDataSetException& e) {
            // Rethrows the conversion error as a filter error, so the message also shows the
            // filter text.
            Fail(e.Message());
        }
    }

    // A day alone ('yyyy-MM-dd') against a date-time field: none when that is not it.
    std::optional<QDate> DayAgainstDateTime(const TFilterOperand& literal,
                                            const TFilterOperand& other) const {
        if (literal.Kind != TFilterOperandKind::okString ||
            other.Kind != TFilterOperandKind::okField ||
            FieldOf(other).DataType() != TFieldType::ftDateTime)
            return std::nullopt;
        const QString text = literal.Value.toString().trimmed();
        const QDate day = QDate::fromString(text, Qt::ISODate);
        // The length test matters because the ISO reader can take the date from a longer text.
        // '2024-05-01 13:00' has 16 characters, so it is left to LiteralFor and keeps its time.
        if (text.size() != 10 || !day.isValid())
            return std::nullopt;
        return day;
    }

    // The day checks come first, because LiteralFor would turn the day into a single moment and =
    // would then miss the rest of that day. Both sides are tried, as the literal may stand on
    // either.
    TEvalPtr BindCompare(const TFilterNode& node) const {
        if (const auto day = DayAgainstDateTime(node.Right, node.Left))
            return std::make_unique<TDayCompareNode>(FieldOf(node.Left).Index(), node.Compare, *day,
                                                     false);
        if (const auto day = DayAgainstDateTime(node.Left, node.Right))
            return std::make_unique<TDayCompareNode>(FieldOf(node.Right).Index(), node.Compare,
                                                     *day, true);
        // Each operand is passed along with the opposite one, so a literal is converted whichever
        // side it is on. Two fields are compared without conversion.
        return std::make_unique<TCompareNode>(LiteralFor(node.Left, node.Right), node.Compare,
                                              LiteralFor(node.Right, node.Left), FCs);
    }

    // Refuses a condition such as a bare number or a text field here, before toBool in TTestNode
    // could give it a meaning.
    TEvalPtr BindTest(const TFilterOperand& operand) const {
        if (operand.Kind == TFilterOperandKind::okField &&
            FieldOf(operand).DataType() != TFieldType::ftBoolean)
            Fail(QStringLiteral("'%1' needs a comparison").arg(operand.Text));
        if (operand.Kind != TFilterOperandKind::okField &&
            operand.Kind != TFilterOperandKind::okBoolean)
            Fail(QStringLiteral("'%1' is not a condition").arg(operand.Text));
        return std::make_unique<TTestNode>(Source(operand));
    }

    const QString& FText;
    const TDataSet& FFields;
    Qt::CaseSensitivity FCs;
};

} // namespace

// The binder is a temporary that ends with this initializer. The text and the parse tree may be
// released afterwards, but the expression must be rebuilt if the column order changes.
TFilterExpression::TFilterExpression(const QString& text, const TFilterNode& tree,
                                     const TDataSet& fields, Qt::CaseSensitivity cs)
    : FRoot(TFilterBinder(text, fields, cs).Bind(tree)) {}

// Defined here because deleting FRoot needs the complete TFilterEvalNode, which the header only
// declares.
TFilterExpression::~TFilterExpression() = default;

// False and Unknown both reject the record; the difference matters only inside the tree.
bool TFilterExpression::Matches(const TRecord& record) const {
    return FRoot->Eval(record) == TTruth::True;
}
