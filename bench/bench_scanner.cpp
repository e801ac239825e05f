// The barcode scanner's costs on 1280 x 720 camera frames: turning a frame into a picture
// per pixel format, decoding one frame per symbology on its own, and the time the
// user-interface thread spends on each frame while decodes run on the worker (the goal is
// under 4 ms, so a 30 frames-a-second preview stays live). Reported in ms.
#include "screens/as_barcode_scanner_form.h"
#include "screens/barcode_decoder.h"
#include "screens/picture_frame_source.h"
#include "screens/video_frame_image.h"
#include "tests/screens/scanner_frames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Context switches of the calling thread so far: a frame that took long because the
// scheduler ran something else in between is told apart from one that worked long.
long ThreadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw + usage.ru_nvcsw;
}

const QSize Camera(1280, 720);

struct TSymbol {
    const char* Name;
    int Symbology;
    const char* Data;
    int ModulePixels;
};

const TSymbol Symbols[] = {
    {"Code128", BARCODE_CODE128, "STK-128-0042", 3},
    {"Code39", BARCODE_CODE39, "STIKORA39", 3},
    {"Code93", BARCODE_CODE93, "STIKORA93", 3},
    {"EAN-8", BARCODE_EANX, "9638507", 3},
    {"EAN-13", BARCODE_EANX, "400638133393", 3},
    {"UPC-A", BARCODE_UPCA, "03600029145", 3},
    {"UPC-E", BARCODE_UPCE, "0123456", 3},
    {"ITF", BARCODE_C25INTER, "12345678901234", 3},
    {"QRCode", BARCODE_QRCODE, "https://stikora.example/item/42", 6},
    {"DataMatrix", BARCODE_DATAMATRIX, "STK-DM-0042", 6},
    {"nothing", 0, "", 0},
};

QImage CameraPicture(const TSymbol& symbol) {
    if (symbol.Symbology == 0) {
        QImage white(Camera, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }
    return InFrame(SymbolPicture(symbol.Symbology, symbol.Data, symbol.ModulePixels), Camera);
}

// A new frame holding `model`'s bytes: a frame keeps the picture it was once turned into,
// and a camera hands over a new frame each time.
QVideoFrame Fresh(const QVideoFrame& model) {
    QVideoFrame source(model);
    QVideoFrame frame(source.surfaceFormat());
    if (!source.map(QVideoFrame::ReadOnly))
        return {};
    if (frame.map(QVideoFrame::WriteOnly)) {
        for (int plane = 0; plane < frame.planeCount(); ++plane)
            std::memcpy(frame.bits(plane), source.bits(plane),
                        std::size_t(std::min(frame.mappedBytes(plane), source.mappedBytes(plane))));
        frame.unmap();
    }
    source.unmap();
    return frame;
}

void BM_Decode(benchmark::State& state) {
    const TSymbol& symbol = Symbols[state.range(0)];
    state.SetLabel(symbol.Name);
    const QImage picture =
        VideoFrameImage(FrameOf(CameraPicture(symbol), QVideoFrameFormat::Format_NV12));
    for (auto _ : state) {
        const TDecodedBarcode read = DecodeBarcode(picture);
        benchmark::DoNotOptimize(read);
        if (symbol.Symbology != 0 && !read.Found())
            state.SkipWithError("not read");
    }
}

void BM_FramePicture(benchmark::State& state) {
    const QVideoFrameFormat::PixelFormat formats[] = {
        QVideoFrameFormat::Format_NV12, QVideoFrameFormat::Format_YUYV,
        QVideoFrameFormat::Format_BGRX8888, QVideoFrameFormat::Format_Jpeg};
    const char* names[] = {"NV12", "YUYV", "BGRX8888", "JPEG"};
    state.SetLabel(names[state.range(0)]);
    const QVideoFrame model = FrameOf(CameraPicture(Symbols[4]), formats[state.range(0)]);
    for (auto _ : state) {
        const QVideoFrame frame = Fresh(model);
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(VideoFrameImage(frame));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// Frames fed at the camera's pace while decodes run; each iteration is one frame, its time
// the frame handling on the user-interface thread. Also reports the longest and the median.
// Argument 1: the frame arrives with its picture made, as the camera source makes it on the
// camera's thread; 0: the picture is made on the user-interface thread (fed pictures).
void BM_UserInterfaceThreadPerFrame(benchmark::State& state) {
    const bool madeBefore = state.range(0) == 1;
    auto* source = new TPictureFrameSource;
    auto* form = new TAsBarcodeScannerForm(source);
    form->open();
    if (!QTest::qWaitForWindowExposed(form))
        state.SkipWithError("the window was not shown");
    // No symbol: the window stays open and a decode is running most of the time.
    const QVideoFrame model = FrameOf(CameraPicture(Symbols[10]), QVideoFrameFormat::Format_NV12);
    std::vector<double> times;
    std::vector<double> starting;           // frames that start a decode
    std::vector<double> unswitchedStarting; // of those, the ones run without a switch
    int decodes = 0;
    for (auto _ : state) {
        const QVideoFrame frame = Fresh(model);
        if (madeBefore)
            VideoFrameImage(frame);
        const bool wasDecoding = form->ScanInProgress();
        const long switchesBefore = ThreadSwitches();
        QElapsedTimer clock;
        clock.start();
        source->Feed(frame);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const bool switched = ThreadSwitches() != switchesBefore;
        state.SetIterationTime(ms / 1000);
        if (!wasDecoding && form->ScanInProgress()) {
            starting.push_back(ms);
            if (!switched)
                unswitchedStarting.push_back(ms);
            ++decodes;
        } else {
            times.push_back(ms);
        }
        // The rest of a 33 ms frame interval: paints and decode results are handled here.
        QElapsedTimer interval;
        interval.start();
        while (interval.elapsed() < 33)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::sort(times.begin(), times.end());
    state.counters["longest_ms"] = times.back();
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    if (!starting.empty()) {
        // The first decode also starts the pool's worker thread.
        state.counters["first_starting_decode_ms"] = starting.front();
        std::sort(starting.begin() + 1, starting.end());
        state.counters["longest_later_starting_decode_ms"] = starting.back();
    }
    std::sort(starting.begin(), starting.end());
    if (!starting.empty()) {
        state.counters["longest_starting_decode_ms"] = starting.back();
        state.counters["median_starting_decode_ms"] = starting[starting.size() / 2];
    }
    if (!unswitchedStarting.empty())
        state.counters["longest_unswitched_starting_decode_ms"] =
            *std::max_element(unswitchedStarting.begin(), unswitchedStarting.end());
    state.counters["switched_starting_decodes"] =
        double(starting.size() - unswitchedStarting.size());
    state.counters["decodes"] = decodes;
    form->done(QDialog::Rejected);
    delete form;
}

} // namespace

BENCHMARK(BM_Decode)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePicture)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserInterfaceThreadPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
