/*
 * Runs the browser window and the map window with a real web engine against an HTTP server on this
 * machine, then checks what the windows, their pages and the server's request log report.
 * initTestCase prepares the server, the tile addresses and the application window, which the tests
 * share until cleanupTestCase drops them. The map tests take a loaded window from ShownMap and
 * poll its page through MapState, because script answers and tiles arrive later through the event
 * loop. The check that the engine's libraries are absent has to run before any test that shows a
 * web window in this process.
 */
#include "../support/web_engine_test_main.h"
#include "screens/as_browser_form.h"
#include "screens/as_map_view_form.h"
#include "screens/web_view.h"
#include "search_http_server.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Fully opaque: the top byte is the alpha value FF, so the whole number can be compared with the
// FillColor of a bar.
constexpr QRgb Theme = 0xFF8E24AA;

// Encodes a single-colour tile in memory, so the server needs no picture files. The buffer writes
// straight into bytes, which is complete once save returns.
QByteArray Png(QColor color) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes;
}

// The map page's own account of what it shows.
QJsonObject MapState(TWebView* view) {
    QString state;
    bool answered = false;
    // The answer comes through a callback, so the wait below keeps the event loop running until it
    // has arrived. After 10 seconds without one the result is an empty object, as it is for text
    // that is not a JSON object.
    view->RunJavaScript(QStringLiteral("StikoraMap.state()"), [&](const QVariant& result) {
        state = result.toString();
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000))
        return {};
    return QJsonDocument::fromJson(state.toUtf8()).object();
}

// Whether QtWebEngine's libraries are in this process.
bool WebEngineLoaded() {
    // Linux lists the files mapped into the process here, so a library loaded at run time shows up
    // by its name. If the list cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Counts by the start of the target, so "/normal/16/" covers the tiles of zoom 16 at whatever x
// and y the page asked for.
int RequestsUnder(const TSearchHttpServer& server, const QByteArray& prefix) {
    int count = 0;
    for (const TSearchRequest& request : server.Requests())
        count += request.Target.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

class TTestWebWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void browserMadeOnFirstShowAndReloads();
    void browserClosesOnBackspaceAndGoes();
    void mapShowsMarkersOnLocalTiles();
    void mapTypeSatellite();
    void markerDoubleClickShowsTitle();
    void mapSaysWhenTilesFail();
    void mapClosingCallsOnCloseOnceThenGoes();

private:
    // A map window on the local tile server, shown, its page loaded.
    TAsMapViewForm* ShownMap(const QStringList& tiles = {});

    std::unique_ptr<TSearchHttpServer> FServer;
    QWidget* FApplicationWindow = nullptr;
    // The index is the map type: 0 none, 1 normal, 2 satellite, 3 hybrid, 4 terrain. A blank
    // inside an entry separates the addresses of layers drawn over each other.
    QStringList FTiles;
};

void TTestWebWindows::initTestCase() {
    FServer = std::make_unique<TSearchHttpServer>();
    FServer->Route(QStringLiteral("/page"), [](const TSearchRequest&) {
        return TSearchHttpServer::Ok("<html><head><title>Label help</title></head>"
                                     "<body>How to print a label</body></html>");
    });
    const QByteArray green = Png(QColor(0x66, 0xbb, 0x6a));
    const QByteArray brown = Png(QColor(0x79, 0x55, 0x48));
    // The picture is captured by value because the handler runs long after this function has
    // returned.
    FServer->Route(QStringLiteral("/normal/"), [green](const TSearchRequest&) {
        return TSearchHttpServer::Ok(green, {}, "image/png");
    });
    FServer->Route(QStringLiteral("/satellite/"), [brown](const TSearchRequest&) {
        return TSearchHttpServer::Ok(brown, {}, "image/png");
    });
    FTiles =
        QStringList{QString(), FServer->Url(QStringLiteral("/normal/{z}/{x}/{y}.png")),
                    FServer->Url(QStringLiteral("/satellite/{z}/{x}/{y}.png")),
                    // Hybrid: pictures with the roads drawn over them.
                    FServer->Url(QStringLiteral("/satellite/{z}/{x}/{y}.png")) + QLatin1Char(' ') +
                        FServer->Url(QStringLiteral("/normal/{z}/{x}/{y}.png")),
                    FServer->Url(QStringLiteral("/terrain/{z}/{x}/{y}.png"))};
    // Messages cover this window.
    FApplicationWindow = new QWidget;
    FApplicationWindow->resize(480, 800);
    FApplicationWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FApplicationWindow));
    // Message boxes become children of this window, which is how markerDoubleClickShowsTitle finds
    // them.
    TAsDialog::ApplicationWindow = FApplicationWindow;
}

