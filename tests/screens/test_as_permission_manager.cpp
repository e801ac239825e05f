/*
 * Tests the set of permissions and the manager that checks and requests them. The set tests
 * convert between members and a bit number in both directions. The manager tests pass in a fake
 * service and a table that maps members to permission names, then read from the fake what was
 * asked and requested. With the Android table the names reach the service; with the desktop table
 * none do, so the answer is yes and no request goes out.
 */
#include "../support/throws_message.h"
#include "platform/as_permission.h"
#include "screens/as_permission_manager.h"

#include <QTest>

namespace {

using enum TAsPermission;

QString Android(const char* name) {
    return QStringLiteral("android.permission.") + QLatin1String(name);
}

// Answers from a list of refused names and records what it was asked.
class TFakePermissionService : public TPermissionService {
public:
    explicit TFakePermissionService(QStringList refused = {}) : FRefused(std::move(refused)) {}

    bool IsGranted(const QString& name) override {
        // Recorded before the answer, so a refused name is the last entry of Asked when the check
        // stops there.
        Asked.append(name);
        return !FRefused.contains(name);
    }
    void Request(const QStringList& names) override { Requests.append(names); }

    // What the manager asked for, for the tests to read.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    QStringList Asked;
    // One entry for each Request() call, so one call with seven names differs from seven calls,
    // and no call differs from a call with an empty list.
    QList<QStringList> Requests;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

private:
    QStringList FRefused;
};

// Three members that stand for seven Android names: two for storage, one for the camera and four
// for Bluetooth.
const TAsPermissions LoginPermissions{apStorage, apCamera, apBluetooth};

const TAsPermissions AllPermissions{
    apStorage,        apLocation,           apCamera,      apBluetooth,   apPackageInstall,
    apReadPhoneState, apAccessNetworkState, apRecordAudio, apUseBiometric};

} // namespace

class TestAsPermissionManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setNumber_data();
    void setNumber();
    void setFromNumberOutsideTheMembers_data();
    void setFromNumberOutsideTheMembers();
    void desktopGrantsEverythingAndRequestsNothing_data();
    void desktopGrantsEverythingAndRequestsNothing();
    void handHeldCheckStopsAtFirstRefusal_data();
    void handHeldCheckStopsAtFirstRefusal();
    void handHeldRequestAsksForMappedNames_data();
    void handHeldRequestAsksForMappedNames();
};

void TestAsPermissionManager::setNumber_data() {
    QTest::addColumn<TAsPermissions>("permissions");
    QTest::addColumn<quint32>("number");
    QTest::newRow("empty") << TAsPermissions{} << 0u;
    QTest::newRow("storage") << TAsPermissions{apStorage} << 1u;
    // Each member is one bit: storage 1, camera 4 and Bluetooth 8 add up to 13.
    QTest::newRow("storage, camera, Bluetooth") << LoginPermissions << 13u;
    QTest::newRow("use biometric") << TAsPermissions{apUseBiometric} << 256u;
    // Nine members fill bits 0 to 8, so the number is 512 - 1 = 511. A new member has to be added
    // to AllPermissions and changes this value.
    QTest::newRow("every member") << AllPermissions << 511u;
}

void TestAsPermissionManager::setNumber() {
    QFETCH(TAsPermissions, permissions);
    QFETCH(quint32, number);
    QCOMPARE(permissions.ToBits(), number);
    QCOMPARE(TAsPermissions::FromBits(number), permissions);
}

void TestAsPermissionManager::setFromNumberOutsideTheMembers_data() {
    QTest::addColumn<quint32>("number");
    QTest::newRow("bit after the last member") << 512u;
    // The low bits are 13, a valid set, but bit 31 belongs to no member. The whole number is
    // rejected instead of the extra bit being dropped, and the message shows it in decimal as
    // 2147483661.
    QTest::newRow("members and a high bit") << 0x8000000Du;
}

void TestAsPermissionManager::setFromNumberOutsideTheMembers() {
    QFETCH(quint32, number);
    QVERIFY_THROWS_MESSAGE(TAsPermissions::FromBits(number),
                           QStringLiteral("Invalid permission set: %1").arg(number));
}

void TestAsPermissionManager::desktopGrantsEverythingAndRequestsNothing_data() {
    QTest::addColumn<TAsPermissions>("permissions");
    QTest::newRow("empty") << TAsPermissions{};
    QTest::newRow("storage, camera, Bluetooth") << LoginPermissions;
    QTest::newRow("every member") << AllPermissions;
}

void TestAsPermissionManager::desktopGrantsEverythingAndRequestsNothing() {
    QFETCH(TAsPermissions, permissions);

    // The platform's own seam of this build.
    TAsPermissionManager platform;
    QVERIFY(platform.CheckPermissionsGranted(permissions));
    platform.RequestPermissions(permissions);

    // The desktop table with a service that would refuse everything it is asked.
    const auto service = std::make_shared<TFakePermissionService>(
        PermissionNames(AllPermissions, AndroidPermissionNames()));
    // The refusing service proves the point: if a single name reached it, the check would come
    // back false. The desktop table yields no names, so nothing is looked up.
    TAsPermissionManager manager(service, DesktopPermissionNames());
    QVERIFY(manager.CheckPermissionsGranted(permissions));
    QVERIFY(manager.PermissionList().isEmpty());
    manager.RequestPermissions(permissions);
    QCOMPARE(service->Asked, QStringList());
    QCOMPARE(service->Requests, QList<QStringList>());
}

