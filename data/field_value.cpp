/*
 * Converts, prints, parses and compares the QVariant values of record-set fields. Convert picks a
 * routine by field kind; for numbers, Booleans and dates that routine sorts the incoming value
 * with KindOf, parses it if it is text, and throws TDataSetException with the field name if
 * nothing fits. Compare sorts both sides with KindOf as well and reads a text as the other side's
 * kind. Null stays null in Convert and leaves Compare without an answer. The functions share no
 * state, but ParseNumber depends on the default locale.
 */
#include "field_value.h"

#include "data/data_set_exception.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

namespace FieldValue {
namespace {

// Other is whatever KindOf does not list; it converts to text or bytes, but not to a number,
// Boolean or date.
enum class TKind { Null, Text, Signed, Unsigned, Double, Bool, Date, Time, DateTime, Bytes, Other };

// The null test comes first because a null variant can still carry a type, which the switch would
// report as a real value.
TKind KindOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return TKind::Null;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return TKind::Text;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return TKind::Signed;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return TKind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return TKind::Double;
    case QMetaType::Bool:
        return TKind::Bool;
    case QMetaType::QDate:
        return TKind::Date;
    case QMetaType::QTime:
        return TKind::Time;
    case QMetaType::QDateTime:
        return TKind::DateTime;
    case QMetaType::QByteArray:
        return TKind::Bytes;
    default:
        return TKind::Other;
    }
}

// Saves a copy when the variant already holds a QString. The result refers either to v or to
// scratch, so both must outlive it.
const QString& TextRef(const QVariant& v, QString& scratch) {
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    scratch = v.toString();
    return scratch;
}

template <typename T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

QString DoubleText(double d) {
    // Also catches negative zero, which would otherwise print with its sign.
    if (d == 0)
        return QStringLiteral("0");
    const double a = std::fabs(d);
    // Plain digits for everyday sizes, exponents allowed at the extremes: 1500.0 gives 1500, while
    // 1e15 gives 1e+15. The shortest form still reads back as the same double.
    const char format = (a >= 1e15 || a < 1e-6) ? 'g' : 'f';
    return QString::number(d, format, QLocale::FloatingPointShortest);
}

QString TimeText(const QTime& t) {
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

QString DateTimeText(const QDateTime& dt) {
    return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           TimeText(dt.time());
}

// Tries an exact integer first, because doubles cannot hold each integer above 2^53:
// 9007199254740993 would become 9007199254740992.
std::optional<qint64> ParseSigned(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok)
        return v;
    // "12.0" or "1e3" still name a whole number.
    if (const auto d = ParseNumber(t);
        d && std::trunc(*d) == *d && *d >= -9.2233720368547758e18 && *d < 9.2233720368547758e18)
        return static_cast<qint64>(*d);
    return std::nullopt;
}

std::optional<quint64> ParseUnsigned(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-')))
        return std::nullopt;
    const quint64 v = t.toULongLong(&ok, 10);
    if (ok)
        return v;
    if (const auto d = ParseNumber(t);
        d && std::trunc(*d) == *d && *d >= 0 && *d < 1.8446744073709552e19)
        return static_cast<quint64>(*d);
    return std::nullopt;
}

// A text outside both lists gives no value rather than false, so that ToBool can refuse it.
std::optional<bool> ParseBool(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"t" || t == u"yes" || t == u"y" || t == u"1")
        return true;
    if (t == u"false" || t == u"f" || t == u"no" || t == u"n" || t == u"0")
        return false;
    return std::nullopt;
}

QDate ParseDate(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (dt.isValid())
            d = dt.date();
    }
    return d;
}

