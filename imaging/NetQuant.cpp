/*
 * Builds a palette of a given number of colours from a 24-bit bitmap by training a one-dimensional
 * Kohonen-style network in integer arithmetic, and then maps colours to their nearest palette
 * entry. The constructor seeds the neurons as a grey ramp and runs Learn, which for each sampled
 * pixel calls Contest to pick a winner and AlterSingle and AlterNeighbours to pull it and its
 * index neighbours toward the pixel, shrinking the rate and radius as it goes. Unbias then drops
 * the fixed-point scale and tags each neuron with its index, and the palette is copied out.
 * BuildIndex sorts the neurons and builds the table that Lookup needs, so Lookup is only
 * meaningful once the constructor has finished.
 */
#include "NetQuant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/SysUtils.h"

namespace {
constexpr int ncycles = 100;
// During learning, colour components are held multiplied by 16; Unbias shifts them back down.
constexpr int netbiasshift = 4;
// Fixed-point one for frequencies and biases: every FFreq starts at intbias / colors, and Contest
// adds beta (intbias / 1024) to the plain winner's frequency.
constexpr int64_t intbias = 1 << 16;
constexpr int gammashift = 10;
constexpr int64_t beta = intbias >> 10;
constexpr int64_t betagamma = intbias;
constexpr int biasshiftcontest = 12;
constexpr int radiusbiasshift = 6;
constexpr int radiusdec = 30;
// In AlterSingle, alpha is a fraction of initalpha, so alpha 1024 moves a neuron all the way onto
// the pixel and 512 moves it half way.
constexpr int initalpha = 1024;
constexpr int radbiasshift = 8;
// An FRadPower value is alpha times a weight of at most 256 (radbiasshift). Dividing by 1 << 18 =
// 1024 * 256 therefore puts neighbours on the same scale as AlterSingle.
constexpr int64_t alpharadbias = 1 << 18;
constexpr int prime1 = 499, prime2 = 491, prime3 = 487, prime4 = 503;
}  // namespace

// A negative quality derives the factor from the pixel count. Below 2000 pixels it is 1; above
// that it starts at 2 and rises by 13 per 148000 pixels, clamped to 1..30, so 150000 pixels give
// round(13 + 2) = 15. Otherwise quality is capped at 100 and 100 maps to 1, 50 to int(14.5) + 1 =
// 15, and 0 to 30.
int TNetQuant::SampleFactor(int quality, int64_t pixels) {
    if (quality < 0) {
        if (pixels < 2000) return 1;
        const int64_t f = Round(double(pixels - 2000) * 13.0 / 148000.0 + 2.0);
        return int(std::clamp<int64_t>(f, 1, 30));
    }
    quality = std::min(quality, 100);
    return int(double(100 - quality) / 100.0 * 29.0) + 1;
}

TNetQuant::TNetQuant(const TBitmap& bitmap, int colors, int quality)
    : FNetSize(std::max(colors, 1)),
      FNetwork(size_t(FNetSize)),
      FBias(size_t(FNetSize), 0),
      FFreq(size_t(FNetSize), intbias / FNetSize),
      FRadPower(size_t(std::max(FNetSize >> 3, 1)), 0) {
    for (int i = 0; i < FNetSize; ++i) {
        // Neuron i starts at i * 4096 / colors in all three components. With 256 colours, neuron i
        // starts at i << 4, an even grey ramp over the scaled range.
        const int32_t v = int32_t((int64_t(i) << (netbiasshift + 8)) / FNetSize);
        FNetwork[size_t(i)] = {v, v, v, 0};
    }
    FSampleFac = SampleFactor(quality, int64_t(bitmap.Width()) * bitmap.Height());
    // Learning runs only for a non-empty 24-bit bitmap; otherwise the palette is just the unbiased
    // seed ramp.
    if (bitmap.PixelFormat() == pf24bit && !bitmap.Empty()) Learn(bitmap);
    Unbias();
    FPalette.resize(size_t(FNetSize) * 3);
    for (int i = 0; i < FNetSize; ++i)
        for (int c = 0; c < 3; ++c) FPalette[size_t(i) * 3 + size_t(c)] = uint8_t(FNetwork[size_t(i)][size_t(c)]);
    // BuildIndex reorders FNetwork after the palette has been copied. Each neuron keeps its
    // original position in element 3, and that is what Lookup returns, so results still index
    // FPalette correctly.
    BuildIndex();
}

// Sets FRadPower[k] = alpha * ((rad² - k²) * 256 / rad²) for k below rad, a weight that falls from
// alpha * 256 at k = 0 toward zero at the radius. For example, rad 4 and alpha 1024 give 1024 *
// 192 at k = 2. A rad of 0 writes nothing.
void TNetQuant::SetRadPower(int rad, int alpha) {
    for (int k = 0; k < rad; ++k)
        FRadPower[size_t(k)] = int64_t(alpha) * (((int64_t(rad) * rad - int64_t(k) * k) << radbiasshift) / (int64_t(rad) * rad));
}

