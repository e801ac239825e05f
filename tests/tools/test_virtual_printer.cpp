// The real stikora-virtual-printer program, over real TCP connections on 127.0.0.1 and
// through --decode; its pictures and job log are read back with Qt alone.

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// The path of the program under test, compiled in by the build.
const QString Program = QStringLiteral(STIKORA_VIRTUAL_PRINTER);

// 3 x 2 dots at 5,5 (TSPL bit 0 = printed): row 0 dots 0-2, row 1 dot 1.
const QByteArray TsplJob = QByteArray("SIZE 1 mm,2 mm\r\nDIRECTION 1,0\r\nAUTODETECT\r\nCLS\r\n"
                                      "BITMAP 5,5,1,2,0,\r\n\x1f\xbf"
                                      "PRINT 1,1\r\n");
// One band, 3 columns: column 0 row 0, column 1 row 23, column 2 rows 1 and 8.
const QByteArray EscPosJob = QByteArray::fromHex("1b40 1b3318 1b2a210300 800000 000001 408000 "
                                                 "0a 1b331e");

// 8 x 2 dots at 0,0 on a label 2 mm long (16 dots at 8 dots per mm).
const QByteArray CpclJob = QByteArray("! 0 200 200 16 1\r\nCG 1 2 0 0\r\n\xe0\x40\r\nFORM\r\n"
                                      "PRINT\r\n");

// Completion questions, as senders ask them after a job, and what the printer answers.
const QByteArray ProcessIdQuestion = QByteArray::fromHex("1d284806003030") + "0042";
// Seven bytes: two header bytes, the four characters of the question sent back as they came, and a
// closing NUL.
const QByteArray ProcessIdAnswer = QByteArray::fromHex("3722") + "0042" + QByteArray(1, '\0');
const QByteArray LabelCountQuestion = "! U1 getvar \"odometer.total_label_count\"\r\n";

// The printer answers with the bare text and CR LF. The text is not escaped, so it must not
// contain a double quote.
QByteArray EchoQuestion(const QByteArray& text) {
    return "OUT \"" + text + "\"\r\n";
}

// A TSPL label `heightMm` long at 8 dots per mm whose BITMAP carries `rasterBytes` bytes
// (a multiple of 10), all blank.
QByteArray TsplLabel(int heightMm, int rasterBytes = 10) {
    // The 10 mm width is 80 dots, or 10 bytes a row, so 6000 raster bytes become 600 rows. A size
    // that is not a multiple of 10 would leave raw bytes behind the bitmap to be read as commands.
    // The header is turned into Latin-1 before the raster is added, which keeps the 0xff bytes out
    // of any text conversion.
    return QStringLiteral("SIZE 10 mm,%1 mm\r\nCLS\r\nBITMAP 0,0,10,%2,0,")
               .arg(heightMm)
               .arg(rasterBytes / 10)
               .toLatin1() +
           QByteArray(rasterBytes, '\xff') + "\r\nPRINT 1\r\n";
}

// Reads the whole log afresh on each call, one JSON object per line. A log that does not exist yet
// gives an empty list, which lets tests poll the size before the first job is done. A line that is
// not a JSON object still counts, as an empty object.
QList<QJsonObject> ReadLog(const QString& folder) {
    QList<QJsonObject> lines;
    QFile log(folder + QStringLiteral("/jobs.jsonl"));
    if (!log.open(QIODevice::ReadOnly))
        return lines;
    while (!log.atEnd())
        lines << QJsonDocument::fromJson(log.readLine()).object();
    return lines;
}

// A missing key, or a value that is not an array, gives an empty list.
QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    for (const auto& item : value.toArray())
        strings << item.toString();
    return strings;
}

