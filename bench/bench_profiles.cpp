// Printer profiles and compact streams: bytes on the wire and seconds at 115,200 bps (8N1,
// 10 bits a byte) for each shipped template filled with a real item, full against compact,
// per language; and a batch of 500 labels printed by stikora-cli print --csv to the
// virtual printer (labels per second, resident memory of the printing process early in
// the batch and at its end).
//   cmake --preset release && cmake --build --preset release --target bench_profiles
//   build/release/bin/bench_profiles

#include "headless_gui.h"
#include "printing/printer_stream.h"
#include "tests/printing/shipped_labels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

const char* const Languages[] = {"escpos", "tspl", "cpcl"};
const char* const Templates[] = {"text", "code128", "qr"};

const QList<QImage>& Labels() {
    static const QList<QImage> labels =
        ShippedLabels(QDir(QCoreApplication::applicationDirPath()).filePath("Stikora.db"));
    return labels;
}

double SecondsAt115200(qsizetype bytes) {
    return double(bytes) * 10.0 / 115200.0;
}

// One template in one language under one profile: encodes the compact stream in the loop;
// the counters give both streams' sizes.
void BM_Stream(benchmark::State& state, int templateIndex, int language, const char* profile) {
    const QImage& label = Labels()[templateIndex];
    TPrinterStreamOptions options =
        TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(QLatin1String(profile)),
                                          TPrinterLanguage(language), 0, false, label.width());
    options.Compact = false;
    const qsizetype full = EncodePrinterStream(label, options).size();
    options.Compact = true;
    qsizetype compact = 0;
    for (auto _ : state) {
        const QByteArray stream = EncodePrinterStream(label, options);
        compact = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["full_bytes"] = double(full);
    state.counters["compact_bytes"] = double(compact);
    state.counters["saved_pct"] = 100.0 * double(full - compact) / double(full);
    state.counters["full_s_115200"] = SecondsAt115200(full);
    state.counters["compact_s_115200"] = SecondsAt115200(compact);
}

// Resident memory of a process in MiB (0 when it is gone).
double ResidentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression rss(QStringLiteral(R"(VmRSS:\s+(\d+) kB)"));
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

void BM_Batch500(benchmark::State& state) {
    constexpr int Rows = 500;
    QTemporaryDir dir;
    const QString bin = QCoreApplication::applicationDirPath();
    QFile csv(dir.filePath(QStringLiteral("labels.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        return state.SkipWithError("cannot write the CSV");
    csv.write("No,Description,Price,Unit\n");
    for (int i = 0; i < Rows; ++i)
        csv.write(QStringLiteral("%1,\"Rose, red, %2 cm\",1.%3,stem\n")
                      .arg(100001 + i)
                      .arg(40 + i % 30)
                      .arg(i % 100, 2, 10, QLatin1Char('0'))
                      .toUtf8());
    csv.close();
    QFile::copy(QDir(bin).filePath("Stikora.db"), dir.filePath("Stikora.db"));

    QProcess printer;
    printer.start(QDir(bin).filePath("stikora-virtual-printer"),
                  {"--port", "0", "--out", dir.filePath("out"), "--pause-ms", "0"});
    QByteArray said;
    const QRegularExpression listening(QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
    while (!listening.match(QString::fromUtf8(said)).hasMatch() && printer.waitForReadyRead(20000))
        said += printer.readAllStandardOutput();
    const QString address = listening.match(QString::fromUtf8(said)).captured(1);
    if (address.isEmpty())
        return state.SkipWithError("the virtual printer did not start");

    double labelsPerSecond = 0, printedPerSecond = 0, earlyMiB = 0, lateMiB = 0, printerMiB = 0;
    for (auto _ : state) {
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        cli.start(QDir(bin).filePath("stikora-cli"),
                  {"print", "--db", dir.filePath("Stikora.db"), "--template-id", "1", "--printer",
                   "tcp://" + address, "--language", "tspl", "--profile", "label-58x40-203",
                   "--csv", csv.fileName()});
        cli.waitForStarted();
        // Memory a fifth of the way in and just before the end (from the printer's log).
        QList<double> samples;
        double printedAfter = 0; // seconds until the printer logged the last label
        QFile log(dir.filePath("out/jobs.jsonl"));
        while (!cli.waitForFinished(50)) {
            const double mib = ResidentMiB(cli.processId());
            if (mib > 0)
                samples << mib;
            if (printedAfter == 0 && log.open(QIODevice::ReadOnly)) {
                if (log.readAll().count('\n') >= Rows)
                    printedAfter = timer.nsecsElapsed() / 1e9;
                log.close();
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (cli.exitCode() != 0)
            return state.SkipWithError(cli.readAllStandardOutput().constData());
        labelsPerSecond = Rows / seconds;
        printedPerSecond = printedAfter > 0 ? Rows / printedAfter : 0;
        if (!samples.isEmpty()) {
            earlyMiB = samples[samples.size() / 5];
            lateMiB = samples.last();
        }
        printerMiB = ResidentMiB(printer.processId());
    }
    // The run ends with one receive time-out (5 s) of draining the printer's replies.
    state.counters["labels_per_s"] = labelsPerSecond;
    state.counters["labels_per_s_until_printed"] = printedPerSecond;
    state.counters["cli_rss_MiB_at_20pct"] = earlyMiB;
    state.counters["cli_rss_MiB_at_end"] = lateMiB;
    state.counters["printer_rss_MiB"] = printerMiB;
    printer.kill();
    printer.waitForFinished();
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    for (int t = 0; t < 3; ++t)
        for (int language = 0; language < 3; ++language)
            for (const char* profile : {"designed", "label-58x40-203"})
                benchmark::RegisterBenchmark(
                    QStringLiteral("Stream/%1/%2/%3")
                        .arg(QLatin1String(Templates[t]), QLatin1String(Languages[language]),
                             QLatin1String(profile))
                        .toUtf8()
                        .constData(),
                    [=](benchmark::State& state) { BM_Stream(state, t, language, profile); })
                    ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Batch500/tspl/label-58x40-203", BM_Batch500)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
