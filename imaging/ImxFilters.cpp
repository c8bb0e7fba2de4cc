/*
 * Converts between RGB and two colour spaces, and applies point operations, a local histogram
 * equalization and a 3 x 3 convolution to a rectangle of a 24-bit bitmap whose bytes run blue,
 * green, red. Most routines go through ForEachPixel, which skips other formats and hands each
 * pixel's channels by reference to a lambda that rewrites them in place. Equalize and ApplyFilter
 * read neighbours from the unchanged bitmap, write into a second bitmap and copy only the area
 * back, so no output feeds a later neighbourhood. The HSV and HSL adjusters round-trip each pixel
 * through the conversion pairs at the top. Filters are stored as a three-byte header and ten
 * little-endian 32-bit integers.
 */
#include "ImxFilters.h"

#include <cmath>
#include <vector>

#include "platform/SysUtils.h"

// ---- colour spaces ----

void RGBToHSV(int r, int g, int b, int& h, int& s, int& v) {
    // Channels are scaled to 0..99 and rounded, so V and S share that scale; r=255, g=0, b=128
    // gives r1=99, g1=0, b1=50.
    const int r1 = int(Round(r / 255.0 * 99)), g1 = int(Round(g / 255.0 * 99)), b1 = int(Round(b / 255.0 * 99));
    v = std::max({r1, g1, b1});
    const int m = std::min({r1, g1, b1});
    const int d = v - m;
    // Black (v = 0) takes saturation 0 so the division never sees zero.
    s = v == 0 ? 0 : d * 99 / v;
    // A grey has no hue: it returns hue 0, which also keeps d = 0 out of the divisions below.
    if (s == 0) {
        h = 0;
        return;
    }
    // Each branch is a 120-degree sector chosen by the largest channel. In the example r1 is
    // largest, so h = (0 - 50) * 60 / 99, truncated toward zero to -30.
    if (r1 == v) h = (g1 - b1) * 60 / d;
    else if (g1 == v) h = (b1 - r1) * 60 / d + 120;
    else h = (r1 - g1) * 60 / d + 240;
    // Red-sector hues below 0 wrap into 0..359: the example's -30 becomes 330.
    if (h < 0) h += 360;
}

void HSVToRGB(int h, int s, int v, int& r, int& g, int& b) {
    // Inputs are clamped, not wrapped, so h / 60 below lies in 0..5 and the default case is sector
    // 5.
    h = std::clamp(h, 0, 359);
    s = std::clamp(s, 0, 99);
    v = std::clamp(v, 0, 99);
    int rr, gg, bb;
    if (s == 0) {
        rr = gg = bb = v;
    } else {
        const int t = v * s;
        // p is the lowest channel, q the falling and u the rising one in the sector; 5940 is 99 *
        // 60. With h = 90, s = v = 99: t = 9801, p = 0, q = u = 99 - 49 = 50, and sector 1 gives
        // (50, 99, 0).
        const int p = v - t / 99;
        const int q = v - t * (h % 60) / 5940;
        const int u = v - (60 - h % 60) * t / 5940;
        switch (h / 60) {
        case 0: rr = v, gg = u, bb = p; break;
        case 1: rr = q, gg = v, bb = p; break;
        case 2: rr = p, gg = v, bb = u; break;
        case 3: rr = p, gg = q, bb = v; break;
        case 4: rr = u, gg = p, bb = v; break;
        default: rr = v, gg = p, bb = q; break;
        }
    }
    // Back to 0..255 with rounding: 50 becomes Round(128.79) = 129, so the example ends as (129,
    // 255, 0).
    r = int(Round(rr / 99.0 * 255));
    g = int(Round(gg / 99.0 * 255));
    b = int(Round(bb / 99.0 * 255));
}

void RGBToHSL(int r8, int g8, int b8, double& h, double& s, double& l) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // Equal extremes mean a grey: saturation and hue are 0, which keeps mx - mn out of the
    // divisions.
    if (mx == mn) {
        s = 0;
        h = 0;
        return;
    }
    s = l < 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
    // Hue in sixths of a turn with offsets 2 and 4 for the green and blue sectors, then divided by
    // 6 and wrapped into 0..1.
    if (r == mx) h = (g - b) / (mx - mn);
    else if (g == mx) h = 2 + (b - r) / (mx - mn);
    else h = 4 + (r - g) / (mx - mn);
    h = h / 6;
    if (h < 0) h += 1;
}

