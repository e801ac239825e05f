/*
 * Shows live frames and turns the last one shown into a photo. The constructor builds the parts,
 * picks a frame source and hands it to SetSource; HandleFrame then keeps each converted picture in
 * FShown and enables the shutter. TakePhoto reads FShown, shrinks it through PhotoOf when needed,
 * calls the callback and ends the dialog. TAsTakePhoto sets up such a window and hooks it into the
 * dialog toolkit.
 */
#include "as_photo_form.h"

#include "camera_frame_source.h"
#include "picture_frame_source.h"
#include "scanner_picture.h"
#include "video_frame_image.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"

#include <QLabel>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int TopHeight = 50;
constexpr int BottomHeight = 96;
constexpr int ShutterSize = 72;
constexpr QRgb BottomColor = 0xFF303030;

// The shutter: a white disc inside a white ring.
QPixmap ShutterPicture() {
    QImage picture(2 * ShutterSize, 2 * ShutterSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, 2 * ShutterSize, 2 * ShutterSize);
    p.setPen(QPen(Qt::white, 8));
    // The pen is centred on the outline: inset by 6 and 8 wide, the ring covers 2 to 10 pixels
    // from the edge. The disc starts at 22, which leaves a clear gap of 12.
    p.drawEllipse(whole.adjusted(6, 6, -6, -6));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(whole.adjusted(22, 22, -22, -22));
    return QPixmap::fromImage(picture);
}

} // namespace

TAsPhotoForm::TAsPhotoForm(TFrameSource* source, QWidget* parent) : TAsCameraForm(parent) {
    setObjectName(QStringLiteral("AsPhotoForm"));
    setWindowTitle(QStringLiteral("Take Photo"));
    // Qt holds back the resize event of a window not yet shown, so LayoutParts does not run before
    // CreateParts has made the parts it moves.
    resize(800, 600);
    CreateParts();
    // A source passed in is used even on a machine without a camera. With neither, a picture
    // source stands in and the notice is shown, so the parts must exist by now.
    if (!source && !QMediaDevices::videoInputs().isEmpty())
        source = new TCameraFrameSource(QMediaDevices::defaultVideoInput(), this);
    if (!source) {
        source = new TPictureFrameSource(this);
        lblNoCamera->show();
    }
    SetSource(source);
}

void TAsPhotoForm::CreateParts() {
    imgCamera = new TScannerPicture(TScannerPicture::fitFill, 1.0, this);
    imgCamera->setObjectName(QStringLiteral("imgCamera"));
    lblNoCamera = NewNotice(QStringLiteral("No camera found"), imgCamera);
    lblNoCamera->setObjectName(QStringLiteral("lblNoCamera"));
    lblNoCamera->hide();

    rectTop = new TAsRectangle(this);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    lblTitle = NewTitle(QStringLiteral("Take Photo"), rectTop);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));

    rectBottom = new TAsRectangle(this);
    rectBottom->setObjectName(QStringLiteral("rectBottom"));
    rectBottom->SetFillColor(BottomColor);
    btnShutter = new TAsRectangle(rectBottom);
    btnShutter->setObjectName(QStringLiteral("btnShutter"));
    btnShutter->setCursor(Qt::PointingHandCursor);
    btnShutter->setToolTip(QStringLiteral("Take Photo"));
    btnShutter->SetFillBitmap(ShutterPicture());
    // Nothing to take until the camera has shown a picture.
    btnShutter->setEnabled(false);
    connect(btnShutter, &TAsRectangle::Clicked, this, &TAsPhotoForm::TakePhoto);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), rectBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    SetThemeColor(FThemeColor);
}

void TAsPhotoForm::SetThemeColor(QRgb value) {
    FThemeColor = value;
    rectTop->SetFillColor(value);
}

void TAsPhotoForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutParts();
}

void TAsPhotoForm::LayoutParts() {
    const int w = width();
    rectTop->setGeometry(0, 0, w, TopHeight);
    lblTitle->setGeometry(12, 0, w - 24, TopHeight);
    // A window 600 high leaves 600 - 50 - 96 = 454 for the picture; one lower than 146 gets 0
    // instead of a negative height.
    const int pictureHeight = std::max(0, height() - TopHeight - BottomHeight);
    imgCamera->setGeometry(0, TopHeight, w, pictureHeight);
    lblNoCamera->setGeometry(imgCamera->rect());
    rectBottom->setGeometry(0, height() - BottomHeight, w, BottomHeight);
    btnShutter->setGeometry((w - ShutterSize) / 2, (BottomHeight - ShutterSize) / 2, ShutterSize,
                            ShutterSize);
    btnCancel->setGeometry(12, (BottomHeight - 36) / 2, 100, 36);
}

void TAsPhotoForm::HandleFrame(const QVideoFrame& frame) {
    if (Closing())
        return;
    const QImage picture = VideoFrameImage(frame);
    // A frame that gives no picture leaves the last good one on screen and in FShown, so the
    // shutter still has something to take.
    if (picture.isNull())
        return;
    FShown = picture;
    imgCamera->SetImage(picture);
    btnShutter->setEnabled(true);
}

QImage TAsPhotoForm::PhotoOf(const QImage& picture) {
    // A 1280 x 720 picture is returned as it is; 4000 x 3000 becomes 1440 x 1080, as the height is
    // the tighter limit.
    if (picture.width() <= MaxPhotoSize.width() && picture.height() <= MaxPhotoSize.height())
        return picture;
    return picture.scaled(MaxPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void TAsPhotoForm::TakePhoto() {
    if (Closing() || FShown.isNull())
        return;
    const QImage photo = PhotoOf(FShown);
    // Called before done(), while the window is still open. Without a callback the window closes
    // as accepted all the same.
    if (FOnTaken)
        CallShowingErrors([&] { FOnTaken(photo); });
    done(QDialog::Accepted);
}

TAsPhotoForm* TAsTakePhoto::Take(QRgb themeColor, std::function<void(const QImage&)> OnTaken,
                                 TFrameSource* source) {
    auto* form = new TAsPhotoForm(source);
    form->SetThemeColor(themeColor);
    form->SetOnTaken(std::move(OnTaken));
    // Modal to the whole program, like the scanner: the form under it waits for the photo.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return form;
}

void TAsTakePhoto::InstallInDialogs() {
    // The returned flag says whether a photo window was opened; the callback is moved on only in
    // that case.
    TInternalAsDialogForm::PhotoTaker = [](const TAsBarcodeScanLook& look,
                                           std::function<void(const QImage&)> OnTaken) {
        // Asked at each tap: a camera plugged in later is used, one taken away is not.
        if (QMediaDevices::videoInputs().isEmpty())
            return false;
        Take(look.Color, std::move(OnTaken));
        return true;
    };
}
