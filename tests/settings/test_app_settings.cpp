/*
 * Drives TAppSettings against real files in a temporary folder that init() renews for each test
 * and data row. A test typically loads a settings object, changes it and saves it, then looks at
 * the raw bytes of the ini file or loads a second object from the same folder, which can only know
 * what reached the disk. Snapshot() turns an object into a map by ini key, to be compared with
 * Defaults plus the expected differences. The password tests also work on the device key file,
 * without which a sealed password cannot be read back.
 */
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/ini_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// The accented letter takes one byte in Latin-1 and two in UTF-8, and the blank, semicolon, hash
// and equals sign could all be misread by an ini parser.
const QString Password = QStringLiteral(u"s3cr\u00E9t pass;#=x");

// A missing file reads as empty, the same as an empty one. failedSaveChangesNothing() relies on
// this when no ini file could ever be made.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder, as a new temporary folder has no Documents or data in it, and
// replaces a file that is already there. If the file cannot be written, qFatal ends the whole run,
// since later checks would mean nothing.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every setting under the key that holds it in the file.
QVariantMap Snapshot(const TAppSettings& s) {
    // The map sorts itself by key, so the order here has no effect; the order in the file is
    // checked by firstSaveWritesEveryKeyInOrder(). The colour is cast to uint to have the same
    // type as in Defaults. The printer profile is not part of the map and has its own test.
    return {
        {"Theme Color", uint(s.ThemeColor())},
        {"Dark Theme", s.DarkTheme()},
        {"Font Size", s.FontSize()},
        {"URL", s.URL()},
        {"Username", s.Username()},
        {"Password", s.Password()},
        {"Printer", s.SelectedPrinter()},
        {"Remote procedure name", s.StoredProcedureName()},
        {"Remote param name", s.StoredProcedureParamName()},
        {"Search Item Display Field (field1,field2)", s.SearchItemDisplayField()},
        {"Print double label", s.PrintDoubleLabel()},
        {"Feed Lines", s.FeedLines()},
        {"Command Type", s.PrintCommandType()},
        {"Print Direction", s.PrintDirection()},
        {"Auto print after item found", s.Autoprint()},
        {"Print Multiplier", s.PrintMultiplier()},
        {"Print Multiplier Auto", s.PrintMultiplierAuto()},
        {"Network printers", s.NetworkPrinters()},
        {"Barcode service", s.BarcodeService()},
        {"Web search host", s.WebSearchHost()},
        {"Map tiles", s.MapTilesNormal()},
        {"Map tiles satellite", s.MapTilesSatellite()},
        {"Map tiles hybrid", s.MapTilesHybrid()},
        {"Map tiles terrain", s.MapTilesTerrain()},
    };
}

// What a settings object must hold when the file names none of these keys. Tests copy this map and
// replace the entries they expect to differ, so a changed default in the program has to be changed
// here too, and in the literal texts of the save tests.
const QVariantMap Defaults = {
    {"Theme Color", 0xFF4682B4u},
    {"Dark Theme", false},
    {"Font Size", 11},
    {"URL", QString()},
    {"Username", QString()},
    {"Password", QString()},
    {"Printer", -1},
    {"Remote procedure name", QStringLiteral("GetItems")},
    {"Remote param name", QStringLiteral("Search")},
    {"Search Item Display Field (field1,field2)", QStringLiteral("No,Description")},
    {"Print double label", false},
    {"Feed Lines", 0},
    {"Command Type", 0},
    {"Print Direction", 0},
    {"Auto print after item found", false},
    {"Print Multiplier", 570},
    {"Print Multiplier Auto", false},
    {"Network printers", QString()},
    {"Barcode service", QString()},
    {"Web search host", QStringLiteral("https://www.google.com")},
    {"Map tiles", QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png")},
    {"Map tiles satellite", QStringLiteral("https://server.arcgisonline.com/ArcGIS/rest/services/"
                                           "World_Imagery/MapServer/tile/{z}/{y}/{x}")},
    {"Map tiles hybrid",
     QStringLiteral("https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/"
                    "MapServer/tile/{z}/{y}/{x} https://server.arcgisonline.com/ArcGIS/rest/"
                    "services/Reference/World_Boundaries_and_Places/MapServer/tile/{z}/{y}/{x}")},
    {"Map tiles terrain", QStringLiteral("https://tile.opentopomap.org/{z}/{x}/{y}.png")},
};

} // namespace

