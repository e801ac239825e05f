// Downloads with progress against an HTTP server of the test's own on 127.0.0.1.

#include "background/download_progress_thread.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/controls/as_button.h"
#include "fixed_compositing.h"
#include "loopback_http_server.h"
#include "scripted_message_box.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// What the closures received; written on the user-interface thread only.
struct TDownload {
    // A counter and not a flag, so a closure called twice is noticed. Position starts at -1, which
    // no stream reports, so an untouched result cannot pass for one at the start.
    int Finished = 0;
    QByteArray Body;
    qint64 Position = -1;
    QString StreamName;
    QStringList Errors;
};

// Counts every download window that was ever shown.
class TShowWatcher : public QObject {
public:
    // A filter on the application object sees the events of all its widgets, so even a window
    // shown for a moment is counted. It has to exist before the download starts.
    TShowWatcher() { qApp->installEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<TDownloadProgressForm*>(watched))
            ++Shown;
        // Returning false lets the event go on to its window, so watching changes nothing.
        return false;
    }
};

// Both closures hold the result by shared pointer, so it stays valid even if a failed check ends
// the test while the download is still running.
QPointer<TDownloadProgressForm> Start(const QString& url, const std::shared_ptr<TDownload>& result,
                                      bool silent = false) {
    return TDownloadProgressThread::Run(
        url, QStringLiteral("Barcode1"),
        [result](std::unique_ptr<QBuffer> stream, const QString& name) {
            ++result->Finished;
            // The position is taken before readAll() moves it; the tests expect the stream to be
            // handed over at 0.
            result->Position = stream->pos();
            result->Body = stream->readAll();
            result->StreamName = name;
        },
        [result](const TException& error) { result->Errors << error.Message(); },
        QStringLiteral("image/jpg"), silent, QStringLiteral("Downloading barcode"));
}

QString Text(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QLatin1String(name))->text();
}

// The dialog toolkit's window on screen, if any.
TInternalAsDialogForm* DialogHost() {
    // Visibility is not part of the search, so PackageFailure checks it separately.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* host = qobject_cast<TInternalAsDialogForm*>(window))
            return host;
    return nullptr;
}

// Throws one of three kinds of value: the program's own exception, a standard one, or a plain int
// for any other name. The last has no message to pass on.
[[noreturn]] void Raise(const QString& kind) {
    if (kind == QLatin1String("TException"))
        throw TException(QStringLiteral("Bad picture"));
    if (kind == QLatin1String("std::runtime_error"))
        throw std::runtime_error("Bad picture");
    throw 42;
}

} // namespace

class TTestDownloadProgressThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void Progress_data() {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("percent"); // empty: hidden
        // The total is 350 kb of 1024 bytes, that is 358400. The first 179200 bytes are 175 kb,
        // exactly half.
        QTest::newRow("known size, halfway") << true << 179200 << "175 kb /350 kb"
                                             << "50 %";
        // Nothing received yet shows a percent sign with no digit before it, not "0 %".
        QTest::newRow("known size, at the start") << true << 0 << "0 kb /350 kb"
                                                  << " %";
        // 3584 bytes are 3.5 kb, shown cut down to 3, and exactly 1 percent of the total.
        QTest::newRow("known size, a little") << true << 3584 << "3 kb /350 kb"
                                              << "1 %";
        QTest::newRow("unknown size") << false << 179200 << "Downloaded 175 kb "
                                      << "";
    }
    void Progress() {
        QFETCH(bool, announced);
        QFETCH(int, first);
        QFETCH(QString, message);
        QFETCH(QString, percent);
        // The setting is static and applies to windows created later, so it has to be set before
        // Start().
        TDownloadProgressThread::FontSize = 15;
        TLoopbackHttpServer server;
        auto result = std::make_shared<TDownload>();
        const QPointer<TDownloadProgressForm> window =
            Start(server.Url(QStringLiteral("/body?size=358400&first=%1&length=%2")
                                 .arg(first)
                                 .arg(announced ? 1 : 0)),
                  result);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->FontSize(), 15);

        // The server holds back the rest of the body, so once this text appears the window stays
        // in that state and the checks below cannot race the download.
        QTRY_COMPARE(Text(window, "MessageLabel"), message);
        auto* percentLabel = window->findChild<QLabel*>(QStringLiteral("lblProgressPercent"));
        QCOMPARE(percentLabel->isVisible(), !percent.isEmpty());
        if (!percent.isEmpty())
            QCOMPARE(percentLabel->text(), percent);
        // With no announced length the maximum stays 0, so there is no percentage to show.
        QCOMPARE(window->WorkCountMax(), announced ? 358400 : 0);
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("DownloadProgress"));
        if (announced) {
            QCOMPARE(bar->maximum(), 358400);
            QCOMPARE(bar->value(), first);
        }
        if (announced && first == 179200)
            Save(window, "download_progress.png");

        // Let go only after the window has been checked; the download could otherwise finish and
        // close it first.
        server.Release();
        QTRY_COMPARE(result->Finished, 1);
        QCOMPARE(result->Body, TLoopbackHttpServer::Body(358400));
        QCOMPARE(result->Position, 0);
        QCOMPARE(result->StreamName, QStringLiteral("Barcode1"));
        QVERIFY(result->Errors.isEmpty());
        // The guarded pointer turns null when the window is deleted, so this shows that it is gone
        // and not merely hidden.
        QTRY_VERIFY(window.isNull());

        const TRequest& request = server.Requests().constLast();
        QCOMPARE(request.Headers.value("accept"),
                 QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8;"
                            "text/plain"));
        QCOMPARE(request.Headers.value("content-type"), QByteArray("image/jpg"));
    }

    // The longest chain allowed (30 redirects) is followed with the cookies each step set;
    // silent shows nothing.
    void RedirectChainKeepsCookies() {
        TLoopbackHttpServer server;
        TShowWatcher shows;
        auto result = std::make_shared<TDownload>();
        const QPointer<TDownloadProgressForm> window =
            Start(server.Url(QStringLiteral("/redirect?n=30")), result, true);
        QTRY_COMPARE(result->Finished, 1);
        QVERIFY(result->Errors.isEmpty());
        // Searching for the equals sign as well keeps the numbers apart: "hop1=1" is not found
        // within "hop11=1".
        for (int hop = 1; hop <= 30; ++hop)
            QVERIFY2(result->Body.contains("hop" + QByteArray::number(hop) + "=1"),
                     result->Body.constData());
        // Each step once at least (Qt may send a step again on a fresh connection).
        QSet<QString> steps;
        for (const TRequest& request : server.Requests())
            steps << request.Path;
        // The paths run from n=30 down to n=0, which makes 31 different ones. A set is used so
        // that a repeated request does not change the count.
        QCOMPARE(steps.size(), 31);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(shows.Shown, 0);
    }

    void Failure_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error"); // a part of the HTTP client's message
        QTest::newRow("error status") << "/missing"
                                      << "Not Found";
        // One redirect more than the chain that RedirectChainKeepsCookies follows to its end, so
        // the two tests pin the limit from both sides.
        QTest::newRow("31 redirects") << "/redirect?n=31"
                                      << "redirect";
        QTest::newRow("endless redirects") << "/loop"
                                           << "redirect";
        QTest::newRow("connection refused") << ""
                                            << "refused";
    }
    void Failure() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Held by pointer so that one row can destroy it before the download starts. The address
        // is taken first, while the port is still known.
        std::unique_ptr<TLoopbackHttpServer> server = std::make_unique<TLoopbackHttpServer>();
        QString url = server->Url(path);
        if (path.isEmpty())
            server.reset(); // nothing listens on its port any more
        TShowWatcher shows;
        auto result = std::make_shared<TDownload>();
        const QPointer<TDownloadProgressForm> window = Start(url, result, true);
        // Waits up to 20 seconds, as a long redirect chain or a refused connection may take longer
        // than the default wait.
        QTRY_COMPARE_WITH_TIMEOUT(result->Errors.size(), 1, 20000);
        QVERIFY2(result->Errors.first().contains(error, Qt::CaseInsensitive),
                 qPrintable(result->Errors.first()));
        QCOMPARE(result->Finished, 0);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(shows.Shown, 0);
    }

    // HTTPS verifies the server's certificate: a self-signed one ends the download.
    void UntrustedCertificate() {
        // The folder is a string literal supplied by the build and joined to the file name at
        // compile time.
        QFile certificate(QStringLiteral(STIKORA_TEST_TLS "/self_signed.crt"));
        QFile key(QStringLiteral(STIKORA_TEST_TLS "/self_signed.key"));
        QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Counting started handshakes shows that the server was reached and that the failure came
        // from the TLS exchange, not from a closed port.
        int handshakes = 0;
        connect(&server, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });

        auto result = std::make_shared<TDownload>();
        const QPointer<TDownloadProgressForm> window = Start(
            QStringLiteral("https://127.0.0.1:%1/body").arg(server.serverPort()), result, true);
        QTRY_COMPARE_WITH_TIMEOUT(result->Errors.size(), 1, 20000);
        QVERIFY(handshakes > 0);
        QVERIFY2(result->Errors.first().contains(QLatin1String("certificate"), Qt::CaseInsensitive),
                 qPrintable(result->Errors.first()));
        QCOMPARE(result->Finished, 0);
        QTRY_VERIFY(window.isNull());
    }

    void Package() {
        TLoopbackHttpServer server;
        // Records whatever is sent to the platform's message box service. The tests expect it to
        // stay empty, since errors belong in the toolkit's dialog.
        TScopedMessageBox box;
        int finished = 0;
        QByteArray body;
        // This form of Run() takes only the address and a finish closure. The closure captures
        // locals by reference, so the test waits for it to be called before it returns.
        const QPointer<TDownloadProgressForm> window = TDownloadProgressThread::Run(
            server.Url(QStringLiteral("/body?size=5000&first=0&length=1")),
            [&](std::unique_ptr<QBuffer> stream) {
                ++finished;
                body = stream->readAll();
            });
        QVERIFY(window && window->isVisible());
        // This text is up before any answer has been processed. The percent sign awaited next
        // shows that the head with its length has arrived.
        QCOMPARE(Text(window, "MessageLabel"), QStringLiteral("Starting download"));
        QTRY_COMPARE(Text(window, "lblProgressPercent"), QStringLiteral(" %"));
        server.Release();
        QTRY_COMPARE(finished, 1);
        QCOMPARE(body, TLoopbackHttpServer::Body(5000));
        QTRY_VERIFY(window.isNull());
        QCOMPARE(server.Requests().constLast().Headers.value("content-type"),
                 QByteArray("application/apk"));
        QVERIFY(box->Messages.isEmpty());
        QVERIFY(!DialogHost());
    }

    // A failed package download closes its window and tells the user the client's error
    // in the toolkit's message dialog, at once, with an OK button.
    void PackageFailure() {
        TLoopbackHttpServer server;
        TScopedMessageBox box;
        int finished = 0;
        const QPointer<TDownloadProgressForm> window = TDownloadProgressThread::Run(
            server.Url(QStringLiteral("/missing")), [&](std::unique_ptr<QBuffer>) { ++finished; });
        QVERIFY(window && window->isVisible());
        QTRY_VERIFY(DialogHost());
        // Guarded, so the end of the test can see the dialog being deleted after the click on OK.
        const QPointer<TInternalAsDialogForm> host = DialogHost();
        QVERIFY(host->isVisible());
        QCOMPARE(host->DialogType(), TAsDialogType::dtMessage);
        QCOMPARE(Text(host, "lblTitle"), QStringLiteral("Info"));
        const QString message = Text(host, "lblMessage");
        QVERIFY2(message.contains(QLatin1String("Not Found")), qPrintable(message));
        auto* ok = host->findChild<TAsButton*>(QStringLiteral("btnOK"));
        QVERIFY(ok && ok->isVisible());
        QCOMPARE(ok->Text(), QStringLiteral("OK"));
        QVERIFY(box->Messages.isEmpty());
        // The progress window has to go while the message is still open, without waiting for the
        // user to dismiss it.
        QTRY_VERIFY(window.isNull());
        QCOMPARE(finished, 0);

        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(host.isNull());
    }

    // Whatever OnFinish raises takes one path: OnException hears of it and the window
    // goes away.
    void FinishError_data() {
        QTest::addColumn<QString>("raised");
        QTest::addColumn<QString>("error");
        QTest::newRow("TException") << "TException"
                                    << "Bad picture";
        QTest::newRow("std::runtime_error") << "std::runtime_error"
                                            << "Bad picture";
        QTest::newRow("not a std::exception") << "int"
                                              << "Unknown error";
    }
    // The server sends all 5000 bytes at once, so no Release() is needed and the finish closure
    // runs as soon as the body is complete.
    void FinishError() {
        QFETCH(QString, raised);
        QFETCH(QString, error);
        TLoopbackHttpServer server;
        QStringList errors;
        const QPointer<TDownloadProgressForm> window = TDownloadProgressThread::Run(
            server.Url(QStringLiteral("/body?size=5000&first=5000&length=1")),
            QStringLiteral("Barcode1"),
            [raised](std::unique_ptr<QBuffer>, const QString&) { Raise(raised); },
            [&](const TException& failure) { errors << failure.Message(); },
            QStringLiteral("image/jpg"), false, QStringLiteral("Downloading barcode"));
        QVERIFY(window && window->isVisible());
        // The whole list is compared, so the error has to be reported once and with exactly this
        // text. For the thrown int that is "Unknown error".
        QTRY_COMPARE(errors, QStringList{error});
        QTRY_VERIFY(window.isNull());
    }

    // The package's own OnFinish failing is told to the user like a failed download.
    void PackageFinishError_data() { FinishError_data(); }
    // Uses the rows of FinishError, so both forms of Run() have to turn each kind of exception
    // into the same text.
    void PackageFinishError() {
        QFETCH(QString, raised);
        QFETCH(QString, error);
        TLoopbackHttpServer server;
        TScopedMessageBox box;
        const QPointer<TDownloadProgressForm> window = TDownloadProgressThread::Run(
            server.Url(QStringLiteral("/body?size=5000&first=5000&length=1")),
            [raised](std::unique_ptr<QBuffer>) { Raise(raised); });
        QTRY_VERIFY(DialogHost());
        const QPointer<TInternalAsDialogForm> host = DialogHost();
        QCOMPARE(Text(host, "lblMessage"), error);
        QTRY_VERIFY(window.isNull());
        QTest::mouseClick(host->findChild<TAsButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QTRY_VERIFY(host.isNull());
    }

    // The percentage never runs into the ring around it, whatever the font size: no dot of
    // the ring lies under the widest text; the message is not cut and the box still fits
    // the window.
    void PercentInsideRing_data() {
        QTest::addColumn<int>("fontSize");
        for (const int size : {8, 10, 11, 12, 16, 20, 30})
            QTest::addRow("%d", size) << size;
    }
    void PercentInsideRing() {
        QFETCH(int, fontSize);
        // No download runs here; the window's progress calls are made directly. 358400 of 358400
        // bytes gives "100 %", the widest text the percentage takes.
        TDownloadProgressForm window;
        window.SetFontSize(fontSize);
        window.WorkBegin(358400);
        window.Work(358400);
        window.ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* ring = window.findChild<QWidget*>(QStringLiteral("AniIndicator1"));
        auto* percent = window.findChild<QLabel*>(QStringLiteral("lblProgressPercent"));
        QCOMPARE(percent->text(), QStringLiteral("100 %"));
        QVERIFY(percent->isVisible());

        // The text where the label draws it, in the ring's coordinates.
        const QRect text =
            percent->fontMetrics()
                .boundingRect(percent->contentsRect(), int(percent->alignment()), percent->text())
                .translated(ring->mapFrom(&window, percent->mapTo(&window, QPoint())));
        // The text has to lie wholly within the ring's area first. The pixel count below looks
        // only at that area and would miss any text reaching outside it.
        QVERIFY2(ring->rect().contains(text), qPrintable(QStringLiteral("text %1,%2 %3x%4 ring %5")
                                                             .arg(text.x())
                                                             .arg(text.y())
                                                             .arg(text.width())
                                                             .arg(text.height())
                                                             .arg(ring->width())));
        // The ring alone on a transparent image.
        QImage dots(ring->size(), QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::transparent);
        // Empty render flags leave out the window background and child widgets, which are drawn by
        // default. Only what the ring itself paints ends up on the image.
        ring->render(&dots, QPoint(), QRegion(), QWidget::RenderFlags());
        int painted = 0;
        int underText = 0;
        for (int y = 0; y < dots.height(); ++y)
            for (int x = 0; x < dots.width(); ++x)
                if (qAlpha(dots.pixel(x, y)) > 0) {
                    ++painted;
                    underText += text.contains(x, y) ? 1 : 0;
                }
        // Guards the next check: if the ring had drawn nothing, no dot could lie under the text
        // and the test would pass without showing anything.
        QVERIFY(painted > 0);
        QCOMPARE(underText, 0);

        auto* message = window.findChild<QLabel*>(QStringLiteral("MessageLabel"));
        QCOMPARE(message->text(), QStringLiteral("350 kb /350 kb"));
        // The text is measured with the alignment and wrapping the label uses, so a message that
        // wraps onto a second line is judged by its real height.
        const int flags = int(message->alignment()) | (message->wordWrap() ? Qt::TextWordWrap : 0);
        QVERIFY(message->contentsRect().contains(
            message->fontMetrics().boundingRect(message->contentsRect(), flags, message->text())));

        // Checks two levels: the box inside the window, then the ring inside the box, with the
        // ring's corner mapped into the box's coordinates.
        auto* box = window.findChild<QWidget*>(QStringLiteral("rectProgress"));
        QVERIFY(window.rect().contains(box->geometry()));
        QVERIFY(box->rect().contains(QRect(ring->mapTo(box, QPoint()), ring->size())));
    }

    void Look_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void Look() {
        QFETCH(bool, dark);
        // The theme and shadow settings are static, so they are set just before the window is
        // created and reset right after. A failed check further down then cannot pass the dark
        // look on to the next test.
        TDownloadProgressThread::DarkTheme = dark;
        TDownloadProgressThread::Shadows = dark;
        TLoopbackHttpServer server;
        auto result = std::make_shared<TDownload>();
        const QPointer<TDownloadProgressForm> window =
            Start(server.Url(QStringLiteral("/body?size=358400&first=0&length=1")), result);
        TDownloadProgressThread::DarkTheme = false;
        TDownloadProgressThread::Shadows = false;
        QVERIFY(window);
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(window->Shadows(), dark);
        auto* message = window->findChild<QLabel*>(QStringLiteral("MessageLabel"));
        QCOMPARE(message->palette().color(QPalette::WindowText),
                 dark ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
        // A round ring, 49 wide at the least (the percentage's font may widen it).
        const QSize ring = window->findChild<QWidget*>(QStringLiteral("AniIndicator1"))->size();
        QCOMPARE(ring.width(), ring.height());
        QVERIFY(ring.width() >= 49);
        auto* box = window->findChild<QWidget*>(QStringLiteral("rectProgress"));
        QCOMPARE(box->styleSheet().contains(QStringLiteral("#ff2b3840")), dark);
        // The box keeps 15 pixels free on each side in total terms of 30, so a width of 640 gives
        // 610. Its centre may be one pixel off because of rounding.
        for (const QSize size : {window->size(), QSize(640, 400)}) {
            window->resize(size);
            QTRY_COMPARE(window->size(), size);
            QCOMPARE(box->width(), size.width() - 30);
            QVERIFY(qAbs(box->geometry().center().y() - window->rect().center().y()) <= 1);
        }
        QTRY_COMPARE(Text(window, "lblProgressPercent"), QStringLiteral(" %"));
        // The Back key neither closes the window nor ends the download.
        QTest::keyClick(window.data(), Qt::Key_Back);
        // Still being visible is half of the check; the download finishing after Release() below
        // shows that the key did not end it either.
        QVERIFY(window->isVisible());
        if (dark)
            Save(window, "download_progress_dark.png");
        server.Release();
        QTRY_COMPARE(result->Finished, 1);
        QTRY_VERIFY(window.isNull());
    }

private:
    // The windows' look as designed, where the desktop composes windows, whatever display
    // the test runs on.
    const TScopedCompositing FComposited{true};

    static void Save(QWidget* window, const char* name) {
        // Pictures are written only when this variable names a folder; in an ordinary run nothing
        // is saved.
        const QString folder = qEnvironmentVariable("STIKORA_GRAB_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }
};

QTEST_MAIN(TTestDownloadProgressThread)
#include "test_download_progress_thread.moc"
