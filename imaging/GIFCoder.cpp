#include "GIFCoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <memory>
#include <vector>

namespace gifblocks {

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
struct TSpareBuffer {
    std::unique_ptr<uint8_t[]> Data;
    size_t Capacity = 0;
};

// The image data gathered from its sub-blocks up to and including the zero-length block, read
// least significant bit first, eight bytes at a time while eight are left.
class TCodeReader {
public:
    // expect: the likely size of the data, to size the buffer once for sound files.
    TCodeReader(TStream& s, TGIFImage* image, int64_t expect) : FImage(image) {
        // The frames of an animation reuse one buffer.
        FData = std::move(tlSpare.Data);
        FCapacity = std::exchange(tlSpare.Capacity, 0);
        const int64_t left = std::max<int64_t>(s.Size() - s.Position(), 0);
        if (const size_t want = size_t(std::min(left, expect)) + 256; want > FCapacity) Reserve(want);
        for (;;) {
            bool ok;
            const uint8_t len = ReadByte(s, ok);
            if (!ok) break;
            if (len == 0) {
                FSawTerminator = true;
                break;
            }
            if (FLen + len > FCapacity) Reserve(2 * FCapacity + len);
            const size_t got = size_t(s.Read(FData.get() + FLen, len));
            FLen += got;
            if (got < len) {
                Warn("Premature end of data");
                break;
            }
        }
    }

    // The next code of width bits; false at the end of the data.
    bool Read(int width, int& code) {
        if (FBits < width) {
            if (FPos + 8 <= FLen) {
                uint64_t v;
                std::memcpy(&v, FData.get() + FPos, 8);
                FAcc |= v << FBits;
                FPos += size_t(63 - FBits) >> 3;
                FBits |= 56;
            } else {
                while (FBits < width && FPos < FLen) {
                    FAcc |= uint64_t(FData[FPos++]) << FBits;
                    FBits += 8;
                }
                if (FBits < width) {
                    if (FBits == 0 && FSawTerminator) Warn("Decoder bit buffer under-run");
                    return false;
                }
            }
        }
        code = int(FAcc & ((1u << width) - 1));
        FAcc >>= width;
        FBits -= width;
        return true;
    }

    ~TCodeReader() {
        if (FCapacity <= SpareLimit) {
            tlSpare.Data = std::move(FData);
            tlSpare.Capacity = FCapacity;
        }
    }
    TCodeReader(const TCodeReader&) = delete;
    TCodeReader& operator=(const TCodeReader&) = delete;

private:
    static constexpr size_t SpareLimit = size_t(4) << 20;
    static inline thread_local TSpareBuffer tlSpare;

    void Reserve(size_t capacity) {
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(capacity);
        if (FLen > 0) std::memcpy(grown.get(), FData.get(), FLen);
        FData = std::move(grown);
        FCapacity = capacity;
    }
    void Warn(const char* msg) {
        if (FImage) FImage->Warning(1, msg);
    }

    TGIFImage* FImage;
    std::unique_ptr<uint8_t[]> FData;
    size_t FCapacity = 0, FLen = 0, FPos = 0;
    uint64_t FAcc = 0;
    int FBits = 0;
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
    // Each code's string: its last character, the code of the rest, its length and its first
    // character. length and head are read only while the table is sound.
    uint16_t prefix[4096];
    uint8_t suffix[4096];
    uint16_t length[4096];
    uint8_t head[4096];
    uint8_t stack[4097];
    for (int i = 0; i < 4096; ++i) {
        prefix[i] = 0;
        suffix[i] = i < clear ? uint8_t(i) : 0;
        length[i] = 1;
        head[i] = suffix[i];
    }

    TRowOrder rows(sub.Height, sub.Interlaced());
    const int w = sub.Width;
    int x = 0;
    int y = pixels > 0 ? rows.Next() : -1;
    uint8_t* out = y >= 0 ? sub.Data.data() + size_t(y) * size_t(w) : nullptr;
    auto nextRow = [&] {
        x = 0;
        y = rows.Next();
        out = y >= 0 ? sub.Data.data() + size_t(y) * size_t(w) : nullptr;
    };
    auto put = [&](const uint8_t* p, int n) {
        while (n > 0 && y >= 0) {
            const int k = std::min(n, w - x);
            std::memcpy(out + x, p, size_t(k));
            p += k;
            n -= k;
            x += k;
            if (x == w) nextRow();
        }
    };

