/*
 * Builds a 1-bit picture from raster lines, with index 1 as ink, and cuts labels out of it. The
 * constructor checks the size and starts with a white page, SetLine converts one line according to
 * the page's layout, and Label copies out a strip, if asked without its blank end. Lines that are
 * never set stay white. Pixels are packed eight to a byte with the leftmost in the highest bit,
 * and the bit masks here depend on that.
 */
#include "label_page.h"

#include "base/exception.h"
#include "printing/grey_level.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Whether each of the 256 levels is printed: the encoders' own rule on the grey level.
const std::array<bool, 256>& InkOfGrey() {
    static const std::array<bool, 256> ink = [] {
        std::array<bool, 256> table{};
        for (int level = 0; level < 256; ++level)
            table[std::size_t(level)] =
                GreyLevel(quint8(level), quint8(level), quint8(level)) < 127;
        return table;
    }();
    return ink;
}

bool RowBlank(const QImage& picture, int y, int left, int width) {
    const uchar* bits = picture.constScanLine(y);
    for (int x = left; x < left + width; ++x)
        if (bits[x / 8] & (0x80 >> (x % 8)))
            return false;
    return true;
}

} // namespace

TLabelPage::TLabelPage(int width, int height, TLayout layout) : FLayout(layout) {
    if (width <= 0 || height <= 0)
        throw TException(
            QStringLiteral("A page of %1 x %2 pixels has nothing to print").arg(width).arg(height));
    // The size comes from the client's raster header: no label is this large.
    if (width > MaxDots || height > MaxDots)
        throw TException(QStringLiteral("A page of %1 x %2 pixels is larger than any label "
                                        "(%3 x %3 at most)")
                             .arg(width)
                             .arg(height)
                             .arg(MaxDots));
    FPicture = QImage(width, height, QImage::Format_Mono);
    if (FPicture.isNull())
        throw TException(
            QStringLiteral("A page of %1 x %2 pixels is too large").arg(width).arg(height));
    FPicture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    FPicture.fill(0);
}

void TLabelPage::SetLine(int y, const uchar* line) {
    if (y < 0 || y >= FPicture.height() || !line)
        return;
    uchar* out = FPicture.scanLine(y);
    const int width = FPicture.width();
    if (FLayout == TLayout::lyInk1) {
        // This layout is already packed with 1 as ink, so the bytes are taken as they are: a width
        // of 10 copies 2 bytes.
        std::memcpy(out, line, std::size_t((width + 7) / 8));
        return;
    }
    std::memset(out, 0, std::size_t(FPicture.bytesPerLine()));
    if (FLayout == TLayout::lyRgb24) {
        for (int x = 0; x < width; ++x) {
            const uchar* rgb = line + 3 * x;
            if (GreyLevel(rgb[0], rgb[1], rgb[2]) < 127)
                out[x / 8] |= uchar(0x80 >> (x % 8));
        }
        return;
    }
    const std::array<bool, 256>& ink = InkOfGrey();
    for (int x = 0; x < width; ++x) {
        // Ink values run opposite to grey: full ink 255 becomes grey 0, which prints.
        const uchar grey = FLayout == TLayout::lyGrey8 ? line[x] : uchar(255 - line[x]);
        if (ink[grey])
            out[x / 8] |= uchar(0x80 >> (x % 8));
    }
}

QImage TLabelPage::Label(int left, int width, bool trimEnd) const {
    // Clamped before the width, so at least one column remains: on a page 100 wide, left 120
    // becomes 99 and the width 1.
    left = std::clamp(left, 0, FPicture.width() - 1);
    width = std::clamp(width, 1, FPicture.width() - left);
    int height = FPicture.height();
    if (trimEnd) {
        // Stops at one row, so a blank page still gives a valid picture.
        while (height > 1 && RowBlank(FPicture, height - 1, left, width))
            --height;
    }
    return FPicture.copy(left, 0, width, height);
}

QImage WholeBytesWide(const QImage& label, int maxWidth) {
    // Rounds up to a multiple of 8: 50 becomes 56, with the six new columns white on the right. If
    // 56 exceeds maxWidth, the label is returned unchanged.
    const int width = (label.width() + 7) / 8 * 8;
    if (width == label.width() || width > maxWidth)
        return label;
    QImage wide(width, label.height(), QImage::Format_Mono);
    wide.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    wide.fill(0);
    // Converted to the same colour table, so that index 1 means ink in both pictures.
    const QImage mono = label.convertToFormat(QImage::Format_Mono, wide.colorTable());
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            if (mono.pixelIndex(x, y) == 1)
                wide.setPixel(x, y, 1);
    return wide;
}
