/*
 * Checks how a password becomes a text that can stand in a settings file and back again, first
 * with a key file on disk, then with a real keyring. Protect gives a text whose marker says which
 * of the two holds the secret, and Reveal follows that marker; a text that cannot be read gives an
 * empty result plus LastError, while a key that cannot be made is an exception. The keyring tests
 * share one bus and one keyring process, so they depend on their order: silent, running, then
 * stopped. The key folder is new for each test, so no device key carries over.
 */
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/keychain_secret_store.h"
#include "settings/password_vault.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Holds 13 characters but 17 bytes in UTF-8, so a mix-up of the two lengths shows in the size
// check. The semicolon, hash and equals sign have a meaning of their own in INI files.
const QString Secret = QStringLiteral(u"p\u00E4ss w\u00F6rd;#=\u2713");

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A session bus of our own, with no services that start on demand: the keyring is
// there only while this test runs one.
const char BusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// Asks the process to end and kills it if it is still there after five seconds. A process that was
// never started is left alone, so this can be called after skipped tests.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestPasswordVault : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void deviceKeyRoundTrip_data();
    void deviceKeyRoundTrip();
    void deviceKeyFileOwnerOnlyAndKept();
    void unreadableStoredTexts_data();
    void unreadableStoredTexts();
    void plainOldValueAndEmpty();
    void noPlaceForTheKeyThrowsWithoutTheSecret();

    // With the real keyring on a private bus, in this order.
    void keyringSilentFallsBackToDeviceKey();
    void keyringHoldsThePassword();
    void keyringGoneGivesEmpty();

private:
    QString KeyFolder() const { return FDir->filePath(QStringLiteral("data")); }
    QString KeyPath() const { return FDir->filePath(QStringLiteral("data/device.key")); }

    std::unique_ptr<QTemporaryDir> FDir;
    // Declared before the two processes, so it is destroyed after them: their socket and keyring
    // files are in it.
    QTemporaryDir FBusDir;
    QProcess FBus;
    QProcess FKeyring;
    QString FBusAddress;
    QString FNoBusReason;
};

