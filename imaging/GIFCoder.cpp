#include "GIFCoder.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace gifblocks {

// ---- dictionary ----

void THashTable::Insert(uint32_t key, int code) {
    int slot = int(((key >> 4) ^ key) % Size);
    const int disp = slot == 0 ? 1 : Size - slot;
    while (FSlots[size_t(slot)] != 0xFFFFFFFFu) {
        slot -= disp;
        if (slot < 0) slot += Size;
    }
    FSlots[size_t(slot)] = key << 12 | uint32_t(code);
}

int THashTable::Lookup(uint32_t key) const {
    int slot = int(((key >> 4) ^ key) % Size);
    const int disp = slot == 0 ? 1 : Size - slot;
    for (;;) {
        const uint32_t e = FSlots[size_t(slot)];
        if (e == 0xFFFFFFFFu) return -1;
        if ((e >> 12) == key) return int(e & 0xFFF);
        slot -= disp;
        if (slot < 0) slot += Size;
    }
}

// ---- rows in file order ----

namespace {
// Hands out the rows of a picture in file order: top down, or the four interlace passes.
class TRowOrder {
public:
    TRowOrder(int height, bool interlaced) : FHeight(height), FInterlaced(interlaced), FRow(interlaced ? -1 : 0) {}
    // The next row, or -1 when every row has come.
    int Next() {
        if (!FInterlaced) return FRow < FHeight ? FRow++ : -1;
        static constexpr int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        while (FPass < 4) {
            if (FRow < 0) FRow = start[FPass];
            else FRow += step[FPass];
            if (FRow < FHeight) return FRow;
            ++FPass;
            FRow = -1;
        }
        return -1;
    }

private:
    int FHeight;
    bool FInterlaced;
    int FRow;
    int FPass = 0;
};

uint8_t ReadByte(TStream& s, bool& ok) {
    uint8_t b = 0;
    ok = s.Read(&b, 1) == 1;
    return b;
}
}  // namespace

// ---- decoder ----

namespace {
// Reads codes least significant bit first from the data sub-blocks.
class TCodeReader {
public:
    TCodeReader(TStream& s, TGIFImage* image) : FStream(s), FImage(image) {}

    // The next code of width bits; false at the end of the data.
    bool Read(int width, int& code) {
        while (FBits < width) {
            if (FPos == FLen && !Refill()) {
                if (FBits == 0 && FSawTerminator) Warn("Decoder bit buffer under-run");
                return false;
            }
            FAcc |= uint32_t(FBlock[FPos++]) << FBits;
            FBits += 8;
        }
        code = int(FAcc & ((1u << width) - 1));
        FAcc >>= width;
        FBits -= width;
        return true;
    }

    // Skips what is left of the data up to and including the zero-length block.
    void SkipRest() {
        while (!FEnded) Refill();
    }

private:
    bool Refill() {
        if (FEnded) return false;
        bool ok;
        const uint8_t len = ReadByte(FStream, ok);
        if (!ok) {
            FEnded = true;
            return false;
        }
        if (len == 0) {
            FEnded = FSawTerminator = true;
            return false;
        }
        FLen = int(FStream.Read(FBlock, len));
        FPos = 0;
        if (FLen < len) {
            Warn("Premature end of data");
            FEnded = true;
            return FLen > 0;
        }
        return true;
    }
    void Warn(const char* msg) {
        if (FImage) FImage->Warning(1, msg);
    }

    TStream& FStream;
    TGIFImage* FImage;
    uint8_t FBlock[255];
    int FLen = 0, FPos = 0;
    uint32_t FAcc = 0;
    int FBits = 0;
    bool FEnded = false;
    bool FSawTerminator = false;
};
}  // namespace

