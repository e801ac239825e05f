#pragma once

#include <QByteArray>

// The answer of the barcode service to one request target ("/barcode.ashx?data=…&code=…").
// data is the text, code "Code128" or "QRCode"; the optional width and height ask for a
// picture of that many pixels, else Code 128 comes at one pixel per module and QR at the
// 100 x 100 a label draws it in. An empty data value gets 204 and no body.
struct TBarcodeAnswer {
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
};

TBarcodeAnswer AnswerBarcodeRequest(const QByteArray& target);