void TestPasswordVault::initTestCase() {
    // Before anything talks to a session bus: libsecret keeps the first one it finds.
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty()) {
        FNoBusReason = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    QVERIFY(FBusDir.isValid());
    QFile config(FBusDir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString::fromLatin1(BusConfig).arg(FBusDir.path()).toUtf8());
    config.close();
    // Without forking, the daemon stays the process that QProcess watches, so Stop can end it. The
    // address goes to descriptor 1, the standard output read below.
    FBus.start(dbusDaemon, {QStringLiteral("--config-file=") + config.fileName(),
                            QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(FBus.waitForStarted(5000));
    // A wake-up may bring only part of the line, so the wait goes on until a whole one is there.
    // It also ends when the daemon exits or stays silent for five seconds.
    while (!FBus.canReadLine() && FBus.waitForReadyRead(5000)) {
    }
    FBusAddress = QString::fromUtf8(FBus.readLine()).trimmed();
    QVERIFY2(!FBusAddress.isEmpty(), "dbus-daemon printed no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", FBusAddress.toUtf8());
}

void TestPasswordVault::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestPasswordVault::cleanupTestCase() {
    Stop(FKeyring);
    Stop(FBus);
}

void TestPasswordVault::deviceKeyRoundTrip_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("one letter") << "a";
    QTest::newRow("non-ASCII and INI characters") << Secret;
    QTest::newRow("blanks at the ends") << "  both ends  ";
    QTest::newRow("long") << QString(1000, QLatin1Char('x'));
    QTest::newRow("looks like a marker") << "sodium:keychain:";
}

void TestPasswordVault::deviceKeyRoundTrip() {
    QFETCH(QString, plain);
    TPasswordVault vault(KeyFolder(), nullptr);
    const QString stored = vault.Protect(plain);
    QVERIFY(stored.startsWith(TPasswordVault::SodiumMarker));
    const QByteArray sealed =
        QByteArray::fromBase64(stored.sliced(TPasswordVault::SodiumMarker.size()).toLatin1());
    // The sealed size follows the UTF-8 bytes, not the characters: "a" gives 24 + 16 + 1 = 41, and
    // the non-ASCII row gives 24 + 16 + 17 = 57.
    QCOMPARE(sealed.size(), 24 + 16 + plain.toUtf8().size()); // nonce, tag, ciphertext
    if (plain.size() >= 8) // shorter texts turn up in random bytes by chance
        QVERIFY(!sealed.contains(plain.toUtf8()) && !stored.contains(plain));
    QVERIFY(vault.Protect(plain) != stored); // a fresh nonce each time

    TPasswordVault later(KeyFolder(), nullptr); // the next start of the program
    QCOMPARE(later.Reveal(stored), plain);
    QCOMPARE(later.LastError(), QString());
}

void TestPasswordVault::deviceKeyFileOwnerOnlyAndKept() {
    TPasswordVault vault(KeyFolder(), nullptr);
    vault.Protect(Secret);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(KeyPath()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    const QByteArray key = ReadBytes(KeyPath());
    // Also proves that the read worked, since two failed reads would compare equal below.
    QCOMPARE(key.size(), 32);
    TPasswordVault(KeyFolder(), nullptr).Protect(QStringLiteral("other"));
    // A second vault must take over the key it finds: a new one would make texts sealed earlier
    // unreadable.
    QCOMPARE(ReadBytes(KeyPath()), key);
    QCOMPARE(vault.KeyFilePath(), KeyPath());
}

void TestPasswordVault::unreadableStoredTexts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("keyFile");
    QTest::newRow("not Base64") << "sodium:%%%" << true;
    // AAAA decodes to 3 bytes, less than the 40 that nonce and tag take.
    QTest::newRow("shorter than nonce and tag") << "sodium:AAAA" << true;
    // 48 bytes are enough for nonce and tag and leave 8 of ciphertext, so the length passes and
    // the tag check has to refuse it.
    QTest::newRow("never sealed") << "sodium:" + QString::fromLatin1(QByteArray(48, 'z').toBase64())
                                  << true;
    QTest::newRow("no device key") << QString() << false;
    QTest::newRow("keyring name without a keyring") << "keychain:Password" << true;
}

void TestPasswordVault::unreadableStoredTexts() {
    QFETCH(QString, stored);
    QFETCH(bool, keyFile);
    TPasswordVault vault(KeyFolder(), nullptr);
    const QString sealed = vault.Protect(Secret);
    // The same vault sealed the text a moment ago, so this row passes only if Reveal goes back to
    // the file instead of using a key kept in memory.
    if (!keyFile)
        QVERIFY(QFile::remove(KeyPath()));
    const QString text = stored.isEmpty() ? sealed : stored;
    QCOMPARE(vault.Reveal(text), QString());
    QVERIFY(!vault.LastError().isEmpty());
    QVERIFY(!vault.LastError().contains(Secret));
    QVERIFY(!vault.LastError().contains(text));
}

void TestPasswordVault::plainOldValueAndEmpty() {
    TPasswordVault vault(KeyFolder(), nullptr);
    QCOMPARE(vault.Reveal(QStringLiteral("old pass")), QStringLiteral("old pass"));
    QCOMPARE(vault.LastError(), QString());
    QCOMPARE(vault.Protect(QString()), QString());
    QCOMPARE(vault.Reveal(QString()), QString());
    QVERIFY(!QFile::exists(KeyPath())); // nothing to protect, no key made
}

void TestPasswordVault::noPlaceForTheKeyThrowsWithoutTheSecret() {
    QFile blocker(KeyFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TPasswordVault vault(KeyFolder(), nullptr);
    try {
        vault.Protect(Secret);
        QFAIL("protected without a key");
    } catch (const TPasswordVaultException& e) {
        QVERIFY(e.Message().contains(QStringLiteral("device key")));
        QVERIFY(!e.Message().contains(Secret));
    }
}

// Has to run before the keyring starts, because it needs a bus on which nobody answers for
// secrets. Protect must not fail then but seal with the device key, and Reveal must open that text
// though a store is present.
void TestPasswordVault::keyringSilentFallsBackToDeviceKey() {
    if (!FNoBusReason.isEmpty())
        QSKIP(qPrintable(FNoBusReason));
    // The bus answers, the secret service is not on it: the real keychain refuses.
    auto store = std::make_shared<TKeychainSecretStore>(QStringLiteral("Stikora test"));
    TPasswordVault vault(KeyFolder(), store);
    const QString stored = vault.Protect(Secret);
    QVERIFY(stored.startsWith(TPasswordVault::SodiumMarker));
    QVERIFY(QFile::exists(KeyPath()));
    QCOMPARE(vault.Reveal(stored), Secret);
}

void TestPasswordVault::keyringHoldsThePassword() {
    if (!FNoBusReason.isEmpty())
        QSKIP(qPrintable(FNoBusReason));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty())
        QSKIP("gnome-keyring-daemon is not installed");

    // A keyring of its own, created unlocked with a known password.
    QVERIFY(QDir(FBusDir.path()).mkpath(QStringLiteral("home/data")));
    QVERIFY(QDir(FBusDir.path()).mkpath(QStringLiteral("run")));
    QFile::setPermissions(FBusDir.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), FBusAddress);
    env.insert(QStringLiteral("HOME"), FBusDir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), FBusDir.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FBusDir.filePath(QStringLiteral("run")));
    env.remove(QStringLiteral("DISPLAY"));
    FKeyring.setProcessEnvironment(env);
    FKeyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FKeyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                            QStringLiteral("--components=secrets")});
    QVERIFY(FKeyring.waitForStarted(5000));
    // With --unlock the daemon reads the password from its standard input up to the end, so the
    // channel has to be closed before it goes on.
    FKeyring.write("keyring test password");
    FKeyring.closeWriteChannel();

    auto store = std::make_shared<TKeychainSecretStore>(QStringLiteral("Stikora test"));
    // A started process is not yet a service on the bus, so the write is tried again until it
    // works or 15 seconds pass. Repeating it stores the same value under the same name.
    QTRY_VERIFY_WITH_TIMEOUT(store->Write(QStringLiteral("probe"), QStringLiteral("x")), 15000);

    TPasswordVault vault(KeyFolder(), store);
    const QString stored = vault.Protect(Secret);
    QCOMPARE(stored, TPasswordVault::KeychainMarker + QStringLiteral("Password"));
    QVERIFY(!QFile::exists(KeyPath())); // the keyring needs no device key

    // Another store object, as after a restart.
    TPasswordVault later(KeyFolder(),
                         std::make_shared<TKeychainSecretStore>(QStringLiteral("Stikora test")));
    QCOMPARE(later.Reveal(stored), Secret);

    // Through the settings: the file names the keyring entry, nothing more.
    auto folders = std::make_shared<TFixedFolders>(FDir->path());
    TAppSettings settings(folders, store);
    settings.Load();
    settings.SetPassword(Secret);
    settings.Save();
    const QByteArray saved = ReadBytes(settings.Filename());
    QVERIFY(saved.contains("\nPassword=keychain:Password\n"));
    QVERIFY(!saved.contains(Secret.toUtf8()));
    TAppSettings loaded(folders, store);
    loaded.Load();
    QCOMPARE(loaded.Password(), Secret);

    // Clearing the password clears the keyring's copy too.
    QCOMPARE(vault.Protect(QString()), QString());
    // The old text still names the entry, which is gone, so Reveal reports an error, unlike for an
    // empty text.
    QCOMPARE(later.Reveal(stored), QString());
    QVERIFY(!later.LastError().isEmpty());
    // With the entry back in place, the empty answer there comes from the missing service and not
    // from a missing entry.
    vault.Protect(Secret); // for the next test
}

void TestPasswordVault::keyringGoneGivesEmpty() {
    // Relies on the process the test before left running; when that one was skipped there is
    // nothing to stop.
    if (FKeyring.state() != QProcess::Running)
        QSKIP("no keyring was started");
    Stop(FKeyring);
    TPasswordVault vault(KeyFolder(),
                         std::make_shared<TKeychainSecretStore>(QStringLiteral("Stikora test")));
    QCOMPARE(vault.Reveal(TPasswordVault::KeychainMarker + QStringLiteral("Password")), QString());
    QVERIFY(!vault.LastError().isEmpty());
    // And saving falls back to the device key.
    QVERIFY(vault.Protect(Secret).startsWith(TPasswordVault::SodiumMarker));
}

QTEST_GUILESS_MAIN(TestPasswordVault)
#include "test_password_vault.moc"