// The printed dots of a picture as rows of '#' and '.', joined by '/'.
QString Art(const QImage& picture) {
    // A picture that could not be loaded has height 0 and gives an empty string, so the comparison
    // fails with a readable message. Grey values below 128 count as printed. An 8 x 2 picture
    // gives 17 characters, the slash included.
    QStringList rows;
    for (int y = 0; y < picture.height(); ++y) {
        QString row;
        for (int x = 0; x < picture.width(); ++x)
            row += qGray(picture.pixel(x, y)) < 128 ? QLatin1Char('#') : QLatin1Char('.');
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

// The picture expected from EscPosJob. Each column is three bytes, top row in the highest bit: 80
// in the first byte is row 0, 01 in the third is row 16 + 7 = 23, and 40 80 in the first two are
// rows 1 and 8.
QString EscPosArt() {
    QStringList rows(24, QStringLiteral("..."));
    rows[0] = QStringLiteral("#..");
    rows[1] = QStringLiteral("..#");
    rows[8] = QStringLiteral("..#");
    rows[23] = QStringLiteral(".#.");
    return rows.join(QLatin1Char('/'));
}

} // namespace

// Most tests take the same path: StartPrinter launches the process and learns its port, ConnectTo
// opens a socket, the test writes a stream and compares the bytes that come back, and ReadLog
// shows what was printed. Each test has its own temporary folder, so job numbers and pictures
// start from 1. A failed check inside a helper returns from the helper only, which is why tests
// ask currentTestFailed() after StartPrinter.
class TestVirtualPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void printsJobsSentOverTcp();
    void servesOneConnectionAtATime();
    void closesAQuietSenderForTheNext();
    void answersCompletionQuestions_data();
    void answersCompletionQuestions();
    void keepsSilentWhenToldTo();
    void dropsTheLinkOnce();
    void runsOutOfPaper();
    void readsNoFasterThanTheBaudRate();
    void printsAtItsSpeed_data();
    void printsAtItsSpeed();
    void decodesCapturedFile();
    void refusesBadUse_data();
    void refusesBadUse();
    void showsHelp();

private:
    // Starts the printer on a free port writing to Folder; sets FPort.
    void StartPrinter(const QString& folder, const QStringList& options = {});
    void ConnectTo(QTcpSocket& socket);
    // Waits until exactly one byte is there and takes it; it must be NUL, the answer to a job that
    // went well.
    void ExpectStatusByte(QTcpSocket& socket);
    // Waits for `size` bytes and returns them.
    QByteArray ReadAnswer(QTcpSocket& socket, qsizetype size);

    std::unique_ptr<QProcess> FPrinter;
    // Set by StartPrinter; ConnectTo is of no use before that.
    quint16 FPort = 0;
};

// Qt Test calls this after each test function and each data row, also after a failure, so no
// printer outlives its test. A process that ignores terminate() for 10 seconds is killed when the
// QProcess is destroyed.
void TestVirtualPrinter::cleanup() {
    if (FPrinter && FPrinter->state() != QProcess::NotRunning) {
        FPrinter->terminate();
        FPrinter->waitForFinished(10000);
    }
    FPrinter.reset();
}

// Passes --status-byte in every case, so the tests expect one NUL per finished job unless an
// option turns answers off. Port 0 lets the system choose a free port, so test programs can run
// side by side.
void TestVirtualPrinter::StartPrinter(const QString& folder, const QStringList& options) {
    FPrinter = std::make_unique<QProcess>();
    // The printer's own messages go to the test's standard error, while standard output stays
    // readable for the line that names the port.
    FPrinter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FPrinter->start(Program,
                    QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--out"), folder, QStringLiteral("--status-byte")} +
                        options);
    QVERIFY2(FPrinter->waitForStarted(10000), qPrintable(FPrinter->errorString()));
    QSignalSpy output(FPrinter.get(), &QProcess::readyReadStandardOutput);
    // Asks canReadLine() before waiting, because the line may already be in the buffer and no
    // further signal would come for it.
    while (!FPrinter->canReadLine())
        QVERIFY2(output.wait(20000), "the printer did not say where it listens");
    const QString line = QString::fromUtf8(FPrinter->readLine()).trimmed();
    QVERIFY2(line.startsWith(QStringLiteral("listening on 127.0.0.1:")), qPrintable(line));
    FPort = line.section(QLatin1Char(':'), -1).toUShort();
    QVERIFY(FPort != 0);
}

