/*
 * Decodes GIF LZW image data into packed pixel rows and encodes such rows back into GIF LZW data.
 * On the read side, TBitReader takes variable-width codes out of the length-prefixed sub-blocks
 * and advances the caller's byte position as it goes. ReadGIFData expands each code through prefix
 * and suffix tables onto a stack, and TPixelWriter places the pixels in the row order that
 * TRowOrder produces. On the write side, TRowOrder and ReadPixel walk the same rows, a hashed
 * string table finds the longest known string, and TBitWriter packs the codes into 255-byte
 * sub-blocks.
 */
#include "GifLzw.h"

#include <algorithm>
#include <vector>

namespace {

const char* const SCodeSize = "GIF code size not in range 2 to 9";
const char* const SCorrupt = "GIF encoded data is corrupt";

// Size of the decoder's prefix and suffix tables and of the encoder's entry pool; every code is an
// index below this.
constexpr int MaxCode = 4096;        // codes are 12 bits at most
// The encoder's open-addressed table has this many slots; the probe index wraps to 0 at this
// value.
constexpr int HashSize = 17777;      // encoder hash hashSlots
// Two codes below 4096, so the clear code written right after assignment still fits the 12-bit
// width.
constexpr int ClearAt = 4094;        // the encoder restarts when it assigns this code

// Rows in the order of the frame: plain top to bottom, or the four interlace passes.
class TRowOrder {
public:
    TRowOrder(int height, bool interlaced) : FHeight(height), FInterlaced(interlaced) {}
    int Row() const { return FRow; }
    // A height of 0 is done at once, so neither the decoder nor the encoder touches any row.
    bool Done() const { return FRow >= FHeight; }
    int Index() const { return FIndex; }   // rows visited so far
    // For height 5 interlaced, the rows come as 0, then 4, 2, 1, 3. Each step that runs past the
    // height moves to the next pass's start row, and the loop also skips passes whose start lies
    // below the last row. After pass 3, FRow is set to FHeight, which makes Done true.
    void Next() {
        ++FIndex;
        if (!FInterlaced) {
            ++FRow;
            return;
        }
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        FRow += step[FPass];
        while (FRow >= FHeight) {
            if (++FPass > 3) {
                FRow = FHeight;
                return;
            }
            FRow = start[FPass];
        }
    }

private:
    int FHeight;
    bool FInterlaced;
    int FRow = 0;
    int FPass = 0;
    int FIndex = 0;
};

// Reads codes least significant bit first across the data sub-blocks.
class TBitReader {
public:
    // pos is held by reference, so every byte consumed here, including the block length bytes,
    // moves the caller's position.
    TBitReader(std::span<const uint8_t> data, size_t& pos) : FData(data), FPos(pos) {}
    // The next code, or -1 when the data (or its sub-blocks) end first.
    int Read(int codeSize) {
        // Bytes are added above the bits left over, least significant first. With codeSize 3 and
        // byte 0xB5, the first code is 5 and five bits stay pending. At most 11 pending bits plus
        // 8 fit the 32-bit accumulator.
        while (FBits < codeSize) {
            int b = NextByte();
            if (b < 0) return -1;
            FAcc |= static_cast<uint32_t>(b) << FBits;
            FBits += 8;
        }
        int code = static_cast<int>(FAcc & ((1u << codeSize) - 1));
        FAcc >>= codeSize;
        FBits -= codeSize;
        return code;
    }
    // Skips what is left of the sub-blocks, through the 0 terminator.
    void SkipRest() {
        // Leaves pos just after the 0 terminator. When the data end first, it leaves pos at the
        // end of the data, and that is also the case when a sub-block is cut short.
        while (!FEnded) {
            if (FBlockLeft > 0) {
                size_t n = std::min<size_t>(FBlockLeft, FData.size() - FPos);
                FPos += n;
                FBlockLeft -= n;
                if (FBlockLeft > 0) FEnded = true;   // the data end inside a sub-block
                continue;
            }
            NextBlock();
        }
    }

private:
    // Reads one length byte. A length of 0 is the terminator, and running out of data is treated
    // the same way.
    void NextBlock() {
        if (FPos >= FData.size()) {
            FEnded = true;
            return;
        }
        FBlockLeft = FData[FPos++];
        if (FBlockLeft == 0) FEnded = true;
    }
    int NextByte() {
        // Moves across block boundaries until a byte is available. Once FEnded is set, no further
        // byte is ever returned.
        while (FBlockLeft == 0) {
            if (FEnded) return -1;
            NextBlock();
            if (FEnded) return -1;
        }
        if (FPos >= FData.size()) {
            FEnded = true;
            return -1;
        }
        --FBlockLeft;
        return FData[FPos++];
    }