QTime ParseTime(const QString& text) {
    return QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

QDateTime ParseDateTime(const QString& text) {
    QString t = text.trimmed();
    // An ISO date takes ten characters, so index 10 holds the separator: 2024-05-01 10:00 becomes
    // 2024-05-01T10:00. DateTimeText prints the space, so its output can be read back.
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

[[noreturn]] void ThrowNotValid(const QVariant& value, const char* what, const QString& fieldName) {
    throw TDataSetException(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                                .arg(ToText(value), QLatin1String(what), fieldName));
}

template <typename T>
[[noreturn]] void ThrowRange(const QVariant& value, T lo, T hi, const QString& fieldName) {
    throw TDataSetException(
        QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
            .arg(ToText(value), fieldName)
            .arg(lo)
            .arg(hi));
}

// Nothing is rounded or clipped to fit: 12.5 leaves v empty and is reported as no integer, and 200
// fails the range check for ftShortint, whose highest value is 127.
QVariant ToSigned(const QVariant& value, TFieldType type, const QString& fieldName) {
    std::optional<qint64> v;
    switch (KindOf(value)) {
    case TKind::Signed:
        v = value.toLongLong();
        break;
    case TKind::Unsigned:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            v = qint64(value.toULongLong());
        break;
    case TKind::Double: {
        const double d = value.toDouble();
        // The bounds are -2^63, which is allowed, and 2^63, which is not, because casting a double
        // outside the qint64 range is undefined. NaN and infinity are stopped by isfinite.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 &&
            d < 9.2233720368547758e18)
            v = qint64(d);
        break;
    }
    case TKind::Bool:
        v = value.toBool() ? 1 : 0;
        break;
    case TKind::Text:
        v = ParseSigned(value.toString());
        break;
    default:
        break;
    }
    if (!v)
        ThrowNotValid(value, "integer", fieldName);
    // The kinds without a case, ftLargeint and ftAutoInc, keep the full 64-bit range.
    qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    switch (type) {
    case TFieldType::ftShortint:
        lo = -128, hi = 127;
        break;
    case TFieldType::ftSmallint:
        lo = -32768, hi = 32767;
        break;
    case TFieldType::ftInteger:
        lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        break;
    default:
        break;
    }
    if (*v < lo || *v > hi)
        ThrowRange(value, lo, hi, fieldName);
    return QVariant::fromValue<qint64>(*v);
}

QVariant ToUnsigned(const QVariant& value, TFieldType type, const QString& fieldName) {
    std::optional<quint64> v;
    switch (KindOf(value)) {
    case TKind::Signed:
        if (value.toLongLong() >= 0)
            v = quint64(value.toLongLong());
        else
            v = std::nullopt;
        break;
    case TKind::Unsigned:
        v = value.toULongLong();
        break;
    case TKind::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d < 1.8446744073709552e19)
            v = quint64(d);
        break;
    }
    case TKind::Bool:
        v = value.toBool() ? 1u : 0u;
        break;
    case TKind::Text:
        v = ParseUnsigned(value.toString());
        break;
    default:
        break;
    }
    quint64 hi = std::numeric_limits<quint64>::max();
    switch (type) {
    case TFieldType::ftByte:
        hi = 255;
        break;
    case TFieldType::ftWord:
        hi = 65535;
        break;
    case TFieldType::ftLongWord:
        hi = std::numeric_limits<quint32>::max();
        break;
    default:
        break;
    }
    // A negative signed number is reported before the empty v is, so -5 for ftByte gets the
    // message with the range 0 to 255 rather than the one about an invalid integer.
    const bool negative = KindOf(value) == TKind::Signed && value.toLongLong() < 0;
    if (negative)
        ThrowRange(value, quint64(0), hi, fieldName);
    if (!v)
        ThrowNotValid(value, "integer", fieldName);
    if (*v > hi)
        ThrowRange(value, quint64(0), hi, fieldName);
    return QVariant::fromValue<quint64>(*v);
}

QVariant ToDouble(const QVariant& value, TFieldType type, const QString& fieldName) {
    std::optional<double> v;
    switch (KindOf(value)) {
    case TKind::Signed:
    case TKind::Unsigned:
    case TKind::Double:
        v = value.toDouble();
        break;
    case TKind::Bool:
        v = value.toBool() ? 1.0 : 0.0;
        break;
    case TKind::Text:
        v = ParseNumber(value.toString());
        break;
    default:
        break;
    }
    if (!v || !std::isfinite(*v))
        ThrowNotValid(value, "floating-point", fieldName);
    // Rounds to single precision but still stores a double: 0.1 becomes 0.10000000149011612.
    if (type == TFieldType::ftSingle)
        v = double(float(*v));
    return QVariant(*v);
}

QVariant ToBool(const QVariant& value, const QString& fieldName) {
    std::optional<bool> v;
    switch (KindOf(value)) {
    case TKind::Bool:
        v = value.toBool();
        break;
    case TKind::Signed:
    case TKind::Unsigned:
    case TKind::Double:
        // A nonzero number is true, so the number 2 gives true, whereas the text 2 is refused by
        // ParseBool.
        v = value.toDouble() != 0;
        break;
    case TKind::Text:
        v = ParseBool(value.toString());
        break;
    default:
        break;
    }
    if (!v)
        ThrowNotValid(value, "Boolean", fieldName);
    return QVariant(*v);
}

