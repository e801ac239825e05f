/*
 * Moves the program's settings between an INI file in the documents folder and the fields of
 * TAppSettings, and keeps the one instance the program shares. Load fixes the file name and fills
 * the fields, with a default for each missing key; Save needs that file name, so it has to come
 * after a Load. The password passes through the vault in both directions, and the file holds its
 * protected form. Some keys are written just when they carry a choice, so that Load can still tell
 * a missing key from a chosen value.
 */
#include "app_settings.h"

#include "device_utilities.h"
#include "ini_file.h"
#include "keychain_secret_store.h"
#include "platform/folders.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {

const QString FileName = QStringLiteral("Stikora.ini");
const QString Section = QStringLiteral("Config");

// These names are the file format: after a change to one, the value in an existing file is no
// longer found and its default is used.
const QString KeyThemeColor = QStringLiteral("Theme Color");
const QString KeyDarkTheme = QStringLiteral("Dark Theme");
const QString KeyFontSize = QStringLiteral("Font Size");
const QString KeyURL = QStringLiteral("URL");
const QString KeyUsername = QStringLiteral("Username");
const QString KeyPassword = QStringLiteral("Password");
const QString KeyPrinter = QStringLiteral("Printer");
const QString KeyProcedureName = QStringLiteral("Remote procedure name");
const QString KeyParamName = QStringLiteral("Remote param name");
const QString KeyDisplayField = QStringLiteral("Search Item Display Field (field1,field2)");
const QString KeyDoubleLabel = QStringLiteral("Print double label");
const QString KeyFeedLines = QStringLiteral("Feed Lines");
const QString KeyCommandType = QStringLiteral("Command Type");
const QString KeyDirection = QStringLiteral("Print Direction");
const QString KeyAutoprint = QStringLiteral("Auto print after item found");
const QString KeyMultiplier = QStringLiteral("Print Multiplier");
const QString KeyMultiplierAuto = QStringLiteral("Print Multiplier Auto");
const QString KeyNetworkPrinters = QStringLiteral("Network printers");
const QString KeyBarcodeService = QStringLiteral("Barcode service");
const QString KeyPrinterProfile = QStringLiteral("Printer profile");
const QString KeyWebSearchHost = QStringLiteral("Web search host");
const QString KeyMapTilesNormal = QStringLiteral("Map tiles");
const QString KeyMapTilesSatellite = QStringLiteral("Map tiles satellite");
const QString KeyMapTilesHybrid = QStringLiteral("Map tiles hybrid");
const QString KeyMapTilesTerrain = QStringLiteral("Map tiles terrain");
// Used for both the satellite and the hybrid map. Here {y} comes before {x}, unlike in the normal
// and terrain addresses.
const QString SatelliteTiles = QStringLiteral("https://server.arcgisonline.com/ArcGIS/rest/"
                                              "services/World_Imagery/MapServer/tile/{z}/{y}/{x}");

constexpr QRgb DefaultThemeColor = 0xFF4682B4;

} // namespace

// The path comes from FFolders because `folders` has been moved from by then; this relies on
// FFolders being declared before FVault in the class. `folders` must not be null. Nothing is read
// from the settings file until Load is called.
TAppSettings::TAppSettings(std::shared_ptr<const TFolders> folders,
                           std::shared_ptr<TSecretStore> secretStore)
    : FFolders(std::move(folders)), FVault(FFolders->AppDataPath(), std::move(secretStore)) {}

