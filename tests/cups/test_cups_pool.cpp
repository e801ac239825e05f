// Many stations, many printers: a CUPS server of the test's own holds a raw queue per
// virtual printer and a class over them as a pool. Labels sent to the class come out once
// each, spread over its printers, also when one printer goes away and comes back.

#include "../support/private_cupsd.h"
#include "pool_printer.h"

#include "printing/barcode_generator.h"
#include "printing/printer_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

QString LabelText(int number) {
    return QStringLiteral("LABEL-%1").arg(number);
}

// The TSPL stream of a label carrying its number as a QR code, in a file of `dir`.
QString WriteLabel(const QTemporaryDir& dir, int number) {
    const QImage picture = GenerateBarcode(TPrintLabelBarcodeType::QRCode, LabelText(number),
                                           BarcodeBoxFor(TPrintLabelBarcodeType::QRCode, 200));
    TPrinterStreamOptions options;
    options.Language = TPrinterLanguage::plTspl;
    options.PrintWidth = 2 * picture.width();
    QString path = dir.filePath(QStringLiteral("label-%1.tspl").arg(number));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(EncodePrinterStream(picture, options)) < 0)
        return QString();
    return path;
}

QStringList LabelTexts(int first, int last) {
    QStringList texts;
    for (int number = first; number <= last; ++number)
        texts << LabelText(number);
    return texts;
}

QStringList Sorted(QStringList texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

class TestCupsPool : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void poolSpreadsAndOutlivesAPrinter_data();
    void poolSpreadsAndOutlivesAPrinter();
    void loneQueueWaitsForItsPrinter();

private:
    // Sends labels `first` to `last` raw to `destination`, one lp call each.
    bool Submit(TPrivateCupsd& cupsd, const QString& destination, int first, int last);

    QTemporaryDir FLabels;
};

void TestCupsPool::initTestCase() {
    QVERIFY(FLabels.isValid());
    // Debian ships the socket backend with the cups package, not with cups-daemon.
    QVERIFY2(QFileInfo(QStringLiteral("/usr/lib/cups/backend/socket")).isExecutable(),
             "CUPS' socket backend is missing (package cups)");
}

bool TestCupsPool::Submit(TPrivateCupsd& cupsd, const QString& destination, int first, int last) {
    for (int number = first; number <= last; ++number) {
        const QString file = WriteLabel(FLabels, number);
        if (file.isEmpty() || cupsd.SubmitRaw(destination, file).isEmpty())
            return false;
    }
    return true;
}

void TestCupsPool::poolSpreadsAndOutlivesAPrinter_data() {
    QTest::addColumn<QString>("outage");
    // The printer goes away unannounced: its queue tries it, fails and hands the job on.
    QTest::newRow("printer switched off") << "switched off";
    // Someone stops the queue at the server.
    QTest::newRow("queue stopped") << "stopped";
    // Someone takes the printer out of the pool while labels still wait there: what it
    // prints finishes, the rest go to the other.
    QTest::newRow("queue rejecting, labels waiting") << "rejecting";
}

