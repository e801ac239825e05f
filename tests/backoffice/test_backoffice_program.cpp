// The real stikora-backoffice program: started with --port 0, read from its stdout, spoken
// to over HTTP, and refused bad command lines.

#include "backoffice_client.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// Runs the built program as a child process and judges it from outside, by its standard output,
// its exit code, its HTTP answers and the database file it leaves behind. StartProgram launches it
// and reads the chosen port from its output; a TBackOfficeClient or raw sockets then talk to that
// port, and Stop ends the program before a test counts rows in the file or starts a second run on
// it. The tests of bad command lines and of the help text wait for the program to end by itself
// instead. The path of the program is compiled in through STIKORA_BACKOFFICE.
const QString Program = QStringLiteral(STIKORA_BACKOFFICE);

// Starts the program and waits for its "listening on" line; 0 when it does not come.
quint16 StartProgram(QProcess& process, const QStringList& arguments, const QString& folder) {
    // The folder becomes the program's current directory, so a database named without a path lands
    // there and goes away with the test's temporary folder.
    process.setWorkingDirectory(folder);
    process.start(Program, arguments);
    const QRegularExpression listening(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"),
                                       QRegularExpression::MultilineOption);
    // Output may arrive in pieces, so it is gathered and matched as a whole after each read;
    // MultilineOption lets the line stand anywhere among others.
    QByteArray out;
    QRegularExpressionMatch match;
    // At most 60 rounds of up to one second each. A process that has ended stops the wait early,
    // after its output has been read and matched once more.
    for (int waited = 0; waited < 60; ++waited) {
        out += process.readAllStandardOutput();
        match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch() || process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(1000);
    }
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

// Asks the program to end and allows it 10 seconds, so that it can finish in its own way; only one
// that does not react is killed.
void Stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
}

// The number of rows in Items, read through a connection of the test's own. It stays -1 when the
// file does not open or the query fails, which cannot be taken for an empty table.
int ItemCount(const QString& path) {
    int count = -1;
    {
        // The inner block destroys the query and the handle before removeDatabase is called; Qt
        // warns about a connection still in use when one of them outlives it.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT count(*) FROM Items")) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

} // namespace

// The tests share no state: each has its own process and, where files are needed, its own folder.
// The folder is declared before the process, so when a failed check leaves a test early the
// process is ended first and its folder removed after that.
class TestBackOfficeProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsItsDatabaseOnFirstStart();
    void keepsPublishedTemplatesAcrossStarts();
    void asksForCredentials();
    void keepsFilesForItselfWhenFlooded();
    // QTest calls the slot with the _data suffix first and then runs the test of the same name
    // once for each row it added.
    void refusesBadUse_data();
    void refusesBadUse();
    void showsHelp();
};

void TestBackOfficeProgram::createsItsDatabaseOnFirstStart() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess program;
    // No --db: the file goes into the current folder.
    const quint16 port =
        StartProgram(program, {QStringLiteral("--port"), QStringLiteral("0")}, folder.path());
    QVERIFY2(port != 0, program.readAllStandardError().constData());
    const QString db = folder.filePath(QStringLiteral("stikora-backoffice.db"));
    QVERIFY(QFile::exists(db));

    TBackOfficeClient client(port);
    // An empty value sets no condition; the service answers it with a single record, not with the
    // whole table.
    const TReply fields = client.Items(QString(), QStringLiteral("Search"));
    QCOMPARE(fields.Status, 200);
    QCOMPARE(fields.Array().size(), 1);
    QCOMPARE(client.Get("/GetTemplates").Array().size(), 3);
    Stop(program);
    QVERIFY(ItemCount(db) >= 200);
}

