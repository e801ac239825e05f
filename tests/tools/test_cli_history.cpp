// stikora-cli history run as a process on journals written with TPrintJournal.

#include "cli_process.h"

#include "spool/print_journal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

using TIds = QList<qint64>;

// Only theDefaultJournalIsTheApplications passes a home; the other tests name their journal with
// --journal.
TCliRun RunCli(const QStringList& arguments, const QString& home = QString()) {
    return RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, home, 60000);
}

// Add gives every job the time it is called; a test sets the time it needs, as another
// program would, through a connection of its own.
void SetQueued(const QString& path, qint64 id, const QString& utc) {
    // A name of its own keeps this connection apart from Qt's default one. The same name serves
    // call after call, so each call has to remove it again at its end.
    const QString name = QStringLiteral("test-cli-history");
    {
        // The inner block ends the life of db and query before removeDatabase runs. Qt warns that
        // a connection is still in use, and breaks its queries, if it is removed while such
        // objects exist.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // QVERIFY returns from the function it stands in, without a value, so a helper that uses
        // it has to return void.
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("UPDATE PrintJobs SET Queued = ? WHERE Id = ?")));
        // Values fill the question marks in the order they are bound: the time first, then the id.
        // The time goes in as text, just as the caller wrote it.
        query.addBindValue(utc);
        query.addBindValue(id);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Gives one object for each line that is not empty, in the order printed. A line that is no object
// gives a warning and an empty object, so the count still matches the lines and a later comparison
// shows the fault.
QList<QJsonObject> JsonLines(const QByteArray& out) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        // Output that ends in a newline splits into one more, empty piece at the end; it is no
        // job.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // False both for text that does not parse and for valid JSON of another kind, such as an
        // array.
        if (!document.isObject())
            qWarning("not a JSON object: %s (%s)", line.constData(),
                     qPrintable(error.errorString()));
        objects << document.object();
    }
    return objects;
}

// Keeps the printed order, so comparing with a TIds checks the sorting as well as the choice of
// jobs. A line without a numeric id counts as 0.
TIds IdsOf(const QByteArray& out) {
    TIds ids;
    for (const QJsonObject& object : JsonLines(out))
        ids << object.value(QLatin1String("id")).toInteger();
    return ids;
}

} // namespace

// QTest runs the private slots in the order declared, initTestCase first, and calls a test once
// for each row of its _data function. The tests share FDir but use different file names in it, so
// none reads another's journal.
class TestCliHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyJobIsALineOfJson();
    void filtersChooseTheJobs_data();
    void filtersChooseTheJobs();
    void mistakesAreRefused_data();
    void mistakesAreRefused();
    void aMissingJournalPrintsNothingAndStaysMissing();
    void theDefaultJournalIsTheApplications();

private:
    // The folder and the journals in it are deleted with the test object, so they last across all
    // rows of a data-driven test.
    QTemporaryDir FDir;
};

// Runs before the test functions, so the zone is set before the program is first started. In a
// POSIX TZ value the sign counts westwards, which is why a zone ahead of UTC is written with a
// minus.
void TestCliHistory::initTestCase() {
    QVERIFY(FDir.isValid());
    // The program reads a time without a zone as local time: nine hours ahead of UTC here,
    // all year round, so that local and UTC readings tell apart.
    qputenv("TZ", "JST-9");
}

