#include "barcode_images.h"

#include "barcode_generator.h"
#include "memory_download.h"

#include "base/guarded_call.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QObject>

namespace {

const char* const Code128Query =
    "/barcode.ashx?data=%1&code=%2&translate-esc=true&eclevel=L&dmsize=Default&download=true";
const char* const QrQuery = "/barcode.ashx?data=%1&code=%2&eclevel=L&download=true";
const char* const PictureContentType = "image/jpg";

bool IsBarcodeLine(const TPrintLabel& line) {
    return line.Barcode == TPrintLabelBarcodeType::Code128 ||
           line.Barcode == TPrintLabelBarcodeType::QRCode;
}

// Characters a query value carries as themselves. '&', '+', '#', '%' and the apostrophe are
// left out: they would end the value, turn into a blank or start an escape on the way.
bool IsPlainInValue(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$()*,;=:@/?").contains(c);
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw TBarcodeException(QStringLiteral("Cannot write a barcode picture as PNG"));
    return bytes;
}

// One call of GetBarcodesOnline. It lives until every request has ended, answered or not,
// and takes the network manager with it.
class TBarcodeBatch : public QObject {
public:
    TBarcodeBatch(TPrintLabels& labels, const TBarcodeImagesOptions& options,
                  TOnBarcodesFinish onFinish)
        : QObject(options.Context.data()), FLabels(labels), FOptions(options),
          FOnFinish(std::move(onFinish)) {}

    void Start() {
        std::vector<int> indexes;
        for (int i = 0; i < FLabels.Count(); ++i)
            if (IsBarcodeLine(FLabels.GetPrintLabelByIndex(i)))
                indexes.push_back(i);
        FLabels.StartBarcodeCount(qint32(indexes.size()));
        FOutstanding = int(indexes.size());
        if (indexes.empty()) {
            deleteLater();
            return;
        }
        for (const int index : indexes) {
            if (FOptions.ServiceAddress.isEmpty())
                Generate(index);
            else
                Request(index);
        }
    }

private:
    void Request(int index) {
        if (!FManager)
            FManager = new QNetworkAccessManager(this);
        const QString streamName = QString::number(index);
        TMemoryDownloadRequest request;
        request.ContentType = PictureContentType;
        try {
            request.Url = QUrl(
                BarcodeRequestAddress(FOptions.ServiceAddress, FLabels.GetPrintLabelByIndex(index)),
                QUrl::StrictMode);
        } catch (const std::exception& e) {
            Later([this, index, message = QString::fromUtf8(e.what())] { Failed(index, message); });
            return;
        }
        if (!request.Url.isValid()) {
            Later([this, index] {
                Failed(index, QStringLiteral("Not a barcode service address: %1")
                                  .arg(FOptions.ServiceAddress));
            });
            return;
        }
        DownloadToMemory(
            *FManager, request, this,
            [this, streamName](const QByteArray& body) { Completed(body, streamName); },
            [this, index](const QString& message) { Failed(index, message); });
    }

    // The picture is made on a later turn of the event loop, so the call returns at once and
    // the answers arrive as they would from the service.
    void Generate(int index) {
        Later([this, index] {
            QByteArray body;
            try {
                const TPrintLabel& line = FLabels.GetPrintLabelByIndex(index);
                // A line without text gets the service's empty answer: no picture, counted.
                if (!line.Text.isEmpty())
                    body = Png(GenerateBarcode(line.Barcode, line.Text,
                                               BarcodeBoxFor(line.Barcode, FLabels.Width())));
            } catch (const std::exception& e) {
                Failed(index, QString::fromUtf8(e.what()));
                return;
            }
            Completed(body, QString::number(index));
        });
    }

    template <typename TWork> void Later(TWork work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    }

    void Completed(const QByteArray& body, const QString& streamName) {
        try {
            AttachBarcodePicture(FLabels, body, streamName);
        } catch (const std::exception& e) {
            Failed(streamName.toInt(), QString::fromUtf8(e.what()));
            return;
        }
        const bool finished = FLabels.CountBarcodeAnswer();
        const TOnBarcodesFinish onFinish = finished ? FOnFinish : TOnBarcodesFinish();
        Ended();
        if (onFinish) {
            // Nothing may escape into the event loop.
            try {
                onFinish();
            } catch (const std::exception& e) {
                Report(-1, QString::fromUtf8(e.what()));
            }
        }
    }

    void Failed(int index, const QString& message) {
        Report(index, message);
        Ended();
    }

    void Report(int index, const QString& message) {
        if (!FOptions.OnFailure)
            return;
        // A failure while reporting a failure has nowhere left to go.
        CallDroppingErrors([&] { FOptions.OnFailure(index, message); });
    }

    void Ended() {
        if (--FOutstanding == 0)
            deleteLater();
    }

    TPrintLabels& FLabels;
    TBarcodeImagesOptions FOptions;
    TOnBarcodesFinish FOnFinish;
    QNetworkAccessManager* FManager = nullptr; // child, made for the first request
    int FOutstanding = 0;
};

} // namespace

void GetBarcodesOnline(TPrintLabels& labels, const TBarcodeImagesOptions& options,
                       TOnBarcodesFinish onFinish) {
    // Owned by the context when there is one, else by itself until its last request ends.
    auto* batch = new TBarcodeBatch(labels, options, std::move(onFinish));
    batch->Start();
}

QString BarcodeRequestAddress(const QString& serviceAddress, const TPrintLabel& line) {
    const char* query = nullptr;
    if (line.Barcode == TPrintLabelBarcodeType::Code128)
        query = Code128Query;
    else if (line.Barcode == TPrintLabelBarcodeType::QRCode)
        query = QrQuery;
    else
        throw TException(QStringLiteral("Argument out of range"));
    return serviceAddress + QString::fromLatin1(query).arg(BarcodeDataValue(line.Text),
                                                           BarcodeTypeCodeName(line.Barcode));
}

QString BarcodeDataValue(const QString& text) {
    QString value;
    const QByteArray utf8 = text.toUtf8();
    value.reserve(utf8.size());
    for (const char c : utf8) {
        if (IsPlainInValue(c))
            value += QLatin1Char(c);
        else
            value += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return value;
}

void AttachBarcodePicture(TPrintLabels& labels, const QByteArray& body, const QString& streamName) {
    if (body.isEmpty())
        return;
    bool isNumber = false;
    const int index = streamName.toInt(&isNumber);
    TPrintLabel& line = labels.GetPrintLabelByIndex(isNumber ? index : -1);
    const QImage decoded = QImage::fromData(body);
    if (decoded.isNull())
        throw TBarcodeException(
            QStringLiteral("The barcode picture of line %1 cannot be read").arg(streamName));
    // Passing the picture through PNG leaves it in a form every later step reads alike,
    // whatever the service sent.
    QImage picture = QImage::fromData(Png(decoded), "PNG");
    if (picture.isNull())
        throw TBarcodeException(
            QStringLiteral("The barcode picture of line %1 cannot be read").arg(streamName));
    line.BarcodeImage = std::make_shared<const QImage>(std::move(picture));
}
