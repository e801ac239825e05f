#pragma once

#include "printer_languages.h"
#include "printer_profile.h"

#include <QByteArray>
#include <QImage>

// How one copy of a label is turned into a printer stream.
struct TPrinterStreamOptions {
    // A value outside the three languages (a stray number in the settings) gives no stream
    // and is refused by CheckPrintable.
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

// The label as the printer's dots, one pixel per dot, black where a dot prints: the bitmap
// shrunk to a profile's print width when wider, enlarged by the whole factor the print width
// gives, thresholded as the streams are. For a printer that takes pages as pictures.
QImage PrintedDots(const QImage& bitmap, const TPrinterStreamOptions& options);

// The print widths a label may be given, in dots. The bitmap is enlarged by print width div
// bitmap width, so a print width below the bitmap's width leaves nothing to print; TSPL and
// CPCL send whole bytes of 8 dots, so no label prints on fewer than 8; beyond the maximum
// the printer commands' sizes overflow.
constexpr qint32 MinPrintWidthDots = 8;
constexpr qint32 MaxPrintWidthDots = 65535;

// Throws TException, before anything is sent, when `options` would send `bitmap` as an
// empty job or a blank label: a language outside the three, a bitmap without pixels, or a
// print width that leaves no dot of the label (or asks for more dots than a printer takes).
// The message names the bad value and what is allowed.
void CheckPrintable(const QImage& bitmap, const TPrinterStreamOptions& options);