void TestBackOfficeProgram::keepsPublishedTemplatesAcrossStarts() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--db"), folder.filePath(QStringLiteral("bo.db"))};
    {
        // The block ends the first process completely before the second one opens the same file.
        QProcess program;
        const quint16 port = StartProgram(program, arguments, folder.path());
        QVERIFY(port != 0);
        const TReply put = TBackOfficeClient(port).Publish(
            "[\n\t{\n\t\t\"ID\": 4,\n\t\t\"Name\": \"Kept\",\n\t\t\"Height\": 25.5,\n\t\t"
            "\"Width\": 300,\n\t\t\"FontSize\": 10,\n\t\t\"DataFields\":\"No,20,CENTER,NORMAL,"
            "QRCode\\r\",\n\t\t\"Image\": null\n\t}\n]");
        QCOMPARE(put.Status, 200);
        Stop(program);
    }
    QProcess program;
    const quint16 port = StartProgram(program, arguments, folder.path());
    QVERIFY(port != 0);
    const QJsonArray templates = TBackOfficeClient(port).Get("/GetTemplates").Array();
    Stop(program);
    // One template, not three: the published document replaced the seeded ones, and the second
    // start did not seed the file again.
    QCOMPARE(templates.size(), 1);
    QCOMPARE(templates[0].toObject().value("Name").toString(), QStringLiteral("Kept"));
    QCOMPARE(templates[0].toObject().value("Height").toDouble(), 25.5);
    QVERIFY(!program.readAllStandardOutput().contains("created"));
}

void TestBackOfficeProgram::asksForCredentials() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess program;
    // The letter outside ASCII makes the test cover the password's encoding, on the command line
    // as well as in the header.
    const QString password = QStringLiteral("pa55-wörd");
    const quint16 port = StartProgram(program,
                                      {"--port", "0", "--db", folder.filePath("bo.db"), "--user",
                                       "clerk", "--password", password},
                                      folder.path());
    QVERIFY(port != 0);
    TBackOfficeClient client(port);
    const TReply refused = client.Get("/GetTemplates");
    QCOMPARE(refused.Status, 401);
    QCOMPARE(refused.Challenge, QByteArray("Basic realm=\"Stikora\""));
    // The wrong password is the beginning of the right one, so a comparison of the shorter length
    // alone would let it in.
    const TReply wrong =
        client.Send("GET", "/GetTemplates", {}, "Basic " + QByteArray("clerk:pa55").toBase64());
    QCOMPARE(wrong.Status, 401);
    const TReply right = client.Send("GET", "/GetTemplates", {},
                                     "Basic " + ("clerk:" + password.toUtf8()).toBase64());
    QCOMPARE(right.Status, 200);
    Stop(program);
    const QByteArray output = program.readAll() + program.readAllStandardError();
    QVERIFY(!output.contains(password.toUtf8()));
}

