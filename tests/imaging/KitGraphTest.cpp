// Colour reduction into .BMP streams: the layout byte for byte, each method's table and indices,
// the most-frequent method's mask narrowing and the median cut's boxes.
#include <gtest/gtest.h>

#include <set>

#include "imaging/KitGraph.h"
#include "platform/Dialogs.h"
#include "platform/ImageCodecs.h"

namespace {

void Put16(std::string& s, unsigned v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
// Builds a little-endian 32-bit field from two 16-bit halves, low half first, so the four bytes
// come out least significant first.
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// File and information header as the reduction writes them.
std::string Headers(int w, int h, int bits, unsigned imageSize, unsigned important = 0) {
    // With 8 bits or fewer the header is followed by a colour table of 2^bits four-byte entries.
    // For 8 bits that is 40 + 1024 = 1064, so the pixels start at 14 + 1064 = 1078, the offset the
    // tests index with.
    const unsigned headerSize = bits <= 8 ? 40 + 4 * (1u << bits) : 40;
    std::string s;
    // This is the file type field. The fields that follow are the total length, the reserved field
    // and the pixel offset.
    Put16(s, 19778);
    Put32(s, 14 + headerSize + imageSize);
    Put32(s, 0);
    Put32(s, 14 + headerSize);
    for (unsigned v : {40u, unsigned(w), unsigned(h)}) Put32(s, v);
    Put16(s, 1);
    Put16(s, unsigned(bits));
    // The fields are compression, image size, both resolutions, colours used and important
    // colours. The last one lands at byte 14 + 36 = 50, the offset read back with U32At.
    for (unsigned v : {0u, imageSize, 0u, 0u, 0u, important}) Put32(s, v);
    return s;
}

// Fills the picture row by row from the top: entry i goes to column i % w and row i / w. The
// vector must hold at least w * h colours.
TBitmap Pixels24(int w, int h, const std::vector<TColor>& colours) {
    TBitmap b(w, h, pf24bit);
    for (int i = 0; i < w * h; ++i) b.SetPixel(i % w, i / w, colours[size_t(i)]);
    return b;
}

std::string Reduce(const TBitmap& b, TPixelFormat pf, TColorMappingMethod m) { return ReduceBitmapToStream(b, pf, m)->Data(); }

uint32_t U32At(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

TColor TableEntry(const std::string& s, int i) {
    // The table starts right after the 14 + 40 header bytes. Each entry is stored blue, green,
    // red, reserved, so it is put back together in reverse.
    const size_t at = 54 + size_t(i) * 4;
    return RGB(uint8_t(s[at + 2]), uint8_t(s[at + 1]), uint8_t(s[at]));
}

}  // namespace

TEST(KitGraph, GrayscaleStreamIsPinnedByteForByte) {
    const TBitmap b = Pixels24(2, 1, {RGB(255, 0, 0), RGB(255, 255, 255)});
    // A 2 x 1 row at 8 bits is 2 bytes, padded to the 4-byte row boundary, which is why the image
    // size is 4.
    std::string expected = Headers(2, 1, 8, 4);
    for (int i = 0; i < 256; ++i) expected += {char(i), char(i), char(i), 0};
    // (77 x 255) div 256 = 76; white stays 255.
    expected += {char(76), char(255), 0, 0};
    const auto s = ReduceBitmapToStream(b, pf8bit, cmGrayscale);
    // The stream is handed back rewound to its start.
    EXPECT_EQ(s->Position(), 0);
    EXPECT_EQ(s->Data(), expected);
}

TEST(KitGraph, OneBitStreamMapsToTheNearestOfBlackAndWhite) {
    // Top row white, black, light grey; bottom row black, black, white.
    const TBitmap b = Pixels24(3, 2, {clWhite, clBlack, RGB(200, 200, 200), clBlack, clBlack, clWhite});
    // A 3-pixel row at 1 bit fits in one byte, padded to 4, and two rows give 8 bytes. The table
    // has two entries, black first and then white.
    std::string expected = Headers(3, 2, 1, 8);
    expected += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
    // The bottom row (black, black, white) has bits 001, most significant first, giving 0x20. The
    // top row (white, black, grey) has bits 101, giving 0xA0, so the grey at 200 went to white.
    expected += std::string("\x20\0\0\0\xA0\0\0\0", 8);   // bottom row first
    EXPECT_EQ(Reduce(b, pf1bit, cmFrequent), expected);
}

TEST(KitGraph, FourBitTargetsUseTheStandardColoursOrAFittingPalette) {
    const TBitmap b = Pixels24(2, 1, {RGB(250, 5, 5), RGB(0, 0, 120)});
    const TBitmap four = DecodeBMP(AsBytes(Reduce(b, pf4bit, cmMedianCut)));
    ASSERT_EQ(four.PixelFormat(), pf4bit);
    EXPECT_EQ(four.Pixel(0, 0), clRed);
    EXPECT_EQ(four.Pixel(1, 0), clNavy);

    // An indexed source whose palette fits in 16 entries keeps those entries. The pixel at (0, 0)
    // is left at index 0.
    TBitmap indexed(2, 1, pf8bit);
    indexed.SetPalette({RGB(1, 2, 3), RGB(200, 100, 50)});
    indexed.SetPixelIndex(1, 0, 1);
    const TBitmap kept = DecodeBMP(AsBytes(Reduce(indexed, pf4bit, cmFrequent)));
    EXPECT_EQ(kept.Pixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(kept.Pixel(1, 0), RGB(200, 100, 50));
}

TEST(KitGraph, SameFormatIsSavedUnchangedExceptForGrayscale) {
    TBitmap b(3, 2, pf8bit);
    b.SetPalette({clRed, clLime, clBlue});
    b.SetPixelIndex(1, 1, 2);
    // Reducing to the source's own format with any method other than grayscale writes exactly what
    // EncodeBMP writes.
    EXPECT_EQ(Reduce(b, pf8bit, cmMedianCut), EncodeBMP(b));
    const TBitmap grey = DecodeBMP(AsBytes(Reduce(b, pf8bit, cmGrayscale)));
    EXPECT_EQ(grey.Pixel(0, 0), RGB(76, 76, 76));
    EXPECT_EQ(grey.Pixel(1, 1), RGB(28, 28, 28));   // (29 x 255) div 256
}

// The 784 index is (r * 8 + g) * 4 + b. Mid grey takes levels 3, 4 and 2, whose entries are 3 *
// 255 / 6, 4 * 255 / 7 and 2 * 255 / 3, rounded. The 666 index is r * 36 + g * 6 + b.
TEST(KitGraph, FixedPaletteMethods) {
    const struct {
        const char* Name;
        TColorMappingMethod Method;
        TColor Colour;
        int Index;
        TColor Entry;
    } cases[] = {
        {"784 white", cmLevels784, clWhite, 223, clWhite},
        {"784 mid grey takes the nearest levels", cmLevels784, RGB(128, 128, 128), (3 * 8 + 4) * 4 + 2, RGB(128, 146, 170)},
        {"666 red", cmLevels666, clRed, 180, clRed},
        {"666 tie goes to the lower level", cmLevels666, RGB(25, 26, 0), 6, RGB(0, 51, 0)},
        {"grayscale white", cmGrayscale, clWhite, 255, clWhite},
    };
    for (const auto& c : cases) {
        const std::string s = Reduce(Pixels24(1, 1, {c.Colour}), pf8bit, c.Method);
        // For a 1 x 1 picture, byte 1078 is its only pixel index.
        EXPECT_EQ(uint8_t(s[1078]), c.Index) << c.Name;
        EXPECT_EQ(TableEntry(s, c.Index), c.Entry) << c.Name;
    }
    // The important-colour count at byte 50 gives the size of the fixed palette: 7 * 8 * 4 = 224
    // and 6 * 6 * 6 = 216.
    EXPECT_EQ(U32At(Reduce(Pixels24(1, 1, {clRed}), pf8bit, cmLevels784), 50), 224u);
    EXPECT_EQ(U32At(Reduce(Pixels24(1, 1, {clRed}), pf8bit, cmLevels666), 50), 216u);

    // Triplets: the pixel's ramp follows (row + column) mod 3, rows counted from the bottom.
    const std::string t = Reduce(Pixels24(3, 1, {RGB(200, 0, 0), RGB(0, 100, 0), RGB(0, 0, 40)}), pf8bit, cmTriplets);
    // The three ramps start at 0, 64 and 128, and the level is the component divided by 4: 200 / 4
    // = 50, 100 / 4 = 25 and 40 / 4 = 10.
    EXPECT_EQ(uint8_t(t[1078]), 50);
    EXPECT_EQ(uint8_t(t[1079]), 64 + 25);
    EXPECT_EQ(uint8_t(t[1080]), 128 + 10);
    EXPECT_EQ(TableEntry(t, 64 + 25), RGB(0, 100, 0));
    // Entries past the three ramps of 64 stay black.
    EXPECT_EQ(TableEntry(t, 200), clBlack);
}

TEST(KitGraph, MostFrequentKeepsFullMasksUpTo2049ColoursAndNarrowsBlueFirst) {
    // The most frequent colour has odd components; 2048 (then 2049) others have blue 0.
    const TColor top = RGB(11, 21, 31);
    // With 2049, the loop adds 2048 others plus top. With 2050 it adds 2049 plus top. Top fills
    // the remaining 511 or 512 pixels, so it is always the most frequent colour and takes entry 0.
    for (int distinct : {2049, 2050}) {
        std::vector<TColor> colours;
        for (int i = 1; i < distinct; ++i) colours.push_back(RGB(i % 256, i / 256, 0));
        while (colours.size() < 64 * 40) colours.push_back(top);
        const std::string s = Reduce(Pixels24(64, 40, colours), pf8bit, cmFrequent);
        // 2050 colours narrow blue, then red (still 2050 after blue), and stop.
        EXPECT_EQ(TableEntry(s, 0), distinct == 2049 ? top : RGB(10, 21, 30)) << distinct;
        // The rows are 64 bytes with no padding. The pixel at (63, 39) is last in the picture and
        // ends the first row written.
        EXPECT_EQ(uint8_t(s[1078 + 63]), 0) << "the last pixel (bottom row, written first) is the most frequent colour";
    }
}

TEST(KitGraph, MostFrequentFillsUnusedEntriesWithGreyAndMapsTheRestToTheNearest) {
    const TBitmap b = Pixels24(3, 1, {clRed, clRed, clBlue});
    const std::string s = Reduce(b, pf8bit, cmFrequent);
    EXPECT_EQ(TableEntry(s, 0), clRed);
    EXPECT_EQ(TableEntry(s, 1), clBlue);
    EXPECT_EQ(TableEntry(s, 2), RGB(128, 128, 128));
    // The pixel indices are 0, 0 and 1: red twice, then blue.
    EXPECT_EQ(std::string(s.substr(1078, 3)), std::string("\0\0\1", 3));
}

TEST(KitGraph, MedianCutOfThreeColoursMakesThreeBoxes) {
    const TBitmap b = Pixels24(3, 2, {clRed, clLime, clBlue, clRed, clRed, clLime});
    const std::string s = Reduce(b, pf8bit, cmMedianCut);
    // The important-colour count equals the number of boxes made.
    EXPECT_EQ(U32At(s, 50), 3u);
    std::set<TColor> entries;
    for (int i = 0; i < 3; ++i) entries.insert(TableEntry(s, i));
    // A component is (16 x its 4-bit value + 15): 0 gives 15, 255 stays.
    EXPECT_EQ(entries, (std::set<TColor>{RGB(255, 15, 15), RGB(15, 255, 15), RGB(15, 15, 255)}));
    for (int i = 3; i < 256; ++i) ASSERT_EQ(TableEntry(s, i), clBlack) << i;
    const TBitmap back = DecodeBMP(AsBytes(s));
    // Each box's entry is the component with its low four bits set, so every pixel comes back as
    // its original ORed with 15.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.Pixel(i % 3, i / 3), RGB(GetRValue(b.Pixel(i % 3, i / 3)) | 15, GetGValue(b.Pixel(i % 3, i / 3)) | 15,
                                                 GetBValue(b.Pixel(i % 3, i / 3)) | 15)) << i;
}

TEST(KitGraph, MedianCutOfManyColoursStaysClose) {
    std::vector<TColor> colours;
    // Red and green step by 4 across 64 columns and rows, and blue is i * 7 mod 256. Only red and
    // green are compared below.
    for (int i = 0; i < 64 * 64; ++i) colours.push_back(RGB(i % 64 * 4, i / 64 * 4, (i * 7) % 256));
    const TBitmap b = Pixels24(64, 64, colours);
    const std::string s = Reduce(b, pf8bit, cmMedianCut);
    EXPECT_EQ(U32At(s, 50), 256u);
    const TBitmap back = DecodeBMP(AsBytes(s));
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TColor a = b.Pixel(x, y), c = back.Pixel(x, y);
            worst = std::max({worst, std::abs(GetRValue(a) - GetRValue(c)), std::abs(GetGValue(a) - GetGValue(c))});
        }
    EXPECT_LE(worst, 64);
}