    std::span<const uint8_t> FData;
    size_t& FPos;
    size_t FBlockLeft = 0;
    bool FEnded = false;
    uint32_t FAcc = 0;
    int FBits = 0;
};

// Puts decoded values, one column after another, into the current row of a TRowOrder. Values
// arriving after the last row are dropped, so extra codes cannot write past the frame.
class TPixelWriter {
public:
    TPixelWriter(const TGIFGeometry& g, bool interlaced, const TGIFRows& rows)
        : FG(g), FRows(rows), FOrder(g.Height, interlaced) {}
    bool Done() const { return FOrder.Done(); }
    void Put(int v) {
        if (FOrder.Done()) return;
        // RowStride may be negative, as with the bottom-up Dib layout; the address is still row
        // Row() counted from the top.
        uint8_t* row = FRows.FirstRow + FRows.RowStride * FOrder.Row();
        switch (FG.BitsPerPixel) {
        // Column 0 goes to bit 7 of the first byte, and column 9 goes to bit 6 of the second byte.
        // Only the bit for this column changes.
        case 1: {
            uint8_t bit = static_cast<uint8_t>(0x80 >> (FCol & 7));
            row[FCol >> 3] = static_cast<uint8_t>((v & 1) ? (row[FCol >> 3] | bit) : (row[FCol >> 3] & ~bit));
            break;
        }
        case 4:
            if (FCol & 1) row[FCol >> 1] = static_cast<uint8_t>((row[FCol >> 1] & 0xF0) | (v & 0x0F));
            else row[FCol >> 1] = static_cast<uint8_t>((row[FCol >> 1] & 0x0F) | ((v & 0x0F) << 4));
            break;
        default: row[FCol] = static_cast<uint8_t>(v); break;
        }
        // A full row of Width values moves on to the next row in frame order.
        if (++FCol >= FG.Width) {
            FCol = 0;
            FOrder.Next();
        }
    }

private:
    const TGIFGeometry& FG;
    const TGIFRows& FRows;
    TRowOrder FOrder;
    int FCol = 0;
};

void CheckGeometry(const TGIFGeometry& g, const TGIFRows& rows) {
    if (g.BitsPerPixel != 1 && g.BitsPerPixel != 4 && g.BitsPerPixel != 8)
        throw EInvalidGraphicOperation("Wrong number of colors; must be a power of 2");
    // A zero-sized frame may come with no rows, because the decoder and encoder loops then never
    // address a row.
    if (g.Width < 0 || g.Height < 0 || (g.Width > 0 && g.Height > 0 && !rows.FirstRow))
        throw EInvalidGraphicOperation("GIF image encoding error");
}

// Example: part 50 of 200 gives 25. A whole of 0 counts as finished, and the result never exceeds
// 100.
uint8_t Percent(size_t part, size_t whole) {
    return static_cast<uint8_t>(whole == 0 ? 100 : std::min<size_t>(100, part * 100 / whole));
}

}  // namespace

int64_t GIFPixelBudget(size_t fileBytes) {
    // Example: for 300 bytes, 300 * 8 / 3 + 1 = 801 codes of at least 3 bits, times 4096 pixels,
    // gives 3,280,896. The size is capped at 2^32 first.
    const int64_t codes = static_cast<int64_t>(std::min<size_t>(fileBytes, size_t(1) << 32)) * 8 / 3 + 1;
    return std::clamp<int64_t>(codes * MaxCode, int64_t(1) << 20, MaxPicturePixels);
}

TGIFRows TGIFRows::Dib(uint8_t* bits, const TGIFGeometry& g) {
    // Rows are padded to 4 bytes. Width 10 at 4 bits: (40 + 31) / 32 * 4 = 8 bytes.
    ptrdiff_t len = ((static_cast<ptrdiff_t>(g.Width) * g.BitsPerPixel + 31) / 32) * 4;
    // Row 0 from the top is the last stored row, and the negative stride climbs towards the start
    // of the buffer.
    return TGIFRows{bits + len * (g.Height > 0 ? g.Height - 1 : 0), -len};
}