// Success means only that the system accepted the connection. A printer busy with another sender
// may still leave this one waiting in the backlog.
void TestVirtualPrinter::ConnectTo(QTcpSocket& socket) {
    socket.connectToHost(QHostAddress::LocalHost, FPort);
    QVERIFY2(socket.waitForConnected(10000), qPrintable(socket.errorString()));
}

void TestVirtualPrinter::ExpectStatusByte(QTcpSocket& socket) {
    QTRY_COMPARE_WITH_TIMEOUT(socket.bytesAvailable(), 1, 10000);
    QCOMPARE(socket.readAll(), QByteArray(1, '\0'));
}

// Gives back fewer bytes than asked for when 10 seconds pass without new data, so the caller's
// comparison fails and shows what did arrive. Bytes beyond `size` stay in the socket for the next
// read.
QByteArray TestVirtualPrinter::ReadAnswer(QTcpSocket& socket, qsizetype size) {
    QSignalSpy ready(&socket, &QTcpSocket::readyRead);
    // Looks at what has already arrived before it waits, since readyRead is not sent again for
    // those bytes.
    while (socket.bytesAvailable() < size)
        if (!ready.wait(10000))
            break;
    return socket.read(size);
}

void TestVirtualPrinter::printsJobsSentOverTcp() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path());
    if (QTest::currentTestFailed())
        return;

    QTcpSocket tspl;
    ConnectTo(tspl);
    tspl.write(TsplJob);
    ExpectStatusByte(tspl); // PRINT ends the job: the answer comes before the close
    tspl.disconnectFromHost();

    // ESC/POS has no closing command: the job ends when the sender falls quiet.
    QTcpSocket escPos;
    ConnectTo(escPos);
    escPos.write(EscPosJob);
    ExpectStatusByte(escPos);
    escPos.disconnectFromHost();

    // Polls with a fresh read of the log each time, as the printer is another process that writes
    // when it is ready.
    QTRY_COMPARE_WITH_TIMEOUT(ReadLog(folder.path()).size(), 2, 10000);
    const QList<QJsonObject> log = ReadLog(folder.path());

    QCOMPARE(log[0].value("job").toInt(), 1);
    QCOMPARE(log[0].value("language").toString(), QStringLiteral("tspl"));
    // The picture covers the bitmap alone, 8 x 2 dots. The label of 1 x 2 mm would be 8 x 16 dots,
    // and the position 5,5 leaves no margin.
    QCOMPARE(log[0].value("width").toInt(), 8);
    QCOMPARE(log[0].value("height").toInt(), 2);
    QCOMPARE(log[0].value("bytes").toInt(), TsplJob.size());
    QCOMPARE(Strings(log[0].value("commands")),
             QStringList({"SIZE", "DIRECTION", "AUTODETECT", "CLS", "BITMAP", "PRINT"}));
    QCOMPARE(Strings(log[0].value("problems")), QStringList());
    QCOMPARE(log[0].value("size").toObject(),
             QJsonObject({{"width", 1}, {"height", 2}, {"unit", "mm"}}));
    QCOMPARE(log[0].value("direction").toObject(), QJsonObject({{"direction", 1}, {"mirror", 0}}));
    QCOMPARE(log[0].value("png").toString(), QStringLiteral("label-0001.png"));
    QCOMPARE(Art(QImage(folder.filePath("label-0001.png"))), QStringLiteral("###...../.#......"));

    QCOMPARE(log[1].value("job").toInt(), 2);
    QCOMPARE(log[1].value("language").toString(), QStringLiteral("escpos"));
    QCOMPARE(log[1].value("width").toInt(), 3);
    QCOMPARE(log[1].value("height").toInt(), 24);
    QCOMPARE(log[1].value("bytes").toInt(), EscPosJob.size());
    // The log gives parameters in decimal: 18, 21 and 1e in the job's hex are 24, 33 and 30. The
    // last command follows the line feed and still belongs to the same job.
    QCOMPARE(Strings(log[1].value("commands")),
             QStringList({"ESC @", "ESC 3 24", "ESC * 33", "LF", "ESC 3 30"}));
    QCOMPARE(Strings(log[1].value("problems")), QStringList());
    QCOMPARE(log[1].value("png").toString(), QStringLiteral("label-0002.png"));
    QCOMPARE(Art(QImage(folder.filePath("label-0002.png"))), EscPosArt());
}

