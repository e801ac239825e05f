#pragma once

#include <QImage>
#include <QVideoFrame>

// The picture of a camera frame: QVideoFrame::toImage (its colours checked in the tests) for
// the formats cameras deliver (NV12, NV21, YUV420P, YV12, YUYV, UYVY, 32-bit RGB, Y8, JPEG), with
// frames of odd size first grown to even sides, which Qt 6.4 needs. Any other format, and a frame
// that cannot be mapped or read, gives a null image.
QImage VideoFrameImage(const QVideoFrame& frame);

// A frame holding `image` in a 32-bit RGB layout: pictures fed to the scanner where there is
// no camera. A null image gives an invalid frame.
QVideoFrame VideoFrameOf(const QImage& image);
