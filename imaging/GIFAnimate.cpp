/*
 * Gives frame delays and composites GIF frames onto one full-screen 24-bit bitmap. TGIFComposer
 * caches the last composed bitmap, its index and its transparent colour. Stepping forward by one
 * frame only applies the previous frame's disposal and draws the new one; any other request
 * rebuilds the bitmap from the latest frame that covers the whole screen. The cache is keyed by
 * index alone, not by image, so Drop resets it.
 */
#include "GIFAnimate.h"

#include <algorithm>

namespace giflist {

uint32_t FrameDelay(const TGIFImage& image, int index) {
    // Single-frame images and out-of-range indexes have no delay; others are clamped, so 0 becomes
    // 50 and 20000 becomes 10000.
    if (image.Count() < 2 || index < 0 || index >= image.Count()) return 0;
    return std::clamp<uint32_t>(image.Frames(index).AnimateInterval(), 50, 10000);
}

namespace {

bool FullScreen(const TGIFImage& image, const TGIFFrame& f) {
    return f.Origin() == Point(0, 0) && f.Width() == image.ScreenWidth() && f.Height() == image.ScreenHeight();
}

void FillRect(TBitmap& b, int left, int top, int w, int h, TColor c) {
    // Clipped to the bitmap, so negative origins and oversized rectangles are safe to pass.
    for (int y = std::max(0, top); y < std::min(b.Height(), top + h); ++y)
        for (int x = std::max(0, left); x < std::min(b.Width(), left + w); ++x) b.SetPixel(x, y, c);
}

void FillFrame(TBitmap& b, const TGIFFrame& f, TColor c) { FillRect(b, f.Origin().X, f.Origin().Y, f.Width(), f.Height(), c); }

// The frame at its origin, pixels of its transparent colour left out; clipped to the screen.
void DrawFrame(TBitmap& screen, const TGIFFrame& f) {
    const TBitmap& b = f.Bitmap();
    const TColor key = f.TransparentColor();
    const int ox = f.Origin().X, oy = f.Origin().Y;
    for (int y = 0; y < b.Height() && oy + y < screen.Height(); ++y)
        for (int x = 0; x < b.Width() && ox + x < screen.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            // The key's high byte is masked off before comparing; with clNone every pixel is
            // drawn.
            if (key == clNone || c != (key & 0xFFFFFF)) screen.SetPixel(ox + x, oy + y, c);
        }
}

}  // namespace

void TGIFComposer::Drop() {
    FCache.reset();
    FIndex = -1;
    FTransparent = clNone;
}

const TBitmap& TGIFComposer::Compose(const TGIFImage& image, int index, TColor& transparent) {
    static const TBitmap empty;
    transparent = clNone;
    // An empty image or a negative index returns one shared empty bitmap; an index past the end is
    // clamped to the last frame.
    if (image.Count() == 0 || image.ScreenWidth() == 0 || image.ScreenHeight() == 0 || index < 0) return empty;
    const int i = std::min(index, image.Count() - 1);
    if (FCache && FIndex == i) {
        transparent = FTransparent;
        return *FCache;
    }
    // The brush comes from the image's current frame if it has one, else from the requested frame.
    // Its transparent colour wins and is also reported; then the background when the image is
    // transparent; else the window colour.
    const int current = image.FrameIndex() >= 0 ? image.FrameIndex() : i;
    TColor t = clNone;
    TColor brush;
    if (image.Frames(current).TransparentColor() != clNone) t = brush = image.Frames(current).TransparentColor() & 0xFFFFFF;
    else if (image.BackgroundColor != clNone && image.Transparent) brush = image.BackgroundColor & 0xFFFFFF;
    else brush = ColorToRGB(clWindow);

    // Reuse needs a cache of the screen's size that holds frame i − 1, whose disposal is not 3,
    // because restoring to the previous state would need the canvas from before that frame.
    const bool reuse = FCache && FIndex >= 0 && FIndex == i - 1 && image.Frames(FIndex).DisposalMethod() != 3 &&
                       FCache->Width() == image.ScreenWidth() && FCache->Height() == image.ScreenHeight();
    if (reuse) {
        // Keeps the transparent colour reported when the cache was last built.
        t = FTransparent;
        const TGIFFrame& previous = image.Frames(FIndex);
        if (previous.DisposalMethod() == 2) FillFrame(*FCache, previous, brush);
    } else {
        FCache = std::make_unique<TBitmap>(image.ScreenWidth(), image.ScreenHeight(), pf24bit);
        FillRect(*FCache, 0, 0, FCache->Width(), FCache->Height(), brush);
        int s = i;
        // Walks back to the latest full-screen frame that is opaque, or that is disposed to
        // background before i; frame 0 is the fallback.
        while (s > 0) {
            const TGIFFrame& f = image.Frames(s);
            if (FullScreen(image, f) && (f.TransparentColor() == clNone || (f.DisposalMethod() == 2 && s < i))) break;
            --s;
        }
        // Frames s to i − 1 are replayed. Disposal 0 and 1 leave their pixels. Disposal 2 clears
        // its area, except at s, where the background fill already stands. Other disposals leave
        // the canvas as it was before the frame.
        for (int k = s; k < i; ++k) {
            const TGIFFrame& f = image.Frames(k);
            switch (f.DisposalMethod()) {
            case 0:
            case 1: DrawFrame(*FCache, f); break;
            case 2:
                if (k > s) FillFrame(*FCache, f, brush);
                break;
            default: break;
            }
        }
    }
    DrawFrame(*FCache, image.Frames(i));
    FIndex = i;
    FTransparent = t;
    transparent = t;
    return *FCache;
}

}  // namespace giflist