// Six labels to the pool, printer "a" out, six more, "a" back, six more: eighteen labels,
// each printed once, spread over both printers, none on "a" while it is out.
void TestCupsPool::poolSpreadsAndOutlivesAPrinter() {
    QFETCH(QString, outage);
    QTemporaryDir dir;
    TPoolPrinter a(dir.filePath(QStringLiteral("a")));
    TPoolPrinter b(dir.filePath(QStringLiteral("b")));
    QVERIFY(a.Start() && b.Start());
    TPrivateCupsd cupsd;
    QVERIFY2(cupsd.Running(), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddRawQueue(QStringLiteral("a"), a.Port()), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddRawQueue(QStringLiteral("b"), b.Port()), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddClass(QStringLiteral("pool"), {QStringLiteral("a"), QStringLiteral("b")}),
             qPrintable(cupsd.Failure()));
    const QString pool = QStringLiteral("pool");
    const auto settled = [&](int labels) {
        return cupsd.UnfinishedJobs().isEmpty() && a.Labels().size() + b.Labels().size() == labels;
    };
    const auto report = [&] {
        return QStringLiteral("a printed %1; b printed %2; waiting: %3 %4")
            .arg(a.Read().join(QLatin1Char(' ')), b.Read().join(QLatin1Char(' ')),
                 cupsd.UnfinishedJobs().join(QLatin1String("; ")), cupsd.Failure());
    };

    QVERIFY2(Submit(cupsd, pool, 1, 6), qPrintable(cupsd.Failure()));
    if (outage == QLatin1String("rejecting")) {
        QVERIFY2(cupsd.Reject(QStringLiteral("a")), qPrintable(cupsd.Failure()));
        QTRY_VERIFY2_WITH_TIMEOUT(settled(6), qPrintable(report()), 30000);
    } else {
        // Between labels: a printer that dies with a label in its socket loses it (a raw
        // socket confirms nothing), and a queue stopped while it prints sends its label
        // again from the start, so it may come out twice.
        QTRY_VERIFY2_WITH_TIMEOUT(settled(6), qPrintable(report()), 30000);
        QVERIFY2(a.Labels().size() >= 1 && b.Labels().size() >= 1, qPrintable(report()));
        if (outage == QLatin1String("switched off"))
            a.Stop();
        else
            QVERIFY2(cupsd.Stop(QStringLiteral("a")), qPrintable(cupsd.Failure()));
    }
    const qsizetype onA = a.Labels().size();

    QVERIFY2(Submit(cupsd, pool, 7, 12), qPrintable(cupsd.Failure()));
    QTRY_VERIFY2_WITH_TIMEOUT(settled(12), qPrintable(report()), 60000);
    QCOMPARE(a.Labels().size(), onA);

    if (outage == QLatin1String("switched off"))
        QVERIFY(a.Start());
    else if (outage == QLatin1String("stopped"))
        QVERIFY2(cupsd.Start(QStringLiteral("a")), qPrintable(cupsd.Failure()));
    else
        QVERIFY2(cupsd.Accept(QStringLiteral("a")), qPrintable(cupsd.Failure()));
    QVERIFY2(Submit(cupsd, pool, 13, 18), qPrintable(cupsd.Failure()));
    QTRY_VERIFY2_WITH_TIMEOUT(settled(18), qPrintable(report()), 60000);
    QVERIFY2(a.Labels().size() > onA, qPrintable(report()));

    QCOMPARE(Sorted(a.Read() + b.Read()), Sorted(LabelTexts(1, 18)));
}

// A queue of its own whose printer is off keeps its labels until the printer is back, then
// prints each once.
void TestCupsPool::loneQueueWaitsForItsPrinter() {
    QTemporaryDir dir;
    TPoolPrinter a(dir.filePath(QStringLiteral("a")));
    QVERIFY(a.Start());
    TPrivateCupsd cupsd;
    QVERIFY2(cupsd.Running(), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddRawQueue(QStringLiteral("a"), a.Port()), qPrintable(cupsd.Failure()));
    a.Stop();
    QVERIFY2(Submit(cupsd, QStringLiteral("a"), 1, 3), qPrintable(cupsd.Failure()));
    // It tried the printer, says so, and still holds all three.
    QTRY_VERIFY2_WITH_TIMEOUT(
        cupsd.Run(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("a")}) &&
            cupsd.Said().contains(QStringLiteral("unavailable")),
        qPrintable(cupsd.Said() + cupsd.Failure()), 30000);
    QCOMPARE(cupsd.UnfinishedJobs().size(), 3);
    QVERIFY(a.Labels().isEmpty());

    QVERIFY(a.Start());
    QTRY_VERIFY2_WITH_TIMEOUT(cupsd.UnfinishedJobs().isEmpty(), qPrintable(cupsd.Failure()), 60000);
    QCOMPARE(a.Read(), LabelTexts(1, 3));
}

QTEST_MAIN(TestCupsPool)
#include "test_cups_pool.moc"
