#include "video_frame_image.h"

#include <QVideoFrameFormat>
#include <cstring>

QImage VideoFrameImage(const QVideoFrame& frame) {
    if (!frame.isValid() || frame.size().isEmpty())
        return {};
    return frame.toImage();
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
