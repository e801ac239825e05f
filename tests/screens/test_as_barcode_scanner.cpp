// The scanner window driven by frames fed through its frame source (this machine has no
// camera), with the real dialog toolkit for the search-box button.

#include "../dialogs/test_input_fixture.h"
#include "scanner_frames.h"
#include "screens/as_barcode_scanner.h"
#include "screens/as_barcode_scanner_form.h"
#include "screens/picture_frame_source.h"
#include "screens/scanner_picture.h"
#include "screens/video_frame_image.h"

#include "dialogs/as_rectangle.h"
#include "platform/media_sound_player.h"
#include "platform/sound_player.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using enum TAsInputParamType;

namespace {

// Notes what it was asked to play into the shared log.
class TRecordingSoundPlayer : public TSoundPlayer {
public:
    // Keeps a reference to the list, so the log has to outlive every player made over it.
    explicit TRecordingSoundPlayer(QStringList& log) : FLog(log) {}
    void Play(const QString& fileName) override { FLog << QStringLiteral("play ") + fileName; }

private:
    QStringList& FLog;
};

// What a decode of "400638133393" gives: zint is handed 12 digits and adds the check digit itself.
// The digits weighted 1 and 3 in turn sum to 20 + 3 * 23 = 89, and 1 more reaches the next
// multiple of ten, hence the final 1.
const QString Code = QStringLiteral("4006381333931");

QVideoFrame SymbolFrame() {
    // Static, so the symbol is drawn once per run however many frames the tests feed; each call
    // still builds a video frame of its own from it.
    static const QImage frame =
        InFrame(SymbolPicture(BARCODE_EANX, "400638133393", 3), QSize(640, 480));
    return FrameOf(frame, QVideoFrameFormat::Format_NV12);
}

// A label on a table, as a camera would show it: for pictures of the window.
QVideoFrame LabelPhoto() {
    QImage photo(640, 480, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient table(0, 0, 640, 480);
    table.setColorAt(0, QColor(96, 84, 72));
    table.setColorAt(1, QColor(58, 50, 44));
    painter.fillRect(photo.rect(), table);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(248, 248, 244));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(130, 140, 380, 300), 10, 10);
    // The same symbol as in SymbolFrame, centred across the 640-pixel width by taking half its own
    // width from 320.
    const QImage symbol = SymbolPicture(BARCODE_EANX, "400638133393", 3);
    painter.drawImage(QPoint(320 - symbol.width() / 2, 200), symbol);
    painter.setPen(Qt::black);
    painter.drawText(QRect(130, 155, 380, 30), Qt::AlignCenter, QStringLiteral("Rose tea 250 g"));
    // Painting is finished explicitly because the picture is read on the next line, while the
    // painter is still in scope.
    painter.end();
    return FrameOf(photo, QVideoFrameFormat::Format_NV12);
}

// Saves the window's picture when STIKORA_SCREENSHOTS names a folder.
void Shoot(QWidget* window, const QString& name) {
    // Without the variable the tests take no pictures and need no folder. A failed save marks the
    // test as failed, but QVERIFY returns from this helper only, so the caller runs on.
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty())
        QVERIFY(window->grab().save(shots + QLatin1Char('/') + name));
}

