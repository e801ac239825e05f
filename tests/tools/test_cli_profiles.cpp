// stikora-cli with printer profiles, compact streams, printer status and batches: real
// processes, the real virtual printer, real files.

#include "cli_process.h"

#include "../support/virtual_printer_process.h"

#include "printing/printer_stream.h"
#include "spool/print_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs stikora-cli as a real process against a virtual printer and a back-office that are
// processes too, then checks exit status, output and what arrived. A print goes from the CLI to
// the address the printer reports; the printer logs one JSON line per job and draws its canvas as
// a PNG in its output folder, and Jobs reads those lines back. The log can lag behind the end of
// the CLI, so tests wait for the expected number of jobs before they index into them. Homes,
// stores and output folders lie in one temporary folder under names that differ from test to test,
// which keeps settings and journals apart.
TCliRun RunCli(const QStringList& arguments, const QString& home = QString()) {
    return RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, home);
}

// The job log lines of the virtual printer, read as JSON.
QList<QJsonObject> Jobs(const TVirtualPrinterProcess& printer) {
    // Parsed anew on each call, which lets the waiting comparisons see the log grow. A line that
    // isn't valid JSON becomes an empty object and still counts as a job.
    QList<QJsonObject> jobs;
    for (const QString& line : printer.Jobs())
        jobs << QJsonDocument::fromJson(line.toUtf8()).object();
    return jobs;
}

// Writes the settings of a user of its own in `home`.
void WriteSettings(const QString& home, const QByteArray& lines) {
    // Creates the home as well if it doesn't exist yet, and does nothing if the folder is already
    // there.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QFile ini(home + QStringLiteral("/Documents/Stikora.ini"));
    // On failure QVERIFY expands to a plain return, so this helper has to return void.
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Opening with WriteOnly empties the file, so `lines` replaces earlier settings and must bring
    // its own line ends. The file is flushed and closed when `ini` goes out of scope, before the
    // caller starts the CLI.
    ini.write("[Config]\n" + lines);
}

} // namespace

// The slots share nothing but FDir and start the processes they need themselves, so one can be run
// alone.
class TestCliProfiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeWithAProfile_data();
    void encodeWithAProfile();
    void unknownProfileIsRefused();
    void compactPrintsTheSameLabel_data();
    void compactPrintsTheSameLabel();
    void statusSaysHowThePrinterIs_data();
    void statusSaysHowThePrinterIs();
    void batchFromCsv();
    void batchOfEveryItemFound();

private:
    // Deleted with the test object, after the last slot has run.
    QTemporaryDir FDir;
};

void TestCliProfiles::encodeWithAProfile_data() {
    // The language column is cast to TPrinterLanguage in the test: 0 goes with escpos, 1 with tspl
    // and 2 with cpcl. Reordering that enum would break the rows.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QByteArray>("start");
    // The size in the profile name comes back in the header: 50x25 gives "SIZE 50 mm,25 mm".
    QTest::newRow("tspl label") << QStringList{"--language", "tspl", "--profile", "label-50x25-203"}
                                << "label-50x25-203" << 1 << true
                                << QByteArray(
                                       "SIZE 50 mm,25 mm\r\nGAP 2 mm,0 mm\r\nCLS\r\nBITMAP ");
    // A custom profile carries its measures in its own name. The expected start ends before the
    // label height, which is left to the comparison of the whole stream.
    QTest::newRow("cpcl custom") << QStringList{"--language", "cpcl", "--profile",
                                                "custom:12,60,30,mark,3"}
                                 << "custom:12,60,30,mark,3" << 2 << true
                                 << QByteArray("! 0 200 200 ");
    QTest::newRow("escpos receipt")
        << QStringList{"--language", "escpos", "--profile", "receipt-80"} << "receipt-80" << 0
        << true << QByteArray("\x1b\x40\x1b\x33\x18");
    // Designed with --compact: the designed header, the inked box only.
    QTest::newRow("tspl designed compact")
        << QStringList{"--language", "tspl", "--print-width", "300", "--compact"} << "designed" << 1
        << true << QByteArray("SIZE ");
}

