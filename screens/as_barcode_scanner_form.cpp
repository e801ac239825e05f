#include "as_barcode_scanner_form.h"

#include "camera_frame_source.h"
#include "picture_frame_source.h"
#include "scanner_picture.h"
#include "video_frame_image.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_pictures_folder.h"
#include "dialogs/as_rectangle.h"
#include "platform/sound_player.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMediaDevices>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

#include <pthread.h>
#include <sched.h>

namespace {

constexpr int TopHeight = 50;
constexpr int ToolbarHeight = 50;
constexpr int BottomHeight = 48;
constexpr int FlashSize = 36;
constexpr int LineWidth = 327;
constexpr int LineHeight = 2;
constexpr int LineBelowCentre = 50;
constexpr int FramesPerDecode = 4;
constexpr QRgb BottomColor = 0xFF303030;

// Decodes run on one thread of their own that lives as long as the program. Its first
// task puts it in the batch class where there is one: a batch thread that wakes up does
// not preempt the thread that woke it, so starting a decode never hands the user-interface
// thread's time slice to a 10 ms decode mid-frame (on two cores it often did, 3-5 ms late).
// It still gets its fair share of the processor, so decodes keep up on a busy machine.
QThreadPool& DecodeThread() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(-1);
        made->start([] {
#ifdef SCHED_BATCH
            const sched_param param{};
            pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
        });
        return made;
    }();
    return *pool;
}

// The framing picture: a dark veil with a clear window and white corner marks.
QImage FramingPicture() {
    QImage picture(400, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF window(40, 110, 320, 180);
    QPainterPath veil;
    veil.addRect(picture.rect());
    veil.addRoundedRect(window, 12, 12);
    veil.setFillRule(Qt::OddEvenFill);
    p.fillPath(veil, QColor(0, 0, 0, 160));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    const qreal arm = 30;
    for (const QPointF corner :
         {window.topLeft(), window.topRight(), window.bottomLeft(), window.bottomRight()}) {
        const qreal dx = corner.x() < window.center().x() ? arm : -arm;
        const qreal dy = corner.y() < window.center().y() ? arm : -arm;
        p.drawLine(corner, corner + QPointF(dx, 0));
        p.drawLine(corner, corner + QPointF(0, dy));
    }
    return picture;
}

// The flash picture for a torch mode: a bolt, crossed out when off, marked A when automatic.
QPixmap FlashPicture(QCamera::TorchMode mode) {
    QImage picture(72, 72, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF bolt({{40, 6}, {16, 40}, {34, 40}, {28, 66}, {56, 28}, {38, 28}, {46, 6}});
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(mode == QCamera::TorchOff ? Qt::NoBrush : QBrush(Qt::white));
    p.drawPolygon(bolt);
    if (mode == QCamera::TorchOff)
        p.drawLine(QPointF(10, 10), QPointF(62, 62));
    if (mode == QCamera::TorchAuto) {
        QFont font = p.font();
        font.setPixelSize(24);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(46, 42, 26, 30), Qt::AlignCenter, QStringLiteral("A"));
    }
    return QPixmap::fromImage(picture);
}

} // namespace

// The window's end of the decode workers: a worker posts its result through it only while
// the window lives.
struct TAsBarcodeScannerForm::TDecodeLink {
    QMutex Lock;
    TAsBarcodeScannerForm* Form = nullptr;
};

TAsBarcodeScannerForm::TAsBarcodeScannerForm(TFrameSource* source,
                                             std::shared_ptr<TSoundPlayer> sound, QWidget* parent)
    : TAsCameraForm(parent), FSound(std::move(sound)), FLink(std::make_shared<TDecodeLink>()) {
    FLink->Form = this;
    DecodeThread(); // started with the first window, not on its first decoding frame
    setObjectName(QStringLiteral("AsBarcodeScannerForm"));
    setWindowTitle(QStringLiteral("BarcodeScanner"));
    resize(800, 600);
    CreateParts();
    ChooseSource(source);
}

TAsBarcodeScannerForm::~TAsBarcodeScannerForm() {
    QMutexLocker lock(&FLink->Lock);
    FLink->Form = nullptr;
}

