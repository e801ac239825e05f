#pragma once

#include "password_vault.h"

#include <QRgb>
#include <QString>
#include <functional>
#include <memory>

class TFolders;
class TSecretStore;

// Every setting of the application, kept in "Stikora.ini" (section "Config") in the
// user's documents folder. Setters only store: nothing is checked or saved until Save.
class TAppSettings {
public:
    // `folders` says where the settings file and the device key live; `secretStore` is
    // the keyring for the password (none: the device key only).
    TAppSettings(std::shared_ptr<const TFolders> folders,
                 std::shared_ptr<TSecretStore> secretStore);

    // Sets Filename and reads the file; a missing or unreadable file, a missing key or a
    // number that does not parse gives the default; DarkTheme's default is the platform's
    // dark-mode answer.
    void Load();
    // Writes every setting to Filename, keeping the file's other lines. Throws TException
    // when the file cannot be written or the password cannot be protected.
    void Save();

    // The back office's service description address.
    QString WebServiceURL() const;

    // Opens the settings dialog and returns at once. On Save the entered values are
    // taken, the file is saved and OnAccept(true) runs; Cancel changes nothing and does
    // not call it. Defined by the settings dialog library (stikora_settings_dialog).
    void Show(std::function<void(bool)> OnAccept = {});

    const TFolders& Folders() const { return *FFolders; }
    // Why the stored password could not be recovered at the last Load, if it could not.
    const QString& PasswordError() const { return FPasswordError; }

