// The progress windows' surface as the desktop can show it: see-through over the window
// the user works in where windows are composed, an opaque box elsewhere.

#include "../support/picture_ground.h"

#include "background/download_progress_form.h"
#include "background/visual_process_helper.h"
#include "fixed_compositing.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <memory>

namespace {

constexpr QRgb kDarkBox = 0xFF2B3840;

bool EveryPixelOpaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 255)
                return false;
    return true;
}

} // namespace

class TTestProgressWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        TVisualProcessHelper::DarkTheme = false;
        TVisualProcessHelper::FontSize = 12;
    }

    void Surface_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("composited");
        QTest::addColumn<bool>("dark");
        QTest::newRow("task, composited") << "task" << true << false;
        QTest::newRow("task, not composited") << "task" << false << false;
        QTest::newRow("task, not composited, dark") << "task" << false << true;
        QTest::newRow("download, composited") << "download" << true << false;
        QTest::newRow("download, not composited, dark") << "download" << false << true;
    }
    // Composed: translucent, its veil over the whole window below. Not composed: nothing
    // see-through at all, the box alone with its message, over the middle of the window
    // the user works in, which stays in sight around it.
    void Surface() {
        QFETCH(QString, form);
        QFETCH(bool, composited);
        QFETCH(bool, dark);
        const TScopedCompositing desktop(composited);
        QWidget work;
        work.setWindowTitle(QStringLiteral("Work"));
        work.resize(800, 560);
        work.show();
        work.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&work));

        // The task waits for the test; let go however the test ends.
        const auto go = std::make_shared<QSemaphore>();
        const auto release = qScopeGuard([go] { go->release(); });
        std::unique_ptr<TDownloadProgressForm> download;
        QPointer<QWidget> window;
        if (form == QLatin1String("task")) {
            TVisualProcessHelper::DarkTheme = dark;
            window = TVisualProcessHelper::Run([go] { go->tryAcquire(1, 20000); },
                                               QStringLiteral("Printing Shelf label"));
        } else {
            download = std::make_unique<TDownloadProgressForm>();
            if (dark)
                download->SetBoxColor(QColor::fromRgba(kDarkBox));
            download->SetMessage(QStringLiteral("12 kb /350 kb"));
            download->ShowCentred();
            window = download.get();
        }
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* veil = window->findChild<QLabel*>(QStringLiteral("rectBackground"));
        auto* box = window->findChild<QFrame*>(QStringLiteral("rectProgress"));
        auto* message = window->findChild<QLabel*>(QStringLiteral("MessageLabel"));
        QVERIFY(veil && box && message);
        QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), composited);
        QCOMPARE(veil->isVisible(), composited);
        QVERIFY(message->isVisible());
        QVERIFY(box->rect().contains(message->geometry()));
        const QImage shown = window->grab().toImage();
        if (composited) {
            // The look as designed: the veil lets the window below show through.
            QVERIFY(!EveryPixelOpaque(shown));
            QCOMPARE(veil->geometry(), window->rect());
            if (form == QLatin1String("task"))
                QCOMPARE(window->geometry(), work.frameGeometry());
        } else {
            QVERIFY(EveryPixelOpaque(shown));
            QCOMPARE(box->geometry(), window->rect());
            QCOMPARE(Ground(shown), dark ? kDarkBox : QRgb(0xFFFFFFFF));
            QVERIFY(window->width() <= 480);
            if (form == QLatin1String("task")) {
                QVERIFY(work.frameGeometry().contains(window->geometry()));
                QVERIFY(qAbs(window->geometry().center().x() - work.frameGeometry().center().x()) <=
                        1);
            }
        }
        go->release();
        QTRY_VERIFY(form != QLatin1String("task") || window.isNull());
    }
};

QTEST_MAIN(TTestProgressWindows)
#include "test_progress_windows.moc"