// Qt Test recognises init() by its name, not its place, so it also runs before the test declared
// above it. A slot ending in _data supplies the rows for the test of the same name.
class TestAppSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printerProfileWrittenOnceChosen();
    void init();
    void firstStartGivesDefaults();
    void firstSaveWritesEveryKeyInOrder();
    void eachKeyRead_data();
    void eachKeyRead();
    void roundTrip();
    void themeColorSignedForm_data();
    void themeColorSignedForm();
    void handEditedFileKeptAndOldPasswordProtected();
    void passwordNeverInClear();
    void damagedPasswordGivesEmpty_data();
    void damagedPasswordGivesEmpty();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void webServiceUrl_data();
    void webServiceUrl();
    void processWideInstance();
    void addressesWrittenOnceChanged();

private:
    // Each call gives an independent object over the same folder. Two of them share nothing but
    // the files, which is why a second one is used to prove what was saved.
    std::unique_ptr<TAppSettings> NewSettings() const {
        return std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir->path()),
                                              nullptr);
    }
    // Both paths state where the files are expected to be, worked out apart from the class under
    // test. firstStartGivesDefaults() compares this one with Filename().
    QString IniPath() const { return FDir->filePath(QStringLiteral("Documents/Stikora.ini")); }
    QString KeyPath() const { return FDir->filePath(QStringLiteral("data/device.key")); }

    std::unique_ptr<QTemporaryDir> FDir;
};

void TestAppSettings::init() {
    // Assigning a new folder destroys the previous one, and QTemporaryDir deletes its contents
    // with it.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestAppSettings::firstStartGivesDefaults() {
    auto settings = NewSettings();
    settings->Load();
    QCOMPARE(settings->Filename(), IniPath());
    QCOMPARE(Snapshot(*settings), Defaults);
    QVERIFY(!QFile::exists(IniPath())); // reading creates nothing
    QVERIFY(settings->PasswordError().isEmpty());
}

void TestAppSettings::firstSaveWritesEveryKeyInOrder() {
    auto settings = NewSettings();
    settings->Load();
    settings->Save();
    // Compared as a whole, so an extra key, a changed order or another line end fails. Booleans
    // are written as 0 or 1 and the colour as a signed number. The web search host, the map tiles
    // and the printer profile are absent because they are written only once set.
    QCOMPARE(ReadBytes(IniPath()), QByteArray("[Config]\n"
                                              "Theme Color=-12156236\n"
                                              "Dark Theme=0\n"
                                              "Font Size=11\n"
                                              "URL=\n"
                                              "Username=\n"
                                              "Password=\n"
                                              "Printer=-1\n"
                                              "Remote procedure name=GetItems\n"
                                              "Remote param name=Search\n"
                                              "Search Item Display Field (field1,field2)="
                                              "No,Description\n"
                                              "Print double label=0\n"
                                              "Feed Lines=0\n"
                                              "Command Type=0\n"
                                              "Print Direction=0\n"
                                              "Auto print after item found=0\n"
                                              "Print Multiplier=570\n"
                                              "Print Multiplier Auto=0\n"
                                              "Network printers=\n"
                                              "Barcode service=\n"));
    // No password, no key needed.
    QVERIFY(!QFile::exists(KeyPath()));
}

