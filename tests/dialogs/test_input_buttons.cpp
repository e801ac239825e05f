// The buttons and keys of input forms: picture tools, the file button, the search
// box's clear and barcode buttons, Enter in a search box, click handlers and Delete.
#include "base/light_color.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_color_panel.h"
#include "dialogs/controls/as_picture_view.h"
#include "settings/device_utilities.h"
#include "test_input_fixture.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QToolButton>

using enum TAsInputParamType;

// Works the buttons and keys of a form as a user would and checks both the widgets and the values
// written back on OK. A typical test adds parameters, calls F.Open(), finds widgets by a name
// ending in the parameter's index, clicks or types, then calls F.PressOk() and reads the
// parameter. F.Control() searches the newest host, so once a second dialog is open it finds that
// dialog's widgets; pointers to the form's own widgets are fetched before.
class TestInputButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fixture is set up and taken down for each data row too, so parameters and dialogs of one
    // row do not reach the next.
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void PictureToolBar_data();
    void PictureToolBar();
    void PictureClearEmptiesTheBytes();
    void PictureDrawButtonDrawsIntoThePicture_data();
    void PictureDrawButtonDrawsIntoThePicture();
    void PictureFileButtonsLoadTheChosenFile_data();
    void PictureFileButtonsLoadTheChosenFile();
    void PictureFileDialogStartsInAFolder_data();
    void PictureFileDialogStartsInAFolder();
    void ColorButtonOpensThePicker_data();
    void ColorButtonOpensThePicker();
    void FileButtonReadsTheChosenFile();
    void ClearButtonEmptiesTheSearchBox();
    void BarcodeButtonFillsTheSearchBox();
    void EnterInSearchBoxCallsOnEnterKey();
    void ClickHandlersGetTheirControl_data();
    void ClickHandlersGetTheirControl();
    void DeleteKeyRemovesSelectedListRows();
    void DeleteKeyActsWhereItIsPressed_data();
    void DeleteKeyActsWhereItIsPressed();
    void SearchBoxButtonsReadInBothLooks_data();
    void SearchBoxButtonsReadInBothLooks();

private:
    // Presses `button` of the newest host.
    void Press(const QString& button) const {
        // A failed QVERIFY marks the test as failed and returns from this helper only; it keeps
        // the click below from using a null pointer.
        auto* shown = F.Control<TAsButton>(button);
        QVERIFY(shown);
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
    }
    // Waits until the dialog a form opened has gone and the form is shown again.
    void WaitForForm(const QPointer<TInternalAsDialogForm>& form) const {
        // The QPointer makes the condition false, not dangling, if the form is deleted during the
        // wait. Being visible is not enough: the closed dialog may still count as the newest host
        // for a moment, and F.Control() would then search the wrong one.
        QTRY_VERIFY(form && form->isVisible());
        QTRY_COMPARE(F.Host(), form.data());
    }

    TInputFormFixture F;
};

namespace {

// A plain picture whose size serves as its mark: the tests tell 4 by 3 from 6 by 5 to see which
// picture a view or a parameter holds.
QByteArray PngBytes(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return BitmapToBytes(image);
}

} // namespace

// The tag selects the tools: 0 shows them all, 1 leaves out the button that loads a file, and -1
// hides the whole bar.
void TestInputButtons::PictureToolBar_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("toolBar");
    QTest::addColumn<bool>("load");
    QTest::newRow("all tools") << 0 << true << true;
    QTest::newRow("no library") << 1 << true << false;
    QTest::newRow("no tool bar") << -1 << false << false;
}

