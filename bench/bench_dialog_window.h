#pragma once

#include "dialogs/as_dialog.h"
#include "headless_gui.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The window the dialogs of a benchmark cover: 400 x 800, a phone held upright, made once,
// with the toolkit's font size and theme colour set as the application sets them.
inline QWidget* BenchDialogWindow() {
    static QWidget* window = [] {
        auto* w = new QWidget;
        w->resize(400, 800);
        w->show();
        TAsDialog::ApplicationWindow = w;
        TAsDialog::FontSize = 11;
        TAsDialog::Color = 0xFF4682B4;
        return w;
    }();
    return window;
}

// The median and the longest of a run's times in milliseconds, as the counters median_ms and
// max_ms (0 for a run without times).
inline void ReportMedianAndMax(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
}

// The main of a benchmark of widgets: on the offscreen platform unless one is chosen.
inline int RunWidgetBenchmarks(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
