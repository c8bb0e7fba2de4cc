#include <gtest/gtest.h>

#include "GIFTestUtil.h"
#include "imaging/GIFCoder.h"

using namespace giftest;

namespace {
// The LZW data of the first image of a file: from the minimum code size byte to the zero block.
size_t DataStart(const std::string& file, const TGIFImage& img) {
    size_t at = 13 + (img.Header.ColorMap.Count() ? size_t(3) << ((uint8_t(file[10]) & 7) + 1) : 0);
    while (file[at] == '!') {   // extensions
        at += 2;
        while (file[at]) at += size_t(uint8_t(file[at])) + 1;
        ++at;
    }
    const uint8_t packed = uint8_t(file[at + 9]);
    at += 10;
    if (packed & 0x80) at += size_t(3) << ((packed & 7) + 1);
    return at;
}

// The same file with the image data cut into sub-blocks of the given size.
std::string Reblock(const std::string& file, size_t start, size_t blockSize) {
    std::string packedData;
    size_t at = start + 1;
    while (file[at]) {
        const size_t n = uint8_t(file[at]);
        packedData += file.substr(at + 1, n);
        at += n + 1;
    }
    std::string out = file.substr(0, start + 1);
    for (size_t i = 0; i < packedData.size(); i += blockSize) {
        const size_t n = std::min(blockSize, packedData.size() - i);
        out += char(n);
        out += packedData.substr(i, n);
    }
    return out + file.substr(at);
}

TGIFImage TwoByTwoWithData(const std::string& data) {
    std::string file = std::string("GIF87a\x02\x00\x02\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6) +
                       std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10) + data + ";";
    TGIFImage img;
    Load(img, file);
    return img;
}
}  // namespace

TEST(GIFCoder, ATwoByTwoPictureHasItsExactBytes) {
    TGIFImage img;
    img.Header.Width = img.Header.Height = 2;
    img.Header.ColorMap.Add({0, 0, 0});
    img.Header.ColorMap.Add({255, 255, 255});
    TGIFSubImage sub(&img);
    sub.Width = sub.Height = 2;
    sub.Data = {0, 1, 1, 0};
    img.Add(sub);
    const std::string want = std::string("GIF87a\x02\x00\x02\x00\x80\x00\x00", 13) +
                             std::string("\x00\x00\x00\xFF\xFF\xFF", 6) +
                             std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10) +
                             std::string("\x02\x03\x44\x02\x05\x00;", 7);
    EXPECT_EQ(ExpectRoundTrip(img), want);
}

TEST(GIFCoder, OneAndTwoColourPicturesUseCodeSizeTwo) {
    for (int colours : {1, 2}) {
        TGIFImage img;
        AddFrame(img, 7, 5, colours, [colours](int x, int y) { return (x * y) % colours; });
        const std::string file = ExpectRoundTrip(img);
        EXPECT_EQ(file[DataStart(file, img)], 2) << colours;
    }
}

TEST(GIFCoder, ManyStringsClearTheTableAndReadBackUnchanged) {
    // A 256-colour picture of pseudo-random pixels makes far more than 4094 strings.
    TGIFImage img;
    uint32_t seed = 12345;
    AddFrame(img, 300, 200, 256, [&](int, int) {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 24);
    });
    const std::string file = ExpectRoundTrip(img);
    EXPECT_EQ(file[DataStart(file, img)], 8);
    // Long runs of one colour make long strings as well.
    TGIFImage runs;
    AddFrame(runs, 640, 480, 16, [](int x, int y) { return (x / 37 + y / 11) % 16; });
    ExpectRoundTrip(runs);
}

TEST(GIFCoder, InterlacedPicturesOfEveryHeightComeBackInPlace) {
    for (int h : {1, 2, 3, 4, 5, 9, 17}) {
        TGIFImage img;
        AddFrame(img, 3, h, 16, [](int x, int y) { return (y * 3 + x) % 16; }).SetInterlaced(true);
        ExpectRoundTrip(img);
    }
}

TEST(GIFCoder, CodesStraddleSubBlocksOfAnySize) {
    TGIFImage img;
    AddFrame(img, 97, 61, 64, [](int x, int y) { return (x * 5 + y * y) % 64; });
    const std::string file = Save(img);
    const size_t start = DataStart(file, img);
    for (size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(255)}) {
        TGIFImage back;
        std::vector<std::string> warnings;
        Load(back, Reblock(file, start, blockSize), &warnings);
        EXPECT_TRUE(warnings.empty());
        ASSERT_EQ(back.Count(), 1);
        EXPECT_EQ(back.Images(0).Data, img.Images(0).Data) << blockSize;
    }
}

TEST(GIFCoder, DamagedDataIsReportedOrEndsQuietly) {
    // Only the first code: the rest of the pixels stay 0.
    TGIFImage shortData = TwoByTwoWithData(std::string("\x02\x01\x0C\x00", 4));
    EXPECT_EQ(shortData.Images(0).Data, (std::vector<uint8_t>{1, 0, 0, 0}));
    // Codes 4, 0, 7, 7 make table entry 7 its own prefix; the next 7 walks into it.
    try {
        TwoByTwoWithData(std::string("\x02\x02\xC4\x7F\x00", 5));
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Circular decoder table entry");
    }
    // A sub-block longer than the rest of the file: warned, decoded as far as it goes.
    TGIFImage cut;
    std::vector<std::string> warnings;
    const std::string file = std::string("GIF87a\x02\x00\x02\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6) +
                             std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10) + std::string("\x02\x09\x44\x02", 4);
    Load(cut, file, &warnings);
    ASSERT_EQ(cut.Count(), 1);
    EXPECT_EQ(cut.Images(0).Data, (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_EQ(warnings, (std::vector<std::string>{"Premature end of data"}));
    // Codes asked for after the zero-length block with no bits left.
    warnings.clear();
    Load(cut, file.substr(0, file.size() - 3) + std::string("\x02\x44\x02\x00;", 5), &warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Decoder bit buffer under-run"}));
}

TEST(GIFCoder, HashTableFindsWhatWasInserted) {
    THashTable t;
    EXPECT_EQ(t.Lookup(0x12345), -1);
    // Keys that hash to one slot take the next probes.
    for (uint32_t k = 0; k < 4000; ++k) t.Insert(k * 8009 % (1 << 20), int(k % 4096));
    for (uint32_t k = 0; k < 4000; ++k) EXPECT_EQ(t.Lookup(k * 8009 % (1 << 20)), int(k % 4096));
    t.Clear();
    EXPECT_EQ(t.Lookup(0), -1);
}

TEST(GIFCoder, TheGlobalMapIsWrittenAtTheSizeTheHeaderAnnounces) {
    // The header's size bits come from the largest map; the global map is padded to match.
    TGIFImage img;
    img.Header.ColorMap.Add({0, 0, 0});
    img.Header.ColorMap.Add({255, 255, 255});
    TGIFSubImage global(&img);
    global.Width = 3;
    global.Height = 2;
    global.Data = {0, 1, 0, 1, 1, 0};
    img.Add(global);
    AddFrame(img, 3, 2, 16, [](int x, int y) { return x * 5 + y; });
    const std::string file = ExpectRoundTrip(img);
    EXPECT_EQ(uint8_t(file[10]) & 7, 3);
    EXPECT_EQ(file[13 + 16 * 3], ',');
}
