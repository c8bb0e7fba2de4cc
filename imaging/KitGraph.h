#pragma once
// Colour reduction of bitmaps into device-independent bitmap images in the layout of a .BMP
// file, and the header and size helpers it rests on.
//
// Stream layout: the 14-byte file header ("BM", total size, 4 reserved zero bytes, offset of the
// pixel bits), a 40-byte information header, the colour table (blue, green, red, 0 a colour; 2^b
// entries for b bits up to 8), then the rows, bottom row first, each padded to 4 bytes.
//
// 1-bit and 4-bit targets map every pixel to its nearest table colour: the smallest squared
// distance in RGB, the first of equals. The table is the bitmap's own palette when the bitmap is
// indexed and its palette fits the target, else the target's standard one (black and white for
// 1 bit; the 16 standard colours for 4 bits).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

enum TColorMappingMethod { cmFrequent, cmMedianCut, cmLevels784, cmLevels666, cmTriplets, cmGrayscale };

// The method ReduceBitmapToColors and the GIF encoder use.
extern TColorMappingMethod DefaultMappingMethod;

struct TBitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// 40 + 4 x 2^bits below 9 bits; else 40, plus 12 with bit-field masks (compression 3).
int DIBHeaderSize(int bits, uint32_t compression = 0);
// ((width x bits + 31) div 32) x 4.
int DIBRowBytes(int width, int bits);

// Raises EInvalidGraphic "Bitmap image is not valid".
[[noreturn]] void RaiseInvalidBitmap();

// A zeroed header with the bitmap's size, 1 plane, the format's bit count and the image size.
// An empty bitmap raises "Bitmap image is not valid".
void GetDIBHeader(const TBitmap& bitmap, TBitmapInfoHeader& header, TPixelFormat format);
void GetDIBSizes(const TBitmap& bitmap, int& headerSize, int& imageSize, TPixelFormat format);
// The colour table (2^b entries for indexed formats) followed by the rows, bottom row first, in
// the format; indexed formats take palette (when given and it fits) as described above. False
// for an empty bitmap.
bool GetDIBBits(const TBitmap& bitmap, const std::vector<TColor>* palette, TBitmapInfoHeader& header,
                TPixelFormat format, std::string& bits);
// File header, information header, table and rows with the bitmap's own palette.
std::string BitmapToDIBBlock(const TBitmap& bitmap, TPixelFormat format);

// The bitmap as a .BMP image of the format (1, 4, 8 or 24 bits), reduced by the method; the
// stream is positioned at 0. An empty bitmap raises "Bitmap image is not valid"; any other
// format shows "Function not yet implemented" and aborts silently (EAbort).
// - The bitmap's own format with any method but cmGrayscale: the bitmap saved unchanged.
// - 1 and 4 bits: the nearest-colour mapping above.
// - 8 bits: the method's table and one index a pixel.
// - 24 bits: the same reduction, each pixel written as its table colour.
std::unique_ptr<TMemoryStream> ReduceBitmapToStream(const TBitmap& bitmap, TPixelFormat format,
                                                    TColorMappingMethod method);
// The format from a colour count (up to 2: 1 bit, up to 16: 4, up to 256: 8, else 24) with the
// default method.
std::unique_ptr<TMemoryStream> ReduceBitmapToColors(const TBitmap& bitmap, int colors);