void TAppSettings::Load() {
    FFilename = QDir(FFolders->DocumentsPath()).filePath(FileName);
    // Tells whether the file exists, not whether it can be read: an existing file that fails to
    // parse gives default values with FFirstStart false.
    FFirstStart = !QFileInfo::exists(FFilename);
    // Stays empty when reading throws, so each read below falls back to its default. Exceptions
    // other than TIniException leave Load before a setting has changed.
    TIniFile ini;
    try {
        ini = TIniFile::ReadFile(FFilename);
    } catch (const TIniException&) {
        // An unreadable file reads as a first start.
    }
    // The file holds the colour as a signed number: the default 0xFF4682B4 is -12156236. The cast
    // back to QRgb restores the same bits, alpha included.
    FThemeColor = QRgb(ini.ReadInteger(Section, KeyThemeColor, qint32(DefaultThemeColor)));
    // The file's choice of look; a file that never made one follows the desktop.
    FDarkTheme = ini.ReadBool(Section, KeyDarkTheme, IsDarkTheme());
    FFontSize = ini.ReadInteger(Section, KeyFontSize, 11);
    FUsername = ini.ReadString(Section, KeyUsername, QString());
    FPassword = FVault.Reveal(ini.ReadString(Section, KeyPassword, QString()));
    // Taken straight after Reveal, so that it tells how this password fared.
    FPasswordError = FVault.LastError();
    FSelectedPrinter = ini.ReadInteger(Section, KeyPrinter, -1);
    FURL = ini.ReadString(Section, KeyURL, QString());
    FStoredProcedureName = ini.ReadString(Section, KeyProcedureName, QStringLiteral("GetItems"));
    FStoredProcedureParamName = ini.ReadString(Section, KeyParamName, QStringLiteral("Search"));
    FSearchItemDisplayField =
        ini.ReadString(Section, KeyDisplayField, QStringLiteral("No,Description"));
    FPrintDoubleLabel = ini.ReadBool(Section, KeyDoubleLabel, false);
    FFeedLines = ini.ReadInteger(Section, KeyFeedLines, 0);
    FPrintCommandType = ini.ReadInteger(Section, KeyCommandType, 0);
    FPrintDirection = ini.ReadInteger(Section, KeyDirection, 0);
    FAutoprint = ini.ReadBool(Section, KeyAutoprint, false);
    FPrintMultiplier = ini.ReadInteger(Section, KeyMultiplier, 570);
    FPrintMultiplierAuto = ini.ReadBool(Section, KeyMultiplierAuto, false);
    FNetworkPrinters = ini.ReadString(Section, KeyNetworkPrinters, QString());
    FBarcodeService = ini.ReadString(Section, KeyBarcodeService, QString());
    FPrinterProfile = ini.ReadString(Section, KeyPrinterProfile, QString());
    // ReadString gives an empty text both for a missing key and for an empty value. The key's
    // presence is kept apart, so an empty profile in the file counts as chosen.
    FPrinterProfileChosen = ini.Value(Section, KeyPrinterProfile).has_value();
    // The defaults given here and below must match those passed to writeAddress in Save, which
    // compares with them to see whether an address was changed.
    FWebSearchHost = ini.ReadString(Section, KeyWebSearchHost, DefaultWebSearchHost());
    FMapTilesNormal = ini.ReadString(Section, KeyMapTilesNormal, DefaultMapTilesNormal());
    FMapTilesSatellite = ini.ReadString(Section, KeyMapTilesSatellite, DefaultMapTilesSatellite());
    FMapTilesHybrid = ini.ReadString(Section, KeyMapTilesHybrid, DefaultMapTilesHybrid());
    FMapTilesTerrain = ini.ReadString(Section, KeyMapTilesTerrain, DefaultMapTilesTerrain());
}

void TAppSettings::Save() {
    // The name is empty until Load has run.
    if (FFilename.isEmpty())
        throw TException(QStringLiteral("The settings have no file to be saved to"));
    // Protected first: if that fails, the file is left as it was.
    const QString storedPassword = FVault.Protect(FPassword);
    // Read again so that the changes go on top of what the file holds now, and the tests for
    // existing keys below see its present state. Unlike in Load, a read error is not caught: Save
    // ends here and the file is not overwritten.
    TIniFile ini = TIniFile::ReadFile(FFilename);
    // The colour goes through the integer writer: its signed form is what the file holds.
    ini.WriteInteger(Section, KeyThemeColor, qint32(FThemeColor));
    ini.WriteBool(Section, KeyDarkTheme, FDarkTheme);
    ini.WriteInteger(Section, KeyFontSize, FFontSize);
    ini.WriteString(Section, KeyURL, FURL);
    ini.WriteString(Section, KeyUsername, FUsername);
    ini.WriteString(Section, KeyPassword, storedPassword);
    ini.WriteInteger(Section, KeyPrinter, FSelectedPrinter);
    ini.WriteString(Section, KeyProcedureName, FStoredProcedureName);
    ini.WriteString(Section, KeyParamName, FStoredProcedureParamName);
    ini.WriteString(Section, KeyDisplayField, FSearchItemDisplayField);
    ini.WriteBool(Section, KeyDoubleLabel, FPrintDoubleLabel);
    ini.WriteInteger(Section, KeyFeedLines, FFeedLines);
    ini.WriteInteger(Section, KeyCommandType, FPrintCommandType);
    ini.WriteInteger(Section, KeyDirection, FPrintDirection);
    ini.WriteBool(Section, KeyAutoprint, FAutoprint);
    ini.WriteInteger(Section, KeyMultiplier, FPrintMultiplier);
    ini.WriteBool(Section, KeyMultiplierAuto, FPrintMultiplierAuto);
    ini.WriteString(Section, KeyNetworkPrinters, FNetworkPrinters);
    ini.WriteString(Section, KeyBarcodeService, FBarcodeService);
    // Written once a profile was chosen, so a file of someone who never chose one keeps
    // its lines as they were.
    if (FPrinterProfileChosen || !FPrinterProfile.isEmpty() || ini.Value(Section, KeyPrinterProfile))
        ini.WriteString(Section, KeyPrinterProfile, FPrinterProfile);
    // Addresses are written once changed (or already in the file), so that a file that
    // never named them follows the program's defaults.
    const auto writeAddress = [&ini](const QString& key, const QString& value,
                                     const QString& defaultValue) {
        // With the default host and no such key, nothing is written. Once the key is in the file
        // it is kept up to date, so going back to the default replaces the old address instead of
        // leaving it there.
        if (value != defaultValue || ini.Value(Section, key))
            ini.WriteString(Section, key, value);
    };
    writeAddress(KeyWebSearchHost, FWebSearchHost, DefaultWebSearchHost());
    writeAddress(KeyMapTilesNormal, FMapTilesNormal, DefaultMapTilesNormal());
    writeAddress(KeyMapTilesSatellite, FMapTilesSatellite, DefaultMapTilesSatellite());
    writeAddress(KeyMapTilesHybrid, FMapTilesHybrid, DefaultMapTilesHybrid());
    writeAddress(KeyMapTilesTerrain, FMapTilesTerrain, DefaultMapTilesTerrain());
    // Up to here the changes are in memory; an exception thrown earlier leaves the file untouched.
    ini.WriteFile(FFilename);
}