void TestCliProfiles::encodeWithAProfile() {
    QFETCH(QStringList, options);
    QFETCH(QString, profile);
    QFETCH(int, language);
    QFETCH(bool, compact);
    QFETCH(QByteArray, start);
    const QString picture = PrintingFixture("sample_qr.png");
    const TCliRun run =
        RunCli(QStringList{QStringLiteral("encode")} + options + QStringList{picture});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // Builds the expected options from the same profile name the CLI was given. The width of 300
    // is passed for every row, though only the designed row has --print-width 300 on its command
    // line; the profile rows must give the same bytes without it.
    TPrinterStreamOptions expected = TPrinterStreamOptions::ForProfile(
        TPrinterProfile::Parse(profile), TPrinterLanguage(language), 0, false, 300);
    expected.Compact = compact;
    QCOMPARE(run.Out, EncodePrinterStream(QImage(picture), expected));
    // A literal start catches a change in EncodePrinterStream that would alter the expected bytes
    // and the CLI's output together and so pass the comparison above.
    QVERIFY(run.Out.startsWith(start));
}

void TestCliProfiles::unknownProfileIsRefused() {
    const TCliRun run = RunCli({QStringLiteral("encode"), QStringLiteral("--language"),
                                QStringLiteral("tspl"), QStringLiteral("--profile"),
                                QStringLiteral("label-1x1"), PrintingFixture("sample_qr.png")});
    // A refusal leaves standard output empty, so a caller who redirects it to a file gets no
    // partial stream. Only part of the error text is compared.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains("No printer profile 'label-1x1'"), run.Err.constData());
    QVERIFY(run.Out.isEmpty());
}

void TestCliProfiles::compactPrintsTheSameLabel_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("escpos") << "escpos";
    QTest::newRow("tspl") << "tspl";
    QTest::newRow("cpcl") << "cpcl";
}

// The same picture printed with a full and with a compact stream: the virtual printer
// draws both on the same canvas, dot for dot; then once with the profile of the settings,
// drawn on its label.
void TestCliProfiles::compactPrintsTheSameLabel() {
    QFETCH(QString, language);
    // The language is part of the folder and home names, so the rows don't see each other's
    // pictures or settings.
    const QString out = FDir.filePath(QStringLiteral("compact-") + language);
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = FDir.filePath(QStringLiteral("home-") + language);
    const QStringList common{QStringLiteral("print-image"), QStringLiteral("--printer"),
                             printer.Uri(), QStringLiteral("--language"), language};
    const QString picture = PrintingFixture("sample_qr.png");
    const QStringList designed{QStringLiteral("--print-width"), QStringLiteral("300")};
    // The order matters: the full stream becomes job 0 and the compact one job 1, and the checks
    // below use those indexes.
    for (const QStringList& extra :
         {designed, designed + QStringList{QStringLiteral("--compact")}}) {
        const TCliRun run = RunCli(common + extra + QStringList{picture}, home);
        QVERIFY2(run.ExitCode == 0, run.Err.constData());
    }
    // Written only now, because the first two runs are meant to print without a profile. The third
    // run names neither width nor profile and depends on this setting.
    WriteSettings(home, "Printer profile=label-100x150-203\n");
    const TCliRun profiled = RunCli(common + QStringList{picture}, home);
    QVERIFY2(profiled.ExitCode == 0, profiled.Err.constData());
    // The CLI can end before the printer has logged the job, so this polls for up to 10 seconds.
    // The list taken afterwards is complete, which makes indexes 0 to 2 valid.
    QTRY_COMPARE_WITH_TIMEOUT(Jobs(printer).size(), 3, 10000);

    const QList<QJsonObject> jobs = Jobs(printer);
    // The log gives the name of the PNG relative to the printer's output folder. If the job has no
    // canvas or the file can't be read, the result is a null image.
    auto canvas = [&](int job) {
        return QImage(out + QLatin1Char('/') +
                      jobs[job].value("canvas").toObject().value("png").toString());
    };
    for (const QJsonObject& job : jobs)
        QVERIFY2(job.value("problems").toArray().isEmpty(),
                 QJsonDocument(job).toJson().constData());
    // Shows that --compact had an effect; otherwise two identical streams would pass the
    // comparison of the canvases.
    QVERIFY(jobs[1].value("bytes").toInt() < jobs[0].value("bytes").toInt());
    // Two null images compare equal, so a missing canvas has to be ruled out first.
    QVERIFY(!canvas(0).isNull());
    QCOMPARE(canvas(0), canvas(1));
    // The profile's label: SIZE 100 x 150 mm at 8 dots per mm; CPCL as tall as the printed
    // rows; ESC/POS as long as the paper fed, whole bands. The 100-dot picture is enlarged
    // 800 div 100 = 8 times.
    const int rows = QImage(picture).height() * 8;
    // ESC/POS rounds up to whole bands of 24 rows: 800 rows would give (800 + 23) / 24 = 34 bands,
    // or 816 rows. For CPCL and ESC/POS the width is taken from the canvas itself, so only the
    // height is tested; TSPL is held to both.
    const QSize expected = language == QLatin1String("tspl") ? QSize(800, 1200)
                           : language == QLatin1String("cpcl")
                               ? QSize(canvas(2).width(), rows)
                               : QSize(canvas(2).width(), (rows + 23) / 24 * 24);
    QCOMPARE(canvas(2).size(), expected);
    // The gap between labels is a TSPL command, so the media entry is compared for that language
    // alone.
    if (language == QLatin1String("tspl"))
        QCOMPARE(jobs[2].value("media").toString(), QStringLiteral("GAP 2 mm,0 mm"));
}

