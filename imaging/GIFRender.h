#pragma once
// Turning block-model GIF frames into pixels: an 8-bit bitmap of a frame (optionally dithered
// to the 216-colour cube), its transparency mask, and drawing a frame transparently and scaled
// into a rectangle. Animation is not played here.

#include "GIFBlocks.h"

class QPainter;

namespace gifblocks {

// DrawOptions bits.
enum : uint16_t {
    goAsync = 1, goTransparent = 2, goAnimate = 4, goLoop = 8, goLoopInfinitely = 16, goValidateCanvas = 32,
    goBuffered = 64, goDither = 128, goAutoDither = 256
};

// The display depth the auto-dither option looks at (bits per pixel x planes); the screen's
// depth unless a caller (a test) sets another.
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int bits);
// Dithering applies with the dither option, and with the auto-dither option as well only on a
// display of at most 8 bits per pixel.
bool DitherInForce(uint16_t options);

// The 216-colour cube: channels 0, 51, ..., 255, index 36 r + 6 g + b.
std::vector<TColor> DitherPalette();

// The frame as an 8-bit bitmap: its indices with the active map as palette, or with dither
// the cube's indices by Floyd-Steinberg error diffusion. When the frame is transparent and mask
// is given, mask becomes a 1-bit bitmap with bits set at transparent pixels (else empty).
TBitmap RenderSubImage(const TGIFSubImage& sub, bool dither, TBitmap* mask = nullptr);

// Where the frame lands when the logical screen is drawn into rect.
TRect FrameRect(const TGIFImage& image, const TGIFSubImage& sub, const TRect& rect);

// Draws the frame into its place in rect; transparent pixels keep the destination when
// transparent is set.
void DrawSubImage(QPainter& painter, const TRect& rect, const TGIFImage& image, const TGIFSubImage& sub,
                  bool transparent, bool dither);

}  // namespace gifblocks