void TestInputButtons::PictureToolBar() {
    QFETCH(int, tag);
    QFETCH(bool, toolBar);
    QFETCH(bool, load);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Photo");
    param.ParamType = ipPicture;
    param.Tag = tag;
    param.Height = 120;
    F.Open();
    auto* picture = F.Control(QStringLiteral("ctlTAsPictureView0"));
    QVERIFY(picture);
    QCOMPARE(picture->height(), 120);
    auto* tools = picture->findChild<QWidget*>(QStringLiteral("pnlPictureTools0"));
    // The bar and its buttons exist for tag -1 as well and are merely hidden, so they can be
    // looked up and measured in all three rows.
    QVERIFY(tools);
    QCOMPARE(tools->isVisible(), toolBar);
    QCOMPARE(tools->height(), 50);
    for (const char* role : {"Clear", "Camera", "Draw"}) {
        // The names are put together from role and parameter index, such as btnPictureClear0.
        auto* button = tools->findChild<QToolButton*>(
            QStringLiteral("btnPicture%1%2").arg(QLatin1String(role)).arg(0));
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(48, 48));
        QCOMPARE(button->isVisible(), toolBar);
    }
    QCOMPARE(tools->findChild<QToolButton*>(QStringLiteral("btnPictureLoad0"))->isVisible(), load);
}

