// The dialog host seen from the facade: what a person sees in the box and what the
// callers receive, for the message, question and error dialogs and the life cycle.
#include "base/exception.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <stdexcept>

// Runs the dialogs as an application would: a test opens one through a static call of TAsDialog,
// then acts on it with clicks, keys or direct calls to the host. init gives a test row a new
// window and resets the shared static settings, so a test must change a setting before it opens
// its box. The host is found as a descendant of that window and its parts by object name, which
// ties the tests to those names. A finished host hides at once but is destroyed later by a timer,
// so tests that watch its end hold it in a QPointer and wait. The two enums are registered here so
// that they can be columns of test data.
Q_DECLARE_METATYPE(TAsDialogStyle)
Q_DECLARE_METATYPE(TAsButtonStyle)

class TestDialogHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void MessageShowsTrimmedTextUnderInfo();
    void MessageDropsUnicodeBlanksAndControlsAtItsEnds();
    void MessageWaitsForItsDelay();
    void TitleAndBannerShowMarkupAsText();
    void ErrorTexts_data();
    void ErrorTexts();
    void QuestionReportsTheButton_data();
    void QuestionReportsTheButton();
    void BackWithKeyboardOnlyClosesTheKeyboard();
    void BoxesAnswerTheKeyboard_data();
    void BoxesAnswerTheKeyboard();
    void TitleContrast_data();
    void TitleContrast();
    void DialogStyleGivesButtonStyles_data();
    void DialogStyleGivesButtonStyles();
    void DarkThemeColoursTheBox();
    void DarkThemeEntryFieldsAreReadable();
    void BoxWidthFollowsTheWindow();
    void MenuEntriesFollowTheWindow();
    void LandscapeBoxKeepsItsButtonsInside_data();
    void LandscapeBoxKeepsItsButtonsInside();
    void KeyboardSlidesTheBox();
    void FullScreenBoxFillsTheWindow();
    void ThrowingCallbackStillFinishes();
    void SelfDestructionAfterItsDelay();
    void SelfDestructionDelayByEntryPoint_data();
    void SelfDestructionDelayByEntryPoint();
    void DimLayerTapOnlyRecentres();
    void CallerMayFreeItsMenuOnceFinished_data();
    void CallerMayFreeItsMenuOnceFinished();
    void KeysStayInTheBox_data();
    void KeysStayInTheBox();
    void LongWordWrapsAtCharacters_data();
    void LongWordWrapsAtCharacters();
    void MessageOnAWideWindowIsMeasuredAtItsBox();

private:
    // Null while the window has no host. A finished host that is hidden but not yet destroyed is
    // still found.
    TInternalAsDialogForm* Host() const;
    // The type takes part in the search as well as the name: a part asked for as QWidget matches
    // whatever widget bears the name, while a wrong narrower type gives null, as does a missing
    // host.
    template <typename T> T* Part(const char* name) const {
        return Host() ? Host()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    // The default is an upright window, and the positions expected in the tests are worked out
    // from its 400 by 800. Tests for a wide window call this again before they open their box.
    void Show(QSize size = {400, 800});

    // Owns the window and, through Qt's parent and child rule, a host still inside it.
    std::unique_ptr<QWidget> FWindow;
};

