/*
 * Checks the colour quantiser built by NetQuantCreate. It covers how the sample factor comes from
 * a quality or, at -1, from the pixel count, and how the pixel step avoids a prime that divides
 * the byte count. It also checks that a learnt palette gives each distinct colour its own nearby
 * entry, and how tiny, empty and indexed pictures are handled.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ImxTestUtil.h"
#include "imaging/NetQuant.h"

TEST(NetQuant, SampleFactorFromQualityOrPixelCount) {
    // Quality 100 samples every pixel and quality 0 gives 30. At -1 the factor grows with the
    // pixel count, from 1 at 1,600 pixels to 16 at 160,000, and reaches 30 at 12 million.
    EXPECT_EQ(TNetQuant::SampleFactor(100, 10), 1);
    EXPECT_EQ(TNetQuant::SampleFactor(0, 10), 30);
    EXPECT_EQ(TNetQuant::SampleFactor(50, 10), 15);     // trunc(14.5) + 1
    EXPECT_EQ(TNetQuant::SampleFactor(-1, 40 * 40), 1);
    EXPECT_EQ(TNetQuant::SampleFactor(-1, 100 * 100), 3);
    EXPECT_EQ(TNetQuant::SampleFactor(-1, 400 * 400), 16);
    EXPECT_EQ(TNetQuant::SampleFactor(-1, 4000 * 3000), 30);
}

TEST(NetQuant, StepAvoidsAPrimeThatDividesTheByteCount) {
    // The step stays at the prime 499 unless 499 divides the picture's byte count, as it does for
    // the 499 x 1 picture on the next line, where 491 is expected instead.
    EXPECT_EQ(TNetQuant(Filled(10, 10, clRed), 4, 100).Step(), 499);
    EXPECT_EQ(TNetQuant(Filled(499, 1, clRed), 4, 100).Step(), 491);   // 1497 bytes = 3 x 499
}

TEST(NetQuant, LookupGivesThePaletteIndexOfTheNearestColour) {
    // Four quadrants of distinct colours, learnt into four palette entries.
    const TColor colours[4] = {RGB(250, 10, 10), RGB(10, 240, 20), RGB(20, 30, 230), RGB(240, 240, 240)};
    // Index (x / 8) + 2 * (y / 8) puts red top left, green top right, blue bottom left and
    // near-white bottom right, each in an 8 x 8 block.
    const TBitmap pic = MakePicture(16, 16, [&](int x, int y) { return colours[(x / 8) + 2 * (y / 8)]; });
    std::vector<uint8_t> palette(4 * 3);
    auto net = NetQuantCreate(pic, palette.data(), 100, 4);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->SampleFac(), 1);
    std::vector<int> seen;
    for (TColor c : colours) {
        // NetQuantLookup takes the colour packed with blue in the low byte and red in the high
        // byte, the same order the palette is checked in below.
        const uint32_t bgr = uint32_t(GetBValue(c)) | uint32_t(GetGValue(c)) << 8 | uint32_t(GetRValue(c)) << 16;
        const int i = NetQuantLookup(*net, bgr);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 4);
        seen.push_back(i);
        // The palette keeps the pixel byte order: blue, green, red.
        EXPECT_LE(std::abs(palette[size_t(i) * 3] - GetBValue(c)), 24);
        EXPECT_LE(std::abs(palette[size_t(i) * 3 + 1] - GetGValue(c)), 24);
        EXPECT_LE(std::abs(palette[size_t(i) * 3 + 2] - GetRValue(c)), 24);
    }
    // After sorting, std::unique returns end only when no index repeats, so the four colours must
    // have used four different entries.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each colour has its own entry";
}

TEST(NetQuant, TinyAndDegeneratePicturesAreSafe) {
    // The step of 499 pixels is far past a 2 x 1 picture: sampling wraps inside it.
    const TBitmap two = MakePicture(2, 1, [](int x, int) { return x ? clWhite : clBlack; });
    auto net = NetQuantCreate(two, nullptr, 100, 2);
    ASSERT_TRUE(net);
    // With two entries learnt from one black and one white pixel, the two extremes must land in
    // different entries.
    EXPECT_NE(NetQuantLookup(*net, 0), NetQuantLookup(*net, 0xFFFFFF));
    EXPECT_FALSE(NetQuantCreate(two, nullptr, 100, 0));
    TBitmap empty;
    // An empty picture with quality -1 still yields a net, which holds only its starting palette.
    auto ramp = NetQuantCreate(empty, nullptr, -1, 4);
    ASSERT_TRUE(ramp);
    // Nothing learnt: the starting grey ramp 0, 64, 128, 192.
    EXPECT_EQ(ramp->Palette(), (std::vector<uint8_t>{0, 0, 0, 64, 64, 64, 128, 128, 128, 192, 192, 192}));
    // 0x808080 is grey 128 in every channel, an exact match for entry 2 of the ramp.
    EXPECT_EQ(NetQuantLookup(*ramp, 0x808080), 2);
    TBitmap indexed(4, 4, pf8bit);
    EXPECT_FALSE(NetQuantCreate(indexed, nullptr, 100, 4));
}