// A second sender that has finished sending must wait until the first one disconnects, even if the
// first pauses in the middle of a job.
void TestVirtualPrinter::servesOneConnectionAtATime() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path());
    if (QTest::currentTestFailed())
        return;

    QTcpSocket first;
    ConnectTo(first);
    first.write("CLS\r\n");
    // Pushes the bytes out now, so that the first sender has a job open before the second one
    // connects.
    QVERIFY(first.waitForBytesWritten(10000));

    // The second sender gets through to the backlog and is done before the first one.
    QTcpSocket second;
    ConnectTo(second);
    // ESC @ and a line feed: a complete ESC/POS stream that prints nothing. The close that follows
    // still delivers the bytes waiting in the socket.
    second.write(QByteArray::fromHex("1b400a"));
    second.disconnectFromHost();

    // Finishes the job begun by CLS above. The log below must show both commands in one job,
    // although they came in two writes.
    first.write("PRINT 1\r\n");
    ExpectStatusByte(first);
    QCOMPARE(ReadLog(folder.path()).size(), 1); // the second job waits for the first sender
    first.disconnectFromHost();

    QTRY_COMPARE_WITH_TIMEOUT(ReadLog(folder.path()).size(), 2, 10000);
    const QList<QJsonObject> log = ReadLog(folder.path());
    QCOMPARE(log[0].value("language").toString(), QStringLiteral("tspl"));
    QCOMPARE(Strings(log[0].value("commands")), QStringList({"CLS", "PRINT"}));
    QCOMPARE(log[1].value("language").toString(), QStringLiteral("escpos"));
    QCOMPARE(Strings(log[1].value("commands")), QStringList({"ESC @", "LF"}));
    QVERIFY(!log[1].contains("png")); // a feed prints no picture
    QCOMPARE(log[1].value("width").toInt(), 0);
}

// With --idle-ms 300 a sender that stays quiet loses its connection. What it had sent is still
// logged as a job, with a problem noted, and the next sender is served.
void TestVirtualPrinter::closesAQuietSenderForTheNext() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path(), {QStringLiteral("--idle-ms"), QStringLiteral("300")});
    if (QTest::currentTestFailed())
        return;

    // The first sender starts a job and then sends nothing more.
    QTcpSocket stuck;
    ConnectTo(stuck);
    // Created before anything is sent, so that an early close is not missed.
    QSignalSpy closed(&stuck, &QTcpSocket::disconnected);
    stuck.write("CLS\r\n");
    QVERIFY(stuck.waitForBytesWritten(10000));

    QTcpSocket next;
    ConnectTo(next);
    next.write(TsplJob);
    ExpectStatusByte(next); // served once the quiet one has been closed
    // The close may already have been seen while the status byte was awaited. The spy's wait()
    // reacts to new signals only, so the count is looked at first.
    QVERIFY(closed.count() == 1 || closed.wait(10000));
    next.disconnectFromHost();

    const QList<QJsonObject> log = ReadLog(folder.path());
    QCOMPARE(log.size(), 2);
    QCOMPARE(Strings(log[0].value("commands")), QStringList({"CLS"}));
    // "CLS" with CR LF is 5 bytes, so byte 5 is the end of what was sent.
    QCOMPARE(Strings(log[0].value("problems")),
             QStringList({"byte 5: the job ends without PRINT"}));
    QCOMPARE(Strings(log[1].value("commands")),
             QStringList({"SIZE", "DIRECTION", "AUTODETECT", "CLS", "BITMAP", "PRINT"}));
    QCOMPARE(Strings(log[1].value("problems")), QStringList());
}

