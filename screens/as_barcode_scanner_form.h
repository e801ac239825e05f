#pragma once

#include "screens/as_camera_form.h"
#include "screens/barcode_decoder.h"

#include <QImage>
#include <QPointer>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TAsRectangle;
class TFrameSource;
class TScannerPicture;
class TSoundPlayer;

// The camera window that reads one barcode: live preview under a framing picture and a
// blinking aiming line; every fourth frame is copied and decoded on a worker thread, one
// decode at a time. The first text found plays "beep.mp3", goes to OnRead, and the window
// closes with the OK result; closed by any means it stops the camera and destroys itself
// 500 ms later. Without a camera it says so and offers to decode a picture file.
class TAsBarcodeScannerForm : public TAsCameraForm {
    Q_OBJECT
public:
    // `source`: where frames come from (taken over); none: the first camera, or pictures
    // when there is no camera. `sound`: the confirmation sound; none: no sound.
    explicit TAsBarcodeScannerForm(TFrameSource* source = nullptr,
                                   std::shared_ptr<TSoundPlayer> sound = {},
                                   QWidget* parent = nullptr);
    ~TAsBarcodeScannerForm() override;

    QRgb ThemeColor() const { return FThemeColor; }
    void SetThemeColor(QRgb value);
    QRgb DarkThemeColor() const { return FDarkThemeColor; }
    void SetDarkThemeColor(QRgb value) { FDarkThemeColor = value; }
    const std::function<void(const QString&)>& OnRead() const { return FOnRead; }
    void SetOnRead(std::function<void(const QString&)> value) { FOnRead = std::move(value); }

    int FrameTake() const { return FFrameTake; }
    bool ScanInProgress() const { return FScanInProgress; }
    void HandleFrame(const QVideoFrame& frame) override;
    // Shows the picture in `path` and decodes it at once ("Open picture…").
    void OpenPicture(const QString& path);

    // Parts, named as designed (objectName is the same).
    // The parts are the form's controls, owned by it as their Qt parent; its owner and the
    // tests reach them by these names. NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectTop = nullptr;
    TAsRectangle* rectToolbar = nullptr;
    QLabel* lblTitle = nullptr;
    TAsRectangle* imgFlash = nullptr;
    TScannerPicture* imgCamera = nullptr;
    TScannerPicture* rectBack = nullptr;
    QWidget* Line1 = nullptr;
    QLabel* lblResult = nullptr;
    QWidget* AniIndicator1 = nullptr;
    TAsRectangle* rectBottom = nullptr;
    // Desktop additions: the camera chooser (shown with more than one camera), and the
    // notice and picture button shown when there is no camera.
    QComboBox* cbCamera = nullptr;
    QLabel* lblNoCamera = nullptr;
    QPushButton* btnOpenPicture = nullptr;
    QTimer* tmrLine = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

protected:
    void Shown() override;
    void Closed() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TDecodeLink;

    void CreateParts();
    void ChooseSource(TFrameSource* source);
    void LayoutParts();
    void StartDecode(const QImage& picture, bool fromPicture);
    void DecodeFinished(const TDecodedBarcode& result, bool fromPicture);
    void Deliver(const QString& text);
    void FlashClicked();
    void ShowTorchMode();
    void ChoosePictureFile();

    std::atomic<bool> FScanInProgress = false;
    int FFrameTake = 0;
    QImage FScanBitmap;
    QRgb FThemeColor = 0xFF4682B4;
    QRgb FDarkThemeColor = 0;
    std::function<void(const QString&)> FOnRead;

    std::shared_ptr<TSoundPlayer> FSound;
    // Shared with the decode workers: cut when the window goes, so a late result is dropped.
    std::shared_ptr<TDecodeLink> FLink;
};
