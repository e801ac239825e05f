#pragma once

#include "screens/as_camera_form.h"

#include <QImage>

#include <functional>

class QLabel;
class QPushButton;
class TAsRectangle;
class TFrameSource;
class TScannerPicture;

// The camera window that takes one photo: the live picture fills the window, the round
// shutter button under it takes the frame on screen. The photo, made no larger than
// MaxPhotoSize (proportions kept), goes to OnTaken and the window closes with the OK
// result; Cancel closes it without a photo. Closed by any means it stops the camera and
// destroys itself 500 ms later; the camera also stops while the program is not in front.
class TAsPhotoForm : public TAsCameraForm {
    Q_OBJECT
public:
    static constexpr QSize MaxPhotoSize{1920, 1080};

    // `source`: where frames come from (taken over); none: the first camera.
    explicit TAsPhotoForm(TFrameSource* source = nullptr, QWidget* parent = nullptr);

    QRgb ThemeColor() const { return FThemeColor; }
    void SetThemeColor(QRgb value);
    void SetOnTaken(std::function<void(const QImage&)> value) { FOnTaken = std::move(value); }

    void HandleFrame(const QVideoFrame& frame) override;
    // Takes the frame on screen (the shutter button); nothing before the first frame.
    void TakePhoto();

    // The photo made of a camera picture: `picture` itself when it fits in MaxPhotoSize,
    // else scaled down to fit, proportions kept.
    static QImage PhotoOf(const QImage& picture);

    // Parts, named as designed (objectName is the same). The parts are the form's controls,
    // owned by it as their Qt parent; its owner and the tests reach them by these names.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    TAsRectangle* rectTop = nullptr;
    QLabel* lblTitle = nullptr;
    TScannerPicture* imgCamera = nullptr;
    QLabel* lblNoCamera = nullptr;
    TAsRectangle* rectBottom = nullptr;
    TAsRectangle* btnShutter = nullptr;
    QPushButton* btnCancel = nullptr;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateParts();
    void LayoutParts();

    QRgb FThemeColor = 0xFF4682B4;
    std::function<void(const QImage&)> FOnTaken;
    QImage FShown;
};

// Opens the photo window; installs it as the dialog toolkit's take-photo action. UI thread
// only.
class TAsTakePhoto {
public:
    // Opens a new photo window, modal to the whole program, that calls OnTaken once when a
    // photo is taken. `source`: as for the window. Returns the window (owned by itself).
    static TAsPhotoForm* Take(QRgb themeColor, std::function<void(const QImage&)> OnTaken,
                              TFrameSource* source = nullptr);

    // Makes the camera tools of the toolkit's picture parameters open the photo window
    // while the machine has a camera.
    static void InstallInDialogs();
};
