#pragma once
// Icon, cursor and animated-cursor files made in code for the tests and the fuzz seeds.

#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/ImageCodecs.h"

namespace iconfiles {

inline void Put16(std::string& s, unsigned v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// One image as an icon file holds it: the DIB of the colour bitmap with a doubled height, then
// the mask rows (1 = transparent; all opaque without a mask).
inline std::string IconImage(const TBitmap& color, const TBitmap* mask = nullptr) {
    std::string dib = EncodeBMP(color).substr(14);
    const unsigned h2 = unsigned(color.Height()) * 2;
    for (int i = 0; i < 4; ++i) dib[8 + size_t(i)] = char((h2 >> (8 * i)) & 0xFF);
    const int stride = ((color.Width() + 31) / 32) * 4;
    for (int y = color.Height() - 1; y >= 0; --y) {
        if (mask) dib.append(reinterpret_cast<const char*>(mask->ScanLine(y)), size_t(stride));
        else dib.append(size_t(stride), '\0');
    }
    return dib;
}

struct TIconEntry {
    std::string Image;           // IconImage(...)
    int Width = 0, Height = 0;
    uint8_t ColorCount = 0, Reserved = 0;
    uint16_t Planes = 1, BitCount = 0;   // a cursor's hot spot
};

inline TIconEntry Entry(const TBitmap& color, uint8_t colorCount = 0, const TBitmap* mask = nullptr) {
    return TIconEntry{IconImage(color, mask), color.Width(), color.Height(), colorCount, 0, 1,
                      uint16_t(BitsOfPixelFormat(color.PixelFormat()))};
}

// An icon (type 1) or cursor (type 2) file.
inline std::string IconFile(const std::vector<TIconEntry>& entries, int type = 1) {
    std::string s;
    Put16(s, 0);
    Put16(s, unsigned(type));
    Put16(s, unsigned(entries.size()));
    size_t offset = 6 + 16 * entries.size();
    for (const TIconEntry& e : entries) {
        s.push_back(char(e.Width & 0xFF));
        s.push_back(char(e.Height & 0xFF));
        s.push_back(char(e.ColorCount));
        s.push_back(char(e.Reserved));
        Put16(s, e.Planes);
        Put16(s, e.BitCount);
        Put32(s, unsigned(e.Image.size()));
        Put32(s, unsigned(offset));
        offset += e.Image.size();
    }
    for (const TIconEntry& e : entries) s += e.Image;
    return s;
}

// A plain colour square as a one-image icon (or cursor with a hot spot).
inline std::string SquareIcon(int size, TColor colour, int type = 1, int hotX = 0, int hotY = 0) {
    TBitmap b(size, size, pf24bit);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) b.SetPixel(x, y, colour);
    TIconEntry e = Entry(b);
    if (type == 2) e.Planes = uint16_t(hotX), e.BitCount = uint16_t(hotY);
    return IconFile({e}, type);
}

// A RIFF chunk, padded to an even length (the size field holds the unpadded size unless given).
inline std::string Chunk(const std::string& id, const std::string& data, long sizeField = -1) {
    std::string s = id;
    Put32(s, unsigned(sizeField < 0 ? long(data.size()) : sizeField));
    s += data;
    if (data.size() & 1) s.push_back(0);
    return s;
}

inline std::string List(const std::string& type, const std::string& chunks) { return Chunk("LIST", type + chunks); }

inline std::string AniHeader(unsigned frames, unsigned steps, unsigned rate, unsigned flags = 1) {
    std::string s;
    for (unsigned v : {36u, frames, steps, 0u, 0u, 0u, 0u, rate, flags}) Put32(s, v);
    return s;
}

inline std::string Values(const std::vector<unsigned>& values) {
    std::string s;
    for (unsigned v : values) Put32(s, v);
    return s;
}

inline std::string Acon(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(s, unsigned(4 + chunks.size()));
    return s + "ACON" + chunks;
}

// An animated cursor of square icons in the given colours, one frame each.
inline std::string SimpleAni(const std::vector<TColor>& colours, unsigned rate = 10, int size = 8) {
    std::string icons;
    for (TColor c : colours) icons += Chunk("icon", SquareIcon(size, c));
    return Acon(Chunk("anih", AniHeader(unsigned(colours.size()), unsigned(colours.size()), rate)) + List("fram", icons));
}

}  // namespace iconfiles