void Decode(TGIFSubImage& sub, TStream& stream) {
    // The buffer comes from the file's 16-bit sizes: it is capped before anything is allocated.
    const int64_t pixels = int64_t(sub.Width) * sub.Height;
    if (pixels > MaxPicturePixels) throw GIFException("Invalid GIF data");
    sub.Data.assign(size_t(pixels), 0);
    bool ok;
    const int b = ReadByte(stream, ok);
    if (!ok) throw GIFException("Premature end of data");
    if (b < 1 || b > 11) throw GIFException("Invalid GIF data");

    const int clear = 1 << b, end = clear + 1, first = clear + 2;
    int width = b + 1, limit = 2 * clear, free = first;
    uint16_t prefix[4096];
    uint8_t suffix[4096];
    uint8_t stack[4097];
    auto reset = [&] {
        for (int i = 0; i < 4096; ++i) {
            prefix[i] = 0;
            suffix[i] = i < clear ? uint8_t(i) : 0;
        }
        width = b + 1;
        limit = 2 * clear;
        free = first;
    };
    reset();

    TRowOrder rows(sub.Height, sub.Interlaced());
    const int w = sub.Width;
    int x = 0;
    int y = pixels > 0 ? rows.Next() : -1;
    uint8_t* out = y >= 0 ? sub.Data.data() + size_t(y) * size_t(w) : nullptr;
    auto put = [&](const uint8_t* p, int n) {
        while (n > 0 && y >= 0) {
            // Strings are short: a plain loop beats a library copy here.
            const int k = std::min(n, w - x);
            uint8_t* d = out + x;
            for (int i = 0; i < k; ++i) d[i] = p[i];
            p += k;
            n -= k;
            x += k;
            if (x == w) {
                x = 0;
                y = rows.Next();
                out = y >= 0 ? sub.Data.data() + size_t(y) * size_t(w) : nullptr;
            }
        }
    };

    TCodeReader reader(stream, sub.Image());
    int old = -1;
    uint8_t firstChar = 0;
    int code;
    while (reader.Read(width, code)) {
        if (code == clear) {
            reset();
            old = -1;
            continue;
        }
        if (code == end) {
            reader.SkipRest();
            return;
        }
        if (old < 0) {
            firstChar = suffix[code];
            old = code;
            put(&firstChar, 1);
            continue;
        }
        const int in = code;
        int sp = 4097;
        if (code >= free) {
            stack[--sp] = firstChar;
            code = old;
        }
        // A damaged table may hold cycles: no chain is longer than the table.
        while (code >= first) {
            if (prefix[code] == code || sp <= 1) throw GIFException("Circular decoder table entry");
            stack[--sp] = suffix[code];
            code = prefix[code];
        }
        firstChar = suffix[code];
        stack[--sp] = firstChar;
        if (free < 4096) {
            prefix[free] = uint16_t(old);
            suffix[free] = firstChar;
            ++free;
            if (free >= limit && limit <= 4095) {
                limit *= 2;
                ++width;
            }
        }
        old = in;
        put(stack + sp, 4097 - sp);
    }
}

// ---- encoder ----

namespace {
class TCodeWriter {
public:
    explicit TCodeWriter(TStream& s) : FStream(s) {}
    void Put(int code, int width) {
        FAcc |= uint32_t(code) << FBits;
        FBits += width;
        while (FBits >= 8) {
            FBuf[FLen++] = uint8_t(FAcc);
            FAcc >>= 8;
            FBits -= 8;
            if (FLen == 254) Flush();
        }
    }
    void Finish() {
        if (FBits > 0) {
            FBuf[FLen++] = uint8_t(FAcc);
            FAcc = 0;
            FBits = 0;
        }
        Flush();
        const uint8_t zero = 0;
        FStream.WriteBuffer(&zero, 1);
    }

private:
    void Flush() {
        if (FLen == 0) return;
        uint8_t block[255];
        block[0] = uint8_t(FLen);
        std::memcpy(block + 1, FBuf, size_t(FLen));
        FStream.WriteBuffer(block, FLen + 1);
        FLen = 0;
    }
    TStream& FStream;
    uint8_t FBuf[254];
    int FLen = 0;
    uint32_t FAcc = 0;
    int FBits = 0;
};
}  // namespace

void Encode(const TGIFSubImage& sub, TStream& stream) {
    const int bpp = sub.ColorMap.Count() > 0 ? sub.ColorMap.BitsPerPixel() : sub.Image()->BitsPerPixel();
    const int initBits = std::max(bpp, 2);
    const uint8_t sizeByte = uint8_t(initBits);
    stream.WriteBuffer(&sizeByte, 1);
    const int clear = 1 << initBits, end = clear + 1;
    int width = initBits + 1, maxCode = (1 << width) - 1;
    int next = clear + 2;
    const int mask = clear - 1;
    THashTable table;
    TCodeWriter writer(stream);
    auto output = [&](int code) {
        writer.Put(code, width);
        if (code == clear) {
            width = initBits + 1;
            maxCode = (1 << width) - 1;
        } else if (next > maxCode) {
            ++width;
            maxCode = width >= 12 ? 4096 : (1 << width) - 1;
        }
    };
    output(clear);
    TRowOrder rows(sub.Height, sub.Interlaced());
    const int w = sub.Width;
    int prefix = -1;
    if (!sub.Data.empty() && w > 0)
        for (int y = rows.Next(); y >= 0; y = rows.Next()) {
            const uint8_t* p = sub.Data.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const int c = p[x] & mask;
                if (prefix < 0) {
                    prefix = c;
                    continue;
                }
                const uint32_t key = uint32_t(prefix) << 8 | uint32_t(c);
                const int found = table.Lookup(key);
                if (found >= 0) {
                    prefix = found;
                    continue;
                }
                output(prefix);
                prefix = c;
                if (next < 0xFFF) {
                    table.Insert(key, next++);
                } else {
                    table.Clear();
                    output(clear);
                    next = clear + 2;
                }
            }
        }
    if (prefix >= 0) output(prefix);
    output(end);
    writer.Finish();
}

}  // namespace gifblocks