void TNetQuant::Learn(const TBitmap& bitmap) {
    const int64_t pixels = int64_t(bitmap.Width()) * bitmap.Height();
    const int64_t lengthcount = pixels * 3;
    // alphadec grows with the sampling factor: factor 1 gives 30 and factor 30 gives 39. At each
    // decay point alpha loses alpha / alphadec.
    const int alphadec = 30 + (FSampleFac - 1) / 3;
    // One learning step is taken per FSampleFac pixels, and decay happens every delta steps. For
    // example, 100000 pixels at factor 10 give 10000 samples and a delta of 100, so about ncycles
    // decay points.
    const int64_t samplepixels = lengthcount / (3 * FSampleFac);
    int64_t delta = samplepixels / ncycles;
    if (delta == 0) delta = 1;
    int alpha = initalpha;
    // The radius is colors / 8 neurons with 6 fraction bits, so 256 colours give radius 2048 and
    // rad 32. A rad of 1 or less becomes 0, which turns neighbour updates off.
    int radius = (FNetSize >> 3) << radiusbiasshift;
    int rad = radius >> radiusbiasshift;
    if (rad <= 1) rad = 0;
    SetRadPower(rad, alpha);

    // FStep is the first of the four primes that does not divide lengthcount (3 bytes per pixel).
    // Sample positions advance by FStep modulo the pixel count.
    if (lengthcount % prime1 != 0) FStep = prime1;
    else if (lengthcount % prime2 != 0) FStep = prime2;
    else if (lengthcount % prime3 != 0) FStep = prime3;
    else FStep = prime4;

    std::vector<const uint8_t*> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) rows[size_t(y)] = bitmap.ScanLine(y);
    const int width = bitmap.Width();

    int64_t pix = 0;
    for (int64_t i = 0; i < samplepixels;) {
        // The linear pixel position is split into row pix / width and column pix % width, at 3
        // bytes per pixel.
        const uint8_t* p = rows[size_t(pix / width)] + (pix % width) * 3;
        const int b = p[0] << netbiasshift, g = p[1] << netbiasshift, r = p[2] << netbiasshift;
        // The winner is chosen with bias, so the neuron that moves may not be the plain nearest
        // one.
        const int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad) AlterNeighbours(rad, j, b, g, r);
        // The step may exceed a small picture's pixel count: wrap by the remainder.
        pix = (pix + FStep) % pixels;
        ++i;
        // Every delta samples the rate, the radius and the neighbour weights decay. For example,
        // alpha 1024 with alphadec 30 becomes 1024 - 34 = 990, and radius 2048 loses 68 to become
        // 1980, so rad is 30.
        if (i % delta == 0) {
            alpha -= alpha / alphadec;
            radius -= radius / radiusdec;
            rad = radius >> radiusbiasshift;
            if (rad <= 1) rad = 0;
            SetRadPower(rad, alpha);
        }
    }
}

// One pass over all neurons tracks two things: the plain nearest neuron by summed absolute
// difference, and the neuron nearest after subtracting its bias. The biased one is returned. In
// the same pass each neuron's frequency decays by 1/1024, and that amount, times 1024, is added to
// its bias, so neurons that seldom win gain bias until they start to win. The plain winner then
// gains beta frequency and loses betagamma bias.
int TNetQuant::Contest(int b, int g, int r) {
    int64_t bestd = INT64_MAX, bestbiasd = INT64_MAX;
    int bestpos = -1, bestbiaspos = -1;
    for (int i = 0; i < FNetSize; ++i) {
        const auto& n = FNetwork[size_t(i)];
        const int64_t dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        const int64_t biasdist = dist - (FBias[size_t(i)] >> biasshiftcontest);
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        const int64_t betafreq = FFreq[size_t(i)] >> gammashift;
        FFreq[size_t(i)] -= betafreq;
        FBias[size_t(i)] += betafreq << gammashift;
    }
    // bestpos is always set, because every distance is below INT64_MAX and there is at least one
    // neuron.
    FFreq[size_t(bestpos)] += beta;
    FBias[size_t(bestpos)] -= betagamma;
    return bestbiaspos;
}

// Moves neuron i by alpha / 1024 of its difference from the pixel. For example, n[0] = 100, b =
// 200 and alpha 512 give 100 + 50 = 150.
void TNetQuant::AlterSingle(int alpha, int i, int b, int g, int r) {
    auto& n = FNetwork[size_t(i)];
    n[0] -= int32_t(int64_t(n[0] - b) * alpha / initalpha);
    n[1] -= int32_t(int64_t(n[1] - g) * alpha / initalpha);
    n[2] -= int32_t(int64_t(n[2] - r) * alpha / initalpha);
}