// A value that lacks the wanted part is refused: a time cannot become a date, nor a date a time. A
// date turned into a date-time starts at midnight.
QVariant ToTemporal(const QVariant& value, TFieldType type, const QString& fieldName) {
    const TKind kind = KindOf(value);
    switch (type) {
    case TFieldType::ftDate: {
        QDate d;
        if (kind == TKind::Date)
            d = value.toDate();
        else if (kind == TKind::DateTime)
            d = value.toDateTime().date();
        else if (kind == TKind::Text)
            d = ParseDate(value.toString());
        if (!d.isValid())
            ThrowNotValid(value, "date", fieldName);
        return QVariant(d);
    }
    case TFieldType::ftTime: {
        QTime t;
        if (kind == TKind::Time)
            t = value.toTime();
        else if (kind == TKind::DateTime)
            t = value.toDateTime().time();
        else if (kind == TKind::Text)
            t = ParseTime(value.toString());
        if (!t.isValid())
            ThrowNotValid(value, "time", fieldName);
        return QVariant(t);
    }
    default: {
        QDateTime dt;
        if (kind == TKind::DateTime)
            dt = value.toDateTime();
        else if (kind == TKind::Date)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (kind == TKind::Text)
            dt = ParseDateTime(value.toString());
        if (!dt.isValid())
            ThrowNotValid(value, "date and time", fieldName);
        return QVariant(dt);
    }
    }
}

// Brings a text to the kind of `other` so that the two can be ordered.
std::optional<QVariant> TextAs(const QString& text, TKind other) {
    // Number texts become double even when the other side is an integer. A text that does not
    // parse gives no value, so Compare has no answer and does not fall back to text order.
    switch (other) {
    case TKind::Signed:
    case TKind::Unsigned:
    case TKind::Double:
        if (const auto d = ParseNumber(text))
            return QVariant(*d);
        return std::nullopt;
    case TKind::Bool:
        if (const auto b = ParseBool(text))
            return QVariant(*b);
        return std::nullopt;
    case TKind::Date:
        if (const QDate d = ParseDate(text); d.isValid())
            return QVariant(d);
        return std::nullopt;
    case TKind::Time:
        if (const QTime t = ParseTime(text); t.isValid())
            return QVariant(t);
        return std::nullopt;
    case TKind::DateTime:
        if (const QDateTime dt = ParseDateTime(text); dt.isValid())
            return QVariant(dt);
        return std::nullopt;
    case TKind::Bytes:
        return QVariant(text.toUtf8());
    default:
        return std::nullopt;
    }
}

bool IsNumberKind(TKind k) {
    return k == TKind::Signed || k == TKind::Unsigned || k == TKind::Double || k == TKind::Bool;
}

int CompareNumbers(const QVariant& a, TKind ka, const QVariant& b, TKind kb) {
    const bool intA = ka == TKind::Signed || ka == TKind::Unsigned || ka == TKind::Bool;
    const bool intB = kb == TKind::Signed || kb == TKind::Unsigned || kb == TKind::Bool;
    if (intA && intB) {
        // Exact for the whole 64-bit ranges of both signs.
        const bool negA = ka == TKind::Signed && a.toLongLong() < 0;
        const bool negB = kb == TKind::Signed && b.toLongLong() < 0;
        // Mixed signs are settled first: -1 against an unsigned 5 returns -1 here, whereas cast to
        // quint64 it would become 18446744073709551615 and rank above.
        if (negA != negB)
            return negA ? -1 : 1;
        if (negA)
            return Order(a.toLongLong(), b.toLongLong());
        const quint64 ua = ka == TKind::Unsigned ? a.toULongLong() : quint64(a.toLongLong());
        const quint64 ub = kb == TKind::Unsigned ? b.toULongLong() : quint64(b.toLongLong());
        return Order(ua, ub);
    }
    return Order(a.toDouble(), b.toDouble());
}

} // namespace

std::optional<double> ParseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Group separators are refused in both forms: "1,500" must not become 1500 where the
    // comma is the decimal separator.
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // The C form has first say: 1.500 means 1.5 even under a locale that groups thousands with a
    // dot.
    double d = c.toDouble(t, &ok);
    if (!ok) {
        QLocale locale;
        // The default locale is tried only after that; where the comma is the decimal sign, 1,5
        // gives 1.5.
        if (locale.decimalPoint() != QLatin1String(".")) {
            locale.setNumberOptions(QLocale::RejectGroupSeparator);
            d = locale.toDouble(t, &ok);
        }
    }
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Null comes back as an empty variant for every kind, before a parser can refuse it; whether a
// field may be null is not decided here.
QVariant Convert(const QVariant& value, TFieldType type, const QString& fieldName) {
    if (!value.isValid() || value.isNull())
        return {};
    if (IsTextFieldType(type))
        return QVariant(ToText(value));
    if (IsSignedIntegerFieldType(type))
        return ToSigned(value, type, fieldName);
    if (IsUnsignedIntegerFieldType(type))
        return ToUnsigned(value, type, fieldName);
    if (IsFloatFieldType(type))
        return ToDouble(value, type, fieldName);
    if (type == TFieldType::ftBoolean)
        return ToBool(value, fieldName);
    if (IsTemporalFieldType(type))
        return ToTemporal(value, type, fieldName);
    if (IsByteFieldType(type)) {
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // The integer 65 becomes the two bytes of its digits, not one byte of that value.
        return QVariant(ToText(value).toUtf8());
    }
    // Only ftUnknown gets this far; its values keep whatever type they came in.
    return value;
}

