#pragma once

#include "data_set.h"

#include <QString>

// A record set over one table of an SQL database (SQLite through Qt SQL). Opening reads
// every row in key order; posting and deleting go straight to the table through bound
// statements, so the database and the records never disagree. A new row's key is the
// one the database assigns.
//
// The fields are those defined before opening (their names are the column names), or,
// when none are defined, the table's columns with kinds taken from their declared types.
class TSqlTableDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TSqlTableDataSet(QObject* parent = nullptr) : TDataSet(parent) {}

    // Changed only while closed.
    const QString& ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString& name);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name);
    // The primary key column: rows are read in its order and found by it.
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& name);

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoPost(TRecord& record, const TRecord* old) override;
    void DoDelete(const TRecord& record) override;

private:
    void DefineFieldsFromTable();
    int KeyIndex() const;

    QString FConnectionName;
    QString FTableName;
    QString FKeyField = QStringLiteral("ID");
};