namespace {
// Reads the palette, not the pixels, so it gives the colour set for the WindowText role. The
// result includes alpha, which is why the expected values are written with a leading FF.
QRgb TextColorOf(QWidget* label) {
    return label->palette().color(QPalette::WindowText).rgba();
}

QString ManyLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// QtTest runs this before each test row. The settings are static and outlive a test, so a dark
// theme or full screen left by one test would change the sizes and colours the next one expects. A
// new setting that a test changes needs its reset here too.
void TestDialogHost::init() {
    TAsDialog::Color = 0xFF4682B4;
    TAsDialog::DarkTheme = false;
    TAsDialog::DarkThemeColor = 0x00000000;
    TAsDialog::StyleBook.clear();
    TAsDialog::DialogStyle = TAsDialogStyle::dsStroke;
    TAsDialog::FullScreen = false;
    TAsDialog::FontSize = 11;
    FWindow = std::make_unique<QWidget>();
    Show();
    TAsDialog::ApplicationWindow = FWindow.get();
}

// A test may end with its box still open: destroying the window destroys the host with it, so the
// next test starts without one.
void TestDialogHost::cleanup() {
    FWindow.reset();
}

// Waits until the window is exposed, as sizes and grabbed pixels depend on a window that is really
// shown. A failed check returns from this helper only; it marks the test as failed, but a test
// that called it goes on.
void TestDialogHost::Show(QSize size) {
    FWindow->resize(size);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

// The search goes through the whole tree and gives one host even if two exist. A test that expects
// a second host therefore first waits for the first to be gone.
TInternalAsDialogForm* TestDialogHost::Host() const {
    return FWindow->findChild<TInternalAsDialogForm*>();
}

void TestDialogHost::MessageShowsTrimmedTextUnderInfo() {
    // The last argument is the delay before showing, in milliseconds. With 0 the box is visible
    // when the call returns, so the checks below need no waiting.
    TAsDialog::ShowMessage(QStringLiteral("  Label printed.  "), QStringLiteral("OK"), 0);
    QVERIFY(Host());
    QVERIFY(Host()->isVisible());
    QCOMPARE(Host()->DialogType(), TAsDialogType::dtMessage);
    QCOMPARE(Part<QLabel>("lblTitle")->text(), QStringLiteral("Info"));
    QCOMPARE(Part<QLabel>("lblMessage")->text(), QStringLiteral("Label printed."));
    auto* ok = Part<TAsButton>("btnOK");
    auto* bar = Part<QWidget>("rectButtons");
    QVERIFY(ok->isVisible());
    QVERIFY(!Part<TAsButton>("btnCancel")->isVisible());
    QCOMPARE(ok->Text(), QStringLiteral("OK"));
    QCOMPARE(ok->width(), bar->width() / 2);
    // One pixel of slack for halves of odd widths. In a bar 355 wide the button is 177 wide:
    // placed at 88 its centre is 176, placed at 89 it is 177, and the bar's half is 177.
    QVERIFY(qAbs(ok->geometry().center().x() - bar->width() / 2) <= 1);
    QVERIFY(Part<QWidget>("sbMessage")->isVisible());
    QVERIFY(!Part<QWidget>("sbInputControls")->isVisible());
    // The box sits inside the window.
    const QRect box = Part<QWidget>("rectMessageBox")->geometry();
    QVERIFY(Host()->rect().contains(box));
}

// Text pasted from elsewhere may end in no-break or wide spaces and C1 controls.
void TestDialogHost::MessageDropsUnicodeBlanksAndControlsAtItsEnds() {
    // The blanks are a no-break space and an em space in front, and a C1 control and a no-break
    // space behind. The plain space between the two words must survive.
    TAsDialog::ShowMessage(QString::fromUtf16(u"\u00A0\u2003Label printed.\u0085\u00A0"),
                           QStringLiteral("OK"), 0);
    QVERIFY(Host());
    QCOMPARE(Part<QLabel>("lblMessage")->text(), QStringLiteral("Label printed."));
}

void TestDialogHost::MessageWaitsForItsDelay() {
    QElapsedTimer clock;
    clock.start();
    TAsDialog::ShowMessage(QStringLiteral("Later"), QStringLiteral("OK"), 500);
    // The host exists from the call on and is merely hidden during the delay, so a test can hold
    // it before it shows.
    QVERIFY(Host());
    QVERIFY(!Host()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Host()->isVisible(), 3000);
    // Ten milliseconds below the delay, as a timer may fire slightly early. The clock was started
    // before the call, so time spent building the box can only add to the reading.
    QVERIFY(clock.elapsed() >= 490);
}

void TestDialogHost::ErrorTexts_data() {
    QTest::addColumn<bool>("withException");
    QTest::addColumn<QString>("methodName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty name") << true << QString() << "Error"
                                << "Printer is off";
    QTest::newRow("blank name") << true << "   "
                                << "Error"
                                << "Printer is off";
    // Blanks decide only whether the name counts as missing. A name with other characters in it
    // becomes the title as it stands, blanks at its ends included.
    QTest::newRow("name kept untrimmed") << true << " PrintLabel "
                                         << " PrintLabel "
                                         << "Printer is off";
    // A null exception is accepted: the given name stays the title and a fixed text takes the
    // place of the message.
    QTest::newRow("no exception") << false << "Save"
                                  << "Save"
                                  << "An exception thrown but exceptionObject is nil";
}

void TestDialogHost::ErrorTexts() {
    QFETCH(bool, withException);
    QFETCH(QString, methodName);
    // The blanks and the line break at the ends are there to be trimmed; the expected column has
    // the bare text.
    const TException error(QStringLiteral("  Printer is off \r\n"));
    TAsDialog::ShowError(withException ? &error : nullptr, methodName, QStringLiteral("OK"), 0);
    QVERIFY(Host());
    QTEST(Part<QLabel>("lblTitle")->text(), "title");
    QTEST(Part<QLabel>("lblMessage")->text(), "text");
    // Checked for all rows, so the fixed text for a null exception has the error colour too.
    QCOMPARE(TextColorOf(Part<QLabel>("lblMessage")), QRgb(0xFFB22222));
    QVERIFY(!Part<TAsButton>("btnCancel")->isVisible());
}

void TestDialogHost::QuestionReportsTheButton_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "ok" << mrOk;
    QTest::newRow("Cancel") << "cancel" << mrCancel;
    // Back is sent as Esc and must give the same result as a press of Cancel.
    QTest::newRow("Back") << "back" << mrCancel;
}

void TestDialogHost::QuestionReportsTheButton() {
    QFETCH(QString, action);
    // A list, not a single value, so that a callback run twice, or not at all, fails the
    // comparison as a wrong result does.
    QList<int> results;
    TAsDialog::ShowDialog(
        QStringLiteral("Delete the template?"), [&](TModalResult r) { results << r; },
        QStringLiteral("Yes"), QStringLiteral("No"), 0);
    QPointer<TInternalAsDialogForm> host = Host();
    QVERIFY(host);
    QCOMPARE(Part<QLabel>("lblTitle")->text(), QStringLiteral("?"));
    QCOMPARE(Part<TAsButton>("btnOK")->Text(), QStringLiteral("Yes"));
    QCOMPARE(Part<TAsButton>("btnCancel")->Text(), QStringLiteral("No"));
    QVERIFY(Part<TAsButton>("btnCancel")->isVisible());
    if (action == QLatin1String("ok"))
        QTest::mouseClick(Part<TAsButton>("btnOK"), Qt::LeftButton);
    else if (action == QLatin1String("cancel"))
        QTest::mouseClick(Part<TAsButton>("btnCancel"), Qt::LeftButton);
    else
        QTest::keyClick(host.data(), Qt::Key_Escape);
    QFETCH(int, result);
    // The simulated click or key is handled before QTest returns, so the result must be here
    // without waiting.
    QCOMPARE(results, QList<int>{result});
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(host.isNull());
}

void TestDialogHost::BackWithKeyboardOnlyClosesTheKeyboard() {
    QList<int> results;
    TAsDialog::ShowDialog(
        QStringLiteral("Keep typing?"), [&](TModalResult r) { results << r; }, QStringLiteral("OK"),
        QStringLiteral("Cancel"), 0);
    TInternalAsDialogForm* host = Host();
    // Tells the host about a keyboard directly, since a test run has no real one to bring up.
    host->VirtualKeyboardShown(600);
    QTest::keyClick(host, Qt::Key_Escape);
    // The first press is used up by the keyboard: no result is reported, the box stays, and the
    // focus moves off to btnFocus.
    QVERIFY(results.isEmpty());
    QVERIFY(host->isVisible());
    QCOMPARE(QApplication::focusWidget(), Part<QWidget>("btnFocus"));
    // The host is told that the keyboard has gone, as the platform would tell it. From then on the
    // same kind of press answers the question with Cancel.
    host->VirtualKeyboardHidden();
    QTest::keyClick(host, Qt::Key_Back);
    QCOMPARE(results, QList<int>{mrCancel});
}

void TestDialogHost::BoxesAnswerTheKeyboard_data() {
    QTest::addColumn<QString>("kind");
    // The keys are pressed in this order, one after the other, so a row can move the focus before
    // it answers.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("result");
    const QList<int> enter{Qt::Key_Return};
    QTest::newRow("message, Enter") << "message" << enter << int(mrOk);
    QTest::newRow("message, Space") << "message" << QList<int>{Qt::Key_Space} << int(mrOk);
    QTest::newRow("error, Enter") << "error" << enter << int(mrOk);
    // The keypad's Enter has a key code of its own in Qt, apart from Key_Return, and so needs its
    // own row.
    QTest::newRow("error, keypad Enter") << "error" << QList<int>{Qt::Key_Enter} << int(mrOk);
    QTest::newRow("error, Space") << "error" << QList<int>{Qt::Key_Space} << int(mrOk);
    QTest::newRow("question, Enter") << "question" << enter << int(mrOk);
    QTest::newRow("question, Tab to Cancel, Enter")
        << "question" << QList<int>{Qt::Key_Tab, Qt::Key_Return} << int(mrCancel);
    QTest::newRow("question, Esc") << "question" << QList<int>{Qt::Key_Escape} << int(mrCancel);
}

// A message, an error or a question opens with the focus on its OK button, so that Enter
// or Space answers it, as Esc does; the keys go into the window as a person presses them.
void TestDialogHost::BoxesAnswerTheKeyboard() {
    QFETCH(QString, kind);
    QFETCH(QList<int>, keys);
    // Qt reports a focus widget only for the active window, so without this the wait for the focus
    // on btnOK could not succeed.
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QList<int> results;
    if (kind == QLatin1String("message")) {
        TAsDialog::ShowMessage(QStringLiteral("Printed."));
    } else if (kind == QLatin1String("error")) {
        // The exception lives only in this branch and is gone by the time the test waits for the
        // box.
        const TException error(QStringLiteral("Connection Error: no answer"));
        TAsDialog::ShowError(&error, QString());
    } else {
        TAsDialog::ShowDialog(QStringLiteral("Print again?"),
                              [&](TModalResult r) { results << r; });
    }
    QPointer<TInternalAsDialogForm> host = Host();
    QTRY_VERIFY(host && host->isVisible());
    // The keys must not be sent before the focus has arrived, or they would go to another widget
    // or to none.
    QTRY_COMPARE(QApplication::focusWidget(), Part<QWidget>("btnOK"));
    for (int key : keys)
        QTest::keyClick(FWindow->windowHandle(), Qt::Key(key));
    // The box may already be destroyed when this is evaluated, so the pointer is tested before it
    // is used.
    QTRY_VERIFY(!host || !host->isVisible());
    QFETCH(int, result);
    if (kind == QLatin1String("question"))
        QCOMPARE(results, QList<int>{result});
}

// The title's colour depends on the sum of the theme's red, green and blue. 808080 gives 3 x 128 =
// 384 and still has a white title; 818181 gives 3 x 129 = 387 and has a black one. Steel blue adds
// up to 70 + 130 + 180 = 380 and yellow to 255 + 255 + 0 = 510. The first two rows hold the limit
// in place from both sides.
void TestDialogHost::TitleContrast_data() {
    QTest::addColumn<QRgb>("theme");
    QTest::addColumn<QRgb>("title");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("sum 384") << QRgb(0xFF808080) << QRgb(0xFFFFFFFF) << false;
    QTest::newRow("sum 387") << QRgb(0xFF818181) << QRgb(0xFF000000) << true;
    QTest::newRow("steel blue") << QRgb(0xFF4682B4) << QRgb(0xFFFFFFFF) << false;
    QTest::newRow("yellow") << QRgb(0xFFFFFF00) << QRgb(0xFF000000) << true;
}

void TestDialogHost::TitleContrast() {
    QFETCH(QRgb, theme);
    TAsDialog::Color = theme;
    TAsDialog::ShowMessage(QStringLiteral("Colours"), QStringLiteral("OK"), 0);
    QCOMPARE(Part<TAsRectangle>("rectTitle")->FillColor(), theme);
    QCOMPARE(Part<TAsButton>("btnOK")->Color(), theme);
    QTEST(TextColorOf(Part<QLabel>("lblTitle")), "title");
    // The icons follow the title: their graphics effect is switched on where the title is black.
    // The effect has to be there in the other rows too, merely disabled, since it is read without
    // a null check.
    QTEST(Part<QWidget>("imgAdd")->graphicsEffect()->isEnabled(), "inverted");
    QTEST(Part<QWidget>("imgShare")->graphicsEffect()->isEnabled(), "inverted");
}

void TestDialogHost::DialogStyleGivesButtonStyles_data() {
    QTest::addColumn<TAsDialogStyle>("style");
    QTest::addColumn<TAsButtonStyle>("ok");
    QTest::addColumn<TAsButtonStyle>("cancel");
    QTest::newRow("stroke") << TAsDialogStyle::dsStroke << TAsButtonStyle::bsStroke
                            << TAsButtonStyle::bsStroke;
    QTest::newRow("solid") << TAsDialogStyle::dsSolid << TAsButtonStyle::bsSolid
                           << TAsButtonStyle::bsSolid;
    // The mixed style makes OK stand out: it is the one style here that gives the two buttons
    // different looks.
    QTest::newRow("mix") << TAsDialogStyle::dsMix << TAsButtonStyle::bsSolid
                         << TAsButtonStyle::bsStroke;
}

void TestDialogHost::DialogStyleGivesButtonStyles() {
    QFETCH(TAsDialogStyle, style);
    // Style and colour are set before the call, as the checks read the buttons straight after it.
    TAsDialog::DialogStyle = style;
    TAsDialog::Color = 0xFF008000;
    TAsDialog::ShowDialog(QStringLiteral("Style"), {}, QStringLiteral("OK"),
                          QStringLiteral("Cancel"), 0);
    auto* ok = Part<TAsButton>("btnOK");
    auto* cancel = Part<TAsButton>("btnCancel");
    QTEST(ok->ThemeStyle(), "ok");
    QTEST(cancel->ThemeStyle(), "cancel");
    // What a person sees: a solid button is filled in the theme colour, an outlined
    // one is white with a green outline.
    QCOMPARE(ok->FillColor() == 0xFF008000, ok->ThemeStyle() == TAsButtonStyle::bsSolid);
    // Comparing two truth values lets one line serve all rows: in the solid row both sides are
    // false, in the other two both are true.
    QCOMPARE(cancel->StrokeVisible(), cancel->ThemeStyle() == TAsButtonStyle::bsStroke);
}

void TestDialogHost::DarkThemeColoursTheBox() {
    TAsDialog::DarkTheme = true;
    TAsDialog::DarkThemeColor = 0xFF202020;
    // The dark look comes with a style book; a style sheet puts a widget's colours back
    // to those it was first polished with.
    TAsDialog::StyleBook = QStringLiteral("QLineEdit { color: #E0E0E0; }");
    // Set on the window before the box is opened, so that the host's widgets are created under the
    // style sheet and its effect on their colours is part of the test.
    FWindow->setStyleSheet(TAsDialog::StyleBook);
    TAsDialog::ShowMessage(QStringLiteral("Dark"), QStringLiteral("OK"), 0);
    QTRY_VERIFY(Host() && Host()->isVisible());
    QCOMPARE(Part<TAsRectangle>("rectMessageBox")->FillColor(), QRgb(0xFF202020));
    QCOMPARE(Part<TAsRectangle>("rectButtons")->FillColor(), QRgb(0xFF202020));
    QCOMPARE(TextColorOf(Part<QLabel>("lblMessage")), QRgb(0xFFC0C0C0));
    // The outlined OK button shows the dark face once its style is applied, and its
    // caption in white on it.
    QCOMPARE(Part<TAsButton>("btnOK")->FillColor(), QRgb(0xFF202020));
    QCOMPARE(Part<TAsButton>("btnOK")->TextColor(), QRgb(0xFFFFFFFF));
    const auto* caption = Part<TAsButton>("btnOK")->findChild<QLabel*>(QStringLiteral("FText"));
    QVERIFY(caption);
    // The line before last reads what the button says its text colour is; this reads the palette
    // of the label that draws it. The two can differ once a style sheet has been applied.
    // foregroundRole gives the role the label really paints with.
    QCOMPARE(caption->palette().color(caption->foregroundRole()).rgba(), QRgb(0xFFFFFFFF));
}

// Silver text on the platform's white entry face would be near invisible.
void TestDialogHost::DarkThemeEntryFieldsAreReadable() {
    TAsDialog::DarkTheme = true;
    TAsDialog::DarkThemeColor = 0xFF202020;
    // A local passed by pointer, so the form must be finished before this method returns.
    TAsInputParams params;
    TAsInputParam& name = params.Add();
    name.Name = QStringLiteral("Name");
    name.ParamType = TAsInputParamType::ipSearchBox;
    TAsInputParam& note = params.Add();
    note.Name = QStringLiteral("Note");
    note.ParamType = TAsInputParamType::ipText;
    TAsDialog::InputQuery(QStringLiteral("Dark"), &params, [](bool) {});
    QVERIFY(Host());
    // The control's name is made of its class and the index of its parameter, so this is the
    // search box, the first one added. The memo is found by its class alone, which works while the
    // form has one.
    auto* box = Host()->findChild<QLineEdit*>(QStringLiteral("ctlQLineEdit0"));
    auto* memo = Host()->findChild<QPlainTextEdit*>();
    QVERIFY(box && memo);
    for (QWidget* field : {static_cast<QWidget*>(box), static_cast<QWidget*>(memo)}) {
        const QColor face = field->palette().color(QPalette::Base);
        QVERIFY2(face.lightness() < 100, qPrintable(face.name()));
        const QColor text = field->palette().color(QPalette::Text);
        // Lightness runs from 0 to 255. A face of 202020 has a lightness of 32, so its text must
        // lie above 112: silver at 192 passes, black does not.
        QVERIFY2(text.lightness() - face.lightness() > 80, qPrintable(text.name()));
    }
    // Ends the form while params still exists; cleanup would come too late for that.
    Host()->CloseDialog(mrCancel);
}

void TestDialogHost::BoxWidthFollowsTheWindow() {
    TAsDialog::ShowMessage(QStringLiteral("Resize me"), QStringLiteral("OK"), 0);
    auto* box = Part<QWidget>("rectMessageBox");
    QCOMPARE(box->width(), 355);
    // Both halves are rounded down before the subtraction: 200 - 177 = 23. Writing it as (400 -
    // 355) / 2 gives 22 and would not match.
    QCOMPARE(box->x(), 400 / 2 - 355 / 2);
    FWindow->resize(800, 400);
    // The resize reaches the host through events, so its size is waited for. Once it has arrived
    // the box must already have its new width and place, hence the plain checks that follow.
    QTRY_COMPARE(Host()->size(), QSize(800, 400));
    // On the turned window the width comes from the height: 400 - 80 = 320, placed at 400 - 160 =
    // 240.
    QCOMPARE(box->width(), 320);
    QCOMPARE(box->x(), 800 / 2 - 320 / 2);
    // The single button follows the bar.
    QCOMPARE(Part<TAsButton>("btnOK")->width(), Part<QWidget>("rectButtons")->width() / 2);
    // After the deferred re-layout the box is centred vertically.
    QTRY_COMPARE(box->y(), 200 - box->height() / 2);
}

void TestDialogHost::LandscapeBoxKeepsItsButtonsInside_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
}