TGIFRows TGIFRows::Of(TBitmap& bitmap) {
    // An empty bitmap gives a null FirstRow, which CheckGeometry accepts only for a zero-sized
    // frame.
    if (bitmap.Empty()) return TGIFRows{};
    return TGIFRows{bitmap.ScanLine(0), bitmap.RowBytes()};
}

void ReadGIFData(std::span<const uint8_t> data, size_t& pos, const TGIFGeometry& g, bool interlaced,
                 const TGIFRows& rows, const TProgressEvent& progress, bool tolerateCorrupt, bool& corrupt) {
    CheckGeometry(g, rows);
    if (pos >= data.size()) throw EReadError("Stream read error");
    if (progress) progress(nullptr, psStarting, 0, {});
    int minCode = data[pos++];
    // When tolerant, an out-of-range size is clamped to the nearer bound, and the corrupt flag
    // then stops decoding at the first data code.
    if (minCode < 2 || minCode > 9) {
        if (!tolerateCorrupt) throw EInvalidGraphicOperation(SCodeSize);
        corrupt = true;
        minCode = minCode < 2 ? 2 : 9;
    }
    // Example: with minCode 8, the clear code is 256, the end code is 257, codes start 9 bits
    // wide, and the first free code is 258.
    const int clear = 1 << minCode, end = clear + 1;
    // ColorBits 4 gives mask 15. Values are masked so that an out-of-table index never reaches the
    // rows.
    const int pixelMask = (1 << std::clamp(g.ColorBits, 1, 8)) - 1;
    int codeSize = minCode + 1, limit = 1 << codeSize, freeCode = clear + 2;
    bool tableFull = false;
    // The stack has one slot more than MaxCode. The chain loop may push MaxCode entries, and the
    // first character is pushed after it.
    std::vector<uint16_t> prefix(MaxCode, 0), suffix(MaxCode, 0), stack(MaxCode + 1, 0);
    TBitReader bits(data, pos);
    TPixelWriter out(g, interlaced, rows);
    bool afterClear = true;   // data without a leading clear code starts as after one
    int oldCode = 0, firstChar = 0;

    // Stops when the frame is filled, even if codes remain. Those codes are then passed over by
    // SkipRest.
    while (g.Width > 0 && !out.Done()) {
        int code = bits.Read(codeSize);
        // A missing code and the end code both end decoding, and the pixels not reached keep their
        // earlier contents.
        if (code < 0 || code == end) break;
        if (code == clear) {
            codeSize = minCode + 1;
            limit = 1 << codeSize;
            freeCode = clear + 2;
            tableFull = false;
            afterClear = true;
            continue;
        }
        // corrupt is only set, never cleared here, so a value already true on entry also ends
        // decoding at the first data code.
        if (corrupt) break;
        // The first code after a clear is output as one pixel and adds no entry. A non-literal
        // code is reduced to its masked value.
        if (afterClear) {
            firstChar = code & pixelMask;
            oldCode = code < clear ? code : firstChar;
            out.Put(firstChar);
            afterClear = false;
        } else {
            const int inCode = code;
            int sp = 0;
            // A code not yet in the table stands for the previous string plus that string's first
            // character. The character is pushed first, because the stack is emptied in reverse.
            if (code >= freeCode) {
                stack[sp++] = static_cast<uint16_t>(firstChar);
                code = oldCode;
            }
            // Walks the chain from the last character back to a literal. The stack limit bounds a
            // chain that loops on itself.
            while (code >= clear) {
                if (sp >= MaxCode) {
                    if (!tolerateCorrupt) throw EInvalidGraphicOperation(SCorrupt);
                    corrupt = true;
                    break;
                }
                stack[sp++] = suffix[code];
                code = prefix[code];
            }
            if (corrupt) break;
            // This is the literal at the head of the string. It becomes the suffix of the new
            // entry and the first character of the next code's string.
            firstChar = code & pixelMask;
            stack[sp++] = static_cast<uint16_t>(firstChar);
            while (sp > 0) out.Put(stack[--sp]);
            // New entry: previous string plus this string's first character. With minCode 2,
            // entries 6 and 7 fill the 3-bit range, freeCode reaches 8, and codes widen to 4 bits.
            if (!tableFull) {
                prefix[freeCode] = static_cast<uint16_t>(oldCode);
                suffix[freeCode] = static_cast<uint16_t>(firstChar);
                if (++freeCode >= limit) {
                    // At 12 bits no entry is added until the next clear code, and freeCode stays
                    // at 4096.
                    if (codeSize >= 12) tableFull = true;
                    else {
                        ++codeSize;
                        limit <<= 1;
                    }
                }
            }
            // The code just read becomes the prefix of the next entry when it lies below the next
            // free code.
            oldCode = inCode < freeCode ? inCode : oldCode;
        }
        // The percentage is pos over the whole span, so it includes any bytes before the image
        // data.
        if (progress) progress(nullptr, psRunning, Percent(pos, data.size()), {});
    }
    // Runs in every case, so pos ends past the terminator even after an early break or an
    // exception-free corrupt stop.
    bits.SkipRest();
    if (progress) progress(nullptr, psEnding, 100, {});
}

