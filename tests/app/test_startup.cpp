// Start-up and the login window as the program runs them: real settings files in a
// temporary documents folder, the real windows on the offscreen platform.
#include "../support/template_store.h"
#include "app/login_form.h"
#include "app/main_form.h"
#include "app/startup.h"
#include "dialogs/as_dialog_form.h"
#include "screens/as_search_form.h"
#include "background/download_progress_thread.h"
#include "background/visual_process_helper.h"
#include "dialogs/as_dialog.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/simple_theme_param.h"
#include "settings/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Each test runs the start-up in its own temporary folder. Start() builds the windows and Run()
// sets the program going; files a test needs are written before Start(). Between the two calls a
// test can look at windows not yet shown or attach a spy. Controls are found by object name, so
// renaming one in a window breaks these tests.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void LoginWindowParts();
    void SettingsOpenWithoutAnAddress_data();
    void SettingsOpenWithoutAnAddress();
    void ActivationHandsOverToTheMainWindow();
    void LoginWritesTheCredentialsBackUnchanged_data();
    void LoginWritesTheCredentialsBackUnchanged();
    void OkStoresTheTextsAsTyped();
    void UnsavedLoginStaysWithItsError();
    void AcceptedFirstRunSettingsRethemeTheLoginOnly();
    void ClosingEndsTheProgram_data();
    void ClosingEndsTheProgram();
    void ApplyAppearancePushesTheLook_data();
    void ApplyAppearancePushesTheLook();
    void ScannerAndSuggestionSearchAreReady();
    void PrintStationOpensTheLabelDialog_data();
    void PrintStationOpensTheLabelDialog();

private:
    QString IniPath() const { return FDir->filePath(QStringLiteral("Documents/Stikora.ini")); }
    void WriteIni(const QByteArray& text) const;
    // A new settings object over the same folder, not yet loaded. Tests use a second one to read
    // what is really on disk, as opposed to what the running program holds in memory.
    std::unique_ptr<TAppSettings> NewSettings() const {
        return std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir->path()),
                                              nullptr);
    }
    // The start-up as the program runs it, over the settings in the temporary folder.
    void Start(const TStartupOptions& options = {});
    // The dialog over the main window (settings, label dialog, message) once it shows.
    TInternalAsDialogForm* DialogOverMainWindow() const;

    std::unique_ptr<QTemporaryDir> FDir;
    // Declared after the folder and so destroyed before it; the windows never outlive their files.
    std::unique_ptr<TStartup> FStartup;
};

void TestStartup::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Writing a file does not create missing folders, so Documents must exist before WriteIni() or
    // a save.
    QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("Documents"))));
    InstallAppSettings(NewSettings());
}

// The start-up and its windows go first, while the folder with their files still exists.
void TestStartup::cleanup() {
    FStartup.reset();
    FDir.reset();
}

// The file is closed when the function returns, so the text is complete on disk for whatever reads
// it next. An existing file is replaced.
void TestStartup::WriteIni(const QByteArray& text) const {
    QFile file(IniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The modules are set up before the start-up object is made, both from the same options. No window
// is on screen until the test calls Run().
void TestStartup::Start(const TStartupOptions& options) {
    TStartup::SetUpModules(options);
    FStartup = std::make_unique<TStartup>(options);
}

// Returns the first visible dialog and skips hidden ones, which may still exist as children of the
// window. Null means none is showing, so tests can poll it. Start() must have run.
TInternalAsDialogForm* TestStartup::DialogOverMainWindow() const {
    for (auto* host : FStartup->MainForm()->findChildren<TInternalAsDialogForm*>())
        if (host->isVisible())
            return host;
    return nullptr;
}

// Looks at the login window as built, without Run(). That is why the timer for the address check
// must not be active yet.
void TestStartup::LoginWindowParts() {
    Start();
    TLoginForm* login = FStartup->LoginForm();
    QCOMPARE(login->windowTitle(), QStringLiteral("Stikora"));
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblUsername"))->text(),
             QStringLiteral("Username"));
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblPassword"))->text(),
             QStringLiteral("Password"));
    QCOMPARE(login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->echoMode(),
             QLineEdit::Password);
    QCOMPARE(login->findChild<QPushButton*>(QStringLiteral("btnSave"))->text(),
             QStringLiteral("OK"));
    QCOMPARE(login->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(),
             QStringLiteral("Cancel"));
    QVERIFY(login->findChild<QLabel*>(QStringLiteral("imgClose"))->isHidden());
    auto* timer = login->findChild<QTimer*>(QStringLiteral("tmrCheckConfig"));
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 300);
    QVERIFY(!timer->isActive());
}

