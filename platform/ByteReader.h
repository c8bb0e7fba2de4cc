/*
 * Keeps a span and a read position. Need is the one check that all reads go through, so a decoder
 * can test a whole table or block once before reading it piece by piece. Multi-byte values are
 * built little-endian from single bytes, whatever the host's byte order. Seek can move to any
 * position up to the end.
 */
#pragma once
// A bounds-checked reader over a byte span for the picture decoders. Every read past the end
// raises EInvalidGraphic with the message the decoder gave for truncated data.

#include <cstdint>
#include <span>
#include <string>

#include "Graphics.h"

class TByteReader {
public:
    TByteReader(std::span<const uint8_t> data, std::string truncated)
        : FData(data), FTruncated(std::move(truncated)) {}

    size_t Pos() const { return FPos; }
    size_t Size() const { return FData.size(); }
    size_t Left() const { return FData.size() - FPos; }
    bool AtEnd() const { return FPos >= FData.size(); }
    // Seeking to exactly the end is allowed and leaves Left at 0.
    void Seek(size_t pos) {
        if (pos > FData.size()) Fail();
        FPos = pos;
    }
    void Skip(size_t n) {
        Need(n);
        FPos += n;
    }
    void Need(size_t n) const {
        if (n > Left()) Fail();
    }
    uint8_t U8() {
        Need(1);
        return FData[FPos++];
    }
    uint16_t U16LE() {
        Need(2);
        uint16_t v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
        FPos += 2;
        return v;
    }
    uint32_t U32LE() {
        Need(4);
        uint32_t v = static_cast<uint32_t>(FData[FPos]) | (static_cast<uint32_t>(FData[FPos + 1]) << 8) |
                     (static_cast<uint32_t>(FData[FPos + 2]) << 16) | (static_cast<uint32_t>(FData[FPos + 3]) << 24);
        FPos += 4;
        return v;
    }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    // The span points into the caller's buffer and is valid only while that buffer lives.
    std::span<const uint8_t> Bytes(size_t n) {
        Need(n);
        auto s = FData.subspan(FPos, n);
        FPos += n;
        return s;
    }
    [[noreturn]] void Fail() const { throw EInvalidGraphic(FTruncated); }

private:
    std::span<const uint8_t> FData;
    size_t FPos = 0;
    std::string FTruncated;
};
