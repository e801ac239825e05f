#pragma once

#include <QRgb>
#include <QString>

#include <functional>
#include <memory>

class TAsBarcodeScannerForm;
class TSoundPlayer;

// Opens the barcode scanner window; its look settings are shared by the whole process.
// UI thread only.
class TAsBarcodeScanner {
public:
    // Applied to each new window: the theme colour and the style (a Qt style sheet; empty:
    // none). The dark-theme values are kept for callers but not used by the window.
    static inline QRgb ThemeColor = 0xFF4682B4;
    static inline QString Style;
    static inline bool DarkTheme = false;
    static inline QRgb DarkThemeColor = 0;
    // The confirmation sound; none: "beep.mp3" from the user's documents folder (then the
    // built-in sounds) through QtMultimedia, made on the first scan.
    static inline std::shared_ptr<TSoundPlayer> SoundPlayer;

    // Opens a new scanner window that calls OnRead once with the text it reads, then closes
    // and destroys itself. Returns the window (owned by itself).
    static TAsBarcodeScannerForm* Scan(std::function<void(const QString&)> OnRead);

    // Makes the barcode buttons of the dialog toolkit's search boxes open the scanner.
    static void InstallInDialogs();
};