// Walks outward from i in both directions at once, weighting the neurons at distance m with
// FRadPower[m]. lo and hi are exclusive bounds, so the walk stops before i ± rad and before the
// array ends. For example, i = 2 and rad = 4 give lo -1 and hi 6: m = 1 alters 3 and 1, m = 2
// alters 4 and 0, and m = 3 alters 5 only.
void TNetQuant::AlterNeighbours(int rad, int i, int b, int g, int r) {
    const int lo = std::max(i - rad, -1), hi = std::min(i + rad, FNetSize);
    int j = i + 1, k = i - 1, m = 1;
    auto alter = [&](int idx, int64_t a) {
        auto& n = FNetwork[size_t(idx)];
        n[0] -= int32_t(int64_t(n[0] - b) * a / alpharadbias);
        n[1] -= int32_t(int64_t(n[1] - g) * a / alpharadbias);
        n[2] -= int32_t(int64_t(n[2] - r) * a / alpharadbias);
    };
    while (j < hi || k > lo) {
        const int64_t a = FRadPower[size_t(m++)];
        if (j < hi) alter(j++, a);
        if (k > lo) alter(k--, a);
    }
}

// Shifts the components back down by netbiasshift to byte scale. Stores each neuron's position in
// element 3, which becomes its palette index once BuildIndex reorders the array.
void TNetQuant::Unbias() {
    for (int i = 0; i < FNetSize; ++i) {
        auto& n = FNetwork[size_t(i)];
        for (int c = 0; c < 3; ++c) n[size_t(c)] >>= netbiasshift;
        n[3] = i;
    }
}

// Selection-sorts the neurons by their second component, then fills FNetIndex[v] with a starting
// position for Lookup. For a run of equal values it stores the run's midpoint. Values skipped
// between runs point to the start of the next run, and values above the last run point to the last
// neuron.
void TNetQuant::BuildIndex() {
    const int maxnetpos = FNetSize - 1;
    int previouscol = 0, startpos = 0;
    for (int i = 0; i < FNetSize; ++i) {
        int smallpos = i;
        int smallval = FNetwork[size_t(i)][1];
        for (int j = i + 1; j < FNetSize; ++j)
            if (FNetwork[size_t(j)][1] < smallval) {
                smallpos = j;
                smallval = FNetwork[size_t(j)][1];
            }
        if (smallpos != i) std::swap(FNetwork[size_t(i)], FNetwork[size_t(smallpos)]);
        if (smallval != previouscol) {
            // Example: value 10 at positions 0..2 and value 40 from 3 on. At i = 3, FNetIndex[10]
            // = (0 + 3) >> 1 = 1, and entries 11..39 become 3.
            FNetIndex[size_t(previouscol)] = (startpos + i) >> 1;
            for (int j = previouscol + 1; j < smallval; ++j) FNetIndex[size_t(j)] = i;
            previouscol = smallval;
            startpos = i;
        }
    }
    FNetIndex[size_t(previouscol)] = (startpos + maxnetpos) >> 1;
    for (int j = previouscol + 1; j < 256; ++j) FNetIndex[size_t(j)] = maxnetpos;
}

// Starts at FNetIndex of the colour's second component and walks up and down the sorted array in
// turn. The array is sorted on that component, so a direction stops once that component's gap
// alone reaches the best total so far. The total is built one component at a time, with early
// exits.
int TNetQuant::Lookup(uint32_t color) const {
    // Byte 0 is compared with neuron component 0, so colours must be in the same byte order as the
    // pixels used for learning.
    const int b = int(color & 0xFF), g = int((color >> 8) & 0xFF), r = int((color >> 16) & 0xFF);
    int bestd = 1000, best = -1;
    // Weighs neuron n whose signed distance in the second component (away from the walk's
    // start) is dist; false when that alone is no better than the best, which ends the walk in
    // that direction.
    auto weigh = [&](int n, int dist) {
        if (dist >= bestd) return false;
        dist = std::abs(dist);
        const auto& p = FNetwork[size_t(n)];
        dist += std::abs(p[0] - b);
        if (dist < bestd) {
            dist += std::abs(p[2] - r);
            if (dist < bestd) {
                bestd = dist;
                best = p[3];
            }
        }
        return true;
    };
    // bestd starts at 1000, above the largest possible sum of 3 * 255, so the first neuron weighed
    // always becomes the best.
    int i = FNetIndex[size_t(g)], j = i - 1;
    while (i < FNetSize || j >= 0) {
        if (i < FNetSize) {
            const int dist = FNetwork[size_t(i)][1] - g;
            i = weigh(i, dist) ? i + 1 : FNetSize;
        }
        if (j >= 0) {
            const int dist = g - FNetwork[size_t(j)][1];
            j = weigh(j, dist) ? j - 1 : -1;
        }
    }
    return best;
}

// Nothing is built for colors below 1 or a non-24-bit bitmap. Otherwise the whole palette, colors
// * 3 bytes, is copied, so palette must have room for that many bytes.
std::unique_ptr<TNetQuant> NetQuantCreate(const TBitmap& bitmap, uint8_t* palette, int quality, int colors) {
    if (colors < 1 || bitmap.PixelFormat() != pf24bit) return nullptr;
    auto net = std::make_unique<TNetQuant>(bitmap, colors, quality);
    if (palette) std::memcpy(palette, net->Palette().data(), net->Palette().size());
    return net;
}

int NetQuantLookup(const TNetQuant& net, uint32_t color) {
    return net.Lookup(color);
}
