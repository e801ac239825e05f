/*
 * Emits fed frames synchronously; while stopped, frames are lost, not queued.
 */
#include "picture_frame_source.h"

void TPictureFrameSource::Feed(const QVideoFrame& frame) {
    if (FActive)
        Q_EMIT FrameReady(frame);
}
