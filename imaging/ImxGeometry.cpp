/*
 * Moves pixels: flips in any pixel format, quarter turns, rotation and two-pass resampling of
 * 24-bit pictures, and expansion of 1-bit pictures to 24 bits. Each routine builds its output in a
 * separate bitmap or buffer and reads only the source, so no written pixel is read again.
 * RotateBitmap reduces the angle with quarter turns, then applies three shears through two
 * temporary buffers, with ShearLine placing and blending each line. Resample builds, with
 * Contributions, per-pixel lists of source indices and weights, and applies them horizontally into
 * a work bitmap, then vertically into dest. Progress goes to the callback, when one is given, as a
 * percentage.
 */
#include "ImxGeometry.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/SysUtils.h"

// ---- flips ----

namespace {
// Reverses a row of packed sub-byte pixels (1 or 4 bits) and realigns it to its first pixel.
void MirrorPackedRow(const uint8_t* src, uint8_t* dst, int width, int bits) {
    // Pixels are read most significant bits first; for 4 bits perByte is 2 and mask 0x0F.
    const int perByte = 8 / bits;
    const uint8_t mask = uint8_t((1 << bits) - 1);
    auto get = [&](int x) { return (src[x / perByte] >> (8 - bits - (x % perByte) * bits)) & mask; };
    // Cleared first because pixels are ORed in.
    std::fill(dst, dst + (width * bits + 7) / 8, 0);
    // Output pixel x takes source pixel width-1-x: with 4 bits and width 3, nibbles A B C become C
    // B A, and the last nibble stays 0.
    for (int x = 0; x < width; ++x)
        dst[x / perByte] |= uint8_t(get(width - 1 - x) << (8 - bits - (x % perByte) * bits));
}

// The 1-bit row form: bytes in reverse order, each with its bits reversed, then shifted left by
// the padding that the reversal brought to the front.
void MirrorBitRow(const uint8_t* src, uint8_t* dst, int width) {
    const int n = (width + 7) / 8;
    // pad counts the unused bits at the end of the last byte, which the reversal moves to the
    // front.
    const int pad = n * 8 - width;
    for (int i = 0; i < n; ++i) {
        uint8_t b = src[n - 1 - i];
        ReverseBits(b);
        dst[i] = b;
    }
    if (pad == 0) return;
    for (int i = 0; i < n; ++i) {
        // The shift runs forward, so dst[i + 1] is still unshifted when its high bits are
        // borrowed. Width 10: pad 6, byte 0 ends with pixels 9 down to 2, byte 1 with pixels 1 and
        // 0 then zeros.
        const uint8_t next = i + 1 < n ? dst[i + 1] : 0;
        dst[i] = uint8_t(dst[i] << pad | next >> (8 - pad));
    }
}
}  // namespace

void FlipBitmap(TBitmap& bmp, int direction) {
    if (bmp.Empty()) return;
    TBitmap temp = bmp;   // same format, size and palette
    const int w = bmp.Width(), h = bmp.Height();
    const int bits = BitsOfPixelFormat(bmp.PixelFormat());
    // Only bytes holding pixels are rebuilt; any row padding keeps temp's copy.
    const int rowLen = (w * bits + 7) / 8;
    for (int y = 0; y < h; ++y) {
        // Direction 1 reverses the row order; any other value mirrors each row.
        if (direction == 1) {
            std::copy(bmp.ScanLine(h - 1 - y), bmp.ScanLine(h - 1 - y) + rowLen, temp.ScanLine(y));
            continue;
        }
        const uint8_t* src = bmp.ScanLine(y);
        uint8_t* dst = temp.ScanLine(y);
        if (bits == 1) {
            MirrorBitRow(src, dst, w);
        } else if (bits < 8) {
            MirrorPackedRow(src, dst, w, bits);
        } else {
            // Formats of 8 bits or more move whole pixels of bits / 8 bytes, e.g. 3 for 24 bits.
            const int bpp = bits / 8;
            for (int x = 0; x < w; ++x) std::copy(src + (w - 1 - x) * bpp, src + (w - x) * bpp, dst + x * bpp);
        }
    }
    bmp = std::move(temp);
}

