/*
 * Keeps the items and label templates of the back-office in one SQLite file, over a Qt SQL
 * connection that each store object owns. The constructor opens the file and counts its schema
 * entries: none means the tables are created and seeded, otherwise the expected tables and item
 * columns must be there. Searching and reading build records straight from query rows. Seeding and
 * replacing both write through InsertTemplates(), which relies on the transaction its caller has
 * opened. Errors go through Fail(), which throws, and the catch blocks undo what was begun before
 * passing the exception on.
 */
#include "backoffice_store.h"

#include "backoffice_exception.h"
#include "demo_data.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// CreateAndSeed() runs these one per exec(), because the SQLite driver takes a single statement at
// a time.
const char* const Schema[] = {
    "CREATE TABLE Items (No TEXT PRIMARY KEY NOT NULL, Description TEXT, Price TEXT, "
    "Barcode TEXT, Unit TEXT)",
    // Without AUTOINCREMENT: after a replace the IDs start at 1 again.
    "CREATE TABLE Templates (ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(50), "
    "Height DOUBLE, Width DOUBLE, FontSize INTEGER, DataFields TEXT, Image BLOB)",
};

// "%", "_" and the escape character itself match literally.
QString LikeLiteral(const QString& text) {
    QString escaped = text;
    // The backslash has to be doubled first: done later, it would also double the ones added for
    // "%" and "_". As it stands, "5%_a" becomes "5\%\_a".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped;
}

// Qt keeps connections in a process-wide table by name, and adding one under a used name replaces
// the old one. The counter keeps several stores in one process apart; relaxed order is enough
// because only uniqueness matters.
QString UniqueConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("stikora-backoffice-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TBackOfficeStore::TBackOfficeStore(const QString& path) : FConnectionName(UniqueConnectionName()) {
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    FDb.setDatabaseName(path);
    // The destructor does not run for an object whose constructor throws, so the catch block has
    // to remove the connection itself.
    try {
        if (!FDb.isValid())
            Fail(QStringLiteral("The SQLite driver is missing"), QString());
        if (!FDb.open())
            Fail(QStringLiteral("Cannot open %1").arg(path), FDb.lastError().text());
        // A file that is not SQLite only shows itself at the first read.
        QSqlQuery probe(FDb);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next())
            Fail(QStringLiteral("Cannot read %1").arg(path), probe.lastError().text());
        // SQLite creates a missing file on open and takes a zero-length one as an empty database,
        // so both count 0 here. Views, indexes and triggers are counted too: a file holding only
        // those goes to CheckTables() and is refused.
        if (probe.value(0).toInt() == 0)
            CreateAndSeed();
        else
            CheckTables();
    } catch (...) {
        FDb.close();
        // The order matters: removeDatabase() expects no handle or query to be using the
        // connection, so the member is reset first. The probe query is already gone, destroyed
        // when the exception left the try block.
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        throw;
    }
}

TBackOfficeStore::~TBackOfficeStore() {
    FDb.close();
    // Drops the last handle before the name is removed, or Qt warns that the connection is still
    // in use.
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnectionName);
}

// Callers pass the driver's error text as an argument, so it is read before a catch block closes
// or rolls back the connection. An empty cause leaves out the colon.
void TBackOfficeStore::Fail(const QString& what, const QString& cause) const {
    throw TBackOfficeException(cause.isEmpty() ? what : what + QStringLiteral(": ") + cause);
}

void TBackOfficeStore::CreateAndSeed() {
    if (!FDb.transaction())
        Fail(QStringLiteral("Cannot start a transaction"), FDb.lastError().text());
    // SQLite rolls back CREATE TABLE like any other change, so a failure at any step leaves the
    // file without tables and the next start can seed it again.
    try {
        QSqlQuery query(FDb);
        for (const char* statement : Schema) {
            if (!query.exec(QLatin1String(statement)))
                Fail(QStringLiteral("Cannot create the tables"), query.lastError().text());
        }
        // Prepared only after the tables exist, since SQLite checks a statement against the schema
        // when it is prepared.
        if (!query.prepare(QStringLiteral("INSERT INTO Items (No, Description, Price, Barcode, "
                                          "Unit) VALUES (?, ?, ?, ?, ?)")))
            Fail(QStringLiteral("Cannot add the demo items"), query.lastError().text());
        for (const TItemRecord& item : TDemoData::Items()) {
            // Values are bound by position, so Values() must give them in the column order of the
            // INSERT. Each exec() starts the positions again, which lets one prepared statement
            // serve every item.
            for (const QString& value : item.Values())
                query.addBindValue(value);
            if (!query.exec())
                Fail(QStringLiteral("Cannot add the demo items"), query.lastError().text());
        }
        InsertTemplates(TDemoData::Templates());
        if (!FDb.commit())
            Fail(QStringLiteral("Cannot save the new database"), FDb.lastError().text());
    } catch (...) {
        FDb.rollback();
        throw;
    }
    // Reached only after the commit, so WasCreated() stays false for a file that already had its
    // tables.
    FCreated = true;
}

