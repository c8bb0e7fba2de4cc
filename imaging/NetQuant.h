#pragma once
// Colour quantiser: a Kohonen network learns a palette of a given number of colours from a
// 24-bit picture, in integer arithmetic, and then answers nearest-palette-index queries.
//
// Palette entries and looked-up colours keep the pixel's own byte order: for a 24-bit TBitmap
// that is blue, green, red.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Graphics.h"

class TNetQuant {
public:
    // Sampling factor for a quality 0..100 (100 samples every pixel), or chosen from the pixel
    // count for quality -1.
    static int SampleFactor(int quality, int64_t pixels);

    TNetQuant(const TBitmap& bitmap, int colors, int quality);
    // Palette index nearest to first byte + second byte shl 8 + third byte shl 16.
    int Lookup(uint32_t color) const;
    // colors x 3 bytes in neuron order.
    const std::vector<uint8_t>& Palette() const { return FPalette; }
    int SampleFac() const { return FSampleFac; }
    int Step() const { return FStep; }

private:
    void Learn(const TBitmap& bitmap);
    int Contest(int b, int g, int r);
    void AlterSingle(int alpha, int i, int b, int g, int r);
    void AlterNeighbours(int rad, int i, int b, int g, int r);
    void Unbias();
    void BuildIndex();
    void SetRadPower(int rad, int alpha);

    int FNetSize;
    int FSampleFac = 1;
    int FStep = 0;
    std::vector<std::array<int32_t, 4>> FNetwork;
    std::vector<int64_t> FBias;
    std::vector<int64_t> FFreq;
    std::vector<int64_t> FRadPower;
    std::array<int, 256> FNetIndex{};
    std::vector<uint8_t> FPalette;
};

// Makes a network of colors neurons over a 24-bit bitmap, learns, writes colors x 3 bytes of
// palette into palette (when given) and returns the network; nullptr when colors is below 1 or
// the bitmap is not 24-bit.
std::unique_ptr<TNetQuant> NetQuantCreate(const TBitmap& bitmap, uint8_t* palette, int quality, int colors);
int NetQuantLookup(const TNetQuant& net, uint32_t color);
