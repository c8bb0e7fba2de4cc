// The block-model GIF codec against giflib, side by side: decoding and encoding a 1920 x 1080
// picture of 256 colours and a 100-frame animation of 480 x 270 frames (cost grows with the
// frame count), in megapixels per second. The encoders' output sizes are printed as counters
// (bytes) and in a table at the end with the speed ratios.
//
// By hand, in a Release build: bench/bench_gif-codec (on a loaded machine add
// --benchmark_repetitions=7 --benchmark_report_aggregates_only=true: the ratios use the medians)

#include <benchmark/benchmark.h>

#include "bench/common/RunRecorder.h"
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/GIFBlocks.h"

using namespace gifblocks;

namespace {

// One frame as 8-bit palette indices, row after row, Width times Height bytes with no padding.
struct TFrameData {
    int Width, Height;
    std::vector<uint8_t> Pixels;
};

// A picture with smooth areas, edges and some noise, as photographs reduced to 256 colours are.
TFrameData MakeFrame(int w, int h, int phase) {
    TFrameData f{w, h, std::vector<uint8_t>(size_t(w) * size_t(h))};
    uint32_t seed = 99u + uint32_t(phase);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step per pixel, seeded from the phase, so each frame differs
            // from the others but every run produces the same pixels.
            seed = seed * 1664525u + 1013904223u;
            const double v = 128 + 60 * std::sin((x + phase * 7) / 37.0) + 50 * std::cos((y - phase * 3) / 23.0);
            // The top bits of the seed add noise of 0 to 3. The waves keep v between 18 and 238,
            // so c stays in range before the clamp.
            int c = int(v) + int((seed >> 28) & 3);
            // Inverts the colour on 64 by 48 tiles whose column plus row is a multiple of 5,
            // giving hard edges. The tiles shift 5 pixels right per frame.
            if (((x + phase * 5) / 64 + y / 48) % 5 == 0) c = 255 - c;
            f.Pixels[size_t(y) * size_t(w) + size_t(x)] = uint8_t(std::clamp(c, 0, 255));
        }
    return f;
}

// Each frame set is built once per process and shared by every benchmark; map nodes do not move,
// so the returned reference stays valid. A count of 1 gives the single 1920 x 1080 picture; any
// other count gives that many 480 x 270 frames.
const std::vector<TFrameData>& Frames(int count) {
    static std::map<int, std::vector<TFrameData>> cache;
    auto& v = cache[count];
    if (v.empty()) {
        if (count == 1) v.push_back(MakeFrame(1920, 1080, 0));
        else
            for (int i = 0; i < count; ++i) v.push_back(MakeFrame(480, 270, i));
    }
    return v;
}

// For example, 1920 x 1080 gives 2.0736 and 100 frames of 480 x 270 give 12.96.
double Megapixels(const std::vector<TFrameData>& frames) {
    double n = 0;
    for (const auto& f : frames) n += double(f.Width) * f.Height;
    return n / 1e6;
}

TGIFImage OurImage(const std::vector<TFrameData>& frames) {
    TGIFImage img;
    // The same palette as PeerEncode (i, 255 - i, i / 2), so both encoders see identical input.
    for (int i = 0; i < 256; ++i) img.Header.ColorMap.Add({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    for (const auto& f : frames) {
        TGIFSubImage sub(&img);
        sub.Width = uint16_t(f.Width);
        sub.Height = uint16_t(f.Height);
        sub.Data = f.Pixels;
        img.Add(sub);
    }
    return img;
}

// giflib output callback: appends the bytes to the std::string passed as UserData and reports all
// n as written.
int WriteToString(GifFileType* gif, const GifByteType* buf, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(buf), size_t(n));
    return n;
}

std::string PeerEncode(const std::vector<TFrameData>& frames) {
    std::string out;
    int err = 0;
    // Return codes are not checked: the screen takes the first frame's size, and each frame is
    // written at 0,0, not interlaced, without a local map, one row at a time.
    GifFileType* gif = EGifOpen(&out, WriteToString, &err);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {GifByteType(i), GifByteType(255 - i), GifByteType(i / 2)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifPutScreenDesc(gif, frames[0].Width, frames[0].Height, 8, 0, map);
    for (const auto& f : frames) {
        EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, nullptr);
        for (int y = 0; y < f.Height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.Pixels.data() + size_t(y) * size_t(f.Width)), f.Width);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

// Read cursor over an encoded string, handed to giflib through UserData.
struct TSource {
    const std::string* Data;
    size_t Pos = 0;
};
int ReadFromString(GifFileType* gif, GifByteType* buf, int n) {
    auto* s = static_cast<TSource*>(gif->UserData);
    // Gives fewer than n bytes near the end and 0 once the string is used up.
    const size_t k = std::min(size_t(n), s->Data->size() - s->Pos);
    std::memcpy(buf, s->Data->data() + s->Pos, k);
    s->Pos += k;
    return int(k);
}

// Every frame kept in its own buffer, as our image keeps them.
size_t PeerDecode(const std::string& file, std::vector<std::vector<uint8_t>>& frames) {
    TSource src{&file};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, ReadFromString, &err);
    GifRecordType type;
    do {
        // Stops on a read error, since the record type would then be unreliable.
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            DGifGetImageDesc(gif);
            const int w = gif->Image.Width, h = gif->Image.Height;
            std::vector<uint8_t> pixels(size_t(w) * size_t(h));
            for (int y = 0; y < h; ++y) DGifGetLine(gif, pixels.data() + size_t(y) * size_t(w), w);
            frames.push_back(std::move(pixels));
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            DGifGetExtension(gif, &code, &ext);
            while (ext) DGifGetExtensionNext(gif, &ext);
        }
    } while (type != TERMINATE_RECORD_TYPE);
    DGifCloseFile(gif, &err);
    return frames.size();
}