// Three pictures go through one form: one left alone, one cleared with its button and one whose
// bytes cannot be decoded. Having them side by side also shows that the clear button affects only
// the picture with its own index.
void TestInputButtons::PictureClearEmptiesTheBytes() {
    TAsInputParam& kept = F.Params().Add();
    kept.Name = QStringLiteral("Kept");
    kept.ParamType = ipPicture;
    kept.ValueBytes = PngBytes({4, 3}, Qt::red);
    TAsInputParam& cleared = F.Params().Add();
    cleared.Name = QStringLiteral("Cleared");
    cleared.ParamType = ipPicture;
    cleared.ValueBytes = PngBytes({4, 3}, Qt::blue);
    TAsInputParam& broken = F.Params().Add();
    broken.Name = QStringLiteral("Broken");
    broken.ParamType = ipPicture;
    broken.ValueBytes = QByteArray("not a picture");
    F.Open();
    QCOMPARE(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView0"))->Picture().size(),
             QSize(4, 3));
    // Bytes that are no picture open as an empty view without stopping the form.
    QVERIFY(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView2"))->Picture().isNull());
    QTest::mouseClick(F.Control(QStringLiteral("btnPictureClear1")), Qt::LeftButton);
    QVERIFY(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView1"))->Picture().isNull());
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    // OK writes the picture back as a JPEG. That format loses detail, so the colour is checked as
    // a red above 200 and not as exactly 255.
    QVERIFY(kept.ValueBytes.startsWith("\xFF\xD8"));
    const QImage decoded = QImage::fromData(kept.ValueBytes, "JPG");
    QCOMPARE(decoded.size(), QSize(4, 3));
    QVERIFY(qRed(decoded.pixel(1, 1)) > 200);
    // An empty view writes back empty bytes, whether it was cleared or could not be decoded; the
    // undecodable input is not kept.
    QVERIFY(cleared.ValueBytes.isEmpty());
    QVERIFY(broken.ValueBytes.isEmpty());
}

void TestInputButtons::PictureDrawButtonDrawsIntoThePicture_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The form hides while the board shows and comes back after it, with the drawing in the
// picture whose tool was pressed when the board was accepted.
void TestInputButtons::PictureDrawButtonDrawsIntoThePicture() {
    QFETCH(bool, accept);
    // The untouched first picture would reveal a drawing that landed in the wrong view.
    TAsInputParam& other = F.Params().Add();
    other.Name = QStringLiteral("Other");
    other.ParamType = ipPicture;
    TAsInputParam& signature = F.Params().Add();
    signature.Name = QStringLiteral("Signature");
    signature.ParamType = ipPicture;
    signature.ValueBytes = PngBytes({4, 3}, Qt::red);
    F.Open();
    QPointer<TInternalAsDialogForm> form = F.Host();
    // Fetched while the form is the newest host; after the click the same lookup would search the
    // board.
    auto* picture = F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView1"));
    QTest::mouseClick(F.Control(QStringLiteral("btnPictureDraw1")), Qt::LeftButton);
    // The board opens through the event loop, so the test waits first for a new host and then for
    // it to show.
    QTRY_VERIFY(F.Host() != form);
    QTRY_VERIFY(F.Host()->isVisible());
    QVERIFY(!form->isVisible());
    QCOMPARE(F.Host()->DialogType(), TAsDialogType::dtDrawBoard);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Signature"));
    QCOMPARE(F.Control<TAsButton>(QStringLiteral("btnOK"))->Text(), QStringLiteral("OK"));
    QCOMPARE(F.Control<TAsButton>(QStringLiteral("btnCancel"))->Text(), QStringLiteral("Cancel"));
    QWidget* area = F.Host()->pbArea;
    // Kept now because the board is gone by the time the result is compared; an accepted drawing
    // has the size of the whole area, not of the picture it replaces.
    const QSize areaSize = area->size();
    // Draws a level line from x 20 to 80 at y 40. Its middle, (50, 40), must then be nearly black,
    // while (50, 80), well below the stroke, must still be pure white.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 40));
    QTest::mouseMove(area, QPoint(80, 40));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(80, 40));
    Press(accept ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"));
    WaitForForm(form);
    if (accept) {
        QCOMPARE(picture->Picture().size(), areaSize);
        QVERIFY(qGray(picture->Picture().pixel(50, 40)) < 60);
        QCOMPARE(picture->Picture().pixel(50, 80), 0xFFFFFFFFu);
    } else {
        // Cancel leaves the red 4 by 3 picture in place, and OK on the form then writes that one
        // back.
        QCOMPARE(picture->Picture().size(), QSize(4, 3));
    }
    QVERIFY(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView0"))->Picture().isNull());
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(QImage::fromData(signature.ValueBytes, "JPG").size(), accept ? areaSize : QSize(4, 3));
    QVERIFY(other.ValueBytes.isEmpty());
}

// The button names end in 1 because the tools of the second picture are used; the first picture is
// there to stay empty.
void TestInputButtons::PictureFileButtonsLoadTheChosenFile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("picture");
    QTest::newRow("open, a picture") << "btnPictureLoad1" << true;
    QTest::newRow("camera, a picture") << "btnPictureCamera1" << true;
    QTest::newRow("open, not a picture") << "btnPictureLoad1" << false;
}

// Without a camera or a photo library, both tools ask for a file; one that is not a
// picture leaves the picture as it was.
void TestInputButtons::PictureFileButtonsLoadTheChosenFile() {
    QFETCH(QString, button);
    QFETCH(bool, picture);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the dialog offers it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture ? PngBytes({6, 5}, Qt::blue) : QByteArray("not a picture"));
    }
    F.Params().Add(QStringLiteral("Other"), ipPicture);
    TAsInputParam& photo = F.Params().Add(QStringLiteral("Photo"), ipPicture);
    photo.ValueBytes = PngBytes({4, 3}, Qt::red);
    F.Open();
    auto* view = F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView1"));
    QTest::mouseClick(F.Control(button), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    // The dialog is a child of the form and not a host of its own, so it is searched for below
    // F.Host(). The search repeats until the pointer is set, and the extra parentheses mark the
    // assignment as intended.
    QTRY_VERIFY((dialog = F.Host()->findChild<QFileDialog*>(QStringLiteral("dlgOpenPicture"))));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QVERIFY(dialog->nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("*.png")));
    // The form stays as it is behind the dialog.
    QVERIFY(F.Host()->isVisible());
    // Turns null when the dialog is deleted, which the wait below uses as the sign that the choice
    // has been dealt with.
    QPointer<QFileDialog> shown = dialog;
    dialog->selectFile(path);
    QPushButton* open = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    // A click on a disabled button does nothing and the dialog would stay open, so the selection
    // has to enable Open first.
    QTRY_VERIFY(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY(!shown);
    // The file replaces the 4 by 3 picture with a 6 by 5 one; bytes that cannot be decoded leave
    // the old size.
    QCOMPARE(view->Picture().size(), picture ? QSize(6, 5) : QSize(4, 3));
    QVERIFY(F.Control<TAsPictureView>(QStringLiteral("ctlTAsPictureView0"))->Picture().isNull());
}

void TestInputButtons::PictureFileDialogStartsInAFolder_data() {
    QTest::addColumn<bool>("pictures");
    QTest::newRow("the pictures folder") << true;
    QTest::newRow("no pictures folder: home") << false;
}

// The dialog opens in a folder that exists, with an empty name: a pictures folder that does
// not exist would be offered as the name of a file to open.
void TestInputButtons::PictureFileDialogStartsInAFolder() {
    QFETCH(bool, pictures);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (pictures)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
    const QByteArray oldHome = qgetenv("HOME");
    // Qt reads the user's folder settings from this directory on Linux. Pointing it into the
    // temporary home keeps a pictures folder configured on the machine from deciding the result.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    // The guard also runs when a failed check returns early. It is declared after the temporary
    // folder and so runs before that folder is removed. A null QByteArray means the variable was
    // not set, and it is unset again instead of being left empty.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    F.Params().Add(QStringLiteral("Photo"), ipPicture);
    F.Open();
    QTest::mouseClick(F.Control(QStringLiteral("btnPictureLoad0")), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = F.Host()->findChild<QFileDialog*>(QStringLiteral("dlgOpenPicture"))));
    const QString start = pictures ? home.filePath(QStringLiteral("Pictures")) : home.path();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(),
             QFileInfo(start).canonicalFilePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QString());
    // Closes the dialog without a choice, so it is not left open when the form is taken down.
    dialog->reject();
}

