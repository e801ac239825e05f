#pragma once

#include "print_labels.h"

#include <QPointer>
#include <QString>
#include <functional>

class QObject;

using TOnBarcodesFinish = std::function<void()>;
// A request that failed or an answer that was no picture: the line's index and why.
using TOnBarcodeFailure = std::function<void(int index, const QString& message)>;

// Where the pictures of GetBarcodesOnline come from and who hears of failures.
struct TBarcodeImagesOptions {
    // Scheme and host of the barcode-image service ("https://barcodes.example.com"); empty:
    // pictures are made in-process, so labels print offline and no item data leaves the
    // device.
    QString ServiceAddress;
    // Answers arriving after its end are dropped; a list destroyed before OnFinish has run
    // should be tied to one.
    QPointer<QObject> Context;
    // Told of each failed line. A failure is not counted, so the batch never finishes; without
    // this the failure is silent.
    TOnBarcodeFailure OnFailure;
};

// Fetches the pictures of the label's barcode lines, all at once: TotalBarcodeCount is set
// to the number of barcode lines and InternalCount counts the answers that have arrived; a
// non-empty answer becomes the line's BarcodeImage, an empty one leaves the line without a
// picture. When every request has been answered, `onFinish` runs once. Returns at once; the
// pictures and `onFinish` arrive later on the calling thread, whose event loop must run. The
// list must outlive the batch. A label without barcode lines requests nothing and never
// finishes.
void GetBarcodesOnline(TPrintLabels& labels, const TBarcodeImagesOptions& options,
                       TOnBarcodesFinish onFinish = {});

// The request address of a barcode line: the service address followed by the path and query
// of its kind, its text as the data value. Throws "Argument out of range" for a line without
// barcode.
QString BarcodeRequestAddress(const QString& serviceAddress, const TPrintLabel& line);

// A text as the data value of a request: a blank is "%20", an apostrophe "%27", and every
// other character a query value cannot carry as itself is percent-encoded as UTF-8.
QString BarcodeDataValue(const QString& text);

// Takes one answer: a non-empty `body` is decoded into the picture of the line whose index
// is `streamName`. Throws "Argument out of range" for an index outside the list and
// TBarcodeException for a body that is no picture; the line is then left as it was.
void AttachBarcodePicture(TPrintLabels& labels, const QByteArray& body, const QString& streamName);