// ---- quarter turns ----

namespace {
void QuarterTurn(const TBitmap& source, TBitmap& dest, bool left) {
    // Any other format leaves dest untouched.
    if (source.PixelFormat() != pf24bit) return;
    const int w = source.Width(), h = source.Height();
    TBitmap out(h, w, pf24bit);
    // Source rows are looked up once, since each destination row reads one pixel from every source
    // row.
    std::vector<const uint8_t*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = source.ScanLine(y);
    for (int dy = 0; dy < w; ++dy) {
        uint8_t* d = out.ScanLine(dy);
        // Left: destination (y, W-1-x) from source (x, y), so row dy holds x = W-1-dy.
        // Right: destination (H-1-y, x), so row dy holds x = dy, column dx holds y = H-1-dx.
        const int x = left ? w - 1 - dy : dy;
        // A left turn of a 4 x 2 bitmap fills destination (0, 0) from source (3, 0).
        for (int dx = 0; dx < h; ++dx) {
            const int y = left ? dx : h - 1 - dx;
            const uint8_t* s = rows[size_t(y)] + x * 3;
            d[dx * 3] = s[0];
            d[dx * 3 + 1] = s[1];
            d[dx * 3 + 2] = s[2];
        }
    }
    // dest is replaced only after every source pixel has been read.
    dest = std::move(out);
}
}  // namespace

void RotateQuarterLeft(const TBitmap& source, TBitmap& dest) {
    QuarterTurn(source, dest, true);
}

void RotateQuarterRight(const TBitmap& source, TBitmap& dest) {
    QuarterTurn(source, dest, false);
}

// ---- rotation by shears ----

namespace {
// Round(n / 4096) with halves to the even neighbour, in integers.
inline int64_t RoundDiv4096(int64_t n) {
    // The shift floors negative values too, so r is 0..4095: 6144 gives 2, 10240 gives 2, -2048
    // gives 0.
    int64_t q = n >> 12;   // floor
    const int64_t r = n - (q << 12);
    if (r > 2048 || (r == 2048 && (q & 1))) ++q;
    return q;
}

// A sheared line: count pixels from src (stride apart) placed from position k of dst (stride
// apart, length n), blended with weights f (the carried pixel) and g out of 4096.
void ShearLine(const uint8_t* src, ptrdiff_t srcStride, int count, uint8_t* dst, ptrdiff_t dstStride, int n,
               int k, int f, bool antiAlias, const uint8_t bg[3]) {
    for (int i = 0; i < n; ++i) {
        uint8_t* o = dst + i * dstStride;
        // The whole destination line starts as background, which is why the buffers need no
        // zeroing.
        o[0] = bg[0], o[1] = bg[1], o[2] = bg[2];
    }
    const int g = 4096 - f;
    // carry is the previous source pixel, background before the first, weighted f out of 4096: f =
    // 1024 mixes a quarter of it with three quarters of p.
    uint8_t carry[3] = {bg[0], bg[1], bg[2]};
    for (int x = 0; x < count; ++x) {
        const uint8_t* p = src + x * srcStride;
        const int pos = k + x;
        // Pixels shifted past either end are dropped, but carry still advances.
        if (pos >= 0 && pos < n) {
            uint8_t* o = dst + pos * dstStride;
            for (int c = 0; c < 3; ++c)
                o[c] = antiAlias ? ClampByte(RoundDiv4096(int64_t(carry[c]) * f + int64_t(p[c]) * g + 2048)) : p[c];
        }
        carry[0] = p[0], carry[1] = p[1], carry[2] = p[2];
    }
    const int pos = k + count;
    // When blending, the position after the last pixel gets the final carry's share mixed with
    // background.
    if (antiAlias && f > 0 && pos >= 0 && pos < n) {
        uint8_t* o = dst + pos * dstStride;
        for (int c = 0; c < 3; ++c)
            o[c] = ClampByte(RoundDiv4096(int64_t(carry[c]) * f + int64_t(bg[c]) * g + 2048));
    }
}
}  // namespace