// Plain white holds no symbol, so a decode of this frame ends without a result. It comes as YUYV
// where the symbol frames are NV12, so both layouts pass through the window.
QVideoFrame BlankFrame() {
    QImage white(640, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    return FrameOf(white, QVideoFrameFormat::Format_YUYV);
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each data row. A slot ending in _data fills the table for the test of the same name.
class TestAsBarcodeScanner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void fourthFrameIsTheFirstDecoded();
    void framesDuringADecodeAreNotCounted();
    void readsOnceThenClosesAndGoes();
    void missingOrBrokenSoundStillDelivers_data();
    void missingOrBrokenSoundStillDelivers();
    void closedByTheUserReadsNothing();
    void flashSwitchesTheTorch_data();
    void flashSwitchesTheTorch();
    void withoutACameraAPictureFileIsDecoded();
    void scanAppliesTheSharedLook();
    void searchBoxButtonOpensTheScanner();
    void textWithoutItsDialogIsShownInAMessage();
    void applicationInBackgroundStopsTheCamera();

private:
    // A scanner over a frame source of the test's, shown and active.
    void OpenScanner();
    // Hands the same frame over `times` times in a row without running the event loop in between,
    // so a count checked right after it depends on these frames alone.
    void Feed(const QVideoFrame& frame, int times = 1);

    // The form deletes itself some time after closing. The guarded pointer turns null then, which
    // is what the tests wait for with QTRY_VERIFY(!FForm).
    QPointer<TAsBarcodeScannerForm> FForm;
    // Set only by tests that feed frames, and not cleared between tests, so a test must assign it
    // before calling Feed.
    TPictureFrameSource* FSource = nullptr;
    // Shared by the recording player and the read callback of OpenScanner, so it shows the order
    // of sound and text as well as their number.
    QStringList FLog;
    TInputFormFixture F;
};

void TestAsBarcodeScanner::init() {
    FLog.clear();
    TAsBarcodeScanner::SoundPlayer = std::make_shared<TRecordingSoundPlayer>(FLog);
}

void TestAsBarcodeScanner::cleanup() {
    // Null when the form has already deleted itself, and deleting null does nothing. A test that
    // stopped at a failed check leaves its form to be removed here.
    delete FForm.data();
    // These are statics, so what one test put in them would otherwise still be there for the next.
    TInternalAsDialogForm::BarcodeScanner = nullptr;
    TAsBarcodeScanner::SoundPlayer.reset();
    TAsBarcodeScanner::Style.clear();
    F.TearDown();
}

void TestAsBarcodeScanner::OpenScanner() {
    FSource = new TPictureFrameSource;
    FForm = new TAsBarcodeScannerForm(FSource, TAsBarcodeScanner::SoundPlayer);
    // The text goes to the same log as the sound, with a "read " prefix that tells the two apart.
    FForm->SetOnRead([this](const QString& text) { FLog << QStringLiteral("read ") + text; });
    // open() returns at once, unlike exec(), so the test can go on feeding frames while the window
    // is up.
    FForm->open();
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QVERIFY(FSource->IsActive());
}

void TestAsBarcodeScanner::Feed(const QVideoFrame& frame, int times) {
    for (int i = 0; i < times; ++i)
        FSource->Feed(frame);
}

void TestAsBarcodeScanner::fourthFrameIsTheFirstDecoded() {
    OpenScanner();
    for (int i = 1; i <= 3; ++i) {
        // Emptied before each frame, so the size checked below can only come from the frame just
        // fed and not from an earlier one.
        FForm->imgCamera->SetImage({});
        Feed(SymbolFrame());
        // Previewed: the picture is the frame's.
        QCOMPARE(FForm->imgCamera->Image().size(), QSize(640, 480));
        QCOMPARE(FForm->FrameTake(), i);
        QVERIFY(!FForm->ScanInProgress());
    }
    // Lets pending events run, so that a result delivered by mistake for one of the first three
    // frames would have a chance to reach the log.
    QTest::qWait(0);
    QVERIFY(FLog.isEmpty());
    FForm->Line1->show();
    // Put straight into the preview and not fed, so the frame count stays at 3 and the next fed
    // frame is still the fourth.
    FForm->imgCamera->SetImage(VideoFrameImage(LabelPhoto()));
    Shoot(FForm, QStringLiteral("scanner-light.png"));
    Feed(SymbolFrame());
    QCOMPARE(FForm->FrameTake(), 4);
    QVERIFY(FForm->ScanInProgress());
    // Compared as a whole list: the sound comes first, then the text, and nothing else.
    QTRY_COMPARE(FLog,
                 (QStringList{QStringLiteral("play beep.mp3"), QStringLiteral("read ") + Code}));
    // The form can still be asked after the read because it outlives its closing for a short
    // while.
    QCOMPARE(FForm->lblResult->text(), Code);
}

void TestAsBarcodeScanner::framesDuringADecodeAreNotCounted() {
    OpenScanner();
    // The fourth blank frame starts a decode, which keeps the window busy for the frames that
    // follow.
    Feed(BlankFrame(), 4);
    QVERIFY(FForm->ScanInProgress());
    // The decode's result can only arrive through the event loop, so it is still running.
    Feed(SymbolFrame(), 3);
    // Seven frames have been fed by now, but the three that came during the decode left the count
    // at 4.
    QCOMPARE(FForm->FrameTake(), 4);
    QTRY_VERIFY(!FForm->ScanInProgress());
    // Nothing found: no sound, no text, the window stays.
    QVERIFY(FLog.isEmpty());
    QVERIFY(FForm->isVisible());
    // Counting goes on from 4 once the decode is over: these are frames 5, 6 and 7, which start
    // nothing, and the next one, the 8th, is decoded.
    Feed(SymbolFrame(), 3);
    QVERIFY(!FForm->ScanInProgress());
    Feed(SymbolFrame());
    QCOMPARE(FForm->FrameTake(), 8);
    QVERIFY(FForm->ScanInProgress());
    // Two entries, the sound and the text, both from the second decode.
    QTRY_COMPARE(FLog.size(), 2);
    QCOMPARE(FLog.last(), QStringLiteral("read ") + Code);
}

void TestAsBarcodeScanner::readsOnceThenClosesAndGoes() {
    OpenScanner();
    // Made before any frame is fed, so the signal cannot be missed.
    QSignalSpy finished(FForm.data(), &QDialog::finished);
    QVERIFY(FForm->tmrLine->isActive());
    // The aiming line blinks.
    const bool lineShown = FForm->Line1->isVisible();
    // The timer's interval is 200 ms, checked below, so a change shows well within the time
    // QTRY_VERIFY waits.
    QTRY_VERIFY(FForm->Line1->isVisible() != lineShown);
    Feed(SymbolFrame(), 4);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(!FForm->isVisible());
    QVERIFY(!FSource->IsActive());
    QVERIFY(!FForm->tmrLine->isActive());
    QVERIFY(FForm->tmrSelfDestruct->isActive());
    QCOMPARE(FForm->tmrSelfDestruct->interval(), 500);
    QCOMPARE(FForm->tmrLine->interval(), 200);
    // A camera still delivering after the close reads nothing more.
    FSource->Start();
    // Eight frames are enough to contain two multiples of four, so a window that went on counting
    // after its close would decode again.
    Feed(SymbolFrame(), 8);
    QTRY_VERIFY(!FForm); // gone half a second after closing
    QCOMPARE(FLog.count(QStringLiteral("read ") + Code), 1);
    // One sound and one text: the late frames caused no second beep either.
    QCOMPARE(FLog.size(), 2);
}

void TestAsBarcodeScanner::missingOrBrokenSoundStillDelivers_data() {
    QTest::addColumn<QByteArray>("beep");
    QTest::newRow("no beep.mp3") << QByteArray();
    // The length 25 takes in the whole text. It begins like an ID3 tag, as many MP3 files do, but
    // has no audio behind it.
    QTest::newRow("beep.mp3 not a sound") << QByteArray("ID3 this is no MPEG audio", 25);
}

void TestAsBarcodeScanner::missingOrBrokenSoundStillDelivers() {
    QFETCH(QByteArray, beep);
    QTemporaryDir documents;
    // An empty value means that no file is written at all. Otherwise the file object ends with
    // this block, which closes it and puts the bytes on disk before the player is made.
    if (!beep.isEmpty()) {
        QFile file(documents.filePath(QStringLiteral("beep.mp3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(beep);
    }
    // The real player takes the place of the recording one, with the temporary folder as the only
    // place given to it.
    auto player = std::make_shared<TMediaSoundPlayer>(QStringList{documents.path()});
    FSource = new TPictureFrameSource;
    FForm = new TAsBarcodeScannerForm(FSource, player);
    // The log is not used here, since this player does not write to it; the text alone shows that
    // the read got through.
    QStringList read;
    FForm->SetOnRead([&](const QString& text) { read << text; });
    FForm->open();
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    Feed(SymbolFrame(), 4);
    QTRY_COMPARE(read, QStringList{Code});
    QTRY_VERIFY(!FForm);
}

void TestAsBarcodeScanner::closedByTheUserReadsNothing() {
    OpenScanner();
    // Two frames stay below the four needed for a decode, so Escape arrives while none is running.
    Feed(BlankFrame(), 2);
    QTest::keyClick(FForm, Qt::Key_Escape);
    // Checked without waiting: the key press is handled before keyClick returns, and the window
    // has stopped its source and started its timer by then.
    QCOMPARE(FForm->result(), int(QDialog::Rejected));
    QVERIFY(!FSource->IsActive());
    QVERIFY(FForm->tmrSelfDestruct->isActive());
    QTRY_VERIFY(!FForm);
    QVERIFY(FLog.isEmpty());
}

void TestAsBarcodeScanner::flashSwitchesTheTorch_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("afterPresses");
    // One press for each entry of the list: from off, the first turns the torch on and the second
    // turns it off again.
    QTest::newRow("off, on, off") << int(QCamera::TorchOff)
                                  << QList<int>{QCamera::TorchOn, QCamera::TorchOff};
    // Automatic counts as not on, so the first press goes to on and not to off.
    QTest::newRow("automatic, on") << int(QCamera::TorchAuto) << QList<int>{QCamera::TorchOn};
}

void TestAsBarcodeScanner::flashSwitchesTheTorch() {
    QFETCH(int, start);
    QFETCH(QList<int>, afterPresses);
    OpenScanner();
    FSource->SetTorchMode(QCamera::TorchMode(start));
    // The bolt shows white on the title bar.
    const QImage shown = FForm->imgFlash->grab().toImage();
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += qGray(shown.pixel(x, y)) > 200 ? 1 : 0;
    // Counts pixels brighter than 200 of 255 and asks for more than 20, so the exact shape and
    // smoothed edges of the bolt do not matter. The message gives the count on failure.
    QVERIFY2(white > 20, qPrintable(QString::number(white)));
    for (int expected : afterPresses) {
        // Taken anew before each press, so every switch has to change the icon from the one just
        // before it.
        const QImage before = FForm->imgFlash->FillBitmap().toImage();
        Click(FForm->imgFlash);
        QCOMPARE(int(FSource->TorchMode()), expected);
        QVERIFY(FForm->imgFlash->FillBitmap().toImage() != before);
    }
    // With the camera stopped the flash does nothing.
    FSource->Stop();
    // The mode is read after the stop, so the check compares only what the press itself changes.
    const int now = FSource->TorchMode();
    Click(FForm->imgFlash);
    QCOMPARE(int(FSource->TorchMode()), now);
}

void TestAsBarcodeScanner::withoutACameraAPictureFileIsDecoded() {
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("A camera is attached: the window uses it");
    QStringList read;
    // Scan makes its own frame source and returns the open form, so FSource plays no part in this
    // test.
    FForm = TAsBarcodeScanner::Scan([&](const QString& text) { read << text; });
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QVERIFY(FForm->lblNoCamera->isVisible());
    QCOMPARE(FForm->lblNoCamera->text(), QStringLiteral("No camera found"));
    QVERIFY(FForm->btnOpenPicture->isVisible());
    QCOMPARE(FForm->btnOpenPicture->text(), QStringLiteral("Open picture…"));
    QVERIFY(!FForm->cbCamera->isVisible());

    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closed first, so the bytes are in the file when the window tries to read it.
    file.close();
    FForm->OpenPicture(broken);
    // No waiting is needed: an unreadable file is reported before OpenPicture returns, and by its
    // name without the folder.
    QVERIFY(FForm->lblNoCamera->text().startsWith(QStringLiteral("Cannot read broken.png")));
    QVERIFY(FForm->isVisible());

    const QString empty = folder.filePath(QStringLiteral("empty.png"));
    QVERIFY(VideoFrameImage(BlankFrame()).save(empty));
    FForm->OpenPicture(empty);
    // A readable picture goes to the decoder, so this message arrives later and has to be waited
    // for.
    QTRY_COMPARE(FForm->lblNoCamera->text(), QStringLiteral("No barcode found in the picture"));
    QVERIFY(FForm->isVisible());

    const QString label = folder.filePath(QStringLiteral("label.png"));
    // A QR code this time, after the EAN symbols of the frames. The same window reads it after two
    // failures, so a failed picture does not end the scan.
    QVERIFY(SymbolPicture(BARCODE_QRCODE, "STK-0042", 4).save(label));
    FForm->OpenPicture(label);
    QTRY_COMPARE(read, QStringList{QStringLiteral("STK-0042")});
    QTRY_VERIFY(!FForm);
}

void TestAsBarcodeScanner::scanAppliesTheSharedLook() {
    // Both are set before Scan, which applies them to the window it opens.
    TAsBarcodeScanner::ThemeColor = 0xFF1E2A38;
    TAsBarcodeScanner::Style = QStringLiteral("QLabel#lblTitle { font-style: italic; }");
    FForm = TAsBarcodeScanner::Scan({});
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    QCOMPARE(FForm->windowTitle(), QStringLiteral("BarcodeScanner"));
    QCOMPARE(FForm->lblTitle->text(), QStringLiteral("Barcode Scanner"));
    QCOMPARE(FForm->rectToolbar->FillColor(), QRgb(0xFF1E2A38));
    QCOMPARE(FForm->rectTop->FillColor(), QRgb(0xFF1E2A38));
    // The bottom bar keeps its own dark grey and does not follow the theme colour.
    QCOMPARE(FForm->rectBottom->FillColor(), QRgb(0xFF303030));
    QVERIFY(FForm->lblTitle->font().italic());
    QCOMPARE(FForm->windowModality(), Qt::ApplicationModal);
    QCOMPARE(FForm->Line1->width(), 327);
    // The aiming line sits 50 pixels below the middle of the preview: at a height of 400 its
    // centre would be at 250.
    QCOMPARE(FForm->Line1->geometry().center().y(), FForm->imgCamera->height() / 2 + 50);
    QVERIFY(FForm->rectBack->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The line blinks, so it is shown explicitly to have it in the picture.
    FForm->Line1->show();
    Shoot(FForm, QStringLiteral("scanner-dark-no-camera.png"));
    FForm->imgCamera->SetImage(VideoFrameImage(LabelPhoto()));
    FForm->lblNoCamera->setText(QString());
    Shoot(FForm, QStringLiteral("scanner-dark-picture.png"));
}

void TestAsBarcodeScanner::searchBoxButtonOpensTheScanner() {
    F.SetUp();
    TAsBarcodeScanner::InstallInDialogs();
    // The scanner opened from a dialog takes its colour from here, as the toolbar check below
    // shows.
    TAsDialog::Color = 0xFF2E8B57;
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    param.Tag = 1; // with the barcode button
    QStringList searched;
    param.OnTextChange = [&](const QString& text) {
        searched << text;
    };
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    Click(box->findChild<TAsButton*>(QStringLiteral("btnBarcode0")));
    QTRY_VERIFY(QApplication::activeModalWidget());
    // The button's handler makes the scanner, so the test finds it as the active modal window.
    // Keeping it in FForm lets cleanup() remove it if a check fails.
    FForm = qobject_cast<TAsBarcodeScannerForm*>(QApplication::activeModalWidget());
    QVERIFY(FForm);
    QCOMPARE(FForm->rectToolbar->FillColor(), QRgb(0xFF2E8B57));
    FSource = qobject_cast<TPictureFrameSource*>(FForm->FrameSource());
    QVERIFY(FSource); // no camera here
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    Feed(SymbolFrame(), 4);
    QTRY_COMPARE(box->text(), Code);
    // The box searches as if the code had been typed.
    QTRY_COMPARE(searched, QStringList{Code});
    // Only the sound is logged, because the text goes to the search box and not to the callback
    // that OpenScanner would set.
    QCOMPARE(FLog, QStringList{QStringLiteral("play beep.mp3")});
    QTRY_VERIFY(!FForm);
}

void TestAsBarcodeScanner::textWithoutItsDialogIsShownInAMessage() {
    F.SetUp();
    TAsBarcodeScanner::InstallInDialogs();
    F.Params().Add(QStringLiteral("Search"), ipSearchBox).Tag = 1;
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    // Guards the search form itself, since F.Host() is asked again later and must then find the
    // form of the message.
    QPointer<TInternalAsDialogForm> form = F.Host();
    Click(box->findChild<TAsButton*>(QStringLiteral("btnBarcode0")));
    QTRY_VERIFY(QApplication::activeModalWidget());
    FForm = qobject_cast<TAsBarcodeScannerForm*>(QApplication::activeModalWidget());
    QVERIFY(FForm);
    FSource = qobject_cast<TPictureFrameSource*>(FForm->FrameSource());
    QVERIFY(FSource);
    // The search form goes away while the scanner is open.
    delete form.data();
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    Feed(SymbolFrame(), 4);
    // The box that asked for the code is gone, so a new form comes up to show the text.
    QTRY_VERIFY(F.Host());
    QTRY_VERIFY(F.Host()->isVisible());
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblMessage"))->text(), Code);
    QCOMPARE(F.Control<TAsButton>(QStringLiteral("btnOK"))->Text(), QStringLiteral("OK"));
}

void TestAsBarcodeScanner::applicationInBackgroundStopsTheCamera() {
    OpenScanner();
    // What the platform reports when the application goes to the background and back.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationSuspended);
    QVERIFY(!FSource->IsActive());
    Feed(BlankFrame(), 4);
    // The four frames fed while the source was stopped never reached the counter.
    QCOMPARE(FForm->FrameTake(), 0);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(FSource->IsActive());
    Feed(BlankFrame(), 2);
    // Counts only the two frames fed after the return, which is too few to start a decode.
    QCOMPARE(FForm->FrameTake(), 2);
}

// Makes the QApplication that the widgets need and runs the tests. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestAsBarcodeScanner)
#include "test_as_barcode_scanner.moc"