void TestInputButtons::ColorButtonOpensThePicker_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The form hides while the picker shows and comes back after it; the button takes the
// picked colour only when the picker was accepted, and the form reads it back.
void TestInputButtons::ColorButtonOpensThePicker() {
    QFETCH(bool, accept);
    // The alpha byte is FF because the checks compare whole ARGB values, and pixels grabbed from
    // the opaque box have full alpha.
    constexpr QRgb kStart = 0xFF4682B4;
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("ThemeColor");
    param.ParamType = ipColor;
    param.Value = kStart;
    F.Open();
    QPointer<TInternalAsDialogForm> form = F.Host();
    auto* button = F.Control<TAsColorButton>(QStringLiteral("ctlTAsColorButton0"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    QTRY_VERIFY(F.Host() != form);
    QTRY_VERIFY(F.Host()->isVisible());
    QVERIFY(!form->isVisible());
    QCOMPARE(F.Host()->DialogType(), TAsDialogType::dtColorPicker);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("ThemeColor"));
    QCOMPARE(F.Control<TAsButton>(QStringLiteral("btnOK"))->Text(), QStringLiteral("OK"));
    QCOMPARE(F.Control<TAsButton>(QStringLiteral("btnCancel"))->Text(), QStringLiteral("Cancel"));
    QWidget* box = F.Host()->bxColor;
    // The box shows the colour as it stands in the picker, so the first grab proves that the
    // picker started with the button's colour.
    QCOMPARE(box->grab().toImage().pixel(12, box->height() / 2), kStart);
    // Black: the bottom of the brightness strip.
    auto* panel = F.Control<TAsColorPanel>(QStringLiteral("pnlColorPanel"));
    // bottom() of a QRect is its last row, not the one after it, so the click still lands inside
    // the strip.
    const QRect strip = panel->StripRect();
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(strip.center().x(), strip.bottom()));
    QCOMPARE(box->grab().toImage().pixel(12, box->height() / 2), 0xFF000000u);
    Press(accept ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"));
    WaitForForm(form);
    // OK yields black and Cancel the starting colour. The button is checked before the form is
    // accepted, the parameter after it, as the value is written back only then.
    const QRgb expected = accept ? 0xFF000000u : kStart;
    QCOMPARE(button->Color().rgba(), expected);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(param.Value.toUInt(), expected);
}

void TestInputButtons::FileButtonReadsTheChosenFile() {
    QTemporaryFile chosen;
    QVERIFY(chosen.open());
    chosen.write("label data");
    // Closing writes the buffered bytes out; the file itself stays until the QTemporaryFile is
    // destroyed at the end of the test.
    chosen.close();
    TAsInputParam& picked = F.Params().Add();
    picked.Name = QStringLiteral("Picked");
    picked.ParamType = ipFile;
    TAsInputParam& gone = F.Params().Add();
    gone.Name = QStringLiteral("Gone");
    gone.ParamType = ipFile;
    // Gives the second parameter something to lose, so that a file that cannot be read is seen to
    // leave the earlier bytes alone.
    gone.ValueBytes = "before";
    F.Open();
    auto* button = F.Control<TAsButton>(QStringLiteral("ctlTAsButton0"));
    QVERIFY(button);
    QCOMPARE(button->Text(), QStringLiteral("..."));
    QCOMPARE(button->height(), 40);
    // What the file browser leaves behind.
    button->setProperty("tagString", chosen.fileName());
    F.Control(QStringLiteral("ctlTAsButton1"))
        ->setProperty("tagString", chosen.fileName() + QStringLiteral(".missing"));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(picked.ValueBytes, QByteArray("label data"));
    QCOMPARE(gone.ValueBytes, QByteArray("before"));
}

void TestInputButtons::ClearButtonEmptiesTheSearchBox() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    param.Value = QStringLiteral("abc");
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    // The button is a child of the line edit itself, so it is searched for there.
    auto* clear = box->findChild<TAsButton*>(QStringLiteral("btnClear0"));
    QVERIFY(clear);
    QCOMPARE(clear->Text(), QStringLiteral("X"));
    // No tag is set here, and the box then has no barcode button; the barcode test sets 1 to get
    // one.
    QVERIFY(!box->findChild<TAsButton*>(QStringLiteral("btnBarcode0")));
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    QCOMPARE(box->text(), QString());
    // Clearing hands the focus back to the box, so typing can go on at once.
    QTRY_COMPARE(QApplication::focusWidget(), box);
}

