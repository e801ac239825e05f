// The printer link against the real virtual printer over TCP. Bluetooth is the one seam
// faked: its "paired devices" lead to TCP sockets on the virtual printer, so every byte
// still travels a real connection.

#include "../support/throws_message.h"
#include "../support/virtual_printer_process.h"

#include "base/exception.h"
#include "printing/printer_languages.h"
#include "printing/printer_link.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Bluetooth at the platform seam: paired devices whose sockets are TCP connections.
class TFakeBluetooth : public TBluetoothManager {
public:
    // The link holds on to this object and asks it again for each print, so a test can switch the
    // adapter off after the link is built and the next print sees it.
    bool AdapterOn = true;
    QList<TPairedDevice> Paired;
    // An address without an entry gives an empty URI to CreateNetworkSocket, so a test that prints
    // over Bluetooth must add one for its device first.
    QMap<QString, QString> UriOfAddress;
    QStringList Opened; // service UUIDs asked for
    bool AdapterConnected() const override { return AdapterOn; }
    QList<TPairedDevice> PairedDevices() const override { return Paired; }
    std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice& device,
                                                       const QString& serviceUuid) override {
        // Recorded before the socket is made, so a request counts even when making the socket
        // throws.
        Opened << serviceUuid;
        return CreateNetworkSocket(UriOfAddress.value(device.Address));
    }
};

// A black block 10 wide and 20 high on white, with white on all sides. The width of 48 is a whole
// number of bytes: printed at 96 dots the scale is 2 and a row takes 12 bytes, at 48 dots it takes
// 6.
QImage Label() {
    QImage image(48, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// Milliseconds, like Pause, and handed to the link as its last two arguments. drainWaitsForSilence
// computes its lower bounds from both, so a change here moves those bounds along with the link's
// behaviour.
constexpr int Timeout = 400;
constexpr int Pause = 100;

} // namespace

class TestPrinterLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test, except those ending in _data: such a slot fills
    // the table for the slot of the same name, which then runs once per row. The two names must
    // match, or the test finds no data to fetch.
    void networkPrintersSetting_data();
    void networkPrintersSetting();
    void copiesReachThePrinter_data();
    void copiesReachThePrinter();
    void drainWaitsForSilence_data();
    void drainWaitsForSilence();
    void whatPrintsNothingIsRefused_data();
    void whatPrintsNothingIsRefused();
    void printerChoiceFaults();
    void connectionFaultsAreWrapped();
    void feedBytesAreSentRaw();

private:
    QTemporaryDir FDir;
};

void TestPrinterLink::networkPrintersSetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("printers"); // name=uri
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("two") << "Shelf|tcp://10.0.0.9:9100;Desk|serial:///dev/rfcomm0"
                         << QStringList{"Shelf=tcp://10.0.0.9:9100", "Desk=serial:///dev/rfcomm0"};
    // Five pieces between the semicolons give two printers. The blank piece and the two empty ones
    // at the end are dropped, blanks around names and URIs are cut off, and an entry without a bar
    // uses its URI as its name too.
    QTest::newRow("no name, blanks, empty entries")
        << " ;tcp://printer ; Back | tcp://h:1 ;;"
        << QStringList{"tcp://printer=tcp://printer", "Back=tcp://h:1"};
}

void TestPrinterLink::networkPrintersSetting() {
    QFETCH(QString, setting);
    QFETCH(QStringList, printers);
    QStringList got;
    // Each printer is flattened to one name=uri text, so a single comparison covers count, order
    // and both fields, and a failure shows readable values.
    for (const TNetworkPrinter& p : ParseNetworkPrinters(setting))
        got << p.Name + QLatin1Char('=') + p.Uri;
    QCOMPARE(got, printers);
}

void TestPrinterLink::copiesReachThePrinter_data() {
    // The command type has two uses in the test: it is cast to the printer language and it picks
    // the expected stream from an array, so the values must stay 0, 1 and 2 in the order ESC/POS,
    // TSPL, CPCL.
    QTest::addColumn<int>("commandType");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("bluetooth");
    QTest::newRow("ESC/POS over Bluetooth") << 0 << "escpos" << true;
    QTest::newRow("TSPL on a network printer") << 1 << "tspl" << false;
    QTest::newRow("CPCL on a network printer") << 2 << "cpcl" << false;
}

