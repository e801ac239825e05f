// The print station at a counter, against the virtual printer on a 115,200-baud serial link
// (Bluetooth SPP) printing 100 mm of label a second at 8 dots per mm, 50 x 25 mm labels in
// compact TSPL:
//  - Cycle: from Enter (the item's label list, its Code 128 picture made in-process) through
//    drawing, encoding and sending over one printer session kept open, to the printer's
//    confirmation; 50 labels, median and worst (goal: 1.5 s or less).
//  - Scans: 20 scans 300 ms apart into the print queue until all 20 are confirmed, against
//    the time the link and the head need for those 20 labels.
// Every label must come back confirmed; anything else ends the run with an error.
//   cmake -S . -B build/bn-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTIKORA_BUILD_BENCH=ON
//   cmake --build build/bn-rel --target bench_print_station
//   build/bn-rel/bin/bench_print_station

#include "headless_gui.h"
#include "printing/barcode_generator.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"
#include "spool/printer_session.h"
#include "tests/support/no_bluetooth.h"
#include "tests/support/virtual_printer_process.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <numeric>
#include <vector>

namespace {

constexpr int Baud = 115200;
constexpr int SpeedMmPerSecond = 100;
constexpr int DotsPerMm = 8;
constexpr int CanvasWidth = 350;
constexpr int CanvasHeight = 450;
constexpr int CycleSamples = 50;
constexpr int Scans = 20;
constexpr int ScanGapMs = 300;

// Set by any label that did not come back confirmed: the program then exits with 1.
bool Failed = false;

void Fail(benchmark::State& state, const QString& why) {
    Failed = true;
    std::fprintf(stderr, "FAILED: %s\n", qPrintable(why));
    state.SkipWithError(qPrintable(why));
}

QStringList PrinterOptions() {
    return {QStringLiteral("--baud"),        QString::number(Baud),
            QStringLiteral("--speed"),       QString::number(SpeedMmPerSecond),
            QStringLiteral("--dots-per-mm"), QString::number(DotsPerMm)};
}

TPrinterStreamOptions StreamOptions() {
    return TPrinterStreamOptions::ForProfile(
        TPrinterProfile::Parse(QStringLiteral("label-50x25-203")), TPrinterLanguage::plTspl, 0,
        false, 400);
}

std::shared_ptr<TPrinterLink> Link(TBluetoothManager& bluetooth,
                                   const TVirtualPrinterProcess& printer) {
    return std::make_shared<TPrinterLink>(bluetooth, QStringLiteral("Counter|") + printer.Uri());
}

TPrinterChoice Choice(const TVirtualPrinterProcess& printer) {
    return {QStringLiteral("Counter"), printer.Uri(), false, true};
}

// The counter's template filled with item `number`: name, price, the number as Code 128
// (drawn here, as offline labels are) and as text.
std::unique_ptr<TPrintLabels> ItemLabels(int number) {
    auto labels = std::make_unique<TPrintLabels>();
    labels->SetWidth(CanvasWidth);
    labels->SetHeight(CanvasHeight);
    TPrintLabel& name = labels->Add();
    name.Text = QStringLiteral("Rose, red, single stem");
    name.FontSize = 20;
    name.Style = TFontStyle::fsBold;
    TPrintLabel& price = labels->Add();
    price.Text = QStringLiteral("%1.95").arg(1 + number % 9);
    price.FontSize = 30;
    price.Style = {};
    TPrintLabel& barcode = labels->Add();
    barcode.Text = QString::number(number);
    barcode.Barcode = TPrintLabelBarcodeType::Code128;
    barcode.BarcodeImage = std::make_shared<const QImage>(GenerateBarcode(
        barcode.Barcode, barcode.Text, BarcodeBoxFor(barcode.Barcode, labels->Width())));
    TPrintLabel& text = labels->Add();
    text.Text = QString::number(number);
    text.FontSize = 20;
    text.Style = {};
    return labels;
}

// Enter on item `number`: its label as the printer gets it.
QImage DrawItem(int number) {
    return PrintLabelsToPrintBitmap(*ItemLabels(number), false);
}

double WireSeconds(qint64 bytes) {
    return double(bytes) * 10.0 / Baud;
}

// The length of each label the printer logged, in mm along the paper.
std::vector<double> LoggedLengthsMm(const TVirtualPrinterProcess& printer) {
    std::vector<double> lengths;
    for (const QString& line : printer.Jobs()) {
        const QJsonObject job = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonObject canvas = job.value(QStringLiteral("canvas")).toObject();
        const int dots = canvas.isEmpty() ? job.value(QStringLiteral("height")).toInt()
                                          : canvas.value(QStringLiteral("height")).toInt();
        lengths.push_back(double(dots) / DotsPerMm);
    }
    return lengths;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

QString Samples(const std::vector<double>& values) {
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 0);
    return texts.join(QLatin1Char(' '));
}

void BM_StationCycle(benchmark::State& state) {
    QTemporaryDir dir;
    TVirtualPrinterProcess printer(dir.path(), PrinterOptions());
    if (!printer.Listening())
        return Fail(state, QStringLiteral("the virtual printer did not start"));
    TNoBluetooth bluetooth;
    // One session for every label: the connection stays open, as at a counter.
    TPrinterSession session(Link(bluetooth, printer), Choice(printer));
    const TPrinterStreamOptions options = StreamOptions();

    // Enter to confirmed; drawing (labels, barcode picture, canvas) and the session's part.
    std::vector<double> cycleMs, drawMs, printMs, encodeMs;
    qint64 bytes = 0;
    double firstMs = 0;
    for (auto _ : state) {
        for (int i = 0; i <= CycleSamples; ++i) {
            QElapsedTimer timer;
            timer.start();
            TSessionJob job;
            job.Bitmap = DrawItem(100001 + i);
            job.Options = options;
            const qint64 drawn = timer.nsecsElapsed();
            const TJobOutcome outcome = session.Print(job);
            const qint64 done = timer.nsecsElapsed();
            if (outcome.State != TPrintJobState::jsConfirmed || outcome.CopiesConfirmed != 1)
                return Fail(state, QStringLiteral("label %1 came back %2 with %3 of 1 copies "
                                                  "confirmed: %4")
                                       .arg(i)
                                       .arg(PrintJobStateName(outcome.State))
                                       .arg(outcome.CopiesConfirmed)
                                       .arg(outcome.Error));
            // The first label also opens the connection and asks the printer's state.
            if (i == 0) {
                firstMs = done / 1e6;
                continue;
            }
            cycleMs.push_back(done / 1e6);
            drawMs.push_back(drawn / 1e6);
            printMs.push_back((done - drawn) / 1e6);
            bytes = outcome.Bytes;
            // The session encodes inside Print; timed apart here for the breakdown.
            timer.restart();
            benchmark::DoNotOptimize(EncodePrinterStream(job.Bitmap, options).size());
            encodeMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(std::accumulate(cycleMs.begin(), cycleMs.end(), 0.0) / 1e3 /
                               double(cycleMs.size()));
    }
    const std::vector<double> lengths = LoggedLengthsMm(printer);
    if (lengths.size() != std::size_t(CycleSamples + 1))
        return Fail(state, QStringLiteral("the printer logged %1 labels of %2")
                               .arg(lengths.size())
                               .arg(CycleSamples + 1));
    const double wireMs = WireSeconds(bytes) * 1e3;
    const double headMs = lengths.back() / SpeedMmPerSecond * 1e3;
    state.counters["median_ms"] = Median(cycleMs);
    state.counters["worst_ms"] = Worst(cycleMs);
    state.counters["first_ms"] = firstMs;
    state.counters["draw_ms"] = Median(drawMs);
    state.counters["encode_ms"] = Median(encodeMs);
    state.counters["send_to_confirmed_ms"] = Median(printMs);
    state.counters["bytes"] = double(bytes);
    state.counters["wire_ms"] = wireMs;
    state.counters["head_ms"] = headMs;
    std::printf("Station cycle, %d labels of %.0f mm (%lld bytes a label: %.0f ms on the wire, "
                "%.0f ms under the head at %d mm/s):\n"
                "  Enter to confirmed: median %.0f ms, worst %.0f ms (goal 1500 ms); the first, "
                "opening the connection: %.0f ms\n"
                "  median parts: drawing %.1f ms (encoding %.1f ms, inside sending), sending to "
                "confirmed %.0f ms, of which %.0f ms beyond wire and head\n"
                "  samples (ms): %s\n",
                CycleSamples, lengths.back(), qlonglong(bytes), wireMs, headMs, SpeedMmPerSecond,
                Median(cycleMs), Worst(cycleMs), firstMs, Median(drawMs), Median(encodeMs),
                Median(printMs), Median(printMs) - wireMs - headMs, qPrintable(Samples(cycleMs)));
}

// Scans every 300 ms, each drawn and put into the queue at once as the label dialog does;
// ends when every job has ended.
void BM_ScansIntoQueue(benchmark::State& state) {
    QTemporaryDir dir;
    TVirtualPrinterProcess printer(dir.path(), PrinterOptions());
    if (!printer.Listening())
        return Fail(state, QStringLiteral("the virtual printer did not start"));
    TNoBluetooth bluetooth;
    const std::shared_ptr<TPrinterLink> link = Link(bluetooth, printer);
    const TPrinterChoice choice = Choice(printer);
    const TPrinterStreamOptions options = StreamOptions();

    TPrintJournal journal(dir.filePath(QStringLiteral("journal.db")));
    std::vector<qint64> ids;
    std::vector<double> scannedAt;          // s from the first scan
    std::map<qint64, double> endedAt;       // s from the first scan
    std::map<qint64, QString> notConfirmed; // id -> state and error
    double totalS = 0;
    for (auto _ : state) {
        TPrintQueue queue(&journal);
        QEventLoop loop;
        QElapsedTimer clock;
        const auto scan = [&] {
            const int number = 200001 + int(ids.size());
            scannedAt.push_back(clock.nsecsElapsed() / 1e9);
            const QImage bitmap = DrawItem(number);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            bitmap.save(&buffer, "PNG");
            TQueuedJob job;
            job.Job.Bitmap = bitmap;
            job.Job.Options = options;
            job.Printer = choice;
            job.Link = link;
            job.Entry.ItemKey = QString::number(number);
            job.Entry.ItemCaption = QStringLiteral("Rose, red, single stem");
            job.Entry.Printer = choice.Name;
            job.Entry.PrinterAddress = choice.Address;
            job.Entry.Language = PrinterLanguageWord(options.Language);
            job.Entry.Profile = options.Profile.Key;
            job.Entry.Source = QStringLiteral("bench");
            job.Entry.Picture = png;
            ids.push_back(queue.Add(std::move(job)));
        };
        QObject::connect(
            &queue, &TPrintQueue::JobEnded, &loop, [&](qint64 id, int ended, const QString& error) {
                endedAt[id] = clock.nsecsElapsed() / 1e9;
                // A job not confirmed holds the queue: the rest would never come.
                if (TPrintJobState(ended) != TPrintJobState::jsConfirmed) {
                    notConfirmed[id] = PrintJobStateName(TPrintJobState(ended)) + ": " + error;
                    loop.quit();
                }
                if (int(endedAt.size()) == Scans)
                    loop.quit();
            });
        QTimer scanner;
        scanner.setInterval(ScanGapMs);
        QObject::connect(&scanner, &QTimer::timeout, &loop, [&] {
            scan();
            if (int(ids.size()) == Scans)
                scanner.stop();
        });
        // Far beyond what 20 labels take: a printer that stops answering ends the run.
        QTimer::singleShot(120000, &loop, [&] { loop.exit(1); });
        clock.start();
        scan();
        scanner.start();
        const bool timedOut = loop.exec() != 0;
        totalS = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(totalS);
        if (!notConfirmed.empty())
            return Fail(state, QStringLiteral("job %1 was not confirmed: %2")
                                   .arg(notConfirmed.begin()->first)
                                   .arg(notConfirmed.begin()->second));
        if (timedOut)
            return Fail(
                state,
                QStringLiteral("%1 of %2 jobs ended within 120 s").arg(endedAt.size()).arg(Scans));
    }

    // The work of the 20 labels: their bytes on the wire (from the journal) and their length
    // under the head (from the printer's log).
    const std::vector<double> lengths = LoggedLengthsMm(printer);
    if (lengths.size() != std::size_t(Scans))
        return Fail(
            state,
            QStringLiteral("the printer logged %1 labels of %2").arg(lengths.size()).arg(Scans));
    double wireS = 0, headS = 0;
    std::vector<double> serviceS, latencyMs;
    for (int i = 0; i < Scans; ++i) {
        const std::optional<TJournalEntry> entry = journal.Entry(ids[i]);
        if (!entry || entry->State != TPrintJobState::jsConfirmed || entry->CopiesConfirmed != 1)
            return Fail(
                state, QStringLiteral("the journal does not hold job %1 as confirmed").arg(ids[i]));
        const double wire = WireSeconds(entry->Bytes);
        const double head = lengths[i] / SpeedMmPerSecond;
        wireS += wire;
        headS += head;
        serviceS.push_back(wire + head);
        latencyMs.push_back((endedAt[ids[i]] - scannedAt[i]) * 1e3);
    }
    const double workS = wireS + headS;
    // The least any station could take: one label at a time, each starting when it is
    // scanned or when the one before is confirmed, whichever is later.
    double idealS = 0;
    for (int i = 0; i < Scans; ++i)
        idealS = std::max(idealS, scannedAt[i]) + serviceS[i];
    const double spacingS = (Scans - 1) * ScanGapMs / 1e3;
    state.counters["total_s"] = totalS;
    state.counters["work_s"] = workS;
    state.counters["wire_s"] = wireS;
    state.counters["head_s"] = headS;
    state.counters["ideal_s"] = idealS;
    state.counters["goal_s"] = workS * 1.1;
    state.counters["goal_with_spacing_s"] = workS * 1.1 + spacingS;
    state.counters["latency_median_ms"] = Median(latencyMs);
    state.counters["latency_worst_ms"] = Worst(latencyMs);
    std::printf("%d scans %d ms apart into the print queue, all confirmed:\n"
                "  total %.2f s, first scan to last confirmation\n"
                "  work of the %d labels %.2f s (wire %.2f s + head %.2f s); + 10%%: %.2f s; "
                "+ 10%% + %.1f s of spacing: %.2f s\n"
                "  least possible with the scans' spacing (one label at a time, none before "
                "its scan): %.2f s; total over it: %+.2f s (%.1f%%)\n"
                "  scan to confirmed: median %.0f ms, worst %.0f ms\n",
                Scans, ScanGapMs, totalS, Scans, workS, wireS, headS, workS * 1.1, spacingS,
                workS * 1.1 + spacingS, idealS, totalS - idealS, 100.0 * (totalS - idealS) / idealS,
                Median(latencyMs), Worst(latencyMs));
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("PrintStation/Cycle/tspl/label-50x25-203/115200bd/100mmps",
                                 BM_StationCycle)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PrintStation/Scans20x300ms/tspl/label-50x25-203/115200bd/100mmps",
                                 BM_ScansIntoQueue)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Failed ? 1 : 0;
}