// `ini` is the file present at the start and `url` an address set later in memory; an empty value
// means that step is skipped. Tabs, line ends and other control characters count as blank just
// like spaces, so an address made of them alone opens the settings, while "backoffice" between two
// of them does not.
void TestStartup::SettingsOpenWithoutAnAddress_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("first start, no file") << QByteArray() << QString() << true;
    QTest::newRow("blanks") << QByteArray("[Config]\nURL=   \n") << QString() << true;
    QTest::newRow("control characters")
        << QByteArray() << QStringLiteral(" \t\x01\x1F\r\n\x7F ") << true;
    QTest::newRow("configured") << QByteArray("[Config]\nURL=backoffice:8080\n") << QString()
                                << false;
    QTest::newRow("configured amid control characters")
        << QByteArray() << QStringLiteral("\x01 backoffice \x02") << false;
}

void TestStartup::SettingsOpenWithoutAnAddress() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, url);
    QFETCH(bool, opens);
    if (!ini.isEmpty())
        WriteIni(ini);
    Start();
    auto* timer = FStartup->LoginForm()->findChild<QTimer*>(QStringLiteral("tmrCheckConfig"));
    // The spy is attached before Run(), so the timeout cannot slip by before anyone is watching.
    QSignalSpy fired(timer, &QTimer::timeout);
    FStartup->Run();
    // The check waits for the login window to be gone: the dialog covers the main window.
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    // The timer leaves 300 ms between the login and the check, so at this moment the main window
    // is showing and no dialog is over it yet.
    QVERIFY(!DialogOverMainWindow());
    // The settings file refuses control characters, so such an address is set after the
    // login has saved, before the check.
    if (!url.isEmpty()) {
        // Shows that the check is still to come, so the address set on the next line is the one it
        // will see.
        QVERIFY(timer->isActive());
        AppSettings().SetURL(url);
    }
    QVERIFY(fired.wait());
    QVERIFY(!timer->isActive());
    if (!opens) {
        // Stricter than DialogOverMainWindow(): not even a hidden dialog may have been made.
        QVERIFY(!FStartup->MainForm()->findChild<TInternalAsDialogForm*>());
        return;
    }
    QTRY_VERIFY(DialogOverMainWindow());
    QCOMPARE(DialogOverMainWindow()->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Settings"));
}

void TestStartup::ActivationHandsOverToTheMainWindow() {
    WriteIni("[Config]\nURL=backoffice:8080\n");
    Start();
    // A guarded pointer, so the test can tell a login window that was deleted from one that was
    // only hidden. It has to be the latter, as the program goes on using it.
    const QPointer<TLoginForm> login = FStartup->LoginForm();
    FStartup->Run();
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    QVERIFY(login);
    QVERIFY(login->isHidden());
    for (const char* name : {"btnSave", "btnCancel"}) {
        // The themed look belongs to a separate object that is found through the push button; null
        // would mean the button was never themed.
        TAsButton* themed = FindAsButton(login->findChild<QPushButton*>(QLatin1String(name)));
        QVERIFY(themed);
        QCOMPARE(themed->ThemeStyle(), TAsButtonStyle::bsStroke);
    }
    QVERIFY(QTest::qWaitForWindowExposed(FStartup->MainForm()));
}

// The empty row shows that the login goes through without credentials, and the last one that
// characters beyond ASCII survive being written and read.
void TestStartup::LoginWritesTheCredentialsBackUnchanged_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("alice") << QStringLiteral("s3cret");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("beyond ASCII") << QStringLiteral("Zoë Œ") << QStringLiteral("pässwörd");
}

