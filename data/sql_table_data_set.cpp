/*
 * Maps record set operations to SQL on one table. Opening defines the fields from the table if
 * there are none, then reads the rows into FRows; posting runs an INSERT or UPDATE and deleting
 * runs a DELETE, with the row found by its key. Names go into the statement text quoted, since SQL
 * cannot bind them, while values are bound to placeholders. Failed statements become
 * TDataSetException carrying the driver's message.
 */
#include "sql_table_data_set.h"

#include "data/data_set_exception.h"
#include "field_value.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Identifiers are quoted so that a column called "Order" or "Item Code" still works.
QString Quoted(const QString& identifier) {
    // An inner double quote is doubled, so a"b becomes "a""b" and cannot end the identifier early.
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

[[noreturn]] void ThrowSql(const QSqlQuery& query) {
    throw TDataSetException(query.lastError().text());
}

QSqlQuery Prepare(const QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (!query.prepare(statement))
        ThrowSql(query);
    return query;
}

void Execute(QSqlQuery& query) {
    if (!query.exec())
        ThrowSql(query);
}

// Integer columns of either width or sign share the 64-bit kind. A type not listed here, text
// included, becomes a memo, which needs no declared length.
TFieldType KindOfColumn(const QSqlField& column) {
    switch (column.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
        return TFieldType::ftFloat;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    default:
        return TFieldType::ftWideMemo;
    }
}

// What the driver binds for a stored value: null stays null, everything else as stored.
QVariant Bindable(const QVariant& value) {
    return value.isValid() && !value.isNull() ? value : QVariant();
}

} // namespace

void TSqlTableDataSet::SetConnectionName(const QString& name) {
    // An open set holds rows read under the old settings, so the connection, table and key may
    // change only while it is closed.
    CheckInactive();
    FConnectionName = name;
}

void TSqlTableDataSet::SetTableName(const QString& name) {
    CheckInactive();
    FTableName = name;
}

void TSqlTableDataSet::SetKeyField(const QString& name) {
    CheckInactive();
    FKeyField = name;
}

int TSqlTableDataSet::KeyIndex() const {
    // Looked up by name at each use, so it follows the fields as they are defined now.
    return FieldByName(FKeyField).Index();
}

void TSqlTableDataSet::DefineFieldsFromTable() {
    // The false keeps Qt from opening the connection here; DoOpen has already opened it and
    // checked that it is open.
    const QSqlRecord columns = QSqlDatabase::database(FConnectionName, false).record(FTableName);
    if (columns.isEmpty())
        throw TDataSetException(QStringLiteral("Table '%1' not found").arg(FTableName));
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField column = columns.field(i);
        // The key column becomes auto-increment whatever its declared type; the name is matched
        // without regard to case.
        const bool key = column.name().compare(FKeyField, Qt::CaseInsensitive) == 0;
        AddField(column.name(), key ? TFieldType::ftAutoInc : KindOfColumn(column));
    }
}

void TSqlTableDataSet::DoOpen() {
    const QSqlDatabase db = QSqlDatabase::database(FConnectionName);
    if (!db.isOpen())
        throw TDataSetException(db.lastError().text());
    // Fields defined beforehand decide which columns are read; the table is asked only when there
    // are none.
    if (FieldCount() == 0)
        DefineFieldsFromTable();
    QStringList columns;
    for (int i = 0; i < FieldCount(); ++i)
        columns << Quoted(Fields(i).FieldName());
    // The three arguments go to a single arg call, which replaces the markers in one pass. Chained
    // calls would expand a "%2" that stood inside a column name.
    QSqlQuery query = Prepare(
        db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(columns.join(QStringLiteral(", ")), Quoted(FTableName), Quoted(FKeyField)));
    // Rows are read once from first to last, so the driver need not cache the results for moving
    // back. It must be set before the query is executed.
    query.setForwardOnly(true);
    Execute(query);
    // Rows gather in a local vector, so a read or conversion that throws halfway leaves FRows as
    // it was.
    std::vector<TRecord> rows;
    while (query.next()) {
        TRecord row(static_cast<std::size_t>(FieldCount()));
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& field = Fields(i);
            // query.value(i) matches Fields(i) because the SELECT lists the columns in field
            // order.
            row[std::size_t(i)] =
                FieldValue::Convert(query.value(i), field.DataType(), field.FieldName());
        }
        rows.push_back(std::move(row));
    }
    FRows = std::move(rows);
}

void TSqlTableDataSet::DoClose() {
    FRows.clear();
}

void TSqlTableDataSet::DoPost(TRecord& record, const TRecord* old) {
    const QSqlDatabase db = QSqlDatabase::database(FConnectionName);
    const int key = KeyIndex();
    if (!old) {
        // The database assigns the key of a new row unless one was given.
        QStringList columns, marks;
        QVariantList values;
        for (int i = 0; i < FieldCount(); ++i) {
            const QVariant& value = record[std::size_t(i)];
            // Leaving the column out lets the database choose the key. With fields ID, Name and
            // Height and a null ID, the statement names "Name" and "Height" and has two marks.
            if (i == key && (!value.isValid() || value.isNull()))
                continue;
            columns << Quoted(Fields(i).FieldName());
            marks << QStringLiteral("?");
            values << Bindable(value);
        }
        QSqlQuery insert =
            Prepare(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(Quoted(FTableName), columns.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", "))));
        for (const QVariant& value : values)
            insert.addBindValue(value);
        Execute(insert);
        // The generated key goes back into the record, so that a later update or delete can find
        // the row.
        if (!record[std::size_t(key)].isValid())
            record[std::size_t(key)] =
                FieldValue::Convert(insert.lastInsertId(), Fields(key).DataType(), FKeyField);
        return;
    }
    QStringList assignments;
    for (int i = 0; i < FieldCount(); ++i)
        assignments << Quoted(Fields(i).FieldName()) + QStringLiteral(" = ?");
    QSqlQuery update =
        Prepare(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(Quoted(FTableName), assignments.join(QStringLiteral(", ")),
                             Quoted(FKeyField)));
    // Values are bound by position: first one for each assignment in field order, then the key for
    // the WHERE clause.
    for (int i = 0; i < FieldCount(); ++i)
        update.addBindValue(Bindable(record[std::size_t(i)]));
    // The old key finds the row, because the new record may hold a changed one. Changing key 4 to
    // 7 sets "ID" = 7 where "ID" = 4.
    update.addBindValue(Bindable((*old)[std::size_t(key)]));
    Execute(update);
    // The UPDATE itself succeeds even when no row has the old key; the count is what shows that
    // the row has gone.
    if (update.numRowsAffected() != 1)
        throw TDataSetException(
            QStringLiteral("The record was changed or deleted by someone else"));
}

void TSqlTableDataSet::DoDelete(const TRecord& record) {
    QSqlQuery remove = Prepare(
        QSqlDatabase::database(FConnectionName),
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quoted(FTableName), Quoted(FKeyField)));
    // Only the key is compared, so a row whose other columns have changed in the meantime is still
    // deleted.
    remove.addBindValue(Bindable(record[std::size_t(KeyIndex())]));
    Execute(remove);
}
