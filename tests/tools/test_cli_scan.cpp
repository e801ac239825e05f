// stikora-cli scan as a user runs it: a real process reading real picture files.

#include "cli_process.h"

#include "../screens/scanner_frames.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One finished run, with both output streams decoded from UTF-8 so that they compare directly with
// QString paths and symbol texts.
struct TRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Puts "scan" before the given arguments, so an empty list still runs the subcommand, just without
// a FILE.
TRun RunScan(const QStringList& files) {
    const TCliRun run = RunCliProcess(
        QStringLiteral(STIKORA_CLI), QStringList{QStringLiteral("scan")} + files, QString(), 60000);
    return {run.ExitCode, QString::fromUtf8(run.Out), QString::fromUtf8(run.Err)};
}

} // namespace

class TestCliScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsALinePerFile_data();
    void printsALinePerFile();
    void unreadableFilesAreReportedAndTheRestRead();
    void mistakesEndWithStatusOne_data();
    void mistakesEndWithStatusOne();

private:
    // Shared by the test functions and deleted with the test object. The PNG rows of
    // printsALinePerFile overwrite one another's picture.png here, so other tests need file names
    // of their own.
    QTemporaryDir FDir;
};

void TestCliScan::printsALinePerFile_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const QSize photo(800, 600);
    // Twelve digits go in and thirteen come out. The check digit is 1: the weighted sum is 20 + 3
    // * 23 = 89, and 1 more makes 90.
    QTest::newRow("EAN-13, JPEG") << InFrame(SymbolPicture(BARCODE_EANX, "400638133393", 3), photo)
                                  << "EAN-13"
                                  << "4006381333931";
    QTest::newRow("Code 39, turned")
        << Rotated(InFrame(SymbolPicture(BARCODE_CODE39, "SHELF-12", 3), photo), 90) << "Code39"
        << "SHELF-12";
    QTest::newRow("Data Matrix") << InFrame(SymbolPicture(BARCODE_DATAMATRIX, "STK-DM-0042", 6),
                                            photo)
                                 << "DataMatrix"
                                 << "STK-DM-0042";
    // The line stays one line whatever the symbol holds.
    QTest::newRow("QR Code with tab, line break and backslash")
        << InFrame(SymbolPicture(BARCODE_QRCODE, "Rose tea\t2.50\nC:\\labels", 5), photo)
        << "QRCode"
        << "Rose tea\\t2.50\\nC:\\\\labels";
    // A QImage made from a size alone has undefined pixels, so it has to be filled before it can
    // count as blank.
    QImage white(photo, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The empty format tells the test to expect the path alone on the line. Finding no symbol is
    // still status 0.
    QTest::newRow("nothing") << white << QString() << QString();
}

void TestCliScan::printsALinePerFile() {
    QFETCH(QImage, picture);
    QFETCH(QString, format);
    QFETCH(QString, text);
    // The row's name picks the file type: QImage::save() goes by the suffix, so a row is stored as
    // JPEG only if its name contains "JPEG".
    const bool jpeg = QByteArray(QTest::currentDataTag()).contains("JPEG");
    const QString path = FDir.filePath(QStringLiteral("picture") +
                                       (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png")));
    QVERIFY(picture.save(path));
    const TRun run = RunScan({path});
    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Err, QString());
    const QString expected =
        format.isEmpty() ? path : path + QLatin1Char('\t') + format + QLatin1Char('\t') + text;
    QCOMPARE(run.Out, expected + QLatin1Char('\n'));
}

// The missing file stands between two good ones, so the second line of output proves that the scan
// went on after the failure. The status is 1 even though two files were read.
void TestCliScan::unreadableFilesAreReportedAndTheRestRead() {
    const QString first = FDir.filePath(QStringLiteral("first.png"));
    const QString second = FDir.filePath(QStringLiteral("second.png"));
    QVERIFY(InFrame(SymbolPicture(BARCODE_CODE128, "A-1", 3), QSize(400, 300)).save(first));
    QVERIFY(InFrame(SymbolPicture(BARCODE_UPCA, "03600029145", 3), QSize(400, 300)).save(second));
    const QString missing = FDir.filePath(QStringLiteral("missing.png"));
    const TRun run = RunScan({first, missing, second});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, first + QStringLiteral("\tCode128\tA-1\n") + second +
                          QStringLiteral("\tUPC-A\t036000291452\n"));
    QVERIFY2(run.Err.startsWith(QStringLiteral("stikora-cli scan: Cannot read ") + missing),
             qPrintable(run.Err));
}

// The status is a column because the help row ends with 0, unlike the two mistakes.
void TestCliScan::mistakesEndWithStatusOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("no file") << QStringList{} << 1 << "scan takes one or more FILE";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--fast")} << 1 << "fast";
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << "FILE...";
}

void TestCliScan::mistakesEndWithStatusOne() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    const TRun run = RunScan(arguments);
    QCOMPARE(run.ExitCode, status);
    // Both streams are searched together, so the test does not fix which of them carries the usage
    // text or the message.
    QVERIFY2((run.Out + run.Err).contains(says), qPrintable(run.Out + run.Err));
}

QTEST_MAIN(TestCliScan)
#include "test_cli_scan.moc"