void TestStartup::LoginWritesTheCredentialsBackUnchanged() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    {
        // Saved through the settings class, so the file holds the credentials just as the program
        // itself writes them. The object is gone before the program starts.
        auto stored = NewSettings();
        stored->Load();
        stored->SetURL(QStringLiteral("backoffice:8080"));
        stored->SetUsername(username);
        stored->SetPassword(password);
        stored->Save();
    }
    // An old file: the login's save is what brings it up to date.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(IniPath());
        // Qt can set a file's time only while the file is open. ReadWrite leaves its contents in
        // place, where WriteOnly alone would empty it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    Start();
    FStartup->Run();
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    QCOMPARE(FStartup->LoginForm()->findChild<QLineEdit*>(QStringLiteral("txtUsername"))->text(),
             username);
    // The file was dated an hour back, so a save during the login puts its time about 3600 seconds
    // past `old`. The 60 seconds allow for coarse file times and still rule out the old date.
    QVERIFY(QFileInfo(IniPath()).lastModified() > old.addSecs(60));
    auto reread = NewSettings();
    reread->Load();
    QCOMPARE(reread->Username(), username);
    QCOMPARE(reread->Password(), password);
}

// The login window is already hidden here, but its fields and button still work. The blanks around
// "bob" must be kept, and an empty password must be stored as empty.
void TestStartup::OkStoresTheTextsAsTyped() {
    WriteIni("[Config]\nURL=backoffice:8080\nUsername=alice\n");
    Start();
    FStartup->Run();
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    TLoginForm* login = FStartup->LoginForm();
    login->findChild<QLineEdit*>(QStringLiteral("txtUsername"))->setText(QStringLiteral("  bob "));
    login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QString());
    login->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QCOMPARE(AppSettings().Username(), QStringLiteral("  bob "));
    QCOMPARE(AppSettings().Password(), QString());
    QVERIFY(login->isHidden());
}

