/*
 * Writes a TBitmap as an in-memory device-independent bitmap with 1, 4, 8 or 24 bits per pixel.
 * 1-bit and 4-bit output goes through the platform's pixel conversion in GetDIBBits. 8-bit and
 * 24-bit output goes through Reduce, which builds a 256-entry colour table and one index per
 * pixel, rows top down, by most-frequent colours, median cut, a fixed level cube, colour triplets
 * or grayscale. ReduceBitmapToStream then writes the file header, the info header and, for 8 bits,
 * the table, followed by the rows bottom up, each padded to a multiple of four bytes. An empty
 * bitmap raises EInvalidGraphic.
 */
#include "KitGraph.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Dialogs.h"

// Shared by every ReduceBitmapToColors call; changing it affects all later reductions.
TColorMappingMethod DefaultMappingMethod = cmFrequent;

namespace {

// Component value to the index of the nearest level (the lower level on a tie).
template <size_t N>
std::array<uint8_t, 256> NearestLevels(const std::array<uint8_t, N>& levels) {
    std::array<uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        for (size_t i = 1; i < N; ++i)
            if (std::abs(levels[i] - v) < std::abs(levels[size_t(best)] - v)) best = int(i);
        map[size_t(v)] = uint8_t(best);
    }
    return map;
}

constexpr std::array<uint8_t, 4> Levels4 = {0, 85, 170, 255};
constexpr std::array<uint8_t, 6> Levels6 = {0, 51, 102, 153, 204, 255};
constexpr std::array<uint8_t, 7> Levels7 = {0, 43, 85, 128, 170, 213, 255};
constexpr std::array<uint8_t, 8> Levels8 = {0, 36, 73, 109, 146, 182, 219, 255};

struct TRGB {
    uint8_t R = 0, G = 0, B = 0;
};

// A reduction's result: the table and one index a pixel, rows top down.
struct TReduced {
    std::vector<TRGB> Table;   // 256 entries
    std::vector<uint8_t> Index;
    // Written as biClrImportant; it stays 0 for the most-frequent, triplet and grayscale
    // reductions.
    uint32_t Important = 0;
};

// Values are written low byte first.
void Put16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void PutFileHeader(std::string& s, uint32_t headerSize, uint32_t imageSize) {
    Put16(s, 19778);
    // These writes total 2 + 3 * 4 = 14 bytes, so the file size is 14 + header + image and the
    // pixels start at 14 + header.
    Put32(s, 14 + headerSize + imageSize);
    Put32(s, 0);
    Put32(s, 14 + headerSize);
}

void PutInfoHeader(std::string& s, const TBitmapInfoHeader& h) {
    // These writes total 40 bytes, matching the 40 counted in DIBHeaderSize.
    Put32(s, h.biSize);
    Put32(s, uint32_t(h.biWidth));
    Put32(s, uint32_t(h.biHeight));
    Put16(s, h.biPlanes);
    Put16(s, h.biBitCount);
    Put32(s, h.biCompression);
    Put32(s, h.biSizeImage);
    Put32(s, uint32_t(h.biXPelsPerMeter));
    Put32(s, uint32_t(h.biYPelsPerMeter));
    Put32(s, h.biClrUsed);
    Put32(s, h.biClrImportant);
}

// ------------------------------------------------------------------------- most frequent colours

constexpr int HashSlots = 5191;
constexpr int MaxEntries = 2049;
constexpr uint16_t EmptySlot = 0xFFFF;

struct TFreqEntry {
    TRGB Color;
    uint32_t Count = 0;
    uint8_t Index = 0;
};

// Colour (1,2,3) hashes to 3 * 5 * 4 = 60. The product stays below 510^3, which fits an int.
int HashOf(TRGB c) { return int(((c.R + c.G) * (c.G + c.B) * (c.B + c.R)) % HashSlots); }

// Narrows the mask of the channel the rule picks: as a byte, 255 becomes 254, 252, ...
void NarrowMasks(uint8_t& r, uint8_t& g, uint8_t& b) {
    // Starting from all 255: r <= b narrows blue to 254; then r > b narrows red; then r < g
    // narrows green, and the cycle repeats.
    if (r < g) g = uint8_t(g << 1);
    else if (r <= b) b = uint8_t(b << 1);
    else r = uint8_t(r << 1);
}

