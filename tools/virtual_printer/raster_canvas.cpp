/*
 * Collects a job's rasters in one 1-bit picture that grows as they arrive, then draws the job's
 * picture and its label from it. FUsed spans the rasters placed so far. FArea is the area the
 * picture has memory for: it contains FUsed and starts at a multiple of 8, so old dots move in
 * whole bytes when Cover makes a bigger picture. A set bit is a printed dot. After a failed
 * allocation Place does nothing until Clear, Draw returns false and DrawLabel leaves the dots out.
 */
#include "raster_canvas.h"

#include <algorithm>
#include <cstring>

bool TRasterCanvas::TBounds::Contains(const TBounds& other) const {
    return other.Left >= Left && other.Top >= Top && other.Right <= Right && other.Bottom <= Bottom;
}

TRasterCanvas::TBounds TRasterCanvas::TBounds::United(const TBounds& other) const {
    return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
            std::max(Bottom, other.Bottom)};
}

bool TRasterCanvas::Fits(qint64 x, qint64 y, qint64 widthDots, qint64 rows) const {
    if (x < 0 || y < 0 || widthDots < 0 || rows < 0 || widthDots > MaxDots || rows > MaxDots)
        return false;
    const TBounds raster{x, y, x + widthDots, y + rows};
    // The span of everything counts, not the raster alone: with one raster at x = 0, a narrow one
    // at x = MaxDots does not fit.
    const TBounds all = FUsed ? FUsed->United(raster) : raster;
    return all.Width() <= MaxDots && all.Height() <= MaxDots;
}

void TRasterCanvas::Place(int x, int y, int widthBytes, int rows, QByteArrayView bits,
                          TPlaceMode mode) {
    if (widthBytes <= 0 || rows <= 0 || FAllocationFailed)
        return;
    const TBounds raster{x, y, x + qint64(widthBytes) * 8, y + qint64(rows)};
    const TBounds used = FUsed ? FUsed->United(raster) : raster;
    // Callers ask Fits first; this only keeps a mistake from growing the picture.
    if (x < 0 || y < 0 || used.Width() > MaxDots || used.Height() > MaxDots)
        return;
    // Cover still needs the old FUsed to know which dots to copy, so FUsed changes only
    // afterwards. It is set after a failure too, which lets Draw tell a failed canvas from an
    // empty one.
    if (!Cover(used)) {
        FAllocationFailed = true;
        FPicture = QImage();
    }
    FUsed = used;
    if (!FAllocationFailed)
        DrawRaster(raster, widthBytes, bits, mode);
}

void TRasterCanvas::Clear() {
    FUsed.reset();
    FArea = {};
    FPicture = QImage();
    FAllocationFailed = false;
}

bool TRasterCanvas::Cover(const TBounds& used) {
    const bool grows = !FPicture.isNull();
    if (grows && FArea.Contains(used))
        return true;
    // A first raster gets just the area it needs; spare room is added only once the picture has to
    // grow.
    TBounds area = used;
    if (grows) {
        // Room to grow as far again, within MaxDots, on each side the picture grew: many
        // small rasters then copy the picture only a few times.
        const qint64 extraX = std::min(used.Width(), MaxDots - used.Width());
        const qint64 extraY = std::min(used.Height(), MaxDots - used.Height());
        // With FArea from 0 to 64 and a raster reaching 100, the right edge goes to 200 if MaxDots
        // allows, so later rasters up to there need no copy.
        if (used.Left < FArea.Left)
            area.Left = std::max<qint64>(0, used.Left - extraX);
        else if (used.Right > FArea.Right)
            area.Right = used.Right + extraX;
        else {
            area.Left = FArea.Left;
            area.Right = FArea.Right;
        }
        if (used.Top < FArea.Top)
            area.Top = std::max<qint64>(0, used.Top - extraY);
        else if (used.Bottom > FArea.Bottom)
            area.Bottom = used.Bottom + extraY;
        else {
            area.Top = FArea.Top;
            area.Bottom = FArea.Bottom;
        }
    }
    // Rounds down, 13 to 8 for example. The copy below and DrawLabel both rely on it.
    area.Left -= area.Left % 8;

    QImage picture(int(area.Width()), int(area.Height()), QImage::Format_Mono);
    if (picture.isNull())
        return false;
    // A new QImage holds arbitrary bits, and dots that no raster covers have to be white.
    picture.fill(0);
    if (grows) {
        // Both lefts are multiples of 8: the drawn part moves in whole bytes.
        const qint64 firstDot = FUsed->Left - FUsed->Left % 8;
        // For dots 13 to 29, firstDot is 8 and (29 - 8 + 7) / 8 gives 3 bytes, the last of them
        // only partly used.
        const size_t bytes = size_t((FUsed->Right - firstDot + 7) / 8);
        for (qint64 y = FUsed->Top; y < FUsed->Bottom; ++y)
            std::memcpy(picture.scanLine(int(y - area.Top)) + (firstDot - area.Left) / 8,
                        FPicture.constScanLine(int(y - FArea.Top)) + (firstDot - FArea.Left) / 8,
                        bytes);
    }
    FPicture = picture;
    FArea = area;
    return true;
}

