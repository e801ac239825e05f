/*
 * Turns CSV bytes into a header and rows, one record at a time. Parse decodes the text and calls
 * ReadRecord until it is used up; position and line number go by reference, so each call continues
 * where the last one stopped. Bad encoding or a bad header throws, while a bad row is kept with
 * its line and a reason, so one mismatched row does not stop the reading of those after it.
 */
#include "csv_table.h"

#include "base/exception.h"

#include <QStringDecoder>

namespace {

// One record from `at`: its fields and where the next one starts. Line counts the line
// breaks passed, quoted ones included.
struct TRecord {
    QStringList Fields;
    bool OpenQuote = false;
    bool StrayQuote = false;
};

TRecord ReadRecord(const QString& text, qsizetype& at, int& line) {
    TRecord record;
    QString field;
    bool quoted = false;    // inside quotes
    bool wasQuoted = false; // this field started with a quote
    const qsizetype size = text.size();
    while (at < size) {
        const QChar c = text[at];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Looked for before the closing quote, so that "a""b" reads as a"b instead of
                // ending after the a.
                if (at + 1 < size && text[at + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    at += 2;
                    continue;
                }
                quoted = false;
                ++at;
                continue;
            }
            // CR LF inside quotes counts once, at its LF, and both characters stay in the field.
            if (c == QLatin1Char('\n'))
                ++line;
            field += c;
            ++at;
            continue;
        }
        if (c == QLatin1Char(',')) {
            record.Fields << field;
            field.clear();
            wasQuoted = false;
            ++at;
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) { // CR LF ends it once
            at += c == QLatin1Char('\r') && at + 1 < size && text[at + 1] == QLatin1Char('\n') ? 2
                                                                                               : 1;
            ++line;
            record.Fields << field;
            return record;
        }
        if (c == QLatin1Char('"')) {
            if (field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
                ++at;
                continue;
            }
            record.StrayQuote = true; // a quote inside an unquoted field, or after a closing one
        }
        field += c;
        ++at;
    }
    record.OpenQuote = quoted;
    // The last record needs no line break; text ending in "a," still gives two fields, the second
    // empty.
    record.Fields << field;
    return record;
}

} // namespace

TCsvTable TCsvTable::Parse(const QByteArray& bytes) {
    // Stateless makes a UTF-8 sequence cut off at the end of the bytes an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw TException(QStringLiteral("The CSV file is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    TCsvTable table;
    qsizetype at = 0;
    int line = 1;
    const TRecord header = ReadRecord(text, at, line);
    table.Header = header.Fields;
    for (QString& name : table.Header)
        name = name.trimmed();
    // Empty input ends here as well: ReadRecord returns one empty field for it, which counts as an
    // empty name.
    if (header.OpenQuote || table.Header.contains(QString()))
        throw TException(QStringLiteral("The CSV file needs a header row of field names"));
    while (at < text.size()) {
        TRow row;
        // Taken before the read moves it on: a record starting at 2 with one quoted line break
        // puts the next at 4.
        row.Line = line;
        const TRecord record = ReadRecord(text, at, line);
        // A blank line holds no label.
        if (record.Fields.size() == 1 && record.Fields.first().isEmpty() && !record.OpenQuote)
            continue;
        row.Fields = record.Fields;
        // The open quote is tested first, since it swallows later commas and records and so
        // usually upsets the field count too.
        if (record.OpenQuote)
            row.Error = QStringLiteral("a quoted field is not closed");
        else if (record.StrayQuote)
            row.Error = QStringLiteral("a quote inside a field that is not quoted");
        else if (row.Fields.size() != table.Header.size())
            row.Error = QStringLiteral("%1 fields where the header has %2")
                            .arg(row.Fields.size())
                            .arg(table.Header.size());
        table.Rows << row;
    }
    return table;
}