// Counts distinct masked colours. When the entry table fills, the masks lose a low bit and
// counting restarts, so nearby colours merge until all fit. The n most frequent colours become the
// table, fewer if fewer exist, with grey filling the rest. Every other colour is mapped to the
// nearest chosen entry by squared RGB distance.
TReduced MostFrequent(const TBitmap& src, int n) {
    const int w = src.Width(), h = src.Height();
    uint8_t mr = 255, mg = 255, mb = 255;
    std::vector<uint16_t> hashSlots(HashSlots);
    std::vector<TFreqEntry> entries;
    entries.reserve(MaxEntries);
    // Linear probing from HashOf. It returns -1 for a colour not found when add is false, and -2
    // when adding would exceed MaxEntries. EmptySlot cannot be a real index because entries stop
    // at MaxEntries.
    auto find = [&](TRGB c, bool add) -> int {
        int slot = HashOf(c);
        for (;;) {
            const uint16_t e = hashSlots[size_t(slot)];
            if (e == EmptySlot) {
                if (!add) return -1;
                if (int(entries.size()) == MaxEntries) return -2;
                hashSlots[size_t(slot)] = uint16_t(entries.size());
                entries.push_back({c, 0, 0});
                return int(entries.size()) - 1;
            }
            const TRGB& k = entries[e].Color;
            if (k.R == c.R && k.G == c.G && k.B == c.B) return e;
            if (++slot == HashSlots) slot = 0;
        }
    };
    // Scanline bytes are read as blue, green, red.
    auto masked = [&](const uint8_t* p) { return TRGB{uint8_t(p[2] & mr), uint8_t(p[1] & mg), uint8_t(p[0] & mb)}; };
    for (bool full = true; full;) {
        full = false;
        std::fill(hashSlots.begin(), hashSlots.end(), EmptySlot);
        entries.clear();
        // The !full test stops the remaining rows once a break has abandoned this pass.
        for (int y = 0; y < h && !full; ++y) {
            const uint8_t* row = src.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                const int e = find(masked(row + x * 3), true);
                if (e == -2) {
                    full = true;
                    NarrowMasks(mr, mg, mb);
                    break;
                }
                ++entries[size_t(e)].Count;
            }
        }
    }
    TReduced out;
    out.Table.assign(256, TRGB{});
    std::vector<bool> chosen(entries.size(), false);
    int made = 0;
    for (; made < n && made < int(entries.size()); ++made) {
        size_t best = 0;
        bool any = false;
        for (size_t i = 0; i < entries.size(); ++i)
            if (!chosen[i] && (!any || entries[i].Count > entries[best].Count)) best = i, any = true;
        chosen[best] = true;
        entries[best].Index = uint8_t(made);
        entries[best].Count = 0;
        out.Table[size_t(made)] = entries[best].Color;
    }
    for (int i = made; i < n; ++i) out.Table[size_t(i)] = {128, 128, 128};
    for (size_t i = 0; i < entries.size(); ++i) {
        if (chosen[i]) continue;
        const TRGB c = entries[i].Color;
        int best = 0, bestDist = INT32_MAX;
        for (int t = 0; t < n; ++t) {
            const int dr = c.R - out.Table[size_t(t)].R, dg = c.G - out.Table[size_t(t)].G,
                      db = c.B - out.Table[size_t(t)].B;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) bestDist = d, best = t;
        }
        entries[i].Index = uint8_t(best);
    }
    out.Index.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < w; ++x)
            out.Index[size_t(y) * size_t(w) + size_t(x)] = entries[size_t(find(masked(row + x * 3), false))].Index;
    }
    return out;
}

// ------------------------------------------------------------------------------------ median cut

struct TCell {
    // Each value is 0 to 15, the top four bits of a channel.
    uint8_t C[3] = {0, 0, 0};   // red, green, blue, 4 bits each
    uint32_t Count = 0;
    uint8_t Index = 0;
};

struct TBox {
    // Lower and Extent are in 0 to 255 units; Weight is the number of pixels in the box's cells.
    int Lower[3] = {0, 0, 0};
    int Extent[3] = {255, 255, 255};
    uint64_t Weight = 0;
    std::vector<uint16_t> Cells;
};