namespace {
// HSLToRGB passes a hue in 0..1 shifted by at most a third, so one wrap is enough.
double HueToRGB(double m1, double m2, double h) {
    if (h < 0) h += 1;
    else if (h > 1) h -= 1;
    if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}
// Truncates rather than rounds: 0.5 gives 127.
int ChannelOf(double c) { return ClampByte(int64_t(c * 255)); }
}  // namespace

void HSLToRGB(double h, double s, double l, int& r, int& g, int& b) {
    // The clamp means a hue shifted past either end by AdjustHSL stops there instead of wrapping.
    h = std::clamp(h, 0.0, 1.0);
    s = std::clamp(s, 0.0, 1.0);
    l = std::clamp(l, 0.0, 1.0);
    if (s == 0) {
        r = g = b = ChannelOf(l);
        return;
    }
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    r = ChannelOf(HueToRGB(m1, m2, h + 1.0 / 3));
    g = ChannelOf(HueToRGB(m1, m2, h));
    b = ChannelOf(HueToRGB(m1, m2, h - 1.0 / 3));
}

// ---- per-pixel routines ----

namespace {
// Calls fn(b, g, r) for every pixel of the area of a 24-bit bitmap; fn changes the channels.
template <class F>
void ForEachPixel(TBitmap& bmp, const TImxArea& area, F&& fn) {
    // Pixels of any other format are left as they are.
    if (bmp.PixelFormat() != pf24bit) return;
    ForEachAreaRow(bmp, area, [&](uint8_t* line, int, const TImxArea& a) {
        // X2 is inclusive, so the pointer runs through the bytes of pixel X2.
        for (uint8_t* p = line + a.X1 * 3; p <= line + a.X2 * 3; p += 3) fn(p[0], p[1], p[2]);
    });
}
}  // namespace

void ConvertToGray(TBitmap& bmp, const TImxArea& area) {
    ForEachPixel(bmp, area, [](uint8_t& b, uint8_t& g, uint8_t& r) { b = g = r = uint8_t(GrayOf(r, g, b)); });
}

void Negative(TBitmap& bmp, const TImxArea& area) {
    // 1-bit bitmaps are handled here because ForEachPixel accepts only 24 bits.
    if (bmp.PixelFormat() == pf1bit) {
        TImxArea a = area;
        if (!ClipArea(bmp, a)) return;
        for (int y = a.Y1; y <= a.Y2; ++y) {
            uint8_t* line = bmp.ScanLine(y);
            // Pixels are packed most significant bit first: x = 10 toggles mask 0x20 of byte 1.
            for (int x = a.X1; x <= a.X2; ++x) line[x >> 3] ^= uint8_t(0x80 >> (x & 7));
        }
        return;
    }
    ForEachPixel(bmp, area, [](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = uint8_t(255 - b);
        g = uint8_t(255 - g);
        r = uint8_t(255 - r);
    });
}

void Contrast(TBitmap& bmp, int amount, int meanR, int meanG, int meanB, const TImxArea& area) {
    // Positive amounts scale linearly (5 gives 1.5), negative ones by a square root (-25 gives
    // 0.5); negating in 64 bits keeps the lowest int from overflowing.
    const double factor = amount >= 0 ? amount / 10.0 + 1 : 1 - std::sqrt(double(-int64_t(amount))) / 10;
    // Moves a channel away from its mean: c = 200, mean = 100, factor 1.5 gives 250; the product
    // truncates toward zero.
    auto f = [factor](int c, int mean) { return ClampByte(int64_t((c - mean) * factor) + mean); };
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = f(b, meanB);
        g = f(g, meanG);
        r = f(r, meanR);
    });
}

void IntensityRGB(TBitmap& bmp, int dR, int dG, int dB, const TImxArea& area) {
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        // 64-bit sums keep deltas near the int limits from overflowing before the clamp.
        b = ClampByte(int64_t(b) + dB);
        g = ClampByte(int64_t(g) + dG);
        r = ClampByte(int64_t(r) + dR);
    });
}

void AdjustHSL(TBitmap& bmp, int dH, int dS, int dL, const TImxArea& area) {
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        double h, s, l;
        RGBToHSL(r, g, b, h, s, l);
        int rr, gg, bb;
        // Hue shifts in degrees over 360, saturation and lightness in percent, on HSLToRGB's 0..1
        // scale.
        HSLToRGB(h + dH / 360.0, s + dS / 100.0, l + dL / 100.0, rr, gg, bb);
        b = ClampByte(bb);
        g = ClampByte(gg);
        r = ClampByte(rr);
    });
}

