// Printers behind an IPP server: a private cupsd on loopback with raw queues in front of the
// virtual printer (or of a socket that keeps what it gets), driven through the print session
// as the window and the command line drive it.

#include "base/exception.h"
#include "printing/ipp_printer.h"
#include "printing/printer_link.h"
#include "printing/printer_stream.h"
#include "spool/printer_session.h"

#include "../support/no_bluetooth.h"
#include "../support/private_cupsd.h"
#include "../support/virtual_printer_process.h"
#include "../tools/cli_process.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>
#include <cups/raster.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

// A printer that keeps every connection's bytes: what a queue's device gets, unread.
class TByteSink {
public:
    TByteSink() {
        std::promise<quint16> port;
        auto bound = port.get_future();
        FThread = std::thread([this, &port] {
            QTcpServer server;
            port.set_value(server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0);
            while (!FStop.load()) {
                if (!server.waitForNewConnection(50))
                    continue;
                std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                QByteArray bytes;
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       (socket->bytesAvailable() > 0 || socket->waitForReadyRead(2000)))
                    bytes += socket->readAll();
                bytes += socket->readAll();
                const std::lock_guard<std::mutex> lock(FMutex);
                FJobs << bytes;
            }
        });
        FPort = bound.get();
    }
    ~TByteSink() {
        FStop = true;
        FThread.join();
    }
    quint16 Port() const { return FPort; }
    QList<QByteArray> Jobs() {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FJobs;
    }

private:
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    QList<QByteArray> FJobs;
    quint16 FPort = 0;
};

// The pages of a PWG raster document: each page's dots (black where a bit is set) and the
// resolution its header gives.
struct TRasterPage {
    QImage Dots;
    int Dpi = 0;
    int Bits = 0;
};

ssize_t ReadFromBuffer(void* context, unsigned char* buffer, size_t length) {
    auto* rest = static_cast<QByteArray*>(context);
    const qsizetype n = std::min<qsizetype>(rest->size(), qsizetype(length));
    std::memcpy(buffer, rest->constData(), std::size_t(n));
    rest->remove(0, n);
    return n;
}

QList<TRasterPage> ReadPwgRaster(QByteArray bytes) {
    QList<TRasterPage> pages;
    cups_raster_t* raster = cupsRasterOpenIO(ReadFromBuffer, &bytes, CUPS_RASTER_READ);
    cups_page_header2_t header;
    while (raster && cupsRasterReadHeader2(raster, &header)) {
        const bool grey = header.cupsBitsPerPixel == 8;
        if (!grey && header.cupsBitsPerPixel != 1)
            break;
        QImage dots(int(header.cupsWidth), int(header.cupsHeight), QImage::Format_Mono);
        dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        dots.fill(0);
        std::vector<unsigned char> line(header.cupsBytesPerLine);
        for (int y = 0; y < int(header.cupsHeight); ++y) {
            if (cupsRasterReadPixels(raster, line.data(), header.cupsBytesPerLine) !=
                header.cupsBytesPerLine)
                break;
            if (!grey)
                std::memcpy(dots.scanLine(y), line.data(), std::size_t((dots.width() + 7) / 8));
            else
                for (int x = 0; x < dots.width(); ++x)
                    dots.setPixel(x, y, line[std::size_t(x)] < 128 ? 1 : 0);
        }
        pages.append({dots, int(header.HWResolution[0]), int(header.cupsBitsPerPixel)});
    }
    if (raster)
        cupsRasterClose(raster);
    return pages;
}

