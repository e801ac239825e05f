// Every tool answers a wrong call the same way: one line on standard error, nothing on
// standard output, status 1; --help prints the options and ends with 0.

#include "cli_process.h"

#include <QTest>

class TestToolCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot ending in _data first and then calls the slot of the same name once
    // for each row it added.
    void mistakesGetOneLine_data();
    void mistakesGetOneLine();
    void helpListsTheOptions_data();
    void helpListsTheOptions();

private:
    static void AddPrograms();
};

// Fills the table both tests share. The command column holds the words that must come before any
// option, so it is empty for programs without subcommands.
void TestToolCommandLine::AddPrograms() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("command");
    // Has to name a real option of that row's program and command, without the dashes; otherwise
    // the missing-value case would meet the unknown-option message instead.
    QTest::addColumn<QString>("valueOption"); // one that takes a value
    QTest::newRow("cli render") << STIKORA_CLI << QStringList{"render"} << "labels";
    QTest::newRow("cli status") << STIKORA_CLI << QStringList{"status"} << "printer";
    QTest::newRow("back-office") << STIKORA_BACKOFFICE << QStringList{} << "port";
    QTest::newRow("barcode service") << STIKORA_BARCODE_SERVICE << QStringList{} << "port";
    QTest::newRow("virtual printer") << STIKORA_VIRTUAL_PRINTER << QStringList{} << "out";
    QTest::newRow("gallery") << STIKORA_GALLERY << QStringList{} << "size";
}

void TestToolCommandLine::mistakesGetOneLine_data() {
    AddPrograms();
}

void TestToolCommandLine::mistakesGetOneLine() {
    QFETCH(QString, program);
    QFETCH(QStringList, command);
    QFETCH(QString, valueOption);
    // The second case puts the option last, so nothing follows that could be taken as its value:
    // for "cli render" the call is render --labels.
    const QList<std::pair<QStringList, QString>> mistakes{
        {{"--colour"}, "Unknown option 'colour'.\n"},
        {{"--" + valueOption}, "Missing value after '--" + valueOption + "'.\n"},
        {{"stray"}, "Unexpected argument: stray\n"}};
    for (const auto& [arguments, message] : mistakes) {
        const TCliRun run = RunCliProcess(program, command + arguments, QString(), 30000);
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Out, QByteArray());
        // Qt may warn before (no runtime folder); the mistake is the last line, said once.
        const QByteArray line = message.toUtf8();
        // The message ends in a newline, so endsWith also proves that nothing was printed after
        // it.
        QVERIFY2(run.Err.endsWith(line) && run.Err.count(line) == 1, run.Err.constData());
        QVERIFY2(!run.Err.contains("Options:"), run.Err.constData());
    }
}

void TestToolCommandLine::helpListsTheOptions_data() {
    AddPrograms();
}

void TestToolCommandLine::helpListsTheOptions() {
    QFETCH(QString, program);
    QFETCH(QStringList, command);
    const TCliRun run = RunCliProcess(program, command << QStringLiteral("--help"));
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains("Options:"));
    QVERIFY(run.Out.contains("-h, --help"));
}

// The program needs no window system, only a QCoreApplication. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestToolCommandLine)
#include "test_tool_command_line.moc"
