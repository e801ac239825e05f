// Printing figures: encoding a 450 x 350 label at print width 1000 (scale 2) in each
// language, against a dot-by-dot encoder and a plain pass over the same bytes, and
// rendering a six-line label, and a label whose field holds 1 or 10 MB with or without
// blanks.
//   cmake --preset release && cmake --build --preset release --target bench_printing
//   build/release/bin/bench_printing

#include "headless_gui.h"
#include "printing/grey_level.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

constexpr int PrintWidth = 1000;

TPrintLabels& SixLines() {
    static TPrintLabels* labels = [] {
        auto* l = new TPrintLabels;
        l->SetWidth(450);
        l->SetHeight(350);
        const char* texts[] = {"Rose \"Red Naomi\"",  "Art. 342015",
                               "2.50 EUR / pcs.",     "Cut flowers, long stem, 60 cm, grade A1",
                               "Origin: Netherlands", "Best before 2026-12-31"};
        const int sizes[] = {30, 20, 26, 18, 18, 16};
        for (int i = 0; i < 6; ++i) {
            TPrintLabel& line = l->Add();
            line.Text = QString::fromUtf8(texts[i]);
            line.FontSize = sizes[i];
            line.Align = TTextAlign(i % 3);
        }
        return l;
    }();
    return *labels;
}

const QImage& Label() {
    static const QImage image = PrintLabelsToBitmap(SixLines());
    return image;
}

// The straightforward encoders: every scaled dot reads its source pixel and asks for
// its grey level.
int DotGrey(const QImage& image, qint64 x, qint64 y, qint64 scale) {
    const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(int(y / scale)))[x / scale];
    return GreyLevel(quint8(qRed(p)), quint8(qGreen(p)), quint8(qBlue(p)));
}

QByteArray DotByDotPacked(const QImage& image, bool tspl) {
    const qint64 scale = PrintWidth / image.width();
    const qint64 w = image.width() * scale, h = image.height() * scale, bpr = w / 8;
    QByteArray out(qsizetype(bpr * h), '\0');
    for (qint64 r = 0; r < h; ++r)
        for (qint64 c = 0; c < bpr; ++c) {
            int byte = 0;
            for (int i = 0; i < 8; ++i) {
                const int grey = DotGrey(image, c * 8 + i, r, scale);
                if (tspl ? grey > 127 : grey < 127)
                    byte |= 1 << (7 - i);
            }
            out[qsizetype(r * bpr + c)] = char(byte);
        }
    return out;
}

QByteArray DotByDotEscPos(const QImage& image) {
    const qint64 scale = PrintWidth / image.width();
    const qint64 w = image.width() * scale, h = image.height() * scale;
    QByteArray out;
    out.reserve(qsizetype(8 + (h + 23) / 24 * (6 + 3 * w)));
    for (qint64 top = 0; top < h; top += 24) {
        out.append("\x1b\x2a\x21", 3);
        for (qint64 x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                int byte = 0;
                for (int i = 0; i < 8; ++i) {
                    const qint64 y = top + 8 * qint64(k) + i;
                    if (y < h && DotGrey(image, x, y, scale) < 127)
                        byte |= 1 << (7 - i);
                }
                out.append(char(byte));
            }
        out.append('\x0a');
    }
    return out;
}

// The floor: each pixel read once, with a bare threshold (the top bit of green, no grey
// level), and each byte of a raster of the TSPL size written once. At scale 2 four
// pixels make one byte; the second row of each pair is a copy.
QByteArray PlainPass(const QImage& image) {
    const qint64 scale = PrintWidth / image.width();
    const qint64 bpr = image.width() * scale / 8;
    QByteArray out(qsizetype(bpr * image.height() * scale), Qt::Uninitialized);
    auto* data = reinterpret_cast<uchar*>(out.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* row = data + qint64(y) * scale * bpr;
        for (qint64 c = 0; c < bpr; ++c, p += 4)
            row[c] = uchar((((p[0] >> 15) & 1) * 0xc0) | (((p[1] >> 15) & 1) * 0x30) |
                           (((p[2] >> 15) & 1) * 0x0c) | (((p[3] >> 15) & 1) * 0x03));
        std::memcpy(row + bpr, row, std::size_t(bpr));
    }
    return out;
}

void BM_EncodeEscPos(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToESCPOS(Label(), PrintWidth));
}
void BM_EncodeTspl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToTSPL(Label(), 0, false, PrintWidth));
}
void BM_EncodeCpcl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToCPCL(Label(), PrintWidth));
}
void BM_DotByDotEscPos(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DotByDotEscPos(Label()));
}
void BM_DotByDotTspl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DotByDotPacked(Label(), true));
}
void BM_DotByDotCpcl(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DotByDotPacked(Label(), false));
}
void BM_PlainPass(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPass(Label()));
}
void BM_RenderSixLines(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintLabelsToBitmap(SixLines()));
}

// The stored "Text label" template, 450 x 350, its description a field of state.range(0)
// MB: without a blank (state.range(1) 0) or as words of 5 characters.
void BM_RenderLongField(benchmark::State& state) {
    const QString unit = state.range(1) ? QStringLiteral("Rose ") : QStringLiteral("A");
    QString field;
    field.reserve(qsizetype(state.range(0)) << 20);
    while (field.size() < qsizetype(state.range(0)) << 20)
        field += unit;
    TPrintLabels labels;
    labels.SetWidth(450);
    labels.SetHeight(350);
    const QString texts[] = {field, QStringLiteral("100001"), QStringLiteral("1.80"),
                             QStringLiteral("stem")};
    const int sizes[] = {30, 20, 30, 18};
    for (int i = 0; i < 4; ++i) {
        TPrintLabel& line = labels.Add();
        line.Text = texts[i];
        line.FontSize = sizes[i];
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintLabelsToBitmap(labels));
}

BENCHMARK(BM_EncodeEscPos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeTspl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeCpcl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DotByDotEscPos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DotByDotTspl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DotByDotCpcl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderSixLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderLongField)
    ->ArgNames({"MB", "blanks"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    Label().save(QStringLiteral("bench_printing_label.png"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