void TestAsPermissionManager::handHeldCheckStopsAtFirstRefusal_data() {
    QTest::addColumn<TAsPermissions>("permissions");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QStringList>("asked");

    const QStringList loginNames{Android("READ_EXTERNAL_STORAGE"),
                                 Android("WRITE_EXTERNAL_STORAGE"),
                                 Android("CAMERA"),
                                 Android("BLUETOOTH"),
                                 Android("BLUETOOTH_ADMIN"),
                                 Android("BLUETOOTH_CONNECT"),
                                 Android("BLUETOOTH_SCAN")};
    QTest::newRow("all granted") << LoginPermissions << QStringList() << true << loginNames;
    QTest::newRow("first name refused")
        << LoginPermissions << QStringList{Android("READ_EXTERNAL_STORAGE")} << false
        << loginNames.mid(0, 1);
    // The names are asked in the order of the members and, within a member, of the table. The
    // camera is the third name, so mid(0, 3) ends with the refused one and the Bluetooth names
    // stay unasked.
    QTest::newRow("camera refused, Bluetooth not asked")
        << LoginPermissions << QStringList{Android("CAMERA")} << false << loginNames.mid(0, 3);
    QTest::newRow("last name refused")
        << LoginPermissions << QStringList{Android("BLUETOOTH_SCAN")} << false << loginNames;
    QTest::newRow("names of members outside the set are not asked")
        << TAsPermissions{apLocation, apRecordAudio} << QStringList{Android("CAMERA")} << true
        << QStringList{Android("ACCESS_COARSE_LOCATION"), Android("ACCESS_FINE_LOCATION"),
                       Android("RECORD_AUDIO")};
    // With no names to ask there is nothing to refuse, so an empty set counts as granted.
    QTest::newRow("empty set") << TAsPermissions{} << QStringList{Android("CAMERA")} << true
                               << QStringList();
}

void TestAsPermissionManager::handHeldCheckStopsAtFirstRefusal() {
    QFETCH(TAsPermissions, permissions);
    QFETCH(QStringList, refused);
    QFETCH(bool, granted);
    QFETCH(QStringList, asked);

    const auto service = std::make_shared<TFakePermissionService>(refused);
    TAsPermissionManager manager(service, AndroidPermissionNames());
    // An earlier check's names must not linger in the list.
    manager.CheckPermissionsGranted({apUseBiometric});
    // Drops the name recorded by the earlier check, so Asked holds only those of the check under
    // test.
    service->Asked.clear();

    QCOMPARE(manager.CheckPermissionsGranted(permissions), granted);
    QCOMPARE(service->Asked, asked);
    // The list is complete even when the check stopped early: with the camera refused three names
    // are asked, but all seven are listed.
    QCOMPARE(manager.PermissionList(), PermissionNames(permissions, AndroidPermissionNames()));
    QCOMPARE(service->Requests, QList<QStringList>());
}

void TestAsPermissionManager::handHeldRequestAsksForMappedNames_data() {
    QTest::addColumn<TAsPermissions>("permissions");
    QTest::addColumn<QList<QStringList>>("requests");
    QTest::newRow("storage, camera, Bluetooth")
        << LoginPermissions
        << QList<QStringList>{{Android("READ_EXTERNAL_STORAGE"), Android("WRITE_EXTERNAL_STORAGE"),
                               Android("CAMERA"), Android("BLUETOOTH"), Android("BLUETOOTH_ADMIN"),
                               Android("BLUETOOTH_CONNECT"), Android("BLUETOOTH_SCAN")}};
    QTest::newRow("one name each")
        << TAsPermissions{apPackageInstall, apReadPhoneState, apAccessNetworkState, apUseBiometric}
        << QList<QStringList>{{Android("REQUEST_INSTALL_PACKAGES"), Android("READ_PHONE_STATE"),
                               Android("ACCESS_NETWORK_STATE"), Android("USE_BIOMETRIC")}};
    // An empty outer list: Request() is not called at all, which is not the same as a call with no
    // names.
    QTest::newRow("empty set, no request") << TAsPermissions{} << QList<QStringList>();
}

void TestAsPermissionManager::handHeldRequestAsksForMappedNames() {
    QFETCH(TAsPermissions, permissions);
    QFETCH(QList<QStringList>, requests);

    const auto service = std::make_shared<TFakePermissionService>();
    TAsPermissionManager manager(service, AndroidPermissionNames());
    manager.RequestPermissions(permissions);
    QCOMPARE(service->Requests, requests);
    // RequestPermissions() does not check first which names are granted already; it passes on all
    // mapped names in one call.
    QCOMPARE(service->Asked, QStringList());
}

// Needs only a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAsPermissionManager)
#include "test_as_permission_manager.moc"