void TTestWebWindows::cleanupTestCase() {
    delete FApplicationWindow;
    FServer.reset();
}

void TTestWebWindows::browserMadeOnFirstShowAndReloads() {
    auto* browser = new TAsBrowserForm;
    QPointer<TAsBrowserForm> watch = browser;
    browser->SetThemeColor(Theme);
    // The address is given while there is no web view yet, so the form has to keep it until the
    // view is made.
    browser->SetUrl(QUrl(FServer->Url(QStringLiteral("/page"))));
    // Nothing of the web engine before the window shows: not even its libraries.
    QVERIFY(!browser->WebView());
    QVERIFY(!WebEngineLoaded());

    QSignalSpy made(browser, &TAsWebWindow::WebViewCreated);
    browser->show();
    QCOMPARE(browser->rectTop->FillColor(), Theme);
    QCOMPARE(browser->rectToolbar->FillColor(), Theme);
    QCOMPARE(browser->rectBottom->FillColor(), QRgb(0xFF303030));
    // wait only accepts a signal that arrives while it runs, so this also holds the form to making
    // its view after show has returned, not inside it.
    QVERIFY(made.wait(10000));
    TWebView* view = browser->WebView();
    QVERIFY(view);
    QVERIFY(WebEngineLoaded());
    QCOMPARE(view->Widget()->objectName(), QStringLiteral("WebBrowser"));
    QTRY_COMPARE_WITH_TIMEOUT(view->Title(), QStringLiteral("Label help"), 30000);
    // The view leaves a border of 2 pixels on each side: a content area of 400 by 600 gives a view
    // at 2,2 of 396 by 596. The comparison is repeated because the layout may settle later.
    QTRY_COMPARE(view->Widget()->geometry(),
                 browser->findChild<QWidget*>(QStringLiteral("rectContent"))
                     ->rect()
                     .marginsRemoved(QMargins(2, 2, 2, 2)));
    // Taken once the title is in, so the request of the first load is already counted and the
    // click below must add exactly one.
    const int before = RequestsUnder(*FServer, "/page");
    // The reload picture is drawn: white on the theme colour.
    QVERIFY(browser->imgRight->isVisible());
    const QImage picture = browser->imgRight->grab().toImage();
    int white = 0;
    // Only pure white counts. Edge pixels blended with the theme colour are left out, and more
    // than 20 must remain.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            white += picture.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    QVERIFY(white > 20);

    // The picture button reloads the address.
    bool reloaded = false;
    view->OnLoadFinished = [&reloaded](bool ok) {
        reloaded = ok;
    };
    QTest::mouseClick(browser->imgRight, Qt::LeftButton, {}, browser->imgRight->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(reloaded, 30000);
    QCOMPARE(RequestsUnder(*FServer, "/page"), before + 1);
    QVERIFY(browser->isVisible());
    // If the window were already gone, watch would be null and the delete would do nothing.
    delete watch;
}

void TTestWebWindows::browserClosesOnBackspaceAndGoes() {
    auto* browser = new TAsBrowserForm;
    QPointer<TAsBrowserForm> watch = browser;
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser));
    QTest::keyClick(browser, Qt::Key_Backspace);
    QVERIFY(!browser->isVisible());
    QCOMPARE(browser->result(), int(QDialog::Accepted));
    // Closing hides the window at once but leaves the object alive until this timer fires after
    // 500 ms. The last check waits up to 5 seconds for that, and nothing else in the test deletes
    // the window.
    QVERIFY(browser->tmrSelfDestruct->isActive());
    QCOMPARE(browser->tmrSelfDestruct->interval(), 500);
    QTRY_VERIFY(watch.isNull());
}

