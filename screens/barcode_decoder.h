#pragma once

#include <QImage>
#include <QString>

// What one decode found: the symbology's name as zxing-cpp spells it ("Code128",
// "EAN-13", "QRCode", ...) and the text; both empty when nothing was found.
struct TDecodedBarcode {
    QString Format;
    QString Text;
    bool Found() const { return !Format.isEmpty(); }
};

// Reads one barcode of the kinds the scanner knows (Code 128, Code 39, Code 93, EAN-8,
// EAN-13, UPC-A, UPC-E, ITF, QR Code, Data Matrix) from a picture of any format. Only
// zxing-cpp's single-result reader is used: the packaged multi-result one aborts the
// process on some ordinary Code 128 pictures. Nothing found, a null picture or a reader
// failure give an empty result; never throws. Safe on any thread.
TDecodedBarcode DecodeBarcode(const QImage& picture);
