// Feeds arbitrary bytes to the GIF reader and to the LZW coder. What the reader decodes as an
// indexed picture is encoded again and must decode to the same pixels; the coder alone decodes
// the bytes (after four bytes of frame geometry) with tolerance, encodes the result and must
// read it back exactly without tolerance.
#include <cstdlib>

#include "platform/GifLzw.h"
#include "platform/ImageCodecs.h"

namespace {

std::string GifOf(TBitmap& frame) {
    std::string s = "GIF89a";
    auto u16 = [&](int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    u16(frame.Width());
    u16(frame.Height());
    s.push_back(static_cast<char>(0x87));
    s.push_back(0);
    s.push_back(0);
    for (int i = 0; i < 256; ++i) {
        TColor c = i < static_cast<int>(frame.Palette().size()) ? frame.Palette()[i] : 0;
        s.push_back(static_cast<char>(GetRValue(c)));
        s.push_back(static_cast<char>(GetGValue(c)));
        s.push_back(static_cast<char>(GetBValue(c)));
    }
    s.push_back(',');
    u16(0), u16(0), u16(frame.Width()), u16(frame.Height());
    s.push_back(0);
    WriteGIFData(s, TGIFGeometry{frame.Width(), frame.Height(), 8, 8}, false, TGIFRows::Of(frame), nullptr);
    s.push_back(';');
    return s;
}

void Reader(const uint8_t* data, size_t size) {
    TBitmap b;
    try {
        b = DecodeGIF(TByteSpan(data, size));
    } catch (const Exception&) {
        return;
    }
    if (b.Empty() || int64_t(b.Width()) * b.Height() > MaxPicturePixels) abort();
    if (b.PixelFormat() != pf8bit || int64_t(b.Width()) * b.Height() > (1 << 20)) return;
    std::string again = GifOf(b);
    TBitmap c = DecodeGIF(AsBytes(again));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.PixelIndex(x, y) != c.PixelIndex(x, y)) abort();
}

void Coder(const uint8_t* data, size_t size) {
    if (size < 4) return;
    static const int depths[3] = {1, 4, 8};
    const int bpp = depths[data[2] % 3];
    TGIFGeometry g{1 + data[0] % 64, 1 + data[1] % 64, bpp, bpp};
    const bool interlaced = data[3] & 1;
    TBitmap frame(g.Width, g.Height, bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : pf8bit);
    size_t pos = 4;
    bool corrupt = false;
    try {
        ReadGIFData(TByteSpan(data, size), pos, g, interlaced, TGIFRows::Of(frame), nullptr, true, corrupt);
    } catch (const EReadError&) {
        return;
    }
    if (pos > size) abort();
    std::string out;
    WriteGIFData(out, g, interlaced, TGIFRows::Of(frame), nullptr);
    TBitmap back(g.Width, g.Height, frame.PixelFormat());
    size_t p2 = 0;
    bool c2 = false;
    ReadGIFData(AsBytes(out), p2, g, interlaced, TGIFRows::Of(back), nullptr, false, c2);
    if (c2 || p2 != out.size()) abort();
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            if (frame.PixelIndex(x, y) != back.PixelIndex(x, y)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader(data, size);
    Coder(data, size);
    return 0;
}
