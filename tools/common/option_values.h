#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <limits>
#include <optional>

// Option values of the tools, each kind checked by one rule. The readers throw a
// TException whose message names the option and the value.

// `text` as a whole number from `min` to `max`; nothing for anything else.
std::optional<qint64> WholeNumberIn(QStringView text, qint64 min, qint64 max);

// The value of --`name` as a whole number from `min` to `max`. The message says the
// bounds that are not those of an int: "--copies: 'x' is not a whole number of 1 or more".
int WholeNumberOption(const QCommandLineParser& parser, const QString& name,
                      int min = std::numeric_limits<int>::min(),
                      int max = std::numeric_limits<int>::max());
// The same words for a help text: "0 to 4", "1 or more", empty for any int.
QString WholeNumberRange(int min, int max = std::numeric_limits<int>::max());

// The index in `words` of the value of --`name`: "--feed must be none, line, form or gap"
// for anything else.
int WordOption(const QCommandLineParser& parser, const QString& name, const QStringList& words);
// The same words for a help text: "none, line, form or gap".
QString WordChoices(const QStringList& words);

// --port of a server: "TCP port to listen on, 0 to 65535; 0 picks a free one (default N)."
QCommandLineOption PortOption(quint16 defaultPort);
// A TCP port, 0 to 65535 (0: the system picks a free one): "Not a port number: x".
quint16 PortNumber(const QString& text);
// A quiet time of 0 ms or more: "Not a time in milliseconds: x".
int Milliseconds(const QString& text);