// Two jobs are written: one with its fields filled, and a reprint with hardly anything set, which
// shows that a job with few values still prints all the keys.
void TestCliHistory::everyJobIsALineOfJson() {
    const QString path = FDir.filePath(QStringLiteral("every.db"));
    TPrintJournal journal(path);
    TJournalEntry full;
    // Quotation marks, letters beyond ASCII, a tab and a line break have to come back unchanged
    // through the JSON escapes. A line break printed raw would cut the job's line in two.
    full.Template = QStringLiteral("Preis \"groß\"");
    full.ItemKey = QStringLiteral("342015");
    full.ItemCaption = QStringLiteral("Rose 'Red Naomi'\tשושנה\n2nd line");
    full.CopiesAsked = 3;
    full.Printer = QStringLiteral("Back room");
    full.PrinterAddress = QStringLiteral("00:11:22:33:44:55");
    full.Language = QStringLiteral("cpcl");
    full.Profile = QStringLiteral("58x40");
    full.Source = QStringLiteral("app");
    // The picture has no key in the list below, so the comparison of keys fails if the program
    // ever prints it.
    full.Picture = QByteArray(1000, 'p');
    full.Reason = QStringLiteral("torn");
    const qint64 first = journal.Add(full);
    // Sets the state, two confirmed copies of the three asked, the byte count and the error.
    // 5,000,000,000 is above 4,294,967,295, so the count cannot pass through a 32-bit integer
    // unnoticed.
    journal.Update(first, TPrintJobState::jsUncertain, 2, 5'000'000'000,
                   QStringLiteral("Connection Error: reset"));
    TJournalEntry reprint;
    reprint.ReprintOf = first;
    reprint.Source = QStringLiteral("cli");
    const qint64 second = journal.Add(reprint);
    // Only the first job is moved to 2024. The reprint keeps the time of its adding, which makes
    // it the newer job and so the first line printed.
    SetQueued(path, first, QStringLiteral("2024-05-01T03:30:00.120Z"));

    const TCliRun run = RunCli({QStringLiteral("history"), QStringLiteral("--journal"), path});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    // Trimming takes off the last newline, which would otherwise count as a third, empty line.
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The keys in the order they are listed, whatever a JSON library would sort them into.
    QVERIFY2(lines[1].startsWith("{\"id\":" + QByteArray::number(first) +
                                 ",\"queued\":\"2024-05-01T03:30:00.120Z\",\"updated\":"),
             lines[1].constData());

    const QList<QJsonObject> objects = JsonLines(run.Out);
    QCOMPARE(objects[0].value(QLatin1String("id")).toInteger(), second);
    QCOMPARE(objects[0].value(QLatin1String("reprint_of")).toInteger(), first);
    const QJsonObject& job = objects[1];
    // A key that is absent reads as undefined, for which isNull() is false. The key must therefore
    // be there and hold null.
    QVERIFY(job.value(QLatin1String("reprint_of")).isNull());
    // The 18 keys in the order the program prints them; the loop below depends on this order.
    const QStringList listed{"id",         "queued",          "updated",      "template",
                             "item_key",   "item_caption",    "copies_asked", "copies_confirmed",
                             "printer",    "printer_address", "language",     "profile",
                             "bytes",      "state",           "error",        "source",
                             "reprint_of", "reason"};
    // Each search starts where the previous key was found and must end further on. With an id of 1
    // the line begins {"id":1,"queued": so "id" is found at 1 and "queued" at 8. A missing key
    // gives -1 and fails too, as does one that comes too early.
    qsizetype at = 0;
    for (const QString& key : listed) {
        const qsizetype next = lines[1].indexOf("\"" + key.toLatin1() + "\":", at);
        QVERIFY2(next > at, qPrintable(key));
        at = next;
    }
    // QJsonObject returns its keys sorted, so they are compared with a sorted copy. This catches
    // extra keys, which the loop above would pass over.
    QStringList keys = listed;
    keys.sort();
    QCOMPARE(job.keys(), keys);
    QCOMPARE(objects[0].keys(), keys);
    // The test never chooses the Updated time, so the expected value is read back from the
    // journal.
    const std::optional<TJournalEntry> stored = journal.Entry(first);
    QCOMPARE(job.value(QLatin1String("updated")).toString(),
             stored->Updated.toString(Qt::ISODateWithMs));
    QCOMPARE(job.value(QLatin1String("template")).toString(), full.Template);
    QCOMPARE(job.value(QLatin1String("item_key")).toString(), full.ItemKey);
    QCOMPARE(job.value(QLatin1String("item_caption")).toString(), full.ItemCaption);
    QCOMPARE(job.value(QLatin1String("copies_asked")).toInt(), 3);
    QCOMPARE(job.value(QLatin1String("copies_confirmed")).toInt(), 2);
    QCOMPARE(job.value(QLatin1String("printer")).toString(), full.Printer);
    QCOMPARE(job.value(QLatin1String("printer_address")).toString(), full.PrinterAddress);
    QCOMPARE(job.value(QLatin1String("language")).toString(), full.Language);
    QCOMPARE(job.value(QLatin1String("profile")).toString(), full.Profile);
    // toInteger is needed here: toInt gives its default, 0, for a number that does not fit an int.
    QCOMPARE(job.value(QLatin1String("bytes")).toInteger(), 5'000'000'000);
    QCOMPARE(job.value(QLatin1String("state")).toString(), QStringLiteral("uncertain"));
    QCOMPARE(job.value(QLatin1String("error")).toString(),
             QStringLiteral("Connection Error: reset"));
    QCOMPARE(job.value(QLatin1String("source")).toString(), QStringLiteral("app"));
    QCOMPARE(job.value(QLatin1String("reason")).toString(), full.Reason);
}

// By queue time the order is 4 (03:30), 5 (03:00), 3 (02:30), then 2 and 1 on the day before. Job
// 5 was added last but queued before job 4, so sorting by id would give a different list.
void TestCliHistory::filtersChooseTheJobs_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<TIds>("expected");
    // The jobs of filtersChooseTheJobs, newest first: 4, 5, 3, 2, 1.
    QTest::newRow("everything") << QStringList{} << TIds{4, 5, 3, 2, 1};
    // The limit keeps the newest jobs, not the first ones added.
    QTest::newRow("limit") << QStringList{"--limit", "2"} << TIds{4, 5};
    QTest::newRow("one state") << QStringList{"--state", "failed"} << TIds{4, 2};
    QTest::newRow("states given twice")
        << QStringList{"--state", "failed", "--state", "queued"} << TIds{4, 3, 2};
    // The space after the comma is not part of the state's name.
    QTest::newRow("states separated by commas")
        << QStringList{"--state", "failed, queued"} << TIds{4, 3, 2};
    // 12:00 at nine hours ahead is 03:00 UTC, the very time of job 5, so the limit includes its
    // own moment. Read as UTC, it would leave no job.
    QTest::newRow("since a local time") << QStringList{"--since", "2024-05-01T12:00"} << TIds{4, 5};
    // The local day begins at 15:00 UTC on 30 April: job 2, at 16:00, is in and job 1, at 14:00,
    // is out. A UTC day would lose job 2.
    QTest::newRow("since a local date") << QStringList{"--since", "2024-05-01"} << TIds{4, 5, 3, 2};
    // The Z overrides the local zone. Taken as local, 03:00 would be 18:00 UTC the day before and
    // would let job 3 in.
    QTest::newRow("since a UTC time")
        << QStringList{"--since", "2024-05-01T03:00:00Z"} << TIds{4, 5};
    // 11:30 less nine hours is 02:30 UTC, exactly when job 3 was queued.
    QTest::newRow("since a time with an offset")
        << QStringList{"--since", "2024-05-01T11:30:00.000+09:00"} << TIds{4, 5, 3};
    // The text stands in job 2's error in capitals. Ü must match ü, which SQLite's own LIKE does
    // not do, as it ignores case for ASCII letters only.
    QTest::newRow("text in any case") << QStringList{"--text", "müller"} << TIds{2};
    // State and date leave jobs 4 and 2; the limit then keeps the newer one.
    QTest::newRow("everything at once")
        << QStringList{"--state", "failed", "--since", "2024-05-01", "--limit", "1"} << TIds{4};
}