void RotateBitmap(TBitmap& bmp, int angle, bool antiAlias, TColor background, const TImxProgressEvent& progress,
                  TObject* sender) {
    if (bmp.PixelFormat() != pf24bit || bmp.Empty()) return;
    // The remainder keeps the sign of angle, so a lies in -359..359.
    int a = angle % 360;
    TBitmap t;
    if (a >= -45 && a <= 45) t = bmp;
    // Each loop turns 90 degrees until the rest is within 45; bmp takes each intermediate so the
    // next turn starts from it. Angle 200: two left turns leave 20 for the shears; -100: one right
    // turn leaves -10.
    while (a > 45) {
        a -= 90;
        RotateQuarterLeft(bmp, t);
        if (a > 45) bmp = t;
    }
    while (a < -45) {
        a += 90;
        RotateQuarterRight(bmp, t);
        if (a < -45) bmp = t;
    }
    // An exact multiple of 90 needs no shear.
    if (a == 0 || t.Empty()) {
        bmp = std::move(t);
        return;
    }
    const double theta = a * std::numbers::pi / 180;
    const int w = t.Width(), h = t.Height();
    // tau is the tangent of half the angle and sigma its sine, the factors of the x-, y- and
    // x-shears.
    const double tau = std::fabs(std::sin(theta / 2) / std::cos(theta / 2));
    const double sigma = std::fabs(std::sin(theta));
    // Buffer sizes, with d1 and d2 trimming what the shears add. Turning 100 x 50 by 30 degrees:
    // w1 = 114, d1 = 7, h2 = 94, d2 = 14, w3 = 112, near the 111.6 x 93.3 bounding box.
    const int w1 = int(Round(w + h * tau + 1));
    const int d1 = int(Round((w1 - w) * sigma));
    const int h2Before = int(Round(w1 * sigma + h + 1));
    const int h2 = int(Round(h2Before - 2.0 * d1));
    const int d2 = int(Round((h2Before - h - d1) * tau));
    const int w3 = int(Round(h2 * tau + w1 + 1 - 2.0 * d2));
    // All three sizes are checked before any buffer is allocated.
    CheckPictureSize(w1, h);
    CheckPictureSize(w1, h2);
    CheckPictureSize(w3, h2);
    // One tick per line of the three passes; the extra 0.5 keeps the last report below 100.
    const double step = 100 / (h + w1 + h2 + 0.5);
    int count = 0;
    auto tick = [&] {
        ++count;
        if (progress) progress(sender, int(step * count));
    };
    const TColor rgb = ColorToRGB(background);
    // Blue, green, red order like the pixels.
    const uint8_t bg[3] = {uint8_t(GetBValue(rgb)), uint8_t(GetGValue(rgb)), uint8_t(GetRValue(rgb))};
    // The sign picks which end of each line gets the largest offset.
    const bool positive = theta > 0;

    // Pass 1: rows of t sheared into b1 (w1 x h).
    // Every line of the buffers is filled by its shear: no zeroing first.
    const std::unique_ptr<uint8_t[]> b1(new uint8_t[size_t(w1) * size_t(h) * 3]);
    for (int y = 0; y < h; ++y) {
        // Row y moves by s pixels: k whole and the rest in units of 1/4096.
        const double s = positive ? y * tau : (h - y) * tau;
        const int k = int(Round(s));
        const int f = int((s - k) * 4096);
        ShearLine(t.ScanLine(y), 3, w, b1.get() + size_t(y) * size_t(w1) * 3, 3, w1, k, f, antiAlias, bg);
        tick();
    }
    // Pass 2: columns of b1 sheared into b2 (w1 x h2).
    const std::unique_ptr<uint8_t[]> b2(new uint8_t[size_t(w1) * size_t(h2) * 3]);
    const ptrdiff_t stride = ptrdiff_t(w1) * 3;
    for (int x = 0; x < w1; ++x) {
        const double s = positive ? (w1 - x) * sigma : x * sigma;
        int k = int(Round(s));
        const int f = int(Round((s - k) * 4096));
        // Subtracting d1 cuts d1 rows from the top, matching the trimmed height h2.
        k -= d1;
        ShearLine(b1.get() + x * 3, stride, h, b2.get() + x * 3, stride, h2, k, f, antiAlias, bg);
        tick();
    }
    // Pass 3: rows of b2 sheared into the bitmap (w3 x h2).
    bmp.SetSize(w3, h2);
    for (int y = 0; y < h2; ++y) {
        const double s = positive ? y * tau : (h2 - y) * tau;
        // d2 likewise trims the left edge.
        const int k = int(Round(s)) - d2;
        const int f = int(Round((s - Round(s)) * 4096));
        ShearLine(b2.get() + size_t(y) * size_t(stride), 3, w1, bmp.ScanLine(y), 3, w3, k, f, antiAlias, bg);
        tick();
    }
}