// Each row is a whole stream, the exact bytes expected back, and the number of jobs that must be
// in the log.
void TestVirtualPrinter::answersCompletionQuestions_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QByteArray>("answers"); // with the status byte of each job before
    QTest::addColumn<int>("jobs");

    const QByteArray ok(1, '\0');
    QTest::newRow("tspl") << TsplJob + EchoQuestion("STIKORA-0001") << ok + "STIKORA-0001\r\n" << 1;
    // A bare LF ends the question as well; the answer still ends in CR LF.
    QTest::newRow("tspl, question ending in LF") << TsplJob + "OUT \"done\"\n"
                                                 << ok + "done\r\n"
                                                 << 1;
    // Answers keep the order of the stream: the status byte of a job, then the question after it,
    // then the next job.
    QTest::newRow("tspl, two jobs answered in order")
        << TsplJob + EchoQuestion("A") + TsplJob + EchoQuestion("B") << ok + "A\r\n" + ok + "B\r\n"
        << 2;
    QTest::newRow("cpcl") << CpclJob + LabelCountQuestion << ok + "\"1\"" << 1;
    // The count runs on across the jobs of the connection: two labels before the first question
    // give "2", one more gives "3". The quotes are part of the answer, which has no line end.
    QTest::newRow("cpcl, count of labels so far")
        << CpclJob + CpclJob + LabelCountQuestion + CpclJob + LabelCountQuestion
        << ok + ok + "\"2\"" + ok + "\"3\"" << 3;
    // ESC/POS has no closing command and --pause-ms is 0: the question ends the job.
    QTest::newRow("escpos, the question ends the open job")
        << EscPosJob + ProcessIdQuestion << ok + ProcessIdAnswer << 1;
    QTest::newRow("tspl, no job before")
        << EchoQuestion("at once") << QByteArray("at once\r\n") << 0;
    QTest::newRow("cpcl, no job before") << LabelCountQuestion << QByteArray("\"0\"") << 0;
    QTest::newRow("escpos, no job before") << ProcessIdQuestion << ProcessIdAnswer << 0;
    // The status query between the jobs is answered by a single NUL, meaning ready, and does not
    // count as a job.
    QTest::newRow("status query and question between jobs")
        << TsplJob + QByteArray("\x1b!?") + EchoQuestion("end")
        << ok + QByteArray(1, '\0') + "end\r\n"
        << 1;
}

void TestVirtualPrinter::answersCompletionQuestions() {
    QFETCH(QByteArray, stream);
    QFETCH(QByteArray, answers);
    QFETCH(int, jobs);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // With no pause allowed for, falling quiet cannot be what ends the ESC/POS job before its
    // question.
    StartPrinter(folder.path(), {QStringLiteral("--pause-ms"), QStringLiteral("0")});
    if (QTest::currentTestFailed())
        return;

    QTcpSocket sender;
    ConnectTo(sender);
    sender.write(stream);
    // Waits for as many bytes as the row expects. An answer that is too long shows up only in the
    // last check of this test.
    QCOMPARE(ReadAnswer(sender, answers.size()), answers);
    // Printed before answered; the questions are no jobs.
    const QList<QJsonObject> log = ReadLog(folder.path());
    QCOMPARE(log.size(), jobs);
    for (const QJsonObject& job : log) {
        QCOMPARE(Strings(job.value("problems")), QStringList());
        QVERIFY(job.value("language").toString() != QStringLiteral("unknown"));
    }
    // The job is 23 bytes and the question after it 11, so a log entry of 34 would mean that the
    // question was taken as part of the job.
    if (stream.startsWith(EscPosJob))
        QCOMPARE(log[0].value("bytes").toInt(), EscPosJob.size());
    QVERIFY(!sender.waitForReadyRead(100)); // nothing more
}

// StartPrinter has asked for status bytes as well, so this also shows that --answer-none wins over
// --status-byte.
void TestVirtualPrinter::keepsSilentWhenToldTo() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path(), {QStringLiteral("--answer-none")});
    if (QTest::currentTestFailed())
        return;

    QTcpSocket sender;
    ConnectTo(sender);
    // Covers each kind of answer in one stream: a job, a completion question, an ESC/POS status
    // query and a TSPL one.
    sender.write(TsplJob + EchoQuestion("X") + QByteArray::fromHex("100401") + "\x1b!?");
    // The job has to be in the log first; otherwise the silence checked below might only mean that
    // the printer had not got that far.
    QTRY_COMPARE_WITH_TIMEOUT(ReadLog(folder.path()).size(), 1, 10000);
    // No status byte, no completion answer, no status answer.
    QVERIFY(!sender.waitForReadyRead(500));
    QCOMPARE(sender.bytesAvailable(), 0);
}

