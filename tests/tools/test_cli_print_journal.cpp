// stikora-cli print, single and batch, against the real virtual printer: each job is written
// to the print journal, and only what the printer took counts as printed.

#include "cli_process.h"

#include "../support/virtual_printer_process.h"

#include "spool/print_journal.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

TCliRun RunCli(const QStringList& arguments, const QString& home) {
    return RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, home, 60000);
}

// The journal's jobs in the order they were added.
QList<TJournalEntry> JobsOf(const QString& path) {
    // Pictures have to be asked for; confirmedBatchIsJournalled decodes them.
    TJournalFilter filter;
    filter.WithPictures = true;
    QList<TJournalEntry> jobs = TPrintJournal(path).Entries(filter);
    // Entries gives the newest job first. Reversed, jobs[n] belongs to the nth row that became a
    // job, counted from 0.
    std::reverse(jobs.begin(), jobs.end());
    return jobs;
}

// Names instead of enum values let the data rows spell out states as words. As lists of different
// length are unequal, comparing them also proves the number of jobs before a test indexes into
// them.
QStringList StatesOf(const QList<TJournalEntry>& jobs) {
    QStringList states;
    for (const TJournalEntry& job : jobs)
        states << PrintJobStateName(job.State);
    return states;
}

// A CSV file of `rows` items of template 1 (No, Description, Price, Unit), 100001 up; with
// `copies`, a Copies column holding them.
QString WriteCsv(const QString& path, int rows, const QList<int>& copies = {}) {
    // The file is closed when this function returns, so its content is complete before the program
    // that receives the path is started.
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failure to open ends the
    // whole test program.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(copies.isEmpty() ? "No,Description,Price,Unit\n"
                                : "No,Description,Price,Unit,Copies\n");
    for (int row = 1; row <= rows; ++row) {
        file.write(QByteArray::number(100000 + row) + ",Rose,1.80,stem");
        // A list of copies shorter than the rows gives 0 for the rest, since value() returns a
        // default beyond the end.
        if (!copies.isEmpty())
            file.write("," + QByteArray::number(copies.value(row - 1)));
        file.write("\n");
    }
    return path;
}

} // namespace

// The tests share one back office process and one copy of the store, both prepared in
// initTestCase. Each run gets a printer and a journal of its own, so the jobs and bytes counted
// belong to that run alone.
class TestCliPrintJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void confirmedBatchIsJournalled();
    void brokenLinkCountsOnlyWhatPrinted_data();
    void brokenLinkCountsOnlyWhatPrinted();
    void silentDesignedPrinterPrints();
    void singlePrintSaysWhatBecameOfIt_data();
    void singlePrintSaysWhatBecameOfIt();
    void journalThatCannotBeOpenedStopsThePrint_data();
    void journalThatCannotBeOpenedStopsThePrint();

private:
    // A batch of template 1 in TSPL on `printer`, written to `journal`; `options` after.
    TCliRun PrintBatch(const QString& printer, const QString& csv, const QString& journal,
                       const QStringList& options = {});
    // The bytes each row of `rows` sends to a printer that confirms, as the journal counts
    // them on a printer that does not fail.
    QList<qint64> RowBytes(int rows);

    // Members are destroyed in reverse order, so the folder declared here goes last, after the
    // process that keeps its database in it.
    QTemporaryDir FDir;
    QProcess FOffice;
    // Where the back office listens. Single prints look up their item there; batches take theirs
    // from the CSV file and do not pass it.
    QString FUrl;
    QString FHome;
    QString FStore;
    // Counts the runs to give each one new file names, because a data-driven test is called again
    // for each row. In brokenLinkCountsOnlyWhatPrinted both RowBytes and the test itself take a
    // number, for example bytes-1 and broken-2, then bytes-3 and broken-4.
    int FRun = 0;
};

// If a check fails here, QTest skips the test functions, so they can rely on the members being
// set.
void TestCliPrintJournal::initTestCase() {
    QVERIFY(FDir.isValid());
    // Port 0 lets the system pick a free port, so the address is known only once the process has
    // reported it. An empty result means it did not start.
    FUrl =
        StartListeningProcess(FOffice, QStringLiteral(STIKORA_BACKOFFICE),
                              {QStringLiteral("--port"), QStringLiteral("0"),
                               QStringLiteral("--db"), FDir.filePath(QStringLiteral("office.db"))});
    QVERIFY(!FUrl.isEmpty());
    FHome = FDir.filePath(QStringLiteral("home"));
    FStore = StoreCopy(FDir, QStringLiteral("store.db"));
}

