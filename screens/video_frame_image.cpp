#include "video_frame_image.h"

#include <QVideoFrameFormat>
#include <cstring>

namespace {

// The formats cameras deliver, whose conversion the tests check. The others are not shown:
// Qt 6.4's YUV422P conversion wrote past its picture even at even sizes, and no camera here
// delivers the rest (Y16, P010, IMC1, ...) to check them against.
bool IsConvertible(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    switch (format) {
    case F::Format_ARGB8888:
    case F::Format_ARGB8888_Premultiplied:
    case F::Format_XRGB8888:
    case F::Format_BGRA8888:
    case F::Format_BGRA8888_Premultiplied:
    case F::Format_BGRX8888:
    case F::Format_ABGR8888:
    case F::Format_XBGR8888:
    case F::Format_RGBA8888:
    case F::Format_RGBX8888:
    case F::Format_YUV420P:
    case F::Format_YV12:
    case F::Format_UYVY:
    case F::Format_YUYV:
    case F::Format_NV12:
    case F::Format_NV21:
    case F::Format_Y8:
    case F::Format_Jpeg:
        return true;
    default:
        return false;
    }
}

// Formats whose chroma covers two pixels across (and, for 4:2:0, two rows down).
bool HasSharedChroma(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    return format == F::Format_YUV420P || format == F::Format_YV12 || format == F::Format_NV12 ||
           format == F::Format_NV21 || format == F::Format_UYVY || format == F::Format_YUYV;
}

// The frame grown to even sides, its last row and column repeated. Qt 6.4 gives a frame of
// odd height chroma for the rows above the last only, while its conversion reads and writes
// one row pair more: a 3 x 641 NV21 frame crashed the scanner. With even sides the planes
// and the conversion agree.
QVideoFrame EvenSided(const QVideoFrame& frame) {
    const QSize even((frame.width() + 1) & ~1, (frame.height() + 1) & ~1);
    QVideoFrame source(frame);
    if (!source.map(QVideoFrame::ReadOnly))
        return {};
    QVideoFrame grown(QVideoFrameFormat(even, frame.pixelFormat()));
    if (!grown.map(QVideoFrame::WriteOnly)) {
        source.unmap();
        return {};
    }
    if (grown.planeCount() != source.planeCount()) {
        grown.unmap();
        source.unmap();
        return {};
    }
    for (int plane = 0; plane < grown.planeCount(); ++plane) {
        const int fromLine = source.bytesPerLine(plane), toLine = grown.bytesPerLine(plane);
        if (fromLine <= 0 || toLine <= 0)
            continue;
        const int fromRows = source.mappedBytes(plane) / fromLine;
        const int toRows = grown.mappedBytes(plane) / toLine;
        const int copied = std::min(fromLine, toLine);
        std::memset(grown.bits(plane), 0, std::size_t(grown.mappedBytes(plane)));
        if (fromRows <= 0)
            continue;
        for (int row = 0; row < toRows; ++row) {
            uchar* to = grown.bits(plane) + qsizetype(row) * toLine;
            std::memcpy(to, source.bits(plane) + qsizetype(std::min(row, fromRows - 1)) * fromLine,
                        std::size_t(copied));
        }
    }
    source.unmap();
    grown.unmap();
    return grown;
}

} // namespace

QImage VideoFrameImage(const QVideoFrame& frame) {
    if (!frame.isValid() || frame.size().isEmpty() || !IsConvertible(frame.pixelFormat()))
        return {};
    // Qt 6.4 divides by zero mapping a planar 4:2:0 frame one row high.
    if (HasSharedChroma(frame.pixelFormat()) && (frame.width() < 2 || frame.height() < 2))
        return {};
    const bool odd = (frame.width() | frame.height()) & 1;
    if (!odd || !HasSharedChroma(frame.pixelFormat()))
        return frame.toImage();
    const QVideoFrame even = EvenSided(frame);
    if (!even.isValid())
        return {};
    const QImage picture = even.toImage();
    return picture.isNull() ? picture : picture.copy(0, 0, frame.width(), frame.height());
}

QVideoFrame VideoFrameOf(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(
        rgb.size(), QVideoFrameFormat::pixelFormatFromImageFormat(QImage::Format_RGB32)));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = std::min(int(rgb.bytesPerLine()), frame.bytesPerLine(0));
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), rgb.constScanLine(y),
                    std::size_t(rowBytes));
    frame.unmap();
    return frame;
}
