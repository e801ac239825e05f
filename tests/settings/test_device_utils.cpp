// The download of a new application version against an HTTP server of the test's own on
// 127.0.0.1, into downloads folders under a temporary folder.
#include "../background/loopback_http_server.h"
#include "background/download_progress_form.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_button.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/device_utils.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Passed to DownloadVersion and then compared with the label, so the dialog has to show the
// caller's wording unchanged.
const QString kAsk = QStringLiteral("A new version is available. Download it now?");

// Returns the first visible dialog, or null when there is none. Hidden dialogs are passed over,
// since a closed one may exist until its deferred deletion.
TInternalAsDialogForm* DialogHost() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* host = qobject_cast<TInternalAsDialogForm*>(window); host && host->isVisible())
            return host;
    return nullptr;
}

bool DownloadWindowShown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TDownloadProgressForm*>(window) && window->isVisible())
            return true;
    return false;
}

// The window must hold a label of that object name, because the found pointer is used directly.
// The same goes for the button in Press.
QString Text(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QLatin1String(name))->text();
}

void Press(QWidget* host, const char* button) {
    QTest::mouseClick(host->findChild<TAsButton*>(QLatin1String(button)), Qt::LeftButton);
}
} // namespace

class TestDeviceUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void Download_data();
    void Download();
    void CraftedAddressIsRefused_data();
    void CraftedAddressIsRefused();
    void CancelDownloadsNothing();
    void FailedWriteIsTold();

private:
    QString Downloads() const { return FDir->filePath(QStringLiteral("Downloads")); }
    // Every file under the temporary folder.
    QStringList Files() const {
        QStringList files;
        QDirIterator it(FDir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(FDir->path().size() + 1);
        return files;
    }
    // Waits for the message dialog, checks it and closes it with OK.
    void ExpectMessage(const QString& part);

    // Replacing the pointer deletes the previous temporary folder with its content.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestDeviceUtils::init() {
    // Qt Test calls init before each test row. A dialog still closing from the last row would
    // otherwise be found by DialogHost and taken for the new one.
    QTRY_VERIFY(!DialogHost());
    FDir = std::make_unique<QTemporaryDir>();
    // Installed after the folder exists, since the settings take their fixed folders from its
    // path. Downloads therefore land inside it.
    InstallAppSettings(
        std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir->path()), nullptr));
}

void TestDeviceUtils::ExpectMessage(const QString& part) {
    QTRY_VERIFY(DialogHost());
    // QPointer turns null when the dialog is destroyed, which lets the last line of this method
    // wait for its real end.
    const QPointer<TInternalAsDialogForm> host = DialogHost();
    QCOMPARE(host->DialogType(), TAsDialogType::dtMessage);
    QVERIFY2(Text(host, "lblMessage").contains(part), qPrintable(Text(host, "lblMessage")));
    Press(host, "btnOK");
    QTRY_VERIFY(host.isNull());
}

void TestDeviceUtils::Download_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("replaces a file of that name") << true;
    QTest::newRow("into a folder not made yet") << false;
}

void TestDeviceUtils::Download() {
    QFETCH(bool, existing);
    TLoopbackHttpServer server;
    const QString savePath = Downloads() + QStringLiteral("/Stikora.apk");
    if (existing) {
        QVERIFY(QDir().mkpath(Downloads()));
        QFile old(savePath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Filled with a byte pattern of its own, so that anything left of the old file would break
        // the comparison with the served body. The file is closed at the end of this block, before
        // the download starts.
        old.write(QByteArray(10000, 'o'));
    }
    TDeviceUtils::DownloadVersion(server.Url(QStringLiteral("/files/Stikora.apk")), kAsk);
    // Checked without waiting: the question must be on screen when DownloadVersion returns, and
    // the call does not block until the answer.
    QVERIFY(DialogHost());
    const QPointer<TInternalAsDialogForm> host = DialogHost();
    QCOMPARE(host->DialogType(), TAsDialogType::dtDialog);
    QCOMPARE(Text(host, "lblMessage"), kAsk);
    QCOMPARE(host->findChild<TAsButton*>(QStringLiteral("btnOK"))->Text(), QStringLiteral("OK"));
    QCOMPARE(host->findChild<TAsButton*>(QStringLiteral("btnCancel"))->Text(),
             QStringLiteral("Cancel"));
    // Nothing may be fetched before the user agrees.
    QVERIFY(server.Requests().isEmpty());

    Press(host, "btnOK");
    QTRY_COMPARE(server.Requests().size(), 1);
    QCOMPARE(server.Requests().first().Path, QStringLiteral("/files/Stikora.apk"));
    QTRY_VERIFY(!DownloadWindowShown());
    QFile saved(savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), TLoopbackHttpServer::FileBody());
    // One file in the whole temporary folder means that no partial or temporary file remains
    // beside it.
    QCOMPARE(Files(), QStringList{QStringLiteral("Downloads/Stikora.apk")});
    QVERIFY(!DialogHost());
}

