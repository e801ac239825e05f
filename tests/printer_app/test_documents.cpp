/*
 * Draws pages with a Code 128 symbol in memory and writes them as raster documents through
 * libcups. PageSize and WriteRaster both take their numbers from InitHeader, so a page drawn at
 * PageSize for some media and dpi has exactly the size WriteRaster demands for the same pair.
 * BarcodePage and ReceiptPage place the picture that Symbol makes; Thresholded turns a page into
 * the black and white picture a print is compared with.
 */
#include "test_documents.h"

#include <QFile>
#include <QPainter>
#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <zint.h>

namespace {

// A media name libcups cannot resolve gives a null size: the header is then left unfilled, so
// callers must not read it after false.
bool InitHeader(cups_page_header2_t& header, const QString& media, int dpi) {
    pwg_media_t* size = pwgMediaForPWG(media.toUtf8().constData());
    return size &&
           cupsRasterInitPWGHeader(&header, size, "sgray_8", dpi, dpi, "one-sided", nullptr);
}

QImage Symbol(const QByteArray& text) {
    // Deleting the symbol frees its bitmap too, and a QImage built on that memory does not own it.
    // That is why the picture is copied before this pointer goes out of scope.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->scale = 1.0f;
    symbol->height = 30;
    // Codes below ZINT_ERROR are warnings and leave a usable bitmap. On an error the null image
    // draws nothing, so the page simply has no barcode.
    if (ZBarcode_Encode_and_Buffer(symbol.get(),
                                   reinterpret_cast<const unsigned char*>(text.constData()),
                                   int(text.size()), 0) >= ZINT_ERROR)
        return {};
    // zint's rows are packed, not 4-byte aligned.
    return QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                  qsizetype(symbol->bitmap_width) * 3, QImage::Format_RGB888)
        .copy();
}

} // namespace

// An unknown media name gives an invalid QSize. Fractions of a dot are cut off: 50 x 25 mm at 203
// dpi is 399.6 x 199.8 dots and becomes 399 x 199.
QSize PageSize(const QString& media, int dpi) {
    cups_page_header2_t header;
    if (!InitHeader(header, media, dpi))
        return {};
    return QSize(int(header.cupsWidth), int(header.cupsHeight));
}

QImage BarcodePage(QSize size, const QByteArray& text) {
    QImage page(size, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    const QImage symbol = Symbol(text);
    QPainter painter(&page);
    painter.drawImage((size.width() - symbol.width()) / 2, (size.height() - symbol.height()) / 2,
                      symbol);
    painter.setPen(QPen(Qt::black, 3));
    // An outline's right edge is drawn at x + width: on a page 399 wide that is 6 + 386 = column
    // 392, which leaves 6 columns beyond it, as many as lie left of column 6.
    painter.drawRect(QRect(6, 6, size.width() - 13, size.height() - 13));
    // Light grey prints nothing.
    painter.fillRect(QRect(12, 12, 20, 20), QColor(200, 200, 200));
    return page;
}

QImage ReceiptPage(QSize size, const QByteArray& text) {
    QImage page(size, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    const QImage symbol = Symbol(text);
    QPainter painter(&page);
    painter.drawImage((size.width() - symbol.width()) / 2, 30, symbol);
    return page;
}

bool WriteRaster(const QList<QImage>& pages, const QString& media, int dpi, bool apple,
                 const QString& path) {
    cups_page_header2_t header;
    if (!InitHeader(header, media, dpi))
        return false;
    // One header serves every page, so it carries the total before the first page is written.
    header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = unsigned(pages.size());
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    cups_raster_t* raster =
        cupsRasterOpen(fd, apple ? CUPS_RASTER_WRITE_APPLE : CUPS_RASTER_WRITE_PWG);
    // Once this is false, the && chains below skip all further raster calls, including those on a
    // null stream, while the closing at the end still happens.
    bool written = raster != nullptr;
    for (const QImage& page : pages) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        // Each scan line is handed over as cupsBytesPerLine bytes, one per pixel, so a narrower
        // page would be read past its end.
        written = written && grey.size() == QSize(int(header.cupsWidth), int(header.cupsHeight)) &&
                  cupsRasterWriteHeader2(raster, &header);
        for (int y = 0; written && y < grey.height(); ++y)
            written = cupsRasterWritePixels(raster, const_cast<uchar*>(grey.constScanLine(y)),
                                            header.cupsBytesPerLine) == header.cupsBytesPerLine;
    }
    // The raster stream works on fd but does not close it, so the stream goes first and the
    // descriptor after it.
    if (raster)
        cupsRasterClose(raster);
    close(fd);
    return written;
}

QImage Thresholded(const QImage& page) {
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Stays 8 bits a pixel so that callers can scan it bytewise for 0 and 255. Level 126 becomes
    // 0, level 127 becomes 255.
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            out.scanLine(y)[x] = grey.constScanLine(y)[x] < 127 ? 0 : 255;
    return out;
}