void TestAppSettings::eachKeyRead_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");
    // Turns plain literals into the three column types. The expected value must have the type that
    // Snapshot() gives for that key, so texts are passed as QString and colours as unsigned
    // numbers.
    auto row = [](const char* name, const char* key, const char* text, const QVariant& expected) {
        QTest::newRow(name) << QString::fromLatin1(key) << QByteArray(text) << expected;
    };
    // Read as a signed 32-bit number: 4294967296 - 16777216 = 4278190080, which is 0xFF000000,
    // opaque black.
    row("colour", "Theme Color", "-16777216", 0xFF000000u);
    row("colour unsigned form", "Theme Color", "4282549940", 0xFF4682B4u);
    row("dark theme", "Dark Theme", "1", true);
    row("font size", "Font Size", "14", 14);
    // A fraction is not cut down to 14; the text is not a whole number, so the default of 11
    // applies.
    row("font size fraction", "Font Size", "14.5", 11);
    row("URL", "URL", "shop:8080/api", QStringLiteral("shop:8080/api"));
    row("user", "Username", "operator", QStringLiteral("operator"));
    // Without the "sodium:" marker the text is taken as the password itself, so files with an
    // unprotected password still load.
    row("old plain password", "Password", "pw 1", QStringLiteral("pw 1"));
    row("printer", "Printer", "3", 3);
    row("printer word", "Printer", "first", -1);
    row("procedure", "Remote procedure name", "GetLabels", QStringLiteral("GetLabels"));
    row("param names", "Remote param name", "No,Barcode", QStringLiteral("No,Barcode"));
    row("display fields", "Search Item Display Field (field1,field2)", "No,Price",
        QStringLiteral("No,Price"));
    row("double label", "Print double label", "1", true);
    // Only a number is understood here, so the word gives the default, false.
    row("double label word", "Print double label", "on", false);
    row("feed", "Feed Lines", "2", 2);
    row("feed empty", "Feed Lines", "", 0);
    row("command type", "Command Type", "2", 2);
    row("direction", "Print Direction", "3", 3);
    row("direction outside the list kept", "Print Direction", "9", 9);
    row("autoprint", "Auto print after item found", "1", true);
    row("multiplier", "Print Multiplier", "576", 576);
    // A lone minus sign starts like a number but has no digits, so it too falls back to the
    // default.
    row("multiplier dash", "Print Multiplier", "-", 570);
    row("multiplier auto", "Print Multiplier Auto", "1", true);
    // The semicolon separates two printers and must not be taken as the start of a comment, which
    // would lose the second one.
    row("network printers", "Network printers",
        "Shelf|tcp://127.0.0.1:9100;Desk|serial:///dev/ttyUSB0",
        QStringLiteral("Shelf|tcp://127.0.0.1:9100;Desk|serial:///dev/ttyUSB0"));
    row("barcode service", "Barcode service", "barcodes.example:8090",
        QStringLiteral("barcodes.example:8090"));
    row("web search host", "Web search host", "http://127.0.0.1:8081",
        QStringLiteral("http://127.0.0.1:8081"));
    row("map tiles", "Map tiles", "http://tiles.local/{z}/{x}/{y}.png",
        QStringLiteral("http://tiles.local/{z}/{x}/{y}.png"));
    row("satellite tiles", "Map tiles satellite", "http://sat.local/{z}/{x}/{y}.jpg",
        QStringLiteral("http://sat.local/{z}/{x}/{y}.jpg"));
    // Two tile addresses in one value with a blank between them, so the blank has to survive
    // reading.
    row("hybrid tiles", "Map tiles hybrid", "http://a/{z}/{x}/{y} http://b/{z}/{x}/{y}",
        QStringLiteral("http://a/{z}/{x}/{y} http://b/{z}/{x}/{y}"));
    row("terrain tiles", "Map tiles terrain", "http://topo.local/{z}/{x}/{y}.png",
        QStringLiteral("http://topo.local/{z}/{x}/{y}.png"));
}

// One key in the file: it alone leaves its default.
void TestAppSettings::eachKeyRead() {
    QFETCH(QString, key);
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    WriteBytes(IniPath(), "[Config]\n" + key.toUtf8() + "=" + text + "\n");
    auto settings = NewSettings();
    settings->Load();
    // Starting from all defaults and replacing one entry also proves that the key did not spill
    // over into another setting.
    QVariantMap want = Defaults;
    want[key] = expected;
    QCOMPARE(Snapshot(*settings), want);
}

