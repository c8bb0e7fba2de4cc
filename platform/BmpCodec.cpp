// The BMP/DIB reader and writer.

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "ByteReader.h"
#include "ImageCodecs.h"

namespace {

const char* const STruncated = "Bitmap pixel data is truncated";
const char* const SInvalidBitmap = "Bitmap image is not valid";

// One colour channel of a bit-field pixel. Shift is the mask's lowest set bit and Max is the mask
// shifted down, so Get scales 0..Max to 0..255 with rounding. The 5-bit mask 0x03E0 gives Shift 5
// and Max 31, and a value of 16 becomes (16*255+15)/31 = 132.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    explicit TChannel(uint32_t mask = 0) : Mask(mask) {
        if (mask) {
            Shift = std::countr_zero(mask);
            Max = mask >> Shift;
        }
    }
    // The channel scaled to 0..255; def when the channel has no mask.
    uint8_t Get(uint32_t pixel, uint8_t def) const {
        if (!Mask) return def;
        uint32_t v = (pixel & Mask) >> Shift;
        // 64-bit so v*255 cannot overflow for a full 32-bit mask.
        return static_cast<uint8_t>((uint64_t(v) * 255 + Max / 2) / Max);
    }
};

// RLE8 (bits 8) or RLE4 (bits 4) into an indexed bitmap whose rows count from the bottom. A
// run or a delta that leaves its row or the picture is damage: encoders never write one, and
// raw pixels taken for runs give one at once.
void DecodeRle(TByteReader& r, TBitmap& b, int bits) {
    const int w = b.Width(), h = b.Height();
    int x = 0, row = 0;
    // RLE4 writers may fill the last byte of an odd row: one pixel past the row is dropped.
    const int slack = bits == 4 ? 1 : 0;
    auto fits = [&](int n) {
        // A run may reach one pixel past the row only in RLE4: with w 5 and x 0, a run of 6 passes
        // and put drops its sixth pixel, while a run of 7 is rejected.
        if (row >= h || n > w - x + slack) throw EInvalidGraphic("Bitmap RLE data is not valid");
    };
    auto put = [&](int index) {
        // Row 0 of the stream is the bottom scan line.
        if (x < w) b.SetPixelIndex(x, h - 1 - row, index);
        ++x;
    };
    for (;;) {
        if (row >= h) return;   // every row filled: what follows is ignored
        uint8_t count = r.U8();
        uint8_t value = r.U8();
        if (count > 0) {
            fits(count);
            for (int i = 0; i < count; ++i)
                put(bits == 8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4));
            continue;
        }
        switch (value) {
        case 0: x = 0, ++row; break;       // end of line
        case 1: return;                    // end of bitmap
        case 2: {                          // delta
            uint8_t dx = r.U8(), dy = r.U8();
            // A delta may land exactly on row h only with dx 0, which then ends decoding at the
            // top of the loop.
            if (dx > w - x || dy > h - row || (dy == h - row && dx > 0))
                throw EInvalidGraphic("Bitmap RLE data is not valid");
            x += dx;
            row += dy;
            break;
        }
        default: {                         // absolute run of value pixels, padded to a word
            int n = value;
            // RLE4 packs two pixels a byte, so an absolute run of 5 takes 3 bytes, followed by one
            // pad byte.
            int bytes = bits == 8 ? n : (n + 1) / 2;
            auto src = r.Bytes(static_cast<size_t>(bytes));
            fits(n);
            for (int i = 0; i < n; ++i)
                put(bits == 8 ? src[i] : (i & 1) ? (src[i / 2] & 0x0F) : (src[i / 2] >> 4));
            if (bytes & 1) r.Skip(1);
            break;
        }
        }
    }
}