QImage Label() {
    QImage label(120, 60, QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter painter(&label);
    painter.fillRect(10, 10, 40, 40, Qt::black);
    painter.fillRect(70, 20, 30, 8, Qt::black);
    return label;
}

bool SameDots(const QImage& a, const QImage& b) {
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestIppPrinter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addresses_data();
    void addresses();
    void printerStates_data();
    void printerStates();
    void rawLabelsReachThePrinter_data();
    void rawLabelsReachThePrinter();
    void pwgRasterPages_data();
    void pwgRasterPages();
    void picturesAreTheLabelsDots_data();
    void picturesAreTheLabelsDots();
    void jobEnds_data();
    void jobEnds();
    void linkPrintsAndAsksThroughIpp();
    void cupsQueuesAreListed();
    void commandLine_data();
    void commandLine();

private:
    std::unique_ptr<TPrinterSession> Session(const QString& address, int limitMs = 20000);

    std::unique_ptr<TPrivateCupsd> FCupsd;
    std::unique_ptr<TVirtualPrinterProcess> FPrinter;
    std::unique_ptr<TByteSink> FSink;
    QTemporaryDir FFolder;
    TNoBluetooth FBluetooth;
};

void TestIppPrinter::initTestCase() {
    FCupsd = std::make_unique<TPrivateCupsd>();
    QVERIFY2(FCupsd->Running(), qPrintable(FCupsd->Failure()));
    // libcups, in this process and the ones it starts, asks this server only.
    qputenv("CUPS_SERVER", FCupsd->Server().toUtf8());
    qputenv("CUPS_ENCRYPTION", "Never");
    cupsSetServer(FCupsd->Server().toUtf8().constData());
    FPrinter = std::make_unique<TVirtualPrinterProcess>(FFolder.path());
    QVERIFY(FPrinter->Listening());
    FSink = std::make_unique<TByteSink>();
    QVERIFY(FSink->Port() != 0);
    const quint16 printerPort = QUrl(FPrinter->Uri()).port();
    QVERIFY2(FCupsd->AddRawQueue(QStringLiteral("labels"), printerPort),
             qPrintable(FCupsd->Failure()));
    QVERIFY2(FCupsd->AddRawQueue(QStringLiteral("sink"), FSink->Port()),
             qPrintable(FCupsd->Failure()));
    QVERIFY2(FCupsd->AddClass(QStringLiteral("pool"), {QStringLiteral("labels")}),
             qPrintable(FCupsd->Failure()));
    // A queue whose printer is gone: its jobs wait at the server.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 gone = closed.serverPort();
    closed.close();
    QVERIFY2(FCupsd->AddRawQueue(QStringLiteral("gone"), gone), qPrintable(FCupsd->Failure()));
    QVERIFY2(FCupsd->AddRawQueue(QStringLiteral("stopped"), printerPort),
             qPrintable(FCupsd->Failure()));
    QVERIFY2(FCupsd->Stop(QStringLiteral("stopped")), qPrintable(FCupsd->Failure()));
}

std::unique_ptr<TPrinterSession> TestIppPrinter::Session(const QString& address, int limitMs) {
    auto link = std::make_shared<TPrinterLink>(FBluetooth, QString(), 2000, 50, limitMs);
    TPrinterChoice printer;
    printer.Name = QStringLiteral("Shelf");
    printer.Address = address;
    printer.Direct = true;
    return std::make_unique<TPrinterSession>(std::move(link), printer);
}

void TestIppPrinter::addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("error");
    QTest::newRow("queue") << "cups:Shelf_1"
                           << "Shelf_1"
                           << "" << false << "";
    QTest::newRow("queue as pictures") << "cups:Shelf#picture"
                                       << "Shelf"
                                       << "" << true << "";
    QTest::newRow("printer") << "ipp://print.example:631/printers/Shelf"
                             << ""
                             << "ipp://print.example:631/printers/Shelf" << false << "";
    QTest::newRow("secure class as pictures") << "ipps://print.example/classes/pool#picture"
                                              << ""
                                              << "ipps://print.example/classes/pool" << true << "";
    QTest::newRow("queue without a name")
        << "cups:"
        << ""
        << "" << false << "The CUPS queue name in 'cups:' is not valid (cups:NAME)";
    QTest::newRow("queue name with a slash")
        << "cups:a/b"
        << ""
        << "" << false << "The CUPS queue name in 'cups:a/b' is not valid (cups:NAME)";
    QTest::newRow("no host") << "ipp:///printers/x"
                             << ""
                             << "" << false
                             << "Unknown printer address 'ipp:///printers/x' "
                                "(ipp://host[:port]/path)";
    QTest::newRow("a login in the address")
        << "ipp://ann:secret@print.example/printers/x"
        << ""
        << "" << false << "A printer address holds no login: 'ipp://print.example/printers/x'";
    QTest::newRow("another ending")
        << "ipp://print.example/printers/x#raw"
        << ""
        << "" << false
        << "Unknown ending '#raw' of the printer address 'ipp://print.example/printers/x#raw' "
           "(#picture or none)";
}

