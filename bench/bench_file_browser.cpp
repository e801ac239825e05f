// Opening the file browser on a folder of 1,000 files, 100 of them camera-sized JPEG
// photos (1920 x 1080), from ShowFileBrowser until the rows are listed (the listing is
// synchronous). Reported: the median and the longest in ms. Argument 1 lists the photos
// as photos; 0 lists the same folder with the photos named but not shown (a pattern
// that leaves them out), to tell the pictures' share from the rows'.
#include "bench_dialog_window.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kFiles = 1000;
constexpr int kPhotoEvery = 10;

const QString& Folder() {
    static QTemporaryDir folder;
    static const bool made = [] {
        QImage photo(1920, 1080, QImage::Format_RGB32);
        photo.fill(QColor(0xE8, 0xF0, 0xF8));
        QPainter painter(&photo);
        painter.setBrush(QColor(0x46, 0x82, 0xB4));
        painter.drawEllipse(QPoint(700, 540), 400, 400);
        painter.end();
        const QDir dir(folder.path());
        for (int i = 0; i < kFiles; ++i) {
            if (i % kPhotoEvery == 0) {
                photo.save(dir.filePath(QStringLiteral("photo-%1.jpg").arg(i, 4, 10, QChar('0'))),
                           "JPG", 85);
            } else {
                QFile file(dir.filePath(QStringLiteral("note-%1.txt").arg(i, 4, 10, QChar('0'))));
                if (file.open(QIODevice::WriteOnly))
                    file.write("label data");
            }
        }
        return true;
    }();
    Q_UNUSED(made);
    static const QString path = folder.path();
    return path;
}

void BM_OpenFileBrowser(benchmark::State& state) {
    QWidget* window = BenchDialogWindow();
    const QString& folder = Folder();
    const QString filter =
        state.range(0) != 0 ? QStringLiteral("*.txt;*.jpg") : QStringLiteral("*.txt");
    const int expected = state.range(0) != 0 ? kFiles : kFiles - kFiles / kPhotoEvery;
    std::vector<double> times;
    for (auto _ : state) {
        auto* host = new TInternalAsDialogForm(window);
        host->SetColor(TAsDialog::Color);
        host->SetFontSize(TAsDialog::FontSize);
        QElapsedTimer clock;
        clock.start();
        host->ShowFileBrowser(QStringLiteral("Files"), {}, {}, folder, filter, QStringLiteral("OK"),
                              QStringLiteral("Cancel"), 0);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (host->lvData->count() != expected)
            state.SkipWithError("not every file became a row");
        host->CloseDialog(mrCancel);
        delete host;
    }
    ReportMedianAndMax(state, std::move(times));
}
} // namespace

BENCHMARK(BM_OpenFileBrowser)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