void ReadGIFData(TStream& stream, const TGIFGeometry& g, bool interlaced, const TGIFRows& rows,
                 const TProgressEvent& progress, bool tolerateCorrupt, bool& corrupt) {
    int64_t start = stream.Position();
    // Everything from the current position to the end is read into memory, and the decoder works
    // on that copy.
    std::string rest = stream.ReadString(stream.Size() - start);
    size_t pos = 0;
    ReadGIFData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()), pos, g,
                interlaced, rows, progress, tolerateCorrupt, corrupt);
    // The stream is moved back so that it sits just after the bytes the decoder consumed.
    stream.SetPosition(start + static_cast<int64_t>(pos));
}

namespace {

// Writes codes least significant bit first in sub-blocks of 255 bytes.
class TBitWriter {
public:
    explicit TBitWriter(std::string& out) : FOut(out) {}
    // Code bits are placed above the pending bits, least significant first. Each complete byte
    // goes into the block, and a full block of 255 is written out at once.
    void Write(int code, int codeSize) {
        FAcc |= static_cast<uint32_t>(code) << FBits;
        FBits += codeSize;
        while (FBits >= 8) {
            FBlock[FLen++] = static_cast<char>(FAcc & 0xFF);
            FAcc >>= 8;
            FBits -= 8;
            if (FLen == 255) FlushBlock();
        }
    }
    // Pads the last partial byte with zero bits, writes the final block and the 0 terminator. It
    // has to come after the last Write.
    void Finish() {
        if (FBits > 0) {
            FBlock[FLen++] = static_cast<char>(FAcc & 0xFF);
            FBits = 0;
            FAcc = 0;
        }
        if (FLen > 0) FlushBlock();
        FOut.push_back('\0');
    }

private:
    // A block is its length byte followed by that many data bytes.
    void FlushBlock() {
        FOut.push_back(static_cast<char>(FLen));
        FOut.append(FBlock, static_cast<size_t>(FLen));
        FLen = 0;
    }
    std::string& FOut;
    char FBlock[255];
    int FLen = 0;
    uint32_t FAcc = 0;
    int FBits = 0;
};

// Reads the same packing that TPixelWriter writes.
int ReadPixel(const uint8_t* row, int col, int bpp) {
    switch (bpp) {
    case 1: return (row[col >> 3] >> (7 - (col & 7))) & 1;
    case 4: return (col & 1) ? (row[col >> 1] & 0x0F) : (row[col >> 1] >> 4);
    default: return row[col];
    }
}

// Code is the entry's own index in pool. The hash table stores that index, and a match continues
// the string with it.
struct TEntry {
    uint16_t Prefix;
    uint16_t Code;
    uint8_t Suffix;
};

}  // namespace