// Opened over a wide window the box is narrower than first laid out (height - 80): the
// buttons must be laid out in the narrowed bar.
void TestDialogHost::LandscapeBoxKeepsItsButtonsInside() {
    QFETCH(bool, question);
    // The window is made wide before the box is opened; a box already open would go through the
    // resize path, which another test covers.
    Show(QSize(800, 400));
    if (question)
        TAsDialog::ShowDialog(QStringLiteral("Wide?"), {}, QStringLiteral("OK"),
                              QStringLiteral("Cancel"), 0);
    else
        TAsDialog::ShowMessage(QStringLiteral("Wide"), QStringLiteral("OK"), 0);
    QTRY_VERIFY(Host()->isVisible());
    QCOMPARE(Part<QWidget>("rectMessageBox")->width(), 320);
    auto* bar = Part<QWidget>("rectButtons");
    QCOMPARE(bar->width(), 320);
    for (const char* name : {"btnOK", "btnCancel"}) {
        auto* button = Part<TAsButton>(name);
        // A message hides its Cancel button, and the place of a hidden button does not matter.
        if (!button->isVisible())
            continue;
        // A button's geometry is relative to the bar it lies in, so it is compared with the bar's
        // rect, which starts at (0, 0), and not with the bar's own geometry.
        QVERIFY2(bar->rect().contains(button->geometry()), name);
    }
    auto* ok = Part<TAsButton>("btnOK");
    if (!question)
        QVERIFY(qAbs(ok->geometry().center().x() - bar->width() / 2) <= 1);
}

