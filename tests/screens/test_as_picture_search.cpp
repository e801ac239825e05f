/*
 * Tests the two picture search windows against a small HTTP server inside the test program. The
 * server answers a search with a page of image links and serves the pictures behind them; a window
 * started with Show() waits for its timer, runs the search, adds the pictures to its column and
 * reports the end with SearchFinished. Each picture's width encodes its number, so the tests read
 * from the column which ones arrived and in what order. SetSearchHost() has to come before Show(),
 * or the search would not go to this server.
 */
#include "screens/as_picture_search_form.h"
#include "screens/as_web_search_form.h"
#include "search_http_server.h"

#include "background/activity_indicator.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_picture_view.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// More than either window takes: the picture window stops after picture 10 and the web window
// after 9, so the page also tests those limits.
constexpr int PageSize = 15;
// Picture 3 is missing on the server; picture 5 is a file on this machine.
constexpr int MissingPicture = 3;
constexpr int LocalPicture = 5;

// Picture n is (20 + n) wide, so the column tells which pictures it holds, in which order.
QByteArray Png(int n) {
    QImage picture(20 + n, 12, QImage::Format_RGB32);
    // Hues must stay below 360; the largest here is 14 * 20 = 280.
    picture.fill(QColor::fromHsv(n * 20, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QList<int> Widths(const TPictureSearchWindow& window) {
    QList<int> widths;
    for (const TAsPictureView* picture : window.Pictures())
        widths << picture->Picture().width();
    return widths;
}

} // namespace

class TTestAsPictureSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columnFilledPictureByPicture_data();
    void columnFilledPictureByPicture();
    void tapHandsOverACopyAfterClosing();
    void showAgainStartsAfresh();

private:
    std::unique_ptr<TPictureSearchWindow> NewWindow(const QString& kind) const;
    // Shows `window` for `keyword` and waits for its search to end.
    void ShowAndWait(TPictureSearchWindow& window, const QString& keyword,
                     TPictureSearchWindow::TOnAccept onAccept = {});

    std::unique_ptr<TSearchHttpServer> FServer;
    QTemporaryDir FDir;
};

void TTestAsPictureSearch::initTestCase() {
    QVERIFY(FDir.isValid());
    const QString localPath = FDir.filePath(QStringLiteral("local.png"));
    QFile local(localPath);
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(Png(LocalPicture));
    // Closed so that the bytes are on disk. The file is a complete picture, so only its local
    // address sets it apart from the others.
    local.close();

    FServer = std::make_unique<TSearchHttpServer>();
    const QString host = FServer->Host();
    const QString localUrl = QUrl::fromLocalFile(localPath).toString();
    // Host and path are captured by value, since the handler runs after this function has
    // returned.
    FServer->Route(QStringLiteral("/search"), [host, localUrl](const TSearchRequest&) {
        QByteArray page = "<html><body>\n";
        for (int i = 0; i < PageSize; ++i) {
            const QString address =
                i == LocalPicture ? localUrl : host + QStringLiteral("/p%1.png").arg(i);
            page += QStringLiteral("<div><img alt=\"%1\" src=\"%2\" height=\"90\"></div>\n")
                        .arg(i)
                        .arg(address)
                        .toLatin1();
        }
        return TSearchHttpServer::Ok(page + "</body></html>");
    });
    // Picture 3 gets no route, so its address on the page leads to no picture.
    for (int i = 0; i < PageSize; ++i)
        if (i != MissingPicture)
            FServer->Route(QStringLiteral("/p%1.png").arg(i), [i](const TSearchRequest&) {
                return TSearchHttpServer::Ok(Png(i), {}, "image/png");
            });
}

void TTestAsPictureSearch::cleanupTestCase() {
    FServer.reset();
}

std::unique_ptr<TPictureSearchWindow> TTestAsPictureSearch::NewWindow(const QString& kind) const {
    std::unique_ptr<TPictureSearchWindow> window;
    if (kind == QLatin1String("picture"))
        window = std::make_unique<TAsPictureSearchForm>();
    else
        window = std::make_unique<TAsWebSearchForm>();
    window->SetSearchHost(FServer->Host());
    return window;
}

void TTestAsPictureSearch::ShowAndWait(TPictureSearchWindow& window, const QString& keyword,
                                       TPictureSearchWindow::TOnAccept onAccept) {
    QSignalSpy finished(&window, &TPictureSearchWindow::SearchFinished);
    window.Show(keyword, std::move(onAccept));
    QVERIFY(finished.wait(30000));
}

void TTestAsPictureSearch::columnFilledPictureByPicture_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("pictures");
    // Matches 0 to 10, and 1 to 9 for the web window; the missing and the local picture are
    // skipped, the pictures after them still come.
    QTest::newRow("picture window") << "picture" << QList<int>{0, 1, 2, 4, 6, 7, 8, 9, 10};
    QTest::newRow("web window") << "web" << QList<int>{1, 2, 4, 6, 7, 8, 9};
}