void TestDeviceUtils::CraftedAddressIsRefused_data() {
    QTest::addColumn<QString>("path");
    // These addresses yield no plain file name. The last part is "..", "." or empty, carries a
    // query, or decodes to a path: a%2F..%2Fx becomes a/../x.
    QTest::newRow("parent folder") << "/..";
    QTest::newRow("this folder") << "/files/.";
    QTest::newRow("encoded slashes") << "/files/a%2F..%2Fx";
    // Backslashes separate folders on Windows, so they are refused like slashes.
    QTest::newRow("encoded backslashes") << "/files/a%5C..%5Cx";
    QTest::newRow("query") << "/files/x?y";
    QTest::newRow("ends in a slash") << "/files/";
    QTest::newRow("no path") << "";
}

// Refused before anything is asked or fetched: nothing is written anywhere.
void TestDeviceUtils::CraftedAddressIsRefused() {
    QFETCH(QString, path);
    TLoopbackHttpServer server;
    const QString url = server.Url(path);
    TDeviceUtils::DownloadVersion(url, kAsk);
    // The message quotes the address in its encoded form. A single arg call does not look for
    // markers in the text it inserts, so %2F stays as it is.
    ExpectMessage(QStringLiteral("Cannot download %1").arg(url));
    QVERIFY(!DownloadWindowShown());
    QVERIFY(server.Requests().isEmpty());
    QCOMPARE(Files(), QStringList());
    // Files() lists files only. This line also rules out a newly made, empty Downloads folder.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDeviceUtils::CancelDownloadsNothing() {
    TLoopbackHttpServer server;
    TDeviceUtils::DownloadVersion(server.Url(QStringLiteral("/files/Stikora.apk")), kAsk);
    const QPointer<TInternalAsDialogForm> host = DialogHost();
    QVERIFY(host);
    Press(host, "btnCancel");
    // Waits for the dialog's end, so that work started by closing it has had a chance to show
    // before the checks.
    QTRY_VERIFY(host.isNull());
    QVERIFY(!DownloadWindowShown());
    QVERIFY(server.Requests().isEmpty());
    QCOMPARE(Files(), QStringList());
}

// A file that cannot be written is told in the toolkit's message dialog; what stood at
// that place stays.
void TestDeviceUtils::FailedWriteIsTold() {
    TLoopbackHttpServer server;
    // A folder at the target path makes saving fail without depending on access rights.
    QVERIFY(QDir().mkpath(Downloads() + QStringLiteral("/Stikora.apk")));
    TDeviceUtils::DownloadVersion(server.Url(QStringLiteral("/files/Stikora.apk")), kAsk);
    Press(DialogHost(), "btnOK");
    // The question must be off screen by now, or ExpectMessage could pick it up and fail on the
    // dialog type.
    ExpectMessage(QStringLiteral("Cannot save"));
    // One request shows that the failure came from saving and not from refusing the address.
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(QFileInfo(Downloads() + QStringLiteral("/Stikora.apk")).isDir());
    QCOMPARE(Files(), QStringList());
}

QTEST_MAIN(TestDeviceUtils)
#include "test_device_utils.moc"
