// The ICO/CUR reader: the directory and each image, a DIB with its mask or a PNG file.

#include <algorithm>
#include <cstring>

#include "ByteReader.h"
#include "ImageCodecs.h"

namespace {
const char* const SInvalidIcon = "Icon image is not valid";

// Reads four bytes at `at` as a little-endian unsigned value; the caller must make sure `at + 3`
// lies inside `s`.
uint32_t Get32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
}  // namespace

// The six header bytes come first, then `count` entries of 16 bytes each. `Need` checks the whole
// directory against the data before `resize`, so a large count with short data fails before the
// entries are allocated.
TIconDirectory ReadIconDirectory(TByteSpan data) {
    TByteReader r(data, SInvalidIcon);
    TIconDirectory dir;
    if (r.U16LE() != 0) r.Fail();
    dir.Type = r.U16LE();
    const uint16_t count = r.U16LE();
    if ((dir.Type != 1 && dir.Type != 2) || count == 0) r.Fail();
    r.Need(size_t(count) * 16);
    dir.Entries.resize(count);
    for (TIconDirEntry& e : dir.Entries) {
        e.Width = r.U8();
        e.Height = r.U8();
        e.ColorCount = r.U8();
        e.Reserved = r.U8();
        e.Planes = r.U16LE();
        e.BitCount = r.U16LE();
        e.BytesInRes = r.U32LE();
        e.ImageOffset = r.U32LE();
    }
    return dir;
}

TIconImage DecodeIconImage(TByteSpan data, const TIconDirEntry& entry) {
    // Written as a subtraction so that `ImageOffset + BytesInRes` cannot wrap in 32 bits; the
    // first test keeps `size() - ImageOffset` from going below zero.
    if (entry.ImageOffset > data.size() || entry.BytesInRes > data.size() - entry.ImageOffset)
        throw EInvalidGraphic(SInvalidIcon);
    TByteSpan part = data.subspan(entry.ImageOffset, entry.BytesInRes);
    TIconImage image;
    // A PNG image is handed whole to `DecodePNG` and gets no mask.
    if (part.size() >= 8 && part[0] == 0x89 && part[1] == 'P' && part[2] == 'N' && part[3] == 'G') {
        image.Color = DecodePNG(part);
        return image;
    }
    // 40 bytes cover every header field read below (the last is at bytes 32..35).
    if (part.size() < 40) throw EInvalidGraphic(SInvalidIcon);
    // The header's height covers the colour rows and the mask rows: the colour image is read
    // with half of it, the mask follows the colour rows.
    std::string dib(reinterpret_cast<const char*>(part.data()), part.size());
    const uint32_t headerSize = Get32(dib, 0);
    const int32_t width = int32_t(Get32(dib, 4));
    const int32_t fullHeight = int32_t(Get32(dib, 8));
    const int bits = uint8_t(dib[14]) | uint8_t(dib[15]) << 8;
    const uint32_t clrUsed = Get32(dib, 32);
    // `headerSize` may not reach past the image's bytes.
    if (headerSize < 40 || headerSize > dib.size() || fullHeight <= 0 || width <= 0)
        throw EInvalidGraphic(SInvalidIcon);
    // An odd full height rounds down, so 65 gives 32 colour rows. A full height of 1 gives 0 rows,
    // which `CheckPictureSize` refuses.
    const int32_t height = fullHeight / 2;
    CheckPictureSize(width, height);
    // Patches the copy's height field (little-endian, bytes 8..11) so that `DecodeDIB` reads only
    // the colour rows.
    for (int i = 0; i < 4; ++i) dib[8 + size_t(i)] = char((uint32_t(height) >> (8 * i)) & 0xFF);
    image.Color = DecodeDIB(AsBytes(dib));
    // The scan stops at the first non-zero alpha byte. With every alpha byte zero, `HasAlpha`
    // stays off and the mask decides transparency.
    if (bits == 32) {
        bool alpha = false;
        for (int y = 0; y < height && !alpha; ++y)
            for (int x = 0; x < width && !alpha; ++x) alpha = image.Color.ScanLine(y)[x * 4 + 3] != 0;
        image.Color.SetHasAlpha(alpha);
    }
    // No colour table above 8 bits. Example: 4 bits with `clrUsed` 0 gives 16 entries, 64 bytes.
    const uint64_t table = bits <= 8 ? uint64_t(clrUsed ? clrUsed : 1u << bits) * 4 : 0;
    // Example: width 32 at 4 bits gives (128 + 31) / 32 * 4 = 16 bytes a row.
    const uint64_t colourRows = ((uint64_t(width) * uint64_t(bits) + 31) / 32) * 4 * uint64_t(height);
    const uint64_t maskAt = headerSize + table + colourRows;
    // Mask rows are 1 bit a pixel, padded to 4 bytes: width 33 gives 8 bytes.
    const uint64_t maskStride = ((uint64_t(width) + 31) / 32) * 4;
    // An image without its mask rows is shown opaque.
    if (maskAt + maskStride * uint64_t(height) <= dib.size()) {
        image.Mask = TBitmap(width, height, pf1bit);
        // Mask rows are stored bottom row first, while the bitmap keeps its top row first, hence
        // `height - 1 - row`.
        for (int row = 0; row < height; ++row)
            std::memcpy(image.Mask.ScanLine(height - 1 - row), dib.data() + maskAt + maskStride * uint64_t(row),
                        size_t(image.Mask.RowBytes()));
    }
    return image;
}

TBitmap IconImageToBitmap(const TIconImage& image) {
    const TBitmap& c = image.Color;
    // An image with its own alpha is returned unchanged and its mask is ignored.
    if (c.PixelFormat() == pf32bit && c.HasAlpha()) return c;
    TBitmap out(c.Width(), c.Height(), pf32bit);
    out.SetHasAlpha(true);
    // A missing or mismatched mask leaves every pixel opaque.
    const bool masked = image.Mask.Width() == c.Width() && image.Mask.Height() == c.Height();
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const bool clear = masked && image.Mask.PixelIndex(x, y) != 0;
            out.SetPixel(x, y, c.Pixel(x, y), clear ? 0 : 255);
        }
    return out;
}

TBitmap DecodeICO(TByteSpan data) {
    const TIconDirectory dir = ReadIconDirectory(data);
    TBitmap best;
    for (const TIconDirEntry& e : dir.Entries) {
        TBitmap b = IconImageToBitmap(DecodeIconImage(data, e));
        // The strict `>` keeps the first of equal sizes. An entry that fails to decode raises and
        // ends the whole decode.
        if (best.Empty() || int64_t(b.Width()) * b.Height() > int64_t(best.Width()) * best.Height())
            best = std::move(b);
    }
    return best;
}
