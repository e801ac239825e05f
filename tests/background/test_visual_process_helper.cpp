// The task runner: outcome routing, the progress window's look and life, stopping.

#include "background/visual_process_helper.h"
#include "background/widget_message_box.h"
#include "fixed_compositing.h"
#include "scripted_message_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

// What the closures saw; written on the user-interface thread only.
struct TOutcome {
    int Finished = 0;
    QStringList Errors;
    bool AllOnUiThread = true;

    // Folds each check into the flag, so one call on another thread leaves it false for good,
    // whatever the later calls do.
    void Note() { AllOnUiThread = AllOnUiThread && QThread::currentThread() == qApp->thread(); }
};

// Work that waits for the test to let it go, so the window can be examined meanwhile.
struct TGate {
    // Starts with no permits: a work blocks until the test releases one, and each work needs a
    // permit of its own.
    QSemaphore Go;
    std::atomic<int> Arrived{0};

    // The closure keeps a bare pointer to the gate, so the gate must stay alive until the work has
    // returned. Tests release it and wait for the end before leaving their scope.
    TVisualProcessHelper::TProc Work() {
        return [this] {
            ++Arrived;
            // After 20 seconds without a permit the work raises, so a forgotten release ends as a
            // failed task and not as a worker blocked for ever.
            if (!Go.tryAcquire(1, 20000))
                throw TException(QStringLiteral("never released"));
        };
    }
};

// Where an exception is planted. FinishAndHandler raises in OnFinish and again in the handler that
// receives the first exception.
enum class TFault { None, Work, Finish, FinishAndHandler };

// The optional flag is written before the planted exception, so it is set on the failing path as
// well. The caller's atomic must outlive the work.
TVisualProcessHelper::TProc WorkFor(TFault fault, std::atomic<bool>* ranOnWorker = nullptr) {
    return [fault, ranOnWorker] {
        if (ranOnWorker)
            *ranOnWorker = QThread::currentThread() != qApp->thread();
        if (fault == TFault::Work)
            throw TException(QStringLiteral("Connection Error: refused"));
    };
}

// The outcome is shared, not borrowed, so a closure that runs late still writes to live memory.
// Counting comes before the raise: a raising OnFinish therefore leaves Finished at 1, which the
// Routing rows rely on.
TVisualProcessHelper::TOnFinish FinishFor(TFault fault, const std::shared_ptr<TOutcome>& outcome) {
    return [fault, outcome] {
        outcome->Note();
        ++outcome->Finished;
        if (fault == TFault::Finish || fault == TFault::FinishAndHandler)
            throw TException(QStringLiteral("Label is empty"));
    };
}

TVisualProcessHelper::TOnException ExceptionFor(TFault fault,
                                                const std::shared_ptr<TOutcome>& outcome) {
    return [fault, outcome](const TException& error) {
        outcome->Note();
        outcome->Errors << error.Message();
        if (fault == TFault::FinishAndHandler)
            throw TException(QStringLiteral("from the handler"));
    };
}

// Finds a descendant by object name and type at any depth. The result is null when no child
// matches both, so the names used here must agree with the window's own.
template <typename T> T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
}

} // namespace