void TestBackOfficeProgram::keepsFilesForItselfWhenFlooded() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess program;
    // Few file descriptors and a connection cap far above them.
    program.setChildProcessModifier([] {
        // The modifier runs in the child between fork and exec, so the limit binds the program and
        // not this test, which opens 80 sockets itself. The hard limit is lowered too, so that an
        // ordinary process cannot raise the soft one again.
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    const quint16 port = StartProgram(
        program, {"--port", "0", "--db", folder.filePath("bo.db"), "--max-connections", "1000"},
        folder.path());
    QVERIFY2(port != 0, program.readAllStandardError().constData());
    {
        // More clients than the process could hold, all waiting; the excess stays in the
        // listen backlog.
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // 80 connections are more than the 64 descriptors allowed. They still succeed on the
        // client side, because the kernel completes a connection in the backlog before the server
        // accepts it.
        for (int i = 0; i < 80; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(clients.back()->waitForConnected(10000));
        }
        // The client that connected first is the first in line to be accepted, so it can be
        // answered while later ones wait.
        QTcpSocket& first = *clients.front();
        // Sends one request and gives back its status line; the text is empty when nothing comes
        // within 10 seconds.
        const auto answer = [&first](const QByteArray& request) {
            first.write(request);
            QByteArray bytes;
            while (!bytes.contains("\r\n\r\n") && first.waitForReadyRead(10000))
                bytes += first.readAll();
            return bytes.left(bytes.indexOf("\r\n"));
        };
        // By the answer to this the server has met all the others.
        QCOMPARE(answer("GET /GetTemplates HTTP/1.1\r\n\r\n"), "HTTP/1.1 200 OK");
        // Saving needs a file of its own for the database journal.
        QCOMPARE(
            answer("POST /PutTemplates?templates=%5B%5D HTTP/1.1\r\nContent-Length: 0\r\n\r\n"),
            "HTTP/1.1 200 OK");
    }
    // Once they are gone, new clients are served.
    TBackOfficeClient client(port);
    QCOMPARE(client.Get("/GetTemplates").Status, 200);
    QCOMPARE(client.Items(QStringLiteral("rose"), QStringLiteral("Search")).Status, 200);
    Stop(program);
}

void TestBackOfficeProgram::refusesBadUse_data() {
    // The words in braces are placeholders: the temporary folder and the busy port exist only once
    // the test itself runs, which then puts them in.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("port not a number") << QStringList{"--port", "http"} << "Not a port number";
    // One more than 65535, the largest port number.
    QTest::newRow("port too big") << QStringList{"--port", "65536"} << "Not a port number";
    QTest::newRow("port taken") << QStringList{"--port", "{busy}"} << "Cannot listen";
    QTest::newRow("user alone") << QStringList{"--user", "clerk"} << "go together";
    QTest::newRow("password alone") << QStringList{"--password", "x"} << "go together";
    QTest::newRow("empty password")
        << QStringList{"--user", "clerk", "--password", ""} << "must not be empty";
    QTest::newRow("folder missing") << QStringList{"--db", "{dir}/none/bo.db"} << "Cannot open";
    QTest::newRow("not SQLite") << QStringList{"--db", "{dir}/notes.txt"} << "Cannot read";
    QTest::newRow("other database")
        << QStringList{"--db", "{dir}/other.db"} << "not a back-office database";
    QTest::newRow("bad idle time")
        << QStringList{"--idle-ms", "-1"} << "Not a time in milliseconds";
    QTest::newRow("bad request time")
        << QStringList{"--request-ms", "soon"} << "Not a time in milliseconds";
    QTest::newRow("no connections")
        << QStringList{"--max-connections", "0"} << "Not a number of connections";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "Unknown option";
    QTest::newRow("stray argument") << QStringList{"extra"} << "Unexpected argument";
}

void TestBackOfficeProgram::refusesBadUse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a database, but longer than a header would be: ................\n");
    notes.close();
    {
        // A sound SQLite file with a table of another application: it opens and can be read, so
        // only a check of its contents can refuse it.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(folder.filePath(QStringLiteral("other.db")));
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE Customers (Name TEXT)")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Keeps a loopback port occupied until the test ends, for the row that asks for a port already
    // taken.
    QTcpServer busy;
    QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
    arguments.replaceInStrings(QStringLiteral("{dir}"), folder.path());
    arguments.replaceInStrings(QStringLiteral("{busy}"), QString::number(busy.serverPort()));
    // Rows that do not test the port get 0, so that they cannot fail because some fixed port is in
    // use; rows that do not test the database get a path in the temporary folder.
    if (!arguments.contains(QStringLiteral("--port")))
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    if (!arguments.contains(QStringLiteral("--db")))
        arguments << QStringLiteral("--db") << folder.filePath(QStringLiteral("bo.db"));

    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(Program, arguments);
    // A program that wrongly accepted the arguments would go on serving, and this wait would run
    // out.
    QVERIFY(program.waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // Callers read the port from standard output, so a refused start must print nothing there; the
    // message belongs on standard error.
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void TestBackOfficeProgram::showsHelp() {
    QProcess program;
    program.start(Program, {QStringLiteral("--help")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    // The option doubles as the failure message, which thus names the one the help leaves out.
    for (const char* option : {"--port", "--db", "--user", "--password", "--idle-ms",
                               "--request-ms", "--max-connections"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

// Supplies main with a QCoreApplication, which the processes and sockets need, but without a
// display.
QTEST_GUILESS_MAIN(TestBackOfficeProgram)
#include "test_backoffice_program.moc"
