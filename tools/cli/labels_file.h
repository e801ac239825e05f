#pragma once

#include "printing/print_labels.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Reads a label model written as JSON:
//   {"width":450,"height":350,"lines":[{"text":"…","fontSize":20,
//     "align":"Center|Leading|Trailing","style":["fsBold",…],
//     "barcode":"None|Code128|QRCode","barcodeImage":"path.png"}]}
// Members left out take the values of a new line. A relative picture path is read from
// `baseFolder`. Throws TException with a message that names what is wrong.
std::unique_ptr<TPrintLabels> ReadLabelsFile(const QByteArray& json, const QString& baseFolder);