void TestAppSettings::roundTrip() {
    auto settings = NewSettings();
    settings->Load();
    // The top bit is set, so this is stored as a negative number, -2130771968, and the alpha part
    // must survive along with the colour.
    settings->SetThemeColor(0x80FF0000);
    settings->SetDarkTheme(true);
    settings->SetFontSize(14);
    settings->SetURL(QStringLiteral("http://shop.example:8080/api"));
    // Brackets mark sections in an ini file and the name has a letter outside ASCII; both must
    // come back as part of the value.
    settings->SetUsername(QStringLiteral(u"Bj\u00F6rn, [admin]"));
    settings->SetPassword(Password);
    settings->SetSelectedPrinter(2);
    settings->SetStoredProcedureName(QStringLiteral("GetLabels"));
    settings->SetStoredProcedureParamName(QStringLiteral("No,Barcode"));
    settings->SetSearchItemDisplayField(QStringLiteral("No,Description,Price"));
    settings->SetPrintDoubleLabel(true);
    settings->SetFeedLines(3);
    settings->SetPrintCommandType(2);
    settings->SetPrintDirection(4);
    settings->SetAutoprint(true);
    settings->SetPrintMultiplier(832);
    settings->SetPrintMultiplierAuto(true);
    settings->SetWebSearchHost(QStringLiteral("http://127.0.0.1:8081"));
    settings->SetMapTilesNormal(QStringLiteral("http://tiles.local/{z}/{x}/{y}.png"));
    settings->SetMapTilesSatellite(QStringLiteral("http://sat.local/{z}/{x}/{y}.jpg"));
    settings->SetMapTilesHybrid(QStringLiteral("http://a/{z}/{x}/{y} http://b/{z}/{x}/{y}"));
    settings->SetMapTilesTerrain(QStringLiteral("http://topo.local/{z}/{x}/{y}.png"));
    settings->Save();
    QVERIFY(ReadBytes(IniPath()).contains("\nDark Theme=1\n"));

    auto loaded = NewSettings();
    loaded->Load();
    // Taken from the object that was saved rather than written out again, so a value that the file
    // changes on its way shows up as a difference.
    const QVariantMap want = Snapshot(*settings);
    QCOMPARE(Snapshot(*loaded), want);
}

void TestAppSettings::themeColorSignedForm_data() {
    // The upper half of the range wraps to negative numbers: 0xFF4682B4 is 4282811060, and less
    // 4294967296 that gives -12156236. The rows around 0x7FFFFFFF and 0x80000000 stand on either
    // side of the change of sign.
    QTest::addColumn<uint>("color");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("steel blue") << 0xFF4682B4u << QByteArray("Theme Color=-12156236");
    QTest::newRow("transparent") << 0x00000000u << QByteArray("Theme Color=0");
    QTest::newRow("highest positive") << 0x7FFFFFFFu << QByteArray("Theme Color=2147483647");
    QTest::newRow("lowest negative") << 0x80000000u << QByteArray("Theme Color=-2147483648");
    QTest::newRow("white") << 0xFFFFFFFFu << QByteArray("Theme Color=-1");
}

void TestAppSettings::themeColorSignedForm() {
    QFETCH(uint, color);
    QFETCH(QByteArray, line);
    auto settings = NewSettings();
    settings->Load();
    settings->SetThemeColor(color);
    settings->Save();
    // Whole lines are compared, because "Theme Color=-1" is also the beginning of "Theme
    // Color=-12156236" and a plain search would accept the wrong colour.
    QVERIFY(ReadBytes(IniPath()).split('\n').contains(line));
    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->ThemeColor(), color);
}

