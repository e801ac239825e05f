#include "barcode_decoder.h"

#include <ZXing/ReadBarcode.h>

namespace {

ZXing::DecodeHints ScannerHints() {
    using ZXing::BarcodeFormat;
    ZXing::DecodeHints hints;
    hints.setFormats(BarcodeFormat::Code128 | BarcodeFormat::Code39 | BarcodeFormat::Code93 |
                     BarcodeFormat::EAN8 | BarcodeFormat::EAN13 | BarcodeFormat::UPCA |
                     BarcodeFormat::UPCE | BarcodeFormat::ITF | BarcodeFormat::QRCode |
                     BarcodeFormat::DataMatrix);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    return hints;
}

} // namespace

TDecodedBarcode DecodeBarcode(const QImage& picture) {
    if (picture.isNull())
        return {};
    // The reader takes grey or 32-bit pixels as they are and works out the luminance itself.
    // Qt's own conversion to grey is not used: it goes through the colour space's shared
    // lookup tables, and decodes on a worker while the window converts pictures read
    // tables another conversion had just freed (the optimised build crashed on it).
    QImage pixels = picture;
    ZXing::ImageFormat format = ZXing::ImageFormat::BGRX;
    switch (picture.format()) {
    case QImage::Format_Grayscale8:
        format = ZXing::ImageFormat::Lum;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        pixels = picture.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (pixels.isNull())
        return {};
    try {
        const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(), format,
                                    int(pixels.bytesPerLine()));
        static const ZXing::DecodeHints hints = ScannerHints();
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return {};
        return {QString::fromLatin1(ZXing::ToString(result.format())),
                QString::fromStdString(result.text())};
    } catch (...) {
        // A reader failure on one frame is no more than a frame without a symbol.
        return {};
    }
}
