#pragma once
// The decoder layer for every picture format, shared by the preview renderer, the image control
// and the imaging tools. Every decoder reads from a byte span, checks every count, length,
// offset, code and dimension against the data it has, refuses pictures above MaxPicturePixels,
// and raises EInvalidGraphic (or a subclass: EJPEG, EInvalidGraphicOperation for the GIF coder)
// with a message that names what is wrong. No decoder ends the process or writes to the console.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Graphics.h"

using TByteSpan = std::span<const uint8_t>;
inline TByteSpan AsBytes(std::string_view s) {
    return TByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

enum class TImageKind { Unknown, BMP, GIF, JPEG, PNG, PCX, TIFF };

// The kind from the first bytes: "BM", "GIF8", 0xFF 0xD8, 0x89 "PNG", "II*\0" / "MM\0*", and
// 0x0A with a known PCX version and encoding.
TImageKind SniffImageKind(TByteSpan data);
const char* ImageKindName(TImageKind kind);   // "BMP", "GIF", "JPG", "PNG", "PCX", "TIF", ""

// Decodes any of the kinds above; "Unknown picture format" for anything else.
TBitmap DecodeImage(TByteSpan data);
TBitmap DecodeImage(TImageKind kind, TByteSpan data);

// Size and depth from the header only (no pixel data decoded).
struct TImageInfo {
    TImageKind Kind = TImageKind::Unknown;
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
    std::string Description;   // at most 25 characters ("Windows bitmap", "JPEG image", ...)
};
// Raises like the decoders when the header is damaged or the format unknown.
TImageInfo ReadImageInfo(TByteSpan data);

// BMP/DIB: files with the 14-byte "BM" header and 12-byte (core) or 40-byte (and longer
// Windows) information headers; 1, 4, 8, 16, 24 and 32 bits; RLE8, RLE4 and bit fields.
// Indexed pictures stay indexed; 16-bit pictures become 24-bit; 32-bit pictures carry alpha only
// with a bit-field alpha mask. Run-length data whose runs leave their row or the picture is
// refused ("Bitmap RLE data is not valid"): that is how raw pixels marked as RLE show.
TBitmap DecodeBMP(TByteSpan data);
// A device-independent bitmap without the file header (information header, colour table, bits).
TBitmap DecodeDIB(TByteSpan data);
// A BMP file with a 40-byte header, uncompressed, in the bitmap's own pixel format.
std::string EncodeBMP(const TBitmap& bitmap);

// JPEG through libjpeg: greyscale gives 8 bits with a grey palette, everything else 24 bits.
// Errors of the library raise EJPEG "JPEG error #<code>".
TBitmap DecodeJPEG(TByteSpan data);
// Quality 1..100; indexed and 32-bit bitmaps are written as colour.
std::string EncodeJPEG(const TBitmap& bitmap, int quality = 75, bool progressive = false);

// PNG through libpng: with alpha (an alpha channel or a tRNS chunk) 32 bits with HasAlpha,
// else 24 bits; 16-bit samples are cut to 8.
// Text, profile and unknown chunks are skipped; the library's own memory is bounded by a few MB
// plus a few rows, whatever the chunks declare.
TBitmap DecodePNG(TByteSpan data);
// The most bytes the PNG library held at once during this thread's last DecodePNG (for
// measurements).
size_t LastPNGLibraryPeak();
// TIFF through libtiff, every photometric form the library reads: 32 bits with HasAlpha when the
// file has an alpha sample, else 24 bits. Every strip (or tile) must lie inside the data, and
// the first error of the library while reading the pixels refuses the picture.
TBitmap DecodeTIFF(TByteSpan data);
// PCX (ZSoft): 1, 2, 4 and 8 bits in one plane, 1 bit in 2 to 4 planes, 8 bits in 3 planes.
// 8 bits in one plane need the 769-byte palette at the end ("PCX palette is missing").
TBitmap DecodePCX(TByteSpan data);

// GIF: the first frame, placed on the logical screen (a frame outside the screen is clipped).
// A frame that covers the whole screen without a transparent colour gives 8 bits with the
// frame's colour table; otherwise the result is 32 bits with HasAlpha, where transparent pixels
// and the screen outside the frame are clear. Damaged LZW data is tolerated: the pixels decoded
// so far are kept and the rest stay clear (or index 0); a code size outside 2..9 is an error.
// A screen side of 0 covers the frame; a screen or frame beyond GIFPixelBudget of the file's size
// (GifLzw.h) raises EPictureTooLarge.
TBitmap DecodeGIF(TByteSpan data);

// ICO and CUR files: a 6-byte header (reserved 0, type 1 for icons or 2 for cursors, count),
// count directory entries of 16 bytes, and each image at its offset from the start of the file:
// a DIB whose height covers the colour rows and the 1-bit mask rows after them, or a PNG file.
struct TIconDirEntry {
    uint8_t Width = 0, Height = 0, ColorCount = 0, Reserved = 0;
    uint16_t Planes = 0, BitCount = 0;   // in a cursor file: the hot spot's x and y
    uint32_t BytesInRes = 0, ImageOffset = 0;
};
struct TIconDirectory {
    uint16_t Type = 0;
    std::vector<TIconDirEntry> Entries;   // at least one
};
// Raises EInvalidGraphic "Icon image is not valid" for a reserved field other than 0, a type
// other than 1 or 2, no entries, or a directory longer than the data.
TIconDirectory ReadIconDirectory(TByteSpan data);
// One image: the colour bits in the image's own format (32 bits carry alpha only when some alpha
// byte is set) and the mask (1 bit a pixel, 1 = transparent; empty for a PNG image and for an
// image whose mask rows are missing, which shows opaque). The entry's bytes must lie inside the
// data ("Icon image is not valid"); the image is checked as DecodeDIB checks it.
struct TIconImage {
    TBitmap Color;
    TBitmap Mask;
};
TIconImage DecodeIconImage(TByteSpan data, const TIconDirEntry& entry);
// Colour and mask as one 32-bit bitmap with alpha.
TBitmap IconImageToBitmap(const TIconImage& image);
// The image of the most pixels (the first of equals) as 32 bits with alpha.
TBitmap DecodeICO(TByteSpan data);
