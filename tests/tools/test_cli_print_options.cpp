// stikora-cli's print options - language, print width, direction, copies - checked the same
// way by every command that takes them: a value out of range is refused with one message
// and status 1 before anything reaches the printer.

#include "cli_process.h"

#include "printing/printer_languages.h"

#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// Runs the real stikora-cli binary as a child process and checks its exit status, its two output
// streams and whether it tried to reach a printer. Data functions list commands and options, and
// the matching test function builds one command line per row and compares the whole answer.
// FPrinter only listens on a local port and is never read: it gives a refused command a working
// address, so that a connection attempt would show. initTestCase has to open that port before the
// refusal rows read its number.
class TestCliPrintOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void outOfRangeIsRefused_data();
    void outOfRangeIsRefused();
    void theEdgesOfTheRangesAreTaken_data();
    void theEdgesOfTheRangesAreTaken();
    void helpSaysTheRanges_data();
    void helpSaysTheRanges();

private:
    // Handed to the child processes as their home and deleted with the test object. The help test
    // runs without it.
    QTemporaryDir FHome;
    QTcpServer FPrinter;
};

// Port 0 lets the system pick a free port, so parallel runs don't collide. QtTest calls this slot
// first and skips the other tests if it fails.
void TestCliPrintOptions::initTestCase() {
    QVERIFY(FHome.isValid());
    QVERIFY(FPrinter.listen(QHostAddress::LocalHost, 0));
}

void TestCliPrintOptions::outOfRangeIsRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    // In these templates %1 stands for the value as typed, so "5" gives "--direction: '5' is not a
    // whole number from 0 to 4". The language message has no %1 because it doesn't repeat the
    // value. The texts are compared in full, so a change of wording in the CLI has to be made here
    // too.
    const QString direction = QStringLiteral("--direction: '%1' is not a whole number from 0 to 4");
    const QString width = QStringLiteral("--print-width: '%1' is not a whole number of 0 or more");
    const QString copies = QStringLiteral("--copies: '%1' is not a whole number of 1 or more");
    const QString language = QStringLiteral("--language must be escpos, tspl or cpcl");
    // The flags choose which options a command gets rows for; the two language rows go to all of
    // them. This gives encode 2 + 4 + 2 = 8 rows, while status keeps only its 2.
    const struct {
        const char* Command;
        bool Direction, Copies, Width;
    } commands[] = {{"encode", true, false, true},
                    {"print-image", true, true, true},
                    {"print", false, true, true},
                    {"status", false, false, false}};
    for (const auto& c : commands) {
        const QString command = QLatin1String(c.Command);
        // Fills the command column and hands the row back, so that each caller adds options and
        // message in the order of the columns. The return type must be a reference, since
        // QTestData can't be copied.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", c.Command, what) << command;
        };
        row("language zpl") << QStringList{"--language", "zpl"} << language;
        row("language empty") << QStringList{"--language", ""} << language;
        if (c.Direction) {
            row("direction 5") << QStringList{"--direction", "5"} << direction.arg(5);
            row("direction 300") << QStringList{"--direction", "300"} << direction.arg(300);
            row("direction -1") << QStringList{"--direction", "-1"} << direction.arg(-1);
            row("direction up") << QStringList{"--direction", "up"}
                                << direction.arg(QStringLiteral("up"));
        }
        if (c.Width) {
            row("width -1") << QStringList{"--print-width", "-1"} << width.arg(-1);
            // Exponent notation has to be refused as text and not read as 1000.
            row("width 1e3") << QStringList{"--print-width", "1e3"}
                             << width.arg(QStringLiteral("1e3"));
        }
        if (c.Copies) {
            row("copies 0") << QStringList{"--copies", "0"} << copies.arg(0);
            row("copies -2") << QStringList{"--copies", "-2"} << copies.arg(-2);
            // Above 2147483647, the largest 32-bit int: a number that overflows must give the same
            // message as one below the range, not wrap round to some accepted count.
            row("copies 99999999999") << QStringList{"--copies", "99999999999"}
                                      << copies.arg(QStringLiteral("99999999999"));
        }
    }
}