// The job is 80 bytes, so the limit is 90 and the cut falls within the SIZE line of the second
// job.
void TestVirtualPrinter::dropsTheLinkOnce() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The link breaks 10 bytes into the second job.
    StartPrinter(folder.path(),
                 {QStringLiteral("--drop-after-bytes"), QString::number(TsplJob.size() + 10)});
    if (QTest::currentTestFailed())
        return;

    QTcpSocket cut;
    ConnectTo(cut);
    QSignalSpy closed(&cut, &QTcpSocket::disconnected);
    cut.write(TsplJob + TsplJob + EchoQuestion("never"));
    QVERIFY(closed.wait(10000));
    // The status byte of the first job may or may not have arrived before the break, so only the
    // last answer is ruled out.
    QVERIFY(!cut.readAll().contains("never"));

    // The sender tries again on a new connection, which works.
    QTcpSocket again;
    ConnectTo(again);
    // These 93 bytes are again more than the limit of 90. A limit that applied to each connection
    // would cut off the end of the question and leave it unanswered.
    again.write(TsplJob + EchoQuestion("again"));
    QCOMPARE(ReadAnswer(again, 8), QByteArray(1, '\0') + "again\r\n");

    const QList<QJsonObject> log = ReadLog(folder.path());
    QCOMPARE(log.size(), 2); // the job cut short is not among them
    for (const QJsonObject& job : log) {
        QCOMPARE(job.value("bytes").toInt(), TsplJob.size());
        QCOMPARE(Strings(job.value("problems")), QStringList());
    }
}

// With --paper-out-after 1 the first label is printed and the second is held back. Status queries
// must still be answered while that job is stuck.
void TestVirtualPrinter::runsOutOfPaper() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path(), {QStringLiteral("--paper-out-after"), QStringLiteral("1")});
    if (QTest::currentTestFailed())
        return;

    QTcpSocket sender;
    ConnectTo(sender);
    sender.write(QByteArray("\x1b!?") + TsplJob + EchoQuestion("first"));
    // The first NUL answers the status query, the second is the status byte of the job.
    QCOMPARE(ReadAnswer(sender, 9), QByteArray(2, '\0') + "first\r\n"); // ready, printed

    sender.write(TsplJob + EchoQuestion("second"));
    QVERIFY(!sender.waitForReadyRead(500)); // not printed, so not answered
    // Status queries say it is out of paper: TSPL 0x04, ESC/POS paper end.
    sender.write(QByteArray("\x1b!?") + QByteArray::fromHex("100404"));
    // One byte for each query, in the order asked: 04 for TSPL, then 72 for ESC/POS.
    QCOMPARE(ReadAnswer(sender, 2), QByteArray::fromHex("0472"));
    QCOMPARE(ReadLog(folder.path()).size(), 1);
}

// Checks a lower bound only, so a slow machine cannot make it fail.
void TestVirtualPrinter::readsNoFasterThanTheBaudRate() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    constexpr int Baud = 115200;
    StartPrinter(folder.path(), {QStringLiteral("--baud"), QString::number(Baud)});
    if (QTest::currentTestFailed())
        return;

    // The stream is 6066 bytes, of which 6000 are raster. At 115200 baud that takes at least 6066
    // * 10 * 1000 / 115200 = 526 ms, long enough to tell a limited link from an unlimited one.
    const QByteArray stream = TsplLabel(40, 6000) + EchoQuestion("sent");
    QElapsedTimer clock;
    // Started before the connection is made, so the time measured can only be longer than the
    // transfer.
    clock.start();
    QTcpSocket sender;
    ConnectTo(sender);
    sender.write(stream);
    QCOMPARE(ReadAnswer(sender, 7), QByteArray(1, '\0') + "sent\r\n");
    // 10 bits a byte: the answer cannot come before the last byte had time to arrive.
    QVERIFY2(clock.elapsed() >= qint64(stream.size()) * 10 * 1000 / Baud,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ReadLog(folder.path()).size(), 1);
}

