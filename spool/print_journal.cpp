/*
 * Keeps a log of print jobs in a single SQLite table, one row per job. The constructor opens a
 * named connection and lets PrepareFile check or create the table; the other methods find that
 * connection again by its name through a short-lived TJournalDb. Add stores a job and returns the
 * id that Update and Entry take, while Entries and Unfinished turn rows back into TJournalEntry
 * through ReadEntry. States are stored by name and times as UTC text, so the conversions here also
 * define the file format. Database errors surface as TException.
 */
#include "print_journal.h"

#include "base/exception.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <array>
#include <utility>

namespace {

// Kept in the file as SQLite's user_version, which is 0 in a new database. PrepareFile refuses a
// higher number and takes an equal one as ready. A lower one goes through the creation statements,
// whose IF NOT EXISTS leaves a present table as it is, so raising this number does not by itself
// change the columns of older journals.
constexpr int SchemaVersion = 1;

// These names are file content: after renaming one, ReadEntry would throw on rows that hold the
// old name. A new state needs an entry here, a larger array size and a place in the CHECK list of
// CreateTable, which tables made earlier do not pick up.
constexpr std::array<std::pair<TPrintJobState, const char*>, 7> StateNames{{
    {TPrintJobState::jsQueued, "queued"},
    {TPrintJobState::jsSending, "sending"},
    {TPrintJobState::jsPrinted, "printed"},
    {TPrintJobState::jsConfirmed, "confirmed"},
    {TPrintJobState::jsFailed, "failed"},
    {TPrintJobState::jsUncertain, "uncertain"},
    {TPrintJobState::jsCancelled, "cancelled"},
}};

// Every column but the picture, in the order ReadEntry takes them.
const char* const EntryColumns =
    "Id, Queued, Updated, Template, ItemKey, ItemCaption, CopiesAsked, CopiesConfirmed, Printer, "
    "PrinterAddress, Language, Profile, Bytes, State, Error, Source, ReprintOf, Reason";
// EntryColumns names 18 columns, numbered 0 to 17, so the next one selected is 18. A column added
// there moves this number and needs its own line in ReadEntry.
constexpr int PictureColumn = 18; // when selected after EntryColumns

// AUTOINCREMENT makes SQLite add its own table sqlite_sequence, which is why PrepareFile leaves
// out sqlite_ names when it looks for foreign tables.
const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS PrintJobs ("
    " Id INTEGER PRIMARY KEY AUTOINCREMENT," // never reused: a reprint names the job it repeats
    " Queued TEXT NOT NULL,"
    " Updated TEXT NOT NULL,"
    " Template TEXT NOT NULL,"
    " ItemKey TEXT NOT NULL,"
    " ItemCaption TEXT NOT NULL,"
    " CopiesAsked INTEGER NOT NULL,"
    " CopiesConfirmed INTEGER NOT NULL,"
    " Printer TEXT NOT NULL,"
    " PrinterAddress TEXT NOT NULL,"
    " Language TEXT NOT NULL,"
    " Profile TEXT NOT NULL,"
    " Bytes INTEGER NOT NULL,"
    " State TEXT NOT NULL CHECK (State IN ('queued', 'sending', 'printed', 'confirmed', "
    "'failed', 'uncertain', 'cancelled')),"
    " Error TEXT NOT NULL,"
    " Source TEXT NOT NULL,"
    " Picture BLOB,"
    " ReprintOf INTEGER," // NULL: a first print
    " Reason TEXT NOT NULL)";

// Times are stored as fixed-width UTC text, so comparing the text compares the times.
QString TimeText(const QDateTime& time) {
    // For example, 14:05:09.120 at two hours ahead of UTC is stored with the time part
    // 12:05:09.120Z.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Text that does not parse gives an invalid time rather than an exception.
QDateTime TimeFromText(const QString& text) {
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.toUTC();
}

// Text columns are NOT NULL: a null QString would bind as NULL.
QVariant Text(const QString& text) {
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

QString PrintJobStateName(TPrintJobState state) {
    for (const auto& [value, name] : StateNames)
        if (value == state)
            return QLatin1String(name);
    // A value missing from the table gives a null string. Bound to the State column it becomes
    // NULL, which the NOT NULL rule refuses, so such a job is not stored.
    return QString();
}

// The match is exact, including case: "queued" is found, "Queued" is not.
std::optional<TPrintJobState> PrintJobStateNamed(const QString& name) {
    for (const auto& [value, stateName] : StateNames)
        if (name == QLatin1String(stateName))
            return value;
    return std::nullopt;
}

QString PrintJobTitle(const TJournalEntry& entry) {
    // Trimming removes the joining space when one part is empty: "Box" with no key gives "Box",
    // not "Box ".
    return QStringList{entry.Template, entry.ItemKey}.join(QLatin1Char(' ')).trimmed();
}

// Unfinished() selects the same two states in SQL; change both together.
bool PrintJobUnfinished(TPrintJobState state) {
    return state == TPrintJobState::jsQueued || state == TPrintJobState::jsSending;
}

QString TPrintJournal::DefaultPath(const TFolders& folders) {
    return QDir(folders.AppDataPath()).filePath(QStringLiteral("PrintJournal.db"));
}

namespace {

// The connection of one journal object; every failure names the file.
class TJournalDb {
public:
    // The false keeps Qt from opening the connection as a side effect of the lookup. The handle
    // held here shares the connection, so an object of this class has to be gone before
    // removeDatabase is called for that name.
    TJournalDb(const QString& connectionName, const QString& path)
        : FDb(QSqlDatabase::database(connectionName, false)), FPath(path) {}

    [[noreturn]] void Fail(const QSqlError& error) const {
        throw TException(QStringLiteral("The print journal %1: %2")
                             .arg(QDir::toNativeSeparators(FPath), error.text()));
    }

    QSqlQuery Prepare(const QString& sql) const {
        QSqlQuery query(FDb);
        if (!query.prepare(sql))
            Fail(query.lastError());
        return query;
    }

    void Run(QSqlQuery& query) const {
        if (!query.exec())
            Fail(query.lastError());
    }

    // A statement without values, such as a PRAGMA; the first value of its first row.
    QVariant Execute(const QString& sql) const {
        QSqlQuery query(FDb);
        if (!query.exec(sql))
            Fail(query.lastError());
        // A statement that returns no row gives an invalid QVariant, which toInt() reads as 0.
        return query.next() ? query.value(0) : QVariant();
    }

    QSqlDatabase& Db() { return FDb; }

private:
    QSqlDatabase FDb;
    QString FPath;
};

// Reads by position, so the query must select EntryColumns first and stand on a row. Picture stays
// empty for the caller to fill. A NULL ReprintOf reads as 0, the value Add turns into NULL.
TJournalEntry ReadEntry(const QSqlQuery& query, const QString& path) {
    TJournalEntry entry;
    entry.Id = query.value(0).toLongLong();
    entry.Queued = TimeFromText(query.value(1).toString());
    entry.Updated = TimeFromText(query.value(2).toString());
    entry.Template = query.value(3).toString();
    entry.ItemKey = query.value(4).toString();
    entry.ItemCaption = query.value(5).toString();
    entry.CopiesAsked = query.value(6).toInt();
    entry.CopiesConfirmed = query.value(7).toInt();
    entry.Printer = query.value(8).toString();
    entry.PrinterAddress = query.value(9).toString();
    entry.Language = query.value(10).toString();
    entry.Profile = query.value(11).toString();
    entry.Bytes = query.value(12).toLongLong();
    const QString state = query.value(13).toString();
    // One row in an unknown state makes the whole call fail, so a listing is not returned with
    // that job silently left out.
    const std::optional<TPrintJobState> known = PrintJobStateNamed(state);
    if (!known)
        throw TException(
            QStringLiteral("The print journal %1 holds job %2 in an unknown state '%3'")
                .arg(QDir::toNativeSeparators(path))
                .arg(entry.Id)
                .arg(state));
    entry.State = *known;
    entry.Error = query.value(14).toString();
    entry.Source = query.value(15).toString();
    entry.ReprintOf = query.value(16).toLongLong();
    entry.Reason = query.value(17).toString();
    return entry;
}

// One matching field is enough. An empty text would match any entry, so Entries calls this only
// when there is a text to look for.
bool MatchesText(const TJournalEntry& entry, const QString& text) {
    for (const QString* field :
         {&entry.Template, &entry.ItemKey, &entry.ItemCaption, &entry.Printer, &entry.Error})
        if (field->contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

// Checks what the file holds before changing anything in it, so that a file that is not a
// journal is left as it was; then makes the table of a new journal.
void PrepareFile(const QString& connectionName, const QString& path) {
    TJournalDb db(connectionName, path);
    const QString shownPath = QDir::toNativeSeparators(path);
    // SQLite reads the file only now: a file that is not SQLite fails here.
    QSqlQuery version(db.Db());
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
        throw TException(QStringLiteral("%1 is not a print journal: %2")
                             .arg(shownPath, version.lastError().text()));
    const int fileVersion = version.value(0).toInt();
    version.finish();
    if (fileVersion > SchemaVersion)
        throw TException(
            QStringLiteral("The print journal %1 was written by a newer version").arg(shownPath));
    // In LIKE an underscore stands for any one character, so it is escaped with '!' to match the
    // literal prefix "sqlite_".
    const bool hasOtherTables =
        db.Execute(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name <> 'PrintJobs' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"))
            .toInt() > 0;
    const bool hasJobs =
        db.Execute(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                  "name = 'PrintJobs'"))
            .toInt() > 0;
    // Version 0 with other tables is some other database; version 1 without PrintJobs is a file
    // that happens to use the same number. Version 0 with no tables is a new journal and goes on.
    if ((fileVersion == 0 && hasOtherTables) || (fileVersion == SchemaVersion && !hasJobs))
        throw TException(QStringLiteral("%1 is not a print journal").arg(shownPath));

    // Each commit reaches the disk before Add or Update returns: after a power cut the
    // journal still shows every job that was sent. WAL lets a reader (the command line)
    // look while the application writes.
    db.Execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    // This setting belongs to the connection and is not saved in the file, so it has to run before
    // the early return for an existing journal. SQLite also does not let it or the switch to WAL
    // take effect inside a transaction, hence their place ahead of transaction().
    db.Execute(QStringLiteral("PRAGMA synchronous = FULL"));
    if (fileVersion == SchemaVersion)
        return;
    // Table, indexes and version number are committed together. If creation breaks off halfway,
    // the file still says version 0 and the next start makes them again.
    if (!db.Db().transaction())
        db.Fail(db.Db().lastError());
    try {
        db.Execute(QLatin1String(CreateTable));
        // Matches the sort order of Unfinished; Entries can walk it backwards for newest first.
        db.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS PrintJobsQueued ON PrintJobs "
                                  "(Queued, Id)"));
        db.Execute(
            QStringLiteral("CREATE INDEX IF NOT EXISTS PrintJobsState ON PrintJobs (State)"));
        db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        if (!db.Db().commit())
            db.Fail(db.Db().lastError());
    } catch (...) {
        db.Db().rollback();
        throw;
    }
}

} // namespace

// The object's address makes the connection name unique among journals alive at the same time, so
// several can be open at once. Qt ties a connection to the thread that created it, so the journal
// belongs on the thread that constructs it.
TPrintJournal::TPrintJournal(const QString& path)
    : FPath(path),
      FConnectionName(QStringLiteral("stikora-journal-%1").arg(quintptr(this), 0, 16)) {
    // SQLite creates a missing file but not a missing folder. mkpath also succeeds when the folder
    // is already there.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw TException(QStringLiteral("Cannot create the folder %1 of the print journal")
                             .arg(QDir::toNativeSeparators(folder)));
    try {
        {
            // This handle lives in its own block so that it is gone before the connection may be
            // removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
            db.setDatabaseName(path);
            if (!db.open())
                TJournalDb(FConnectionName, FPath).Fail(db.lastError());
        }
        PrepareFile(FConnectionName, FPath);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the connection is taken down
        // here. The temporary handle ends with this statement, leaving none in use when
        // removeDatabase runs.
        QSqlDatabase::database(FConnectionName, false).close();
        QSqlDatabase::removeDatabase(FConnectionName);
        throw;
    }
}

TPrintJournal::~TPrintJournal() {
    QSqlDatabase::database(FConnectionName, false).close();
    QSqlDatabase::removeDatabase(FConnectionName);
}

// Id, Queued and Updated of the entry are ignored: SQLite assigns the id and both times are set to
// the same current moment. The values are bound by position, so their order must follow the column
// list.
qint64 TPrintJournal::Add(const TJournalEntry& entry) {
    TJournalDb db(FConnectionName, FPath);
    QSqlQuery query = db.Prepare(QStringLiteral(
        "INSERT INTO PrintJobs (Queued, Updated, Template, ItemKey, ItemCaption, CopiesAsked, "
        "CopiesConfirmed, Printer, PrinterAddress, Language, Profile, Bytes, State, Error, Source, "
        "Picture, ReprintOf, Reason) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)"));
    const QString now = TimeText(QDateTime::currentDateTimeUtc());
    query.addBindValue(now);
    query.addBindValue(now);
    query.addBindValue(Text(entry.Template));
    query.addBindValue(Text(entry.ItemKey));
    query.addBindValue(Text(entry.ItemCaption));
    query.addBindValue(entry.CopiesAsked);
    query.addBindValue(entry.CopiesConfirmed);
    query.addBindValue(Text(entry.Printer));
    query.addBindValue(Text(entry.PrinterAddress));
    query.addBindValue(Text(entry.Language));
    query.addBindValue(Text(entry.Profile));
    query.addBindValue(entry.Bytes);
    query.addBindValue(PrintJobStateName(entry.State));
    query.addBindValue(Text(entry.Error));
    query.addBindValue(Text(entry.Source));
    // An empty picture and a ReprintOf of 0 are stored as typed NULLs.
    query.addBindValue(entry.Picture.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                               : QVariant(entry.Picture));
    query.addBindValue(entry.ReprintOf != 0 ? QVariant(entry.ReprintOf)
                                            : QVariant(QMetaType(QMetaType::LongLong)));
    query.addBindValue(Text(entry.Reason));
    db.Run(query);
    return query.lastInsertId().toLongLong();
}

// Overwrites the four given fields together, so the caller passes the current value even for those
// that did not change; an empty error clears an earlier one. Queued, the copies asked and the
// picture stay as Add stored them.
void TPrintJournal::Update(qint64 id, TPrintJobState state, int copiesConfirmed, qint64 bytes,
                           const QString& error) {
    TJournalDb db(FConnectionName, FPath);
    QSqlQuery query = db.Prepare(
        QStringLiteral("UPDATE PrintJobs SET State = ?, CopiesConfirmed = ?, Bytes = ?, Error = ?, "
                       "Updated = ? WHERE Id = ?"));
    query.addBindValue(PrintJobStateName(state));
    query.addBindValue(copiesConfirmed);
    query.addBindValue(bytes);
    query.addBindValue(Text(error));
    query.addBindValue(TimeText(QDateTime::currentDateTimeUtc()));
    query.addBindValue(id);
    db.Run(query);
    // SQLite counts a matched row even when its values stay the same, so 0 here means that the id
    // does not exist.
    if (query.numRowsAffected() != 1)
        throw TException(QStringLiteral("The print journal %1 has no job %2")
                             .arg(QDir::toNativeSeparators(FPath))
                             .arg(id));
}

std::optional<TJournalEntry> TPrintJournal::Entry(qint64 id) const {
    TJournalDb db(FConnectionName, FPath);
    QSqlQuery query = db.Prepare(QStringLiteral("SELECT %1, Picture FROM PrintJobs WHERE Id = ?")
                                     .arg(QLatin1String(EntryColumns)));
    query.addBindValue(id);
    db.Run(query);
    if (!query.next())
        return std::nullopt;
    TJournalEntry entry = ReadEntry(query, FPath);
    entry.Picture = query.value(PictureColumn).toByteArray();
    return entry;
}

// Builds the SQL and its values side by side; both must keep the same order. With Since, two
// states and a limit of 20, the query has "Queued >= ? AND State IN (?, ?)" and ends in "LIMIT ?",
// taking four values in that order.
QList<TJournalEntry> TPrintJournal::Entries(const TJournalFilter& filter) const {
    TJournalDb db(FConnectionName, FPath);
    QStringList conditions;
    QVariantList values;
    if (filter.Since) {
        if (!filter.Since->isValid())
            throw TException(QStringLiteral("Not a valid time to list print jobs since"));
        conditions << QStringLiteral("Queued >= ?");
        values << TimeText(*filter.Since);
    }
    // An empty list of states sets no condition, so jobs in any state are listed.
    if (!filter.States.isEmpty()) {
        QStringList marks;
        for (TPrintJobState state : filter.States) {
            marks << QStringLiteral("?");
            values << PrintJobStateName(state);
        }
        conditions << QStringLiteral("State IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    QString sql = QStringLiteral("SELECT %1 FROM PrintJobs").arg(QLatin1String(EntryColumns));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Jobs queued within the same millisecond are ordered by id, which keeps the listing stable.
    sql += QStringLiteral(" ORDER BY Queued DESC, Id DESC");
    // SQLite folds the case of ASCII letters only, so the text is matched here, where
    // "MÜLLER" finds "Müller"; the limit then counts the matches.
    const bool byText = !filter.Text.isEmpty();
    // With a limit of 5 and a text, LIMIT 5 would pick the five newest jobs before matching and
    // could miss older matches; the loop below counts instead.
    if (filter.Limit > 0 && !byText) {
        sql += QStringLiteral(" LIMIT ?");
        values << filter.Limit;
    }
    QSqlQuery query = db.Prepare(sql);
    // Must be set before the query runs. Qt then need not keep rows already passed, which matters
    // when a text search reads the whole table.
    query.setForwardOnly(true);
    for (const QVariant& value : std::as_const(values))
        query.addBindValue(value);
    db.Run(query);

    QList<TJournalEntry> entries;
    // The size is tested first, so no further row is fetched once the limit is reached. A limit of
    // 0 or less means no limit.
    while ((filter.Limit <= 0 || entries.size() < filter.Limit) && query.next()) {
        TJournalEntry entry = ReadEntry(query, FPath);
        if (!byText || MatchesText(entry, filter.Text))
            entries << std::move(entry);
    }
    // The loop may stop with rows left, so the read is ended explicitly before the picture queries
    // start.
    query.finish();
    if (filter.WithPictures) {
        // Read only for the jobs listed, not for every row the text was matched against.
        QSqlQuery picture =
            db.Prepare(QStringLiteral("SELECT Picture FROM PrintJobs WHERE Id = ?"));
        // One prepared statement serves all the entries; finish() releases its row before the next
        // id is bound. A job no longer in the table keeps an empty picture.
        for (TJournalEntry& entry : entries) {
            picture.addBindValue(entry.Id);
            db.Run(picture);
            if (picture.next())
                entry.Picture = picture.value(0).toByteArray();
            picture.finish();
        }
    }
    return entries;
}

// Oldest first, the reverse of Entries, and without pictures; Entry(id) fetches a job with its
// picture.
QList<TJournalEntry> TPrintJournal::Unfinished() const {
    TJournalDb db(FConnectionName, FPath);
    QSqlQuery query = db.Prepare(QStringLiteral("SELECT %1 FROM PrintJobs WHERE State IN (?, ?) "
                                                "ORDER BY Queued, Id")
                                     .arg(QLatin1String(EntryColumns)));
    query.setForwardOnly(true);
    query.addBindValue(PrintJobStateName(TPrintJobState::jsQueued));
    query.addBindValue(PrintJobStateName(TPrintJobState::jsSending));
    db.Run(query);
    QList<TJournalEntry> entries;
    while (query.next())
        entries << ReadEntry(query, FPath);
    return entries;
}
