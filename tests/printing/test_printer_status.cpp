// Printer status: the answers of the printers' command manuals mapped to states, the link
// asking the real virtual printer over TCP in each state, a printer that stays silent,
// and a print into an empty printer failing instead of vanishing.
#include "../support/no_bluetooth.h"
#include "../support/throws_message.h"
#include "../support/virtual_printer_process.h"
#include "printing/printer_link.h"
#include "printing/printer_status.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A black block 32 wide and 20 high. At 48 dots it is printed in its own size; with the
// label-50x25-203 profile, 400 dots wide, the scale is 8.
QImage Label() {
    QImage image(48, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 5; y < 25; ++y)
        for (int x = 8; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestPrinterStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersMapped_data();
    void answersMapped();
    void virtualPrinterStates_data();
    void virtualPrinterStates();
    void silentPrinterIsOffline_data();
    void silentPrinterIsOffline();
    void printIntoAnEmptyPrinterFails();
    void cpclHasNoQuery();

private:
    // Holds the output folders of the virtual printers. The tests use separate subfolders, and all
    // of it is removed with the test object.
    QTemporaryDir FDir;
};

void TestPrinterStatus::answersMapped_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("state");
    // ESC/POS: DLE EOT 1, 2, 3, 4; 0x12 is a status byte with nothing to report.
    QTest::newRow("escpos ready") << 0 << QByteArray::fromHex("12121212") << "ready";
    // The first byte has the offline bit 0x08 on top of 0x12, the last has the paper end bits
    // 0x60. The reason is reported rather than the bare fact of being offline.
    QTest::newRow("escpos paper end") << 0 << QByteArray::fromHex("1a121272") << "paper out";
    // Paper out is told here by bit 0x20 of the second byte alone, while the paper sensor byte has
    // nothing to report.
    QTest::newRow("escpos stopped at paper end")
        << 0 << QByteArray::fromHex("1a321212") << "paper out";
    // The bits 0x0c only warn that the roll is running low. The printer can still print, so it
    // stays ready.
    QTest::newRow("escpos paper near end only") << 0 << QByteArray::fromHex("1212121e") << "ready";
    // Bit 0x04 of the second byte, again put before the offline bit in the first.
    QTest::newRow("escpos cover open") << 0 << QByteArray::fromHex("1a161212") << "cover open";
    // Bit 0x40 of the second byte says there is an error, and bit 0x08 of the third says it is the
    // cutter, which is reported as a jam.
    QTest::newRow("escpos autocutter error") << 0 << QByteArray::fromHex("1a521a12") << "paper jam";
    // Offline with no reason in the other three bytes, so the general state is all that is left.
    QTest::newRow("escpos offline") << 0 << QByteArray::fromHex("1a121212") << "offline";
    // The fixed bits of 0x12 are missing, so these zeros are not taken for a printer without
    // faults. In TSPL a single zero byte does mean ready.
    QTest::newRow("escpos not status bytes") << 0 << QByteArray::fromHex("00000000") << "offline";
    // Two of the four answers are missing. What did arrive looks fine but must not count as ready.
    QTest::newRow("escpos cut short") << 0 << QByteArray::fromHex("1212") << "offline";
    // TSPL ESC ! ?: one byte.
    QTest::newRow("tspl ready") << 1 << QByteArray::fromHex("00") << "ready";
    // A busy printer is no fault, so a print may follow.
    QTest::newRow("tspl printing") << 1 << QByteArray::fromHex("20") << "ready";
    QTest::newRow("tspl head opened") << 1 << QByteArray::fromHex("01") << "cover open";
    QTest::newRow("tspl paper jam") << 1 << QByteArray::fromHex("02") << "paper jam";
    // 0x05 is 0x04 for paper and 0x01 for the head. When both are set, paper out wins.
    QTest::newRow("tspl out of paper, head opened")
        << 1 << QByteArray::fromHex("05") << "paper out";
    // There is no state for the ribbon, nor for a pause in the next row, so both fall back to
    // offline.
    QTest::newRow("tspl out of ribbon") << 1 << QByteArray::fromHex("08") << "offline";
    QTest::newRow("tspl paused") << 1 << QByteArray::fromHex("10") << "offline";
    // An empty answer differs from the zero byte of the first TSPL row: no byte at all is offline.
    QTest::newRow("tspl no answer") << 1 << QByteArray() << "offline";
}

void TestPrinterStatus::answersMapped() {
    QFETCH(int, language);
    QFETCH(QByteArray, answer);
    QFETCH(QString, state);
    QCOMPARE(PrinterStateText(ParsePrinterStatus(TPrinterLanguage(language), answer)), state);
}