void TestVirtualPrinter::printsAtItsSpeed_data() {
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("leastMs");

    // 40 mm labels (320 dots at 8 dots per mm) at 100 mm/s, one after another.
    QTest::newRow("one label") << 1 << 400;
    // The second label starts when the first is out, so the times add up: 2 * 40 mm at 100 mm/s is
    // 800 ms.
    QTest::newRow("two labels") << 2 << 800;
}

void TestVirtualPrinter::printsAtItsSpeed() {
    QFETCH(int, labels);
    QFETCH(int, leastMs);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StartPrinter(folder.path(), {QStringLiteral("--speed"), QStringLiteral("100"),
                                 QStringLiteral("--dots-per-mm"), QStringLiteral("8")});
    if (QTest::currentTestFailed())
        return;

    QTcpSocket sender;
    ConnectTo(sender);
    QElapsedTimer clock;
    clock.start();
    QByteArray stream;
    for (int label = 0; label < labels; ++label)
        stream += TsplLabel(40);
    // All labels and the question go out in one write. The question comes last, so its answer must
    // wait for the last label.
    sender.write(stream + EchoQuestion("out"));
    QCOMPARE(ReadAnswer(sender, labels + 5), QByteArray(labels, '\0') + "out\r\n");
    QVERIFY2(clock.elapsed() >= leastMs, qPrintable(QString::number(clock.elapsed())));
    const QList<QJsonObject> log = ReadLog(folder.path());
    QCOMPARE(log.size(), labels);
    // The canvas is the whole label, 40 mm * 8 dots per mm = 320, although the bitmap on it is a
    // single row.
    QCOMPARE(log[0].value("canvas").toObject().value("height").toInt(), 320);
}

void TestVirtualPrinter::decodesCapturedFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString capture =
        QStringLiteral(STIKORA_TEST_DATA "/virtual_printer/three_languages.bin");
    // Twice into the same folder: the second run numbers on instead of overwriting.
    for (int run = 0; run < 2; ++run) {
        QProcess printer;
        printer.start(
            Program, {QStringLiteral("--decode"), capture, QStringLiteral("--out"), folder.path()});
        QVERIFY(printer.waitForFinished(30000));
        QCOMPARE(printer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(printer.exitCode(), 0);
        // Decoding prints one line for each of the four jobs in the capture.
        QCOMPARE(printer.readAllStandardOutput().count('\n'), 4);
    }

    const QList<QJsonObject> log = ReadLog(folder.path());
    // Both runs add to the same log: two times four jobs.
    QCOMPARE(log.size(), 8);
    QStringList summary;
    // A job without a picture has no "png" value, so its summary ends in a space after 0x0.
    for (const QJsonObject& line : log)
        summary << QStringLiteral("%1 %2 %3 %4x%5 %6")
                       .arg(line.value("job").toInt())
                       .arg(line.value("language").toString())
                       .arg(line.value("offset").toInt())
                       .arg(line.value("width").toInt())
                       .arg(line.value("height").toInt())
                       .arg(line.value("png").toString());
    // A picture takes the number of its job, so 0004 is left out: job 4 is a feed without a
    // picture. Job numbers go on from 4 to 5 in the second run, while offsets start again at 0
    // because they count within the capture.
    QCOMPARE(summary, QStringList({"1 tspl 0 8x2 label-0001.png", "2 cpcl 80 8x2 label-0002.png",
                                   "3 escpos 129 3x24 label-0003.png", "4 escpos 152 0x0 ",
                                   "5 tspl 0 8x2 label-0005.png", "6 cpcl 80 8x2 label-0006.png",
                                   "7 escpos 129 3x24 label-0007.png", "8 escpos 152 0x0 "}));
    // Looked at after the second run, so the pictures of the first must still be intact. TSPL
    // prints 0 bits and CPCL prints 1 bits, yet both have to give the same dots.
    QCOMPARE(Art(QImage(folder.filePath("label-0001.png"))), QStringLiteral("###...../.#......"));
    QCOMPARE(Art(QImage(folder.filePath("label-0002.png"))), QStringLiteral("###...../.#......"));
    QCOMPARE(Art(QImage(folder.filePath("label-0003.png"))), EscPosArt());
}