void TestCliPrintJournal::cleanupTestCase() {
    // Waiting after the kill makes sure the process has ended before its QProcess object and the
    // folder with its database are destroyed.
    FOffice.kill();
    FOffice.waitForFinished();
}

// The extra options go last, after the fixed ones. Without --profile among them the print uses the
// link named "designed" in the journal.
TCliRun TestCliPrintJournal::PrintBatch(const QString& printer, const QString& csv,
                                        const QString& journal, const QStringList& options) {
    return RunCli(QStringList{QStringLiteral("print"), QStringLiteral("--db"), FStore,
                              QStringLiteral("--template-id"), QStringLiteral("1"),
                              QStringLiteral("--printer"), printer, QStringLiteral("--language"),
                              QStringLiteral("tspl"), QStringLiteral("--print-width"),
                              QStringLiteral("450"), QStringLiteral("--csv"), csv,
                              QStringLiteral("--journal"), journal} +
                      options,
                  FHome);
}

// Prints the rows once on a printer without faults and reads the sizes from the journal. The
// caller must use the same rows and the same profile, or the sizes say nothing about its own run.
// After a failed run the list is empty, so callers check its size before they index it.
QList<qint64> TestCliPrintJournal::RowBytes(int rows) {
    const QString run = QStringLiteral("bytes-%1").arg(++FRun);
    TVirtualPrinterProcess printer(FDir.filePath(run));
    const QString journal = FDir.filePath(run + QStringLiteral(".db"));
    const TCliRun done =
        PrintBatch(printer.Uri(), WriteCsv(FDir.filePath(run + QStringLiteral(".csv")), rows),
                   journal, {QStringLiteral("--profile"), QStringLiteral("label-50x25-203")});
    QList<qint64> bytes;
    if (done.ExitCode != 0)
        return bytes;
    for (const TJournalEntry& job : JobsOf(journal))
        bytes << job.Bytes;
    return bytes;
}

// A printer that confirms: every row is a confirmed job of the journal, with what identifies
// it and the label that was printed; a row of no copies asks for nothing and is no job.
void TestCliPrintJournal::confirmedBatchIsJournalled() {
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("confirmed")));
    QVERIFY(printer.Listening());
    const QString journal = FDir.filePath(QStringLiteral("confirmed.db"));
    // Copies 1, 0 and 2 for rows 1 to 3: three labels in all, and two jobs.
    const TCliRun run = PrintBatch(
        printer.Uri(), WriteCsv(FDir.filePath(QStringLiteral("confirmed.csv")), 3, {1, 0, 2}),
        journal, {QStringLiteral("--profile"), QStringLiteral("label-50x25-203")});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // The summary counts the row of no copies among the three rows, although the journal has no
    // job for it.
    QCOMPARE(run.Out, QByteArray("3 labels printed from 3 rows, 0 failed\n"));
    const QList<TJournalEntry> jobs = JobsOf(journal);
    QCOMPARE(StatesOf(jobs), QStringList(2, QStringLiteral("confirmed")));
    // 100002 is missing because its row asked for no copies.
    const int items[] = {100001, 100003};
    for (int k = 0; k < 2; ++k) {
        const TJournalEntry& job = jobs[k];
        QCOMPARE(job.ItemKey, QString::number(items[k]));
        QCOMPARE(job.ItemCaption, QStringLiteral("%1 Rose").arg(items[k]));
        QCOMPARE(job.Template, QStringLiteral("Text label"));
        QCOMPARE(job.Source, QStringLiteral("cli"));
        QCOMPARE(job.Printer, printer.Uri());
        // The printer was named by its address, so name and address are the same text.
        QCOMPARE(job.PrinterAddress, printer.Uri());
        QCOMPARE(job.Language, QStringLiteral("tspl"));
        QCOMPARE(job.Profile, QStringLiteral("label-50x25-203"));
        // Works because the two jobs ask for 1 and 2 copies in that order; other numbers in the
        // CSV file need another expression here.
        QCOMPARE(job.CopiesAsked, k + 1);
        QCOMPARE(job.CopiesConfirmed, k + 1);
        QVERIFY(job.Bytes > 0);
        QVERIFY(job.Error.isEmpty());
        // The width is the --print-width of PrintBatch. Data that is not a PNG gives a null image,
        // whose width is 0.
        QCOMPARE(QImage::fromData(job.Picture, "PNG").width(), 450);
    }
    // The printer is a process of its own and may finish its records after the program has ended,
    // so the count is polled. It counts labels, not journal jobs: 1 + 2 = 3.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 3, 10000);
}

