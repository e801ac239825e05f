// Opening a data list over 10,000 records, 1,000 of them with a picture (each its own),
// to the last row loaded and painted: from ShowListViewData until the list has painted
// itself scrolled to its last row, over a phone-sized window. Reported: the median and the
// longest in ms, and the part spent loading the rows.
#include "bench_dialog_window.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {
constexpr int kRecords = 10000;
constexpr int kPictureEvery = 10;

// A 64 x 64 PNG photo, different for every `seed`.
QByteArray Photo(int seed) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(seed * 71 % 360, 200, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(20 + seed % 24, 32), 14, 14);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TMemDataSet& Items() {
    static TMemDataSet* items = [] {
        auto* set = new TMemDataSet;
        set->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
        set->AddField(QStringLiteral("Name"), TFieldType::ftString);
        set->AddField(QStringLiteral("City"), TFieldType::ftString);
        set->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        set->AddField(QStringLiteral("Photo"), TFieldType::ftBlob);
        set->Open();
        for (int i = 1; i <= kRecords; ++i)
            set->AppendRecord({i, QStringLiteral("Item %1").arg(i),
                               QStringLiteral("City %1").arg(i % 97), 1.25 * i,
                               i % kPictureEvery == 0 ? QVariant(Photo(i)) : QVariant()});
        return set;
    }();
    return *items;
}

// Notes when the list has painted itself.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget* viewport) : FViewport(viewport) {
        viewport->installEventFilter(this);
    }
    bool Painted() const { return FPainted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FViewport && event->type() == QEvent::Paint)
            FPainted = true;
        return false;
    }

private:
    QWidget* FViewport;
    bool FPainted = false;
};

void BM_OpenDataList(benchmark::State& state) {
    QWidget* window = BenchDialogWindow();
    TMemDataSet& items = Items();
    std::vector<double> times;
    std::vector<double> loads;
    for (auto _ : state) {
        auto* host = new TInternalAsDialogForm(window);
        host->SetColor(TAsDialog::Color);
        host->SetFontSize(TAsDialog::FontSize);
        TPaintWatch watch(host->lvData->viewport());
        auto* param = new TAsListViewDataParam;
        param->SetAutoDispose(true);
        param->SetDataSet(&items);
        param->SetShowImage(state.range(0) != 0);
        param->SetImageField(QStringLiteral("Photo"));
        param->SetTextFields({QStringLiteral("Name"), QStringLiteral("Price")});
        param->SetDetailFields({QStringLiteral("City")});
        QElapsedTimer clock;
        clock.start();
        host->ShowListViewData(QStringLiteral("Items"), param, {}, {}, QStringLiteral("OK"),
                               QStringLiteral("Cancel"), 0);
        loads.push_back(double(clock.nsecsElapsed()) / 1e6);
        host->lvData->scrollToBottom();
        while (!watch.Painted() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (host->lvData->count() != kRecords)
            state.SkipWithError("not every record became a row");
        host->CloseDialog(mrCancel);
        delete host;
    }
    ReportMedianAndMax(state, std::move(times));
    std::sort(loads.begin(), loads.end());
    state.counters["load_median_ms"] = loads.empty() ? 0 : loads[loads.size() / 2];
}
} // namespace

// Argument 1: with the pictures (the goal); 0: the same rows without any, to tell the
// pictures' share from the rows'.
BENCHMARK(BM_OpenDataList)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