QString ToText(const QVariant& value) {
    switch (KindOf(value)) {
    case TKind::Null:
        return {};
    case TKind::Text:
        return value.toString();
    case TKind::Signed:
        return QString::number(value.toLongLong());
    case TKind::Unsigned:
        return QString::number(value.toULongLong());
    case TKind::Double:
        return DoubleText(value.toDouble());
    case TKind::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TKind::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case TKind::Time:
        return TimeText(value.toTime());
    case TKind::DateTime:
        return DateTimeText(value.toDateTime());
    case TKind::Bytes:
        // Sequences that are not valid UTF-8 come out as replacement characters, so the original
        // bytes cannot be restored from this text.
        return QString::fromUtf8(value.toByteArray());
    case TKind::Other:
        break;
    }
    return value.toString();
}

// An empty result means the two cannot be ordered, which callers must tell apart from unequal.
// Otherwise only the sign counts, as text comparison may return numbers other than -1, 0 and 1.
std::optional<int> Compare(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs) {
    TKind ka = KindOf(a), kb = KindOf(b);
    if (ka == TKind::Null || kb == TKind::Null)
        return std::nullopt;
    if (ka == TKind::Text && kb == TKind::Text) {
        QString sa, sb;
        return QString::compare(TextRef(a, sa), TextRef(b, sb), cs);
    }
    if (IsNumberKind(ka) && IsNumberKind(kb))
        return CompareNumbers(a, ka, b, kb);
    // A text meets another kind: read the text as that kind.
    if (ka == TKind::Text || kb == TKind::Text) {
        const bool textFirst = ka == TKind::Text;
        const auto converted = TextAs(textFirst ? a.toString() : b.toString(), textFirst ? kb : ka);
        if (!converted)
            return std::nullopt;
        // The converted side is no longer text, so the call repeats once at most. Both sides keep
        // their places, which keeps the sign right.
        return textFirst ? Compare(*converted, b, cs) : Compare(a, *converted, cs);
    }
    // A date counts as midnight, so 2024-05-01 ranks below 2024-05-01 00:01.
    if (ka == TKind::Date && kb == TKind::DateTime)
        return Order(QDateTime(a.toDate(), QTime(0, 0)), b.toDateTime());
    if (ka == TKind::DateTime && kb == TKind::Date)
        return Order(a.toDateTime(), QDateTime(b.toDate(), QTime(0, 0)));
    if (ka != kb)
        return std::nullopt;
    switch (ka) {
    case TKind::Date:
        return Order(a.toDate(), b.toDate());
    case TKind::Time:
        return Order(a.toTime(), b.toTime());
    case TKind::DateTime:
        return Order(a.toDateTime(), b.toDateTime());
    case TKind::Bytes: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        // Two values of kind Other land here and are ordered by their text.
        return QString::compare(ToText(a), ToText(b), cs);
    }
}

// A % stands for a run of characters, even an empty one, and _ for exactly one QChar. The whole
// text must match, not just a part of it.
bool LikeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs) {
    auto same = [cs](QChar p, QChar t) {
        return p == t || (cs == Qt::CaseInsensitive && p.toCaseFolded() == t.toCaseFolded());
    };
    // starP is the place of the latest %, or -1 before the first; starT is the text position up to
    // which that % has taken characters. Earlier ones need no second try, as the latest can take
    // whatever they would. With text abcb and pattern a%b, the first b leaves cb over, so starT
    // moves to 2 and then 3, where the last b matches.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    const qsizetype n = text.size(), m = pattern.size();
    while (t < n) {
        // Tested before the literal match, or a % in the text would pair with it as an ordinary
        // character.
        if (p < m && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < m && (pattern[p] == QLatin1Char('_') || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Let the last % take one more character and try again from there.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, and only % can match nothing: a% accepts a, but a_ does not.
    while (p < m && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == m;
}

} // namespace FieldValue
