// The print journal on real SQLite files in a temporary folder.

#include "spool/print_journal.h"

#include "base/exception.h"
#include "platform/fixed_folders.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// Makes the file at the path it is given.
using TMakeFile = std::function<void(const QString&)>;
// QTest stores the cells of a data table by meta type, so the filter and the function below need
// this declaration for addColumn and QFETCH. The macro specialises a Qt template and has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TJournalFilter)
Q_DECLARE_METATYPE(TMakeFile)

namespace {

using TIds = QList<qint64>;

// Runs `sql` with `values` on the file through a connection of its own, as another program
// would; the first value of the first row.
QVariant RunOnFile(const QString& path, const QString& sql, const QVariantList& values = {}) {
    // One fixed name is enough because the connection is removed again before the function
    // returns. Two calls must not overlap, since addDatabase replaces a connection of the same
    // name.
    const QString name = QStringLiteral("test-print-journal-file");
    QVariant result;
    {
        // The inner block destroys the query and the database handle before removeDatabase runs;
        // Qt warns that the connection is still in use if either is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // QVERIFY returns without a value and so can't be used in a function that returns one. A
        // failure here ends the whole test program instead.
        if (!db.open())
            qFatal("open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.prepare(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        // A statement without rows, such as an UPDATE, leaves the result an invalid QVariant.
        if (query.next())
            result = query.value(0);
        // Ends the statement, so that it holds no lock on the file when the connection closes.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Add gives every job the time it is called; a test sets the time it needs.
void SetQueued(const QString& path, qint64 id, const QString& utc) {
    // The values are bound in the order of the question marks. The time is stored as the text
    // given, and an unknown id changes no row and raises no error.
    RunOnFile(path, QStringLiteral("UPDATE PrintJobs SET Queued = ? WHERE Id = ?"), {utc, id});
}

// A complete job with fixed texts. The key also ends the caption, so key "1" gives "Item 1", and a
// text filter of "item" finds such jobs. Copies, bytes, error and picture keep their defaults.
TJournalEntry Job(const QString& itemKey, TPrintJobState state = TPrintJobState::jsQueued) {
    TJournalEntry entry;
    entry.Template = QStringLiteral("Shelf label");
    entry.ItemKey = itemKey;
    entry.ItemCaption = QStringLiteral("Item ") + itemKey;
    entry.Printer = QStringLiteral("Counter");
    entry.PrinterAddress = QStringLiteral("tcp://127.0.0.1:9100");
    entry.Language = QStringLiteral("tspl");
    entry.Profile = QStringLiteral("58x40");
    entry.State = state;
    entry.Source = QStringLiteral("app");
    return entry;
}

// Keeps the order of the list, so comparing the ids checks the sorting together with the
// selection.
TIds IdsOf(const QList<TJournalEntry>& entries) {
    TIds ids;
    for (const TJournalEntry& entry : entries)
        ids << entry.Id;
    return ids;
}

// The text needs its zone, "Z" or an offset such as "+02:00"; without one Qt would read it as
// local time. Comparing two QDateTime values compares the moments, whatever zone they were written
// in.
QDateTime Utc(const char* text) {
    return QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
}

// Returns a null string when nothing is thrown, so a refusal that fails to happen shows up as a
// message without the expected words. Exceptions of other types pass through to the caller.
QString MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const TException& e) {
        return e.Message();
    }
    return QString();
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves out the id and both times, which the journal sets itself, and the picture, which lists
// carry on request. A failing QCOMPARE returns from this helper alone: the test is marked as
// failed, but its caller runs on.
void CompareFields(const TJournalEntry& actual, const TJournalEntry& expected) {
    QCOMPARE(actual.Template, expected.Template);
    QCOMPARE(actual.ItemKey, expected.ItemKey);
    QCOMPARE(actual.ItemCaption, expected.ItemCaption);
    QCOMPARE(actual.CopiesAsked, expected.CopiesAsked);
    QCOMPARE(actual.CopiesConfirmed, expected.CopiesConfirmed);
    QCOMPARE(actual.Printer, expected.Printer);
    QCOMPARE(actual.PrinterAddress, expected.PrinterAddress);
    QCOMPARE(actual.Language, expected.Language);
    QCOMPARE(actual.Profile, expected.Profile);
    QCOMPARE(actual.Bytes, expected.Bytes);
    // States are compared by name, so that a failure prints a readable word.
    QCOMPARE(PrintJobStateName(actual.State), PrintJobStateName(expected.State));
    QCOMPARE(actual.Error, expected.Error);
    QCOMPARE(actual.Source, expected.Source);
    QCOMPARE(actual.ReprintOf, expected.ReprintOf);
    QCOMPARE(actual.Reason, expected.Reason);
}

} // namespace

// QTest calls init before and cleanup after each test function, and again for each row of a
// function that has a _data slot. No test can rely on files left by another.
class TestPrintJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void stateNamesReadBack();
    void theDefaultFileIsInTheDataFolder();
    void everyFieldComesBack();
    void updateMovesTheJobAndSurvivesReopening();
    void updateOfAnUnknownJobIsRefused();
    void anotherConnectionSeesEachWriteAtOnce();
    void aFailedWriteSaysWhy();
    void entriesAreFiltered_data();
    void entriesAreFiltered();
    void picturesOnlyWhenAsked();
    void unfinishedJobsOldestFirst();
    void filesThatAreNoJournalAreRefused_data();
    void filesThatAreNoJournalAreRefused();

private:
    // Usable between init and cleanup, while the folder exists. The file itself is absent until a
    // test makes it or opens a journal on it.
    QString JournalPath() const { return FDir->filePath(QStringLiteral("PrintJournal.db")); }

    // Owns the folder; resetting the pointer deletes it with the files inside.
    std::unique_ptr<QTemporaryDir> FDir;
};

// A new folder means a new database, whose ids start at 1. The expected id lists below depend on
// that.
void TestPrintJournal::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// Runs after the test function has returned, even early on a failed check, so its local journals
// are already destroyed when the folder goes and the connections are listed.
void TestPrintJournal::cleanup() {
    FDir.reset();
    // Every journal took its connection away with it.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

void TestPrintJournal::stateNamesReadBack() {
    const QStringList names{"queued", "sending",   "printed",  "confirmed",
                            "failed", "uncertain", "cancelled"};
    QStringList unfinished;
    // Each name goes to a state and back to the same name. The optional has to be checked before
    // it is read.
    for (const QString& name : names) {
        const std::optional<TPrintJobState> state = PrintJobStateNamed(name);
        QVERIFY2(state, qPrintable(name));
        QCOMPARE(PrintJobStateName(*state), name);
        if (PrintJobUnfinished(*state))
            unfinished << name;
    }
    // The inner parentheses keep the macro from splitting its arguments at the comma within the
    // braces.
    QCOMPARE(unfinished, (QStringList{"queued", "sending"}));
    // Names are matched with their case, and a null string names no state.
    QVERIFY(!PrintJobStateNamed(QStringLiteral("Queued")));
    QVERIFY(!PrintJobStateNamed(QString()));
}

void TestPrintJournal::theDefaultFileIsInTheDataFolder() {
    const TFixedFolders folders(FDir->path());
    const QString path = TPrintJournal::DefaultPath(folders);
    QCOMPARE(path, QDir(folders.AppDataPath()).filePath(QStringLiteral("PrintJournal.db")));
    // The data folder does not exist yet: the journal makes it.
    QVERIFY(!QFileInfo::exists(folders.AppDataPath()));
    // Opening is enough to create both the folder and the file; no job is added before the check.
    TPrintJournal journal(path);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(journal.Path(), path);
}

void TestPrintJournal::everyFieldComesBack() {
    TJournalEntry entry;
    // Quotes, umlauts, a dash and Hebrew letters would show both a broken statement and a lost
    // encoding.
    entry.Template = QStringLiteral("Preis \"groß\"");
    entry.ItemKey = QStringLiteral("342015");
    entry.ItemCaption = QStringLiteral("Rose 'Red Naomi' – שושנה");
    entry.CopiesAsked = 3;
    entry.CopiesConfirmed = 2;
    entry.Printer = QStringLiteral("Back room");
    entry.PrinterAddress = QStringLiteral("00:11:22:33:44:55");
    entry.Language = QStringLiteral("cpcl");
    entry.Profile = QStringLiteral("custom:8,48,30,gap,2");
    entry.Bytes = 5'000'000'000; // beyond 32 bits
    entry.State = TPrintJobState::jsUncertain;
    entry.Error = QStringLiteral("Connection Error: the link broke");
    entry.Source = QStringLiteral("cli");
    // The length is given because the data holds zero bytes: read as a C string it would end after
    // 8 of its 11 bytes.
    entry.Picture = QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    // No job 7 exists in this new file; the number is stored as given, without a look for the job
    // it names.
    entry.ReprintOf = 7;
    entry.Reason = QStringLiteral("torn on the roll");
    entry.Queued = Utc("2001-01-01T00:00:00.000Z"); // given by Add, not by the caller
    entry.Id = 99;

    // Neither of the two folder levels exists yet.
    const QString path = FDir->filePath(QStringLiteral("new/folder/PrintJournal.db"));
    // Taken before Add, and its partner after it, so that the stored time can be checked without
    // knowing it exactly.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    qint64 id = 0;
    {
        // The block closes the first journal, so what is compared below has been read from the
        // file by another object.
        TPrintJournal journal(path);
        id = journal.Add(entry);
        QVERIFY(id > 0);
        QVERIFY(id != 99);
    }
    const QDateTime after = QDateTime::currentDateTimeUtc();

    TPrintJournal reopened(path);
    const std::optional<TJournalEntry> stored = reopened.Entry(id);
    QVERIFY(stored);
    QCOMPARE(stored->Id, id);
    CompareFields(*stored, entry);
    QCOMPARE(stored->Picture, entry.Picture);
    // Equal moments compare equal in different zones, so the zone needs a check of its own.
    QCOMPARE(stored->Queued.timeSpec(), Qt::UTC);
    // Both ends are included, as everything may happen within one millisecond.
    QVERIFY(stored->Queued >= before && stored->Queued <= after);
    // Add gives both times the same value.
    QCOMPARE(stored->Updated, stored->Queued);
    // Asking for an unknown id gives an empty optional, while Update on one throws.
    QVERIFY(!reopened.Entry(id + 1));

    // A first print: no job it repeats, nothing left out turns into text "0" or null text.
    TJournalEntry first;
    const qint64 firstId = reopened.Add(first);
    const std::optional<TJournalEntry> plain = reopened.Entry(firstId);
    QVERIFY(plain);
    // Compares against the defaults of a new entry: whatever the caller left unset must come back
    // unset.
    CompareFields(*plain, first);
    QVERIFY(plain->Picture.isEmpty());
}

void TestPrintJournal::updateMovesTheJobAndSurvivesReopening() {
    qint64 id = 0;
    {
        TPrintJournal journal(JournalPath());
        TJournalEntry entry = Job(QStringLiteral("1"));
        entry.CopiesAsked = 4;
        id = journal.Add(entry);
        // After the state come the confirmed copies, the bytes and the error. The next call
        // replaces all of them, so the job ends with 1 copy and 1234 bytes, while the 4 copies
        // asked for stay.
        journal.Update(id, TPrintJobState::jsSending, 0, 0, QString());
        journal.Update(id, TPrintJobState::jsUncertain, 1, 1234,
                       QStringLiteral("Connection Error: reset"));
    }
    TPrintJournal reopened(JournalPath());
    const std::optional<TJournalEntry> entry = reopened.Entry(id);
    QVERIFY(entry);
    QCOMPARE(PrintJobStateName(entry->State), QStringLiteral("uncertain"));
    QCOMPARE(entry->CopiesAsked, 4);
    QCOMPARE(entry->CopiesConfirmed, 1);
    QCOMPARE(entry->Bytes, qint64(1234));
    QCOMPARE(entry->Error, QStringLiteral("Connection Error: reset"));
    // Equality is allowed, because Add and Update may fall in the same millisecond.
    QVERIFY(entry->Updated >= entry->Queued);
    // An uncertain job counts as ended: it is not among the unfinished ones.
    QVERIFY(reopened.Unfinished().isEmpty());

    // The updated time is the update's, not the queued one.
    SetQueued(JournalPath(), id, QStringLiteral("2020-01-01T00:00:00.000Z"));
    // The empty error clears the one stored before. The update leaves the queued time at 2020,
    // which is what makes a strict comparison of the two times possible below.
    reopened.Update(id, TPrintJobState::jsConfirmed, 4, 2000, QString());
    const std::optional<TJournalEntry> confirmed = reopened.Entry(id);
    QCOMPARE(confirmed->Queued, Utc("2020-01-01T00:00:00.000Z"));
    QVERIFY(confirmed->Updated > confirmed->Queued);
    QCOMPARE(PrintJobStateName(confirmed->State), QStringLiteral("confirmed"));
    QVERIFY(confirmed->Error.isEmpty());
}

void TestPrintJournal::updateOfAnUnknownJobIsRefused() {
    TPrintJournal journal(JournalPath());
    // This is the single job in the file, so the next id is certain to be unknown.
    const qint64 id = journal.Add(Job(QStringLiteral("1")));
    const QString message =
        MessageOf([&] { journal.Update(id + 1, TPrintJobState::jsPrinted, 1, 10, QString()); });
    QVERIFY2(message.contains(QString::number(id + 1)), qPrintable(message));
    // The refused update must not have touched the job that does exist.
    QCOMPARE(PrintJobStateName(journal.Entry(id)->State), QStringLiteral("queued"));
}

void TestPrintJournal::anotherConnectionSeesEachWriteAtOnce() {
    // The application writes while the command line reads the same file.
    TPrintJournal writer(JournalPath());
    // Opened before the job is added, so the reader finds it by asking the file again, not by what
    // it read on opening.
    TPrintJournal reader(JournalPath());
    const qint64 id = writer.Add(Job(QStringLiteral("1")));
    QCOMPARE(IdsOf(reader.Entries()), TIds{id});
    writer.Update(id, TPrintJobState::jsSending, 0, 10, QString());
    QCOMPARE(PrintJobStateName(reader.Entry(id)->State), QStringLiteral("sending"));
    QCOMPARE(RunOnFile(JournalPath(), QStringLiteral("SELECT State FROM PrintJobs")).toString(),
             QStringLiteral("sending"));
    // Write-ahead logging is recorded in the file, so a fresh connection reports it too. It lets
    // others read while one connection writes.
    QCOMPARE(RunOnFile(JournalPath(), QStringLiteral("PRAGMA journal_mode")).toString(),
             QStringLiteral("wal"));
}

void TestPrintJournal::aFailedWriteSaysWhy() {
    TPrintJournal journal(JournalPath());
    // Another connection takes the table away while the journal is open, so that the next write
    // has to fail inside SQLite.
    RunOnFile(JournalPath(), QStringLiteral("DROP TABLE PrintJobs"));
    const QString message = MessageOf([&] { journal.Add(Job(QStringLiteral("1"))); });
    // The message must carry SQLite's own reason as well as the path of the file.
    QVERIFY2(message.contains(QStringLiteral("no such table")), qPrintable(message));
    QVERIFY2(message.contains(JournalPath()), qPrintable(message));
}

void TestPrintJournal::entriesAreFiltered_data() {
    QTest::addColumn<TJournalFilter>("filter");
    QTest::addColumn<TIds>("expected"); // the jobs, 1 to 6, as listed

    // Jobs 1-6 (see entriesAreFiltered): 3 and 4 were queued in the same millisecond.
    TJournalFilter all;
    // By time the jobs run 1, 5, 2, then 3 and 4 together, then 6. Reversed, with the higher id
    // first at the shared time, that is 6, 4, 3, 2, 5, 1.
    QTest::newRow("everything, newest first, the later id first at one time")
        << all << TIds{6, 4, 3, 2, 5, 1};
    TJournalFilter since;
    // Job 2 was queued one millisecond earlier and falls out; jobs 3 and 4 carry exactly this time
    // and stay.
    since.Since = Utc("2024-05-01T10:00:00.000Z");
    QTest::newRow("since, the very time included") << since << TIds{6, 4, 3};
    TJournalFilter sinceOffset;
    // This is 10:00:00.001 UTC, which leaves job 6 at 10:00:00.002. Comparing the hour as written,
    // 12, would find nothing.
    sinceOffset.Since = Utc("2024-05-01T12:00:00.001+02:00");
    QTest::newRow("since in another zone") << sinceOffset << TIds{6};
    TJournalFilter failed;
    failed.States = {TPrintJobState::jsFailed};
    QTest::newRow("one state") << failed << TIds{2, 5};
    TJournalFilter twoStates;
    // Either state will do: jobs 1 and 6 are queued and job 4 is uncertain.
    twoStates.States = {TPrintJobState::jsQueued, TPrintJobState::jsUncertain};
    QTest::newRow("two states") << twoStates << TIds{6, 4, 1};
    TJournalFilter limit;
    limit.Limit = 2;
    QTest::newRow("limit") << limit << TIds{6, 4};
    TJournalFilter stateLimit;
    // The two states match 6, 2, 5 and 1, and the limit keeps the first two. A limit applied
    // before the states would take 6 and 4 and leave just 6.
    stateLimit.States = {TPrintJobState::jsFailed, TPrintJobState::jsQueued};
    stateLimit.Limit = 2;
    QTest::newRow("state and limit") << stateLimit << TIds{6, 2};
    // Each text is looked for in several columns without regard to case. Read as LIKE wildcards,
    // "50%" would also find E-500 and "a_1" would also find A-100, so both rows fail if the
    // escaping is lost.
    const std::pair<const char*, TIds> texts[] = {
        {"price", {4, 2}},   // template, any case
        {"A-100", {1}},      // item key
        {"müller", {5}},     // caption, "MÜLLER": letters beyond ASCII too
        {"back room", {3}},  // printer
        {"paper out", {2}},  // error
        {"50%", {3}},        // a percent sign is a percent sign (E-500 holds 50)
        {"a_1", {4}},        // and an underscore an underscore
        {"o'neil", {6}},     // a quote is text
        {"' OR '1'='1", {}}, // and so is this
        {"nowhere", {}},
    };
    for (const auto& [text, ids] : texts) {
        TJournalFilter filter;
        filter.Text = QString::fromUtf8(text);
        QTest::newRow(qPrintable(QStringLiteral("text ") + filter.Text)) << filter << ids;
    }
    TJournalFilter textLimit;
    textLimit.Text = QStringLiteral("PRICE");
    textLimit.Limit = 1;
    // Jobs 4 and 2 match. Counted before the text is compared, a limit of 1 would stop at job 6,
    // which doesn't match, and the list would be empty.
    QTest::newRow("text and limit: the limit counts matches") << textLimit << TIds{4};
    TJournalFilter everything;
    everything.Since = Utc("2024-04-01T00:00:00.000Z");
    // The time lets all six jobs through, the state leaves 2 and 5, and the text leaves 2, which
    // is within the limit.
    everything.States = {TPrintJobState::jsFailed};
    everything.Text = QStringLiteral("paper");
    everything.Limit = 5;
    QTest::newRow("every filter at once") << everything << TIds{2};
}

void TestPrintJournal::entriesAreFiltered() {
    QFETCH(TJournalFilter, filter);
    QFETCH(TIds, expected);

    TPrintJournal journal(JournalPath());
    struct TRow {
        const char* Template;
        const char* ItemKey;
        const char* Caption;
        const char* Printer;
        const char* Error;
        TPrintJobState State;
        const char* Queued;
    };
    // The order of the rows gives the ids 1 to 6 used in the expected lists. Job 5 is queued
    // earlier than 2, 3 and 4, so sorting by id would not pass for sorting by time.
    const TRow rows[] = {
        {"Shelf", "A-100", "Apples", "Counter", "", TPrintJobState::jsQueued,
         "2024-04-30T08:00:00.000Z"},
        {"Price tag", "B-200", "Pears", "Counter", "Paper out", TPrintJobState::jsFailed,
         "2024-05-01T09:59:59.999Z"},
        {"Shelf", "C-300", "Discount 50%", "Back room", "", TPrintJobState::jsPrinted,
         "2024-05-01T10:00:00.000Z"},
        {"PRICE", "a_1", "Plums", "Counter", "", TPrintJobState::jsUncertain,
         "2024-05-01T10:00:00.000Z"},
        {"Shelf", "E-500", "MÜLLER flour", "Counter", "Refused", TPrintJobState::jsFailed,
         "2024-05-01T09:00:00.000Z"},
        {"Shelf", "F-600", "O'Neil's tea", "Counter", "", TPrintJobState::jsQueued,
         "2024-05-01T10:00:00.002Z"},
    };
    qint64 id = 0;
    for (const TRow& row : rows) {
        TJournalEntry entry;
        entry.Template = QString::fromUtf8(row.Template);
        entry.ItemKey = QString::fromUtf8(row.ItemKey);
        entry.ItemCaption = QString::fromUtf8(row.Caption);
        entry.Printer = QString::fromUtf8(row.Printer);
        entry.Error = QString::fromUtf8(row.Error);
        entry.State = row.State;
        id = journal.Add(entry);
        // Add has just stored the present time; the row's own time replaces it before anything is
        // listed.
        SetQueued(JournalPath(), id, QString::fromLatin1(row.Queued));
    }
    // The expected lists name jobs by number, so a different numbering is caught here first.
    QCOMPARE(id, qint64(6));

    const QList<TJournalEntry> entries = journal.Entries(filter);
    QCOMPARE(IdsOf(entries), expected);
    for (const TJournalEntry& entry : entries)
        QVERIFY(entry.Picture.isEmpty());
}

void TestPrintJournal::picturesOnlyWhenAsked() {
    TPrintJournal journal(JournalPath());
    TJournalEntry entry = Job(QStringLiteral("1"));
    entry.Picture = QByteArray(100'000, '\x7f');
    const qint64 withPicture = journal.Add(entry);
    const qint64 without = journal.Add(Job(QStringLiteral("2")));

    const QList<TJournalEntry> listed = journal.Entries();
    // The job added last comes first, even if both were added in the same millisecond, as the
    // higher id then wins.
    QCOMPARE(IdsOf(listed), (TIds{without, withPicture}));
    QVERIFY(listed[1].Picture.isEmpty());

    TJournalFilter filter;
    filter.WithPictures = true;
    // Matches both captions, "Item 1" and "Item 2", so pictures are checked together with the text
    // filter.
    filter.Text = QStringLiteral("item");
    const QList<TJournalEntry> pictured = journal.Entries(filter);
    QCOMPARE(IdsOf(pictured), (TIds{without, withPicture}));
    // A job stored without a picture comes back with an empty one, even when pictures are asked
    // for.
    QVERIFY(pictured[0].Picture.isEmpty());
    QCOMPARE(pictured[1].Picture, entry.Picture);
}

void TestPrintJournal::unfinishedJobsOldestFirst() {
    TPrintJournal journal(JournalPath());
    // Jobs 1, 3, 5 and 9 are queued or sending. By time that is 3 and 9 at 09:00, 1 at 10:00 and 5
    // at 11:00; at an equal time the lower id goes first, the reverse of Entries.
    const std::pair<TPrintJobState, const char*> jobs[] = {
        {TPrintJobState::jsSending, "2024-05-01T10:00:00.000Z"},   // 1
        {TPrintJobState::jsPrinted, "2024-05-01T08:00:00.000Z"},   // 2
        {TPrintJobState::jsQueued, "2024-05-01T09:00:00.000Z"},    // 3
        {TPrintJobState::jsFailed, "2024-05-01T07:00:00.000Z"},    // 4
        {TPrintJobState::jsQueued, "2024-05-01T11:00:00.000Z"},    // 5
        {TPrintJobState::jsCancelled, "2024-05-01T06:00:00.000Z"}, // 6
        {TPrintJobState::jsUncertain, "2024-05-01T06:00:00.000Z"}, // 7
        {TPrintJobState::jsConfirmed, "2024-05-01T06:00:00.000Z"}, // 8
        {TPrintJobState::jsQueued, "2024-05-01T09:00:00.000Z"},    // 9
    };
    for (const auto& [state, queued] : jobs)
        SetQueued(JournalPath(), journal.Add(Job(QStringLiteral("x"), state)),
                  QString::fromLatin1(queued));
    const QList<TJournalEntry> unfinished = journal.Unfinished();
    QCOMPARE(IdsOf(unfinished), (TIds{3, 9, 1, 5}));
    QCOMPARE(unfinished[0].Queued, Utc("2024-05-01T09:00:00.000Z"));
    CompareFields(unfinished[0], Job(QStringLiteral("x"), TPrintJobState::jsQueued));
}

void TestPrintJournal::filesThatAreNoJournalAreRefused_data() {
    QTest::addColumn<TMakeFile>("make");
    QTest::addColumn<QString>("expected");

    // The journal is closed again before its version is raised, so the file is a complete journal
    // in all but the number. The %1 is filled in with the path by the test.
    QTest::newRow("written by a newer version") << TMakeFile([](const QString& path) {
        { TPrintJournal journal(path); }
        RunOnFile(path, QStringLiteral("PRAGMA user_version = 2"));
    }) << QStringLiteral("The print journal %1 was written by a newer version");
    // This file has the version 0 of any new SQLite file; the table in it is what sets it apart
    // from an empty one.
    QTest::newRow("another program's SQLite file") << TMakeFile([](const QString& path) {
        RunOnFile(path, QStringLiteral("CREATE TABLE Templates (ID INTEGER PRIMARY KEY)"));
    }) << QStringLiteral("%1 is not a print journal");
    QTest::newRow("a journal's version without its table") << TMakeFile([](const QString& path) {
        // The version matches that of a journal, yet the file has no table, so the number alone
        // must not be accepted.
        RunOnFile(path, QStringLiteral("PRAGMA user_version = 1"));
    }) << QStringLiteral("%1 is not a print journal");
    QTest::newRow("a text file") << TMakeFile([](const QString& path) {
        QFile file(path);
        // Returns from the lambda alone on failure. The file is flushed and closed when the lambda
        // ends, before the test reads it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Printed on Monday: 3 labels, 2 of them torn.\n").repeated(40));
    }) << QStringLiteral("%1 is not a print journal");
}

void TestPrintJournal::filesThatAreNoJournalAreRefused() {
    QFETCH(TMakeFile, make);
    QFETCH(QString, expected);
    const QString path = JournalPath();
    make(path);
    // Read after the file is made and before the journal opens it, as the state that must be kept.
    const QByteArray before = FileBytes(path);

    // The constructor itself has to throw; no method is called.
    const QString message = MessageOf([&] { TPrintJournal journal(path); });
    QVERIFY2(message.startsWith(expected.arg(path)), qPrintable(message));
    // Left as it was: no table added, not switched to another journal mode.
    QCOMPARE(FileBytes(path), before);
    // SQLite keeps its write-ahead log in a file with this ending beside the database.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
}

// Runs without a graphical application, so no display is needed.
QTEST_GUILESS_MAIN(TestPrintJournal)
#include "test_print_journal.moc"
