// The GIF picture loader: the first frame of a GIF87a or GIF89a file.

#include "ByteReader.h"
#include "GifLzw.h"
#include "ImageCodecs.h"

namespace {

const char* const STruncated = "GIF image is truncated";

struct TGifHeader {
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int Bits = 0;                        // bits of the global table (or of the screen)
    std::vector<TColor> GlobalTable;
};

// Reads all count*3 bytes in one call, each triple as red, green, blue.
std::vector<TColor> ReadTable(TByteReader& r, int count) {
    std::vector<TColor> t;
    auto bytes = r.Bytes(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) t.push_back(RGB(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]));
    return t;
}

TGifHeader ReadHeader(TByteReader& r) {
    auto sig = r.Bytes(6);
    // The letters "GIF" match in either case; the version must be "87a" or "89a".
    auto up = [](uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    if (up(sig[0]) != 'G' || up(sig[1]) != 'I' || up(sig[2]) != 'F' || sig[3] != '8' ||
        (sig[4] != '7' && sig[4] != '9') || sig[5] != 'a')
        throw EInvalidGraphic("Unknown GIF version");
    TGifHeader h;
    h.ScreenWidth = r.U16LE();
    h.ScreenHeight = r.U16LE();
    uint8_t packed = r.U8();
    r.Skip(2);   // background index, aspect ratio
    // The low three bits give the table size as a power of two: a value of 5 means 6 bits and 64
    // entries.
    h.Bits = (packed & 7) + 1;
    if (packed & 0x80) h.GlobalTable = ReadTable(r, 1 << h.Bits);
    return h;
}

void SkipSubBlocks(TByteReader& r) {
    for (;;) {
        uint8_t n = r.U8();
        // Each sub-block starts with a length byte; a zero length ends the chain.
        if (n == 0) return;
        r.Skip(n);
    }
}

// Walks the extensions up to the first image descriptor and stops after its ','. The last
// graphic control before it gives the transparent index (-1 none).
void SeekFirstFrame(TByteReader& r, int& transparent) {
    transparent = -1;
    for (;;) {
        uint8_t block = r.U8();
        // Zero bytes between blocks are skipped.
        if (block == 0) continue;
        if (block == ';') throw EInvalidGraphic("GIF image contains no picture");
        if (block == ',') return;
        if (block != '!') throw EInvalidGraphic(Fmt("Unrecognized GIF block: %.2x", block));
        uint8_t label = r.U8();
        // The 0xF9 graphic control block: the low bit of its first byte flags transparency and its
        // fourth byte is the index; a block too short for the index leaves the result unchanged.
        if (label == 0xF9) {
            uint8_t n = r.U8();
            if (n >= 4) {
                auto b = r.Bytes(n);
                transparent = (b[0] & 1) ? b[3] : -1;
            } else if (n > 0) {
                r.Skip(n);
            }
            // A zero size was itself the terminator, so no further sub-blocks are read.
            if (n != 0) SkipSubBlocks(r);
        } else {
            SkipSubBlocks(r);
        }
    }
}

struct TFrameHead {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t Packed = 0;
};

// The image descriptor after its ','; a side of 0 is the screen's.
TFrameHead ReadFrameHead(TByteReader& r, const TGifHeader& h) {
    TFrameHead f;
    f.Left = r.U16LE();
    f.Top = r.U16LE();
    f.Width = r.U16LE();
    f.Height = r.U16LE();
    f.Packed = r.U8();
    if (f.Width == 0) f.Width = h.ScreenWidth;
    if (f.Height == 0) f.Height = h.ScreenHeight;
    return f;
}

// The screen: a side of 0 covers the frame. Checked against the cap and the file's budget.
void ScreenOf(const TGifHeader& h, const TFrameHead& f, size_t fileBytes, int& sw, int& sh) {
    // E.g. a header width of 0 with a frame at left 10 and width 100 gives a screen 110 wide.
    sw = h.ScreenWidth ? h.ScreenWidth : f.Left + f.Width;
    sh = h.ScreenHeight ? h.ScreenHeight : f.Top + f.Height;
    CheckPictureSize(f.Width, f.Height);
    CheckPictureSize(sw, sh);
    // Both screen and frame must fit the pixel count GIFPixelBudget allows for this file size, so
    // a small file cannot claim a huge picture.
    const int64_t budget = GIFPixelBudget(fileBytes);
    if (int64_t(sw) * sh > budget || int64_t(f.Width) * f.Height > budget)
        throw EPictureTooLarge(Fmt("GIF image is larger than its data could fill (%d x %d pixels)", sw, sh));
}

}  // namespace

