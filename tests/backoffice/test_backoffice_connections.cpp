// The back-office server class in-process, spoken to over raw sockets on 127.0.0.1: which
// request lines it answers, when it closes a quiet or slow connection, how many connections
// it serves at once, and how much it keeps for a client that does not read.

#include "backoffice_server.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

const QByteArray Request = "GET /GetTemplates HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Waits, running the event loop, until Ready() holds; false when the time runs out.
template <typename TReady>
bool WaitFor(QTcpSocket& socket, QDeadlineTimer& deadline, TReady ready) {
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QSignalSpy arrived(&socket, &QTcpSocket::readyRead);
        arrived.wait(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

struct TAnswer {
    int Status = 0; // 0: no answer came
    QByteArray Body;
};

// The next answer on the socket, read with its body.
TAnswer NextAnswer(QTcpSocket& socket) {
    QDeadlineTimer deadline(10000);
    if (!WaitFor(socket, deadline, [&] { return socket.canReadLine(); }))
        return {};
    const QList<QByteArray> statusLine = socket.readLine().split(' ');
    qint64 length = 0;
    for (;;) {
        if (!WaitFor(socket, deadline, [&] { return socket.canReadLine(); }))
            return {};
        const QByteArray header = socket.readLine().trimmed();
        if (header.isEmpty())
            break;
        if (header.toLower().startsWith("content-length:"))
            length = header.mid(15).trimmed().toLongLong();
    }
    if (!WaitFor(socket, deadline, [&] { return socket.bytesAvailable() >= length; }))
        return {};
    return {statusLine.size() > 1 ? statusLine[1].toInt() : 0, socket.read(length)};
}

int NextStatus(QTcpSocket& socket) {
    return NextAnswer(socket).Status;
}

QByteArray Search(const QByteArray& value) {
    return "GET /GetData?ProcName=GetItems&ParamValue=" + value +
           "&ParamName=Search HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace

class TestBackOfficeConnections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answersWellFormedRequestLinesOnly_data();
    void answersWellFormedRequestLinesOnly();
    void closesQuietConnections_data();
    void closesQuietConnections();
    void waitsForRoomAtTheConnectionCap();
    void cutsRequestsThatTrickleIn_data();
    void cutsRequestsThatTrickleIn();
    void givesEachRequestItsOwnTime();
    void waitsForAClientThatDoesNotRead();

private:
    void Start(const TBackOfficeServer::TOptions& options = {});
    void ConnectTo(QTcpSocket& socket);
    qint64 UnsentAnswerBytes() const;

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TBackOfficeServer> FServer;
    quint16 FPort = 0;
};

void TestBackOfficeConnections::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestBackOfficeConnections::cleanup() {
    FServer.reset();
    FDir.reset();
    FPort = 0;
}

void TestBackOfficeConnections::Start(const TBackOfficeServer::TOptions& options) {
    FServer = std::make_unique<TBackOfficeServer>(FDir->filePath("backoffice.db"), options);
    FPort = FServer->Listen(0);
    QVERIFY(FPort != 0);
}

void TestBackOfficeConnections::ConnectTo(QTcpSocket& socket) {
    socket.connectToHost(QHostAddress::LocalHost, FPort);
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    QVERIFY(socket.state() == QAbstractSocket::ConnectedState || connected.wait(10000));
}

qint64 TestBackOfficeConnections::UnsentAnswerBytes() const {
    qint64 bytes = 0;
    for (const QTcpSocket* connection : FServer->findChildren<QTcpSocket*>())
        bytes += connection->bytesToWrite();
    return bytes;
}

void TestBackOfficeConnections::answersWellFormedRequestLinesOnly_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::newRow("HTTP/1.1") << Request << 200;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /GetTemplates HTTP/1.0\r\n\r\n") << 200;
    QTest::newRow("line feeds alone") << QByteArray("GET /GetTemplates HTTP/1.1\n\n") << 200;
    QTest::newRow("blank line first") << "\r\n" + Request << 200;
    QTest::newRow("unknown version") << QByteArray("GET /GetTemplates HTTP/9.9\r\n\r\n") << 400;
    QTest::newRow("HTTP/2.0 as a text line")
        << QByteArray("GET /GetTemplates HTTP/2.0\r\n\r\n") << 400;
    QTest::newRow("HTTP/1.2") << QByteArray("GET /GetTemplates HTTP/1.2\r\n\r\n") << 400;
    QTest::newRow("version in lower case")
        << QByteArray("GET /GetTemplates http/1.1\r\n\r\n") << 400;
    QTest::newRow("HTTP/2 preface") << QByteArray("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n") << 400;
    QTest::newRow("no version") << QByteArray("GET /GetTemplates\r\n\r\n") << 400;
    QTest::newRow("no method") << QByteArray("/GetTemplates HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("a fourth word")
        << QByteArray("GET /GetTemplates HTTP/1.1 please\r\n\r\n") << 400;
    QTest::newRow("two blanks") << QByteArray("GET  /GetTemplates HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("blank in the target")
        << QByteArray("GET /Get Templates HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("control byte in the target")
        << QByteArray("GET /Get\x01Templates HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\xff\xfe garbage\r\n\r\n") << 400;
}

void TestBackOfficeConnections::answersWellFormedRequestLinesOnly() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    Start();
    QTcpSocket socket;
    ConnectTo(socket);
    socket.write(bytes);
    QCOMPARE(NextStatus(socket), status);

    // A kept connection is checked request by request.
    QTcpSocket kept;
    ConnectTo(kept);
    kept.write(Request);
    QCOMPARE(NextStatus(kept), 200);
    kept.write(bytes);
    QCOMPARE(NextStatus(kept), status);
}

void TestBackOfficeConnections::closesQuietConnections_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // of the answer before the quiet time; 0: none
    QTest::newRow("nothing sent") << QByteArray() << 0;
    QTest::newRow("half a request") << QByteArray("GET /GetTemplates HTTP/1.1\r\nHost:") << 0;
    QTest::newRow("quiet after an answer") << Request << 200;
}

void TestBackOfficeConnections::closesQuietConnections() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    TBackOfficeServer::TOptions options;
    options.IdleMs = 200;
    Start(options);
    QTcpSocket socket;
    ConnectTo(socket);
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.write(bytes);
    if (status != 0)
        QCOMPARE(NextStatus(socket), status);
    QVERIFY(closed.count() == 1 || closed.wait(10000));
}

void TestBackOfficeConnections::waitsForRoomAtTheConnectionCap() {
    TBackOfficeServer::TOptions options;
    options.MaxConnections = 2;
    Start(options);
    QTcpSocket first, second;
    for (QTcpSocket* socket : {&first, &second}) {
        ConnectTo(*socket);
        socket->write(Request);
        QCOMPARE(NextStatus(*socket), 200); // kept open
    }

    // A third client gets through to the backlog and waits there: answers on the other
    // connections come, not its own.
    QTcpSocket third;
    ConnectTo(third);
    third.write(Request);
    for (int round = 0; round < 3; ++round) {
        second.write(Request);
        QCOMPARE(NextStatus(second), 200);
    }
    QCOMPARE(third.bytesAvailable(), 0);

    first.disconnectFromHost();
    QCOMPARE(NextStatus(third), 200);

    // With room again the server takes on new clients as before.
    second.disconnectFromHost();
    third.disconnectFromHost();
    QTcpSocket later;
    ConnectTo(later);
    later.write(Request);
    QCOMPARE(NextStatus(later), 200);
}

void TestBackOfficeConnections::cutsRequestsThatTrickleIn_data() {
    QTest::addColumn<QByteArray>("start"); // sent at once
    QTest::addColumn<QByteArray>("drip");  // then sent byte by byte, quicker than the idle time
    QTest::newRow("address") << QByteArray("GET /GetTemplates?a=") << QByteArray("a");
    QTest::newRow("header") << QByteArray("GET /GetTemplates HTTP/1.1\r\nX-Slow: ")
                            << QByteArray("a");
    QTest::newRow("body") << QByteArray("POST /PutTemplates?templates=%5B%5D HTTP/1.1\r\n"
                                        "Content-Length: 100000\r\n\r\n")
                          << QByteArray(" ");
    QTest::newRow("blank lines") << QByteArray() << QByteArray("\n");
}

void TestBackOfficeConnections::cutsRequestsThatTrickleIn() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, drip);
    TBackOfficeServer::TOptions options;
    options.MaxConnections = 3;
    options.IdleMs = 2000;
    options.RequestMs = 500;
    Start(options);

    // Every connection the server may take is held by a client that never finishes.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < options.MaxConnections; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        ConnectTo(*slow.back());
        slow.back()->write(start);
    }
    QTimer dripping;
    connect(&dripping, &QTimer::timeout, this, [&] {
        for (const std::unique_ptr<QTcpSocket>& socket : slow) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
                socket->write(drip);
        }
    });
    dripping.start(100);

    // A client waiting behind them is served once their time is up.
    QTcpSocket waiting;
    ConnectTo(waiting);
    waiting.write(Request);
    QCOMPARE(NextStatus(waiting), 200);
    for (const std::unique_ptr<QTcpSocket>& socket : slow) {
        QCOMPARE(NextStatus(*socket), 408);
        QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }
}