void AdjustHSV(TBitmap& bmp, int dH, int dS, int dV, const TImxArea& area) {
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        int h, s, v;
        RGBToHSV(r, g, b, h, s, v);
        int rr, gg, bb;
        // The 64-bit sums are clamped to int only to be passed on; HSVToRGB then clamps them to
        // its own ranges.
        HSVToRGB(int(std::clamp<int64_t>(int64_t(h) + dH, INT32_MIN, INT32_MAX)),
                 int(std::clamp<int64_t>(int64_t(s) + dS, INT32_MIN, INT32_MAX)),
                 int(std::clamp<int64_t>(int64_t(v) + dV, INT32_MIN, INT32_MAX)), rr, gg, bb);
        b = ClampByte(bb);
        g = ClampByte(gg);
        r = ClampByte(rr);
    });
}

void Threshold(TBitmap& bmp, TColor downLimit, TColor upLimit, TColor downValue, TColor upValue,
               const TImxArea& area) {
    downLimit = ColorToRGB(downLimit);
    upLimit = ColorToRGB(upLimit);
    // The full range 0 to 0xFFFFFF returns without touching the bitmap.
    if (downLimit == 0 && upLimit == 0xFFFFFF) return;
    downValue = ColorToRGB(downValue);
    upValue = ColorToRGB(upValue);
    auto f = [](uint8_t& c, int dl, int ul, int dv, int uv) {
        // The upper test sees what the lower one may have set, so a channel replaced by a
        // downValue above upLimit ends as upValue.
        if (c <= dl) c = uint8_t(dv);
        if (c > ul) c = uint8_t(uv);
    };
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        f(r, GetRValue(downLimit), GetRValue(upLimit), GetRValue(downValue), GetRValue(upValue));
        f(g, GetGValue(downLimit), GetGValue(upLimit), GetGValue(downValue), GetGValue(upValue));
        f(b, GetBValue(downLimit), GetBValue(upLimit), GetBValue(downValue), GetBValue(upValue));
    });
}

void Levels(TBitmap& bmp, TColor low, TColor high, const TImxArea& area) {
    low = ColorToRGB(low);
    high = ColorToRGB(high);
    // Blue, green, red order matches the pixel bytes and the table rows.
    const int lows[3] = {GetBValue(low), GetGValue(low), GetRValue(low)};
    int highs[3] = {GetBValue(high), GetGValue(high), GetRValue(high)};
    // A high of 0 becomes 1 so the second division below is never by zero; a low of 255 likewise
    // divides by 1.
    for (int& h : highs) h = std::max(h, 1);
    if (lows[0] == highs[0] && lows[1] == highs[1] && lows[2] == highs[2]) return;
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c) {
        const int d = 255 - lows[c] == 0 ? 1 : 255 - lows[c];
        for (int v = 0; v < 256; ++v) {
            // Stretch low..255 to 0..255, then scale so high maps to 255. With low 50, high 200: v
            // = 152 gives Round(102 * 255 / 205) = 127, then Round(127 * 255 / 200) = 162.
            const uint8_t f1 = ClampByte(Round(double(v - lows[c]) * 255 / d));
            table[c][v] = ClampByte(Round(double(f1) * 255 / highs[c]));
        }
    }
    ForEachPixel(bmp, area, [&](uint8_t& b, uint8_t& g, uint8_t& r) {
        b = table[0][b];
        g = table[1][g];
        r = table[2][r];
    });
}

void CalcHistogram(const TBitmap& bmp, const TImxArea& area, THistogram& table) {
    // Counts are cleared first, so an unsupported format or an area outside the bitmap yields an
    // all-zero table.
    for (auto& e : table) e.fill(0);
    if (bmp.PixelFormat() != pf24bit) return;
    TImxArea a = area;
    if (!ClipArea(bmp, a)) return;
    for (int y = a.Y1; y <= a.Y2; ++y) {
        const uint8_t* line = bmp.ScanLine(y);
        for (int x = a.X1; x <= a.X2; ++x) {
            const uint8_t b = line[x * 3], g = line[x * 3 + 1], r = line[x * 3 + 2];
            // Indexed by level, then channel: 0 red, 1 green, 2 blue, 3 grey.
            ++table[r][0];
            ++table[g][1];
            ++table[b][2];
            ++table[size_t(GrayOf(r, g, b))][3];
        }
    }
}

