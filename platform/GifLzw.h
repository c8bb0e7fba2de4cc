#pragma once
// The frame-list GIF LZW coder: decodes GIF image data into device-independent bitmap rows and
// encodes such rows, with interlace, 1, 4 or 8 bits per pixel of row packing.
//
// It lives in the platform layer because the picture loaders here (DecodeGIF) use it as well
// as the frame-list GIF image of the imaging tools.
//
// Rows are visited top to bottom; interlaced order is pass 0 from row 0 step 8, pass 1 from row
// 4 step 8, pass 2 from row 2 step 4, pass 3 from row 1 step 2 (a pass starting below the last
// row is skipped). Pixel packing: 8 bits a byte; 4 bits with even columns in the high nibble;
// 1 bit in bit 7 - (column and 7).
//
// Decoder bounds: the minimum code size lies in 2..9 (after clamping), the code size in 3..12,
// the next free code in clear + 2 .. 4096; every code is resolved through the table only when it
// is below the next free code; the output stack holds at most 4096 entries.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Graphics.h"

// The limits every GIF reader of the program applies (the picture loader and the preview's
// animated player), so that a file is accepted by all of them or refused by all:
// - a screen side of 0 is taken from the frames: the screen covers the first frame (the player
//   grows it to cover every frame);
// - a minimum code size outside 2..9 refuses the frame;
// - the screen, and the frames' areas added up, are each at most GIFPixelBudget of the file's
//   size: memory stays within a small multiple of the pixel cap, and time within what the
//   data can describe.
// The most pixels a GIF file of this many bytes may ask for: every LZW code takes at least 3
// bits and stands for at most 4,096 pixels; never below 2^20 pixels nor above MaxPicturePixels.
int64_t GIFPixelBudget(size_t fileBytes);

struct TGIFGeometry {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;   // packing of the rows: 1, 4 or 8
    int ColorBits = 8;      // bits of the frame's colour table: pixel values are masked to it
};

// Where the rows are: row r (from the top) starts at FirstRow + r * RowStride.
struct TGIFRows {
    uint8_t* FirstRow = nullptr;
    ptrdiff_t RowStride = 0;
    // The device-independent layout: bottom-up rows padded to 32 bits.
    static TGIFRows Dib(uint8_t* bits, const TGIFGeometry& g);
    // A TBitmap of 1, 4 or 8 bits (top-down rows).
    static TGIFRows Of(TBitmap& bitmap);
};

// Reads the minimum code size byte and the data sub-blocks at pos (pos ends after the 0
// terminator, or at the end of the data when it has none) and writes the pixels into the rows.
// Errors: EReadError "Stream read error" without the code size byte; EInvalidGraphicOperation
// "GIF code size not in range 2 to 9" and "GIF encoded data is corrupt" (a code stack above
// 4096) unless tolerateCorrupt, when corrupt is set instead and decoding ends at the next code
// that is neither a clear nor the end code. Data without a leading clear code starts as after a
// clear. Data that ends early leaves the remaining pixels as the caller set them.
void ReadGIFData(std::span<const uint8_t> data, size_t& pos, const TGIFGeometry& geometry, bool interlaced,
                 const TGIFRows& rows, const TProgressEvent& progress, bool tolerateCorrupt, bool& corrupt);
// The same from a stream's position; the stream ends after the data.
void ReadGIFData(TStream& stream, const TGIFGeometry& geometry, bool interlaced, const TGIFRows& rows,
                 const TProgressEvent& progress, bool tolerateCorrupt, bool& corrupt);

// Appends the minimum code size byte (2, 4 or 8 for 1, 4 or 8 bits per pixel), the data
// sub-blocks and the 0 terminator. Codes restart with a clear code when code 4094 is assigned.
void WriteGIFData(std::string& out, const TGIFGeometry& geometry, bool interlaced, const TGIFRows& rows,
                  const TProgressEvent& progress);
void WriteGIFData(TStream& stream, const TGIFGeometry& geometry, bool interlaced, const TGIFRows& rows,
                  const TProgressEvent& progress);