void TestPrinterLink::copiesReachThePrinter() {
    QFETCH(int, commandType);
    QFETCH(QString, language);
    QFETCH(bool, bluetooth);
    QTemporaryDir out;
    TVirtualPrinterProcess printer(out.path());
    QVERIFY(printer.Listening());
    TFakeBluetooth bt;
    bt.Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")}};
    // The paired device and the network printer "Shelf" both lead to the same virtual printer, so
    // its job list serves whichever way a row prints.
    bt.UriOfAddress[QStringLiteral("00:11:22:33:44:55")] = printer.Uri();
    TPrinterLink link(bt, QStringLiteral("Shelf|") + printer.Uri(), Timeout, Pause);
    // Paired devices come before the printers of the setting. The print below relies on this
    // order: index 0 goes over Bluetooth, index 1 straight over the network.
    QCOMPARE(link.PrinterNames(), (QStringList{"Pocket", "Shelf"}));

    link.PrintBitmap(bluetooth ? 0 : 1, Label(), 3, TPrinterLanguage(commandType), 2, false, 96);
    // The printer is another process and may still be reading after PrintBitmap has returned, so
    // the job count is polled for up to ten seconds. Three copies must arrive as three separate
    // jobs.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 3, 10000);
    // The same picture and width as in the print above, encoded directly. The direction 2 and the
    // single label go to the TSPL encoder alone, as the other two take no such arguments.
    const QByteArray streams[] = {BitmapToESCPOS(Label(), 96), BitmapToTSPL(Label(), 2, false, 96),
                                  BitmapToCPCL(Label(), 96)};
    const qsizetype bytes = streams[commandType].size();
    for (const QString& job : printer.Jobs()) {
        QVERIFY2(job.contains(QStringLiteral("\"language\":\"%1\"").arg(language)),
                 qPrintable(job));
        QVERIFY2(job.contains(QStringLiteral("\"bytes\":%1").arg(bytes)), qPrintable(job));
        QVERIFY2(job.contains(QStringLiteral("\"problems\":[]")), qPrintable(job));
    }
    // The UUID is that of the standard Serial Port service. The list holds it exactly once
    // although three copies were printed, so all copies went over one connection.
    if (bluetooth)
        QCOMPARE(bt.Opened, QStringList{"00001101-0000-1000-8000-00805F9B34FB"});
}

void TestPrinterLink::drainWaitsForSilence_data() {
    QTest::addColumn<bool>("statusByte");
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("jobs");
    // Two copies; a silent printer costs one time-out per copy, an answering one also a
    // pause before the time-out that ends its drain.
    QTest::newRow("silent printer") << false << 1 << 2 * Timeout << 2;
    // For two copies that is 2 x (100 + 400) = 1000 ms, against 2 x 400 = 800 ms for the silent
    // printer. A drain that stopped at the first byte received would end too early for this row.
    QTest::newRow("one status byte per copy") << true << 1 << 2 * (Pause + Timeout) << 2;
}

void TestPrinterLink::drainWaitsForSilence() {
    QFETCH(bool, statusByte);
    QFETCH(int, commandType);
    QFETCH(int, atLeastMs);
    QFETCH(int, jobs);
    QTemporaryDir out;
    TVirtualPrinterProcess printer(
        out.path(), statusByte ? QStringList{QStringLiteral("--status-byte")} : QStringList());
    QVERIFY(printer.Listening());
    TFakeBluetooth bt;
    // The setting is a bare URI and no device is paired, so the virtual printer has index 0.
    TPrinterLink link(bt, printer.Uri(), Timeout, Pause);
    QElapsedTimer clock;
    // Started only when the printer process is up and the link is built, so that neither adds to
    // the measured time.
    clock.start();
    link.PrintBitmap(0, Label(), 2, TPrinterLanguage(commandType), 0, false, 48);
    // Read before the wait for the jobs below, which would otherwise be counted as drain time.
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= atLeastMs, qPrintable(QString::number(elapsed)));
    // The upper bound leaves three seconds for a slow machine, yet still catches a drain that goes
    // on waiting: the silent printer must take from 800 to just under 3800 ms.
    QVERIFY2(elapsed < atLeastMs + 3000, qPrintable(QString::number(elapsed)));
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), jobs, 10000);
}