// Titles and banners carry record texts; markup in them is text, not formatting (nor a
// picture fetched from a file).
void TestDialogHost::TitleAndBannerShowMarkupAsText() {
    const QString markup = QStringLiteral("<b>Rose</b><img src=\"file:///etc/x.png\">");
    // The same markup serves as title and banner, so one box covers both labels.
    auto* menu = new TAsMenuParams;
    // With AutoDispose the menu is no longer the test's to free, so there is no delete here.
    menu->AutoDispose = true;
    menu->ViewStyle = TAsMenuViewStyle::vsBanner;
    menu->BannerText = markup;
    menu->Add().Name = QStringLiteral("Print");
    TAsDialog::ShowMenu(markup, menu, {});
    QVERIFY(Host());
    for (const char* name : {"lblTitle", "lblBannerText"}) {
        auto* label = Part<QLabel>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->text(), markup);
        // Shown as text, the label is as wide as every character of it; read as markup it
        // would be as wide as "Rose".
        QVERIFY2(label->sizeHint().width() >=
                     QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("<b>Rose</b>")),
                 name);
    }
}

void TestDialogHost::MenuEntriesFollowTheWindow() {
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = true;
    menu->Add().Name = QStringLiteral("Print");
    menu->Add().Name = QStringLiteral("Delete");
    TAsDialog::ShowMenu(QStringLiteral("Template"), menu, {});
    TInternalAsDialogForm* host = Host();
    // The entries are numbered from 0, so this is the second one, "Delete".
    auto* entry = host->findChild<TAsButton*>(QStringLiteral("btnMenuEntry1"));
    // The margin is measured and not written as a number, as it depends on the style. The viewport
    // is used because it leaves out the space a scroll bar may take.
    const int gap = host->sbInputControls->viewport()->width() - entry->width();
    FWindow->resize(800, 400);
    QTRY_COMPARE(Part<QWidget>("rectMessageBox")->width(), 320);
    QCOMPARE(host->sbInputControls->viewport()->width() - entry->width(), gap);
    QVERIFY(entry->width() < 320);
}