void TestCliPrintOptions::outOfRangeIsRefused() {
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    // Everything else a print needs is given, so only the option can stop it.
    const QString printer = QStringLiteral("tcp://127.0.0.1:%1").arg(FPrinter.serverPort());
    QStringList arguments{command};
    if (command != QLatin1String("encode"))
        arguments << QStringLiteral("--printer") << printer;
    if (command == QLatin1String("print"))
        arguments << QStringList{"--template-id", "1", "--csv",
                                 PrintingFixture("sample_label.json")};
    // A language row brings its own --language, even if empty; the other encode rows need a valid
    // one, or its absence could be what stops them.
    if (command == QLatin1String("encode") && !options.contains(QStringLiteral("--language")))
        arguments << QStringLiteral("--language") << QStringLiteral("tspl");
    if (command == QLatin1String("encode") || command == QLatin1String("print-image"))
        arguments << QStringLiteral("--print-width") << QStringLiteral("300")
                  << PrintingFixture("sample_qr.png");
    // The option under test comes last, so it wins over the one given above.
    arguments << options;

    const TCliRun run = RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, FHome.path());
    QCOMPARE(run.ExitCode, 1);
    // For encode this also means that no part of a stream was written before the refusal.
    QCOMPARE(run.Out, QByteArray());
    // The two-argument arg() fills both places in one pass, so a message is inserted as it is. An
    // exact match also rules out a second line of errors.
    QCOMPARE(QString::fromUtf8(run.Err),
             QStringLiteral("stikora-cli %1: %2\n").arg(command, message));
    // The process has already ended, so a connection it made would be waiting by now and a timeout
    // of 0 is enough.
    QVERIFY(!FPrinter.waitForNewConnection(0));
}

void TestCliPrintOptions::theEdgesOfTheRangesAreTaken_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("expected");
    // The same fixture is encoded here in the test and by the child process, so the two results
    // can be compared byte for byte.
    const QImage picture(PrintingFixture("sample_qr.png"));
    QTest::newRow("direction 0") << QStringList{"--direction", "0"}
                                 << BitmapToTSPL(picture, 0, false, 300);
    QTest::newRow("direction 4") << QStringList{"--direction", "4"}
                                 << BitmapToTSPL(picture, 4, false, 300);
    // This row's 0 follows the 300 that the test always gives and replaces it, hence the last
    // argument of 0. No direction is given, so the row also expects direction 0 as the default.
    QTest::newRow("width 0") << QStringList{"--print-width", "0"}
                             << BitmapToTSPL(picture, 0, false, 0);
}

void TestCliPrintOptions::theEdgesOfTheRangesAreTaken() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, expected);
    const TCliRun run =
        RunCliProcess(QStringLiteral(STIKORA_CLI),
                      QStringList{"encode", "--language", "tspl", "--print-width", "300"}
                          << options << PrintingFixture("sample_qr.png"),
                      FHome.path());
    // Compared before the status, so that a failing run shows the CLI's own message in the test
    // log.
    QCOMPARE(run.Err, QByteArray());
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, expected);
}

void TestCliPrintOptions::helpSaysTheRanges_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("says");
    const QString language = QStringLiteral("escpos, tspl or cpcl");
    const QString width = QStringLiteral("Width of the print in dots, 0 or more");
    const QString direction = QStringLiteral("TSPL print direction, 0 to 4");
    const QString copies = QStringLiteral("How many labels, 1 or more");
    // QtTest stores a plain literal streamed into a row as a QString, which fits the command
    // column. The lists follow the flags in outOfRangeIsRefused_data: print has no direction, and
    // status has the language alone.
    QTest::newRow("encode") << "encode" << QStringList{language, width, direction};
    QTest::newRow("print-image") << "print-image"
                                 << QStringList{language, width, direction, copies};
    QTest::newRow("print") << "print" << QStringList{language, width, copies};
    QTest::newRow("status") << "status" << QStringList{language};
}

void TestCliPrintOptions::helpSaysTheRanges() {
    QFETCH(QString, command);
    QFETCH(QStringList, says);
    const TCliRun run =
        RunCliProcess(QStringLiteral(STIKORA_CLI), {command, QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    // The help wraps long descriptions; compare the words only.
    const QString help = QString::fromUtf8(run.Out).simplified();
    // A failure prints the missing words followed by the whole help text.
    for (const QString& text : says)
        QVERIFY2(help.contains(text), qPrintable(text + QStringLiteral("\n") + help));
}

QTEST_MAIN(TestCliPrintOptions)
#include "test_cli_print_options.moc"
