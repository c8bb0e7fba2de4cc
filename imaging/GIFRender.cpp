/*
 * Turns a block-model frame into pixels, either as its own 8-bit indices and palette or dithered
 * onto the 216-colour cube by error diffusion. It also builds a 1-bit mask of transparent pixels.
 * DrawSubImage combines both into an ARGB image and draws it scaled, with FrameRect placing it
 * within the target rectangle. Whether dithering applies depends on the options and on a cached
 * screen depth.
 */
#include "GIFRender.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/SysUtils.h"

namespace gifblocks {

namespace {
std::atomic<int> gDisplayBits{0};   // 0: not measured yet
}

// Measured once and then cached; without a GUI application or a primary screen the depth is taken
// as 24.
int DisplayBitsPerPixel() {
    int bits = gDisplayBits.load();
    if (bits == 0) {
        const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        bits = screen ? screen->depth() : 24;
        gDisplayBits.store(bits);
    }
    return bits;
}

void SetDisplayBitsPerPixel(int bits) { gDisplayBits.store(bits); }

bool DitherInForce(uint16_t options) {
    if (!(options & goDither)) return false;
    // With auto-dither, a depth of 8 or less is needed, so 16 or 24 bits turn dithering off.
    return !(options & goAutoDither) || DisplayBitsPerPixel() < 9;
}

std::vector<TColor> DitherPalette() {
    std::vector<TColor> p;
    p.reserve(216);
    // Red varies slowest, which gives index 36 r + 6 g + b; for example, (255, 0, 102) is 36·5 + 2
    // = 182.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
    return p;
}

TBitmap RenderSubImage(const TGIFSubImage& sub, bool dither, TBitmap* mask) {
    if (mask) *mask = TBitmap();
    if (sub.Width == 0 || sub.Height == 0 || sub.Data.empty()) return TBitmap();
    const int w = sub.Width, h = sub.Height;
    const TGIFColorMap& map = sub.ActiveColorMap();
    const bool transparent = sub.Transparent();
    // With -1 no byte value matches, so no pixel counts as transparent.
    const int ti = transparent ? sub.GraphicControlExtension()->TransparentColorIndex : -1;
    if (mask && transparent) {
        *mask = TBitmap(w, h, pf1bit);
        for (int y = 0; y < h; ++y) {
            uint8_t* m = mask->ScanLine(y);
            const uint8_t* p = sub.Data.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x)
                if (p[x] == ti) m[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    TBitmap out(w, h, pf8bit);
    if (!dither) {
        std::vector<TColor> palette = map.PaletteColors();
        // A frame without a map gets a one-entry black palette.
        if (palette.empty()) palette = {clBlack};
        out.SetPalette(palette);
        for (int y = 0; y < h; ++y) std::memcpy(out.ScanLine(y), sub.Data.data() + size_t(y) * size_t(w), size_t(w));
        return out;
    }
    out.SetPalette(DitherPalette());
    // Errors per channel, scaled by 1024, for this row and the next (one spare entry each side).
    std::vector<int> cur(size_t(w + 2) * 3, 0), next(size_t(w + 2) * 3, 0);
    // Rounds a scaled value to the nearest of six levels: channel 200 gives 200/51 ≈ 3.92, so
    // level 4 (204), with error -4·1024 carried on.
    auto quantise = [](int v) { return std::clamp(int(std::nearbyint(v / (51.0 * 1024))), 0, 5); };
    for (int y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), 0);
        const uint8_t* p = sub.Data.data() + size_t(y) * size_t(w);
        uint8_t* o = out.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // An index past the map reads as the default colour.
            const TGIFColor c = p[x] < map.Count() ? map.Colors(p[x]) : TGIFColor{};
            const int channels[3] = {c.Red, c.Green, c.Blue};
            int q[3];
            const bool own = p[x] == ti;   // a transparent pixel neither takes nor passes error
            for (int k = 0; k < 3; ++k) {
                // Entry x + 1 belongs to pixel x; the spare entries at each end take the error
                // pushed past the row's edges.
                const int v = channels[k] * 1024 + (own ? 0 : cur[size_t(x + 1) * 3 + size_t(k)]);
                q[k] = quantise(v);
                if (own) continue;
                const int err = v - q[k] * 51 * 1024;
                // Floyd-Steinberg weights: 7/16 to the right, and 3/16, 5/16 and 1/16 to the
                // lower-left, lower and lower-right neighbours.
                cur[size_t(x + 2) * 3 + size_t(k)] += err * 7 / 16;
                next[size_t(x) * 3 + size_t(k)] += err * 3 / 16;
                next[size_t(x + 1) * 3 + size_t(k)] += err * 5 / 16;
                next[size_t(x + 2) * 3 + size_t(k)] += err / 16;
            }
            o[x] = uint8_t(36 * q[0] + 6 * q[1] + q[2]);
        }
        // The filled next row becomes current, and the old one is cleared at the start of the next
        // row.
        std::swap(cur, next);
    }
    return out;
}

TRect FrameRect(const TGIFImage& image, const TGIFSubImage& sub, const TRect& r) {
    // The screen is at least as large as the frame: a 0 x 0 screen never divides by zero.
    const int sw = std::max<int>(image.Width(), sub.Left + sub.Width);
    const int sh = std::max<int>(image.Height(), sub.Top + sub.Height);
    // A screen with no area gives an empty rectangle at rect's top-left corner.
    if (sw <= 0 || sh <= 0) return TRect{r.Left, r.Top, r.Left, r.Top};
    // Scales by rect over screen size: on a 100-wide screen drawn 200 wide, a frame at left 10 and
    // 30 wide lands at +20 and 60 wide.
    const int left = r.Left + MulDiv(sub.Left, r.Width(), sw);
    const int top = r.Top + MulDiv(sub.Top, r.Height(), sh);
    return TRect{left, top, left + MulDiv(sub.Width, r.Width(), sw), top + MulDiv(sub.Height, r.Height(), sh)};
}

void DrawSubImage(QPainter& painter, const TRect& rect, const TGIFImage& image, const TGIFSubImage& sub,
                  bool transparent, bool dither) {
    TBitmap mask;
    const TBitmap frame = RenderSubImage(sub, dither, transparent ? &mask : nullptr);
    if (frame.Empty()) return;
    QImage img(frame.Width(), frame.Height(), QImage::Format_ARGB32);
    const std::vector<TColor>& palette = frame.Palette();
    for (int y = 0; y < frame.Height(); ++y) {
        const uint8_t* p = frame.ScanLine(y);
        const uint8_t* m = mask.Empty() ? nullptr : mask.ScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < frame.Width(); ++x) {
            if (m && (m[x >> 3] & (0x80 >> (x & 7)))) {
                // Zero alpha lets the painter's default source-over blending keep the destination
                // pixel.
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // An index past the palette draws black.
            const TColor c = p[x] < palette.size() ? palette[p[x]] : clBlack;
            line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    painter.drawImage(ToQRect(FrameRect(image, sub, rect)), img);
}

}  // namespace gifblocks