void TestIppPrinter::addresses() {
    QFETCH(QString, address);
    QFETCH(QString, queue);
    QFETCH(QString, uri);
    QFETCH(bool, picture);
    QFETCH(QString, error);
    QVERIFY(IsIppAddress(address));
    if (!error.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(TException, TIppAddress::Parse(address));
        try {
            TIppAddress::Parse(address);
        } catch (const TException& e) {
            QCOMPARE(e.Message(), error);
        }
        // The settings refuse it as well, and neither shows a password.
        try {
            NetworkPrintersSetting({{"Shelf", address}});
            QFAIL("the settings took the address");
        } catch (const TException& e) {
            QVERIFY(e.Message().startsWith(error));
            QVERIFY(!e.Message().contains(QLatin1String("secret")));
        }
        return;
    }
    const TIppAddress parsed = TIppAddress::Parse(address);
    QCOMPARE(parsed.Queue, queue);
    QCOMPARE(parsed.Uri, uri);
    QCOMPARE(parsed.Picture, picture);
    QCOMPARE(NetworkPrintersSetting({{"Shelf", address}}), "Shelf|" + address);
}

void TestIppPrinter::printerStates_data() {
    QTest::addColumn<int>("printerState");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<int>("state");
    const int ready = int(TPrinterState::psReady);
    QTest::newRow("idle") << 3 << QStringList{"none"} << ready;
    QTest::newRow("printing, connecting") << 4 << QStringList{"connecting-to-device"} << ready;
    QTest::newRow("low paper is a warning") << 3 << QStringList{"media-low-warning"} << ready;
    QTest::newRow("empty as a warning") << 3 << QStringList{"media-empty-warning"} << ready;
    QTest::newRow("paper out") << 3 << QStringList{"media-empty-error"}
                               << int(TPrinterState::psPaperOut);
    QTest::newRow("paper needed") << 5 << QStringList{"paused", "media-needed"}
                                  << int(TPrinterState::psPaperOut);
    QTest::newRow("jam") << 4 << QStringList{"media-jam"} << int(TPrinterState::psPaperJam);
    QTest::newRow("cover") << 3 << QStringList{"cover-open-error"}
                           << int(TPrinterState::psCoverOpen);
    QTest::newRow("door") << 3 << QStringList{"door-open"} << int(TPrinterState::psCoverOpen);
    QTest::newRow("cover as a report") << 3 << QStringList{"cover-open-report"} << ready;
    QTest::newRow("offline report")
        << 4 << QStringList{"offline-report"} << int(TPrinterState::psOffline);
    QTest::newRow("stopped queue") << 5 << QStringList{"paused"} << int(TPrinterState::psOffline);
    QTest::newRow("stopped, no reason")
        << 5 << QStringList{"none"} << int(TPrinterState::psOffline);
    QTest::newRow("shut down") << 3 << QStringList{"shutdown"} << int(TPrinterState::psOffline);
}

void TestIppPrinter::printerStates() {
    QFETCH(int, printerState);
    QFETCH(QStringList, reasons);
    QFETCH(int, state);
    QCOMPARE(PrinterStateText(IppPrinterState(printerState, reasons)),
             PrinterStateText(TPrinterState(state)));
}

void TestIppPrinter::rawLabelsReachThePrinter_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("language");
    QTest::newRow("queue, tspl") << "cups:labels" << int(TPrinterLanguage::plTspl);
    QTest::newRow("printer uri, escpos")
        << QStringLiteral("ipp://%1/printers/labels").arg(FCupsd->Server())
        << int(TPrinterLanguage::plEscPos);
    QTest::newRow("class, cpcl") << FCupsd->ClassUri(QStringLiteral("pool"))
                                 << int(TPrinterLanguage::plCpcl);
}