void TestStartup::UnsavedLoginStaysWithItsError() {
    WriteIni("[Config]\nURL=backoffice:8080\n");
    Start();
    // A folder where the file should be: the save fails.
    QVERIFY(QFile::remove(IniPath()));
    QVERIFY(QDir().mkpath(IniPath()));
    FStartup->Run();
    TLoginForm* login = FStartup->LoginForm();
    TInternalAsDialogForm* error = nullptr;
    // The error belongs to the login window, not the main window, so it is looked for among the
    // login's children. The login has to stay open and the main window must not appear.
    QTRY_VERIFY((error = login->findChild<TInternalAsDialogForm*>()) && error->isVisible());
    QCOMPARE(error->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Error"));
    QVERIFY(login->isVisible());
    QVERIFY(!FStartup->MainForm()->isVisible());
}

// With no settings file, the settings dialog opens by itself after the login. Accepting a new font
// size there must reach the login window and the theme parameters but leave the main window as it
// was.
void TestStartup::AcceptedFirstRunSettingsRethemeTheLoginOnly() {
    Start();
    FStartup->Run();
    QTRY_VERIFY(DialogOverMainWindow());
    TMainForm* main = FStartup->MainForm();
    auto* label = FStartup->LoginForm()->findChild<QLabel*>(QStringLiteral("lblUsername"));
    QCOMPARE(label->font().pointSize(), 11);
    // Copies of the main window's look from before the dialog is accepted, to compare with
    // afterwards.
    const QFont mainFont = main->font();
    const QPalette mainPalette = main->palette();
    const QString mainStyle = main->styleSheet();

    // The font size box of the settings dialog, and the printer profile a first start
    // asks for.
    TInternalAsDialogForm* dialog = DialogOverMainWindow();
    QLineEdit* fontSize = nullptr;
    QComboBox* profile = nullptr;
    // The dialog's controls carry a number in their "tag" property: 13 is the font size and 2 the
    // printer profile. A control without the property reads as 0 and matches neither.
    for (QWidget* control : dialog->sbInputControls->widget()->findChildren<QWidget*>(
             QString(), Qt::FindDirectChildrenOnly)) {
        if (!control->objectName().startsWith(QLatin1String("ctl")))
            continue;
        const int tag = control->property("tag").toInt();
        // The tagged control may be the edit box itself or a frame around it, so both are tried;
        // the same goes for the combo box below.
        if (tag == 13)
            fontSize = qobject_cast<QLineEdit*>(control) ? qobject_cast<QLineEdit*>(control)
                                                         : control->findChild<QLineEdit*>();
        if (tag == 2)
            profile = qobject_cast<QComboBox*>(control) ? qobject_cast<QComboBox*>(control)
                                                        : control->findChild<QComboBox*>();
    }
    QVERIFY(fontSize);
    QVERIFY(profile);
    QCOMPARE(profile->currentIndex(), -1);
    // findText() gives -1 for a text that is not in the box, which the check on the next line
    // would catch.
    profile->setCurrentIndex(profile->findText(QStringLiteral("50 x 25 mm label, 203 dpi")));
    QVERIFY(profile->currentIndex() > 0);
    fontSize->setText(QStringLiteral("17"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton, {}, QPoint(5, dialog->btnOK->height() / 2));

    QTRY_COMPARE(label->font().pointSize(), 17);
    QCOMPARE(ThemeParam().FontSize, 17);
    QCOMPARE(main->font(), mainFont);
    QCOMPARE(main->palette(), mainPalette);
    QCOMPARE(main->styleSheet(), mainStyle);
}

void TestStartup::ClosingEndsTheProgram_data() {
    QTest::addColumn<bool>("cancelLogin");
    QTest::newRow("login cancelled") << true;
    QTest::newRow("main window closed") << false;
}

void TestStartup::ClosingEndsTheProgram() {
    QFETCH(bool, cancelLogin);
    WriteIni("[Config]\nURL=backoffice:8080\n");
    Start();
    FStartup->Run();
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    // A program that keeps running ends with 1 instead of hanging the test.
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    fallback.start(10000);
    // Queued with no delay so that it runs once exec() has started. Closing before that would ask
    // an event loop to end that is not running yet, and the request would be lost.
    QTimer::singleShot(0, this, [this, cancelLogin] {
        if (cancelLogin)
            FStartup->LoginForm()->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        else
            FStartup->MainForm()->close();
    });
    // Zero is the ordinary end of the program; the fallback timer would give 1 after ten seconds.
    QCOMPARE(QApplication::exec(), 0);
}

void TestStartup::ApplyAppearancePushesTheLook_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("light") << false << QRgb(0xFF4682B4) << 11;
    QTest::newRow("light, other colour and size") << false << QRgb(0xFFFFD700) << 16;
    QTest::newRow("dark") << true << QRgb(0xFF800000) << 14;
}

void TestStartup::ApplyAppearancePushesTheLook() {
    QFETCH(bool, dark);
    QFETCH(QRgb, color);
    QFETCH(int, fontSize);
    Start();
    TLoginForm* login = FStartup->LoginForm();
    TAppSettings& settings = AppSettings();
    settings.SetDarkTheme(dark);
    settings.SetThemeColor(color);
    settings.SetFontSize(fontSize);
    // Set by hand to agree with the setting, since changing the setting alone does not update the
    // theme parameters.
    ThemeParam().DarkTheme = dark;
    // The style sheet and the two shadow flags start out with values that ApplyAppearance() has to
    // replace, so the checks below cannot pass on what was there before.
    TAsDialog::StyleBook = QStringLiteral("QWidget { color: red; }");
    TVisualProcessHelper::Shadows = true;
    TDownloadProgressThread::Shadows = true;

    login->ApplyAppearance();

    QCOMPARE(TAsDialog::Color, color);
    QCOMPARE(TAsDialog::DialogStyle, TAsDialogStyle::dsStroke);
    QCOMPARE(TAsDialog::PressEffect, TAsPressEffect::peGlow);
    QCOMPARE(TAsDialog::DarkTheme, dark);
    QCOMPARE(TAsDialog::DarkThemeColor, QRgb(0xFF2B3840));
    QCOMPARE(TAsDialog::FontSize, fontSize);
    QCOMPARE(TVisualProcessHelper::FontSize, fontSize);
    QVERIFY(!TVisualProcessHelper::Shadows);
    QCOMPARE(TVisualProcessHelper::DarkTheme, dark);
    QCOMPARE(TVisualProcessHelper::DarkThemeColor, QRgb(0xFF2B3840));
    QCOMPARE(TDownloadProgressThread::FontSize, fontSize);
    QVERIFY(!TDownloadProgressThread::Shadows);
    QCOMPARE(TDownloadProgressThread::DarkTheme, dark);
    QCOMPARE(TDownloadProgressThread::DarkThemeColor, QRgb(0xFF2B3840));

    // Only the dark look uses the login form's style book. In the light look the shared style
    // sheet must come out empty, which also clears the red one set above.
    const QString style = dark ? login->StyleBook() : QString();
    QVERIFY(!login->StyleBook().isEmpty());
    QCOMPARE(login->styleSheet(), style);
    QCOMPARE(TAsDialog::StyleBook, style);
    QCOMPARE(ThemeParam().DarkStyle, style);
    if (dark)
        QCOMPARE(FStartup->MainForm()->styleSheet(), style);
}

// The search boxes' barcode buttons open the camera scanner once the program has started;
// the suggestion search window is made once, hidden.
void TestStartup::ScannerAndSuggestionSearchAreReady() {
    // A static member that an earlier test in this run may have filled. Clearing it makes sure
    // that this Start() is what sets it.
    TInternalAsDialogForm::BarcodeScanner = nullptr;
    Start();
    QVERIFY(TInternalAsDialogForm::BarcodeScanner);
    QVERIFY(FStartup->SearchForm());
    QVERIFY(FStartup->SearchForm()->isHidden());
}

// An empty `message` marks the row in which the label dialog opens; otherwise a message dialog
// with that text is expected.
void TestStartup::PrintStationOpensTheLabelDialog_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("a stored template") << qint64(7) << "Bin" << QString();
    QTest::newRow("an unknown ID") << qint64(9) << QString() << "No template with ID 9";
}

