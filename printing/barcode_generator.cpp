/*
 * Draws Code 128 and QR symbols in black on white with whole-pixel modules. Encode has zint make a
 * raster of one pixel per module and copies it into TModules; DrawCode128 or DrawQr then enlarges
 * that to fit the box, and throws when not even one pixel per module fits. The box comes first,
 * from BarcodeBoxFor for a label line or from SmallestBarcodeBox when no size is given, and is
 * then passed to GenerateBarcode.
 */
#include "barcode_generator.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

// Quiet zones are counted per side, so a symbol needs twice this many extra modules across.
constexpr int Code128QuietModules = 10;
constexpr int QrQuietModules = 4;
constexpr int LabelMargin = 5; // the drawn box starts 5 pixels in, so its end is cut off
constexpr int Code128Height = 100;
constexpr int QrSize = 100;
constexpr int TextPixelSize = 14;
constexpr int TextGap = 2;
constexpr int QrEccLevelL = 1;
constexpr int EciUtf8 = 26;

// The dark modules of a symbol, one flag per module, row-major.
struct TModules {
    int Columns = 0;
    int Rows = 0;
    std::vector<bool> Dark;
    bool At(int row, int column) const {
        return Dark[std::size_t(row) * std::size_t(Columns) + std::size_t(column)];
    }
};

// ZBarcode_Delete frees the bitmap together with the symbol, so Encode must copy the modules out
// before it returns.
struct TSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

bool IsAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// zint draws one pixel per module at scale 0.5; reading that raster keeps us on its public
// interface instead of its packed module store.
TModules Encode(TPrintLabelBarcodeType type, const QString& text) {
    if (text.isEmpty())
        throw TBarcodeException(QStringLiteral("A barcode needs a text"));
    std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        throw TBarcodeException(QStringLiteral("Out of memory for a barcode"));
    // Tells zint that the input bytes are UTF-8, which is what toUtf8 below delivers.
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 0.5f;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    if (type == TPrintLabelBarcodeType::Code128) {
        symbol->symbology = BARCODE_CODE128;
        symbol->height = 1;
    } else if (type == TPrintLabelBarcodeType::QRCode) {
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = QrEccLevelL;
        // The ECI marker names the character set and takes room in the symbol; ASCII text reads
        // the same without it.
        if (!IsAscii(text))
            symbol->eci = EciUtf8;
    } else {
        throw TBarcodeException(QStringLiteral("Not a barcode kind"));
    }
    const QByteArray utf8 = text.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()),
        0);
    // Codes below ZINT_ERROR are warnings: the symbol was still made and is used.
    if (status >= ZINT_ERROR)
        throw TBarcodeException(
            QStringLiteral("Cannot make a %1 barcode of \"%2\": %3")
                .arg(BarcodeTypeCodeName(type), text, QString::fromLatin1(symbol->errtxt)));
    TModules modules;
    modules.Columns = symbol->bitmap_width;
    // Bars are the same along their whole height, so the first raster row is enough for Code 128.
    modules.Rows = type == TPrintLabelBarcodeType::Code128 ? 1 : symbol->bitmap_height;
    // The copy below relies on one pixel per module. Should zint draw at another scale, the raster
    // would be misread, so it is compared with zint's own module counts first.
    if (modules.Columns != symbol->width ||
        (type == TPrintLabelBarcodeType::QRCode && modules.Rows != symbol->rows))
        throw TBarcodeException(QStringLiteral("The barcode library drew modules of an "
                                               "unexpected size"));
    modules.Dark.resize(std::size_t(modules.Columns) * std::size_t(modules.Rows));
    const unsigned char* bitmap = symbol->bitmap;
    // The bitmap holds three bytes per pixel with no padding between rows, and the first byte is
    // enough to tell dark from light. With 21 columns, row 2, column 3 starts at byte (2 * 21 + 3)
    // * 3 = 135.
    for (int row = 0; row < modules.Rows; ++row)
        for (int column = 0; column < modules.Columns; ++column)
            modules.Dark[std::size_t(row) * std::size_t(modules.Columns) + std::size_t(column)] =
                bitmap[(std::size_t(row) * std::size_t(modules.Columns) + std::size_t(column)) *
                       3] < 0x80;
    return modules;
}

QImage WhiteCanvas(QSize size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        throw TBarcodeException(QStringLiteral("No room for a barcode picture of %1 x %2")
                                    .arg(size.width())
                                    .arg(size.height()));
    canvas.fill(Qt::white);
    return canvas;
}

