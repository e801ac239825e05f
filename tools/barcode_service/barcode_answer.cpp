/*
 * Turns one request target into a finished HTTP answer without touching a socket.
 * AnswerBarcodeRequest checks the path, then the code, then whether there is text, and only then
 * reads the sizes and draws, so the first of these to fail decides the status. BoxOf settles the
 * picture's size from the type's default and the query.
 */
#include "barcode_answer.h"

#include "printing/barcode_generator.h"

#include <QBuffer>
#include <QUrlQuery>

namespace {

constexpr int MaxPictureSide = 4000;

TBarcodeAnswer Text(int status, const QString& message) {
    return {status, "text/plain; charset=utf-8", message.toUtf8() + '\n'};
}

// A size parameter, or 0 when absent; throws for anything but a whole number in range.
int SizeParameter(const QUrlQuery& query, const QString& name) {
    if (!query.hasQueryItem(name))
        return 0;
    bool ok = false;
    const int value = query.queryItemValue(name).toInt(&ok);
    // An empty or unreadable number leaves ok false, so "width=" is refused rather than taken as
    // absent. As 0 is refused too, a returned 0 can only mean absent.
    if (!ok || value < 1 || value > MaxPictureSide)
        throw TBarcodeException(
            QStringLiteral("%1 must be a whole number from 1 to %2").arg(name).arg(MaxPictureSide));
    return value;
}

TBarcodeBox BoxOf(TPrintLabelBarcodeType type, const QString& text, const QUrlQuery& query) {
    const int width = SizeParameter(query, QStringLiteral("width"));
    const int height = SizeParameter(query, QStringLiteral("height"));
    TBarcodeBox box = type == TPrintLabelBarcodeType::QRCode ? BarcodeBoxFor(type, 0)
                                                             : SmallestBarcodeBox(type, text);
    // A given width goes into both members of the box, a given height into Size alone, and a side
    // left out keeps its default: width=300 on a QR code of 100 x 100 gives 300 x 100.
    if (width > 0)
        box = {QSize(width, box.Size.height()), width};
    if (height > 0)
        box.Size.setHeight(height);
    return box;
}

} // namespace

TBarcodeAnswer AnswerBarcodeRequest(const QByteArray& target) {
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = target.left(mark < 0 ? target.size() : mark);
    if (path != "/barcode.ashx")
        return Text(404, QStringLiteral("Not found."));
    // QUrlQuery decodes %XX as UTF-8 and leaves '+' as it is, as the client expects.
    const QUrlQuery query(QString::fromLatin1(mark < 0 ? QByteArray() : target.mid(mark + 1)));
    const QString text = query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    TPrintLabelBarcodeType type;
    if (code.compare(QLatin1String("Code128"), Qt::CaseInsensitive) == 0)
        type = TPrintLabelBarcodeType::Code128;
    else if (code.compare(QLatin1String("QRCode"), Qt::CaseInsensitive) == 0)
        type = TPrintLabelBarcodeType::QRCode;
    else
        return Text(400, QStringLiteral("Unknown code \"%1\"; Code128 or QRCode.").arg(code));
    // Tested after the code, so an unknown code gets 400 even without text. The sizes are not read
    // yet: empty data with width=0 still gets 204.
    if (text.isEmpty())
        return {204, {}, {}};
    try {
        const QImage picture = GenerateBarcode(type, text, BoxOf(type, text, query));
        TBarcodeAnswer answer{200, "image/png", {}};
        QBuffer buffer(&answer.Body);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            return Text(500, QStringLiteral("Cannot write the picture."));
        return answer;
    } catch (const TException& e) {
        return Text(400, e.Message());
    }
}
