// Many stations, many printers: two stations print their CSV batches at the same time with
// stikora-cli to a class of a CUPS server (a pool of two label printers, each a raw queue in
// front of a virtual printer). Every label comes out once, on one printer or the other, and
// scans as its item, also when a printer is switched off in the middle and comes back.

#include "../support/private_cupsd.h"
#include "pool_printer.h"

#include "spool/print_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

constexpr int Stations = 2;
constexpr int RowsPerStation = 20;

// Station 0 prints items 200001 up, station 1 items 300001 up.
QString Item(int station, int row) {
    return QString::number(100000 * (station + 2) + row);
}

QStringList AllItems() {
    QStringList items;
    for (int station = 0; station < Stations; ++station)
        for (int row = 1; row <= RowsPerStation; ++row)
            items << Item(station, row);
    std::sort(items.begin(), items.end());
    return items;
}

// A batch for the shipped template 3 (Description, the item number as a QR code, Price).
bool WriteCsv(const QString& path, int station) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("No,Description,Price\n");
    for (int row = 1; row <= RowsPerStation; ++row)
        file.write(Item(station, row).toUtf8() + ",Station " + QByteArray::number(station) +
                   " row " + QByteArray::number(row) + ",1." + QByteArray::number(row % 10) +
                   "0\n");
    return true;
}

// A writable copy of the template store shipped beside the programs.
bool CopyStore(const QString& path) {
    const QString shipped =
        QFileInfo(QStringLiteral(STIKORA_CLI)).dir().filePath(QStringLiteral("Stikora.db"));
    return QFile::copy(shipped, path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// stikora-cli print of one station's batch to `printer`, started and left running; the
// station is a user of its own (settings, journal) in `folder`.
std::unique_ptr<QProcess> StartStation(const TPrivateCupsd& cupsd, const QString& folder,
                                       int station, const QString& printer) {
    QDir().mkpath(folder);
    const QString csv = folder + QStringLiteral("/labels.csv");
    const QString store = folder + QStringLiteral("/store.db");
    if (!WriteCsv(csv, station) || !CopyStore(store))
        return nullptr;
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = cupsd.Environment();
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/.config"));
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(STIKORA_CLI),
                   {QStringLiteral("print"), QStringLiteral("--db"), store,
                    QStringLiteral("--template-id"), QStringLiteral("3"),
                    QStringLiteral("--printer"), printer, QStringLiteral("--language"),
                    QStringLiteral("tspl"), QStringLiteral("--print-width"), QStringLiteral("450"),
                    QStringLiteral("--csv"), csv, QStringLiteral("--journal"),
                    folder + QStringLiteral("/journal.db")});
    return process;
}

} // namespace

class TestCupsStations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stationsShareThePool_data();
    void stationsShareThePool();
};

void TestCupsStations::initTestCase() {
    // Debian ships the socket backend with the cups package, not with cups-daemon.
    QVERIFY2(QFileInfo(QStringLiteral("/usr/lib/cups/backend/socket")).isExecutable(),
             "CUPS' socket backend is missing (package cups)");
}

void TestCupsStations::stationsShareThePool_data() {
    QTest::addColumn<bool>("switchedOff");
    QTest::newRow("both printers up") << false;
    QTest::newRow("printer a switched off in the middle, then back") << true;
}

void TestCupsStations::stationsShareThePool() {
    QFETCH(bool, switchedOff);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TPoolPrinter a(dir.filePath(QStringLiteral("a")));
    TPoolPrinter b(dir.filePath(QStringLiteral("b")));
    QVERIFY(a.Start() && b.Start());
    TPrivateCupsd cupsd;
    QVERIFY2(cupsd.Running(), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddRawQueue(QStringLiteral("a"), a.Port()), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddRawQueue(QStringLiteral("b"), b.Port()), qPrintable(cupsd.Failure()));
    QVERIFY2(cupsd.AddClass(QStringLiteral("pool"), {QStringLiteral("a"), QStringLiteral("b")}),
             qPrintable(cupsd.Failure()));

    std::unique_ptr<QProcess> stations[Stations];
    for (int station = 0; station < Stations; ++station) {
        stations[station] =
            StartStation(cupsd, dir.filePath(QStringLiteral("station-%1").arg(station)), station,
                         cupsd.ClassUri(QStringLiteral("pool")));
        QVERIFY(stations[station] && stations[station]->waitForStarted());
    }
    const auto running = [&] {
        return std::any_of(std::begin(stations), std::end(stations), [](const auto& station) {
            return station->state() != QProcess::NotRunning;
        });
    };

    if (switchedOff) {
        QTRY_VERIFY_WITH_TIMEOUT(a.Labels().size() >= 3, 60000);
        // Off between two labels: a printer that dies with a label in its socket loses it,
        // as a raw socket confirms nothing. The queue is taken out of the pool until it has
        // finished its label, and put back once the printer is off.
        QVERIFY2(cupsd.Reject(QStringLiteral("a")), qPrintable(cupsd.Failure()));
        QTRY_VERIFY2_WITH_TIMEOUT(cupsd.Idle(QStringLiteral("a")), qPrintable(cupsd.Said()), 30000);
        a.Stop();
        const qsizetype beforeOff = a.Labels().size();
        QVERIFY2(cupsd.Accept(QStringLiteral("a")), qPrintable(cupsd.Failure()));
        // The pool gave a label to the printer that is off, and took it back.
        QTRY_VERIFY_WITH_TIMEOUT(
            cupsd.ErrorLog().contains(QStringLiteral("Retrying job on another printer")), 60000);
        QVERIFY2(running(), "the batches ended before the printer was back");
        QVERIFY(a.Start());
        QCOMPARE(a.Labels().size(), beforeOff);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!running(), 120000);
    for (int station = 0; station < Stations; ++station) {
        QProcess& process = *stations[station];
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QCOMPARE(process.readAllStandardOutput(),
                 QByteArray("20 labels printed from 20 rows, 0 failed\n"));
        // Each station's journal has its own rows, each printed through the pool.
        QStringList journalled;
        const QString journal = dir.filePath(QStringLiteral("station-%1/journal.db").arg(station));
        for (const TJournalEntry& job : TPrintJournal(journal).Entries(TJournalFilter())) {
            QCOMPARE(PrintJobStateName(job.State), QStringLiteral("printed"));
            QCOMPARE(job.PrinterAddress, cupsd.ClassUri(QStringLiteral("pool")));
            journalled << job.ItemKey;
        }
        std::sort(journalled.begin(), journalled.end());
        QStringList items;
        for (int row = 1; row <= RowsPerStation; ++row)
            items << Item(station, row);
        QCOMPARE(journalled, items);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(cupsd.UnfinishedJobs().isEmpty(),
                              qPrintable(cupsd.UnfinishedJobs().join(QLatin1Char('\n'))), 30000);
    const QStringList onA = a.Read();
    const QStringList onB = b.Read();
    QVERIFY2(!onA.isEmpty() && !onB.isEmpty(),
             qPrintable(QStringLiteral("a %1, b %2").arg(onA.size()).arg(onB.size())));
    QStringList printed = onA + onB;
    std::sort(printed.begin(), printed.end());
    QCOMPARE(printed, AllItems());
}

QTEST_MAIN(TestCupsStations)
#include "test_cups_stations.moc"
