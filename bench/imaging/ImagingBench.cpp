// Picture operations of the image tool against the same operations in Qt's image code, on
// 1000 x 750 and 4000 x 3000 pictures (cost grows with the pixel count): grey conversion,
// rotation by 30 degrees (antialiased) and resampling to half size. The 3 x 3 filter has no
// counterpart in Qt's image code and is measured alone.
//
// After the runs a table gives ours / Qt for each pair (below 1: ours is faster).
// By hand, in a Release build: bench/bench_imaging

#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"

#include <QImage>
#include <QTransform>
#include <cstdio>
#include <map>
#include <string>

#include "imaging/ImxFilters.h"
#include "imaging/ImxGeometry.h"

namespace {

// Fills a 24-bit bitmap of w by h with a pattern that depends only on x and y, so every benchmark
// starts from the same pixels. Each pixel takes three bytes of the scan line, and the uint8_t
// casts keep only the low eight bits: for example, x = 40 and y = 3 give 283 for the first byte,
// which is stored as 27.
TBitmap Picture(int w, int h) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(x ^ y);
            p[2] = uint8_t((x * y) >> 4);
        }
    }
    return b;
}

// Copies row by row rather than in one block, because each QImage scan line may be padded past
// width * 3 bytes. Format_BGR888 keeps three bytes per pixel, so both sides work on the same
// bytes.
QImage ToQt(const TBitmap& b) {
    QImage img(b.Width(), b.Height(), QImage::Format_BGR888);
    for (int y = 0; y < b.Height(); ++y) std::copy_n(b.ScanLine(y), b.Width() * 3, img.scanLine(y));
    return img;
}

// The pictures keep a 4:3 shape: an argument of 1000 gives 750 rows, and 4000 gives 3000.
int Height(benchmark::State& s) { return int(s.range(0)) * 3 / 4; }

void Pixels(benchmark::State& s) {
    // With kIsRate the total is divided by the elapsed time; for example, 1000 x 750 over 200
    // iterations counts 150 megapixels before that division.
    s.counters["MPix/s"] = benchmark::Counter(double(s.range(0)) * Height(s) * double(s.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_Gray_Ours(benchmark::State& s) {
    const TBitmap pic = Picture(int(s.range(0)), Height(s));
    for (auto _ : s) {
        // ConvertToGray changes b in place, so each iteration gets a fresh copy of the colour
        // picture. The copy is made while the clock is paused, so only the conversion is timed.
        s.PauseTiming();
        TBitmap b = pic;
        s.ResumeTiming();
        ConvertToGray(b, WholeArea(b));
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
    Pixels(s);
}
void BM_Gray_Qt(benchmark::State& s) {
    const QImage img = ToQt(Picture(int(s.range(0)), Height(s)));
    // convertToFormat returns a new image and leaves img as it is, so no copy is needed for each
    // iteration.
    for (auto _ : s) benchmark::DoNotOptimize(img.convertToFormat(QImage::Format_Grayscale8));
    Pixels(s);
}
void BM_Filter3x3_Ours(benchmark::State& s) {
    const TBitmap pic = Picture(int(s.range(0)), Height(s));
    // The nine weights sum to 1: 5 at the centre and -1 at each of the four edge neighbours.
    const TGraphFilter sharpen{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
    for (auto _ : s) {
        s.PauseTiming();
        TBitmap b = pic;
        s.ResumeTiming();
        ApplyFilter(b, sharpen, WholeArea(b));
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
    Pixels(s);
}
void BM_Rotate30_Ours(benchmark::State& s) {
    const TBitmap pic = Picture(int(s.range(0)), Height(s));
    for (auto _ : s) {
        s.PauseTiming();
        TBitmap b = pic;
        s.ResumeTiming();
        RotateBitmap(b, 30, true, clWhite);
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
    Pixels(s);
}
void BM_Rotate30_Qt(benchmark::State& s) {
    const QImage img = ToQt(Picture(int(s.range(0)), Height(s)));
    // transformed returns a new image, so Qt's side needs no per-iteration copy of the source.
    for (auto _ : s)
        benchmark::DoNotOptimize(img.transformed(QTransform().rotate(-30), Qt::SmoothTransformation));
    Pixels(s);
}
void BM_ResampleHalf_Ours(benchmark::State& s) {
    const TBitmap pic = Picture(int(s.range(0)), Height(s));
    for (auto _ : s) {
        // The destination is allocated inside the timed loop, so its allocation counts in our
        // resample time; pic is only read.
        TBitmap half(pic.Width() / 2, pic.Height() / 2, pf24bit);
        Resample(pic, half, rfTriangle);
        benchmark::DoNotOptimize(half.ScanLine(0));
    }
    Pixels(s);
}
void BM_ResampleHalf_Qt(benchmark::State& s) {
    const QImage img = ToQt(Picture(int(s.range(0)), Height(s)));
    for (auto _ : s)
        benchmark::DoNotOptimize(img.scaled(img.width() / 2, img.height() / 2, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation));
    Pixels(s);
}

// UseRealTime makes every run's name end in "/real_time", and main rebuilds that suffix when it
// pairs the results.
#define SIZES ->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Gray_Ours) SIZES;
BENCHMARK(BM_Gray_Qt) SIZES;
BENCHMARK(BM_Filter3x3_Ours) SIZES;
BENCHMARK(BM_Rotate30_Ours) SIZES;
BENCHMARK(BM_Rotate30_Qt) SIZES;
BENCHMARK(BM_ResampleHalf_Ours) SIZES;
BENCHMARK(BM_ResampleHalf_Qt) SIZES;


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRunRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / Qt (time ratio; below 1 ours is faster)\n");
    // Filter3x3 is left out here because it has no Qt counterpart.
    for (const char* op : {"Gray", "Rotate30", "ResampleHalf"})
        for (const char* size : {"1000", "4000"}) {
            const std::string suffix = std::string("/") + size + "/real_time";
            const auto ours = reporter.Runs.find(std::string("BM_") + op + "_Ours" + suffix);
            const auto qt = reporter.Runs.find(std::string("BM_") + op + "_Qt" + suffix);
            // A pair is skipped when either half did not run, for example when a benchmark filter
            // on the command line excluded it.
            if (ours == reporter.Runs.end() || qt == reporter.Runs.end()) continue;
            const double qtTime = qt->second.GetAdjustedRealTime();
            // Guards the division; the ratio compares adjusted real time per iteration.
            if (qtTime > 0)
                std::printf("  %-13s %s wide: %.2f\n", op, size, ours->second.GetAdjustedRealTime() / qtTime);
        }
    benchmark::Shutdown();
    return 0;
}