void TestDialogHost::KeyboardSlidesTheBox() {
    TAsDialog::ShowMessage(ManyLines(24), QStringLiteral("OK"), 0);
    TInternalAsDialogForm* host = Host();
    auto* box = Part<QWidget>("rectMessageBox");
    const int natural = box->height();
    // Guards the test's own assumptions, since text height depends on the font. Above 400, the cut
    // to 375 is a real change; up to 750, the box still fits into the window of 800. If a font
    // breaks this, change the number of lines.
    QVERIFY2(natural > 400 && natural <= 750, qPrintable(QString::number(natural)));
    QCOMPARE(host->NaturalHeight(), natural);
    host->VirtualKeyboardShown(600);
    // The height and the position are waited for, as the box slides to its place and does not jump
    // there.
    QTRY_COMPARE(box->height(), 375);
    QCOMPARE(host->KeyboardY(), 390.0);
    QTRY_COMPARE(box->y(), 60);
    host->VirtualKeyboardHidden();
    QTRY_COMPARE(box->height(), natural);
    // Back at its full height the box is centred again: a box 600 high would stand at 400 - 300 =
    // 100.
    QTRY_COMPARE(box->y(), 400 - natural / 2);
    auto* animation = host->findChild<QPropertyAnimation*>(QStringLiteral("animPosition"));
    QCOMPARE(animation->duration(), 100);
}

