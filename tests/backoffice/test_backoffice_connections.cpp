// The back-office server class in-process, spoken to over raw sockets on 127.0.0.1: which
// request lines it answers, when it closes a quiet connection, and how many connections it
// serves at once.

#include "backoffice_server.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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

// The status of the next answer on the socket, read with its body; 0 when none comes.
int NextStatus(QTcpSocket& socket) {
    QDeadlineTimer deadline(10000);
    if (!WaitFor(socket, deadline, [&] { return socket.canReadLine(); }))
        return 0;
    const QList<QByteArray> statusLine = socket.readLine().split(' ');
    qint64 length = 0;
    for (;;) {
        if (!WaitFor(socket, deadline, [&] { return socket.canReadLine(); }))
            return 0;
        const QByteArray header = socket.readLine().trimmed();
        if (header.isEmpty())
            break;
        if (header.toLower().startsWith("content-length:"))
            length = header.mid(15).trimmed().toLongLong();
    }
    if (!WaitFor(socket, deadline, [&] { return socket.bytesAvailable() >= length; }))
        return 0;
    socket.read(length);
    return statusLine.size() > 1 ? statusLine[1].toInt() : 0;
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

private:
    void Start(const TBackOfficeServer::TOptions& options = {});
    void ConnectTo(QTcpSocket& socket);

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

QTEST_GUILESS_MAIN(TestBackOfficeConnections)
#include "test_backoffice_connections.moc"