    const QString& Filename() const { return FFilename; }
    void SetFilename(const QString& value) { FFilename = value; }
    qint32 FontSize() const { return FFontSize; }
    void SetFontSize(qint32 value) { FFontSize = value; }
    QRgb ThemeColor() const { return FThemeColor; }
    void SetThemeColor(QRgb value) { FThemeColor = value; }
    bool DarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool value) { FDarkTheme = value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    const QString& Username() const { return FUsername; }
    void SetUsername(const QString& value) { FUsername = value; }
    const QString& URL() const { return FURL; }
    void SetURL(const QString& value) { FURL = value; }
    qint32 SelectedPrinter() const { return FSelectedPrinter; }
    void SetSelectedPrinter(qint32 value) { FSelectedPrinter = value; }
    const QString& StoredProcedureName() const { return FStoredProcedureName; }
    void SetStoredProcedureName(const QString& value) { FStoredProcedureName = value; }
    const QString& StoredProcedureParamName() const { return FStoredProcedureParamName; }
    void SetStoredProcedureParamName(const QString& value) { FStoredProcedureParamName = value; }
    const QString& SearchItemDisplayField() const { return FSearchItemDisplayField; }
    void SetSearchItemDisplayField(const QString& value) { FSearchItemDisplayField = value; }
    bool PrintDoubleLabel() const { return FPrintDoubleLabel; }
    void SetPrintDoubleLabel(bool value) { FPrintDoubleLabel = value; }
    qint32 FeedLines() const { return FFeedLines; }
    void SetFeedLines(qint32 value) { FFeedLines = value; }
    qint32 PrintCommandType() const { return FPrintCommandType; }
    void SetPrintCommandType(qint32 value) { FPrintCommandType = value; }
    qint32 PrintDirection() const { return FPrintDirection; }
    void SetPrintDirection(qint32 value) { FPrintDirection = value; }
    bool Autoprint() const { return FAutoprint; }
    void SetAutoprint(bool value) { FAutoprint = value; }
    qint32 PrintMultiplier() const { return FPrintMultiplier; }
    void SetPrintMultiplier(qint32 value) { FPrintMultiplier = value; }
    bool PrintMultiplierAuto() const { return FPrintMultiplierAuto; }
    void SetPrintMultiplierAuto(bool value) { FPrintMultiplierAuto = value; }
    // The print width handed to the encoders for a bitmap this wide: the bitmap's own width
    // when the multiplier is automatic, else the multiplier.
    qint32 PrintWidthFor(qint32 bitmapWidth) const {
        return FPrintMultiplierAuto ? bitmapWidth : FPrintMultiplier;
    }
    // Printers beyond the paired Bluetooth ones: "name|uri" entries separated by ";",
    // uri tcp://host:port or serial:///dev/ttyUSB0.
    const QString& NetworkPrinters() const { return FNetworkPrinters; }
    void SetNetworkPrinters(const QString& value) { FNetworkPrinters = value; }
    // Base address of a barcode-picture service; empty: pictures are made on the device.
    const QString& BarcodeService() const { return FBarcodeService; }
    void SetBarcodeService(const QString& value) { FBarcodeService = value; }
    // The printer profile: a preset's key or a "custom:..." text; empty for the designed
    // streams. The printing layer reads it (TPrinterProfile::Parse).
    const QString& PrinterProfile() const { return FPrinterProfile; }
    void SetPrinterProfile(const QString& value) { FPrinterProfile = value; }
    // A first start (no settings file when loaded) and no profile chosen since: the
    // settings dialog asks for one, so that a new user's labels come out the printer's
    // size. A file that names no profile keeps the designed streams.
    bool AsksForPrinterProfile() const;
    // Read from the file or answered in the dialog: the profile is then written even when
    // it is the designed streams' empty one.
    bool PrinterProfileChosen() const { return FPrinterProfileChosen; }
    void SetPrinterProfileChosen(bool value) { FPrinterProfileChosen = value; }
    // Scheme, host and optional port of the web search engine the picture searches ask.
    const QString& WebSearchHost() const { return FWebSearchHost; }
    void SetWebSearchHost(const QString& value) { FWebSearchHost = value; }
    // The map's tile addresses, one per map type ({z}, {x}, {y} stand for the tile);
    // several addresses separated by blanks are layers drawn one over the other.
    const QString& MapTilesNormal() const { return FMapTilesNormal; }
    void SetMapTilesNormal(const QString& value) { FMapTilesNormal = value; }
    const QString& MapTilesSatellite() const { return FMapTilesSatellite; }
    void SetMapTilesSatellite(const QString& value) { FMapTilesSatellite = value; }
    const QString& MapTilesHybrid() const { return FMapTilesHybrid; }
    void SetMapTilesHybrid(const QString& value) { FMapTilesHybrid = value; }
    const QString& MapTilesTerrain() const { return FMapTilesTerrain; }
    void SetMapTilesTerrain(const QString& value) { FMapTilesTerrain = value; }
    static QString DefaultWebSearchHost();
    static QString DefaultMapTilesNormal();
    static QString DefaultMapTilesSatellite();
    static QString DefaultMapTilesHybrid();
    static QString DefaultMapTilesTerrain();

private:
    std::shared_ptr<const TFolders> FFolders;
    TPasswordVault FVault;
    QString FPasswordError;

    QString FFilename;
    qint32 FFontSize = 11;
    QRgb FThemeColor = 0xFF4682B4;
    bool FDarkTheme = false;
    QString FPassword;
    QString FUsername;
    QString FURL;
    qint32 FSelectedPrinter = -1;
    QString FStoredProcedureName = QStringLiteral("GetItems");
    QString FStoredProcedureParamName = QStringLiteral("Search");
    QString FSearchItemDisplayField = QStringLiteral("No,Description");
    bool FPrintDoubleLabel = false;
    qint32 FFeedLines = 0;
    qint32 FPrintCommandType = 0;
    qint32 FPrintDirection = 0;
    bool FAutoprint = false;
    qint32 FPrintMultiplier = 570;
    bool FPrintMultiplierAuto = false;
    QString FNetworkPrinters;
    QString FBarcodeService;
    QString FPrinterProfile;
    bool FPrinterProfileChosen = false;
    bool FFirstStart = false;
    QString FWebSearchHost = DefaultWebSearchHost();
    QString FMapTilesNormal = DefaultMapTilesNormal();
    QString FMapTilesSatellite = DefaultMapTilesSatellite();
    QString FMapTilesHybrid = DefaultMapTilesHybrid();
    QString FMapTilesTerrain = DefaultMapTilesTerrain();
};

// The application's settings: created on first use over the platform's folders and the
// desktop keyring (not loaded: start-up calls Load).
TAppSettings& AppSettings();
// Replaces the application's settings, e.g. with one over other folders; returns it.
TAppSettings& InstallAppSettings(std::unique_ptr<TAppSettings> settings);
