#pragma once

#include <QImage>
#include <QVideoFrame>

// The picture of a camera frame, whatever its pixel format (NV12, YUYV, RGB, JPEG, ...):
// QVideoFrame::toImage, which converts every format QtMultimedia delivers (checked against
// known colours in the tests). A frame that cannot be mapped or read gives a null image.
QImage VideoFrameImage(const QVideoFrame& frame);

// A frame holding `image` in a 32-bit RGB layout: pictures fed to the scanner where there is
// no camera. A null image gives an invalid frame.
QVideoFrame VideoFrameOf(const QImage& image);