void Rate(benchmark::State& s, const std::vector<TFrameData>& frames) {
    // kIsRate divides by elapsed time, so the total megapixels over all iterations become
    // megapixels per second.
    s.counters["MPix/s"] = benchmark::Counter(Megapixels(frames) * double(s.iterations()), benchmark::Counter::kIsRate);
}

void BM_Encode_Ours(benchmark::State& s) {
    const auto& frames = Frames(int(s.range(0)));
    // Built before the loop, so only SaveToStream is timed. The bytes counter keeps the size from
    // the last iteration.
    const TGIFImage img = OurImage(frames);
    size_t bytes = 0;
    for (auto _ : s) {
        TMemoryStream out;
        img.SaveToStream(out);
        bytes = out.Data().size();
    }
    Rate(s, frames);
    s.counters["bytes"] = double(bytes);
}
void BM_Encode_Giflib(benchmark::State& s) {
    const auto& frames = Frames(int(s.range(0)));
    size_t bytes = 0;
    for (auto _ : s) bytes = PeerEncode(frames).size();
    Rate(s, frames);
    s.counters["bytes"] = double(bytes);
}
void BM_Decode_Ours(benchmark::State& s) {
    const auto& frames = Frames(int(s.range(0)));
    // Both decoders read giflib's encoding, so they decode the same bytes; the stream is rewound
    // each iteration.
    const std::string file = PeerEncode(frames);
    TMemoryStream in(file);
    for (auto _ : s) {
        TGIFImage img;
        in.SetPosition(0);
        img.LoadFromStream(in);
        benchmark::DoNotOptimize(img.Images(0).Data.data());
    }
    Rate(s, frames);
}
void BM_Decode_Giflib(benchmark::State& s) {
    const auto& frames = Frames(int(s.range(0)));
    const std::string file = PeerEncode(frames);
    for (auto _ : s) {
        // A fresh vector each iteration, so the per-frame allocations are counted as ours are.
        std::vector<std::vector<uint8_t>> decoded;
        benchmark::DoNotOptimize(PeerDecode(file, decoded));
    }
    Rate(s, frames);
}

// Argument: 1 = the 1920 x 1080 picture, 100 = the animation.
#define CASES ->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()
// UseRealTime makes each run's name end in /real_time, which main builds its lookup keys from.
BENCHMARK(BM_Decode_Ours) CASES;
BENCHMARK(BM_Decode_Giflib) CASES;
BENCHMARK(BM_Encode_Ours) CASES;
BENCHMARK(BM_Encode_Giflib) CASES;


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRunRecorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nours / giflib (speed ratio, above 1 ours is faster; size ratio, below 1 ours is smaller)\n");
    for (const char* op : {"Decode", "Encode"})
        for (const char* arg : {"1", "100"}) {
            // With --benchmark_repetitions the medians are compared.
            std::string suffix = std::string("/") + arg + "/real_time";
            // With repetitions the median entry exists, e.g. BM_Decode_Ours/100/real_time_median,
            // and is used for both sides.
            if (reporter.Runs.count(std::string("BM_") + op + "_Ours" + suffix + "_median")) suffix += "_median";
            const auto ours = reporter.Runs.find(std::string("BM_") + op + "_Ours" + suffix);
            const auto peer = reporter.Runs.find(std::string("BM_") + op + "_Giflib" + suffix);
            if (ours == reporter.Runs.end() || peer == reporter.Runs.end()) continue;
            // arg[1] is non-zero only for "100". The speed is giflib's time over ours, so 2.00
            // means ours took half the time.
            std::printf("  %s %-10s speed %.2f", op, arg[1] ? "animation" : "1920x1080",
                        peer->second.GetAdjustedRealTime() / ours->second.GetAdjustedRealTime());
            // Only the encode runs set a bytes counter, so decode rows print the speed alone.
            const auto ob = ours->second.counters.find("bytes"), pb = peer->second.counters.find("bytes");
            if (ob != ours->second.counters.end() && pb != peer->second.counters.end())
                std::printf("  size %.3f (%.0f vs %.0f bytes)", double(ob->second) / double(pb->second),
                            double(ob->second), double(pb->second));
            std::printf("\n");
        }
    benchmark::Shutdown();
    return 0;
}
