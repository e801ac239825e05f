#pragma once

#include "frame_source.h"

#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMutex>

class QVideoSink;

// A camera through QtMultimedia, with continuous auto-focus. The camera's frames may arrive
// on a thread of the media back end; they are handed to the source's own thread without
// waiting there (stopping the camera joins that thread, so a blocking hand-over could
// deadlock) and only the newest frame is kept while one is still on its way, so a slow
// user-interface thread drops frames instead of queueing them.
class TCameraFrameSource : public TFrameSource {
    Q_OBJECT
public:
    explicit TCameraFrameSource(const QCameraDevice& device, QObject* parent = nullptr);
    ~TCameraFrameSource() override;

    void Start() override;
    void Stop() override;
    bool IsActive() const override;
    QCamera::TorchMode TorchMode() const override;
    void SetTorchMode(QCamera::TorchMode mode) override;

    QCameraDevice Device() const;
    // Switches to another camera, keeping the running state.
    void SetDevice(const QCameraDevice& device);

private:
    void FrameChanged(const QVideoFrame& frame);
    void PassPendingFrame();

    QCamera* FCamera = nullptr;
    QVideoSink* FSink = nullptr;
    QMediaCaptureSession FSession;
    QMutex FPendingLock;
    QVideoFrame FPending;
    bool FPendingPosted = false;
};