// The words in braces stand for paths and a port that exist only while the test runs;
// refusesBadUse() fills them in. Most rows are valid but for one value, so the message can only be
// about that value.
void TestVirtualPrinter::refusesBadUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unreadable capture")
        << QStringList{"--decode", "{dir}/missing.bin", "--out", "{dir}"} << "Cannot read";
    // The capture is missing too, but the message is about the folder: the output folder has to be
    // dealt with before the capture is read.
    QTest::newRow("out is a file")
        << QStringList{"--decode", "{dir}/missing.bin", "--out", "{file}"}
        << "Cannot create the folder";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "Unknown option";
    QTest::newRow("stray argument")
        << QStringList{"--out", "{dir}", "extra"} << "Unexpected argument";
    QTest::newRow("bad port") << QStringList{"--port", "70000", "--out", "{dir}"}
                              << "Not a port number";
    QTest::newRow("bad idle time")
        << QStringList{"--idle-ms", "soon", "--port", "0", "--out", "{dir}"}
        << "Not a time in milliseconds: soon";
    QTest::newRow("bad host") << QStringList{"--host", "printer", "--port", "0", "--out", "{dir}"}
                              << "Not an IP address";
    QTest::newRow("baud too low") << QStringList{"--baud", "300", "--port", "0", "--out", "{dir}"}
                                  << "--baud: '300' is not a whole number from 1200 to 10000000";
    QTest::newRow("speed of 0") << QStringList{"--speed", "0", "--port", "0", "--out", "{dir}"}
                                << "--speed: '0' is not a whole number from 1 to 1000";
    QTest::newRow("drop after no bytes")
        << QStringList{"--drop-after-bytes", "0", "--port", "0", "--out", "{dir}"}
        << "--drop-after-bytes: '0' is not a whole number of 1 or more";
    // Here -1 must be taken as the value of the option and not as another option. Zero is allowed,
    // unlike for --drop-after-bytes.
    QTest::newRow("paper out after -1")
        << QStringList{"--paper-out-after", "-1", "--port", "0", "--out", "{dir}"}
        << "--paper-out-after: '-1' is not a whole number of 0 or more";
    QTest::newRow("port in use") << QStringList{"--port", "{busy}", "--out", "{dir}"}
                                 << "Cannot listen on 127.0.0.1:";
}

void TestVirtualPrinter::refusesBadUse() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTcpServer busy;
    // Holds a port until the test ends, for the row that asks for one already in use.
    QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
    arguments.replaceInStrings("{dir}", folder.path());
    arguments.replaceInStrings("{file}", file.fileName());
    arguments.replaceInStrings("{busy}", QString::number(busy.serverPort()));

    QProcess printer;
    printer.start(Program, arguments);
    // A printer that accepted the bad call would go on listening, so this wait would run out and
    // fail.
    QVERIFY(printer.waitForFinished(30000));
    QCOMPARE(printer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(printer.exitCode(), 1);
    const QString errors = QString::fromUtf8(printer.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // In particular, no "listening on" line may appear before the refusal.
    QVERIFY(printer.readAllStandardOutput().isEmpty());
}

void TestVirtualPrinter::showsHelp() {
    QProcess printer;
    printer.start(Program, {QStringLiteral("--help")});
    QVERIFY(printer.waitForFinished(30000));
    QCOMPARE(printer.exitCode(), 0);
    const QString help = QString::fromUtf8(printer.readAllStandardOutput());
    // The option's name is the failure message, so a missing one is named at once.
    for (const char* option :
         {"--port", "--host", "--out", "--status-byte", "--decode", "--baud", "--speed",
          "--drop-after-bytes", "--paper-out-after", "--answer-none"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

// Sockets and processes need an event loop but no window system, and QImage reads PNG files
// without a GUI application.
QTEST_GUILESS_MAIN(TestVirtualPrinter)
#include "test_virtual_printer.moc"
