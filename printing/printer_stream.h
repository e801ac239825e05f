#pragma once

#include "printer_languages.h"
#include "printer_profile.h"

#include <QByteArray>
#include <QImage>

// How one copy of a label is turned into a printer stream.
struct TPrinterStreamOptions {
    // A value outside the three languages (a stray number in the settings) gives no stream.
    TPrinterLanguage Language = TPrinterLanguage::plEscPos;
    quint8 Direction = 0;
    bool DoubleLabel = false;
    // The print width in dots; a profile other than "Designed" gives its own (see
    // ForProfile).
    qint32 PrintWidth = 0;
    TPrinterProfile Profile = TPrinterProfile::Designed();
    bool Compact = false;

    // Options for `profile`: its print width and its compact switch.
    static TPrinterStreamOptions ForProfile(const TPrinterProfile& profile,
                                            TPrinterLanguage language, quint8 direction,
                                            bool doubleLabel, qint32 designedPrintWidth);
};

// The stream of one copy. "Designed" without Compact is BitmapToESCPOS, BitmapToTSPL or
// BitmapToCPCL byte for byte. Any other profile puts the raster at 0,0 with its media
// lines, and shrinks a bitmap wider than the print width to it (the whole-number
// enlargement would print nothing). Compact sends, in TSPL and CPCL, only the box around
// the printed dots at its place, and in ESC/POS feeds the paper (ESC J) over white bands;
// what is printed is the same as without it.
QByteArray EncodePrinterStream(const QImage& bitmap, const TPrinterStreamOptions& options);
