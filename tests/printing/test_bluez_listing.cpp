// The paired-printer listing against a mock BlueZ (python3-dbusmock's bluez5 template) on
// a private bus that stands in for the system bus.

#include "platform/bluez_bluetooth_manager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Owns the two child processes the listing depends on. Qt Test runs initTestCase first and
// cleanupTestCase last, so the bus and the mock are up while the test slot adds its devices and
// lists them.
class TestBluezListing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pairedDevicesInObjectPathOrder();

private:
    QProcess FBus;
    QProcess FBluez;
};

// The order matters: start the bus, point this process at it, list once while BlueZ is absent, and
// only then start the mock.
void TestBluezListing::initTestCase() {
    // execute() returns the exit code, or a negative value if Python cannot be started, so both
    // cases lead to the skip.
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
        QSKIP("dbus-daemon or python3-dbusmock is not installed");
    // File descriptor 1 is standard output, which is where the address is read from below.
    FBus.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    QVERIFY(FBus.waitForReadyRead(10000));
    const QByteArray address = FBus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Before the first use of the system bus in this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    // Without BlueZ on the bus nothing is paired.
    TBluezBluetoothManager bluetooth;
    QVERIFY(bluetooth.PairedDevices().isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(address));
    FBluez.setProcessEnvironment(environment);
    FBluez.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                  QStringLiteral("--template"), QStringLiteral("bluez5")});
    // start() returns before the mock has claimed its name; calls made earlier could find no
    // org.bluez on the bus.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::systemBus().interface()->isServiceRegistered(QStringLiteral("org.bluez")),
        20000);
}

void TestBluezListing::cleanupTestCase() {
    // The mock goes before the bus it is connected to, and waiting ensures neither QProcess is
    // destroyed while its child still runs.
    for (QProcess* process : {&FBluez, &FBus}) {
        process->kill();
        process->waitForFinished();
    }
}

void TestBluezListing::pairedDevicesInObjectPathOrder() {
    QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/org/bluez"),
                        QStringLiteral("org.bluez.Mock"), QDBusConnection::systemBus());
    // A D-Bus failure comes back as an error reply, not an exception, so an empty error message is
    // the sign of success.
    QVERIFY(mock.call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("desk"))
                .errorMessage()
                .isEmpty());
    // Added as 03, 01, 02 on purpose out of order: a listing in insertion order would fail the
    // comparisons below.
    const QStringList addresses{"AA:BB:CC:00:00:03", "AA:BB:CC:00:00:01", "AA:BB:CC:00:00:02"};
    const QStringList aliases{"Shelf printer", "Pocket printer", "Headset"};
    for (int i = 0; i < 3; ++i)
        QVERIFY(
            mock.call(QStringLiteral("AddDevice"), QStringLiteral("hci0"), addresses[i], aliases[i])
                .errorMessage()
                .isEmpty());
    // Index 2 stays known to the adapter but unpaired, so the listing has something to filter out.
    for (const QString& paired : {addresses[0], addresses[1]})
        QVERIFY(mock.call(QStringLiteral("PairDevice"), QStringLiteral("hci0"), paired, 0x0680)
                    .errorMessage()
                    .isEmpty());

    TBluezBluetoothManager bluetooth;
    const QList<TPairedDevice> devices = bluetooth.PairedDevices();
    QCOMPARE(devices.size(), 2); // the headset is not paired
    QCOMPARE(devices[0].Address, QStringLiteral("AA:BB:CC:00:00:01"));
    QCOMPARE(devices[0].Name, QStringLiteral("Pocket printer"));
    QCOMPARE(devices[1].Address, QStringLiteral("AA:BB:CC:00:00:03"));
    QCOMPARE(devices[1].Name, QStringLiteral("Shelf printer"));
}

// A QCoreApplication is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestBluezListing)
#include "test_bluez_listing.moc"