// QtTest runs the private slots, taking rows from the matching _data slot. Tests that need the
// window to stay up hold its work at a TGate, make their checks, release it and then wait for the
// window to go, so that one task does not run on into the next test.
class TTestVisualProcessHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test row. The settings are static and Look changes them, so without this
    // its font size of 17 or its dark theme would carry over into later tests.
    void init() {
        TVisualProcessHelper::FontSize = 12;
        TVisualProcessHelper::Shadows = false;
        TVisualProcessHelper::DarkTheme = false;
    }

    void ExactlyOneClosure_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("work returns") << false;
        QTest::newRow("work raises") << true;
    }
    // Checked on the worker class itself, to the end of its life.
    void ExactlyOneClosure() {
        QFETCH(bool, fails);
        auto outcome = std::make_shared<TOutcome>();
        std::atomic<bool> onWorker = false;
        // The failure closure has to look at the thread, which is known only once Start has
        // returned, so both sides share this holder. The closure is expected on the user-interface
        // thread, which turns to events only in the wait below; by then the holder is filled.
        auto started = std::make_shared<QPointer<TVisualThread>>();
        bool workerWaited = false;
        QPointer<TVisualThread> thread = TVisualThread::Start(
            WorkFor(fails ? TFault::Work : TFault::None, &onWorker),
            [outcome] {
                outcome->Note();
                ++outcome->Finished;
            },
            [outcome, started, &workerWaited](const TException& error) {
                outcome->Note();
                outcome->Errors << error.Message();
                // The failure is reported while the worker is still alive and waiting.
                workerWaited = *started && (*started)->isRunning();
            });
        *started = thread;
        QTRY_VERIFY(thread.isNull()); // freed itself after its notice
        QVERIFY(onWorker);
        QVERIFY(outcome->AllOnUiThread);
        QCOMPARE(outcome->Finished, fails ? 0 : 1);
        // Comparing the whole list also catches a handler called twice.
        QCOMPARE(outcome->Errors,
                 fails ? QStringList{QStringLiteral("Connection Error: refused")} : QStringList{});
        QCOMPARE(workerWaited, fails);
    }

    void Routing_data() {
        QTest::addColumn<bool>("withWindow");
        QTest::addColumn<TFault>("fault");
        QTest::addColumn<int>("finished");
        QTest::addColumn<QStringList>("errors");
        for (const bool window : {false, true}) {
            const char* form = window ? "window" : "no window";
            QTest::addRow("%s, success", form) << window << TFault::None << 1 << QStringList{};
            QTest::addRow("%s, work raises", form)
                << window << TFault::Work << 0 << QStringList{"Connection Error: refused"};
            QTest::addRow("%s, OnFinish raises", form)
                << window << TFault::Finish << 1 << QStringList{"Label is empty"};
            // The handler's own exception is expected to go nowhere: the list still holds just the
            // first message.
            QTest::addRow("%s, OnException raises too", form)
                << window << TFault::FinishAndHandler << 1 << QStringList{"Label is empty"};
        }
    }
    void Routing() {
        QFETCH(bool, withWindow);
        QFETCH(TFault, fault);
        QFETCH(int, finished);
        QFETCH(QStringList, errors);
        auto outcome = std::make_shared<TOutcome>();
        QPointer<TVisualProgressForm> window;
        if (withWindow)
            window =
                TVisualProcessHelper::Run(WorkFor(fault), QStringLiteral("Printing"),
                                          FinishFor(fault, outcome), ExceptionFor(fault, outcome));
        else
            TVisualProcessHelper::Run(WorkFor(fault), FinishFor(fault, outcome),
                                      ExceptionFor(fault, outcome));
        // Waits on the sum so that both closures have had their turn: when OnFinish raises, 1 call
        // plus 1 error makes 2, and waiting for Finished alone could end before the error arrives.
        QTRY_COMPARE(outcome->Finished + outcome->Errors.size(), finished + errors.size());
        QCOMPARE(outcome->Finished, finished);
        QCOMPARE(outcome->Errors, errors);
        QVERIFY(outcome->AllOnUiThread);
        if (withWindow)
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 2000);
    }

    // Without OnException a failure is silent, and the window is gone in about a second.
    void FailureClosesWindowWithinASecond() {
        QPointer<TVisualProgressForm> window =
            TVisualProcessHelper::Run(WorkFor(TFault::Work), QStringLiteral("Sending"));
        QVERIFY(window);
        QTRY_VERIFY(!window->isVisible());
        // Time counts from the moment the window is seen hidden, so what is measured is the gap
        // between hiding and destruction, which must fall between 500 and about 1600 ms.
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 1600);
        QVERIFY2(clock.elapsed() >= 500, "destroyed at once, not one interval later");
    }

    void Look_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("shadows");
        QTest::newRow("light, no icon") << false << false << false;
        QTest::newRow("dark, icon, shadows") << true << true << true;
    }
    void Look() {
        QFETCH(bool, dark);
        QFETCH(bool, icon);
        QFETCH(bool, shadows);
        // Set before Run, since the window is expected to carry these values from the start. 17
        // differs from the 12 that init sets, so a window ignoring the font setting fails.
        TVisualProcessHelper::DarkTheme = dark;
        TVisualProcessHelper::FontSize = 17;
        TVisualProcessHelper::Shadows = shadows;
        QPixmap picture(64, 64);
        picture.fill(Qt::red);
        TGate gate;
        QPointer<TVisualProgressForm> window = TVisualProcessHelper::Run(
            gate.Work(), QStringLiteral("Fetching templates from the back-office"), {}, {},
            icon ? picture : QPixmap());
        QVERIFY(window && window->isVisible());

        auto* message = Child<QLabel>(window, "MessageLabel");
        auto* percent = Child<QLabel>(window, "lblProgressPercent");
        auto* image = Child<QLabel>(window, "imgIcon");
        auto* box = Child<QFrame>(window, "rectProgress");
        QCOMPARE(message->text(), QStringLiteral("Fetching templates from the back-office"));
        QVERIFY(message->alignment() & Qt::AlignLeft);
        QVERIFY(message->wordWrap());
        QVERIFY(percent->isHidden());
        QCOMPARE(percent->text(), QStringLiteral("0 %"));
        QVERIFY(Child<QWidget>(window, "LoadProgress")->property("running").toBool());
        QCOMPARE(image->isVisible(), icon);
        // Holds in both rows: the label has this size with no picture and with the 64 by 64 one.
        QCOMPARE(image->size(), QSize(29, 29));
        QCOMPARE(window->FontSize(), 17);
        QCOMPARE(message->font().pointSize(), 17);
        QCOMPARE(window->Shadows(), shadows);
        QCOMPARE(box->graphicsEffect()->isEnabled(), shadows);
        QCOMPARE(message->palette().color(QPalette::WindowText),
                 dark ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
        // A case-sensitive search in the style text, so the colour has to be spelled there in
        // exactly this lower-case form.
        QCOMPARE(box->styleSheet().contains(QStringLiteral("#ff2b3840")), dark);
        QVERIFY(!window->JustProgress());
        QVERIFY(window->Thread());

        // The box is the window's width less 50, centred both ways, on every resize.
        for (const QSize size : {window->size(), QSize(700, 500)}) {
            // At 700 by 500 the box is 650 wide from x = 25, and both horizontal centres come to
            // 349. Vertically one pixel is allowed, as the integer centres of an odd and an even
            // height can differ by one.
            window->resize(size);
            QTRY_COMPARE(window->size(), size);
            QCOMPARE(box->width(), size.width() - 50);
            QCOMPARE(box->geometry().center().x(), window->rect().center().x());
            QVERIFY(qAbs(box->geometry().center().y() - window->rect().center().y()) <= 1);
        }
        Save(window, dark ? "visual_progress_dark.png" : "visual_progress_light.png");
        gate.Go.release();
        QTRY_VERIFY(window.isNull());
    }

    void TwoTasksAtOnce() {
        TGate gate;
        auto outcome = std::make_shared<TOutcome>();
        const auto finish = [outcome] {
            ++outcome->Finished;
        };
        QPointer<TVisualProgressForm> first =
            TVisualProcessHelper::Run(gate.Work(), QStringLiteral("First"), finish);
        QPointer<TVisualProgressForm> second =
            TVisualProcessHelper::Run(gate.Work(), QStringLiteral("Second"), finish);
        // Both works are inside at the same time: neither waits for the other.
        QTRY_COMPARE(gate.Arrived.load(), 2);
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        QVERIFY(first->Thread() != second->Thread());
        gate.Go.release(2);
        QTRY_COMPARE(outcome->Finished, 2);
        QTRY_VERIFY(first.isNull() && second.isNull());
    }

    void StopKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("justProgress");
        QTest::addColumn<TQuestionAnswer>("answer");
        QTest::newRow("Escape, No") << int(Qt::Key_Escape) << false << TQuestionAnswer::qaNo;
        QTest::newRow("Escape, Yes") << int(Qt::Key_Escape) << false << TQuestionAnswer::qaYes;
        QTest::newRow("Back, Yes") << int(Qt::Key_Back) << false << TQuestionAnswer::qaYes;
        QTest::newRow("just progress") << int(Qt::Key_Escape) << true << TQuestionAnswer::qaYes;
    }
    void StopKey() {
        QFETCH(int, key);
        QFETCH(bool, justProgress);
        QFETCH(TQuestionAnswer, answer);
        TScopedMessageBox box;
        box->Answers << answer;
        TGate gate;
        auto outcome = std::make_shared<TOutcome>();
        QPointer<TVisualProgressForm> window = TVisualProcessHelper::Run(
            gate.Work(), QStringLiteral("Printing"), [outcome] { ++outcome->Finished; });
        QVERIFY(window);
        window->SetJustProgress(justProgress);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Taken before the key press, because a Yes destroys the window and the thread could no
        // longer be reached through it.
        QPointer<TVisualThread> thread = window->Thread();
        QTest::keyClick(window.data(), Qt::Key(key));

        // Yes alone is not enough: the just-progress row has Yes too and gives false here, so its
        // window must stay.
        const bool stops = !justProgress && answer == TQuestionAnswer::qaYes;
        if (!justProgress)
            QTRY_COMPARE(box->Questions, QStringList{QStringLiteral("Stop the process?")});
        if (stops) {
            QTRY_VERIFY(window.isNull()); // gone at once, while the work still runs
            // Stopping only asks: the gated work does not look at the interruption request, so the
            // thread is still alive here and Finished is still 0.
            QVERIFY(thread && thread->isInterruptionRequested());
            QCOMPARE(outcome->Finished, 0);
        } else {
            QVERIFY(window->isVisible());
        }
        gate.Go.release();
        // The work goes on to its end and its completion still runs.
        QTRY_COMPARE(outcome->Finished, 1);
        QTRY_VERIFY(window.isNull());
        // Looked at after the task has ended, so a question asked late would show too.
        if (justProgress)
            QVERIFY(box->Questions.isEmpty());
    }

    // The real question box: shows the text with Yes and No; answering No keeps the task.
    void WidgetQuestion() {
        // The service found here is kept and put back on the last line, since the installed one is
        // shared beyond this test.
        const auto previous = InstallMessageBoxService(std::make_shared<TWidgetMessageBox>());
        TGate gate;
        auto outcome = std::make_shared<TOutcome>();
        QPointer<TVisualProgressForm> window = TVisualProcessHelper::Run(
            gate.Work(), QStringLiteral("Printing"), [outcome] { ++outcome->Finished; });
        QVERIFY(QTest::qWaitForWindowActive(window));
        QString asked;
        QMessageBox::StandardButtons buttons;
        // The question may hold the key click inside its own event loop, where the code after the
        // click cannot run yet. A timer still fires there, so it can find the box and answer it.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question)
                return;
            // Read before the click, which closes the box.
            asked = question->text();
            buttons = question->standardButtons();
            question->button(QMessageBox::No)->click();
        });
        answer.start();
        // Ends a question nobody answered, so a failure is a red, not a hang.
        QTimer::singleShot(10000, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTest::keyClick(window.data(), Qt::Key_Escape);
        QTRY_COMPARE(asked, QStringLiteral("Stop the process?"));
        answer.stop();
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(window && window->isVisible());
        gate.Go.release();
        QTRY_COMPARE(outcome->Finished, 1);
        QTRY_VERIFY(window.isNull());
        InstallMessageBoxService(previous);
    }

private:
    // The windows' look as designed, where the desktop composes windows, whatever display
    // the test runs on.
    const TScopedCompositing FComposited{true};

    // Pictures of the window for a person to look at, when asked for.
    static void Save(QWidget* window, const char* name) {
        // With the variable unset or empty nothing is written. The folder must already exist, as
        // saving a picture does not create it.
        const QString folder = qEnvironmentVariable("STIKORA_GRAB_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + QLatin1String(name));
    }
};

QTEST_MAIN(TTestVisualProcessHelper)
#include "test_visual_process_helper.moc"
