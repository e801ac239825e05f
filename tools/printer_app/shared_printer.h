#pragma once

#include "printing/printer_link.h"
#include "printing/printer_profile.h"
#include "printing/printer_stream.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class TAppSettings;
class TBluetoothManager;

// A paper size a shared printer offers, as IPP names it (a PWG self-describing name).
struct TMediaSize {
    QByteArray PwgName; // "om_label-50x25_50x25mm"
    int WidthMm = 0;
    int LengthMm = 0;
    // The printable width in mm: a receipt roll prints narrower than it is, centred.
    int PrintableWidthMm = 0;
    bool Continuous = false;
};

// One of Stikora's printers as the printer application shares it: where it is, how its
// labels are encoded (the window's language, direction, double label and profile) and what
// paper it offers.
struct TSharedPrinter {
    TPrinterChoice Printer;
    TPrinterLanguage Language = TPrinterLanguage::plEscPos;
    quint8 Direction = 0;
    bool DoubleLabel = false;
    TPrinterProfile Profile = TPrinterProfile::Designed();
    // The "Designed" profile's print width: 0 for the picture's own width (the automatic
    // multiplier), else the multiplier of the settings.
    qint32 DesignedPrintWidth = 0;
    // The printer's own size first: it is the default.
    QList<TMediaSize> Media;

    int Dpi() const;
    // The options the window would use for a label picture this wide.
    TPrinterStreamOptions OptionsFor(int pictureWidth) const;
};

// What resolution a profile prints at, as printers are sold: 8 dots/mm is 203 dpi and
// 12 dots/mm is 300 dpi; "Designed" prints at 203 dpi.
int NominalDpi(int dotsPerMm);

// The paper sizes of the profile presets, each once, `own`'s first ("Designed": the
// 50 x 25 mm label's). A continuous roll is
// offered as a piece as long as it is wide twice over; what a page leaves white at its end
// is not fed.
QList<TMediaSize> MediaSizesFor(const TPrinterProfile& own);

// The printers the settings know: the paired Bluetooth ones, then the network printers
// (tcp:// and serial:// only; other kinds are reached some other way), with the language
// and profile of the settings. Throws for a profile the settings name but that does not
// exist. Two printers of one name get " 2", " 3", ... so each has an address of its own.
QList<TSharedPrinter> SharedPrinters(const TAppSettings& settings, TBluetoothManager& bluetooth);