// Quicksort around the middle element, insertion sort below 8 cells.
void SortCells(uint16_t* a, int n, const std::vector<TCell>& cells, int axis) {
    auto key = [&](uint16_t c) { return cells[c].C[axis]; };
    while (n >= 8) {
        const uint8_t pivot = key(a[n / 2]);
        int i = 0, j = n - 1;
        while (i <= j) {
            while (key(a[i]) < pivot) ++i;
            while (key(a[j]) > pivot) --j;
            if (i <= j) std::swap(a[i++], a[j--]);
        }
        if (j + 1 < n - i) {
            SortCells(a, j + 1, cells, axis);
            a += i;
            n -= i;
        } else {
            SortCells(a + i, n - i, cells, axis);
            n = j + 1;
        }
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && key(a[j - 1]) > key(a[j]); --j) std::swap(a[j - 1], a[j]);
}

TReduced MedianCut(const TBitmap& src, int k) {
    const int w = src.Width(), h = src.Height();
    std::vector<TCell> cells(4096);
    for (int i = 0; i < 4096; ++i) {
        cells[size_t(i)].C[0] = uint8_t(i >> 8);
        cells[size_t(i)].C[1] = uint8_t((i >> 4) & 15);
        cells[size_t(i)].C[2] = uint8_t(i & 15);
    }
    std::vector<uint16_t> pixelCell(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * 3;
            // Pixel bytes B=0x12, G=0x34, R=0x56 give cell 5 * 256 + 3 * 16 + 1 = 1329.
            const uint16_t c = uint16_t((p[2] / 16) * 256 + (p[1] / 16) * 16 + p[0] / 16);
            pixelCell[size_t(y) * size_t(w) + size_t(x)] = c;
            ++cells[c].Count;
        }
    }
    std::vector<TBox> boxes(1);
    boxes[0].Weight = uint64_t(w) * uint64_t(h);
    for (int i = 0; i < 4096; ++i)
        if (cells[size_t(i)].Count) boxes[0].Cells.push_back(uint16_t(i));
    // Each round splits the box with the largest extent on any axis among boxes of at least two
    // cells. It stops at k boxes or when no box can be split.
    while (int(boxes.size()) < k) {
        int pick = -1, axis = 0, extent = -1;
        for (size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].Cells.size() < 2) continue;
            for (int a = 0; a < 3; ++a)
                if (boxes[b].Extent[a] > extent) extent = boxes[b].Extent[a], pick = int(b), axis = a;
        }
        if (pick < 0) break;
        TBox& box = boxes[size_t(pick)];
        const int n = int(box.Cells.size());
        SortCells(box.Cells.data(), n, cells, axis);
        const uint64_t half = box.Weight / 2;
        uint64_t running = cells[box.Cells[0]].Count;
        int split = 1;
        // The split gives the first box at least one cell and as many more as keep its weight at
        // or below half. With counts 5, 3, 4 (half 6), the 3 would make 8, so split stays 1 and
        // the boxes weigh 5 and 7.
        while (split < n - 1 && running + cells[box.Cells[size_t(split)]].Count <= half)
            running += cells[box.Cells[size_t(split++)]].Count;
        TBox second;
        std::copy(box.Lower, box.Lower + 3, second.Lower);
        std::copy(box.Extent, box.Extent + 3, second.Extent);
        // The bounds are recomputed along the axis from the boundary cells' 4-bit values times 16.
        const int upper = box.Lower[axis] + box.Extent[axis];
        second.Lower[axis] = 16 * cells[box.Cells[size_t(split)]].C[axis];
        second.Extent[axis] = upper - second.Lower[axis];
        second.Cells.assign(box.Cells.begin() + split, box.Cells.end());
        second.Weight = box.Weight - running;
        box.Cells.resize(size_t(split));
        box.Extent[axis] = 16 * cells[box.Cells.back()].C[axis] - box.Lower[axis];
        box.Weight = running;
        boxes.push_back(std::move(second));
    }
    TReduced out;
    out.Table.assign(256, TRGB{});
    for (size_t b = 0; b < boxes.size(); ++b) {
        const TBox& box = boxes[b];
        if (box.Cells.empty()) continue;
        uint32_t sum[3] = {0, 0, 0};
        for (uint16_t c : box.Cells) {
            cells[c].Index = uint8_t(b);
            for (int a = 0; a < 3; ++a) sum[a] += cells[c].C[a];
        }
        const uint32_t count = uint32_t(box.Cells.size());
        TRGB& e = out.Table[b];
        // Each entry is the mean cell value times 16, rounded up by 15/count: one cell of value 5
        // gives (80 + 15) / 1 = 95. The box number is the table index.
        e = {uint8_t((16 * sum[0] + 15) / count), uint8_t((16 * sum[1] + 15) / count),
             uint8_t((16 * sum[2] + 15) / count)};
        // Entries with every channel at 16 or below become pure black.
        if (e.R <= 16 && e.G <= 16 && e.B <= 16) e = {};
    }
    out.Index.resize(pixelCell.size());
    for (size_t i = 0; i < pixelCell.size(); ++i) out.Index[i] = cells[pixelCell[i]].Index;
    out.Important = uint32_t(boxes.size());
    return out;
}

