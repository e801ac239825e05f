// The printer session and the print queue against the real virtual printer over TCP: jobs
// confirmed copy by copy in each language, a link that breaks in the middle of a job, a
// printer that falls silent or is not ready, stopping between copies, and the journal's
// record of every job.
#include "../support/no_bluetooth.h"
#include "../support/virtual_printer_process.h"

#include "printing/printer_languages.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A label `rows` dots tall, so that the printer's log tells the jobs apart.
QImage Label(int rows) {
    QImage image(64, rows, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white has to be painted before the bar.
    image.fill(Qt::white);
    // Leaves a white border around a black bar: a label of 40 rows gets black in rows 2 to 37 and
    // columns 8 to 39.
    for (int y = 2; y < rows - 2; ++y)
        for (int x = 8; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// QMap sorts its keys, so the data rows run as cpcl, escpos, tspl.
const QMap<QString, TPrinterLanguage> Languages{{"escpos", TPrinterLanguage::plEscPos},
                                                {"tspl", TPrinterLanguage::plTspl},
                                                {"cpcl", TPrinterLanguage::plCpcl}};

// The profile a language's printers come with: receipts print ESC/POS, labels TSPL and CPCL.
QString ProfileFor(TPrinterLanguage language) {
    return language == TPrinterLanguage::plEscPos ? QStringLiteral("receipt-58")
                                                  : QStringLiteral("label-50x25-203");
}

// The height is the job's mark in the printer's log; the number of copies goes into the job and
// not into the bitmap.
TSessionJob Job(int rows, int copies, TPrinterLanguage language, const QString& profile) {
    TSessionJob job;
    job.Bitmap = Label(rows);
    job.Copies = copies;
    job.Options =
        TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(profile), language, 0, false, 384);
    return job;
}

// The labels the printer logged, as the printed height of each.
QList<int> LoggedHeights(const TVirtualPrinterProcess& printer) {
    QList<int> heights;
    for (const QString& line : printer.Jobs())
        heights << QJsonDocument::fromJson(line.toUtf8()).object().value("height").toInt();
    return heights;
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void confirmsEachCopy_data();
    void confirmsEachCopy();
    void printerThatNeverAnswersKeepsTheDesignedLink();
    void printerThatFallsSilentLeavesTheJobUncertain();
    void printerNotReadyFailsBeforeAnyByte();
    void queuePrintsInOrderAndRecordsEachJob();
    void brokenLinkHoldsTheQueueUntilRetry();
    void stopEndsAJobBetweenCopies();

private:
    // The wait is in milliseconds. Tests with a printer that stays silent pass a shorter one,
    // because they have to sit through it.
    std::shared_ptr<TPrinterLink> Link(const TVirtualPrinterProcess& printer, int timeoutMs = 2000);
    TPrinterChoice Choice(const TVirtualPrinterProcess& printer) const;
    TQueuedJob QueuedJob(const TVirtualPrinterProcess& printer, int rows, int copies,
                         TPrinterLanguage language = TPrinterLanguage::plTspl);

    // There is no cleanup slot: the folder is deleted when the next init replaces it, or with the
    // test object.
    std::unique_ptr<QTemporaryDir> FDir;
    TNoBluetooth FBluetooth;
};

void TestPrintQueue::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

// Name and address are joined by a bar into one text, the same name and address that Choice gives
// separately.
std::shared_ptr<TPrinterLink> TestPrintQueue::Link(const TVirtualPrinterProcess& printer,
                                                   int timeoutMs) {
    return std::make_shared<TPrinterLink>(FBluetooth, QStringLiteral("Counter|") + printer.Uri(),
                                          timeoutMs, 20);
}

TPrinterChoice TestPrintQueue::Choice(const TVirtualPrinterProcess& printer) const {
    return {QStringLiteral("Counter"), printer.Uri(), false, true};
}

// Every call makes a link of its own, though the jobs of a test go to one printer. The journal
// entry copies name and address from the choice, so that the two agree.
TQueuedJob TestPrintQueue::QueuedJob(const TVirtualPrinterProcess& printer, int rows, int copies,
                                     TPrinterLanguage language) {
    TQueuedJob job;
    job.Job = Job(rows, copies, language, ProfileFor(language));
    job.Printer = Choice(printer);
    job.Link = Link(printer);
    // This caption appears in the queue's text, where the tests below look for it.
    job.Entry.ItemCaption = QStringLiteral("Item of %1 rows").arg(rows);
    job.Entry.Printer = job.Printer.Name;
    job.Entry.PrinterAddress = job.Printer.Address;
    job.Entry.Language = PrinterLanguageWord(language);
    job.Entry.Source = QStringLiteral("test");
    return job;
}

void TestPrintQueue::confirmsEachCopy_data() {
    QTest::addColumn<QString>("language");
    for (const QString& language : Languages.keys())
        QTest::newRow(qPrintable(language)) << language;
}

void TestPrintQueue::confirmsEachCopy() {
    QFETCH(QString, language);
    const TPrinterLanguage lang = Languages.value(language);
    TVirtualPrinterProcess printer(FDir->path());
    // The printer is a separate process; without this check a failed start would look like a fault
    // of the session.
    QVERIFY(printer.Listening());
    TPrinterSession session(Link(printer), Choice(printer));

    const TJobOutcome first = session.Print(Job(40, 3, lang, ProfileFor(lang)));
    QCOMPARE(PrintJobStateName(first.State), QStringLiteral("confirmed"));
    QCOMPARE(first.CopiesSent, 3);
    QCOMPARE(first.CopiesConfirmed, 3);
    QVERIFY(first.Error.isEmpty());
    // Confirmed means printed: the printer has every copy by the time the job is done.
    QCOMPARE(printer.Jobs().size(), 3);
    // The connection stays open after a confirmed job.
    QVERIFY(session.Open());

    // The next job goes over the connection kept open, its answers told from the first's.
    const TJobOutcome second = session.Print(Job(48, 2, lang, ProfileFor(lang)));
    QCOMPARE(PrintJobStateName(second.State), QStringLiteral("confirmed"));
    QCOMPARE(second.CopiesConfirmed, 2);
    // The three copies of the first job and the two of this one.
    QCOMPARE(printer.Jobs().size(), 5);
}

void TestPrintQueue::printerThatNeverAnswersKeepsTheDesignedLink() {
    // This printer prints but gives no answers, so the session has to wait out its time; 200 ms
    // keeps that short.
    TVirtualPrinterProcess printer(FDir->path(), {QStringLiteral("--answer-none")});
    QVERIFY(printer.Listening());
    TPrinterSession session(Link(printer, 200), Choice(printer));
    const TJobOutcome outcome =
        session.Print(Job(40, 2, TPrinterLanguage::plTspl, QStringLiteral("designed")));
    // Sent whole over a clean connection, and nothing more is known.
    QCOMPARE(PrintJobStateName(outcome.State), QStringLiteral("printed"));
    QCOMPARE(outcome.CopiesSent, 2);
    QCOMPARE(outcome.CopiesConfirmed, 0);
    // Unlike after a confirmed job, the connection is closed here.
    QVERIFY(!session.Open());
    // With no answer to tell when the printer is done, its log has to be polled. Where copies are
    // confirmed, the log can be read at once.
    QTRY_COMPARE(printer.Jobs().size(), 2);
}

void TestPrintQueue::printerThatFallsSilentLeavesTheJobUncertain() {
    // The printer takes one label and then reports no paper.
    TVirtualPrinterProcess printer(FDir->path(),
                                   {QStringLiteral("--paper-out-after"), QStringLiteral("1")});
    QVERIFY(printer.Listening());
    TPrinterSession session(Link(printer, 500), Choice(printer));
    const TSessionJob job = Job(40, 1, TPrinterLanguage::plTspl, QStringLiteral("label-50x25-203"));
    // The first job shows that this printer does answer, so its silence on the second one means
    // something: that job ends as uncertain, not as printed.
    QCOMPARE(PrintJobStateName(session.Print(job).State), QStringLiteral("confirmed"));
    // The paper ran out after it: the next job goes out but is never answered.
    const TJobOutcome outcome = session.Print(job);
    QCOMPARE(PrintJobStateName(outcome.State), QStringLiteral("uncertain"));
    // The copy counts as sent although it was not printed; the log below still holds the one label
    // of the first job.
    QCOMPARE(outcome.CopiesSent, 1);
    QCOMPARE(outcome.CopiesConfirmed, 0);
    QVERIFY2(outcome.Error.contains(QStringLiteral("paper out")), qPrintable(outcome.Error));
    QCOMPARE(printer.Jobs().size(), 1);
}

void TestPrintQueue::printerNotReadyFailsBeforeAnyByte() {
    TVirtualPrinterProcess printer(FDir->path(),
                                   {QStringLiteral("--state"), QStringLiteral("cover-open")});
    QVERIFY(printer.Listening());
    TPrinterSession session(Link(printer), Choice(printer));
    const TJobOutcome outcome =
        session.Print(Job(40, 2, TPrinterLanguage::plEscPos, QStringLiteral("receipt-58")));
    QCOMPARE(PrintJobStateName(outcome.State), QStringLiteral("failed"));
    // Sending and confirming are counted apart, so this shows that no copy was started, not merely
    // that none was confirmed.
    QCOMPARE(outcome.CopiesSent, 0);
    QCOMPARE(outcome.Bytes, 0);
    QVERIFY2(outcome.Error.contains(QStringLiteral("The printer is not ready: cover open")),
             qPrintable(outcome.Error));
    QVERIFY(printer.Jobs().isEmpty());
}

void TestPrintQueue::queuePrintsInOrderAndRecordsEachJob() {
    TVirtualPrinterProcess printer(FDir->path());
    QVERIFY(printer.Listening());
    const QString journalPath = FDir->filePath(QStringLiteral("journal.db"));
    QList<qint64> ids;
    {
        // The queue works on a pointer to the journal, so the journal is declared first and
        // destroyed last.
        TPrintJournal journal(journalPath);
        TPrintQueue queue(&journal);
        // Connected before the first Add, so that no ending is missed.
        QSignalSpy ended(&queue, &TPrintQueue::JobEnded);
        // Added at once, as scans come: each returns before anything is printed.
        for (int i = 0; i < 8; ++i)
            ids << queue.Add(QueuedJob(printer, 24 + 8 * i, 1));
        // Adding has not waited for the printing; jobs are still outstanding here.
        QVERIFY(!queue.Idle());
        QTRY_VERIFY_WITH_TIMEOUT(queue.Idle(), 30000);
        QCOMPARE(ended.size(), 8);
        // value(0) gives a default view if the list is empty, where first() would not be allowed.
        // Either way an idle queue has nothing to tell.
        QVERIFY(PrinterQueueText(queue.Views().value(0)).isEmpty());
    }
    // In the order they were added (each taller than the one before), none lost or doubled.
    const QList<int> heights = LoggedHeights(printer);
    QCOMPARE(heights.size(), 8);
    for (qsizetype i = 1; i < heights.size(); ++i)
        QVERIFY2(heights[i] > heights[i - 1], qPrintable(QString::number(i)));
    // The record outlives the queue.
    const TPrintJournal reopened(journalPath);
    for (qint64 id : ids) {
        const std::optional<TJournalEntry> entry = reopened.Entry(id);
        QVERIFY(entry);
        QCOMPARE(PrintJobStateName(entry->State), QStringLiteral("confirmed"));
        QCOMPARE(entry->CopiesConfirmed, 1);
        QVERIFY(entry->Bytes > 0);
    }
}

void TestPrintQueue::brokenLinkHoldsTheQueueUntilRetry() {
    // The printer breaks the link in the middle of the third of five jobs.
    const TSessionJob sample =
        Job(40, 1, TPrinterLanguage::plTspl, QStringLiteral("label-50x25-203"));
    const qint64 jobBytes = EncodePrinterStream(sample.Bitmap, sample.Options).size() +
                            PrinterCompletionQuery(TPrinterLanguage::plTspl, 0).size();
    // One status query opens the connection, then come two whole jobs and half of the third. If
    // the query were 10 bytes and a job 1000, the link would break after 10 + 2000 + 500 = 2510.
    const qint64 breakAt =
        PrinterStatusQuery(TPrinterLanguage::plTspl).size() + 2 * jobBytes + jobBytes / 2;
    TVirtualPrinterProcess printer(
        FDir->path(), {QStringLiteral("--drop-after-bytes"), QString::number(breakAt)});
    QVERIFY(printer.Listening());
    TPrintJournal journal(FDir->filePath(QStringLiteral("journal.db")));
    TPrintQueue queue(&journal);
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i)
        ids << queue.Add(QueuedJob(printer, 40, 1));
    // Reads the state from the journal, not from the queue, and counts jobs from 0. The ids come
    // from Add, so the entry exists.
    const auto state = [&](int job) {
        return PrintJobStateName(journal.Entry(ids[job])->State);
    };
    // The list is checked first, as first() needs an element. Held means that the queue has
    // stopped and waits for Retry.
    QTRY_VERIFY_WITH_TIMEOUT(!queue.Views().isEmpty() && queue.Views().first().Held, 20000);
    QCOMPARE(state(0), QStringLiteral("confirmed"));
    QCOMPARE(state(1), QStringLiteral("confirmed"));
    QCOMPARE(state(2), QStringLiteral("uncertain"));
    QCOMPARE(state(3), QStringLiteral("queued"));
    QCOMPARE(state(4), QStringLiteral("queued"));
    // A copy, so the address is still at hand for Retry whatever the queue changes.
    const TPrinterQueueView held = queue.Views().first();
    // Counts the two jobs not yet started; the broken one is reported through the error.
    QCOMPARE(held.Waiting, 2);
    QVERIFY(!held.Error.isEmpty());
    QVERIFY2(PrinterQueueText(held).startsWith(QStringLiteral("Not printed: Item of 40 rows: ")),
             qPrintable(PrinterQueueText(held)));
    QCOMPARE(printer.Jobs().size(), 2);

    // Goes on with the broken job itself and then the two behind it. Its first half gave no label,
    // so five jobs leave five labels.
    queue.Retry(held.Address);
    QTRY_VERIFY_WITH_TIMEOUT(queue.Idle(), 20000);
    for (int job = 2; job < 5; ++job)
        QCOMPARE(state(job), QStringLiteral("confirmed"));
    QCOMPARE(printer.Jobs().size(), 5);
}

void TestPrintQueue::stopEndsAJobBetweenCopies() {
    // A Bluetooth-like link, so that the job is still going when it is stopped.
    TVirtualPrinterProcess printer(FDir->path(),
                                   {QStringLiteral("--baud"), QStringLiteral("115200")});
    QVERIFY(printer.Listening());
    TPrintJournal journal(FDir->filePath(QStringLiteral("journal.db")));
    TPrintQueue queue(&journal);
    const qint64 id = queue.Add(QueuedJob(printer, 40, 8));
    const qint64 next = queue.Add(QueuedJob(printer, 48, 1));
    // Once the second copy is under way there is a first one behind it, which the lower bound on
    // confirmed copies relies on.
    QTRY_VERIFY_WITH_TIMEOUT(queue.Views().first().Copy >= 2, 20000);
    const QString shown = PrinterQueueText(queue.Views().first());
    // The number before the slash is left open, as the printer may have moved on since the wait
    // ended.
    QVERIFY2(shown.startsWith(QStringLiteral("1 waiting, printing Item of 40 rows ")) &&
                 shown.endsWith(QStringLiteral("/8")),
             qPrintable(shown));
    // Ends the job in hand at the printer with this address; the waiting job stays in the queue.
    queue.StopCurrent(queue.Views().first().Address);
    QTRY_VERIFY_WITH_TIMEOUT(queue.Idle(), 30000);
    const TJournalEntry stopped = *journal.Entry(id);
    QCOMPARE(PrintJobStateName(stopped.State), QStringLiteral("cancelled"));
    // Between 1 and 7 copies: the stop came after the first and before the last.
    QVERIFY(stopped.CopiesConfirmed >= 1);
    QVERIFY(stopped.CopiesConfirmed < 8);
    // Only that job: the next one prints.
    QCOMPARE(PrintJobStateName(journal.Entry(next)->State), QStringLiteral("confirmed"));
    // With 3 copies confirmed the log would hold 4 labels, the last from the next job. One more
    // would mean a copy printed but not recorded.
    QCOMPARE(LoggedHeights(printer).size(), stopped.CopiesConfirmed + 1);
}

QTEST_GUILESS_MAIN(TestPrintQueue)
#include "test_print_queue.moc"