// ---- resampling ----

namespace {
double Sinc(double y) {
    // The limit at 0 is 1.
    if (y == 0) return 1;
    y *= std::numbers::pi;
    return std::sin(y) / y;
}

// Weight at distance t, zero beyond Support; the Mitchell branch uses B = C = 1/3.
double Kernel(TResampleFilter f, double t) {
    const double x = std::fabs(t);
    switch (f) {
    case rfTriangle: return x < 1 ? 1 - x : 0;
    case rfHermite: return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
    case rfBell:
        if (x < 0.5) return 0.75 - x * x;
        if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
        return 0;
    case rfBSpline:
        if (x < 1) return 0.5 * x * x * x - x * x + 2.0 / 3;
        if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
        return 0;
    case rfLanczos3: return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    case rfMitchell:
        if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
        if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
        return 0;
    default: return 0;
    }
}

double Support(TResampleFilter f) {
    switch (f) {
    case rfBell: return 1.5;
    case rfBSpline: case rfMitchell: return 2.0;
    case rfLanczos3: return 3.0;
    default: return 1.0;
    }
}

struct TContributor {
    int Index;
    double Weight;
};
using TContributions = std::vector<std::vector<TContributor>>;

// Contributions of source pixels 0..srcLen-1 to destination pixels 0..dstLen-1.
TContributions Contributions(int srcLen, int dstLen, TResampleFilter filter) {
    TContributions list(static_cast<size_t>(dstLen));
    const double scale = double(dstLen) / srcLen;
    // Enlarging, or equal size, samples the kernel around each destination centre mapped back into
    // source coordinates.
    if (scale >= 1) {
        const double support = Support(filter);
        for (int i = 0; i < dstLen; ++i) {
            const double c = i / scale;
            // Source 4 to 8 with rfTriangle: pixel 3 maps to c = 1.5, and only j = 1 and 2 get
            // weight 0.5.
            for (int j = int(std::floor(c - support)); j <= int(std::ceil(c + support)); ++j) {
                const double w = Kernel(filter, c - j);
                if (w == 0) continue;
                // Indices past an edge reflect: for srcLen 4, -1 becomes 1 and 5 becomes 2.
                int n = j < 0 ? -j : j >= srcLen ? 2 * srcLen - j - 1 : j;
                // A mirrored index can still lie outside a row narrower than the kernel.
                n = std::clamp(n, 0, srcLen - 1);
                list[size_t(i)].push_back({n, w});
            }
        }
        return list;
    }
    // Reduction: each destination pixel is the area average of the source span it covers.
    for (int i = 0; i < dstLen; ++i) {
        const double lo = i / scale, hi = (i + 1) / scale;
        for (int j = int(std::floor(lo)); j < int(std::ceil(hi)) && j < srcLen; ++j) {
            // Overlap of pixel j with the span, times scale. Source 10 to 4: pixel 1 spans 2.5..5,
            // giving 0.2, 0.4, 0.4 to pixels 2, 3, 4.
            const double w = (std::min(hi, j + 1.0) - std::max(lo, double(j))) * scale;
            if (w > 0) list[size_t(i)].push_back({j, w});
        }
    }
    return list;
}

uint8_t Weighted(double v) {
    if (v > 255) return 255;
    if (v < 0) return 0;
    return uint8_t(Round(v));
}
}  // namespace