// ---------------------------------------------------------------------------- the fixed methods

template <class F>
TReduced PerPixel(const TBitmap& src, F f) {
    TReduced out;
    out.Table.assign(256, TRGB{});
    out.Index.resize(size_t(src.Width()) * size_t(src.Height()));
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* row = src.ScanLine(y);
        for (int x = 0; x < src.Width(); ++x) {
            const uint8_t* p = row + x * 3;
            // f receives the position and the channels as red, green, blue, taken from bytes 2, 1,
            // 0.
            out.Index[size_t(y) * size_t(src.Width()) + size_t(x)] = f(x, y, p[2], p[1], p[0]);
        }
    }
    return out;
}

// A fixed palette of every combination of the levels, red outermost; each pixel takes the
// nearest level per channel.
template <size_t NR, size_t NG, size_t NB>
TReduced LevelCube(const TBitmap& src, const std::array<uint8_t, NR>& red, const std::array<uint8_t, NG>& green,
                   const std::array<uint8_t, NB>& blue) {
    const auto mr = NearestLevels(red), mg = NearestLevels(green), mb = NearestLevels(blue);
    // The index is (r * NG + g) * NB + b: 7 * 8 * 4 = 224 entries for 784 and 6^3 = 216 for 666,
    // both fitting a byte.
    TReduced out = PerPixel(src, [&](int, int, int r, int g, int b) { return uint8_t((mr[size_t(r)] * NG + mg[size_t(g)]) * NB + mb[size_t(b)]); });
    for (size_t r = 0; r < NR; ++r)
        for (size_t g = 0; g < NG; ++g)
            for (size_t b = 0; b < NB; ++b) out.Table[(r * NG + g) * NB + b] = {red[r], green[g], blue[b]};
    out.Important = uint32_t(NR * NG * NB);
    return out;
}

TReduced Reduce(const TBitmap& src, TColorMappingMethod method, int colours) {
    TReduced out;
    switch (method) {
    case cmFrequent: return MostFrequent(src, colours);
    // The colours argument is not used here; median cut always aims for 256 boxes.
    case cmMedianCut: return MedianCut(src, 256);
    case cmLevels784: return LevelCube(src, Levels7, Levels8, Levels4);
    case cmLevels666: return LevelCube(src, Levels6, Levels6, Levels6);
    case cmTriplets: {
        // The row counts from the bottom, as the rows lie in the image.
        const int h = src.Height();
        out = PerPixel(src, [&](int x, int y, int r, int g, int b) {
            // Each pixel keeps one channel at 6-bit precision, chosen by the diagonal. With a
            // height of 10, the bottom row y = 9 uses x % 3. Entries 0 to 63 are reds, 64 to 127
            // greens, 128 to 191 blues, and the rest black.
            switch ((h - 1 - y + x) % 3) {
            case 0: return uint8_t(r / 4);
            case 1: return uint8_t(64 + g / 4);
            default: return uint8_t(128 + b / 4);
            }
        });
        for (int i = 0; i < 64; ++i) {
            out.Table[size_t(i)] = {uint8_t(4 * i), 0, 0};
            out.Table[size_t(64 + i)] = {0, uint8_t(4 * i), 0};
            out.Table[size_t(128 + i)] = {0, 0, uint8_t(4 * i)};
        }
        return out;
    }
    case cmGrayscale:
        // The weights sum to 256, so white gives exactly 255.
        out = PerPixel(src, [](int, int, int r, int g, int b) { return uint8_t((77 * r + 150 * g + 29 * b) / 256); });
        for (int i = 0; i < 256; ++i) out.Table[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        return out;
    }
    // A method none of the cases matches yields an empty table and no indices.
    return out;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::string& bytes) {
    auto s = std::make_unique<TMemoryStream>(bytes);
    // Rewound so a reader starts at the first byte.
    s->SetPosition(0);
    return s;
}

}  // namespace

void RaiseInvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

int DIBHeaderSize(int bits, uint32_t compression) {
    // 8 bits gives 40 + 1024 = 1064 bytes, 4 bits gives 104 and 24 bits gives 40; compression 3
    // adds 12 bytes.
    if (bits < 9) return 40 + 4 * (1 << bits);
    return 40 + (compression == 3 ? 12 : 0);
}

int DIBRowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

void GetDIBHeader(const TBitmap& bitmap, TBitmapInfoHeader& header, TPixelFormat format) {
    if (bitmap.Empty()) RaiseInvalidBitmap();
    header = TBitmapInfoHeader{};
    header.biWidth = bitmap.Width();
    header.biHeight = bitmap.Height();
    header.biBitCount = uint16_t(BitsOfPixelFormat(format));
    // A 10x10 24-bit bitmap has rows of 32 bytes, so biSizeImage is 320. The other fields keep the
    // TBitmapInfoHeader defaults.
    header.biSizeImage = uint32_t(DIBRowBytes(header.biWidth, header.biBitCount)) * uint32_t(std::abs(header.biHeight));
}

void GetDIBSizes(const TBitmap& bitmap, int& headerSize, int& imageSize, TPixelFormat format) {
    TBitmapInfoHeader h;
    GetDIBHeader(bitmap, h, format);
    headerSize = DIBHeaderSize(h.biBitCount, h.biCompression);
    imageSize = int(h.biSizeImage);
}

bool GetDIBBits(const TBitmap& bitmap, const std::vector<TColor>* palette, TBitmapInfoHeader& header,
                TPixelFormat format, std::string& bits) {
    // An empty bitmap returns false here, whereas GetDIBHeader and the callers throw. The output
    // is appended to bits, not replaced.
    if (bitmap.Empty()) return false;
    GetDIBHeader(bitmap, header, format);
    TBitmap converted = bitmap;
    const int b = BitsOfPixelFormat(format);
    if (b <= 8) {
        // The target table: the palette when it fits, else the format's standard one.
        const bool fits = palette && bitmap.PixelFormat() <= pf8bit && palette->size() <= (size_t(1) << b);
        if (bitmap.PixelFormat() != format) {
            // A palettised source is first expanded to 24 bits, so the target picks its indices
            // from direct colours.
            if (bitmap.PixelFormat() <= pf8bit) {
                converted = TBitmap(bitmap.Width(), bitmap.Height(), pf24bit);
                for (int y = 0; y < bitmap.Height(); ++y)
                    for (int x = 0; x < bitmap.Width(); ++x) converted.SetPixel(x, y, bitmap.Pixel(x, y));
            }
            TBitmap target(bitmap.Width(), bitmap.Height(), format);
            target.SetPalette(fits ? *palette : TBitmap::DefaultPalette(format));
            for (int y = 0; y < bitmap.Height(); ++y)
                for (int x = 0; x < bitmap.Width(); ++x) target.SetPixel(x, y, converted.Pixel(x, y));
            converted = std::move(target);
        } else if (palette && fits) {
            converted.SetPalette(*palette);
        }
        const std::vector<TColor>& table = converted.Palette();
        for (int i = 0; i < (1 << b); ++i) {
            const TColor c = i < int(table.size()) ? table[size_t(i)] : clBlack;
            // Table entries are written blue, green, red, then a zero byte, always 2^b of them,
            // with black past the end of the palette.
            bits += {char(GetBValue(c)), char(GetGValue(c)), char(GetRValue(c)), 0};
        }
    } else {
        converted.SetPixelFormat(format);
    }
    const size_t stride = size_t(DIBRowBytes(bitmap.Width(), b));
    // DIB rows are stored bottom up, each taking a full stride from the scanline.
    for (int y = bitmap.Height() - 1; y >= 0; --y)
        bits.append(reinterpret_cast<const char*>(converted.ScanLine(y)), stride);
    return true;
}