namespace {
// Copies the area of from onto the same area of to (both 24-bit of one size).
void CopyAreaBack(const TBitmap& from, TBitmap& to, const TImxArea& a) {
    for (int y = a.Y1; y <= a.Y2; ++y)
        std::copy(from.ScanLine(y) + a.X1 * 3, from.ScanLine(y) + (a.X2 + 1) * 3, to.ScanLine(y) + a.X1 * 3);
}

// The rows above, at and below y and the columns beside x, clamped to the bitmap.
struct TNeighbours {
    const uint8_t* Rows[3];
    int Cols[3];
};
}  // namespace

void Equalize(TBitmap& bmp, const TImxArea& area) {
    if (bmp.PixelFormat() != pf24bit) return;
    TImxArea a = area;
    if (!ClipArea(bmp, a)) return;
    THistogram hist;
    // The histogram, and so the level mapping, covers the whole bitmap, not only the area.
    CalcHistogram(bmp, WholeArea(bmp), hist);
    // Below 256 pixels the average would be 0 and no level would ever advance.
    const int64_t avg = std::max<int64_t>(int64_t(bmp.Width()) * bmp.Height() / 256, 1);
    // left[i] and right[i] are the output levels reached before and after the grey pixels of level
    // i are counted.
    int left[256], right[256];
    int64_t r = 0, acc = 0;
    for (int i = 0; i < 256; ++i) {
        left[i] = int(std::min<int64_t>(r, 255));
        acc += hist[size_t(i)][3];
        // Each full average of pixels advances the output level by one and the remainder stays in
        // 1..avg. With avg = 100 and 250 pixels at level 0: n = 2, acc = 50, left[0] = 0, right[0]
        // = 2.
        if (acc > avg) {
            const int64_t n = (acc - 1) / avg;
            acc -= n * avg;
            r += n;
        }
        right[i] = int(std::min<int64_t>(r, 255));
    }
    TBitmap result(bmp.Width(), bmp.Height(), pf24bit);
    const int w = bmp.Width(), h = bmp.Height();
    ForEachAreaRow(result, a, [&](uint8_t* out, int y, const TImxArea& ca) {
        // Neighbour rows and columns are clamped, so border pixels count their edge neighbours
        // twice.
        const uint8_t* rows[3] = {bmp.ScanLine(std::max(y - 1, 0)), bmp.ScanLine(y), bmp.ScanLine(std::min(y + 1, h - 1))};
        const uint8_t* src = rows[1];
        for (int x = ca.X1; x <= ca.X2; ++x) {
            const int cols[3] = {std::max(x - 1, 0) * 3, x * 3, std::min(x + 1, w - 1) * 3};
            int sum[3] = {0, 0, 0};
            for (const uint8_t* row : rows)
                for (int c : cols)
                    for (int k = 0; k < 3; ++k) sum[k] += row[c + k];
            const int m[3] = {sum[0] / 9, sum[1] / 9, sum[2] / 9};
            const uint8_t* p = src + x * 3;
            uint8_t* o = out + x * 3;
            const int g = GrayOf(p[2], p[1], p[0]);
            const int gm = GrayOf(m[2], m[1], m[0]);
            // The span is chosen by the pixel's grey g but applied to each channel value. A
            // one-level span is used directly; otherwise gm above the span takes right, below it
            // takes left, inside it takes the mean colour: left[g] = 10, right[g] = 14, gm = 20
            // takes right.
            if (left[g] == right[g]) {
                for (int k = 0; k < 3; ++k) o[k] = uint8_t(left[p[k]]);
            } else if (right[g] < gm) {
                for (int k = 0; k < 3; ++k) o[k] = uint8_t(right[p[k]]);
            } else if (gm < left[g]) {
                for (int k = 0; k < 3; ++k) o[k] = uint8_t(left[p[k]]);
            } else {
                for (int k = 0; k < 3; ++k) o[k] = uint8_t(m[k]);
            }
        }
    });
    CopyAreaBack(result, bmp, a);
}

