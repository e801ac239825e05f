#pragma once

#include "data_set.h"

#include <memory>

// A record set that keeps its records in memory. They survive Close and Open; fields
// can be added to a closed set that holds records (the new column is null).
class TMemDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TMemDataSet(QObject* parent = nullptr) : TDataSet(parent) {}

    // Removes every record and keeps the fields.
    void EmptyDataSet();
    // Replaces every record at once, opening the set when closed. Each record holds one
    // value per field in field order; values are converted to their field's kind. A value
    // that does not fit fails with the record number, and nothing changes.
    void LoadRecords(std::vector<TRecord> records);
    // A copy of `source`'s fields and records, open; `source`'s cursor is moved. For
    // keeping an answer that its owner will overwrite.
    static std::unique_ptr<TMemDataSet> CopyOf(TDataSet& source);

protected:
    void DoPost(TRecord& record, const TRecord* old) override;

private:
    void NoteAutoInc(const TRecord& record);

    qint64 FNextAutoInc = 1;
};