void TestAppSettings::handEditedFileKeptAndOldPasswordProtected() {
    // Works on a copy in the temporary folder, so that Save() leaves the sample file in the test
    // data as it is.
    WriteBytes(IniPath(), ReadBytes(QStringLiteral(STIKORA_TEST_DATA "/settings/hand_edited.ini")));
    auto settings = NewSettings();
    settings->Load();
    // Keys that are not replaced below must come out at their default, whether the file lacks them
    // or names that same value.
    QVariantMap want = Defaults;
    want["Theme Color"] = 0xFF000000u;
    want["Dark Theme"] = true;
    want["URL"] = QStringLiteral("shop.example:8080/api");
    want["Username"] = QStringLiteral("operator");
    want["Password"] = QStringLiteral("s3cret pass;#=x");
    want["Printer"] = 2;
    want["Remote procedure name"] = QStringLiteral("GetLabels");
    want["Search Item Display Field (field1,field2)"] = QStringLiteral("No,Price");
    want["Print double label"] = true;
    want["Feed Lines"] = 3;
    want["Command Type"] = 1;
    want["Print Direction"] = 3;
    want["Auto print after item found"] = true;
    want["Print Multiplier"] = 576;
    QCOMPARE(Snapshot(*settings), want);

    settings->Save();
    const QByteArray saved = ReadBytes(IniPath());
    // The file held the password as plain text. Loading and saving is enough to seal it, without a
    // call to SetPassword().
    QVERIFY(!saved.contains("s3cret"));
    // Comments, blank lines, the unknown key and section and the CR LF ends all stay;
    // the missing key joins the section.
    QString text = QString::fromUtf8(saved);
    // The sealed text differs from one save to the next, so it is swapped for a fixed word before
    // the comparison. The pattern also demands the marker, Base64 and a CR LF end; if one is wrong
    // nothing is replaced and the comparison fails.
    text.replace(QRegularExpression(QStringLiteral("Password=sodium:[A-Za-z0-9+/]+=*\r\n")),
                 QStringLiteral("Password=<protected>\r\n"));
    // Lines keep their places from the file, with Font Size before Dark Theme, unlike in a newly
    // made one. Keys the file lacked go to the end of [Config], after the unknown key and before
    // the blank line that precedes the next section.
    QCOMPARE(text, QStringLiteral("; Stikora settings, edited by hand\r\n"
                                  "\r\n"
                                  "[Config]\r\n"
                                  "Theme Color=-16777216\r\n"
                                  "Font Size=11\r\n"
                                  "Dark Theme=1\r\n"
                                  "URL=shop.example:8080/api\r\n"
                                  "Username=operator\r\n"
                                  "Password=<protected>\r\n"
                                  "Printer=2\r\n"
                                  "Remote procedure name=GetLabels\r\n"
                                  "Search Item Display Field (field1,field2)=No,Price\r\n"
                                  "# set by the label dialog\r\n"
                                  "Print double label=1\r\n"
                                  "Feed Lines=3\r\n"
                                  "Command Type=1\r\n"
                                  "Print Direction=3\r\n"
                                  "Auto print after item found=1\r\n"
                                  "Print Multiplier=576\r\n"
                                  "Print Multiplier Auto=0\r\n"
                                  "Kiosk Mode=1\r\n"
                                  "Remote param name=Search\r\n"
                                  "Network printers=\r\n"
                                  "Barcode service=\r\n"
                                  "\r\n"
                                  "[Scanner]\r\n"
                                  "Port=/dev/rfcomm0\r\n"));

    // The password must still be readable after its change from plain to sealed form.
    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->Password(), QStringLiteral("s3cret pass;#=x"));
}

void TestAppSettings::passwordNeverInClear() {
    auto settings = NewSettings();
    settings->Load();
    settings->SetPassword(Password);
    settings->Save();
    settings->Save(); // a fresh nonce each time, the same key

    const QByteArray saved = ReadBytes(IniPath());
    // Looks for the password as UTF-8, as Latin-1 and as Base64, which would be mere encoding and
    // no protection. The short beginning catches a part of it left in the file.
    for (const QByteArray& form :
         {Password.toUtf8(), Password.toLatin1(), Password.toUtf8().toBase64(), QByteArray("s3cr")})
        QVERIFY2(!saved.contains(form), form.constData());
    // The line break in front makes sure that the key starts a line of its own.
    QVERIFY(saved.contains("\nPassword=sodium:"));

    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(KeyPath()).constData(), &info), 0);
    // The mask drops the file type bits that stat() delivers in the same field. What remains must
    // be read and write for the owner and nothing for anyone else.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // The key file still has its 32 bytes after two saves, so the second did not append to it.
    QCOMPARE(info.st_size, off_t(32));

    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->Password(), Password);
    QVERIFY(loaded->PasswordError().isEmpty());
}

void TestAppSettings::damagedPasswordGivesEmpty_data() {
    QTest::addColumn<QString>("damage");
    // The first four rows damage the text in the ini file, the last three the device key. All must
    // end the same way: an empty password, an error text, and the other settings intact.
    QTest::newRow("ciphertext byte changed") << "flip";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("not Base64") << "garble";
    QTest::newRow("marker only") << "empty";
    QTest::newRow("device key gone") << "nokey";
    QTest::newRow("another device key") << "otherkey";
    QTest::newRow("device key truncated") << "shortkey";
}