// Everything is set before show, so the page starts with its tiles, position and markers. The
// caller owns the result; a page that fails or takes over 30 seconds gives null, with the window
// already deleted.
TAsMapViewForm* TTestWebWindows::ShownMap(const QStringList& tiles) {
    auto* map = new TAsMapViewForm;
    map->SetThemeColor(Theme);
    map->SetTileAddresses(tiles.isEmpty() ? FTiles : tiles);
    map->SetLatitude(52.5163);
    map->SetLongitude(13.3777);
    TAsMapMarkers markers;
    TAsMapMarker& first = markers.Add();
    first.Latitude = 52.5163;
    first.Longitude = 13.3777;
    first.Title = QStringLiteral("A|B|C");
    TAsMapMarker& second = markers.Add();
    second.Latitude = 52.5170;
    second.Longitude = 13.3790;
    second.Title = QStringLiteral("Shop|Main Street 5");
    second.Icon = QImage(24, 24, QImage::Format_ARGB32);
    second.Icon.fill(Qt::red);
    map->SetMarkers(markers);
    QSignalSpy loaded(map, &TAsMapViewForm::PageLoaded);
    map->show();
    // The signal's first argument says whether the page loaded well; its arrival alone is not
    // enough.
    if (!loaded.wait(30000) || !loaded.first().first().toBool()) {
        delete map;
        return nullptr;
    }
    return map;
}

void TTestWebWindows::mapShowsMarkersOnLocalTiles() {
    std::unique_ptr<TAsMapViewForm> map(ShownMap());
    QVERIFY(map);
    QCOMPARE(map->lblTitle->text(), QStringLiteral("Map"));
    QCOMPARE(map->rectToolbar->FillColor(), Theme);
    QCOMPARE(map->cmbMapType->count(), 5);
    // The blank at the end belongs to the item text, so selecting this type by text needs it too.
    QCOMPARE(map->cmbMapType->itemText(0), QStringLiteral("None "));
    QCOMPARE(map->cmbMapType->currentText(), QStringLiteral("Normal"));
    QCOMPARE(map->cmbMapType->height(), 22);
    QCOMPARE(map->MapView1->Widget()->objectName(), QStringLiteral("MapView1"));
    QVERIFY(map->MapView1->Widget()->y() > map->cmbMapType->y());

    QJsonObject state;
    // The assignment inside the condition keeps the answer that passed, so all the checks below
    // look at one and the same state.
    QTRY_VERIFY_WITH_TIMEOUT(
        (state = MapState(map->MapView1))[QStringLiteral("tilesLoaded")].toInt() > 0, 30000);
    QCOMPARE(state[QStringLiteral("zoom")].toInt(), 16);
    QCOMPARE(state[QStringLiteral("latitude")].toDouble(), 52.5163);
    QCOMPARE(state[QStringLiteral("longitude")].toDouble(), 13.3777);
    QCOMPARE(state[QStringLiteral("note")].toString(), QString());
    QVERIFY(RequestsUnder(*FServer, "/normal/16/") > 0);
    // Two markers, each with its own title and note, shown on the map.
    const QJsonArray markers = state[QStringLiteral("markers")].toArray();
    QCOMPARE(markers.size(), 2);
    // Each part between the bars gets a blank behind it. The first part is the title and the
    // others form the note, so "A|B|C" gives "A " and "B C ".
    QCOMPARE(markers[0][QStringLiteral("title")].toString(), QStringLiteral("A "));
    QCOMPARE(markers[0][QStringLiteral("note")].toString(), QStringLiteral("B C "));
    QCOMPARE(markers[0][QStringLiteral("icon")].toBool(), false);
    QCOMPARE(markers[1][QStringLiteral("title")].toString(), QStringLiteral("Shop "));
    QCOMPARE(markers[1][QStringLiteral("note")].toString(), QStringLiteral("Main Street 5 "));
    QCOMPARE(markers[1][QStringLiteral("icon")].toBool(), true);
    QCOMPARE(markers[1][QStringLiteral("latitude")].toDouble(), 52.5170);
    for (const QJsonValue marker : markers)
        QVERIFY(marker[QStringLiteral("shown")].toBool());
}

