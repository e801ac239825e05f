#pragma once

// Two independent readers as test oracles: zxing-cpp in-process and zbar's zbarimg as a
// process. Only the single-result ReadBarcode of zxing-cpp is used: the multi-result one
// aborts on some ordinary Code 128 images in the packaged build.

#include "printing/print_label.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>

inline QString ReadWithZxing(const QImage& image, TPrintLabelBarcodeType type) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(type == TPrintLabelBarcodeType::QRCode ? ZXing::BarcodeFormat::QRCode
                                                            : ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QStringLiteral("<unread>");
    return QString::fromStdString(result.text());
}

// The text zbarimg reads from the image, "<unread>" when it finds none.
inline QString ReadWithZbar(const QImage& image) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("label.png"));
    if (!image.save(file, "PNG"))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<zbarimg did not finish>");
    if (zbar.exitCode() != 0)
        return QStringLiteral("<unread>");
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