std::string BitmapToDIBBlock(const TBitmap& bitmap, TPixelFormat format) {
    if (bitmap.Empty()) RaiseInvalidBitmap();
    TBitmapInfoHeader h;
    std::string bits;
    // The bitmap's own palette is offered; GetDIBBits uses it only when it fits the target format.
    GetDIBBits(bitmap, &bitmap.Palette(), h, format, bits);
    std::string s;
    PutFileHeader(s, uint32_t(DIBHeaderSize(h.biBitCount, h.biCompression)), h.biSizeImage);
    PutInfoHeader(s, h);
    s += bits;
    return s;
}

std::unique_ptr<TMemoryStream> ReduceBitmapToStream(const TBitmap& bitmap, TPixelFormat format,
                                                    TColorMappingMethod method) {
    if (bitmap.Empty()) RaiseInvalidBitmap();
    // When the format already matches, the bitmap is saved as it is, unless grayscale is asked
    // for, which must still change the pixels.
    if (format == bitmap.PixelFormat() && method != cmGrayscale) {
        auto s = std::make_unique<TMemoryStream>();
        bitmap.SaveToStream(*s);
        s->SetPosition(0);
        return s;
    }
    // 1-bit and 4-bit targets skip Reduce and ignore the mapping method.
    if (format == pf1bit || format == pf4bit) return StreamOf(BitmapToDIBBlock(bitmap, format));
    if (format != pf8bit && format != pf24bit) {
        MessageDlg("Function not yet implemented", mtInformation, mbOK);
        Abort();
    }
    TBitmap src = bitmap;
    if (src.PixelFormat() != pf24bit) {
        TBitmap c(bitmap.Width(), bitmap.Height(), pf24bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) c.SetPixel(x, y, bitmap.Pixel(x, y));
        src = std::move(c);
    }
    const TReduced r = Reduce(src, method, 256);
    TBitmapInfoHeader h;
    GetDIBHeader(bitmap, h, format);
    h.biClrImportant = r.Important;
    const int w = bitmap.Width(), ht = bitmap.Height();
    std::string s;
    // 8 bits gives 1064 header bytes, matching the 256 table entries written below; 24 bits gives
    // 40 and no table.
    const uint32_t headerSize = uint32_t(DIBHeaderSize(h.biBitCount));
    PutFileHeader(s, headerSize, h.biSizeImage);
    PutInfoHeader(s, h);
    const size_t stride = size_t(DIBRowBytes(w, h.biBitCount));
    if (format == pf8bit) {
        for (const TRGB& c : r.Table) s += {char(c.B), char(c.G), char(c.R), 0};
        for (int y = ht - 1; y >= 0; --y) {
            const size_t at = s.size();
            s.append(reinterpret_cast<const char*>(&r.Index[size_t(y) * size_t(w)]), size_t(w));
            // Rows are padded with zeros to the stride: 5 pixels at 8 bits take 8 bytes, so 3 zero
            // bytes are added.
            s.resize(at + stride, 0);
        }
    } else {
        // 24-bit output writes each pixel as its table colour, so the reduction shows even though
        // no table is stored.
        for (int y = ht - 1; y >= 0; --y) {
            const size_t at = s.size();
            for (int x = 0; x < w; ++x) {
                const TRGB& c = r.Table[r.Index[size_t(y) * size_t(w) + size_t(x)]];
                s += {char(c.B), char(c.G), char(c.R)};
            }
            s.resize(at + stride, 0);
        }
    }
    return StreamOf(s);
}

std::unique_ptr<TMemoryStream> ReduceBitmapToColors(const TBitmap& bitmap, int colors) {
    // 2 colours give 1-bit, 16 give 4-bit, 17 to 256 give 8-bit, and anything larger gives 24-bit.
    const TPixelFormat f = colors <= 2 ? pf1bit : colors <= 16 ? pf4bit : colors <= 256 ? pf8bit : pf24bit;
    return ReduceBitmapToStream(bitmap, f, DefaultMappingMethod);
}