// stikora --template ID: the label dialog of that template over the main window, at once.
void TestStartup::PrintStationOpensTheLabelDialog() {
    QFETCH(qint64, id);
    QFETCH(QString, title);
    QFETCH(QString, message);
    {
        // The store beside the program, as the settings' folders place it.
        QTemporaryDir made;
        // Two templates, with the wanted one second, so a program that simply opened the first
        // would fail the title check.
        const QString path =
            MakeStore(made, {Template(3, "Shelf", 25, 50, "No,30,CENTER,NORMAL,NONE\n"),
                             Template(7, "Bin", 40, 60, "Price,20,LEFT,NORMAL,NONE\n")});
        // Copying does not create folders, so bin has to be made first. The copy is needed because
        // the store was built in a temporary folder that vanishes at the end of this block.
        QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("bin"))));
        QVERIFY(QFile::copy(path, FDir->filePath(QStringLiteral("bin/Stikora.db"))));
    }
    // With an address configured, the settings dialog stays away and cannot be mistaken for the
    // one the template opens.
    WriteIni("[Config]\nURL=backoffice:8080\n");
    TStartupOptions options;
    options.TemplateId = id;
    Start(options);
    FStartup->Run();
    QTRY_VERIFY(FStartup->MainForm()->isVisible());
    TInternalAsDialogForm* shown = nullptr;
    QTRY_VERIFY((shown = DialogOverMainWindow()));
    if (message.isEmpty()) {
        // The label dialog is an input dialog titled with the template's name, with Print in place
        // of OK.
        QCOMPARE(shown->DialogType(), TAsDialogType::dtInputQuery);
        QCOMPARE(shown->lblTitle->text(), title);
        QCOMPARE(shown->btnOK->Text(), QStringLiteral("Print"));
    } else {
        QCOMPARE(shown->DialogType(), TAsDialogType::dtMessage);
        QCOMPARE(shown->lblMessage->text(), message);
    }
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
