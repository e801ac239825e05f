// Cold start of the label application, beside the smallest Qt Widgets program that shows a
// list: each iteration launches the program as a new process (a configured profile in a
// temporary HOME, so no settings dialog opens) and reads the line it prints once its main
// window's first frame is painted (see app/first_frame_report.h). Runs on the offscreen platform
// and, when Xvfb is installed, on an X display of its own. Reported per case: the median
// time since process start (kernel start time, 10 ms ticks), the median time from launch
// to the line as seen from here, the median resident memory, and whether QtWebEngine or a
// multimedia backend was loaded by then. Figures only: a program that fails to report is
// counted and skipped.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kRuns = 10;
constexpr double kGoalMs = 300;
constexpr double kGoalMB = 120;

struct TPlatform {
    QString Name;
    QProcessEnvironment Environment;
};

struct TSummary {
    QString Name;
    double Ms = 0, LaunchMs = 0, MB = 0;
    bool WebEngine = false, Media = false;
    int Failures = 0;
};
std::vector<TSummary> Summaries;

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A HOME with a configured profile; the program's other folders are kept inside it.
QProcessEnvironment ProfileEnvironment(const QString& home, QProcessEnvironment env) {
    QDir(home).mkpath(QStringLiteral("Documents"));
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile ini(home + QStringLiteral("/Documents/Stikora.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Config]\nURL=127.0.0.1:9\n");
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("STIKORA_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    return env;
}

// One launch; false when the program gave no report within the time allowed.
bool LaunchOnce(const QString& program, const QProcessEnvironment& env, double& ms,
                double& launchMs, double& rssKiB, bool& webEngine, bool& media) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    QByteArray line;
    while (line.isEmpty() && clock.elapsed() < 20000) {
        while (line.isEmpty() && process.canReadLine()) {
            const QByteArray read = process.readLine();
            if (read.startsWith("first frame ")) {
                line = read;
                launchMs = double(clock.nsecsElapsed()) / 1e6;
            }
        }
        if (line.isEmpty() && !process.waitForReadyRead(500) &&
            process.state() == QProcess::NotRunning && !process.canReadLine())
            break;
    }
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    // first frame <ms> rss <KiB> webengine <0|1> media <0|1>
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() < 9)
        return false;
    ms = parts[2].toDouble();
    rssKiB = parts[4].toDouble();
    webEngine = parts[6] == "1";
    media = parts[8] == "1";
    return true;
}

void BM_Startup(benchmark::State& state, const QString& name, const QString& program,
                const TPlatform& platform) {
    QTemporaryDir home;
    const QProcessEnvironment env = ProfileEnvironment(home.path(), platform.Environment);
    TSummary summary;
    summary.Name = name + QLatin1Char('/') + platform.Name;
    std::vector<double> times, launchTimes, rss;
    for (auto _ : state) {
        double ms = 0, launchMs = 0, rssKiB = 0;
        bool webEngine = false, media = false;
        if (LaunchOnce(program, env, ms, launchMs, rssKiB, webEngine, media)) {
            times.push_back(ms);
            launchTimes.push_back(launchMs);
            rss.push_back(rssKiB);
            summary.WebEngine |= webEngine;
            summary.Media |= media;
        } else {
            ++summary.Failures;
        }
        state.SetIterationTime(std::max(launchMs, 0.001) / 1000);
    }
    summary.Ms = Median(times);
    summary.LaunchMs = Median(launchTimes);
    summary.MB = Median(rss) * 1024 / 1e6;
    state.counters["median_ms"] = summary.Ms;
    state.counters["launch_median_ms"] = summary.LaunchMs;
    state.counters["rss_MB"] = summary.MB;
    state.counters["webengine"] = summary.WebEngine;
    state.counters["media"] = summary.Media;
    state.counters["failures"] = summary.Failures;
    Summaries.push_back(summary);
}

// An X server of our own on a free display; empty when Xvfb is missing or fails.
std::unique_ptr<QProcess> StartXvfb(QString& display) {
    auto xvfb = std::make_unique<QProcess>();
    xvfb->setStandardErrorFile(QProcess::nullDevice());
    xvfb->start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1280x1024x24")});
    if (!xvfb->waitForStarted(5000))
        return nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!xvfb->canReadLine() && clock.elapsed() < 10000)
        if (!xvfb->waitForReadyRead(1000) && xvfb->state() == QProcess::NotRunning)
            return nullptr;
    const QByteArray number = xvfb->readLine().trimmed();
    if (number.isEmpty()) {
        xvfb->kill();
        xvfb->waitForFinished(2000);
        return nullptr;
    }
    display = QLatin1Char(':') + QString::fromLatin1(number);
    return xvfb;
}

void PrintSummary() {
    std::printf("\nCold start to the main window's first painted frame (median of %d runs)\n",
                kRuns);
    std::printf("%-34s %9s %10s %8s %9s %5s %8s  %s\n", "program/platform", "ms", "launch ms",
                "RSS MB", "webengine", "media", "failures", "goals (<= 300 ms, <= 120 MB)");
    for (const TSummary& s : Summaries) {
        const bool isApp = s.Name.startsWith(QLatin1String("stikora"));
        const bool ran = s.Failures < kRuns;
        QByteArray goals = "-";
        if (isApp && ran)
            goals = QByteArray(s.Ms <= kGoalMs ? "time met" : "time MISSED") + ", " +
                    (s.MB <= kGoalMB ? "memory met" : "memory MISSED") + ", " +
                    (s.WebEngine || s.Media ? "web/media loaded" : "no web/media");
        else if (isApp)
            goals = "no report";
        std::printf("%-34s %9.1f %10.1f %8.1f %9s %5s %8d  %s\n", qPrintable(s.Name), s.Ms,
                    s.LaunchMs, s.MB, s.WebEngine ? "yes" : "no", s.Media ? "yes" : "no",
                    s.Failures, goals.constData());
    }
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString programs[][2] = {
        {QStringLiteral("stikora"), bin + QStringLiteral("/stikora")},
        {QStringLiteral("minimal_list_window"), bin + QStringLiteral("/minimal_list_window")}};

    std::vector<TPlatform> platforms;
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    platforms.push_back({QStringLiteral("offscreen"), offscreen});
    QString display;
    std::unique_ptr<QProcess> xvfb = StartXvfb(display);
    if (xvfb) {
        QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
        x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x11.insert(QStringLiteral("DISPLAY"), display);
        platforms.push_back({QStringLiteral("xvfb"), x11});
    } else {
        std::printf("Xvfb not available: offscreen platform only\n");
    }

    for (const TPlatform& platform : platforms)
        for (const auto& program : programs)
            benchmark::RegisterBenchmark(
                qPrintable(QStringLiteral("BM_Startup/") + program[0] + QLatin1Char('/') +
                           platform.Name),
                [name = program[0], path = program[1], platform](benchmark::State& state) {
                    BM_Startup(state, name, path, platform);
                })
                ->Iterations(kRuns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    if (xvfb) {
        xvfb->terminate();
        if (!xvfb->waitForFinished(5000))
            xvfb->kill();
    }
    return 0;
}
