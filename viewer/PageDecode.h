#pragma once
// The renderer's bridge to the platform's picture layer (decoders, size cap, GIF LZW coder).
// The layer's headers and the renderer's canvas name the font styles alike, so only this unit
// sees the layer; the rest of the renderer sees bytes in and QImages out.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using TPageBytes = std::span<const uint8_t>;
inline TPageBytes PageBytes(std::string_view s) { return TPageBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// The platform's cap on decoded size, in pixels.
extern const int64_t PageMaxPixels;

enum class TPageDecodeKind { BMP, GIF, PNG, JPEG };

// The picture as Format_ARGB32; hasAlpha tells whether the file carries transparency (then
// clear pixels have alpha 0). A side above maxSide or a damaged picture raises Exception.
QImage DecodePagePicture(TPageBytes data, TPageDecodeKind kind, int maxSide, bool& hasAlpha);

// The most pixels a GIF file of this many bytes may ask for (the platform's GIF limits: the
// screen, and the frames' areas added up, each at most this).
int64_t PageGifPixelBudget(size_t fileBytes);

// GIF image data at pos (code size byte and sub-blocks) into width x height 8-bit rows of
// width bytes each; pos ends after the data. Damaged codes end the decoding with the pixels so
// far; a missing code size byte, or one outside 2..9, raises Exception.
void DecodeGifPixels(TPageBytes data, size_t& pos, int width, int height, int colorBits, bool interlaced, uint8_t* rows);
