// "Share printers" in the main window's drawer: the real window starts the real
// stikora-printer-app for the user, shows the addresses it shares, and stops it.

#include "printer_app_process.h"

#include "../app/app_fixture.h"
#include "../support/template_store.h"
#include "../support/virtual_printer_process.h"

#include "app/main_form.h"
#include "app/share_printers.h"
#include "templates/database_module.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The tests share one virtual printer and one user home for the whole run, while init builds a new
// window, settings and template store for each test. initTestCase puts the user's environment in
// place before any window exists. Each test then drives the sharing object tied to its window and
// waits on that object's signals, because starting and ending another process is asynchronous.
class TestSharePrinters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void drawerEntrySharesAndStops();
    void programThatCannotStartSaysSo();

private:
    // Looks the dialog up afresh on each call, so QTRY_VERIFY can poll it; a null result counts as
    // no dialog of that kind being open.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    void SaveShot(QWidget* widget, const QString& name) const;

    // Members are destroyed in reverse order, so this directory outlives the printer that was
    // given a path inside it.
    QTemporaryDir FDir;
    QString FHome;
    std::unique_ptr<TVirtualPrinterProcess> FPrinter;
    // The window's own settings and template store, fresh for each test.
    std::unique_ptr<QTemporaryDir> FWindowDir;
    std::unique_ptr<TMainForm> FForm;
};

void TestSharePrinters::initTestCase() {
    QVERIFY(FDir.isValid());
    FPrinter = std::make_unique<TVirtualPrinterProcess>(FDir.filePath(QStringLiteral("printed")));
    QVERIFY(FPrinter->Listening());
    // The printer application is a process of this user: it reads the user's settings.
    FHome = FDir.filePath(QStringLiteral("home"));
    // The name Shelf comes back as the last part of the shared address, and label-50x25-203
    // matches the 50x25 mm media and 203 dpi that the tests pass to ipptool.
    QVERIFY(WriteSettings(FHome, "Network printers=Shelf|" + FPrinter->Uri().toUtf8() +
                                     "\nPrinter profile=label-50x25-203\n"));
    const QProcessEnvironment user = UserEnvironment(FHome);
    // qputenv changes this test process itself, and a child started without an environment of its
    // own inherits these values.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        qputenv(name, user.value(QLatin1String(name)).toLocal8Bit());
}

void TestSharePrinters::init() {
    FWindowDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FWindowDir->isValid());
    StartAsFresh(FWindowDir->path());
    const QString store =
        MakeStore(*FWindowDir, {Template(1, QStringLiteral("Shelf text"), 350, 450,
                                         QStringLiteral("Description,30,CENTER,NORMAL,NONE"))});
    FForm = std::make_unique<TMainForm>(std::make_shared<TNoBluetooth>(),
                                        std::make_unique<TDatabaseModule>(store));
    FForm->resize(400, 720);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

void TestSharePrinters::cleanup() {
    // The window goes before the directory that holds its template store.
    FForm.reset();
    FWindowDir.reset();
}

void TestSharePrinters::SaveShot(QWidget* widget, const QString& name) const {
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    // Without the variable no picture is taken, and a failed save does not fail the test.
    if (!shots.isEmpty() && widget && QDir().mkpath(shots))
        widget->grab().save(shots + QLatin1Char('/') + name);
}

// The drawer's entry starts sharing and says where: the printer of the settings answers IPP
// at the address shown. Opened again, it offers to stop, and stopping ends the program.
void TestSharePrinters::drawerEntrySharesAndStops() {
    FForm->OpenDrawer();
    auto* entry = FForm->findChild<QPushButton*>(QStringLiteral("btnSharePrinters"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Share printers"));
    QTRY_VERIFY(entry->isVisible());
    // Wait until the drawer has reached the left edge, so the picture and the click meet it in its
    // final place.
    QTRY_COMPARE(FForm->findChild<QWidget*>(QStringLiteral("rectDrawer"))->x(), 0);
    SaveShot(FForm.get(), QStringLiteral("drawer-share-printers.png"));

    QCOMPARE(TSharePrinters::DefaultProgram(), QStringLiteral(STIKORA_PRINTER_APP));
    TSharePrinters& share = TSharePrinters::Of(*FForm);
    // The spy must exist before the click, or an early signal would go unrecorded.
    QSignalSpy shared(&share, &TSharePrinters::Shared);
    ClickCentre(entry);
    QVERIFY(shared.wait(30000));
    QVERIFY(share.Running());
    QCOMPARE(share.Addresses().size(), 1);
    const QString address = share.Addresses().first();
    QCOMPARE(address, QStringLiteral("ipp://%1/ipp/print/Shelf").arg(share.Listening()));
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    QVERIFY(Host(TAsDialogType::dtMessage)->lblMessage->text().contains(address));
    SaveShot(FForm.get(), QStringLiteral("share-printers-addresses.png"));
    // ipptool exits with 0 only when its tests pass, so a separate client confirms that the
    // address works.
    QCOMPARE(
        RunIpptool(address, QStringLiteral("printer-attributes.test"),
                   {QStringLiteral("media=om_label-50x25_50x25mm"), QStringLiteral("dpi=203dpi")})
            .ExitCode,
        0);
    ClickCentre(Host(TAsDialogType::dtMessage)->btnOK);
    // The message must be gone before the second round, which later checks that no message is
    // open.
    QTRY_VERIFY(!Host(TAsDialogType::dtMessage));

    FForm->OpenDrawer();
    QTRY_VERIFY(entry->isVisible());
    ClickCentre(entry);
    QTRY_VERIFY(Host(TAsDialogType::dtDialog));
    TInternalAsDialogForm* ask = Host(TAsDialogType::dtDialog);
    QVERIFY(ask->lblMessage->text().contains(address));
    QCOMPARE(ask->btnOK->Text(), QStringLiteral("Stop sharing"));
    QSignalSpy ended(&share, &TSharePrinters::Ended);
    ClickCentre(ask->btnOK);
    QVERIFY(ended.wait(30000));
    QVERIFY(!share.Running());
    // A stop the user asked for ends without a message, unlike the failed start in the next test.
    QVERIFY(!Host(TAsDialogType::dtMessage));
    // The same query that passed before must now fail, which shows that the address no longer
    // answers.
    QVERIFY(
        RunIpptool(address, QStringLiteral("printer-attributes.test"),
                   {QStringLiteral("media=om_label-50x25_50x25mm"), QStringLiteral("dpi=203dpi")})
            .ExitCode != 0);
}

// A program that cannot be run leaves nothing running and says so.
void TestSharePrinters::programThatCannotStartSaysSo() {
    TSharePrinters& share = TSharePrinters::Of(*FForm);
    const QString missing = FDir.filePath(QStringLiteral("no-such-program"));
    // Set before Open(), which would otherwise start the default program; nothing in these tests
    // creates this path.
    share.SetProgram(missing);
    QSignalSpy ended(&share, &TSharePrinters::Ended);
    share.Open();
    // Ended is expected even though the program never ran.
    QVERIFY(ended.wait(30000));
    QVERIFY(!share.Running());
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    QCOMPARE(Host(TAsDialogType::dtMessage)->lblMessage->text(),
             missing + QStringLiteral(" cannot be started"));
}

QTEST_MAIN(TestSharePrinters)
#include "test_share_printers.moc"