void TestIppPrinter::rawLabelsReachThePrinter() {
    QFETCH(QString, address);
    QFETCH(int, language);
    const qsizetype before = FPrinter->Jobs().size();
    TSessionJob job;
    job.Bitmap = Label();
    job.Copies = 2;
    job.Options.Language = TPrinterLanguage(language);
    job.Options.PrintWidth = 240;
    QList<int> sent;
    const TJobOutcome outcome =
        Session(address)->Print(job, nullptr, [&](int copies, int, qint64) { sent << copies; });
    QCOMPARE(outcome.Error, QString());
    QCOMPARE(PrintJobStateName(outcome.State), QStringLiteral("printed"));
    QCOMPARE(outcome.CopiesSent, 2);
    QCOMPARE(sent, QList<int>{2});
    QCOMPARE(outcome.Bytes, 2 * EncodePrinterStream(job.Bitmap, job.Options).size());
    // Both copies came out whole: the stream reached the printer as it was made.
    QTRY_COMPARE_WITH_TIMEOUT(FPrinter->Jobs().size(), before + 2, 10000);
    for (const QString& line : FPrinter->Jobs().mid(before)) {
        QVERIFY2(line.contains(QLatin1String("\"problems\":[]")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("\"language\":\"%1\"")
                                   .arg(PrinterLanguageWord(TPrinterLanguage(language)))),
                 qPrintable(line));
    }
}

void TestIppPrinter::pwgRasterPages_data() {
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<int>("dpi");
    QTest::newRow("black_1") << false << 203;
    QTest::newRow("sgray_8") << true << 300;
}

void TestIppPrinter::pwgRasterPages() {
    QFETCH(bool, eightBit);
    QFETCH(int, dpi);
    TPrinterStreamOptions options;
    options.PrintWidth = 250; // twice the label, and two dots more
    const QImage dots = PrintedDots(Label(), options);
    QCOMPARE(dots.size(), QSize(240, 120));
    const QList<TRasterPage> pages = ReadPwgRaster(PwgRaster(dots, dpi, 3, eightBit));
    QCOMPARE(pages.size(), 3);
    for (const TRasterPage& page : pages) {
        QCOMPARE(page.Bits, eightBit ? 8 : 1);
        QCOMPARE(page.Dpi, dpi);
        QVERIFY(SameDots(page.Dots, dots));
    }
}

void TestIppPrinter::picturesAreTheLabelsDots_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("dpi");
    QTest::newRow("designed") << "" << 203;
    QTest::newRow("203 dpi label") << "label-50x25-203" << 203;
    QTest::newRow("300 dpi label") << "label-50x25-300" << 300;
}

void TestIppPrinter::picturesAreTheLabelsDots() {
    QFETCH(QString, profile);
    QFETCH(int, dpi);
    const qsizetype before = FSink->Jobs().size();
    TSessionJob job;
    job.Bitmap = Label();
    job.Copies = 2;
    job.Options = TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(profile),
                                                    TPrinterLanguage::plTspl, 0, false, 360);
    const TJobOutcome outcome = Session(QStringLiteral("cups:sink#picture"))->Print(job);
    QCOMPARE(outcome.Error, QString());
    QCOMPARE(PrintJobStateName(outcome.State), QStringLiteral("printed"));
    QTRY_COMPARE_WITH_TIMEOUT(FSink->Jobs().size(), before + 1, 10000);
    const QList<TRasterPage> pages = ReadPwgRaster(FSink->Jobs().constLast());
    // A page per copy, each the dots the printer's own language would have printed.
    QCOMPARE(pages.size(), 2);
    const QImage expected = PrintedDots(job.Bitmap, job.Options);
    QVERIFY(expected.width() >= job.Bitmap.width());
    for (const TRasterPage& page : pages) {
        QCOMPARE(page.Dpi, dpi);
        QVERIFY(SameDots(page.Dots, expected));
    }
}

void TestIppPrinter::jobEnds_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("then"); // what happens once the job is at the server
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("sent");
    QTest::newRow("stopped queue refuses before sending")
        << "stopped"
        << ""
        << "failed"
        << "The printer is not ready: offline (printer \"Shelf\")" << false;
    QTest::newRow("printer gone: left at the server") << "gone"
                                                      << ""
                                                      << "uncertain"
                                                      << "still at the print server" << true;
    QTest::newRow("printer gone, queue stopped: its state told")
        << "gone"
        << "stop"
        << "uncertain"
        << "still at the print server: offline" << true;
    QTest::newRow("held at the server")
        << "gone"
        << "hold"
        << "uncertain"
        << "held by the print server (job-hold-until-specified" << true;
    QTest::newRow("printer gone, stopped by the operator") << "gone"
                                                           << "cancel"
                                                           << "cancelled"
                                                           << "cancelled" << true;
    QTest::newRow("no such queue") << "nowhere"
                                   << ""
                                   << "failed"
                                   << "Connection Error: the print server has no queue named "
                                      "nowhere (printer \"Shelf\")"
                                   << false;
}

