#pragma once

#include "dialogs/as_dialog.h"
#include "headless_gui.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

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

// The main of a benchmark of widgets: on the offscreen platform unless one is chosen.
inline int RunWidgetBenchmarks(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