void TestPrinterLink::whatPrintsNothingIsRefused_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("commandType");
    QTest::addColumn<int>("printWidth");
    QTest::addColumn<QString>("message");
    // The markers are the width asked for, the label's width and the smallest width that prints,
    // filled in that order by the chained arg calls. The smallest is usually the label's width,
    // where the scale is 1. For the label 5 wide it is 10: a width of 9 gives scale 1 and 5 dots,
    // no whole byte, while 10 gives scale 2 and 10 dots, one byte.
    const QString narrow = QStringLiteral("A print width of %1 dots leaves nothing to print of a "
                                          "label %2 pixels wide: the print width must be from "
                                          "%3 to 65535 dots");
    const QString language = QStringLiteral("Unknown printer language %1: the command type must "
                                            "be 0 (ESC/POS), 1 (TSPL) or 2 (CPCL)");
    // 384 div 450 is 0, so the enlarged label would have no columns.
    QTest::newRow("58 mm printer, label 450 wide")
        << QSize(450, 350) << 0 << 384 << narrow.arg(384).arg(450).arg(450);
    QTest::newRow("width 0") << QSize(48, 30) << 1 << 0 << narrow.arg(0).arg(48).arg(48);
    QTest::newRow("width -5") << QSize(48, 30) << 2 << -5 << narrow.arg(-5).arg(48).arg(48);
    // TSPL and CPCL send whole bytes: a row of 5 dots is no byte at all.
    QTest::newRow("TSPL, 5 dots wide") << QSize(5, 30) << 1 << 9 << narrow.arg(9).arg(5).arg(10);
    QTest::newRow("command type 999") << QSize(48, 30) << 999 << 96 << language.arg(999);
    QTest::newRow("command type -1") << QSize(48, 30) << -1 << 96 << language.arg(-1);
    // An image with one side 0 is a null QImage, whose width and height both read 0. That is why
    // the message says 0 x 0 and not 48 x 0.
    QTest::newRow("label without height")
        << QSize(48, 0) << 0 << 96
        << "The label picture is empty (0 x 0 pixels): there is nothing to print";
}

// Nothing that would come out blank, or not at all, is sent: each print is refused with
// the bad value and what is allowed, before the printer is connected or, on a batch's
// open connection, before a byte goes out.
void TestPrinterLink::whatPrintsNothingIsRefused() {
    QFETCH(QSize, picture);
    QFETCH(int, commandType);
    QFETCH(int, printWidth);
    QFETCH(QString, message);
    QImage label(picture, QImage::Format_RGB32);
    label.fill(Qt::black);
    TPrinterStreamOptions options;
    options.Language = TPrinterLanguage(commandType);
    options.PrintWidth = printWidth;
    // A plain server takes the printer's place here, because the test must see whether a
    // connection was made at all. Port 0 lets the system pick a free one.
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
    const QString uri = QStringLiteral("tcp://127.0.0.1:%1").arg(printer.serverPort());
    TFakeBluetooth bt;
    TPrinterLink link(bt, uri, Timeout, Pause);

    QVERIFY_THROWS_MESSAGE(link.PrintBitmap(0, label, 1, options), message);
    QVERIFY_THROWS_MESSAGE(link.PrintBitmapTo(uri, label, 2, options), message);
    // Nothing is pending after both calls, so the options were checked before the connection was
    // opened, whether the printer was named by index or by address.
    QVERIFY(!printer.waitForNewConnection(0));

    // Opening connects without sending anything. From here on the refusal has to come from Print
    // itself, with the connection already there.
    std::unique_ptr<TPrinterConnection> batch = link.OpenAt(uri);
    QVERIFY(printer.waitForNewConnection(5000));
    QTcpSocket* received = printer.nextPendingConnection();
    QVERIFY_THROWS_MESSAGE(batch->Print(label, 1, options), message);
    // Destroying the connection closes it. Only once the server side has seen that close can an
    // empty read prove that no byte was on its way.
    batch.reset();
    // The state is looked at first because waitForDisconnected returns false on a socket that is
    // already disconnected.
    QVERIFY(received->state() == QAbstractSocket::UnconnectedState ||
            received->waitForDisconnected(5000));
    QCOMPARE(received->readAll(), QByteArray());
}