void TestInputButtons::BarcodeButtonFillsTheSearchBox() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    param.Tag = 1;
    QString notified;
    param.OnTextChange = [&](const QString& text) {
        notified = text;
    };
    F.Open();
    QPointer<TInternalAsDialogForm> form = F.Host();
    // The barcode dialog has a box of the same name. This pointer keeps hold of the one in the
    // form, while the later lookup by name finds the one in the dialog.
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    auto* scan = box->findChild<TAsButton*>(QStringLiteral("btnBarcode0"));
    QVERIFY(scan);
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    QTRY_VERIFY(F.Host() != form);
    QTRY_VERIFY(F.Host()->isVisible());
    QVERIFY(!form->isVisible());
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Barcode"));
    QTest::keyClicks(F.Control(QStringLiteral("ctlQLineEdit0")), QStringLiteral("4006381333931"));
    // Accepts the barcode dialog, which is now the newest host, and not the form behind it.
    F.PressOk();
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(box->text(), QStringLiteral("4006381333931"));
    // Filling the box is a text change like typing.
    QTRY_COMPARE(notified, QStringLiteral("4006381333931"));
}

void TestInputButtons::EnterInSearchBoxCallsOnEnterKey() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    QStringList entered;
    param.OnEnterKey = [&](const QString& text) {
        entered << text;
    };
    F.Open();
    auto* box = F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"));
    QTest::keyClicks(box, QStringLiteral("shoe"));
    QTest::keyClick(box, Qt::Key_Return);
    // Exactly one entry: Enter reports the whole text once, and the single key presses before it
    // report nothing here. The box keeps its text.
    QCOMPARE(entered, QStringList{QStringLiteral("shoe")});
    QCOMPARE(box->text(), QStringLiteral("shoe"));
    // Enter belongs to the box's own handler: even in the form's last box it accepts nothing.
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
}

