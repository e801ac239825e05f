#pragma once

#include <QDialog>
#include <QVideoFrame>

class QLabel;
class QTimer;
class TFrameSource;

// A window over a camera, or over frames fed by hand where there is none: the barcode
// scanner and the photo window. Its frame source runs while the window shows and the
// program is in front; closed by any means the window stops the source and destroys itself
// 500 ms later (`tmrSelfDestruct`). Black behind its parts.
class TAsCameraForm : public QDialog {
    Q_OBJECT
public:
    TFrameSource* FrameSource() const { return FSource; }
    // The frame handling; FrameReady of the source is connected to it.
    virtual void HandleFrame(const QVideoFrame& frame) = 0;

    void done(int result) override;

    // Owned by the window as its Qt child; the tests reach it by this name.
    // NOLINTNEXTLINE(misc-non-private-member-variables-in-classes)
    QTimer* tmrSelfDestruct = nullptr;

protected:
    explicit TAsCameraForm(QWidget* parent);

    // Takes `source` over: its frames go to HandleFrame from now on.
    void SetSource(TFrameSource* source);
    // True from the moment the window is closed; late frames and results are dropped.
    bool Closing() const { return FClosing; }
    // After the source has started for a window being shown.
    virtual void Shown() {}
    // Once, when the window closes, after the source has stopped.
    virtual void Closed() {}

    // The notice over the camera picture: large white text, centred.
    static QLabel* NewNotice(const QString& text, QWidget* parent);
    // The title in the coloured bar: large white text.
    static QLabel* NewTitle(const QString& text, QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    void ApplicationStateChanged(Qt::ApplicationState state);

    TFrameSource* FSource = nullptr;
    bool FClosing = false;
};