void TestPrinterLink::printerChoiceFaults() {
    TFakeBluetooth bt;
    bt.Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")}};
    TPrinterLink link(bt, QStringLiteral("Shelf|tcp://127.0.0.1:1"), Timeout, Pause);
    // An index of -1 stands for no selection and has a message of its own. With two printers the
    // valid indexes are 0 and 1, so 2 is the first one past the end.
    QVERIFY_THROWS_MESSAGE(
        link.PrintBitmap(-1, Label(), 1, TPrinterLanguage::plEscPos, 0, false, 48),
        "No printer selected");
    QVERIFY_THROWS_MESSAGE(
        link.PrintBitmap(2, Label(), 1, TPrinterLanguage::plEscPos, 0, false, 48),
        "Argument out of range");
    bt.AdapterOn = false;
    QVERIFY_THROWS_MESSAGE(
        link.PrintBitmap(0, Label(), 1, TPrinterLanguage::plEscPos, 0, false, 48),
        "Bluetooth is off");
    QVERIFY_THROWS_MESSAGE(link.SendToPrinter(0, EscInitBytes()), "Bluetooth is off");
    // No Bluetooth socket was asked for in any of the calls above: a bad index and a switched-off
    // adapter are both found before that point.
    QVERIFY(bt.Opened.isEmpty());
    // Bluetooth off leaves the network printers usable: this one refuses the connection.
    QVERIFY_THROWS_EXCEPTION(
        TException, link.PrintBitmap(1, Label(), 1, TPrinterLanguage::plEscPos, 0, false, 48));
    QVERIFY_THROWS_MESSAGE(
        link.SendTo(QStringLiteral("lpt://1"), EscInitBytes()),
        "Unknown printer address 'lpt://1' (tcp://host:port, serial:///dev/ttyUSB0, "
        "ipp://host/path or cups:QUEUE)");
}

void TestPrinterLink::connectionFaultsAreWrapped() {
    TFakeBluetooth bt;
    TPrinterLink link(bt, QString(), Timeout, Pause);
    // Caught by hand because the rest of the message depends on the system's error text, so only
    // its beginning can be compared.
    try {
        link.PrintBitmapTo(QStringLiteral("tcp://127.0.0.1:1"), Label(), 1,
                           TPrinterLanguage::plEscPos, 0, false, 48);
        QFAIL("connected to nothing");
    } catch (const TException& e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("Connection Error: ")),
                 qPrintable(e.Message()));
        // The connection never came about, so the message must not speak of sending.
        QVERIFY(!e.Message().contains(QStringLiteral("Error sending data")));
    }

    // A peer that hangs up at once: the send fails and says so.
    QTcpServer rude;
    QVERIFY(rude.listen(QHostAddress::LocalHost, 0));
    // This handler runs in the test's own thread and only while its event loop turns. abort()
    // drops the connection at once instead of closing it in order.
    connect(&rude, &QTcpServer::newConnection, &rude, [&rude] {
        while (QTcpSocket* s = rude.nextPendingConnection()) {
            s->abort();
            s->deleteLater();
        }
    });
    const QString uri = QStringLiteral("tcp://127.0.0.1:%1").arg(rude.serverPort());
    // 32 MB is far more than the socket buffers take, so the send cannot finish before the hang-up
    // is noticed. A short text could vanish into the buffers and look like a success.
    QByteArray flood(qsizetype(32) * 1024 * 1024, '\x1b');
    bool failed = false;
    QString message;
    // The send blocks, so it runs in a worker while the main thread serves the connection. The
    // exception has to be caught inside the thread, since one that escaped would end the program.
    QThread* worker = QThread::create([&] {
        try {
            link.SendTo(uri, flood);
        } catch (const TException& e) {
            failed = true;
            message = e.Message();
        }
    });
    worker->start();
    // This polling wait also turns the event loop that the server's handler needs. The worker's
    // results are read only after it has finished, so they need no lock.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 30000);
    delete worker;
    QVERIFY(failed);
    QVERIFY2(message.startsWith(QStringLiteral("Connection Error: ")), qPrintable(message));
}

void TestPrinterLink::feedBytesAreSentRaw() {
    QTemporaryDir out;
    TVirtualPrinterProcess printer(out.path());
    TFakeBluetooth bt;
    TPrinterLink link(bt, printer.Uri(), Timeout, Pause);
    link.SendToPrinter(0, EscInitBytes() + GsFormFeedBytes());
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 1, 10000);
    QVERIFY(printer.Jobs().first().contains(QStringLiteral("\"GS FF\"")));
    // Both commands together are 4 bytes, so the link added nothing before, between or after them.
    QVERIFY(printer.Jobs().first().contains(QStringLiteral("\"bytes\":4")));
}

QTEST_MAIN(TestPrinterLink)
#include "test_printer_link.moc"
