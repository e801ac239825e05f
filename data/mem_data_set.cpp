/*
 * Keeps rows in FRows and hands out auto-increment numbers from one counter, FNextAutoInc. Bulk
 * loads convert and check the whole batch before touching the rows, then either swap them in and
 * open the set or replace the rows of an open one. Both loaded and posted records pass through
 * NoteAutoInc, which moves the counter past the numbers they hold.
 */
#include "mem_data_set.h"

#include "data/data_set_exception.h"
#include "field_value.h"

#include <limits>

std::unique_ptr<TMemDataSet> TMemDataSet::CopyOf(TDataSet& source) {
    auto copy = std::make_unique<TMemDataSet>();
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField& field = source.Fields(i);
        copy->AddField(field.FieldName(), field.DataType(), field.Size());
    }
    // Opened before the source is looked at, so a closed source still yields an open copy, with
    // fields and no records.
    copy->Open();
    if (!source.Active())
        return copy;
    std::vector<TRecord> records;
    for (source.First(); !source.Eof(); source.Next()) {
        TRecord values;
        values.reserve(std::size_t(source.FieldCount()));
        for (int i = 0; i < source.FieldCount(); ++i)
            values.push_back(source.Fields(i).Value());
        records.push_back(std::move(values));
    }
    copy->LoadRecords(std::move(records));
    copy->First();
    return copy;
}

void TMemDataSet::EmptyDataSet() {
    // A closed set has no open state to keep in step, so its rows are cleared directly.
    if (!Active()) {
        FRows.clear();
        return;
    }
    ReplaceRows({});
}

void TMemDataSet::LoadRecords(std::vector<TRecord> records) {
    for (std::size_t r = 0; r < records.size(); ++r) {
        TRecord& record = records[r];
        if (record.size() != std::size_t(FieldCount()))
            throw TDataSetException(QStringLiteral("Record %1 has %2 values for %3 fields")
                                        .arg(r + 1)
                                        .arg(record.size())
                                        .arg(FieldCount()));
        // Conversion works on the by-value argument, so a throw here leaves FRows untouched. The
        // message gains the record number, counted from 1.
        try {
            for (int i = 0; i < FieldCount(); ++i) {
                const TField& field = Fields(i);
                record[std::size_t(i)] = FieldValue::Convert(record[std::size_t(i)],
                                                             field.DataType(), field.FieldName());
            }
        } catch (const TDataSetException& e) {
            throw TDataSetException(QStringLiteral("Record %1: %2").arg(r + 1).arg(e.Message()));
        }
    }
    for (const TRecord& record : records)
        NoteAutoInc(record);
    if (!Active()) {
        // The rows must be in place before Open; the old ones are held so that a failed Open can
        // put them back.
        std::vector<TRecord> previous = std::exchange(FRows, std::move(records));
        try {
            Open();
        } catch (...) {
            // Whatever the failure, the rows are those of before; the error goes on.
            FRows = std::move(previous);
            throw;
        }
        return;
    }
    ReplaceRows(std::move(records));
}

// The counter only rises: at 5, a record holding 9 moves it to 10, while one holding 3 leaves it
// at 5.
void TMemDataSet::NoteAutoInc(const TRecord& record) {
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i).DataType() != TFieldType::ftAutoInc)
            continue;
        const QVariant& v = record[std::size_t(i)];
        // The largest value leaves the counter where it is rather than overflow it.
        if (v.isValid() && !v.isNull() && v.toLongLong() < std::numeric_limits<qint64>::max())
            FNextAutoInc = std::max(FNextAutoInc, v.toLongLong() + 1);
    }
}

void TMemDataSet::DoPost(TRecord& record, const TRecord* old) {
    // Without an old record this is an insert: a null auto-increment field takes the counter's
    // value, and NoteAutoInc below then steps the counter past it.
    if (!old)
        for (int i = 0; i < FieldCount(); ++i) {
            QVariant& v = record[std::size_t(i)];
            if (Fields(i).DataType() == TFieldType::ftAutoInc && (!v.isValid() || v.isNull()))
                v = QVariant::fromValue<qint64>(FNextAutoInc);
        }
    NoteAutoInc(record);
}