void TestDialogHost::FullScreenBoxFillsTheWindow() {
    TAsDialog::FullScreen = true;
    TAsDialog::ShowMessage(QStringLiteral("Everything"), QStringLiteral("OK"), 0);
    QCOMPARE(Part<QWidget>("rectMessageBox")->geometry(), QRect(0, 0, 400, 800));
    QCOMPARE(Part<QWidget>("rectTitle")->height(), 50);
    // The layer behind the box is fully opaque here, so the window beneath does not show through.
    QCOMPARE(Part<TAsRectangle>("rectBackground")->FillOpacity(), 1.0);
}

void TestDialogHost::ThrowingCallbackStillFinishes() {
    bool called = false;
    TAsDialog::ShowDialog(
        QStringLiteral("Throw?"),
        [&](TModalResult) {
            called = true;
            // A standard exception, not the library's own TException, so the host has to stop that
            // kind as well.
            throw std::runtime_error("caller failed");
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"), 0);
    QPointer<TInternalAsDialogForm> host = Host();
    QTest::mouseClick(Part<TAsButton>("btnOK"), Qt::LeftButton);
    QVERIFY(called);
    QVERIFY(!host->isVisible());
    auto* timer = host->findChild<QTimer*>(QStringLiteral("tmrSelfDestruct"));
    // The timer must be running although the callback threw; without it the hidden host would stay
    // in the window.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 300);
    QTRY_VERIFY(host.isNull());
    // Nothing was reported: no other host came up.
    QVERIFY(!Host());
}

void TestDialogHost::SelfDestructionAfterItsDelay() {
    TAsDialog::ShowMessage(QStringLiteral("Bye"), QStringLiteral("OK"), 0);
    QPointer<TInternalAsDialogForm> host = Host();
    QElapsedTimer clock;
    QTest::mouseClick(Part<TAsButton>("btnOK"), Qt::LeftButton);
    // Started after the click, so the host's own timer has a small lead and the measured time can
    // come out just under 300. The limit of 290 allows for that.
    clock.start();
    // The host must outlive the click, as its button's handler is still running when the dialog
    // finishes.
    QVERIFY(!host.isNull());
    QTRY_VERIFY(host.isNull());
    QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
}

void TestDialogHost::SelfDestructionDelayByEntryPoint_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("throwing");
    QTest::addColumn<int>("delay");
    QTest::newRow("ShowMessage") << "message" << false << 300;
    QTest::newRow("ShowDialog") << "dialog" << false << 300;
    QTest::newRow("ShowError") << "error" << false << 300;
    QTest::newRow("ShowMenu") << "menu" << false << 300;
    // InputQuery has the short delay, 50 against 300 for the other entry points, whether or not
    // its callback throws.
    QTest::newRow("InputQuery") << "input" << false << 50;
    QTest::newRow("InputQuery, OnAccept throws") << "input" << true << 50;
    QTest::newRow("InputQueryField") << "field" << false << 300;
    QTest::newRow("InputQueryData") << "data" << false << 300;
    QTest::newRow("InputQueryData, OnAccept throws") << "data" << true << 300;
}

// Every entry point schedules its host's end when the dialog finishes, also when the
// caller's OnAccept raises (which nobody is told about, but for a record form's store).
void TestDialogHost::SelfDestructionDelayByEntryPoint() {
    QFETCH(QString, entry);
    QFETCH(bool, throwing);
    QFETCH(int, delay);
    TMemDataSet items;
    items.SetName(QStringLiteral("Items"));
    items.AddField(QStringLiteral("No"), TFieldType::ftString, 10);
    items.AddField(QStringLiteral("Description"), TFieldType::ftString, 40);
    items.Open();
    // One record is enough: the field form edits its description and the record form works on the
    // whole of it.
    items.AppendRecord({QStringLiteral("1"), QStringLiteral("Roses")});
    TAsInputParams params;
    params.Add(QStringLiteral("Code"), TAsInputParamType::ipSearchBox);
    int accepted = 0;
    auto onAccept = [&](bool) {
        // Counted before the throw, so a throwing callback also shows that it ran exactly once.
        ++accepted;
        if (throwing)
            throw std::runtime_error("caller failed");
    };
    bool menuFinished = false;
    if (entry == QLatin1String("message")) {
        TAsDialog::ShowMessage(QStringLiteral("Done"));
    } else if (entry == QLatin1String("dialog")) {
        TAsDialog::ShowDialog(QStringLiteral("Sure?"), [](TModalResult) {});
    } else if (entry == QLatin1String("error")) {
        const TException error(QStringLiteral("Failed"));
        TAsDialog::ShowError(&error, QString());
    } else if (entry == QLatin1String("menu")) {
        auto* menu = new TAsMenuParams;
        menu->AutoDispose = true;
        menu->Add().Name = QStringLiteral("Print");
        TAsDialog::ShowMenu(QStringLiteral("Menu"), menu, [&] { menuFinished = true; });
    } else if (entry == QLatin1String("input")) {
        TAsDialog::InputQuery(QStringLiteral("Form"), &params, onAccept);
    } else if (entry == QLatin1String("field")) {
        // The field form is given a set that is already in an edit, so the test starts one. It is
        // undone at the end if still open.
        items.Edit();
        TAsDialog::InputQueryField(&items.FieldByName(QStringLiteral("Description")), onAccept);
    } else {
        TAsDialog::InputQueryData(&items, 1, onAccept);
    }
    QPointer<TInternalAsDialogForm> host = Host();
    QVERIFY(host);
    QTRY_VERIFY(host->isVisible());
    // A menu finishes when the dim layer beside its box is tapped. The other boxes are closed with
    // OK, as such a tap leaves a message open.
    if (entry == QLatin1String("menu"))
        QTest::mouseClick(Part<QWidget>("rectBackground"), Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::mouseClick(Part<TAsButton>("btnOK"), Qt::LeftButton, {},
                          Part<TAsButton>("btnOK")->rect().center());
    QVERIFY(!host->isVisible());
    if (entry == QLatin1String("menu"))
        QVERIFY(menuFinished);
    if (entry == QLatin1String("input") || entry == QLatin1String("field") ||
        entry == QLatin1String("data"))
        QCOMPARE(accepted, 1);
    auto* timer = host->findChild<QTimer*>(QStringLiteral("tmrSelfDestruct"));
    // Has to be checked before the event loop runs on, while the host and its timer still exist.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), delay);
    // From here on a host that is found can only be a new one, which the checks below rely on in
    // both directions.
    QTRY_VERIFY(host.isNull());
    if (entry == QLatin1String("data") && throwing) {
        // A record form's failed store is reported, and the edit undone: the set is left
        // browsing, not stuck in an edit.
        QTRY_VERIFY(Host());
        QVERIFY(Host()->lblMessage->text().contains(QStringLiteral("caller failed")));
        QCOMPARE(items.State(), TDataSetState::dsBrowse);
        // The description is back at the value it had before the form was opened.
        QCOMPARE(items.FieldByName(QStringLiteral("Description")).AsString(),
                 QStringLiteral("Roses"));
        // Leaves before the check that nothing was reported, which does not hold for this row.
        return;
    }
    // Nothing was reported.
    QVERIFY(!Host());
    // Ends an edit that is still open, such as the one started for the field form, before the set
    // goes out of scope.
    if (items.State() != TDataSetState::dsBrowse)
        items.Cancel();
}

void TestDialogHost::DimLayerTapOnlyRecentres() {
    TAsDialog::ShowMessage(QStringLiteral("Tap outside"), QStringLiteral("OK"), 0);
    TInternalAsDialogForm* host = Host();
    auto* box = Part<QWidget>("rectMessageBox");
    // A point near the window's corner and clear of the box, which starts 23 pixels in from the
    // left.
    QTest::mouseClick(Part<QWidget>("rectBackground"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(host->isVisible());
    QTRY_COMPARE(box->y(), 400 - box->height() / 2);
}

void TestDialogHost::CallerMayFreeItsMenuOnceFinished_data() {
    QTest::addColumn<bool>("fromEntry");
    QTest::newRow("in OnFinish") << false;
    QTest::newRow("in the entry's callback") << true;
}

// A menu without AutoDispose stays the caller's, who may free it as soon as it has
// served; the host (destroyed later) must not touch it again. The sanitizer build
// reports any later read.
void TestDialogHost::CallerMayFreeItsMenuOnceFinished() {
    QFETCH(bool, fromEntry);
    // AutoDispose is left alone, so the test has to free the menu itself in one of the callbacks.
    auto* menu = new TAsMenuParams;
    bool finished = false;
    TAsMenuParam& entry = menu->Add();
    entry.Name = QStringLiteral("Print");
    if (fromEntry)
        entry.OnClick = [&menu] {
            delete menu;
            menu = nullptr;
        };
    TAsDialog::ShowMenu(QStringLiteral("Template"), menu, [&] {
        finished = true;
        // If the entry's callback has already freed the menu, the pointer is null here and the
        // delete does nothing. Setting it to null is what keeps the two from freeing it twice.
        delete menu;
        menu = nullptr;
    });
    QPointer<TInternalAsDialogForm> host = Host();
    if (fromEntry)
        Q_EMIT host->findChild<TAsButton*>(QStringLiteral("btnMenuEntry0"))->Clicked();
    else
        QTest::mouseClick(Part<QWidget>("rectBackground"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(finished);
    QVERIFY(!menu);
    // Waits for the host's destruction within the test, since that is when a late use of the freed
    // menu would show.
    QTRY_VERIFY(host.isNull());
}

void TestDialogHost::KeysStayInTheBox_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("message") << "message";
    QTest::newRow("question") << "question";
    QTest::newRow("error") << "error";
}

// While a box is shown, Tab, Backtab and typing never reach the window it covers.
void TestDialogHost::KeysStayInTheBox() {
    QFETCH(QString, kind);
    // Two fields under the box give Tab and Backtab somewhere to escape to, and typing somewhere
    // to land.
    auto* under = new QLineEdit(FWindow.get());
    under->setGeometry(20, 80, 200, 30);
    auto* second = new QLineEdit(FWindow.get());
    second->setGeometry(20, 120, 200, 30);
    // Children added to a window that is already shown stay hidden until they are shown
    // themselves, and a hidden field cannot take the focus.
    for (QLineEdit* box : {under, second})
        box->show();
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // The covered field holds the focus first, so the box has to take it away and not merely find
    // it free.
    under->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), under);
    if (kind == QLatin1String("message")) {
        TAsDialog::ShowMessage(QStringLiteral("Printed."));
    } else if (kind == QLatin1String("question")) {
        TAsDialog::ShowDialog(QStringLiteral("Print again?"), [](TModalResult) {});
    } else {
        const TException error(QStringLiteral("Connection Error: no answer"));
        TAsDialog::ShowError(&error, QString());
    }
    TInternalAsDialogForm* host = Host();
    QTRY_VERIFY(host->isVisible());
    QWindow* window = FWindow->windowHandle();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Five presses go past the two buttons and round again, so a way out at the end of the tab
        // order is found in both directions.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(window, key);
            QWidget* focused = QApplication::focusWidget();
            // No focus at all counts as a failure too, and is then reported as "none".
            QVERIFY2(focused && host->isAncestorOf(focused),
                     qPrintable(focused ? focused->objectName() : QStringLiteral("none")));
        }
    }
    // Letters, not Space or Enter, as those would answer the box and close it.
    for (char c : {'a', 'b', 'c'})
        QTest::keyClick(window, c);
    QCOMPARE(under->text(), QString());
    QCOMPARE(second->text(), QString());
    QVERIFY(host->isVisible());
}

void TestDialogHost::LongWordWrapsAtCharacters_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("turned");
    QTest::newRow("message") << false << false;
    QTest::newRow("error") << true << false;
    QTest::newRow("error, window turned") << true << true;
}

