// The photo window driven by frames fed through its frame source (this machine has no
// camera), and the camera tool of the toolkit's picture parameters that opens it.

#include "../dialogs/test_input_fixture.h"
#include "scanner_frames.h"
#include "screens/as_photo_form.h"
#include "screens/picture_frame_source.h"

#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_picture_view.h"

#include <QFileDialog>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using enum TAsInputParamType;

namespace {

// A photo with a red left half and a blue right half, to tell sides and colours apart
// after scaling.
QImage TwoColourPicture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return picture;
}

bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 60; }
bool IsBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60; }

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Saves the window's picture when STIKORA_SCREENSHOTS names a folder.
void Shoot(QWidget* window, const QString& name) {
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty())
        QVERIFY(window->grab().save(shots + QLatin1Char('/') + name));
}

} // namespace

class TestAsPhotoForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void shutterTakesThePictureOnScreen_data();
    void shutterTakesThePictureOnScreen();
    void cancelTakesNoPhoto();
    void applicationInBackgroundStopsTheCamera();
    void cameraToolPutsThePhotoInItsPicture();
    void withoutACameraTheToolOpensAPictureFile();

private:
    // A photo window over a frame source of the test's, shown and active.
    void Open(QRgb themeColor = 0xFF4682B4);

    QPointer<TAsPhotoForm> FForm;
    TPictureFrameSource* FSource = nullptr;
    QList<QImage> FTaken;
    TInputFormFixture F;
};

void TestAsPhotoForm::cleanup() {
    delete FForm.data();
    FTaken.clear();
    TInternalAsDialogForm::PhotoTaker = nullptr;
    F.TearDown();
}

void TestAsPhotoForm::Open(QRgb themeColor) {
    FSource = new TPictureFrameSource;
    FForm = TAsTakePhoto::Take(
        themeColor, [this](const QImage& photo) { FTaken << photo; }, FSource);
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QVERIFY(FSource->IsActive());
}

void TestAsPhotoForm::shutterTakesThePictureOnScreen_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("photo");
    QTest::newRow("VGA, NV12: as it is")
        << QSize(640, 480) << int(QVideoFrameFormat::Format_NV12) << QSize(640, 480);
    QTest::newRow("1920 x 1080, YUYV: as it is")
        << QSize(1920, 1080) << int(QVideoFrameFormat::Format_YUYV) << QSize(1920, 1080);
    QTest::newRow("5 MP, RGB: down to 1080 high")
        << QSize(2592, 1944) << int(QVideoFrameFormat::Format_XRGB8888) << QSize(1440, 1080);
    QTest::newRow("4K, NV12: down to 1920 wide")
        << QSize(3840, 2160) << int(QVideoFrameFormat::Format_NV12) << QSize(1920, 1080);
    QTest::newRow("portrait 1080 x 1920: down to 1080 high")
        << QSize(1080, 1920) << int(QVideoFrameFormat::Format_NV12) << QSize(607, 1080);
}

// The shutter waits for a picture, then takes the one on screen (the newest frame), made
// no larger than 1920 x 1080; the window closes with OK, stops the camera and goes.
void TestAsPhotoForm::shutterTakesThePictureOnScreen() {
    QFETCH(QSize, frame);
    QFETCH(int, format);
    QFETCH(QSize, photo);
    Open();
    QVERIFY(!FForm->btnShutter->isEnabled());
    Click(FForm->btnShutter);
    QVERIFY(FTaken.isEmpty());
    QVERIFY(FForm->isVisible());

    QImage older(640, 480, QImage::Format_RGB32);
    older.fill(Qt::green);
    FSource->Feed(FrameOf(older, QVideoFrameFormat::Format_NV12));
    FSource->Feed(FrameOf(TwoColourPicture(frame), QVideoFrameFormat::PixelFormat(format)));
    QVERIFY(FForm->btnShutter->isEnabled());
    QSignalSpy finished(FForm.data(), &QDialog::finished);
    Click(FForm->btnShutter);
    QCOMPARE(FTaken.size(), 1);
    const QImage taken = FTaken.first();
    QCOMPARE(taken.size(), photo);
    QVERIFY(IsRed(taken.pixel(taken.width() / 4, taken.height() / 2)));
    QVERIFY(IsBlue(taken.pixel(taken.width() * 3 / 4, taken.height() / 2)));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(!FSource->IsActive());
    // Frames still on their way change nothing.
    FSource->Feed(FrameOf(older, QVideoFrameFormat::Format_NV12));
    Click(FForm->btnShutter);
    QCOMPARE(FTaken.size(), 1);
    QTRY_VERIFY(!FForm);
}

