// Picture dithering: a 900 x 600 photo-like picture (gradients, shapes and grain, so that
// nearly every pixel has its own colour) through each method.
//   cmake --preset release && cmake --build --preset release --target bench_dithering
//   build/release/bin/bench_dithering

#include "printing/dithering.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

const QImage& Photo() {
    // Built once, on the first call; BM_Dither calls this before its loop, so drawing the picture
    // is not timed.
    static const QImage photo = [] {
        QImage image(900, 600, QImage::Format_RGB32);
        quint32 seed = 12345; // fixed grain, the same picture on every run
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The unsigned seed wraps modulo 2^32; its top four bits give 0 to 15, so grain
                // runs from -8 to 7.
                const int grain = int(seed >> 28) - 8;
                const double t = (x + y) / 1500.0;
                // 1 at (280, 200), falling evenly to 0 at 220 pixels away.
                const double sun = std::max(0.0, 1.0 - std::hypot(x - 280, y - 200) / 220.0);
                int r = int(250 - 230 * t + 60 * sun) + grain;
                int g = int(245 - 220 * t + 50 * sun) + grain;
                int b = int(235 - 195 * t) + grain;
                // An ellipse around (600, 450), 300 pixels to each side and 150 up and down; the
                // division by 4 doubles its width.
                if ((x - 600) * (x - 600) / 4 + (y - 450) * (y - 450) < 150 * 150) {
                    r = 60 + grain;
                    g = 110 + (x % 40) + grain;
                    b = 40 + grain;
                }
                if (x > 110 && x < 280 && y > 400 && y < 540) {
                    r = 200;
                    g = 40 + grain;
                    b = 40;
                }
                // qRgb keeps only the low 8 bits: red at the top left can reach 250 + 7 = 257,
                // which would wrap to 1 unclamped.
                row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
            }
        }
        return image;
    }();
    return photo;
}

void BM_Dither(benchmark::State& state) {
    const auto method = TDitherMethod(state.range(0));
    state.SetLabel(DitherMethodInfo(method).Key);
    const QImage& photo = Photo();
    for (auto _ : state) {
        QImage result = DitherPicture(photo, method);
        benchmark::DoNotOptimize(result);
    }
    // Items are pixels, 540,000 a round, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * qint64(photo.width()) * photo.height());
}
// One run for each integer from dmThreshold to dmOrdered, both included; a method numbered outside
// them is not measured.
BENCHMARK(BM_Dither)
    ->ArgName("method")
    ->DenseRange(int(TDitherMethod::dmThreshold), int(TDitherMethod::dmOrdered))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