// A web address in a service error is one long word: it wraps wherever it must, and
// its tail is shown, not cut off at the box's edge.
void TestDialogHost::LongWordWrapsAtCharacters() {
    QFETCH(bool, error);
    QFETCH(bool, turned);
    QString word = QStringLiteral("https://backoffice.example/VelmoraWebServices.asmx?item=");
    while (word.size() < 300)
        word += QStringLiteral("0123456789");
    // Cuts the word to a fixed length whatever its beginning. The address has 56 characters; 25
    // rounds of ten make 306, cut to 300. There is no blank in it at which it could wrap.
    word.truncate(300);
    const QString text = QStringLiteral("Connection Error: ") + word;
    const TException failure(text);
    if (error)
        TAsDialog::ShowError(&failure, QString());
    else
        TAsDialog::ShowMessage(text);
    QTRY_VERIFY(Host()->isVisible());
    if (turned) {
        // Turned only after the box is shown, so the text, first wrapped for the upright window,
        // must be wrapped again for the narrower box.
        FWindow->resize(800, 400);
        QTRY_COMPARE(Part<QWidget>("rectMessageBox")->width(), 320);
    }
    auto* label = Part<QLabel>("lblMessage");
    QCOMPARE(label->text(), text);
    auto* page = Part<QScrollArea>("sbMessage");
    QVERIFY(label->width() <= page->viewport()->width());
    const QFontMetrics metrics(label->font());
    const int advance = metrics.horizontalAdvance(word);
    // Makes sure the word really has to wrap, over more than three lines, or the checks below
    // would prove little.
    QVERIFY(advance > 3 * label->width());
    // At least as many lines as the word needs at this width, plus the first words.
    const int lines = advance / label->width() + 1;
    QVERIFY2(
        label->height() >= lines * metrics.height(),
        qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(lines * metrics.height())));
    // The last line is drawn and can be seen, scrolled to when the text is taller than
    // its page: ink in the label's bottom line.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    // Both rectangles are mapped to the window, so they can be compared with each other and used
    // to cut the line out of the window's picture.
    const QRect lastLine(label->mapTo(FWindow.get(), QPoint(0, label->height() - metrics.height())),
                         QSize(label->width(), metrics.height()));
    const QRect shownPage(page->viewport()->mapTo(FWindow.get(), QPoint(0, 0)),
                          page->viewport()->size());
    QVERIFY(shownPage.contains(lastLine));
    const QImage shown = FWindow->grab().toImage().copy(lastLine);
    auto* box = Part<QWidget>("rectMessageBox");
    // The box's own face, taken two pixels in from its left edge and so clear of the text, serves
    // as the background to compare with.
    const QRgb face =
        FWindow->grab().toImage().pixel(box->mapTo(FWindow.get(), QPoint(2, box->height() / 2)));
    bool ink = false;
    for (int y = 0; y < shown.height() && !ink; ++y)
        for (int x = 0; x < shown.width() && !ink; ++x)
            ink = qAbs(qGray(shown.pixel(x, y)) - qGray(face)) > 80;
    QVERIFY(ink);
}

