// Time from a dialog entry point to the first painted frame of its box, for each kind
// of dialog, over a phone-sized window. Every iteration opens one dialog, waits for the
// box's first paint, then closes and destroys it. Reported: the median in ms.
#include "bench_dialog_window.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#ifdef STIKORA_BENCH_WEB
#include "dialogs/web/as_menu_web_engine.h"
#endif

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {
// Must be called before a dialog is opened, because the first call sets the dialog style and,
// through BenchDialogWindow(), the window that dialogs cover.
QWidget* Window() {
    static QWidget* window = [] {
        TAsDialog::DialogStyle = TAsDialogStyle::dsMix;
        return BenchDialogWindow();
    }();
    return window;
}

// Notes the first paint of any dialog box.
class TPaintWatch : public QObject {
public:
    // Only ever raised by the filter; OpenCloseLoop() lowers it before each opening.
    bool Painted = false;

protected:
    // Installed on the application, so it sees events before the objects they are meant for. It
    // returns false to let them through; true would swallow the paint itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            watched->objectName() == QLatin1String("rectMessageBox"))
            Painted = true;
        return false;
    }
};

// Shared by the benchmarks here. `open` must return without waiting for an answer and must put its
// host below Window(), since that is where the clean-up looks for it.
void OpenCloseLoop(benchmark::State& state, const std::function<void()>& open) {
    QWidget* window = Window();
    TPaintWatch watch;
    // Removed again at the end, so that each benchmark's events pass through its own watch alone.
    qApp->installEventFilter(&watch);
    std::vector<double> times;
    for (auto _ : state) {
        // Lowered before open(), so that a paint happening inside open() still counts.
        watch.Painted = false;
        QElapsedTimer clock;
        clock.start();
        open();
        // Gives up after 5000 ms, so a box that is never painted cannot hang the run; such a pass
        // enters the figures as about 5000 ms. The flag is read only after processEvents()
        // returns, so the time includes the painting itself.
        while (!watch.Painted && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // Seconds for the library, milliseconds for the counters: a paint after 12.5 ms is passed
        // on as 0.0125 and stored as 12.5.
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        // Untimed clean-up. findChildren() returns a separate list, so deleting a host does not
        // disturb the walk, and the next pass starts without old hosts.
        for (TInternalAsDialogForm* host : window->findChildren<TInternalAsDialogForm*>()) {
            // Closed before being deleted, so that the dialog can end as cancelled; BM_RecordForm
            // counts on its callback to give up the edit.
            if (host->isVisible())
                host->CloseDialog(mrCancel);
            delete host;
        }
    }
    qApp->removeEventFilter(&watch);
    // With 100 passes the median is element 50 of the sorted times, the upper of the two middle
    // ones.
    ReportMedianAndMax(state, std::move(times));
}

void BM_Message(benchmark::State& state) {
    OpenCloseLoop(state, [] { TAsDialog::ShowMessage(QStringLiteral("3 labels printed.")); });
}

void BM_Question(benchmark::State& state) {
    // The callback does nothing, as the answer given by the clean-up is of no interest.
    OpenCloseLoop(state, [] {
        TAsDialog::ShowDialog(QStringLiteral("Delete the template?"), [](TModalResult) {});
    });
}

// The settings form: twelve inputs of six kinds.
void BM_SettingsLikeForm(benchmark::State& state) {
    OpenCloseLoop(state, [] {
        // Made anew for each pass and not deleted here; AutoDispose is set for that. Filling the
        // list happens inside open(), so it is part of the measured time.
        auto* params = new TAsInputParams;
        params->AutoDispose = true;
        using T = TAsInputParamType;
        params->Add(QStringLiteral("URL"), T::ipText, QStringLiteral("backoffice:8080"));
        params->Add(QStringLiteral("Print double label"), T::ipCheckBox, false);
        params->Add(QStringLiteral("Auto print after item found"), T::ipCheckBox, true);
        // Add() returns the new input by reference, which lets its choices be set in the same
        // statement. The starting value is one of them.
        params->Add(QStringLiteral("Command Type"), T::ipComboBox, QStringLiteral("TSPL")).Items = {
            QStringLiteral("ESC/POS"), QStringLiteral("TSPL"), QStringLiteral("CPCL")};
        params->Add(QStringLiteral("Print Multiplier Auto"), T::ipCheckBox, false);
        params->Add(QStringLiteral("Print Multiplier"), T::ipInteger, 570);
        params->Add(QStringLiteral("Print Direction"), T::ipComboBox, QStringLiteral("NORMAL"))
            .Items = {QStringLiteral("DEFAULT"), QStringLiteral("UPSIDE DOWN"),
                      QStringLiteral("NORMAL")};
        params->Add(QStringLiteral("Theme Color"), T::ipColor, 0xFF4682B4u);
        params->Add(QStringLiteral("Font Size"), T::ipInteger, 11);
        params->Add(QStringLiteral("Remote procedure name"), T::ipText, QStringLiteral("GetItems"));
        params->Add(QStringLiteral("Remote param name"), T::ipText, QStringLiteral("Search"));
        params->Add(QStringLiteral("Search Item Display Field (field1,field2)"), T::ipText,
                    QStringLiteral("No,Description"));
        TAsDialog::InputQuery(
            QStringLiteral("Settings"), params, [](bool) {}, QStringLiteral("Save"),
            QStringLiteral("Cancel"));
    });
}

// One input of every kind.
void BM_EveryInputKind(benchmark::State& state) {
    OpenCloseLoop(state, [] {
        auto* params = new TAsInputParams;
        params->AutoDispose = true;
        // Relies on the kinds being numbered from 0 without gaps and ending with ipFloatAndDate; a
        // kind added after that one would not be opened until this bound is moved.
        for (int kind = 0; kind <= int(TAsInputParamType::ipFloatAndDate); ++kind) {
            TAsInputParam& param = params->Add(QStringLiteral("Input%1").arg(kind),
                                               TAsInputParamType(kind), QStringLiteral("1"));
            // Second name, choices and height are set whatever the kind, so one loop body serves
            // them all. Kind 3, for example, becomes "Input3" with "Second3".
            param.Name2 = QStringLiteral("Second%1").arg(kind);
            param.Items = {QStringLiteral("One"), QStringLiteral("Two")};
            param.Height = 120;
        }
        TAsDialog::InputQuery(QStringLiteral("Every input"), params, [](bool) {});
    });
}

void BM_RecordForm(benchmark::State& state) {
    // Lives on the stack and is captured by reference. That works because OpenCloseLoop() deletes
    // the hosts of each pass before it returns, so no dialog outlasts the set.
    TMemDataSet items;
    items.SetName(QStringLiteral("Items"));
    items.AddField(QStringLiteral("No"), TFieldType::ftString, 20);
    items.AddField(QStringLiteral("Description"), TFieldType::ftString, 60);
    items.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    items.AddField(QStringLiteral("Stock"), TFieldType::ftInteger);
    items.AddField(QStringLiteral("Organic"), TFieldType::ftBoolean);
    items.AddField(QStringLiteral("Best Before"), TFieldType::ftDate);
    items.Open();
    // Gives numbers 1000 to 1004, prices 0 to 6 in steps of 1.5, and dates from 1 to 5 January
    // 2027.
    for (int i = 0; i < 5; ++i)
        items.AppendRecord({QString::number(1000 + i), QStringLiteral("Item %1").arg(i), 1.5 * i, i,
                            i % 2 == 0, QDate(2027, 1, 1 + i)});
    OpenCloseLoop(state, [&items] {
        // Cancels whatever the answer, so the records stay unchanged and the next pass finds the
        // set out of editing.
        TAsDialog::InputQueryData(&items, 3, [&items](bool) { items.Cancel(); });
    });
    // Covers a last pass that left the set in an edit; in dsBrowse there is nothing to cancel.
    if (items.State() != TDataSetState::dsBrowse)
        items.Cancel();
}

void BM_Menu(benchmark::State& state) {
    OpenCloseLoop(state, [] {
        auto* menu = new TAsMenuParams;
        menu->AutoDispose = true;
        for (const char* name : {"Print", "Edit template", "Copy", "Delete", "Share"})
            menu->Add().Name = QString::fromLatin1(name);
        // An empty callback: nothing here acts on a choice.
        TAsDialog::ShowMenu(QStringLiteral("Shelf 58x40"), menu, {});
    });
}

void BM_MenuChart(benchmark::State& state) {
    OpenCloseLoop(state, [] {
        auto* menu = new TAsMenuParams;
        menu->AutoDispose = true;
        menu->ViewStyle = TAsMenuViewStyle::vsChart;
        // Five bars with values 10 to 14, labelled "Day 1" to "Day 5".
        for (int i = 0; i < 5; ++i) {
            TAsChartValue& bar = menu->ChartValues().Add();
            bar.Value = 10 + i;
            bar.Text = QStringLiteral("Day %1").arg(i + 1);
            bar.Color = 0xFF4682B4;
        }
        menu->Add().Name = QStringLiteral("Labels printed");
        TAsDialog::ShowMenu(QStringLiteral("This week"), menu, {});
    });
}
#ifdef STIKORA_BENCH_WEB
// A browser menu: the page loads later; what counts is the box's first frame.
void BM_MenuBrowser(benchmark::State& state) {
    OpenCloseLoop(state, [] {
        auto* menu = new TAsMenuParams;
        menu->AutoDispose = true;
        menu->ViewStyle = TAsMenuViewStyle::vsBrowser;
        // A blank page needs no network, so the figure does not depend on a server.
        menu->Url = QStringLiteral("about:blank");
        menu->Add().Name = QStringLiteral("Open in browser");
        TAsDialog::ShowMenu(QStringLiteral("Help"), menu, {});
    });
}
#endif
} // namespace

#ifdef STIKORA_BENCH_WEB
// In a web build this is the only benchmark registered, although the others are compiled as well.
BENCHMARK(BM_MenuBrowser)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
#else
// With UseManualTime() the figure comes from SetIterationTime(), so closing and deleting the
// dialogs is not counted.
BENCHMARK(BM_Message)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Question)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsLikeForm)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryInputKind)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordForm)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Menu)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuChart)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
#ifdef STIKORA_BENCH_WEB
    // QtWebEngine's requirements, before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Set only when the environment has no value of its own, so a choice made outside is kept.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    // Created here and not through RunWidgetBenchmarks(), because the web build has steps to take
    // both before and after it. The offscreen platform is therefore not chosen by default.
    QApplication app(argc, argv);
#ifdef STIKORA_BENCH_WEB
    InstallAsMenuWebEngine();
#endif
    // Comes after QApplication, which has by then taken its own options out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