void TBackOfficeStore::CheckTables() {
    const QStringList tables = FDb.tables();
    for (const QString& table : {QStringLiteral("Items"), QStringLiteral("Templates")}) {
        if (!tables.contains(table))
            Fail(QStringLiteral("%1 is not a back-office database (no %2 table)")
                     .arg(FDb.databaseName(), table),
                 QString());
    }
    const QSqlRecord items = FDb.record(QStringLiteral("Items"));
    for (const QString& field : TItemRecord::FieldNames()) {
        // QSqlRecord::indexOf() ignores case, while the table names above must match exactly.
        if (items.indexOf(field) < 0)
            Fail(QStringLiteral("%1 is not a back-office database (Items has no %2 column)")
                     .arg(FDb.databaseName(), field),
                 QString());
    }
}

// Conditions are joined with AND, and the columns within one condition with OR. A condition on No
// and Barcode with the text "5%" becomes two LIKE tests in one pair of brackets, with "5\%" bound
// twice.
QList<TItemRecord> TBackOfficeStore::FindItems(const TItemSearch& search, int limit) {
    // Column names come from TItemRecord::FieldNames(); every text is a bound value.
    QString sql = QStringLiteral("SELECT No, Description, Price, Barcode, Unit FROM Items");
    QStringList conditions;
    QStringList values;
    for (const TItemSearch::TCondition& condition : search.Conditions()) {
        QStringList alternatives;
        for (const QString& column : condition.Columns) {
            alternatives << QStringLiteral("%1 LIKE '%' || ? || '%' ESCAPE '\\'").arg(column);
            // One value for each placeholder, added in the same order as the SQL text, because
            // binding is by position.
            values << LikeLiteral(condition.Text);
        }
        conditions << QLatin1Char('(') + alternatives.join(QLatin1String(" OR ")) +
                          QLatin1Char(')');
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    // No is a text column, so the order is that of text: "100010" comes before "99".
    sql += QStringLiteral(" ORDER BY No LIMIT ?");

    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        Fail(QStringLiteral("Cannot search the items"), query.lastError().text());
    for (const QString& value : values)
        query.addBindValue(value);
    // The LIMIT placeholder is the last in the statement, so its value must be bound after the
    // search texts. SQLite reads a negative limit as no limit.
    query.addBindValue(search.IsEmpty() ? 1 : limit);
    if (!query.exec())
        Fail(QStringLiteral("Cannot search the items"), query.lastError().text());

    QList<TItemRecord> items;
    while (query.next()) {
        // The values follow the column order of the SELECT; a NULL column becomes an empty string.
        items.append({query.value(0).toString(), query.value(1).toString(),
                      query.value(2).toString(), query.value(3).toString(),
                      query.value(4).toString()});
    }
    return items;
}

QList<TTemplateRecord> TBackOfficeStore::Templates() {
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID, Name, Height, Width, FontSize, DataFields, Image "
                                   "FROM Templates ORDER BY ID")))
        Fail(QStringLiteral("Cannot read the templates"), query.lastError().text());
    QList<TTemplateRecord> templates;
    while (query.next()) {
        TTemplateRecord record;
        record.Id = query.value(0).toLongLong();
        record.Name = query.value(1).toString();
        record.Height = query.value(2).toDouble();
        record.Width = query.value(3).toDouble();
        record.FontSize = query.value(4).toInt();
        record.DataFields = query.value(5).toString();
        // NULL and an empty image both read as an empty byte array, so this flag carries the
        // difference.
        record.HasImage = !query.value(6).isNull();
        record.Image = query.value(6).toByteArray();
        templates << record;
    }
    return templates;
}

// Readers see either the old set or the new one, since the delete and the inserts are committed
// together. An empty list leaves the table empty.
void TBackOfficeStore::ReplaceTemplates(const QList<TTemplateRecord>& templates) {
    if (!FDb.transaction())
        Fail(QStringLiteral("Cannot start a transaction"), FDb.lastError().text());
    try {
        QSqlQuery query(FDb);
        if (!query.exec(QStringLiteral("DELETE FROM Templates")))
            Fail(QStringLiteral("Cannot replace the templates"), query.lastError().text());
        InsertTemplates(templates);
        if (!FDb.commit())
            Fail(QStringLiteral("Cannot save the templates"), FDb.lastError().text());
    } catch (...) {
        FDb.rollback();
        throw;
    }
}

// Opens no transaction of its own: called outside one, a failure halfway would leave the earlier
// rows in place. The Id of a record is not written; SQLite assigns it, so list order decides the
// IDs.
void TBackOfficeStore::InsertTemplates(const QList<TTemplateRecord>& templates) {
    QSqlQuery query(FDb);
    if (!query.prepare(QStringLiteral("INSERT INTO Templates (Name, Height, Width, FontSize, "
                                      "DataFields, Image) VALUES (?, ?, ?, ?, ?, ?)")))
        Fail(QStringLiteral("Cannot add the templates"), query.lastError().text());
    for (const TTemplateRecord& record : templates) {
        query.addBindValue(record.Name);
        query.addBindValue(record.Height);
        query.addBindValue(record.Width);
        query.addBindValue(record.FontSize);
        query.addBindValue(record.DataFields);
        // A typed null stores NULL, which Templates() reads back as HasImage false.
        query.addBindValue(record.HasImage ? QVariant(record.Image)
                                           : QVariant(QMetaType::fromType<QByteArray>()));
        if (!query.exec())
            Fail(QStringLiteral("Cannot add the templates"), query.lastError().text());
    }
}
