#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A table read from CSV as RFC 4180 writes it: UTF-8 (a leading byte order mark is
// skipped), fields separated by commas, records by CR LF or LF, a field in double quotes
// may hold commas, line breaks and doubled quotes. The first record is the header.
struct TCsvTable {
    struct TRow {
        int Line = 0; // where the record starts, counting the header as line 1
        QStringList Fields;
        // Why the row cannot be used (its field count differs from the header's, a quote
        // is left open); empty for a good row.
        QString Error;
    };
    QStringList Header;
    QList<TRow> Rows;

    // Throws TException for text that is not UTF-8, and for a missing or empty header.
    static TCsvTable Parse(const QByteArray& bytes);
};