void TestAppSettings::damagedPasswordGivesEmpty() {
    QFETCH(QString, damage);
    auto settings = NewSettings();
    settings->Load();
    // An ordinary setting saved beside the password, to show at the end that a bad password does
    // not stop the rest from loading.
    settings->SetURL(QStringLiteral("shop"));
    settings->SetPassword(Password);
    settings->Save();

    QByteArray ini = ReadBytes(IniPath());
    // Finds the sealed text between the marker and the end of its line, so it can be replaced
    // without touching the marker or the other lines.
    const qsizetype start = ini.indexOf("Password=sodium:") + qsizetype(strlen("Password=sodium:"));
    const qsizetype end = ini.indexOf('\n', start);
    QByteArray sealed = ini.mid(start, end - start);
    if (damage == "flip") {
        QByteArray raw = QByteArray::fromBase64(sealed);
        // Flips a single bit of the last byte. Length and Base64 stay valid, so only a check of
        // the content itself can notice it.
        raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 0x01);
        sealed = raw.toBase64();
    } else if (damage == "cut") {
        // Cut after decoding and then encoded again: 30 bytes give 40 characters of valid Base64,
        // so the fault lies in the length alone.
        sealed = QByteArray::fromBase64(sealed).left(30).toBase64();
    } else if (damage == "garble") {
        sealed = "!!not*base64!!";
    } else if (damage == "empty") {
        // Leaves "Password=sodium:" with nothing behind it. This must be reported as damage,
        // unlike "Password=", which simply means that no password is set.
        sealed.clear();
    } else if (damage == "nokey") {
        QVERIFY(QFile::remove(KeyPath()));
    } else if (damage == "otherkey") {
        // Has the right length but other content, so it passes a size check and must fail when the
        // password is opened. The next case is one byte short of the expected 32.
        WriteBytes(KeyPath(), QByteArray(32, 'k'));
    } else if (damage == "shortkey") {
        WriteBytes(KeyPath(), QByteArray(31, 'k'));
    }
    // When the key was the target the sealed text is unchanged, and this writes the same ini file
    // back.
    ini.replace(start, end - start, sealed);
    WriteBytes(IniPath(), ini);

    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->Password(), QString());
    QVERIFY(!loaded->PasswordError().isEmpty());
    // The error text may be shown or logged, so it must not carry any part of the password.
    QVERIFY(!loaded->PasswordError().contains(QStringLiteral("s3cr")));
    QCOMPARE(loaded->URL(), QStringLiteral("shop")); // the rest still loads
}

void TestAppSettings::failedSaveChangesNothing_data() {
    QTest::addColumn<QString>("cause");
    // A piece of the text that the exception must contain, so that a save failing for some
    // different reason does not pass.
    QTest::addColumn<QString>("message");
    QTest::newRow("documents folder is a file") << "documents"
                                                << "Cannot create the folder";
    QTest::newRow("no place for the device key") << "appdata"
                                                 << "device key";
    QTest::newRow("line break in a value") << "linebreak"
                                           << "line break";
}

void TestAppSettings::failedSaveChangesNothing() {
    QFETCH(QString, cause);
    QFETCH(QString, message);
    auto settings = NewSettings();
    settings->Load();
    // Saving first gives the other rows a file to preserve. Here it would create the Documents
    // folder, whose name has to be free for a plain file, so the state before is an empty read.
    if (cause != "documents")
        settings->Save();
    const QByteArray before = ReadBytes(IniPath());

    if (cause == "documents") {
        // With a plain file of that name in the way, the folder for the ini file cannot be
        // created.
        WriteBytes(FDir->filePath(QStringLiteral("Documents")), "a file");
    } else if (cause == "appdata") {
        // Blocks the folder of the device key. The password is needed as well, because a save
        // without one does not ask for a key and would succeed.
        WriteBytes(FDir->filePath(QStringLiteral("data")), "a file");
        settings->SetPassword(Password);
    } else {
        settings->SetPassword(Password);
        // Written as it stands, the value would end its line early and add a second Password line
        // to the file, so Save() has to refuse it.
        settings->SetUsername(QStringLiteral("bob\nPassword=plain"));
    }
    // A harmless change beside the failing one. It must not reach the file either: a save takes
    // effect as a whole or not at all.
    settings->SetURL(QStringLiteral("changed"));
    try {
        settings->Save();
        QFAIL("Save succeeded");
    } catch (const TException& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        QVERIFY(!e.Message().contains(QStringLiteral("s3cr")));
    }
    // Byte for byte the same as before the attempt, which rules out a half-written file too.
    QCOMPARE(ReadBytes(IniPath()), before);
}