void TestCliProfiles::statusSaysHowThePrinterIs_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("exitCode");
    // The printer's state is named with a hyphen and the CLI's answer with a space: "paper-out" is
    // reported as "paper out". Only ready gives status 0, so a script can test the exit status
    // without reading the text.
    QTest::newRow("escpos ready") << "ready"
                                  << "escpos" << QByteArray("ready\n") << 0;
    QTest::newRow("tspl ready") << "ready"
                                << "tspl" << QByteArray("ready\n") << 0;
    QTest::newRow("escpos paper out") << "paper-out"
                                      << "escpos" << QByteArray("paper out\n") << 1;
    QTest::newRow("tspl cover open") << "cover-open"
                                     << "tspl" << QByteArray("cover open\n") << 1;
    QTest::newRow("tspl paper jam") << "paper-jam"
                                    << "tspl" << QByteArray("paper jam\n") << 1;
}

void TestCliProfiles::statusSaysHowThePrinterIs() {
    QFETCH(QString, state);
    QFETCH(QString, language);
    QFETCH(QByteArray, line);
    QFETCH(int, exitCode);
    // The state is set when the virtual printer starts, so each row needs a process of its own.
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("status")),
                                   {QStringLiteral("--state"), state});
    QVERIFY(printer.Listening());
    const TCliRun run = RunCli({QStringLiteral("status"), QStringLiteral("--printer"),
                                printer.Uri(), QStringLiteral("--language"), language},
                               FDir.filePath(QStringLiteral("status-home")));
    // An exact match: the state and a line end are all that may reach standard output.
    QCOMPARE(run.Out, line);
    QCOMPARE(run.ExitCode, exitCode);
}

// Quotes, commas, UTF-8 and a line break inside a field (the next row starts on line 5),
// a Copies column, a row with a
// field too many: the good rows print, the bad one is reported by its line and the batch
// goes on; with --stop-on-error it ends there.
void TestCliProfiles::batchFromCsv() {
    const QString csv = FDir.filePath(QStringLiteral("labels.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("No,Description,Price,Unit,Copies\r\n"
               "100001,\"Rose \"\"Red Naomi\"\", long stem\",1.80,stem,2\r\n"
               "100002,\"Tulip\r\nbunch of 10\",4.50,bunch,\r\n"
               "100003,Lily,3.20,stem,1,extra\r\n"
               "100004,\xd7\xa9\xd7\x95\xd7\xa9\xd7\xa0\xd7\x94 \xe2\x82\xac,2.10,stem,3\r\n");
    // Closing flushes the buffer, so that the CLI, a separate process, finds the whole file.
    file.close();
    const QString out = FDir.filePath(QStringLiteral("batch-out"));
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = FDir.filePath(QStringLiteral("batch-home"));
    // Kept as a list because the second run repeats it with just --stop-on-error added.
    const QStringList print{QStringLiteral("print"),
                            QStringLiteral("--db"),
                            StoreCopy(FDir, QStringLiteral("batch.db")),
                            QStringLiteral("--template-id"),
                            QStringLiteral("1"),
                            QStringLiteral("--printer"),
                            printer.Uri(),
                            QStringLiteral("--language"),
                            QStringLiteral("tspl"),
                            QStringLiteral("--print-width"),
                            QStringLiteral("450"),
                            QStringLiteral("--csv"),
                            csv};
    const TCliRun run = RunCli(print, home);
    // One failed row is enough for status 1, even though the other rows were printed.
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains("line 5: 6 fields where the header has 5"), run.Err.constData());
    // Counts labels and rows apart: three good rows give 2 + 1 + 3 = 6 labels, and the bad row
    // appears only among the failures.
    QCOMPARE(run.Out, QByteArray("6 labels printed from 3 rows, 1 failed\n"));
    // 2 + 1 (empty Copies: --copies, 1) + 3 labels, each a TSPL job with its picture.
    QTRY_COMPARE_WITH_TIMEOUT(Jobs(printer).size(), 6, 10000);
    for (const QJsonObject& job : Jobs(printer)) {
        QCOMPARE(job.value("language").toString(), QStringLiteral("tspl"));
        QVERIFY(job.value("problems").toArray().isEmpty());
        QVERIFY(job.contains("canvas"));
    }
    // The two copies of the first row are the same label; the next row's is another.
    auto canvas = [&](int job) {
        // Reads the log again on each call, so it may be used only once the wait above has seen
        // all six jobs.
        return QImage(out + QLatin1Char('/') +
                      Jobs(printer)[job].value("canvas").toObject().value("png").toString());
    };
    QCOMPARE(canvas(0), canvas(1));
    QVERIFY(canvas(1) != canvas(2));

    // Uses the same printer, whose log goes on from the six jobs of the first run.
    const TCliRun stopped = RunCli(print + QStringList{QStringLiteral("--stop-on-error")}, home);
    QCOMPARE(stopped.ExitCode, 1);
    QVERIFY(stopped.Err.contains("line 5:"));
    QCOMPARE(stopped.Out,
             QByteArray("3 labels printed from 2 rows, 1 failed (stopped at the first failure)\n"));
    // 6 jobs from the first run and 3 from this one.
    QTRY_COMPARE_WITH_TIMEOUT(Jobs(printer).size(), 9, 10000);
}

