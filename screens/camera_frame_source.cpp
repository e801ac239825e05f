/*
 * Runs a camera and passes its frames on as FrameReady. Frames arriving on the object's own thread
 * go out at once; others wait in FPending, shared under FPendingLock, until PassPendingFrame runs
 * on the object's thread.
 */
#include "camera_frame_source.h"

#include "video_frame_image.h"

#include <QMutexLocker>
#include <QThread>
#include <QVideoSink>

TCameraFrameSource::TCameraFrameSource(const QCameraDevice& device, QObject* parent)
    : TFrameSource(parent), FCamera(new QCamera(device, this)), FSink(new QVideoSink(this)) {
    FSession.setCamera(FCamera);
    FSession.setVideoSink(FSink);
    // A direct connection runs FrameChanged on the thread that delivers the frame, so the picture
    // can be made there.
    connect(FSink, &QVideoSink::videoFrameChanged, this, &TCameraFrameSource::FrameChanged,
            Qt::DirectConnection);
}

TCameraFrameSource::~TCameraFrameSource() {
    FCamera->stop();
}

void TCameraFrameSource::Start() {
    if (FCamera->isFocusModeSupported(QCamera::FocusModeAuto))
        FCamera->setFocusMode(QCamera::FocusModeAuto);
    FCamera->start();
}

void TCameraFrameSource::Stop() {
    FCamera->stop();
}

bool TCameraFrameSource::IsActive() const {
    return FCamera->isActive();
}

QCamera::TorchMode TCameraFrameSource::TorchMode() const {
    return FCamera->torchMode();
}

void TCameraFrameSource::SetTorchMode(QCamera::TorchMode mode) {
    FCamera->setTorchMode(mode);
}

QCameraDevice TCameraFrameSource::Device() const {
    return FCamera->cameraDevice();
}

void TCameraFrameSource::SetDevice(const QCameraDevice& device) {
    // Read before stopping, as the camera is inactive afterwards. Restarting through Start also
    // sets the focus mode for the new device.
    const bool active = FCamera->isActive();
    FCamera->stop();
    FCamera->setCameraDevice(device);
    if (active)
        Start();
}

void TCameraFrameSource::FrameChanged(const QVideoFrame& frame) {
    if (QThread::currentThread() == thread()) {
        Q_EMIT FrameReady(frame);
        return;
    }
    // The picture is made here, off the user-interface thread: the frame keeps it, so the
    // frame handling's VideoFrameImage there finds it made.
    VideoFrameImage(frame);
    QMutexLocker lock(&FPendingLock);
    // A newer frame replaces one still waiting: if three arrive while the object's thread is busy,
    // one call is posted and it passes on the third.
    FPending = frame;
    if (FPendingPosted)
        return;
    FPendingPosted = true;
    // Posted to this object: dropped with it when the source is destroyed first.
    QMetaObject::invokeMethod(this, &TCameraFrameSource::PassPendingFrame, Qt::QueuedConnection);
}

void TCameraFrameSource::PassPendingFrame() {
    QVideoFrame frame;
    {
        QMutexLocker lock(&FPendingLock);
        frame = std::move(FPending);
        FPending = QVideoFrame();
        // Cleared under the same lock that takes the frame, so a frame arriving later posts a call
        // of its own.
        FPendingPosted = false;
    }
    // Emitted after the lock is released, so slow frame handling does not hold up the camera's
    // thread. A frame still waiting when the camera was stopped is dropped.
    if (frame.isValid() && FCamera->isActive())
        Q_EMIT FrameReady(frame);
}