void TestBackOfficeConnections::givesEachRequestItsOwnTime() {
    TBackOfficeServer::TOptions options;
    options.IdleMs = 0;
    options.RequestMs = 1000;
    Start(options);
    QTcpSocket kept;
    ConnectTo(kept);

    // Requests in two halves 100 ms apart, one after the other for longer than the deadline.
    const qsizetype half = Request.size() / 2;
    QList<QByteArray> pieces;
    for (int i = 0; i < 10; ++i)
        pieces << Request.first(half) << Request.sliced(half);
    QTimer sending;
    connect(&sending, &QTimer::timeout, this, [&] {
        if (!pieces.isEmpty())
            kept.write(pieces.takeFirst());
    });
    sending.start(100);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(NextStatus(kept), 200);
    QCOMPARE(kept.state(), QAbstractSocket::ConnectedState);
}

void TestBackOfficeConnections::waitsForAClientThatDoesNotRead() {
    TBackOfficeServer::TOptions options;
    options.MaxUnsentBytes = 64 * 1024;
    Start(options);
    // Searches with answers of some 30 KB each, told apart by their content.
    const QList<QByteArray> values{"a", "e", "o", "1", "2", "3"};
    QList<QByteArray> bodies;
    qint64 largest = 0;
    {
        QTcpSocket reader;
        ConnectTo(reader);
        for (const QByteArray& value : values) {
            reader.write(Search(value));
            const TAnswer answer = NextAnswer(reader);
            QCOMPARE(answer.Status, 200);
            bodies << answer.Body;
            largest = qMax<qint64>(largest, answer.Body.size());
        }
    }

    // A client with a small receive buffer, so that the kernel holds little of what the server
    // sends it, that sends many requests at once and takes nothing for now. The server's own
    // send buffer grows on its own up to a few megabytes (4 MB on a stock Linux), so the answers
    // asked for add up to well beyond that.
    QTcpSocket client;
    QVERIFY(client.bind(QHostAddress::LocalHost, 0));
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    client.setReadBufferSize(1024);
    ConnectTo(client);
    const int count = 360;
    QByteArray requests;
    for (int i = 0; i < count; ++i)
        requests += Search(values[i % values.size()]);
    client.write(requests);

    qint64 most = 0;
    const auto unsent = [&] {
        most = qMax(most, UnsentAnswerBytes());
        return UnsentAnswerBytes();
    };
    connect(&client, &QTcpSocket::readyRead, this, unsent);
    // The server answers until the answers it keeps reach the cap, then waits.
    QTRY_VERIFY_WITH_TIMEOUT(unsent() > options.MaxUnsentBytes, 20000);

    // Once the client reads, every answer comes, in order; the server kept at most the cap and
    // the few answers under way when it was reached.
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024 * 1024);
    client.setReadBufferSize(0);
    for (int i = 0; i < count; ++i) {
        const TAnswer answer = NextAnswer(client);
        QCOMPARE(answer.Status, 200);
        QVERIFY2(answer.Body == bodies[i % bodies.size()], qPrintable(QString::number(i)));
    }
    QVERIFY2(most <= options.MaxUnsentBytes + 3 * largest, qPrintable(QString::number(most)));
}

QTEST_GUILESS_MAIN(TestBackOfficeConnections)
#include "test_backoffice_connections.moc"
