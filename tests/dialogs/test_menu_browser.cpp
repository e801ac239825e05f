/*
 * Opens a browser menu with a real QtWebEngine view and follows it from an empty place to a loaded
 * page. The server runs in this process, so the waits have to keep the event loop running for a
 * request to be answered. The engine is installed and the application window set before the menu
 * is shown, and Escape then closes it.
 */
#include "../support/web_engine_test_main.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/web/as_menu_web_engine.h"

#include <QApplication>
#include <QHttpServer>
#include <QScrollArea>
#include <QTest>
#include <QWebEngineView>

// A browser menu with the QtWebEngine view, loading a page from a local server.
class TTestMenuBrowser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void BrowserLoadsUrlAboveEntries();

private:
    QWidget* FWindow = nullptr;
    QHttpServer FServer;
    quint16 FPort = 0;
};

void TTestMenuBrowser::initTestCase() {
    FServer.route(QStringLiteral("/help"), [] {
        return QStringLiteral("<html><head><title>Label help</title></head>"
                              "<body>How to print a label</body></html>");
    });
    // Port 0 lets the system choose a free port; a result of 0 means that listening failed.
    FPort = FServer.listen(QHostAddress::LocalHost, 0);
    QVERIFY(FPort != 0);
    // Without this call a browser menu shows only the address in a label, as test_menu_dialog.cpp
    // checks.
    InstallAsMenuWebEngine();
    FWindow = new QWidget;
    FWindow->resize(400, 800);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(FWindow));
    TAsDialog::ApplicationWindow = FWindow;
    TAsDialog::FontSize = 11;
}

void TTestMenuBrowser::cleanupTestCase() {
    delete FWindow;
}

void TTestMenuBrowser::BrowserLoadsUrlAboveEntries() {
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = true;
    menu->ViewStyle = TAsMenuViewStyle::vsBrowser;
    menu->Url = QStringLiteral("http://127.0.0.1:%1/help").arg(FPort);
    menu->Add().Name = QStringLiteral("Print");
    bool finished = false;
    TAsDialog::ShowMenu(QStringLiteral("Help"), menu, [&finished] { finished = true; });
    auto* host = FWindow->findChild<TInternalAsDialogForm*>();
    QVERIFY(host);
    QPointer<TInternalAsDialogForm> watch = host;
    auto* place = host->findChild<QWidget*>(QStringLiteral("webMenu"));
    QVERIFY(place);
    const int pageWidth = host->sbInputControls->viewport()->width();
    QCOMPARE(place->geometry(), QRect(0, 0, pageWidth - 5, 170));
    // The web view itself comes once the menu has been drawn, and fills its place.
    QWebEngineView* view = nullptr;
    QTRY_VERIFY((view = place->findChild<QWebEngineView*>()));
    QTRY_COMPARE(view->size(), place->size());
    // The title arrives only after the page has been fetched and parsed, hence a limit above the
    // default five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Label help"), 30000);
    QCOMPARE(view->url(), QUrl(menu->Url));
    // Page, gap below it, one entry, title and border: 289 in all.
    QCOMPARE(host->rectMessageBox->height(), 170 + 25 + 52 + 36 + 6);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(finished);
    QTRY_VERIFY(watch.isNull());
}

int main(int argc, char** argv) {
    return RunWebEngineTest<TTestMenuBrowser>(argc, argv);
}

#include "test_menu_browser.moc"
