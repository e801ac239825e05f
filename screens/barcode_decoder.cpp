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
    // Luminance is what the binarizer reads; one conversion serves every source format.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    try {
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                    ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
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