void TestCliHistory::filtersChooseTheJobs() {
    QFETCH(QStringList, options);
    QFETCH(TIds, expected);
    const QString path = FDir.filePath(QStringLiteral("filters.db"));
    // The first row to run builds the journal and the later rows read the same file. Adding the
    // jobs again for each row would change the ids and the counts.
    if (!QFileInfo::exists(path)) {
        TPrintJournal journal(path);
        const std::pair<TPrintJobState, const char*> jobs[] = {
            {TPrintJobState::jsPrinted, "2024-04-30T14:00:00.000Z"},   // 1
            {TPrintJobState::jsFailed, "2024-04-30T16:00:00.000Z"},    // 2
            {TPrintJobState::jsQueued, "2024-05-01T02:30:00.000Z"},    // 3
            {TPrintJobState::jsFailed, "2024-05-01T03:30:00.000Z"},    // 4
            {TPrintJobState::jsConfirmed, "2024-05-01T03:00:00.000Z"}, // 5
        };
        // The ids expected by the data rows, and the 2 given to Update below, rely on a new
        // journal numbering its jobs from 1 in the order of this list.
        for (const auto& [state, queued] : jobs) {
            TJournalEntry entry;
            entry.State = state;
            entry.ItemCaption = QStringLiteral("Apples");
            const qint64 id = journal.Add(entry);
            SetQueued(path, id, QString::fromLatin1(queued));
        }
        // Job 2 alone holds the text.
        journal.Update(2, TPrintJobState::jsFailed, 0, 0,
                       QStringLiteral("MÜLLER printer: paper out"));
    }
    const TCliRun run =
        RunCli(QStringList{QStringLiteral("history"), QStringLiteral("--journal"), path} + options);
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    QCOMPARE(IdsOf(run.Out), expected);
}