void Resample(const TBitmap& source, TBitmap& dest, TResampleFilter filter, const TImxProgressEvent& progress,
              TObject* sender) {
    // dest's current size is the target, so it must be sized beforehand.
    if (filter == rfNone || source.PixelFormat() != pf24bit || source.Empty() || dest.Empty()) return;
    const int sw = source.Width(), sh = source.Height();
    const int dw = dest.Width(), dh = dest.Height();
    dest.SetPixelFormat(pf24bit);
    TBitmap work(dw, sh, pf24bit);
    // Progress is split into sh steps for the first pass and dw for the second.
    const double step = 100.0 / (sh + dw);

    const TContributions horizontal = Contributions(sw, dw, filter);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* s = source.ScanLine(y);
        uint8_t* d = work.ScanLine(y);
        for (int i = 0; i < dw; ++i) {
            double sum[3] = {0, 0, 0};
            for (const TContributor& c : horizontal[size_t(i)])
                for (int k = 0; k < 3; ++k) sum[k] += c.Weight * s[c.Index * 3 + k];
            for (int k = 0; k < 3; ++k) d[i * 3 + k] = Weighted(sum[k]);
        }
        if (progress) progress(sender, int((y + 1) * step));
    }

    const TContributions vertical = Contributions(sh, dh, filter);
    std::vector<const uint8_t*> rows(static_cast<size_t>(sh));
    for (int y = 0; y < sh; ++y) rows[size_t(y)] = work.ScanLine(y);
    // One contribution list serves a whole destination row, so all its bytes are summed together.
    std::vector<double> sums(size_t(dw) * 3);
    for (int i = 0; i < dh; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const TContributor& c : vertical[size_t(i)]) {
            const uint8_t* r = rows[size_t(c.Index)];
            for (size_t k = 0; k < sums.size(); ++k) sums[k] += c.Weight * r[k];
        }
        uint8_t* d = dest.ScanLine(i);
        for (size_t k = 0; k < sums.size(); ++k) d[k] = Weighted(sums[k]);
        // The vertical pass runs row by row: its share of the progress (dw steps) is spread
        // over the destination rows.
        if (progress) progress(sender, int((sh + double(i + 1) * dw / dh) * step));
    }
}

void ExpandTo24(const TBitmap& source, TBitmap& dest, const TImxProgressEvent& progress, TObject* sender) {
    if (source.PixelFormat() != pf1bit) return;
    // Each byte value maps to eight 3-byte pixels, 255 for set bits and 0 for clear, most
    // significant bit first; built once.
    static const auto table = [] {
        std::vector<uint8_t> t(256 * 24);
        for (int v = 0; v < 256; ++v)
            for (int bit = 0; bit < 8; ++bit)
                std::fill_n(t.begin() + v * 24 + bit * 3, 3, (v & (0x80 >> bit)) ? 255 : 0);
        return t;
    }();
    const int w = source.Width(), h = source.Height();
    TBitmap out(w, h, pf24bit);
    const double step = h > 0 ? 100.0 / h : 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = source.ScanLine(y);
        uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < w; x += 8) {
            // The last byte may hold fewer pixels: width 10 copies 8, then 2.
            const int n = std::min(8, w - x);
            std::copy_n(table.begin() + s[x / 8] * 24, n * 3, d + x * 3);
        }
        if (progress) progress(sender, int((y + 1) * step));
    }
    // dest is replaced only when the picture is complete; a source that is not 1-bit leaves it
    // unchanged.
    dest = std::move(out);
}
