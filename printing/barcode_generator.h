#pragma once

#include "base/exception.h"
#include "print_label.h"

#include <QImage>
#include <QSize>

// Raised when a barcode picture cannot be made: text the symbology cannot hold, or a
// symbol that does not fit its box with whole-pixel modules and quiet zones.
class TBarcodeException : public TException {
public:
    using TException::TException;
};

// The box a label line's picture is drawn into: label width x 100 for Code 128 (of which
// the canvas shows the first width - 5 pixels, the box starting at x = 5), 100 x 100 for QR.
struct TBarcodeBox {
    QSize Size;
    int ShownWidth = 0;
};
TBarcodeBox BarcodeBoxFor(TPrintLabelBarcodeType type, qint32 labelWidth);

// The smallest exact picture of a Code 128 symbol (one pixel per module, quiet zones,
// the text below) or a QR code (one pixel per module, quiet zone of four): for pictures
// whose drawn size is not known in advance.
TBarcodeBox SmallestBarcodeBox(TPrintLabelBarcodeType type, const QString& text);

// A picture of `text` exactly box.Size in size, black on opaque white: modules of whole
// pixels, centred on the shown part of the box with quiet zones (ten modules for Code 128,
// four for QR). Code 128 carries its text below the bars; QR uses level L, and text beyond
// ASCII is encoded as UTF-8 under ECI 26. Throws TBarcodeException. Needs a
// QGuiApplication for the Code 128 text.
QImage GenerateBarcode(TPrintLabelBarcodeType type, const QString& text, const TBarcodeBox& box);