void TAsBarcodeScannerForm::CreateParts() {
    imgCamera = new TScannerPicture(TScannerPicture::fitFill, 1.0, this);
    imgCamera->setObjectName(QStringLiteral("imgCamera"));
    rectBack = new TScannerPicture(TScannerPicture::fitStretch, 0.7, imgCamera);
    rectBack->setObjectName(QStringLiteral("rectBack"));
    rectBack->setAttribute(Qt::WA_TransparentForMouseEvents);
    rectBack->SetImage(FramingPicture());
    Line1 = new QWidget(imgCamera);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Line1->setAutoFillBackground(true);
    QPalette red = Line1->palette();
    red.setColor(QPalette::Window, Qt::red);
    Line1->setPalette(red);

    lblNoCamera = NewNotice(QStringLiteral("No camera found"), imgCamera);
    lblNoCamera->setObjectName(QStringLiteral("lblNoCamera"));
    lblNoCamera->hide();

    rectTop = new TAsRectangle(this);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    rectToolbar = new TAsRectangle(this);
    rectToolbar->setObjectName(QStringLiteral("rectToolbar"));
    lblTitle = NewTitle(QStringLiteral("Barcode Scanner"), rectToolbar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    imgFlash = new TAsRectangle(rectToolbar);
    imgFlash->setObjectName(QStringLiteral("imgFlash"));
    imgFlash->setCursor(Qt::PointingHandCursor);
    connect(imgFlash, &TAsRectangle::Clicked, this, &TAsBarcodeScannerForm::FlashClicked);

    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->hide();
    AniIndicator1 = new QWidget(this);
    AniIndicator1->setObjectName(QStringLiteral("AniIndicator1"));
    AniIndicator1->hide();

    rectBottom = new TAsRectangle(this);
    rectBottom->setObjectName(QStringLiteral("rectBottom"));
    rectBottom->SetFillColor(BottomColor);
    cbCamera = new QComboBox(rectBottom);
    cbCamera->setObjectName(QStringLiteral("cbCamera"));
    cbCamera->hide();
    btnOpenPicture = new QPushButton(QStringLiteral("Open picture…"), rectBottom);
    btnOpenPicture->setObjectName(QStringLiteral("btnOpenPicture"));
    btnOpenPicture->hide();
    connect(btnOpenPicture, &QPushButton::clicked, this, &TAsBarcodeScannerForm::ChoosePictureFile);

    tmrLine = new QTimer(this);
    tmrLine->setObjectName(QStringLiteral("tmrLine"));
    tmrLine->setInterval(200);
    connect(tmrLine, &QTimer::timeout, this, [this] { Line1->setVisible(!Line1->isVisible()); });
    SetThemeColor(FThemeColor);
}

void TAsBarcodeScannerForm::ChooseSource(TFrameSource* source) {
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (!source && !cameras.isEmpty()) {
        auto* camera = new TCameraFrameSource(QMediaDevices::defaultVideoInput(), this);
        source = camera;
        for (const QCameraDevice& device : cameras)
            cbCamera->addItem(device.description(), QVariant::fromValue(device));
        cbCamera->setCurrentIndex(std::max(qsizetype(0), cameras.indexOf(camera->Device())));
        cbCamera->setVisible(cameras.size() > 1);
        connect(cbCamera, &QComboBox::currentIndexChanged, camera, [this, camera](int index) {
            if (index >= 0)
                camera->SetDevice(cbCamera->itemData(index).value<QCameraDevice>());
        });
    } else if (!source) {
        source = new TPictureFrameSource(this);
        lblNoCamera->show();
        btnOpenPicture->show();
    }
    SetSource(source);
    ShowTorchMode();
}

void TAsBarcodeScannerForm::SetThemeColor(QRgb value) {
    FThemeColor = value;
    rectTop->SetFillColor(value);
    rectToolbar->SetFillColor(value);
}

void TAsBarcodeScannerForm::Shown() {
    SetThemeColor(FThemeColor);
    tmrLine->start();
    ShowTorchMode();
}

void TAsBarcodeScannerForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutParts();
}