void TestIppPrinter::jobEnds() {
    QFETCH(QString, queue);
    QFETCH(QString, then);
    QFETCH(QString, state);
    QFETCH(QString, error);
    QFETCH(bool, sent);
    QVERIFY(FCupsd->Start(QStringLiteral("gone")));
    TSessionJob job;
    job.Bitmap = Label();
    job.Options.Language = TPrinterLanguage::plTspl;
    job.Options.PrintWidth = 240;
    std::atomic<bool> stop{false};
    const auto atTheServer = [&](int, int, qint64) {
        if (then == QLatin1String("stop")) {
            QVERIFY(FCupsd->Stop(queue));
        } else if (then == QLatin1String("hold")) {
            const QString id = FCupsd->UnfinishedJobs().value(0).section(QLatin1Char(' '), 0, 0);
            QVERIFY(
                FCupsd->Run(QStringLiteral("lp"), {QStringLiteral("-i"), id, QStringLiteral("-H"),
                                                   QStringLiteral("hold")}));
        } else if (then == QLatin1String("cancel")) {
            stop = true;
        }
    };
    const TJobOutcome outcome =
        Session(QStringLiteral("cups:") + queue, 3000)->Print(job, &stop, atTheServer);
    QCOMPARE(PrintJobStateName(outcome.State), state);
    QVERIFY2(outcome.Error.contains(error), qPrintable(outcome.Error));
    QVERIFY2(outcome.Error.endsWith(QLatin1String("(printer \"Shelf\")")),
             qPrintable(outcome.Error));
    QCOMPARE(outcome.CopiesSent, sent ? 1 : 0);
    if (then == QLatin1String("cancel")) {
        // Cancelled at the server too: nothing is left there that could print later unasked.
        const QString id =
            QRegularExpression(QStringLiteral("Print job (\\d+)")).match(outcome.Error).captured(1);
        QVERIFY(!id.isEmpty());
        QTRY_VERIFY2(!FCupsd->UnfinishedJobs().join(' ').contains(queue + '-' + id + ' '),
                     qPrintable(FCupsd->Said()));
    }
    QVERIFY(FCupsd->Run(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("gone")}));
}

void TestIppPrinter::linkPrintsAndAsksThroughIpp() {
    TPrinterLink link(FBluetooth, QStringLiteral("Shelf|cups:labels; Stopped|cups:stopped"), 2000,
                      50, 20000);
    const qsizetype before = FPrinter->Jobs().size();
    TPrinterStreamOptions options;
    options.Language = TPrinterLanguage::plTspl;
    options.PrintWidth = 240;
    link.PrintBitmap(0, Label(), 1, options);
    link.PrintBitmapTo(FCupsd->PrinterUri(QStringLiteral("labels")), Label(), 1, options);
    QTRY_COMPARE_WITH_TIMEOUT(FPrinter->Jobs().size(), before + 2, 10000);
    // The server tells the state whatever the language: CPCL has no query of its own.
    QCOMPARE(PrinterStateText(link.PrinterStatus(0, TPrinterLanguage::plCpcl)), "ready");
    QCOMPARE(PrinterStateText(link.PrinterStatus(1, TPrinterLanguage::plTspl)), "offline");
    QCOMPARE(PrinterStateText(link.PrinterStatusAt(FCupsd->PrinterUri(QStringLiteral("labels")),
                                                   TPrinterLanguage::plTspl)),
             "ready");
    QVERIFY_THROWS_EXCEPTION(TException, link.PrintBitmap(1, Label(), 1, options));
    try {
        link.PrintBitmap(1, Label(), 1, options);
    } catch (const TException& e) {
        QCOMPARE(e.Message(), "The printer is not ready: offline");
    }
    // A blank label is refused before the server is asked anything.
    options.PrintWidth = 4;
    QVERIFY_THROWS_EXCEPTION(TException, link.PrintBitmap(0, Label(), 1, options));
    QCOMPARE(FPrinter->Jobs().size(), before + 2);
}