void TestPrinterStatus::virtualPrinterStates_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    // Four states in two languages make eight rows. The expected text is the same for both,
    // however different the bytes on the wire are.
    for (int language : {0, 1}) {
        const char* name = language == 0 ? "escpos" : "tspl";
        // The row name is a temporary that lives to the end of the statement, which is enough
        // because newRow copies it.
        QTest::newRow(qPrintable(QStringLiteral("%1 ready").arg(name)))
            << "ready" << language << "ready";
        QTest::newRow(qPrintable(QStringLiteral("%1 paper out").arg(name)))
            << "paper-out" << language << "paper out";
        QTest::newRow(qPrintable(QStringLiteral("%1 cover open").arg(name)))
            << "cover-open" << language << "cover open";
        QTest::newRow(qPrintable(QStringLiteral("%1 paper jam").arg(name)))
            << "paper-jam" << language << "paper jam";
    }
}

void TestPrinterStatus::virtualPrinterStates() {
    QFETCH(QString, state);
    QFETCH(int, language);
    QFETCH(QString, expected);
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("states")),
                                   {QStringLiteral("--state"), state});
    QVERIFY(printer.Listening());
    TNoBluetooth bluetooth;
    // An answer is expected here, so the time-out of 3000 ms is long and costs nothing unless it
    // fails to come.
    TPrinterLink link(bluetooth, QString(), 3000, 10);
    QCOMPARE(PrinterStateText(link.PrinterStatusAt(printer.Uri(), TPrinterLanguage(language))),
             expected);
    // A query is answered, never printed.
    QVERIFY(printer.Log().isEmpty());
}

void TestPrinterStatus::silentPrinterIsOffline_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("escpos") << 0;
    QTest::newRow("tspl") << 1;
}

// Something listens but never answers: after the time-out the printer is offline.
void TestPrinterStatus::silentPrinterIsOffline() {
    QFETCH(int, language);
    // The system completes the connection for a listening port even though the test never accepts
    // it. The link therefore connects and can send its query, and only the answer is missing.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    TNoBluetooth bluetooth;
    // Kept short at 300 ms, since each row has to wait it out in full.
    TPrinterLink link(bluetooth, QString(), 300, 10);
    const QString uri = QStringLiteral("tcp://127.0.0.1:%1").arg(silent.serverPort());
    // Silence is returned as a state. It does not throw, in contrast to a print that finds the
    // printer not ready.
    QCOMPARE(link.PrinterStatusAt(uri, TPrinterLanguage(language)), TPrinterState::psOffline);
}

// A profile whose printer answers asks first: an empty printer fails the print with its
// state, and nothing reaches it.
void TestPrinterStatus::printIntoAnEmptyPrinterFails() {
    TVirtualPrinterProcess printer(FDir.filePath(QStringLiteral("empty")),
                                   {QStringLiteral("--state"), QStringLiteral("paper-out")});
    QVERIFY(printer.Listening());
    TNoBluetooth bluetooth;
    TPrinterLink link(bluetooth, QString(), 1000, 10);
    const TPrinterProfile profile = TPrinterProfile::Parse(QStringLiteral("label-50x25-203"));
    // Without this flag the link would not ask before printing, and the refusals below would have
    // no cause.
    QVERIFY(profile.AnswersStatus);
    // CPCL is left out because it has no status query.
    for (int language : {0, 1})
        QVERIFY_THROWS_MESSAGE(
            link.PrintBitmapTo(printer.Uri(), Label(), 1,
                               TPrinterStreamOptions::ForProfile(
                                   profile, TPrinterLanguage(language), 0, false, 0)),
            "The printer is not ready: paper out");
    QVERIFY(printer.Log().isEmpty());
    // The designed streams ask nothing: the print goes through as it always did.
    link.PrintBitmapTo(printer.Uri(), Label(), 1, TPrinterLanguage::plTspl, 0, false, 48);
    // The printer still reports paper out, yet the job is in its log, which shows that this call
    // did not ask. The log is polled because the other process writes it in its own time.
    QTRY_VERIFY(printer.Log().contains("\"language\":\"tspl\""));
}

void TestPrinterStatus::cpclHasNoQuery() {
    TNoBluetooth bluetooth;
    TPrinterLink link(bluetooth, QString(), 300, 10);
    // The language is refused with an exception instead of being reported as offline. The exact
    // text also rules out a connection error from an address where nothing is expected to listen.
    QVERIFY_THROWS_MESSAGE(
        link.PrinterStatusAt(QStringLiteral("tcp://127.0.0.1:9"), TPrinterLanguage::plCpcl),
        "This printer language has no status query");
}

QTEST_MAIN(TestPrinterStatus)
#include "test_printer_status.moc"