void WriteGIFData(std::string& out, const TGIFGeometry& g, bool interlaced, const TGIFRows& rows,
                  const TProgressEvent& progress) {
    CheckGeometry(g, rows);
    if (progress) progress(nullptr, psStarting, 0, {});
    int initSize = g.BitsPerPixel + 1;
    // 1 bit per pixel would give a minimum code size of 1. It is raised to 2, so the size byte is
    // 2, 4 or 8 and the clear code is 4, 16 or 256.
    if (initSize == 2) initSize = 3;
    out.push_back(static_cast<char>(initSize - 1));
    const int clear = 1 << (initSize - 1), end = clear + 1;
    int codeSize = initSize, limit = 1 << codeSize, nextCode = clear + 2;
    std::vector<int16_t> hashSlots(HashSize, -1);   // an index into pool, or -1
    std::vector<TEntry> pool(MaxCode);
    TBitWriter bits(out);
    // The data open with a clear code at the starting width.
    bits.Write(clear, codeSize);

    // prefix is the code of the longest string matched so far, length is its pixel count and hash
    // is its running hash. haveString is false only before the first pixel and after a reset.
    bool haveString = false;
    int prefix = 0;
    uint32_t length = 0, hash = 0;
    TRowOrder order(g.Height, interlaced);
    for (; g.Width > 0 && !order.Done(); order.Next()) {
        const uint8_t* row = rows.FirstRow + rows.RowStride * order.Row();
        for (int col = 0; col < g.Width; ++col) {
            int c = ReadPixel(row, col, g.BitsPerPixel);
            if (!haveString) {
                prefix = c;
                length = 1;
                hash = static_cast<uint32_t>(c + 3) * 301;
                haveString = true;
                continue;
            }
            ++length;
            // The hash mixes the new pixel and the string length into the previous hash, then
            // reduces it modulo HashSize to give the first slot to probe.
            hash = ((static_cast<uint32_t>(c) + length + 4) * hash) % HashSize;
            uint32_t slot = hash;
            bool found = false;
            // Linear probing stops at a match or at the first empty slot; that empty slot is where
            // a new entry goes.
            while (hashSlots[slot] >= 0) {
                const TEntry& e = pool[hashSlots[slot]];
                if (e.Prefix == prefix && e.Suffix == c) {
                    found = true;
                    break;
                }
                if (++slot == HashSize) slot = 0;
            }
            if (found) {
                prefix = pool[hashSlots[slot]].Code;
                continue;
            }
            // No longer match exists, so the known prefix is written, the extended string gets the
            // next code, and c starts a new string.
            bits.Write(prefix, codeSize);
            const int assigned = nextCode++;
            pool[assigned] = TEntry{static_cast<uint16_t>(prefix), static_cast<uint16_t>(assigned),
                                    static_cast<uint8_t>(c)};
            hashSlots[slot] = static_cast<int16_t>(assigned);
            prefix = c;
            length = 1;
            hash = static_cast<uint32_t>(c + 3) * 301;
            // The encoder widens when it assigns code limit, not limit - 1, because the decoder
            // adds each entry one code later.
            if (assigned == limit) {
                limit <<= 1;
                ++codeSize;
            } else if (assigned == ClearAt) {
                // The pending single pixel is written at the old width before the clear. The table
                // is then emptied by clearing the slots, and pool entries are simply overwritten
                // later.
                bits.Write(prefix, codeSize);
                bits.Write(clear, codeSize);
                haveString = false;
                nextCode = clear + 2;
                codeSize = initSize;
                limit = 1 << codeSize;
                std::fill(hashSlots.begin(), hashSlots.end(), -1);
            }
        }
        // The percentage is the count of rows done over the height, whatever the interlace order.
        if (progress) progress(nullptr, psRunning, Percent(order.Index() + 1, g.Height), {});
    }
    if (haveString) {
        bits.Write(prefix, codeSize);
        // The reader adds one more entry on this code: when that reaches the limit it reads the
        // end code one bit wider.
        if (nextCode == limit && codeSize < 12) ++codeSize;
    }
    // With no pixels at all, the output is a clear code followed directly by the end code.
    bits.Write(end, codeSize);
    bits.Finish();
    if (progress) progress(nullptr, psEnding, 100, {});
}

void WriteGIFData(TStream& stream, const TGIFGeometry& g, bool interlaced, const TGIFRows& rows,
                  const TProgressEvent& progress) {
    std::string out;
    // The whole encoding is built in memory and then written in one call.
    WriteGIFData(out, g, interlaced, rows, progress);
    stream.WriteString(out);
}