// The uncertain row is left out of both the label count and the row count of the summary: 5 rows
// less the broken one make 4.
void TestCliPrintJournal::brokenLinkCountsOnlyWhatPrinted_data() {
    QTest::addColumn<bool>("stopOnError");
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<int>("printed");
    // Row 3 is line 4 of the file.
    QTest::newRow("going on") << false
                              << QByteArray("4 labels printed from 4 rows, 1 failed (first that "
                                            "may not have printed: line 4)\n")
                              << QStringList{"confirmed", "confirmed", "uncertain", "confirmed",
                                             "confirmed"}
                              << 4;
    // Rows 4 and 5 are never tried, so the journal ends with the uncertain job and has no entries
    // for them.
    QTest::newRow("stopping") << true
                              << QByteArray("2 labels printed from 2 rows, 1 failed (first that "
                                            "may not have printed: line 4) (stopped at the first "
                                            "failure)\n")
                              << QStringList{"confirmed", "confirmed", "uncertain"} << 2;
}

// The printer breaks the link in the middle of row 3 of 5: that row may or may not have
// printed, is not counted, and is named; the next row connects again.
void TestCliPrintJournal::brokenLinkCountsOnlyWhatPrinted() {
    QFETCH(bool, stopOnError);
    QFETCH(QByteArray, summary);
    QFETCH(QStringList, states);
    QFETCH(int, printed);
    // Measured anew for each data row, so the break point follows the label's real size and needs
    // no change when the template does.
    const QList<qint64> bytes = RowBytes(5);
    QCOMPARE(bytes.size(), 5);
    // The status question before the first row is a few bytes: half a row is far more.
    const qint64 breakAt = bytes[0] + bytes[1] + bytes[2] / 2;
    const QString name = QStringLiteral("broken-%1").arg(++FRun);
    TVirtualPrinterProcess printer(
        FDir.filePath(name), {QStringLiteral("--drop-after-bytes"), QString::number(breakAt)});
    QVERIFY(printer.Listening());
    const QString journal = FDir.filePath(name + QStringLiteral(".db"));
    QStringList options{QStringLiteral("--profile"), QStringLiteral("label-50x25-203")};
    // The only difference between the two data rows' runs.
    if (stopOnError)
        options << QStringLiteral("--stop-on-error");
    const TCliRun run = PrintBatch(
        printer.Uri(), WriteCsv(FDir.filePath(name + QStringLiteral(".csv")), 5), journal, options);
    // One uncertain row is enough for exit code 1, even when the rows after it were confirmed.
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, summary);
    QVERIFY2(run.Err.startsWith("line 4: ") && run.Err.contains("may or may not have printed"),
             run.Err.constData());
    const QList<TJournalEntry> jobs = JobsOf(journal);
    // Has to come before the use of jobs[2], as it proves that there are at least three jobs.
    QCOMPARE(StatesOf(jobs), states);
    QVERIFY(!jobs[2].Error.isEmpty());
    QCOMPARE(jobs[2].CopiesConfirmed, 0);
    // The half label is not among the printer's jobs: 4 when going on, 2 when stopping.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), printed, 10000);
}

// The designed link to a printer that never answers: a row sent whole is printed, and its
// copies count.
void TestCliPrintJournal::silentDesignedPrinterPrints() {
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("silent")),
                                   {QStringLiteral("--answer-none")});
    QVERIFY(printer.Listening());
    const QString journal = FDir.filePath(QStringLiteral("silent.db"));
    // --copies applies to the row because this CSV file has no Copies column. No --profile is
    // given, which selects the designed link.
    const TCliRun run =
        PrintBatch(printer.Uri(), WriteCsv(FDir.filePath(QStringLiteral("silent.csv")), 1), journal,
                   {QStringLiteral("--copies"), QStringLiteral("2")});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // Both labels count as printed here although the journal holds no confirmed copies. The state
    // "printed" stands for sent whole without an answer, "confirmed" for acknowledged by the
    // printer.
    QCOMPARE(run.Out, QByteArray("2 labels printed from 1 rows, 0 failed\n"));
    const QList<TJournalEntry> jobs = JobsOf(journal);
    // Two copies of one row are one job, not two.
    QCOMPARE(StatesOf(jobs), QStringList{QStringLiteral("printed")});
    for (const TJournalEntry& job : jobs) {
        QCOMPARE(job.Profile, QStringLiteral("designed"));
        QCOMPARE(job.CopiesAsked, 2);
        QCOMPARE(job.CopiesConfirmed, 0);
        QVERIFY(job.Bytes > 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 2, 10000);
}