void TAsBarcodeScannerForm::LayoutParts() {
    const int w = width();
    rectTop->setGeometry(0, 0, w, TopHeight);
    rectToolbar->setGeometry(0, TopHeight, w, ToolbarHeight);
    lblTitle->setGeometry(12, 0, w - FlashSize - 36, ToolbarHeight);
    imgFlash->setGeometry(w - FlashSize - 12, (ToolbarHeight - FlashSize) / 2, FlashSize,
                          FlashSize);
    const int pictureTop = TopHeight + ToolbarHeight;
    const int pictureHeight = std::max(0, height() - pictureTop - BottomHeight);
    imgCamera->setGeometry(0, pictureTop, w, pictureHeight);
    rectBack->setGeometry(imgCamera->rect());
    Line1->setGeometry((w - LineWidth) / 2, pictureHeight / 2 + LineBelowCentre, LineWidth,
                       LineHeight);
    lblNoCamera->setGeometry(20, pictureHeight / 2 - 120, w - 40, 80);
    rectBottom->setGeometry(0, height() - BottomHeight, w, BottomHeight);
    cbCamera->setGeometry(8, 8, std::min(w - 16, 260), BottomHeight - 16);
    const int buttonWidth = 160;
    btnOpenPicture->setGeometry(w - buttonWidth - 8, 8, buttonWidth, BottomHeight - 16);
}

void TAsBarcodeScannerForm::HandleFrame(const QVideoFrame& frame) {
    if (Closing())
        return;
    const QImage picture = VideoFrameImage(frame);
    if (picture.isNull())
        return;
    imgCamera->SetImage(picture);
    if (FScanInProgress)
        return;
    if (++FFrameTake % FramesPerDecode != 0)
        return;
    StartDecode(picture, false);
}

void TAsBarcodeScannerForm::StartDecode(const QImage& picture, bool fromPicture) {
    // Shared, not copied: the picture owns its pixels (QVideoFrame::toImage converts into
    // a new image, checked for every format shown) and an implicitly shared image is never
    // written in place, so the worker reads a stable bitmap without a 3.7 MB copy per
    // decode on this thread.
    FScanBitmap = picture;
    FScanInProgress = true;
    DecodeThread().start([link = FLink, bitmap = FScanBitmap, fromPicture] {
        const TDecodedBarcode result = DecodeBarcode(bitmap);
        QMutexLocker lock(&link->Lock);
        if (link->Form)
            QMetaObject::invokeMethod(
                link->Form,
                [form = link->Form, result, fromPicture] {
                    form->DecodeFinished(result, fromPicture);
                },
                Qt::QueuedConnection);
    });
}

// The running mark is cleared here, on the user-interface thread, rather than by the
// worker: a decode started between a found text and its delivery could deliver twice.
void TAsBarcodeScannerForm::DecodeFinished(const TDecodedBarcode& result, bool fromPicture) {
    FScanInProgress = false;
    if (Closing())
        return;
    if (result.Found()) {
        Deliver(result.Text);
        return;
    }
    if (fromPicture)
        lblNoCamera->setText(QStringLiteral("No barcode found in the picture"));
}

void TAsBarcodeScannerForm::Deliver(const QString& text) {
    lblResult->setText(text);
    // The sound never throws and a missing or unplayable file is skipped by the player, so
    // the text is delivered whatever becomes of the sound.
    if (FSound)
        FSound->Play(QStringLiteral("beep.mp3"));
    if (FOnRead)
        CallShowingErrors([&] { FOnRead(text); });
    done(QDialog::Accepted);
}

void TAsBarcodeScannerForm::Closed() {
    tmrLine->stop();
}

void TAsBarcodeScannerForm::FlashClicked() {
    if (!FrameSource()->IsActive())
        return;
    FrameSource()->SetTorchMode(FrameSource()->TorchMode() == QCamera::TorchOn ? QCamera::TorchOff
                                                                               : QCamera::TorchOn);
    ShowTorchMode();
}

void TAsBarcodeScannerForm::ShowTorchMode() {
    imgFlash->SetFillBitmap(FlashPicture(FrameSource()->TorchMode()));
}

void TAsBarcodeScannerForm::ChoosePictureFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open picture"), AsPicturesFolder(),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;All files (*)"));
    if (!path.isEmpty())
        OpenPicture(path);
}

void TAsBarcodeScannerForm::OpenPicture(const QString& path) {
    if (Closing())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        lblNoCamera->setText(QStringLiteral("Cannot read %1: %2")
                                 .arg(QFileInfo(path).fileName(), reader.errorString()));
        return;
    }
    imgCamera->SetImage(picture);
    lblNoCamera->setText(QString());
    if (!FScanInProgress)
        StartDecode(picture, true);
}