TImageInfo ReadGIFInfo(TByteSpan data) {
    TByteReader r(data, STruncated);
    TGifHeader h = ReadHeader(r);
    int sw = h.ScreenWidth, sh = h.ScreenHeight;
    // The header is enough unless a screen side is 0; then the first frame's descriptor sizes the
    // screen.
    if (sw == 0 || sh == 0) {
        int transparent = -1;
        SeekFirstFrame(r, transparent);
        ScreenOf(h, ReadFrameHead(r, h), data.size(), sw, sh);
    } else {
        CheckPictureSize(sw, sh);
        if (int64_t(sw) * sh > GIFPixelBudget(data.size()))
            throw EPictureTooLarge(Fmt("GIF image is larger than its data could fill (%d x %d pixels)", sw, sh));
    }
    return TImageInfo{TImageKind::GIF, sw, sh, h.Bits, "CompuServe GIF image"};
}

TBitmap DecodeGIF(TByteSpan data) {
    TByteReader r(data, STruncated);
    TGifHeader h = ReadHeader(r);
    int transparent = -1;
    SeekFirstFrame(r, transparent);
    const TFrameHead f = ReadFrameHead(r, h);
    const int left = f.Left, top = f.Top, w = f.Width, h2 = f.Height;
    const bool interlaced = f.Packed & 0x40;
    std::vector<TColor> table;
    int bits = h.Bits;
    if (f.Packed & 0x80) {
        bits = (f.Packed & 7) + 1;
        table = ReadTable(r, 1 << bits);
    } else {
        table = h.GlobalTable;
    }
    if (table.empty()) throw EInvalidGraphic("GIF image has no color table");
    int sw = 0, sh = 0;
    ScreenOf(h, f, data.size(), sw, sh);

    // pos is taken before the code-size byte, so ReadGIFData gets the stream from that byte on.
    size_t pos = r.Pos();
    uint8_t minCode = r.U8();
    if (minCode < 2 || minCode > 9) throw EInvalidGraphicOperation("GIF code size not in range 2 to 9");
    TBitmap frame(w, h2, pf8bit);
    frame.SetPalette(table);
    // With a transparent index, the frame starts filled with it, so pixels the data never write
    // stay transparent.
    if (transparent >= 0)
        for (int y = 0; y < h2; ++y) std::fill_n(frame.ScanLine(y), w, static_cast<uint8_t>(transparent));
    TGIFGeometry g{w, h2, 8, bits};
    bool corrupt = false;
    ReadGIFData(data, pos, g, interlaced, TGIFRows::Of(frame), nullptr, true, corrupt);

    const bool coversScreen = left == 0 && top == 0 && w == sw && h2 == sh;
    // A frame covering the whole screen without transparency is returned as the 8-bit paletted
    // bitmap; anything else is composed onto a 32-bit screen.
    if (coversScreen && transparent < 0) return frame;
    TBitmap screen(sw, sh, pf32bit);
    screen.SetHasAlpha(true);   // all clear
    // Pixels past the screen's right or bottom edge are clipped, and transparent ones stay clear.
    for (int y = 0; y < h2 && top + y < sh; ++y) {
        const uint8_t* s = frame.ScanLine(y);
        uint8_t* d = screen.ScanLine(top + y);
        for (int x = 0; x < w && left + x < sw; ++x) {
            int i = s[x];
            if (i == transparent) continue;
            // An index beyond a small table is drawn black.
            TColor c = i < static_cast<int>(table.size()) ? table[i] : clBlack;
            uint8_t* p = d + (left + x) * 4;
            // Each pixel is stored blue, green, red, then opaque alpha.
            p[0] = static_cast<uint8_t>(GetBValue(c));
            p[1] = static_cast<uint8_t>(GetGValue(c));
            p[2] = static_cast<uint8_t>(GetRValue(c));
            p[3] = 255;
        }
    }
    return screen;
}