// Over a wide window the box is narrower than the window: the text is measured at
// the box's width, so the box is high enough for all its lines and needs no scrolling.
void TestDialogHost::MessageOnAWideWindowIsMeasuredAtItsBox() {
    Show(QSize(800, 400));
    // The line break in the middle must stay. The first line is long enough to wrap in a box of
    // 320 but would fit more easily across the whole window.
    const TException error(QStringLiteral(
        "Connection Error: Error sending data to printer\r\nThe printer did not answer."));
    TAsDialog::ShowError(&error, QStringLiteral("Print"));
    QTRY_VERIFY(Host()->isVisible());
    auto* label = Part<QLabel>("lblMessage");
    auto* page = Part<QScrollArea>("sbMessage");
    QCOMPARE(Part<QWidget>("rectMessageBox")->width(), 320);
    // Holds only if the label was measured at the width it ended up with; measured at the window's
    // 800 it would come out too low.
    QCOMPARE(label->height(), label->heightForWidth(label->width()));
    // More than two lines' height shows that the text wrapped besides breaking at its own line
    // break.
    QVERIFY(label->height() > 2 * QFontMetrics(label->font()).height());
    QVERIFY2(
        label->height() <= page->viewport()->height(),
        qPrintable(QStringLiteral("%1 > %2").arg(label->height()).arg(page->viewport()->height())));
    QVERIFY(!page->verticalScrollBar()->isVisible());
}

// Supplies main with a QApplication. The generated moc file is included below it because the test
// class is declared in a source file and not in a header.
QTEST_MAIN(TestDialogHost)
#include "test_dialog_host.moc"