// Each message is a piece that standard error must contain, not the whole text.
void TestCliHistory::mistakesAreRefused_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    const QString states =
        QStringLiteral("queued, sending, printed, confirmed, failed, uncertain or cancelled");
    QTest::newRow("a word for a time")
        << QStringList{"--since", "yesterday"}
        << QStringLiteral("--since: 'yesterday' is not an ISO-8601 date");
    // The form of the date is right but there is no such month, so the value is checked as well as
    // the pattern.
    QTest::newRow("month 13") << QStringList{"--since", "2024-13-01"}
                              << QStringLiteral("--since: '2024-13-01' is not");
    QTest::newRow("hour 25") << QStringList{"--since", "2024-05-01T25:00"}
                             << QStringLiteral("--since: '2024-05-01T25:00' is not");
    QTest::newRow("an unknown state")
        << QStringList{"--state", "done"}
        << QStringLiteral("--state: 'done' is not a state; the states are ") + states;
    // State names are matched with their case, and one wrong name refuses the whole list even
    // though "failed" is known.
    QTest::newRow("an unknown state among known ones")
        << QStringList{"--state", "failed,Printed"}
        << QStringLiteral("--state: 'Printed' is not a state; the states are ") + states;
    // Zero is refused; it means neither an empty list nor a list without limit.
    QTest::newRow("no jobs at all")
        << QStringList{"--limit", "0"} << QStringLiteral("--limit: '0' is not a whole number");
    QTest::newRow("a stray argument")
        << QStringList{"today"} << QStringLiteral("Unexpected argument: today");
}

void TestCliHistory::mistakesAreRefused() {
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const QString path = FDir.filePath(QStringLiteral("mistakes.db"));
    // The journal holds a job, so the check for empty output would fail if the program complained
    // but still printed the history. The temporary object is gone before the program starts.
    TPrintJournal(path).Add(TJournalEntry());
    const TCliRun run =
        RunCli(QStringList{QStringLiteral("history"), QStringLiteral("--journal"), path} + options);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(QString::fromUtf8(run.Err).contains(message), run.Err.constData());
    QVERIFY(run.Out.isEmpty());
}

void TestCliHistory::aMissingJournalPrintsNothingAndStaysMissing() {
    // Nothing creates this folder. Checking below that it is still absent also shows that reading
    // the history made no database file in it.
    const QString folder = FDir.filePath(QStringLiteral("never"));
    const QString path = QDir(folder).filePath(QStringLiteral("PrintJournal.db"));
    const TCliRun run = RunCli({QStringLiteral("history"), QStringLiteral("--journal"), path});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Err.isEmpty(), run.Err.constData());
    QVERIFY(run.Out.isEmpty());
    QVERIFY(!QFileInfo::exists(folder));

    // A file that is there but is no journal is an error, not an empty history.
    const QString text = FDir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes a file of zero bytes for an empty database.
    file.write(QByteArray("three labels printed\n").repeated(50));
    // Closing writes out what QFile has buffered, so the program finds the whole text.
    file.close();
    const TCliRun refused = RunCli({QStringLiteral("history"), QStringLiteral("--journal"), text});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(
        QString::fromUtf8(refused.Err).contains(text + QStringLiteral(" is not a print journal")),
        refused.Err.constData());
}

void TestCliHistory::theDefaultJournalIsTheApplications() {
    // A fresh home, apart from FDir, so that no journal can be there before the first run.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString data = home.filePath(QStringLiteral(".local/share/Stikora"));
    // Without --journal the program looks under the home it is given. No journal there means an
    // empty history and exit code 0, and the look must not create the folder.
    const TCliRun before = RunCli({QStringLiteral("history")}, home.path());
    QCOMPARE(before.ExitCode, 0);
    QVERIFY(before.Out.isEmpty());
    QVERIFY(!QFileInfo::exists(data));

    TJournalEntry entry;
    entry.ItemKey = QStringLiteral("A-1");
    // The data folder does not exist yet at this point, so the test counts on TPrintJournal to
    // create it along with the file.
    const qint64 id =
        TPrintJournal(QDir(data).filePath(QStringLiteral("PrintJournal.db"))).Add(entry);
    const TCliRun after = RunCli({QStringLiteral("history")}, home.path());
    QCOMPARE(after.ExitCode, 0);
    QCOMPARE(IdsOf(after.Out), TIds{id});
    QCOMPARE(JsonLines(after.Out).value(0).value(QLatin1String("item_key")).toString(),
             QStringLiteral("A-1"));
}

// The guiless main makes a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "test_cli_history.moc"