TEST(KitGraph, ColourCountPicksTheFormat) {
    const TBitmap b = Pixels24(2, 2, {clRed, clLime, clBlue, clWhite});
    const struct {
        int Colours;
        int Bits;
    } cases[] = {{2, 1}, {16, 4}, {17, 8}, {256, 8}, {257, 24}};
    for (const auto& c : cases) {
        // Byte 28 is the bit-count field: 14 bytes of file header plus 14 into the information
        // header.
        const std::string s = ReduceBitmapToColors(b, c.Colours)->Data();
        EXPECT_EQ(uint8_t(s[28]), c.Bits) << c.Colours;
    }
}

TEST(KitGraph, HelpersAndErrors) {
    const TBitmap b = Pixels24(5, 3, std::vector<TColor>(15, clRed));
    int header = 0, image = 0;
    // At 4 bits, the 5 pixels of a row take 20 bits, or 3 bytes, padded to 4. Three rows make 12
    // bytes. The header is 40 plus 16 entries of 4 bytes.
    GetDIBSizes(b, header, image, pf4bit);
    EXPECT_EQ(header, 40 + 64);
    EXPECT_EQ(image, 4 * 3);
    // The result is 40 + 3 * 4 = 52. DIBRowBytes turns 33 bits into 5 bytes, rounded up to 8.
    EXPECT_EQ(DIBHeaderSize(24, 3), 52);
    EXPECT_EQ(DIBRowBytes(33, 1), 8);

    try {
        ReduceBitmapToStream(TBitmap(), pf8bit, cmFrequent);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message, "Bitmap image is not valid");
    }
    // The script collects the dialogs that are shown into Shown, so the information message can be
    // checked after EAbort is thrown.
    TDialogScript script;
    EXPECT_THROW(ReduceBitmapToStream(b, pf32bit, cmFrequent), EAbort);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "Function not yet implemented");
    EXPECT_EQ(script.Shown[0].Type, mtInformation);
}