void ApplyFilter(TBitmap& bmp, const TGraphFilter& filter, const TImxArea& area) {
    if (bmp.PixelFormat() != pf24bit) return;
    TImxArea a = area;
    if (!ClipArea(bmp, a)) return;
    // A zero divisor counts as 1.
    const int64_t divisor = filter.Divisor == 0 ? 1 : filter.Divisor;
    // Coefficients from a file may be any 32-bit value: products and sums are 64-bit.
    std::vector<int64_t> products(9 * 256);
    // products holds coefficient k times every byte value, so each tap is one lookup.
    for (int k = 0; k < 9; ++k)
        for (int v = 0; v < 256; ++v) products[size_t(k * 256 + v)] = int64_t(filter.Values[size_t(k)]) * v;
    TBitmap work(bmp.Width(), bmp.Height(), pf24bit);
    const int w = bmp.Width(), h = bmp.Height();
    ForEachAreaRow(work, a, [&](uint8_t* out, int y, const TImxArea& ca) {
        const uint8_t* rows[3] = {bmp.ScanLine(std::max(y - 1, 0)), bmp.ScanLine(y), bmp.ScanLine(std::min(y + 1, h - 1))};
        for (int x = ca.X1; x <= ca.X2; ++x) {
            const int cols[3] = {std::max(x - 1, 0) * 3, x * 3, std::min(x + 1, w - 1) * 3};
            for (int ch = 0; ch < 3; ++ch) {
                int64_t sum = 0;
                // t steps 256 entries per tap, so taps run top to bottom, each row left to right,
                // matching Values. All coefficients 1 with divisor 9 gives a 3 x 3 mean.
                const int64_t* t = products.data();
                for (const uint8_t* row : rows)
                    for (int c : cols) {
                        sum += t[row[c + ch]];
                        t += 256;
                    }
                // Integer division truncates toward zero before the clamp.
                out[x * 3 + ch] = ClampByte(sum / divisor);
            }
        }
    });
    CopyAreaBack(work, bmp, a);
}

void GetAverageValues(const TBitmap& bmp, int& meanR, int& meanG, int& meanB) {
    meanR = meanG = meanB = 0;
    // Other formats and empty bitmaps keep the means at 0, which also avoids dividing by zero.
    if (bmp.PixelFormat() != pf24bit || bmp.Empty()) return;
    int64_t sum[3] = {0, 0, 0};
    for (int y = 0; y < bmp.Height(); ++y) {
        const uint8_t* line = bmp.ScanLine(y);
        for (int x = 0; x < bmp.Width(); ++x)
            for (int k = 0; k < 3; ++k) sum[k] += line[x * 3 + k];
    }
    const double n = double(bmp.Width()) * bmp.Height();
    // Byte 0 is blue; the quotients are truncated.
    meanB = int(sum[0] / n);
    meanG = int(sum[1] / n);
    meanR = int(sum[2] / n);
}

// ---- filter files ----

TGraphFilter ReadGraphFilter(TStream& stream) {
    uint8_t header[3];
    stream.ReadBuffer(header, 3);
    if (header[0] != 1 || header[1] != 3 || header[2] != 3) throw EFilterInvalid("unrecognized filter");
    uint8_t rec[40];
    stream.ReadBuffer(rec, 40);
    // Four bytes are assembled little-endian as unsigned, then taken as signed.
    auto i32 = [&](int i) {
        return int32_t(uint32_t(rec[i]) | uint32_t(rec[i + 1]) << 8 | uint32_t(rec[i + 2]) << 16 | uint32_t(rec[i + 3]) << 24);
    };
    TGraphFilter f;
    // Offsets 0..32 hold the coefficients and offset 36 the divisor.
    for (int k = 0; k < 9; ++k) f.Values[size_t(k)] = i32(k * 4);
    f.Divisor = i32(36);
    return f;
}

std::string GraphFilterBytes(const TGraphFilter& filter) {
    // The layout ReadGraphFilter reads: 3 + 10 * 4 = 43 bytes, so the two round-trip.
    std::string out = {'\x01', '\x03', '\x03'};
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i) & 0xFF);
    };
    for (int32_t v : filter.Values) put(v);
    put(filter.Divisor);
    return out;
}

void LoadFilterFromFile(const std::string& fileName, TGraphFilter& filter) {
    TFileStream stream(fileName, fmOpenRead);
    // filter is assigned only after a full read, so a throwing read leaves it unchanged.
    filter = ReadGraphFilter(stream);
}

void SaveFilterToFile(const std::string& fileName, const TGraphFilter& filter) {
    WriteFileAtomic(fileName, GraphFilterBytes(filter));
}
