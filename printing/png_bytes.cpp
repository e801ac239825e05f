/*
 * Encodes a picture as PNG through a buffer that writes straight into the returned byte array, and
 * turns a failed save into an exception.
 */
#include "png_bytes.h"

#include "base/exception.h"

#include <QBuffer>

QByteArray PngBytes(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw TException(QStringLiteral("Cannot write a picture of %1 x %2 pixels as PNG")
                             .arg(picture.width())
                             .arg(picture.height()));
    return png;
}