void TestIppPrinter::cupsQueuesAreListed() {
    const QStringList queues = LocalCupsQueues();
    for (const char* name : {"labels", "pool", "sink", "gone", "stopped"})
        QVERIFY2(queues.contains(QLatin1String(name)), qPrintable(queues.join(',')));
    // After the settings' printers, those the settings do not name already.
    TPrinterLink link(FBluetooth, QStringLiteral("Shelf|cups:labels; Door|tcp://127.0.0.1:9"));
    const QList<TPrinterChoice> printers = link.Printers();
    QCOMPARE(printers.size(), 2 + queues.size() - 1);
    QCOMPARE(printers[0].Address, "cups:labels");
    QCOMPARE(PrinterCaption(printers[0]), "Shelf");
    QCOMPARE(printers[1].Address, "tcp://127.0.0.1:9");
    QStringList listed;
    for (const TPrinterChoice& printer : printers.mid(2)) {
        QVERIFY(printer.Cups);
        QCOMPARE(printer.Address, "cups:" + printer.Name);
        QCOMPARE(PrinterCaption(printer), printer.Name + " (CUPS)");
        listed << printer.Name;
    }
    QVERIFY(!listed.contains("labels"));
    QVERIFY(listed.contains("pool"));
    // A listed queue is printed on by its index.
    const int pool = 2 + int(listed.indexOf("pool"));
    const qsizetype before = FPrinter->Jobs().size();
    TPrinterStreamOptions options;
    options.Language = TPrinterLanguage::plEscPos;
    options.PrintWidth = 240;
    link.PrintBitmap(pool, Label(), 1, options);
    QTRY_COMPARE_WITH_TIMEOUT(FPrinter->Jobs().size(), before + 1, 10000);
}

void TestIppPrinter::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // standard output, else the start of standard error
    QTest::addColumn<int>("labels");   // how many reach the printer
    const QString picture = FFolder.filePath(QStringLiteral("label.png"));
    const QString stream = FFolder.filePath(QStringLiteral("label.tspl"));
    const QString labels = FCupsd->PrinterUri(QStringLiteral("labels"));
    QTest::newRow("status, ready") << QStringList{"status", "--printer", labels} << 0 << "ready\n"
                                   << 0;
    QTest::newRow("status of a stopped queue")
        << QStringList{"status", "--printer", "cups:stopped", "--language", "cpcl"} << 1
        << "offline\n"
        << 0;
    QTest::newRow("print-image to a queue")
        << QStringList{"print-image", "--printer", "cups:labels",   "--language", "tspl",
                       "--copies",    "2",         "--print-width", "240",        picture}
        << 0 << "" << 2;
    QTest::newRow("send to a class")
        << QStringList{"send", "--printer", FCupsd->ClassUri(QStringLiteral("pool")), stream} << 0
        << "" << 1;
    QTest::newRow("print-image to a stopped queue")
        << QStringList{"print-image", "--printer", FCupsd->PrinterUri(QStringLiteral("stopped")),
                       "--language",  "escpos",    "--print-width",
                       "240",         picture}
        << 1 << "stikora-cli print-image: The printer is not ready: offline" << 0;
    QTest::newRow("no such queue")
        << QStringList{"status", "--printer", "cups:nowhere"} << 1
        << "stikora-cli status: Connection Error: the print server has no queue named nowhere" << 0;
}

void TestIppPrinter::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, labels);
    QVERIFY(Label().save(FFolder.filePath(QStringLiteral("label.png"))));
    TPrinterStreamOptions options;
    options.Language = TPrinterLanguage::plTspl;
    options.PrintWidth = 240;
    QFile stream(FFolder.filePath(QStringLiteral("label.tspl")));
    QVERIFY(stream.open(QIODevice::WriteOnly));
    stream.write(EncodePrinterStream(Label(), options));
    stream.close();
    const qsizetype before = FPrinter->Jobs().size();
    // libcups in the program asks the test's server: CUPS_SERVER is in its environment.
    const TCliRun run = RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, FFolder.path());
    QCOMPARE(run.ExitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(QString::fromUtf8(run.Out), said);
    else if (said.endsWith('\n'))
        QCOMPARE(QString::fromUtf8(run.Out), said);
    else
        QVERIFY2(QString::fromUtf8(run.Err).startsWith(said), run.Err.constData());
    QTRY_COMPARE_WITH_TIMEOUT(FPrinter->Jobs().size(), before + labels, 10000);
}

QTEST_GUILESS_MAIN(TestIppPrinter)
#include "test_ipp_printer.moc"