void TestInputButtons::ClickHandlersGetTheirControl_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    // The kind travels as a plain int, which QFETCH can read without registering the enum as a
    // meta type.
    QTest::newRow("switch") << int(ipCheckBox) << "ctlTAsSwitch0";
    QTest::newRow("radio button") << int(ipRadioButton) << "ctlQRadioButton0";
    QTest::newRow("push button") << int(ipButton) << "ctlQPushButton0";
}

void TestInputButtons::ClickHandlersGetTheirControl() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Tap");
    param.Value = kind == int(ipButton) ? QVariant(QStringLiteral("Tap")) : QVariant();
    param.ParamType = TAsInputParamType(kind);
    QList<QWidget*> senders;
    param.OnClickWithSender = [&](QWidget* sender) {
        senders << sender;
    };
    F.Open();
    QWidget* widget = F.Control(control);
    QVERIFY(widget);
    // Clicks near the left edge, because a radio button reacts only on its indicator and text and
    // the widget may be wider than both.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    // One entry, and the very widget that was clicked: the handler runs once for a click and gets
    // the control itself, not a child or a container.
    QCOMPARE(senders, QList<QWidget*>{widget});
}

void TestInputButtons::DeleteKeyRemovesSelectedListRows() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Rows");
    param.ParamType = ipListView;
    param.Items = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    F.Open();
    auto* list = F.Control<QListWidget>(QStringLiteral("ctlQListWidget0"));
    // Item views take mouse events on their viewport, and visualItemRect() is given in viewport
    // coordinates, so the point needs no mapping. The click also selects the row that Delete then
    // removes.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("a"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("c"));
}

// The rows give what is left afterwards: the pressed-on control loses its text or its row, and the
// other two keep theirs. Starting from 60, three lines and 350, Delete in the text box leaves an
// empty size, three lines and 350.
void TestInputButtons::DeleteKeyActsWhereItIsPressed_data() {
    QTest::addColumn<QString>("pressedOn");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("height");
    // A font size box, a list of template lines with the second selected, a number box.
    QTest::newRow("in the text box") << "ctlQLineEdit0" << 3 << ""
                                     << "350";
    QTest::newRow("in the number box") << "ctlTAsNumberEdit2" << 3 << "60"
                                       << "";
    QTest::newRow("on the list") << "ctlQListWidget1" << 2 << "60"
                                 << "350";
}

