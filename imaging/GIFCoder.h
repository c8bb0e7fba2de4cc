#pragma once
// The LZW coder of the block-model GIF picture: decodes a sub-image's image data (minimum code
// size byte, data sub-blocks, zero-length block) into its one-byte-per-pixel buffer and encodes
// that buffer back.

#include <array>
#include <cstdint>

#include "GIFBlocks.h"

namespace gifblocks {

// The encoder's dictionary: 8009 slots (a prime) of key shl 12 or code, with double hashing.
class THashTable {
public:
    THashTable() { Clear(); }
    void Clear() { FSlots.fill(Empty); }
    // Key = (prefix code shl 8) or character.
    void Insert(uint32_t key, int code) { FSlots[size_t(Probe(key))] = key << 12 | uint32_t(code); }
    int Lookup(uint32_t key) const {   // -1 when absent
        const uint32_t e = FSlots[size_t(Probe(key))];
        return e == Empty ? -1 : int(e & 0xFFF);
    }
    // The slot that holds key, or the empty slot where it would go; the encoder looks up
    // and then fills the same slot.
    int Probe(uint32_t key) const {
        int slot = int(((key >> 4) ^ key) % uint32_t(Size));
        uint32_t e = FSlots[size_t(slot)];
        // Most searches end at the first slot; no key matches the empty pattern.
        if ((e >> 12) == key || e == Empty) return slot;
        const int disp = slot == 0 ? 1 : Size - slot;
        for (;;) {
            slot -= disp;
            slot += (slot >> 31) & Size;
            e = FSlots[size_t(slot)];
            if ((e >> 12) == key || e == Empty) return slot;
        }
    }
    bool Holds(int slot) const { return FSlots[size_t(slot)] != Empty; }
    int CodeAt(int slot) const { return int(FSlots[size_t(slot)] & 0xFFF); }
    void Fill(int slot, uint32_t key, int code) { FSlots[size_t(slot)] = key << 12 | uint32_t(code); }

private:
    static constexpr int Size = 8009;
    static constexpr uint32_t Empty = 0xFFFFFFFFu;
    std::array<uint32_t, Size> FSlots;
};

// Fills sub.Data (Width x Height, de-interlaced). Pixels the data never reaches are 0. Raises
// GIFException "Circular decoder table entry" and "Invalid GIF data"; warnings go to the image.
void Decode(TGIFSubImage& sub, TStream& stream);
void Encode(const TGIFSubImage& sub, TStream& stream);

}  // namespace gifblocks