void TestCliPrintJournal::singlePrintSaysWhatBecameOfIt_data() {
    QTest::addColumn<QStringList>("printerOptions");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error"); // in standard error
    QTest::newRow("confirmed") << QStringList{} << 0 << "confirmed"
                               << "";
    // The printer reports its state before the label goes out, so the outcome is known and the job
    // is "failed". In the next row the link breaks after part of the data was sent, so it is
    // "uncertain".
    QTest::newRow("paper out") << QStringList{"--paper-out-after", "0"} << 1 << "failed"
                               << "The printer is not ready: paper out";
    QTest::newRow("link broken") << QStringList{"--drop-after-bytes", "100"} << 1 << "uncertain"
                                 << "may or may not have printed";
}

void TestCliPrintJournal::singlePrintSaysWhatBecameOfIt() {
    QFETCH(QStringList, printerOptions);
    QFETCH(int, exitCode);
    QFETCH(QString, state);
    QFETCH(QString, error);
    const QString name = QStringLiteral("single-%1").arg(++FRun);
    TVirtualPrinterProcess printer(FDir.filePath(name), printerOptions);
    QVERIFY(printer.Listening());
    const QString journal = FDir.filePath(name + QStringLiteral(".db"));
    // The item comes from the back office by --search instead of from a CSV file, so the process
    // started in initTestCase must be running.
    const TCliRun run =
        RunCli({QStringLiteral("print"), QStringLiteral("--db"), FStore,
                QStringLiteral("--template-id"), QStringLiteral("1"), QStringLiteral("--url"), FUrl,
                QStringLiteral("--search"), QStringLiteral("100001"), QStringLiteral("--printer"),
                printer.Uri(), QStringLiteral("--language"), QStringLiteral("tspl"),
                QStringLiteral("--print-width"), QStringLiteral("450"), QStringLiteral("--profile"),
                QStringLiteral("label-50x25-203"), QStringLiteral("--journal"), journal},
               FHome);
    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(error.toUtf8()), run.Err.constData());
    const QList<TJournalEntry> jobs = JobsOf(journal);
    // A print that fails leaves its job in the journal too, with the item and template it was
    // meant for.
    QCOMPARE(StatesOf(jobs), QStringList{state});
    QCOMPARE(jobs[0].ItemKey, QStringLiteral("100001"));
    QCOMPARE(jobs[0].Template, QStringLiteral("Text label"));
    // Only a confirmed print counts its one copy; a failed and an uncertain one both stay at 0.
    QCOMPARE(jobs[0].CopiesConfirmed, state == QLatin1String("confirmed") ? 1 : 0);
}

void TestCliPrintJournal::journalThatCannotBeOpenedStopsThePrint_data() {
    // Single and batch printing are started with different options, and both have to stop at the
    // journal.
    QTest::addColumn<bool>("batch");
    QTest::newRow("single") << false;
    QTest::newRow("batch") << true;
}

// A text file where the journal should be: the print ends before the printer is connected.
void TestCliPrintJournal::journalThatCannotBeOpenedStopsThePrint() {
    QFETCH(bool, batch);
    // A plain listening socket is enough: the test only needs to know whether anyone connected to
    // it.
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
    const QString uri = QStringLiteral("tcp://127.0.0.1:%1").arg(printer.serverPort());
    const QString notes = FDir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text must not be empty, since SQLite would accept an empty file as a new database.
    file.write(QByteArray("Roses on Monday, tulips on Friday.\n").repeated(100));
    file.close();
    const TCliRun run =
        batch
            ? PrintBatch(uri, WriteCsv(FDir.filePath(QStringLiteral("notes.csv")), 1), notes)
            : RunCli({QStringLiteral("print"), QStringLiteral("--db"), FStore,
                      QStringLiteral("--template-id"), QStringLiteral("1"), QStringLiteral("--url"),
                      FUrl, QStringLiteral("--search"), QStringLiteral("100001"),
                      QStringLiteral("--printer"), uri, QStringLiteral("--language"),
                      QStringLiteral("tspl"), QStringLiteral("--print-width"),
                      QStringLiteral("450"), QStringLiteral("--journal"), notes},
                     FHome);
    QCOMPARE(run.ExitCode, 1);
    // The message starts with the command and not with "line n:", because the run ends before any
    // row is reached.
    QVERIFY2(run.Err.startsWith("stikora-cli print: ") && run.Err.contains(notes.toUtf8()),
             run.Err.constData());
    QVERIFY(run.Out.isEmpty());
    // No waiting is needed: the program has ended, so a connection it had made would already be
    // pending on the socket.
    QVERIFY(!printer.waitForNewConnection(0));
}

// The generated main creates the application object before the test object, so it exists when
// FOffice is started and while the polling checks process events.
QTEST_MAIN(TestCliPrintJournal)
#include "test_cli_print_journal.moc"