// Delete edits the text of the box it is pressed in; only on the list itself does it
// remove the selected row.
void TestInputButtons::DeleteKeyActsWhereItIsPressed() {
    QFETCH(QString, pressedOn);
    F.Params().Add(QStringLiteral("FontSize"), ipSearchBox, 60);
    F.Params().Add(QStringLiteral("Lines"), ipListView).Items = {
        QStringLiteral("Barcode,20,CENTER,NORMAL,Code128"),
        QStringLiteral("Barcode,16,CENTER,NORMAL,NONE"),
        QStringLiteral("Price,30,LEFT,NORMAL,NONE")};
    F.Params().Add(QStringLiteral("Height"), ipInteger, 350);
    F.Open();
    auto* list = F.Control<QListWidget>(QStringLiteral("ctlQListWidget1"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    // This is the condition the test rests on: the row stays selected while the focus moves
    // elsewhere, so a form that looked only at the selection would remove it.
    QVERIFY(list->item(1)->isSelected());
    QWidget* target = F.Control(pressedOn);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // The number box is a QLineEdit too, so both boxes have their whole text selected and one
    // Delete empties them. For the list the cast gives null and the row selection stays as it was.
    if (auto* box = qobject_cast<QLineEdit*>(target))
        box->selectAll();
    // As a person presses it: into the window, where the focus takes it.
    QTest::keyClick(F.Window()->windowHandle(), Qt::Key_Delete);
    // QTEST compares with the column of that name in the current row.
    QTEST(list->count(), "rows");
    // The first line is there in all three rows; together with the count it shows that no other
    // row than the selected one went.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Barcode,20,CENTER,NORMAL,Code128"));
    QTEST(F.Control<QLineEdit>(QStringLiteral("ctlQLineEdit0"))->text(), "size");
    QTEST(F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit2"))->text(), "height");
    QVERIFY(F.Host()->isVisible());
}

void TestInputButtons::SearchBoxButtonsReadInBothLooks_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("button");
    QTest::newRow("light, clear") << false << "btnClear0";
    QTest::newRow("light, barcode") << false << "btnBarcode0";
    QTest::newRow("dark, clear") << true << "btnClear0";
    QTest::newRow("dark, barcode") << true << "btnBarcode0";
}

// The buttons inside a search box, as drawn on the screen: their caption or picture
// stands out from their face in either look.
void TestInputButtons::SearchBoxButtonsReadInBothLooks() {
    QFETCH(bool, dark);
    QFETCH(QString, button);
    // Both are static settings of the dialogs, given before F.Open() so that the form is built in
    // the look under test.
    TAsDialog::DarkTheme = dark;
    TAsDialog::DarkThemeColor = 0xFF2B2B2B;
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Search");
    param.ParamType = ipSearchBox;
    // With this tag both buttons exist, which lets the same form serve the rows for clear and for
    // barcode.
    param.Tag = 1;
    F.Open();
    auto* shown = F.Control<TAsButton>(button);
    QVERIFY(shown);
    // The window is grabbed and cut to the button's place, so the check sees the button as it
    // appears inside the box, with anything drawn over it.
    const QRect area(shown->mapTo(F.Window(), QPoint(0, 0)), shown->size());
    const QImage image = F.Window()->grab().toImage().copy(area);
    // The face's middle, well inside its rounded edge (drawn 4 pixels in from the
    // button's bounds): where the caption or picture sits.
    const QPoint centre = image.rect().center();
    // Half the shorter side, less 4 for the inset of the face and 3 more to stay off its edge: a
    // button 40 pixels high and wide gives 20 - 4 - 3 = 13.
    const int reach = qMin(image.width(), image.height()) / 2 - 4 - 3;
    // Both start at the opposite end, so the first pixel sets both. A button too small to have
    // such a middle yields 0 - 255 and fails the check instead of passing unseen.
    int darkest = 255;
    int lightest = 0;
    for (int y = centre.y() - reach; y <= centre.y() + reach; ++y)
        for (int x = centre.x() - reach; x <= centre.x() + reach; ++x) {
            const QPoint offset = QPoint(x, y) - centre;
            // Squares are compared to keep to a circle without a root. With a reach of 13, the
            // offset (5, 12) gives 169 and counts, while (10, 10) gives 200 and is skipped.
            if (QPoint::dotProduct(offset, offset) > reach * reach)
                continue;
            const int grey = qGray(image.pixel(x, y));
            darkest = qMin(darkest, grey);
            lightest = qMax(lightest, grey);
        }
    // Caption and face must differ by more than 100 of 255 grey levels; a face of one plain grey
    // gives 0. On failure the message shows both ends, for example 40..90.
    QVERIFY2(lightest - darkest > 100,
             qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
    // The face itself follows the look: dark in the dark look, white in the light one.
    QCOMPARE(IsLightColor(shown->FillColor()), !dark);
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc include below
// belongs to the class in this .cpp and has to follow its declaration.
QTEST_MAIN(TestInputButtons)
#include "test_input_buttons.moc"
