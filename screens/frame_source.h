#pragma once

#include <QCamera>
#include <QObject>
#include <QVideoFrame>

// Where the scanner's frames come from: a camera, or pictures fed by hand where there is
// none (the desktop's "Open picture…", the tests). FrameReady is raised on the thread the
// source lives on (the user-interface thread), one frame at a time.
class TFrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    virtual QCamera::TorchMode TorchMode() const = 0;
    virtual void SetTorchMode(QCamera::TorchMode mode) = 0;

Q_SIGNALS:
    void FrameReady(const QVideoFrame& frame);
};
