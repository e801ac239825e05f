#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <memory>

// Barcode kind of a label line; the ordinals are part of stored data and requests.
enum class TPrintLabelBarcodeType : quint8 { None = 0, Code128 = 1, QRCode = 2 };

// The code names of the barcode kinds, indexed by ordinal: "NONE", "Code128", "QRCode".
QString BarcodeTypeCodeName(TPrintLabelBarcodeType type);

enum class TTextAlign : quint8 { Center = 0, Leading = 1, Trailing = 2 };

// Font style bits: fsBold 0, fsItalic 1, fsUnderline 2, fsStrikeOut 3.
enum class TFontStyle : quint8 {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A barcode picture. Lines share it: a copied line shows the very same picture.
using TBarcodeImage = std::shared_ptr<const QImage>;

// One line of a label.
struct TPrintLabel {
    QString Text;
    qint32 FontSize = 20; // canvas pixels; the canvas clamps to 1..512
    TTextAlign Align = TTextAlign::Center;
    TFontStyles Style = TFontStyle::fsBold;
    TPrintLabelBarcodeType Barcode = TPrintLabelBarcodeType::None;
    TBarcodeImage BarcodeImage; // used only when Barcode is not None
};