void TRasterCanvas::DrawRaster(const TBounds& at, int widthBytes, QByteArrayView bits,
                               TPlaceMode mode) {
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    const qint64 left = at.Left - FArea.Left;
    for (qint64 row = 0; row < at.Height(); ++row) {
        uchar* line = FPicture.scanLine(int(at.Top - FArea.Top + row));
        for (int col = 0; col < widthBytes; ++col) {
            const qsizetype index = qsizetype(row) * widthBytes + col;
            // Data shorter than the raster is read as white for the missing bytes.
            const uchar byte = index < bits.size() ? data[index] : 0;
            for (int bit = 0; bit < 8; ++bit) {
                const qint64 x = left + qint64(col) * 8 + bit;
                // The raster may start between two bytes, so each dot finds its own place: with
                // left = 5, bit 4 of the first byte goes to x = 9, byte 1, mask 0x40.
                const uchar mask = uchar(0x80 >> (x & 7));
                const bool printed = byte & (0x80 >> bit);
                uchar& target = line[x >> 3];
                switch (mode) {
                case TPlaceMode::pmOverwrite:
                    // White dots erase what was there. In the other two modes they change nothing,
                    // and with pmXor black on black turns white.
                    target = printed ? (target | mask) : (target & ~mask);
                    break;
                case TPlaceMode::pmOr:
                    if (printed)
                        target |= mask;
                    break;
                case TPlaceMode::pmXor:
                    if (printed)
                        target ^= mask;
                    break;
                }
            }
        }
    }
}

bool TRasterCanvas::Draw(TPrinterJob& job) const {
    // Nothing placed is no failure: the job keeps its null Raster.
    if (!FUsed)
        return true;
    if (FAllocationFailed)
        return false;
    QImage picture(int(FUsed->Width()), int(FUsed->Height()), QImage::Format_Mono);
    if (picture.isNull())
        return false;
    // Bit 1 has to be black here, as IsPrinted goes by colour.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    // Nothing is drawn right of FUsed, so whole bytes may be copied when the edges align.
    const qint64 shift = FUsed->Left - FArea.Left;
    const size_t bytes = size_t((picture.width() + 7) / 8);
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* from = FPicture.constScanLine(int(FUsed->Top - FArea.Top) + y);
        uchar* to = picture.scanLine(y);
        if (shift % 8 == 0) {
            std::memcpy(to, from + shift / 8, bytes);
            continue;
        }
        // The edges do not align, so dots move one at a time: with shift = 5, dot 4 comes from bit
        // 9. Only black ones are written, as the picture starts white.
        for (qint64 x = 0; x < picture.width(); ++x) {
            if (from[(x + shift) >> 3] & (0x80 >> ((x + shift) & 7)))
                to[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    job.Raster = picture;
    job.Width = picture.width();
    job.Height = picture.height();
    job.Origin = QPoint(int(FUsed->Left), int(FUsed->Top));
    return true;
}

QImage TRasterCanvas::DrawLabel(QSize declared) const {
    // The printed dots' right and bottom edges.
    qint64 right = 0, bottom = 0;
    if (FUsed && !FAllocationFailed) {
        const qint64 firstByte = (FUsed->Left - FArea.Left) / 8;
        const qint64 lastByte = (FUsed->Right - FArea.Left + 7) / 8;
        for (qint64 y = FUsed->Top; y < FUsed->Bottom; ++y) {
            const uchar* line = FPicture.constScanLine(int(y - FArea.Top));
            // Runs from the right and stops at the row's first byte that is not empty, which holds
            // its rightmost printed dot.
            for (qint64 b = lastByte - 1; b >= firstByte; --b) {
                if (!line[b])
                    continue;
                int bit = 7;
                // Ends because the byte is not 0. For 0x28 it stops at bit 4; with FArea.Left = 8
                // and b = 1 the right edge is 8 + 8 + 4 + 1 = 21.
                while (!(line[b] & (0x80 >> bit)))
                    --bit;
                right = std::max(right, FArea.Left + b * 8 + bit + 1);
                bottom = y + 1;
                break;
            }
        }
    }
    // Printed dots widen the declared size but never shrink it: 400 declared and an edge at 420
    // give 420.
    const qint64 width = std::min<qint64>(std::max<qint64>(declared.width(), right), MaxDots);
    const qint64 height = std::min<qint64>(std::max<qint64>(declared.height(), bottom), MaxDots);
    if (width <= 0 || height <= 0)
        return {};
    QImage label(int(width), int(height), QImage::Format_Mono);
    if (label.isNull())
        return {};
    label.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    label.fill(0);
    // Without a printed dot there may be no picture to copy from, so this has to return before
    // FPicture is read.
    if (right == 0)
        return label;
    // FArea.Left is a multiple of 8: the printed rows move in whole bytes.
    const qint64 labelBytes = (width + 7) / 8;
    const qint64 first = FArea.Left / 8;
    const qint64 sourceBytes = (FUsed->Right - FArea.Left + 7) / 8;
    // The canvas can reach past the label with white dots, so the copy stops at the label's last
    // byte. The count can drop to 0 or below when MaxDots cuts the label off left of the canvas.
    const qint64 count = std::min(sourceBytes, labelBytes - first);
    for (qint64 y = FUsed->Top; y < std::min(FUsed->Bottom, height); ++y)
        if (count > 0)
            std::memcpy(label.scanLine(int(y)) + first, FPicture.constScanLine(int(y - FArea.Top)),
                        size_t(count));
    return label;
}