void TTestWebWindows::mapTypeSatellite() {
    std::unique_ptr<TAsMapViewForm> map(ShownMap());
    QVERIFY(map);
    map->cmbMapType->setCurrentText(QStringLiteral("Satellite"));
    // The form's own type changes at once, while the page follows through script, so the page is
    // polled.
    QCOMPARE(map->MapType(), 2);
    QTRY_COMPARE(MapState(map->MapView1)[QStringLiteral("type")].toInt(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(RequestsUnder(*FServer, "/satellite/16/") > 0, 30000);
    map->cmbMapType->setCurrentText(QStringLiteral("Hybrid"));
    QCOMPARE(map->MapType(), 3);
    // The hybrid entry holds two addresses, hence two layers; the empty entry for type 0 gives
    // none.
    QTRY_COMPARE(MapState(map->MapView1)[QStringLiteral("layers")].toInt(), 2);
    map->cmbMapType->setCurrentText(QStringLiteral("None "));
    QCOMPARE(map->MapType(), 0);
    QTRY_COMPARE(MapState(map->MapView1)[QStringLiteral("layers")].toInt(), 0);
}

void TTestWebWindows::markerDoubleClickShowsTitle() {
    std::unique_ptr<TAsMapViewForm> map(ShownMap());
    QVERIFY(map);
    // The page counts markers from 0, so this is the second one, "Shop|Main Street 5".
    map->MapView1->RunJavaScript(QStringLiteral("StikoraMap.doubleClickMarker(1)"));
    TInternalAsDialogForm* message = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((message = FApplicationWindow->findChild<TInternalAsDialogForm*>()) &&
                                 message->isVisible(),
                             10000);
    // The marker's title ("Shop "), as the message box shows text: without the blank.
    QCOMPARE(message->lblMessage->text(), QStringLiteral("Shop"));
    QCOMPARE(message->btnOK->Text(), QStringLiteral("OK"));
    QPointer<TInternalAsDialogForm> watch = message;
    QTest::mouseClick(message->btnOK, Qt::LeftButton);
    QTRY_VERIFY(watch.isNull());
}

void TTestWebWindows::mapSaysWhenTilesFail() {
    QStringList missing = FTiles;
    // Only type 1 is redirected, the one a new map starts with. No route answers this path.
    missing[1] = FServer->Url(QStringLiteral("/missing/{z}/{x}/{y}.png"));
    std::unique_ptr<TAsMapViewForm> map(ShownMap(missing));
    QVERIFY(map);
    QTRY_VERIFY_WITH_TIMEOUT(MapState(map->MapView1)[QStringLiteral("note")].toString().startsWith(
                                 QStringLiteral("Map tiles cannot be loaded from "
                                                "127.0.0.1:")),
                             30000);
    // Markers are still shown.
    QCOMPARE(MapState(map->MapView1)[QStringLiteral("markers")].toArray().size(), 2);
}

void TTestWebWindows::mapClosingCallsOnCloseOnceThenGoes() {
    // A plain pointer, because the window deletes itself after closing and a unique_ptr would
    // delete it a second time.
    TAsMapViewForm* map = ShownMap();
    QVERIFY(map);
    QPointer<TAsMapViewForm> watch = map;
    int calls = 0;
    bool aliveDuringCall = false;
    map->SetOnClose([&] {
        ++calls;
        aliveDuringCall = !watch.isNull();
    });
    QTest::keyClick(map, Qt::Key_Backspace);
    QVERIFY(!map->isVisible());
    QCOMPARE(map->result(), int(QDialog::Accepted));
    // The handler does not run during the close itself but when the window is about to go, while
    // watch still points to it.
    QCOMPARE(calls, 0);
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(calls, 1);
    QVERIFY(aliveDuringCall);
}

int main(int argc, char** argv) {
    return RunWebEngineTest<TTestWebWindows>(argc, argv);
}

#include "test_web_windows.moc"
