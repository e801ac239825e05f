#include "raster_canvas.h"

#include <algorithm>

bool TRasterCanvas::Fits(qint64 x, qint64 y, qint64 widthDots, qint64 rows) const {
    if (x < 0 || y < 0 || widthDots < 0 || rows < 0 || widthDots > MaxDots || rows > MaxDots)
        return false;
    qint64 left = x, top = y, right = x + widthDots, bottom = y + rows;
    for (const TPlaced& placed : FRasters) {
        left = std::min<qint64>(left, placed.X);
        top = std::min<qint64>(top, placed.Y);
        right = std::max<qint64>(right, qint64(placed.X) + placed.WidthBytes * 8);
        bottom = std::max<qint64>(bottom, qint64(placed.Y) + placed.Rows);
    }
    return right - left <= MaxDots && bottom - top <= MaxDots;
}

void TRasterCanvas::Place(int x, int y, int widthBytes, int rows, QByteArray bits,
                          TPlaceMode mode) {
    if (widthBytes <= 0 || rows <= 0)
        return;
    FRasters.push_back({x, y, widthBytes, rows, std::move(bits), mode});
}

bool TRasterCanvas::Draw(TPrinterJob& job) const {
    if (FRasters.empty())
        return true;
    int left = FRasters.front().X, top = FRasters.front().Y, right = left, bottom = top;
    for (const TPlaced& placed : FRasters) {
        left = std::min(left, placed.X);
        top = std::min(top, placed.Y);
        right = std::max(right, placed.X + placed.WidthBytes * 8);
        bottom = std::max(bottom, placed.Y + placed.Rows);
    }
    QImage picture(right - left, bottom - top, QImage::Format_Mono);
    if (picture.isNull())
        return false;
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    for (const TPlaced& placed : FRasters) {
        const auto* bits = reinterpret_cast<const uchar*>(placed.Bits.constData());
        const qsizetype available = placed.Bits.size();
        for (int row = 0; row < placed.Rows; ++row) {
            uchar* line = picture.scanLine(placed.Y - top + row);
            for (int col = 0; col < placed.WidthBytes; ++col) {
                const qsizetype index = qsizetype(row) * placed.WidthBytes + col;
                const uchar byte = index < available ? bits[index] : 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = placed.X - left + col * 8 + bit;
                    const uchar mask = uchar(0x80 >> (x & 7));
                    const bool printed = byte & (0x80 >> bit);
                    uchar& target = line[x >> 3];
                    switch (placed.Mode) {
                    case TPlaceMode::pmOverwrite:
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
    job.Raster = picture;
    job.Width = picture.width();
    job.Height = picture.height();
    job.Origin = QPoint(left, top);
    return true;
}