void TTestAsPictureSearch::columnFilledPictureByPicture() {
    QFETCH(QString, kind);
    QFETCH(QList<int>, pictures);
    const auto window = NewWindow(kind);
    QSignalSpy added(window.get(), &TPictureSearchWindow::PictureAdded);
    QSignalSpy finished(window.get(), &TPictureSearchWindow::SearchFinished);
    // Seen right after the window's own handler of the timer.
    bool busyAtStart = false;
    // Qt calls slots in the order they were connected, so this one, added last, sees the state
    // that the window's handler leaves behind.
    connect(window->tmrSearch, &QTimer::timeout, window.get(), [&busyAtStart, &window] {
        busyAtStart = window->Searching() && window->AniIndicator1->isVisible() &&
                      window->AniIndicator1->IsRunning() && !window->sbPics->isEnabled();
    });
    window->Show(QStringLiteral("red apple"), {});
    QCOMPARE(window->txtTitle->text(), QStringLiteral("Choose pic for red apple"));
    QVERIFY(window->isVisible());
    QVERIFY(window->tmrSearch->isActive());
    QCOMPARE(window->tmrSearch->interval(), 200);
    // The column keeps 15 pixels free at each side and 50 above and below: a window of 400 x 600
    // gives 370 x 500 at (15, 50).
    QCOMPARE(window->rectPics->geometry(),
             QRect(15, 50, window->width() - 30, window->height() - 100));
    QVERIFY(finished.wait(30000));
    // The search started when the timer fired: busy, the column disabled.
    QVERIFY(busyAtStart);
    // Skipped pictures send no PictureAdded: 11 matches less 2 leave 9 signals, and 9 less 2 leave
    // 7 for the web window.
    QCOMPARE(added.size(), pictures.size());
    QList<int> widths;
    for (const int n : pictures)
        widths << 20 + n;
    // The views share one fixed height, but the pictures they hold keep their original width, 20
    // for picture 0 and 30 for picture 10.
    QCOMPARE(Widths(*window), widths);
    for (const TAsPictureView* picture : window->Pictures())
        QCOMPARE(picture->height(), TPictureSearchWindow::PictureHeight);
    QVERIFY(!window->AniIndicator1->isVisible());
    QVERIFY(window->sbPics->isEnabled());
    QVERIFY(FServer->Requests().first().Target.contains("as_q=red+apple&"));
}

void TTestAsPictureSearch::tapHandsOverACopyAfterClosing() {
    const auto window = NewWindow(QStringLiteral("picture"));
    QImage received;
    // Starts as true, so the check below passes only if the callback ran and found the window
    // hidden.
    bool visibleDuringCall = true;
    int calls = 0;
    TPictureSearchWindow* raw = window.get();
    ShowAndWait(*window, QStringLiteral("pear"), [&](const QImage& bitmap) {
        ++calls;
        visibleDuringCall = raw->isVisible();
        received = bitmap;
    });
    QTRY_VERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QList<TAsPictureView*> pictures = window->Pictures();
    QVERIFY(pictures.size() > 2);
    // A deep copy, so the comparison does not depend on the picture that closing destroys.
    const QImage shown = pictures[2]->Picture().copy();
    QPointer<TAsPictureView> tapped = pictures[2];
    tapped->ensurePolished();
    // The column can be longer than its visible part; the click needs the picture in view.
    window->sbPics->ensureWidgetVisible(tapped);
    QTest::mouseClick(tapped, Qt::LeftButton, {}, tapped->rect().center());

    QCOMPARE(calls, 1);
    QVERIFY(!visibleDuringCall);
    QVERIFY(!window->isVisible());
    // The column is emptied and its pictures destroyed; the copy lives on.
    QVERIFY(window->Pictures().isEmpty());
    // Pictures() is empty at once, but the views themselves may be deleted only when control is
    // back in the event loop, so this is waited for.
    QTRY_VERIFY(tapped.isNull());
    QCOMPARE(received, shown);
    // Position 2 holds picture 2, as the first gap comes at 3, and 20 + 2 = 22.
    QCOMPARE(received.width(), 22);
}

void TTestAsPictureSearch::showAgainStartsAfresh() {
    const auto window = NewWindow(QStringLiteral("web"));
    ShowAndWait(*window, QStringLiteral("plum"));
    QCOMPARE(window->Pictures().size(), 7);
    window->close();
    // A second Show empties the column before its own search fills it again.
    QSignalSpy finished(window.get(), &TPictureSearchWindow::SearchFinished);
    window->Show(QStringLiteral("fig"), {});
    QCOMPARE(window->txtTitle->text(), QStringLiteral("Choose pic for fig"));
    // The search waits for the 200 ms timer, so right after Show() the column has to be empty; 7
    // pictures at the end, not 14, show that the old ones are gone.
    QVERIFY(window->Pictures().isEmpty());
    QVERIFY(finished.wait(30000));
    QCOMPARE(window->Pictures().size(), 7);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TTestAsPictureSearch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_as_picture_search.moc"