// A DIB starting at dibStart of data; bitsOffset (from the start of data) when a file header
// gave one, else the bits follow the colour table.
TBitmap DecodeDibAt(TByteSpan data, size_t dibStart, std::optional<uint32_t> bitsOffset) {
    TByteReader r(data, STruncated);
    r.Seek(dibStart);
    uint32_t headerSize = r.U32LE();
    int64_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0, clrUsed = 0;
    bool core = false;
    uint32_t masks[4] = {0, 0, 0, 0};
    // The 12-byte core header has 16-bit sizes and no compression field.
    if (headerSize == 12) {
        core = true;
        width = r.U16LE();
        height = r.U16LE();
        r.U16LE();   // planes
        bits = r.U16LE();
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        width = r.I32LE();
        height = r.I32LE();
        r.U16LE();   // planes
        bits = r.U16LE();
        compression = r.U32LE();
        r.Skip(12);   // image size, resolution
        clrUsed = r.U32LE();
        r.U32LE();    // important colours
        // A 52-byte header carries red, green and blue masks after the first 40 bytes; 56 bytes
        // and above add an alpha mask.
        if (headerSize >= 52)
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) masks[i] = r.U32LE();
        // Skips the rest of a larger header so that the masks or the colour table are read next.
        r.Seek(dibStart + headerSize);
        if (headerSize == 40 && compression == 3)
            for (int i = 0; i < 3; ++i) masks[i] = r.U32LE();
    } else {
        throw EInvalidGraphic(Fmt("Bitmap header size %u is not supported", headerSize));
    }
    // A negative height marks rows stored top row first; RLE data in that order is refused below.
    bool topDown = height < 0;
    if (topDown) height = -height;
    CheckPictureSize(width, height);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw EInvalidGraphic(Fmt("Bitmap bit count %d is not supported", bits));
    bool valid = compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4) ||
                 (compression == 3 && (bits == 16 || bits == 32));
    if (!valid) throw EInvalidGraphic(Fmt("Bitmap compression %u is not supported", compression));
    if (topDown && (compression == 1 || compression == 2)) throw EInvalidGraphic(SInvalidBitmap);

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    TBitmap b;
    if (bits <= 8) {
        uint32_t max = 1u << bits;
        // A used count of 0 means the full table, for example 16 entries for 4 bits.
        uint32_t count = clrUsed == 0 ? max : clrUsed;
        if (count > max) throw EInvalidGraphic("Bitmap color table is out of range");
        std::vector<TColor> palette;
        // Core headers store 3-byte entries, the others 4 bytes with a spare byte.
        int entry = core ? 3 : 4;
        r.Need(static_cast<size_t>(count) * entry);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t bl = r.U8(), g = r.U8(), rd = r.U8();
            if (!core) r.U8();
            palette.push_back(RGB(rd, g, bl));
        }
        TPixelFormat pf = bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit;
        b = TBitmap(w, h, pf);
        b.SetPalette(std::move(palette));
    } else {
        b = TBitmap(w, h, bits == 32 ? pf32bit : pf24bit);
    }
    // A file header's offset overrides the position after the colour table.
    if (bitsOffset) r.Seek(*bitsOffset);

    if (compression == 1 || compression == 2) {
        DecodeRle(r, b, bits);
        return b;
    }
    // Rows are padded to 4 bytes, but the last row needs only its own bytes: 3 pixels of 24 bits
    // give a stride of 12 and a last row of 9, so h rows need 12*(h-1)+9 bytes.
    const size_t stride = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
    const size_t lastRow = (static_cast<size_t>(w) * bits + 7) / 8;
    r.Need(stride * (h - 1) + lastRow);
    const size_t start = r.Pos();
    const uint8_t* base = data.data() + start;
    // Uncompressed 16-bit pixels are 5-5-5.
    if (compression == 0 && bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    if (compression == 3 && bits == 32 && masks[3] != 0) b.SetHasAlpha(true);
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = base + stride * row;
        uint8_t* d = b.ScanLine(topDown ? row : h - 1 - row);
        // These formats are copied byte for byte; 16-bit and bit-field 32-bit pixels are unpacked
        // one by one through the masks.
        if (bits <= 8 || (bits == 24) || (bits == 32 && compression == 0)) {
            std::memcpy(d, s, lastRow);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            uint32_t p = bits == 16 ? uint32_t(s[x * 2] | (s[x * 2 + 1] << 8))
                                    : uint32_t(s[x * 4]) | (uint32_t(s[x * 4 + 1]) << 8) |
                                          (uint32_t(s[x * 4 + 2]) << 16) | (uint32_t(s[x * 4 + 3]) << 24);
            // 16-bit pixels go into the 24-bit bitmap made above, 3 bytes each.
            uint8_t* px = d + x * (bits == 16 ? 3 : 4);
            px[0] = blue.Get(p, 0);
            px[1] = green.Get(p, 0);
            px[2] = red.Get(p, 0);
            // Without an alpha mask every pixel is opaque.
            if (bits == 32) px[3] = alpha.Get(p, 255);
        }
    }
    return b;
}

// Little-endian, as every BMP field is stored.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

TBitmap DecodeBMP(TByteSpan data) {
    TByteReader r(data, STruncated);
    if (r.Left() < 2 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
    // Skips to the pixel-data offset at byte 10 of the 14-byte file header.
    r.Skip(10);
    uint32_t offBits = r.U32LE();
    if (offBits > data.size()) throw EInvalidGraphic(STruncated);
    return DecodeDibAt(data, 14, offBits);
}

// There is no file header, so the pixel bits must follow the colour table.
TBitmap DecodeDIB(TByteSpan data) { return DecodeDibAt(data, 0, std::nullopt); }

std::string EncodeBMP(const TBitmap& b) {
    const int bits = BitsOfPixelFormat(b.PixelFormat());
    const size_t colours = bits <= 8 ? b.Palette().size() : 0;
    // A full table of 2^bits entries is written whatever the palette holds, with unused entries
    // black; 8 bits give 1024 table bytes and an offBits of 14+40+1024 = 1078.
    const size_t tableBytes = (bits <= 8 ? (size_t(1) << bits) : 0) * 4;
    const size_t stride = static_cast<size_t>(b.RowBytes());
    const uint32_t offBits = static_cast<uint32_t>(14 + 40 + tableBytes);
    std::string s;
    s.reserve(offBits + stride * b.Height());
    s += "BM";
    Put32(s, static_cast<uint32_t>(offBits + stride * b.Height()));
    Put32(s, 0);
    Put32(s, offBits);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(b.Width()));
    Put32(s, static_cast<uint32_t>(b.Height()));
    Put16(s, 1);
    Put16(s, static_cast<uint32_t>(bits));
    Put32(s, 0);
    Put32(s, static_cast<uint32_t>(stride * b.Height()));
    // Resolution in pixels per metre, about 72 per inch.
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);   // all 2^bits table entries are written
    Put32(s, 0);
    for (size_t i = 0; i < tableBytes / 4; ++i) {
        TColor c = i < colours ? b.Palette()[i] : clBlack;
        s.push_back(static_cast<char>(GetBValue(c)));
        s.push_back(static_cast<char>(GetGValue(c)));
        s.push_back(static_cast<char>(GetRValue(c)));
        s.push_back(0);
    }
    // A positive height means bottom-up rows, so the last scan line is written first.
    for (int y = b.Height() - 1; y >= 0; --y)
        s.append(reinterpret_cast<const char*>(b.ScanLine(y)), stride);
    return s;
}