void TestAsPhotoForm::cancelTakesNoPhoto() {
    Open(0xFF2E8B57);
    QCOMPARE(FForm->rectTop->FillColor(), QRgb(0xFF2E8B57));
    FSource->Feed(FrameOf(TwoColourPicture({640, 480}), QVideoFrameFormat::Format_NV12));
    Shoot(FForm, QStringLiteral("photo-window.png"));
    QSignalSpy finished(FForm.data(), &QDialog::finished);
    Click(FForm->btnCancel);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!FSource->IsActive());
    QTRY_VERIFY(!FForm);
    QVERIFY(FTaken.isEmpty());
}

void TestAsPhotoForm::applicationInBackgroundStopsTheCamera() {
    Open();
    // What the platform reports when the program goes to the background and back.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationSuspended);
    QVERIFY(!FSource->IsActive());
    FSource->Feed(FrameOf(TwoColourPicture({640, 480}), QVideoFrameFormat::Format_NV12));
    QVERIFY(!FForm->btnShutter->isEnabled());
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(FSource->IsActive());
    FSource->Feed(FrameOf(TwoColourPicture({640, 480}), QVideoFrameFormat::Format_NV12));
    QVERIFY(FForm->btnShutter->isEnabled());
}

// The tool of the second of two picture parameters: the photo goes into that picture
// alone, and the form reads it back when accepted.
void TestAsPhotoForm::cameraToolPutsThePhotoInItsPicture() {
    F.SetUp();
    TAsDialog::Color = 0xFF2E8B57;
    TInternalAsDialogForm::PhotoTaker = [this](const TAsBarcodeScanLook& look,
                                               std::function<void(const QImage&)> OnTaken) {
        FSource = new TPictureFrameSource;
        FForm = TAsTakePhoto::Take(look.Color, std::move(OnTaken), FSource);
        return true;
    };
    F.Params().Add(QStringLiteral("Label"), ipPicture);
    TAsInputParam& shelf = F.Params().Add(QStringLiteral("Shelf"), ipPicture);
    F.Open();
    auto* view = F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView1"));
    Click(F.Control(QStringLiteral("btnPictureCamera1")));
    QVERIFY(FForm);
    QCOMPARE(FForm->rectTop->FillColor(), QRgb(0xFF2E8B57));
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QVERIFY(F.Host()->findChild<QFileDialog*>() == nullptr);
    FSource->Feed(FrameOf(TwoColourPicture({2592, 1944}), QVideoFrameFormat::Format_NV12));
    Click(FForm->btnShutter);
    QCOMPARE(view->Picture().size(), QSize(1440, 1080));
    QVERIFY(IsRed(view->Picture().pixel(100, 540)));
    QVERIFY(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView0"))->Picture().isNull());
    QTRY_VERIFY(!FForm);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(QImage::fromData(shelf.ValueBytes, "JPG").size(), QSize(1440, 1080));
}

// The installed action asks for a camera at each tap; without one it opens nothing and the
// tool asks for a picture file like the open tool.
void TestAsPhotoForm::withoutACameraTheToolOpensAPictureFile() {
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    F.SetUp();
    TAsTakePhoto::InstallInDialogs();
    F.Params().Add(QStringLiteral("Photo"), ipPicture);
    F.Open();
    Click(F.Control(QStringLiteral("btnPictureCamera0")));
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = F.Host()->findChild<QFileDialog*>(QStringLiteral("dlgOpenPicture"))));
    QVERIFY(!qobject_cast<TAsPhotoForm*>(QApplication::activeModalWidget()));
    dialog->reject();
}

QTEST_MAIN(TestAsPhotoForm)
#include "test_as_photo_form.moc"
