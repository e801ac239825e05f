// The web windows as start-up makes them: once, hidden, without the web engine, reading
// the engine's and the tiles' addresses from the settings file.
#include "../support/web_engine_test_main.h"
#include "search_http_server.h"

#include "app/startup.h"
#include "platform/fixed_folders.h"
#include "screens/as_browser_form.h"
#include "screens/as_map_view_form.h"
#include "screens/as_picture_search_form.h"
#include "screens/as_web_search_form.h"
#include "screens/web_view.h"
#include "settings/app_settings.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Linux lists the files mapped into the process in /proc/self/maps, so the library's name appears
// there once something has loaded it. If the list cannot be opened, the answer is false, the same
// as for an engine that is not loaded.
bool WebEngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

QByteArray Png(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TTestStartupWebWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test runs the slots in the order they are declared. This one has to come before the map
    // test: that test loads the web engine into the same process, and the checks that it is absent
    // would then fail.
    void madeOnceHiddenWithoutWebEngine();
    void mapOnTheTilesOfTheSettings();

private:
    // The server is made once and serves both tests, while the folder and the start-up object are
    // made afresh for each one.
    std::unique_ptr<TSearchHttpServer> FServer;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TStartup> FStartup;
};

void TTestStartupWebWindows::initTestCase() {
    FServer = std::make_unique<TSearchHttpServer>();
    const QString host = FServer->Host();
    // The handlers capture the address and the pictures by value, because they are called long
    // after this function has returned.
    FServer->Route(QStringLiteral("/search"), [host](const TSearchRequest&) {
        return TSearchHttpServer::Ok(
            QStringLiteral("<img alt=\"x\" src=\"%1/p.png\" width=\"9\">").arg(host).toLatin1());
    });
    const QByteArray picture = Png(QSize(40, 30));
    FServer->Route(QStringLiteral("/p.png"), [picture](const TSearchRequest&) {
        return TSearchHttpServer::Ok(picture, {}, "image/png");
    });
    const QByteArray tile = Png(QSize(256, 256));
    FServer->Route(QStringLiteral("/tiles/"), [tile](const TSearchRequest&) {
        return TSearchHttpServer::Ok(tile, {}, "image/png");
    });
}

// The settings file must be complete before the settings object is installed, and that must happen
// before the start-up object makes its windows. Both search host and tile address point at the
// test server.
void TTestStartupWebWindows::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    QVERIFY(QDir().mkpath(FDir->filePath(QStringLiteral("Documents"))));
    QFile ini(FDir->filePath(QStringLiteral("Documents/Stikora.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\nURL=127.0.0.1:9\nWeb search host=" + FServer->Host().toLatin1() +
              "\nMap tiles=" + FServer->Url(QStringLiteral("/tiles/{z}/{x}/{y}.png")).toLatin1() +
              "\n");
    // Closing writes out the buffered text, so that the settings read the whole file.
    ini.close();
    InstallAppSettings(
        std::make_unique<TAppSettings>(std::make_shared<TFixedFolders>(FDir->path()), nullptr));
    TStartup::SetUpModules();
    FStartup = std::make_unique<TStartup>();
}

// Takes things down in the reverse order of init(): the windows go first, then the folder, which
// QTemporaryDir deletes from disk together with the settings file.
void TTestStartupWebWindows::cleanup() {
    FStartup.reset();
    FDir.reset();
}

void TTestStartupWebWindows::madeOnceHiddenWithoutWebEngine() {
    QVERIFY(FStartup->BrowserForm());
    QVERIFY(FStartup->MapViewForm());
    QVERIFY(FStartup->PictureSearchForm());
    QVERIFY(FStartup->WebSearchForm());
    QVERIFY(!FStartup->BrowserForm()->isVisible());
    QVERIFY(!FStartup->MapViewForm()->isVisible());
    QVERIFY(!FStartup->PictureSearchForm()->isVisible());
    QVERIFY(!FStartup->WebSearchForm()->isVisible());
    QVERIFY(!FStartup->BrowserForm()->WebView());
    QVERIFY(!FStartup->MapViewForm()->WebView());
    QVERIFY(!WebEngineLoaded());

    // The picture search asks the engine named in the settings.
    TAsPictureSearchForm* search = FStartup->PictureSearchForm();
    // The spy is connected before Show() so that a search that ends quickly is not missed.
    QSignalSpy finished(search, &TPictureSearchWindow::SearchFinished);
    search->Show(QStringLiteral("red apple"), {});
    QVERIFY(finished.wait(30000));
    // The results page served for /search holds a single img tag, hence one picture.
    QCOMPARE(search->Pictures().size(), 1);
    search->close();
    QVERIFY(!WebEngineLoaded());
}

void TTestStartupWebWindows::mapOnTheTilesOfTheSettings() {
    TAsMapViewForm* map = FStartup->MapViewForm();
    QSignalSpy loaded(map, &TAsMapViewForm::PageLoaded);
    map->SetLatitude(48.8584);
    map->SetLongitude(2.2945);
    map->show();
    QVERIFY(loaded.wait(30000));
    // The signal's first argument tells whether the page loaded; its arrival alone would not prove
    // success.
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(WebEngineLoaded());
    // Tiles are fetched after the page itself has loaded, so the request log is polled. The
    // address template puts the zoom first, so a target starting with /tiles/16/ is a tile at zoom
    // 16.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const TSearchRequest& request : FServer->Requests())
                if (request.Target.startsWith("/tiles/16/"))
                    return true;
            return false;
        }(),
        30000);
    // Closed, the window goes; start-up no longer offers it.
    map->close();
    // The window is not necessarily gone when close() returns, so the check runs the event loop
    // until the pointer is null.
    QTRY_VERIFY(!FStartup->MapViewForm());
}

int main(int argc, char** argv) {
    return RunWebEngineTest<TTestStartupWebWindows>(argc, argv);
}

#include "test_startup_web_windows.moc"