    // Sound data takes at most 12 bits a pixel, plus the block lengths.
    TCodeReader reader(stream, sub.Image(), pixels * 3 / 2 + pixels / 128 + 1024);
    int old = -1;
    uint8_t firstChar = 0;
    // Set for good once a code refers past the table: from then on every string is walked
    // with the cycle check.
    bool damaged = false;
    int code;
    while (reader.Read(width, code)) {
        if (code == clear) {
            // A damaged stream may refer to entries not yet made again: they read as 0.
            std::memset(prefix, 0, sizeof prefix);
            std::memset(suffix + clear, 0, size_t(4096 - clear));
            width = b + 1;
            limit = 2 * clear;
            free = first;
            old = -1;
            continue;
        }
        if (code == end) return;
        if (old < 0) {
            firstChar = suffix[code];
            old = code;
            put(&firstChar, 1);
            continue;
        }
        if (code > free || old >= free) damaged = true;
        if (!damaged) {
            // Every prefix is below its code here, so a string is exactly length[] long.
            const bool repeat = code == free;
            const int n = repeat ? length[old] + 1 : length[code];
            const uint8_t fc = repeat ? head[old] : head[code];
            uint8_t* d;
            const bool direct = y >= 0 && x + n <= w;
            d = direct ? out + x : stack;
            int i = n - 1, p = code;
            if (repeat) {
                d[i--] = fc;
                p = old;
            }
            for (; i >= 0; --i) {
                d[i] = suffix[p];
                p = prefix[p];
            }
            if (direct) {
                x += n;
                if (x == w) nextRow();
            } else {
                put(stack, n);
            }
            firstChar = fc;
            if (free < 4096) {
                prefix[free] = uint16_t(old);
                suffix[free] = fc;
                length[free] = uint16_t(length[old] + 1);
                head[free] = head[old];
                ++free;
                if (free >= limit && limit <= 4095) {
                    limit *= 2;
                    ++width;
                }
            }
            old = code;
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
// Packs codes least significant bit first into data sub-blocks of 254 bytes.
class TCodeWriter {
public:
    explicit TCodeWriter(TStream& s) : FStream(s) {}
    void Put(int code, int width) {
        FAcc |= uint64_t(code) << FBits;
        FBits += width;
        if (FBits >= 32) {
            // Four whole bytes; a block that fills up is written as it fills.
            for (int i = 0; i < 4; ++i) {
                FBlock[1 + FLen++] = uint8_t(FAcc);
                FAcc >>= 8;
                if (FLen == 254) Flush();
            }
            FBits -= 32;
        }
    }
    void Finish() {
        while (FBits > 0) {
            FBlock[1 + FLen++] = uint8_t(FAcc);
            FAcc >>= 8;
            FBits = std::max(FBits - 8, 0);
            if (FLen == 254) Flush();
        }
        Flush();
        const uint8_t zero = 0;
        FStream.WriteBuffer(&zero, 1);
    }

private:
    void Flush() {
        if (FLen == 0) return;
        FBlock[0] = uint8_t(FLen);
        FStream.WriteBuffer(FBlock, FLen + 1);
        FLen = 0;
    }
    TStream& FStream;
    uint8_t FBlock[255];   // the length byte, then the data
    int FLen = 0;
    uint64_t FAcc = 0;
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
            int x = 0;
            if (prefix < 0) prefix = p[x++] & mask;
            for (; x < w; ++x) {
                const int c = p[x] & mask;
                const uint32_t key = uint32_t(prefix) << 8 | uint32_t(c);
                const int slot = table.Probe(key);
                if (table.Holds(slot)) {
                    prefix = table.CodeAt(slot);
                    continue;
                }
                output(prefix);
                prefix = c;
                if (next < 0xFFF) {
                    table.Fill(slot, key, next++);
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
