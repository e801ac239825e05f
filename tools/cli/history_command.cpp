// stikora-cli history: the print journal as JSON lines.

#include "command.h"
#include "option_values.h"

#include "base/exception.h"
#include "spool/print_journal.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <utility>

namespace {

// Walks the enum by number, so the states must stay consecutive, with jsQueued first and
// jsCancelled last. Both the help of --state and its error message take their names from here.
QStringList StateNames() {
    QStringList names;
    for (int state = int(TPrintJobState::jsQueued); state <= int(TPrintJobState::jsCancelled);
         ++state)
        names << PrintJobStateName(TPrintJobState(state));
    return names;
}

// An ISO-8601 date (its first moment) or date-time; local time unless it names a zone.
QDateTime SinceOption(const QString& text) {
    // Ten characters is the length of a plain date such as 2024-05-01. startOfDay gives the first
    // moment that exists on that day, also where a clock change skips midnight.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date.startOfDay(Qt::LocalTime);
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Only longer texts count as a date-time, so ten characters that are no valid date go on to
    // the error below.
    if (text.size() > 10 && time.isValid())
        return time;
    throw TException(QStringLiteral("--since: '%1' is not an ISO-8601 date or date-time, such as "
                                    "2024-05-01, 2024-05-01T14:30 or 2024-05-01T12:30:00Z")
                         .arg(text));
}

// --state may be given again and again, or hold names separated by commas.
QList<TPrintJobState> StatesOption(const QStringList& values) {
    // Stays empty when the option is left out. Names are gathered in the order given and once
    // each: "a,b" followed by "b" gives a, b.
    QList<TPrintJobState> states;
    for (const QString& value : values)
        for (const QString& name : value.split(QLatin1Char(','))) {
            const std::optional<TPrintJobState> state = PrintJobStateNamed(name.trimmed());
            if (!state)
                throw TException(QStringLiteral("--state: '%1' is not a state; the states are %2")
                                     .arg(name, WordChoices(StateNames())));
            if (!states.contains(*state))
                states << *state;
        }
    return states;
}

// One value as JSON text: the array's brackets taken off.
QByteArray JsonText(const QJsonValue& value) {
    // A QJsonDocument holds an array or an object, not a bare value, so the value is wrapped in an
    // array first: ["x"] is 5 bytes, and the middle 3 are "x". Qt does the escaping, so a line
    // break in an error text becomes \n and the object stays on one line.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Always UTC with milliseconds, whatever zone the entry's time is in; an invalid time gives an
// empty string.
QString TimeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The keys in the order a reader expects them, which a QJsonObject would sort.
QByteArray JsonLine(const TJournalEntry& entry) {
    // The order here is the order of the output, and the help text of History names the same keys,
    // so a change belongs in both places. An entry whose ReprintOf is 0 is a first print and gets
    // null instead of a number.
    const std::pair<const char*, QJsonValue> members[] = {
        {"id", entry.Id},
        {"queued", TimeText(entry.Queued)},
        {"updated", TimeText(entry.Updated)},
        {"template", entry.Template},
        {"item_key", entry.ItemKey},
        {"item_caption", entry.ItemCaption},
        {"copies_asked", entry.CopiesAsked},
        {"copies_confirmed", entry.CopiesConfirmed},
        {"printer", entry.Printer},
        {"printer_address", entry.PrinterAddress},
        {"language", entry.Language},
        {"profile", entry.Profile},
        {"bytes", entry.Bytes},
        {"state", PrintJobStateName(entry.State)},
        {"error", entry.Error},
        {"source", entry.Source},
        {"reprint_of", entry.ReprintOf != 0 ? QJsonValue(entry.ReprintOf) : QJsonValue()},
        {"reason", entry.Reason},
    };
    QByteArray line = "{";
    for (const auto& [key, value] : members) {
        // The line starts as a single brace, so it is longer than 1 from the second member on, and
        // only then is a comma due.
        if (line.size() > 1)
            line += ',';
        // Keys are written as they stand, without escaping, so they must be plain words.
        line += '"';
        line += key;
        line += "\":";
        line += JsonText(value);
    }
    line += "}\n";
    return line;
}

} // namespace

// Reads the options into a TJournalFilter, lets the journal select the entries and writes each as
// one line. A wrong option value throws a TException, which main turns into a message and exit
// status 1.
int History(const QStringList& arguments) {
    TCommand command(
        QStringLiteral("history"),
        QStringLiteral("Prints the print journal, newest job first, one JSON object per line "
                       "with the keys id, queued, updated (UTC), template, item_key, "
                       "item_caption, copies_asked, copies_confirmed, printer, "
                       "printer_address, language, profile, bytes, state, error, source, "
                       "reprint_of (null for a first print) and reason. Nothing is printed "
                       "while the journal does not exist."));
    QCommandLineParser& p = command.Parser();
    AddJournalOption(p);
    p.addOption({QStringLiteral("since"),
                 QStringLiteral("Only jobs queued at or after WHEN: an ISO-8601 date or "
                                "date-time, in local time unless it names a zone."),
                 QStringLiteral("when")});
    p.addOption({QStringLiteral("state"),
                 QStringLiteral("Only jobs in this state: %1. May be given again, or hold "
                                "names separated by commas.")
                     .arg(WordChoices(StateNames())),
                 QStringLiteral("name")});
    p.addOption({QStringLiteral("text"),
                 QStringLiteral("Only jobs whose template, item key, caption, printer or error "
                                "holds this text, in any case."),
                 QStringLiteral("text")});
    p.addOption({QStringLiteral("limit"), QStringLiteral("At most N jobs, the newest."),
                 QStringLiteral("n")});
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;

    TJournalFilter filter;
    if (p.isSet(QStringLiteral("since")))
        filter.Since = SinceOption(p.value(QStringLiteral("since")));
    // Needs no isSet test: without the option the value list is empty, and so is the list of
    // states.
    filter.States = StatesOption(p.values(QStringLiteral("state")));
    filter.Text = p.value(QStringLiteral("text"));
    if (p.isSet(QStringLiteral("limit")))
        filter.Limit = WholeNumberOption(p, QStringLiteral("limit"), 1);

    // Asked for after the filter is complete, so a wrong --since, --state or --limit is reported
    // even when there is no journal.
    const QString path = JournalPath(p);
    // Nothing printed yet; a read does not make the file.
    if (!QFileInfo::exists(path))
        return 0;
    const TPrintJournal journal(path);
    // Gathered first and written in one go, so an error while reading the entries leaves standard
    // output empty.
    QByteArray lines;
    for (const TJournalEntry& entry : journal.Entries(filter))
        lines += JsonLine(entry);
    WriteStandardOutput(lines);
    return 0;
}
