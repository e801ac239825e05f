// Camera frames of any pixel format and size, with any bytes, through the scanner's frame
// handling: the frame's picture and the barcode decoder.
//
// Input: byte 0 the pixel format (modulo the formats QtMultimedia knows), bytes 1-2 and 3-4
// the width and height (little-endian, modulo 1024, so zero and odd sizes occur), then the
// plane bytes, plane after plane; what is missing stays zero, what is left over is dropped.

#include "headless_gui.h"
#include "screens/barcode_decoder.h"
#include "screens/video_frame_image.h"

#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstdint>
#include <cstring>

namespace {

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    UseOffscreenUnlessChosen();
    static int argc = 1;
    static char name[] = "fuzz_camera_frame";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    if (size < 5)
        return 0;
    const int formats = int(QVideoFrameFormat::NPixelFormats);
    const auto format = QVideoFrameFormat::PixelFormat(data[0] % formats);
    const int width = (data[1] | data[2] << 8) % 1024;
    const int height = (data[3] | data[4] << 8) % 1024;
    data += 5;
    size -= 5;
    QVideoFrame frame(QVideoFrameFormat(QSize(width, height), format));
    // Qt 6.4 divides by zero mapping a planar 4:2:0 frame one row high: such a frame goes
    // to the scanner unwritten.
    const bool planar = format == QVideoFrameFormat::Format_YUV420P ||
                        format == QVideoFrameFormat::Format_YV12 ||
                        format == QVideoFrameFormat::Format_YUV420P10;
    if (!(planar && height < 2) && frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < frame.planeCount(); ++plane) {
            const std::size_t room = std::size_t(frame.mappedBytes(plane));
            const std::size_t taken = std::min(room, size);
            if (taken)
                std::memcpy(frame.bits(plane), data, taken);
            if (room > taken)
                std::memset(frame.bits(plane) + taken, 0, room - taken);
            data += taken;
            size -= taken;
        }
        frame.unmap();
    }
    const QImage picture = VideoFrameImage(frame);
    // A compressed frame is as large as its picture says; any other is as large as its frame.
    if (format != QVideoFrameFormat::Format_Jpeg && !picture.isNull() &&
        (picture.width() != width || picture.height() != height))
        __builtin_trap();
    DecodeBarcode(picture);
    return 0;
}