// Asks where there was no file at Load and no profile has been set since. Save does not reset
// FFirstStart, so in the first session it is the choice of a profile that ends the asking.
bool TAppSettings::AsksForPrinterProfile() const {
    return FFirstStart && !FPrinterProfileChosen && FPrinterProfile.isEmpty();
}

QString TAppSettings::DefaultWebSearchHost() {
    return QStringLiteral("https://www.google.com");
}

QString TAppSettings::DefaultMapTilesNormal() {
    return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
}

QString TAppSettings::DefaultMapTilesSatellite() {
    return SatelliteTiles;
}

QString TAppSettings::DefaultMapTilesHybrid() {
    // One value holds two tile addresses, parted by the blank that opens the second literal.
    // Without that blank they would run together into a single address.
    return SatelliteTiles + QStringLiteral(" https://server.arcgisonline.com/ArcGIS/rest/services/"
                                           "Reference/World_Boundaries_and_Places/MapServer/tile/"
                                           "{z}/{y}/{x}");
}

QString TAppSettings::DefaultMapTilesTerrain() {
    return QStringLiteral("https://tile.opentopomap.org/{z}/{x}/{y}.png");
}

QString TAppSettings::WebServiceURL() const {
    QString address = FURL;
    address.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    return QStringLiteral("http://") + address + QStringLiteral("/VelmoraWebServices.asmx?wsdl");
}

namespace {

// Guards the pointer that Instance() returns, so it must be held around each call of Instance().
// The settings object itself is not covered: its fields are read and changed without this lock.
std::mutex InstanceMutex;

std::unique_ptr<TAppSettings>& Instance() {
    static std::unique_ptr<TAppSettings> instance;
    return instance;
}

} // namespace

// Makes the instance on first use, with the system's folders and keychain, unless one was
// installed before. A new instance has not been loaded; that is left to the caller.
TAppSettings& AppSettings() {
    const std::lock_guard<std::mutex> lock(InstanceMutex);
    std::unique_ptr<TAppSettings>& instance = Instance();
    if (!instance)
        instance = std::make_unique<TAppSettings>(std::make_shared<TSystemFolders>(),
                                                  std::make_shared<TKeychainSecretStore>());
    return *instance;
}

TAppSettings& InstallAppSettings(std::unique_ptr<TAppSettings> settings) {
    // A null pointer is refused because AppSettings() would take it for "not made yet" and build
    // the system's instance instead.
    if (!settings)
        throw TException(QStringLiteral("No settings to install"));
    const std::lock_guard<std::mutex> lock(InstanceMutex);
    // The previous instance is destroyed here, so references obtained earlier from AppSettings()
    // or from this function no longer point to a live object. Install before other code keeps such
    // a reference.
    Instance() = std::move(settings);
    return *Instance();
}