// --all: a label for each item the back-office finds.
void TestCliProfiles::batchOfEveryItemFound() {
    QProcess office;
    // Port 0 asks for a free port, so the address is known only from the returned URL; an empty
    // one means the back-office didn't start.
    const QString url = StartListeningProcess(office, QStringLiteral(STIKORA_BACKOFFICE),
                                              {QStringLiteral("--port"), QStringLiteral("0"),
                                               QStringLiteral("--db"),
                                               FDir.filePath(QStringLiteral("all-office.db"))});
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("all-out")));
    QVERIFY(!url.isEmpty() && printer.Listening());
    // Asks for the same search as the print below, so the expected number comes from the
    // back-office and isn't fixed in the test.
    const TCliRun items =
        RunCli({QStringLiteral("items"), QStringLiteral("--url"), url, QStringLiteral("Tulip")});
    QCOMPARE(items.ExitCode, 0);
    // Counts the "No" keys in the JSON text, one for each item.
    const int found = int(items.Out.count("\"No\""));
    // With a single hit, printing all items would look the same as printing one.
    QVERIFY(found > 1);
    const TCliRun run = RunCli(
        {QStringLiteral("print"), QStringLiteral("--db"), StoreCopy(FDir, QStringLiteral("all.db")),
         QStringLiteral("--template-id"), QStringLiteral("3"), QStringLiteral("--url"), url,
         QStringLiteral("--search"), QStringLiteral("Tulip"), QStringLiteral("--all"),
         QStringLiteral("--printer"), printer.Uri(), QStringLiteral("--language"),
         QStringLiteral("cpcl"), QStringLiteral("--profile"), QStringLiteral("label-58x40-203")},
        FDir.filePath(QStringLiteral("all-home")));
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // A single arg() replaces both places marked %1, so 4 items would give "4 labels printed from
    // 4 rows, 0 failed".
    QCOMPARE(run.Out,
             QStringLiteral("%1 labels printed from %1 rows, 0 failed\n").arg(found).toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(Jobs(printer).size(), found, 10000);
    // Each item is a job of the user's journal, confirmed, under its own key.
    const QList<TJournalEntry> journalled =
        TPrintJournal(FDir.filePath(QStringLiteral("all-home/.local/share/Stikora/"
                                                   "PrintJournal.db")))
            .Entries();
    QCOMPARE(journalled.size(), found);
    // A set drops duplicates, so its size equals the number of items only if no two jobs share a
    // key.
    QSet<QString> keys;
    for (const TJournalEntry& job : journalled) {
        QCOMPARE(PrintJobStateName(job.State), QStringLiteral("confirmed"));
        QCOMPARE(job.Language, QStringLiteral("cpcl"));
        QVERIFY(job.ItemCaption.contains(QLatin1String("Tulip"), Qt::CaseInsensitive));
        keys.insert(job.ItemKey);
    }
    QCOMPARE(keys.size(), found);
    // One empty key would still count as distinct, so it needs a check of its own.
    QVERIFY(!keys.contains(QString()));
    // Waiting after the kill makes sure the process is gone before its database is deleted with
    // FDir. If a check above fails, the function returns early and the QProcess destructor ends
    // the process instead.
    office.kill();
    office.waitForFinished();
}

// The class is declared in this .cpp file, so its moc output has to be included below, where the
// class is complete.
QTEST_MAIN(TestCliProfiles)
#include "test_cli_profiles.moc"
