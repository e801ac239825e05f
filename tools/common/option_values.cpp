/*
 * Turns option texts into checked numbers and list positions, and words the same limits for help
 * texts and error messages. The number readers go through WholeNumberIn, which reports failure as
 * an empty optional; the callers turn that into an exception with their own wording. Help and
 * errors share WholeNumberRange and WordChoices, so they state the same limits.
 */
#include "option_values.h"

#include "base/exception.h"

std::optional<qint64> WholeNumberIn(QStringView text, qint64 min, qint64 max) {
    bool ok = false;
    // Parsed as 64 bits so that 3000000000 is read properly and then refused by an int's limit
    // instead of wrapping. Empty text, trailing letters and numbers beyond 64 bits leave ok false.
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

namespace {
constexpr int Lowest = std::numeric_limits<int>::min();
constexpr int Highest = std::numeric_limits<int>::max();
constexpr int MaxPort = 65535;
} // namespace

// A bound equal to an int's own limit counts as no bound and is left out of the text.
QString WholeNumberRange(int min, int max) {
    if (min == Lowest && max == Highest)
        return QString();
    if (max == Highest)
        return QStringLiteral("%1 or more").arg(min);
    if (min == Lowest)
        return QStringLiteral("%1 or less").arg(max);
    return QStringLiteral("%1 to %2").arg(min).arg(max);
}

int WholeNumberOption(const QCommandLineParser& parser, const QString& name, int min, int max) {
    const QString text = parser.value(name);
    if (const std::optional<qint64> value = WholeNumberIn(text, min, max))
        return int(*value);
    const QString range = WholeNumberRange(min, max);
    // Chooses the joining word: 0 and 4 give "from 0 to 4", while a minimum of 1 alone gives "of 1
    // or more".
    const bool bounded = min != Lowest && max != Highest;
    throw TException(
        QStringLiteral("--%1: '%2' is not a whole number%3")
            .arg(name, text,
                 range.isEmpty()
                     ? QString()
                     : (bounded ? QStringLiteral(" from ") : QStringLiteral(" of ")) + range));
}

int WordOption(const QCommandLineParser& parser, const QString& name, const QStringList& words) {
    // The comparison is exact, so "Gap" is refused where "gap" is meant. Callers cast or map the
    // index, which makes the order of the list part of its meaning.
    const qsizetype index = words.indexOf(parser.value(name));
    if (index >= 0)
        return int(index);
    throw TException(QStringLiteral("--%1 must be %2").arg(name, WordChoices(words)));
}

QString WordChoices(const QStringList& words) {
    // A single word stands alone and an empty list gives an empty text, since the join below needs
    // a last word and something before it.
    if (words.size() < 2)
        return words.value(0);
    return words.first(words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           words.last();
}

QCommandLineOption PortOption(quint16 defaultPort) {
    return QCommandLineOption(QStringLiteral("port"),
                              QStringLiteral("TCP port to listen on, %1; 0 picks a free one "
                                             "(default %2).")
                                  .arg(WholeNumberRange(0, MaxPort))
                                  .arg(defaultPort),
                              QStringLiteral("N"), QString::number(defaultPort));
}

// The check up to 65535 comes before the narrowing, so 65536 is refused and does not become port
// 0.
quint16 PortNumber(const QString& text) {
    if (const std::optional<qint64> port = WholeNumberIn(text, 0, MaxPort))
        return quint16(*port);
    throw TException(QStringLiteral("Not a port number: %1").arg(text));
}

int Milliseconds(const QString& text) {
    // The upper limit is that of an int, the type returned.
    if (const std::optional<qint64> ms = WholeNumberIn(text, 0, Highest))
        return int(*ms);
    throw TException(QStringLiteral("Not a time in milliseconds: %1").arg(text));
}
