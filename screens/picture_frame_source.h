#pragma once

#include "frame_source.h"

// Frames handed over by the program itself instead of a camera. Like a camera it passes
// frames on only while started; the torch mode is kept but lights nothing.
class TPictureFrameSource : public TFrameSource {
    Q_OBJECT
public:
    using TFrameSource::TFrameSource;

    void Start() override { FActive = true; }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }
    QCamera::TorchMode TorchMode() const override { return FTorch; }
    void SetTorchMode(QCamera::TorchMode mode) override { FTorch = mode; }

    // Raises FrameReady with `frame` when started; dropped otherwise.
    void Feed(const QVideoFrame& frame);

private:
    bool FActive = false;
    QCamera::TorchMode FTorch = QCamera::TorchOff;
};