void TestAppSettings::webServiceUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    const QString tail = QStringLiteral("/VelmoraWebServices.asmx?wsdl");
    QTest::newRow("host") << "shop"
                          << "http://shop" + tail;
    QTest::newRow("with scheme") << "http://shop"
                                 << "http://shop" + tail;
    QTest::newRow("port and path") << "shop:8080/api"
                                   << "http://shop:8080/api" + tail;
    QTest::newRow("port and path with scheme") << "http://shop:8080/api"
                                               << "http://shop:8080/api" + tail;
    QTest::newRow("every occurrence removed") << "http://a/http://b"
                                              << "http://a/b" + tail;
    // The search for the scheme respects case, so the capitals stay and a second scheme is put
    // before them.
    QTest::newRow("exact case only") << "HTTP://shop"
                                     << "http://HTTP://shop" + tail;
    QTest::newRow("empty") << ""
                           << "http://" + tail;
}

void TestAppSettings::webServiceUrl() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    // No Load() is needed: the address is built from the URL held in memory, and no file plays a
    // part.
    auto settings = NewSettings();
    settings->SetURL(url);
    QCOMPARE(settings->WebServiceURL(), expected);
}

void TestAppSettings::processWideInstance() {
    TAppSettings& first = AppSettings();
    QCOMPARE(&AppSettings(), &first);
    // Ownership passes to the process-wide holder and the returned reference is the object now in
    // use. The reference taken above is not used again after this point.
    TAppSettings& installed = InstallAppSettings(NewSettings());
    QCOMPARE(&AppSettings(), &installed);
    // Shows that callers reach the settings built on this test's folder and not just some valid
    // object.
    QCOMPARE(AppSettings().Folders().DocumentsPath(), FDir->filePath(QStringLiteral("Documents")));
    QVERIFY_THROWS_EXCEPTION(TException, InstallAppSettings(nullptr));
}

// The profile line appears once a profile is chosen, and stays (empty) when the designed
// streams are chosen again.
void TestAppSettings::printerProfileWrittenOnceChosen() {
    auto settings = NewSettings();
    settings->Load();
    QCOMPARE(settings->PrinterProfile(), QString());
    settings->Save();
    QVERIFY(!ReadBytes(IniPath()).contains("Printer profile"));
    // The commas and the colon belong to the value and must come back unchanged.
    settings->SetPrinterProfile(QStringLiteral("custom:8,60,40,gap,3"));
    settings->Save();
    auto loaded = NewSettings();
    loaded->Load();
    QCOMPARE(loaded->PrinterProfile(), QStringLiteral("custom:8,60,40,gap,3"));
    // An empty profile goes back to the designed streams. The line is kept with an empty value
    // rather than removed, so the file still names the key.
    loaded->SetPrinterProfile(QString());
    loaded->Save();
    QVERIFY(ReadBytes(IniPath()).contains("Printer profile=\n"));
}

// A file that never named the web addresses keeps following the program's defaults; one
// that names them keeps them, also when they equal the default.
void TestAppSettings::addressesWrittenOnceChanged() {
    auto settings = NewSettings();
    settings->Load();
    settings->Save();
    QVERIFY(!ReadBytes(IniPath()).contains("Web search host"));
    QVERIFY(!ReadBytes(IniPath()).contains("Map tiles"));
    settings->SetWebSearchHost(QStringLiteral("https://search.intranet:8443"));
    settings->Save();
    QVERIFY(ReadBytes(IniPath()).contains("\nWeb search host=https://search.intranet:8443\n"));
    // Equal to the default again, but the key is in the file by now, so the value is written out
    // and no longer follows a later change of the default.
    settings->SetWebSearchHost(TAppSettings::DefaultWebSearchHost());
    settings->Save();
    QVERIFY(ReadBytes(IniPath()).contains("\nWeb search host=https://www.google.com\n"));
    // Setting one address does not bring the others into the file; the map tiles go on following
    // the defaults.
    QVERIFY(!ReadBytes(IniPath()).contains("Map tiles"));
}

QTEST_MAIN(TestAppSettings)
#include "test_app_settings.moc"
