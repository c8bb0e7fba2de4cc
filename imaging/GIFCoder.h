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
    void Clear() { FSlots.fill(0xFFFFFFFFu); }
    // Key = (prefix code shl 8) or character.
    void Insert(uint32_t key, int code);
    int Lookup(uint32_t key) const;   // -1 when absent

private:
    static constexpr int Size = 8009;
    std::array<uint32_t, Size> FSlots;
};

// Fills sub.Data (Width x Height, de-interlaced). Pixels the data never reaches are 0. Raises
// GIFException "Circular decoder table entry" and "Invalid GIF data"; warnings go to the image.
void Decode(TGIFSubImage& sub, TStream& stream);
void Encode(const TGIFSubImage& sub, TStream& stream);

}  // namespace gifblocks
