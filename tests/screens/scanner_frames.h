#pragma once

// Camera frames for the scanner tests, made without the code under test: symbols drawn by
// zint, pictures laid out in frames of a camera's size, and frames in a camera's pixel
// formats written byte by byte (YUV as BT.601 video range, as QtMultimedia reads it when a
// camera names no colour space).

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>
#include <memory>
#include <zint.h>

// The symbol of `data` in a zint symbology, `modulePixels` pixels per module, black on
// white with quiet zones; null when zint refuses the data.
inline QImage SymbolPicture(int symbology, const QByteArray& data, int modulePixels) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    symbol->scale = float(modulePixels) / 2.0f;
    if (ZBarcode_Cap(symbology, ZINT_CAP_STACKABLE) == 0 && symbology != BARCODE_QRCODE &&
        symbology != BARCODE_DATAMATRIX)
        symbol->height = 40;
    if (ZBarcode_Encode_and_Buffer(symbol.get(),
                                   reinterpret_cast<const unsigned char*>(data.constData()),
                                   int(data.size()), 0) >= ZINT_ERROR)
        return {};
    // zint's rows are packed, not 4-byte aligned.
    return QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                  qsizetype(symbol->bitmap_width) * 3, QImage::Format_RGB888)
        .copy();
}

// `picture` drawn at `where` (centred when null) on a white frame of `size`.
inline QImage InFrame(const QImage& picture, QSize size, QPoint where = {}) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    if (where.isNull())
        where =
            QPoint((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2);
    painter.drawImage(where, picture);
    return frame;
}

inline QImage Rotated(const QImage& picture, qreal degrees) {
    QImage turned = picture.convertToFormat(QImage::Format_RGB32)
                        .transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    // The corners a turn uncovers are white paper, not black.
    QImage paper(turned.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, turned.convertToFormat(QImage::Format_ARGB32));
    return paper;
}

// Softened the way an out-of-focus lens does: every pixel the mean of its 3 x 3 square.
inline QImage Blurred(const QImage& picture) {
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage blurred(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height())
                        continue;
                    const QRgb c = source.pixel(sx, sy);
                    r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
                }
            blurred.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return blurred;
}

// Black becomes `dark` and white `light` grey.
inline QImage LowContrast(const QImage& picture, int dark, int light) {
    QImage grey = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int v = dark + qGray(line[x]) * (light - dark) / 255;
            line[x] = qRgb(v, v, v);
        }
    }
    return grey;
}

struct TYuv {
    int Y, U, V;
};

inline TYuv ToYuv(QRgb c) {
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    auto clamp = [](double v) {
        // The frames the tests decode are made with this rounding; lround would move some
        // samples by one. NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return std::clamp(int(v + 0.5), 0, 255);
    };
    return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b),
            clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
            clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

// The mean chroma of the 2 x 2 square at (x, y) (its first pixel when at an edge).
inline TYuv ChromaAt(const QImage& rgb, int x, int y) {
    int u = 0, v = 0, n = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (x + dx < rgb.width() && y + dy < rgb.height()) {
                const TYuv p = ToYuv(rgb.pixel(x + dx, y + dy));
                u += p.U, v += p.V, ++n;
            }
    return {0, u / n, v / n};
}

// `picture` as a frame of `format`: NV12, NV21, YUV420P, YV12, YUYV, UYVY, the 32-bit RGB
// layouts, Y8 or JPEG.
inline QVideoFrame FrameOf(const QImage& picture, QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), format));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    uchar* p0 = frame.bits(0);
    const int s0 = frame.bytesPerLine(0);
    switch (format) {
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_YUV420P:
    case F::Format_YV12: {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p0[y * s0 + x] = uchar(ToYuv(rgb.pixel(x, y)).Y);
        // Qt 6.4 gives a frame of odd height chroma for the even rows above the last only.
        const int chromaRows = frame.mappedBytes(1) / frame.bytesPerLine(1);
        for (int y = 0; y < h && y / 2 < chromaRows; y += 2)
            for (int x = 0; x < w; x += 2) {
                const TYuv c = ChromaAt(rgb, x, y);
                if (format == F::Format_YUV420P || format == F::Format_YV12) {
                    const int u = format == F::Format_YUV420P ? 1 : 2;
                    frame.bits(u)[(y / 2) * frame.bytesPerLine(u) + x / 2] = uchar(c.U);
                    frame.bits(3 - u)[qsizetype(y / 2) * frame.bytesPerLine(3 - u) + x / 2] =
                        uchar(c.V);
                    continue;
                }
                uchar* uv = frame.bits(1) + qsizetype(y / 2) * frame.bytesPerLine(1) + x;
                uv[0] = uchar(format == F::Format_NV12 ? c.U : c.V);
                uv[1] = uchar(format == F::Format_NV12 ? c.V : c.U);
            }
        break;
    }
    case F::Format_YUYV:
    case F::Format_UYVY:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                const int x2 = std::min(x + 1, w - 1);
                const TYuv a = ToYuv(rgb.pixel(x, y)), b = ToYuv(rgb.pixel(x2, y));
                const uchar u = uchar((a.U + b.U) / 2), v = uchar((a.V + b.V) / 2);
                uchar* q = p0 + qsizetype(y) * s0 + qsizetype(x) * 2;
                const uchar bytes[2][4] = {{uchar(a.Y), u, uchar(b.Y), v},
                                           {u, uchar(a.Y), v, uchar(b.Y)}};
                std::memcpy(q, bytes[format == F::Format_UYVY], 4);
            }
        break;
    case F::Format_Y8: // a plain grey picture, full range
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p0[y * s0 + x] = uchar(qGray(rgb.pixel(x, y)));
        break;
    case F::Format_Jpeg: {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        rgb.save(&buffer, "JPG", 95);
        if (jpeg.size() > frame.mappedBytes(0))
            return {};
        std::memset(p0, 0, std::size_t(frame.mappedBytes(0)));
        std::memcpy(p0, jpeg.constData(), std::size_t(jpeg.size()));
        break;
    }
    default: { // 32-bit RGB layouts, bytes in memory order
        const char* order = format == F::Format_XRGB8888                 ? "xrgb"
                            : format == F::Format_ARGB8888               ? "argb"
                            : format == F::Format_ARGB8888_Premultiplied ? "argb"
                            : format == F::Format_BGRA8888_Premultiplied ? "bgra"
                            : format == F::Format_BGRX8888               ? "bgrx"
                            : format == F::Format_BGRA8888               ? "bgra"
                            : format == F::Format_RGBX8888               ? "rgbx"
                            : format == F::Format_RGBA8888               ? "rgba"
                            : format == F::Format_XBGR8888               ? "xbgr"
                            : format == F::Format_ABGR8888               ? "abgr"
                                                                         : nullptr;
        if (!order)
            return {};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = rgb.pixel(x, y);
                for (int i = 0; i < 4; ++i) {
                    const char k = order[i];
                    p0[y * s0 + x * 4 + i] = uchar(k == 'r'   ? qRed(c)
                                                   : k == 'g' ? qGreen(c)
                                                   : k == 'b' ? qBlue(c)
                                                              : 255);
                }
            }
        break;
    }
    }
    frame.unmap();
    return frame;
}