// The text under the bars, as large as fits up to the usual size.
QFont TextFont(const QString& text, int width) {
    QFont font = QGuiApplication::font();
    // Tries 14 pixels down to 7. If the text is still too wide at 7, that size is kept.
    for (int size = TextPixelSize; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

QImage DrawCode128(const QString& text, const TBarcodeBox& box) {
    const TModules modules = Encode(TPrintLabelBarcodeType::Code128, text);
    const int shown = std::min(box.ShownWidth, box.Size.width());
    // Division rounds down to whole pixels. With 395 pixels shown and a symbol of 101 modules, 395
    // / (101 + 20) = 3; the bars take 303 pixels and start at (395 - 303) / 2 = 46, more than the
    // 30 that ten modules need.
    const int moduleWidth = shown / (modules.Columns + 2 * Code128QuietModules);
    if (moduleWidth < 1)
        throw TBarcodeException(
            QStringLiteral("The text \"%1\" is too long for a Code 128 barcode %2 pixels wide")
                .arg(text)
                .arg(shown));
    const QFont font = TextFont(text, shown);
    const int textHeight = QFontMetrics(font).height();
    const int barHeight = box.Size.height() - textHeight - TextGap;
    // The text may not push the bars below half the box: in a height of 100, a text 17 high leaves
    // 81 for the bars, while one of 49 would be refused.
    if (barHeight < box.Size.height() / 2)
        throw TBarcodeException(QStringLiteral("A Code 128 barcode needs more height than %1 "
                                               "pixels")
                                    .arg(box.Size.height()));
    QImage canvas = WhiteCanvas(box.Size);
    const int left = (shown - modules.Columns * moduleWidth) / 2;
    QPainter painter(&canvas);
    for (int column = 0; column < modules.Columns; ++column)
        if (modules.At(0, column))
            painter.fillRect(left + column * moduleWidth, 0, moduleWidth, barHeight, Qt::black);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, barHeight + TextGap, shown, textHeight),
                     Qt::AlignHCenter | Qt::AlignTop, text);
    return canvas;
}

QImage DrawQr(const QString& text, const TBarcodeBox& box) {
    const TModules modules = Encode(TPrintLabelBarcodeType::QRCode, text);
    // The symbol is square, so the tightest of the three limits decides. In a 100 x 100 box, 21
    // modules get 100 / (21 + 8) = 3 pixels each, 63 in all, with 18 to the left and above.
    const int side = std::min({box.ShownWidth, box.Size.width(), box.Size.height()});
    const int moduleSize = side / (modules.Columns + 2 * QrQuietModules);
    if (moduleSize < 1)
        throw TBarcodeException(
            QStringLiteral("The text \"%1\" is too long for a QR code of %2 x %2 pixels")
                .arg(text.left(40) + (text.size() > 40 ? QStringLiteral("…") : QString()))
                .arg(side));
    QImage canvas = WhiteCanvas(box.Size);
    const int symbolSide = modules.Columns * moduleSize;
    // ShownWidth limits only the width, so the symbol is centred across the shown part but down
    // the full height.
    const int left = (std::min(box.ShownWidth, box.Size.width()) - symbolSide) / 2;
    const int top = (box.Size.height() - symbolSide) / 2;
    QPainter painter(&canvas);
    for (int row = 0; row < modules.Rows; ++row)
        for (int column = 0; column < modules.Columns; ++column)
            if (modules.At(row, column))
                painter.fillRect(left + column * moduleSize, top + row * moduleSize, moduleSize,
                                 moduleSize, Qt::black);
    return canvas;
}

} // namespace

// A label 400 pixels wide gives Code 128 a 400 x 100 canvas with 395 shown. The QR box is the same
// for any label width, so a narrow label is refused only for Code 128.
TBarcodeBox BarcodeBoxFor(TPrintLabelBarcodeType type, qint32 labelWidth) {
    switch (type) {
    case TPrintLabelBarcodeType::Code128:
        if (labelWidth <= LabelMargin)
            throw TBarcodeException(
                QStringLiteral("A label %1 pixels wide has no room for a barcode").arg(labelWidth));
        return {QSize(labelWidth, Code128Height), labelWidth - LabelMargin};
    case TPrintLabelBarcodeType::QRCode:
        return {QSize(QrSize, QrSize), QrSize};
    case TPrintLabelBarcodeType::None:
        break;
    }
    throw TBarcodeException(QStringLiteral("Not a barcode kind"));
}

TBarcodeBox SmallestBarcodeBox(TPrintLabelBarcodeType type, const QString& text) {
    const TModules modules = Encode(type, text);
    if (type == TPrintLabelBarcodeType::QRCode) {
        // Makes the module size in DrawQr come out as exactly 1: 21 modules give a side of 29, and
        // 29 / 29 = 1.
        const int side = modules.Columns + 2 * QrQuietModules;
        return {QSize(side, side), side};
    }
    // Only Code 128 gets here, since Encode has already thrown for a type that is no barcode.
    const int width = modules.Columns + 2 * Code128QuietModules;
    return {QSize(width, Code128Height), width};
}

QImage GenerateBarcode(TPrintLabelBarcodeType type, const QString& text, const TBarcodeBox& box) {
    // QSize::isEmpty also covers negative sides, so the drawing functions can count on at least
    // one pixel each way.
    if (box.Size.isEmpty() || box.ShownWidth < 1)
        throw TBarcodeException(QStringLiteral("A barcode picture needs a size"));
    if (type == TPrintLabelBarcodeType::Code128)
        return DrawCode128(text, box);
    if (type == TPrintLabelBarcodeType::QRCode)
        return DrawQr(text, box);
    throw TBarcodeException(QStringLiteral("Not a barcode kind"));
}
