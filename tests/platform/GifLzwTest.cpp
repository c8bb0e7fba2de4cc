/*
 * Tests the GIF LZW coder directly. WriteGIFData fills a byte string from a bitmap's rows, and
 * ReadGIFData decodes such a string into rows, advancing a byte position and setting a corrupt
 * flag. RoundTrip pairs the two over one geometry, while PackCodes builds hand-made code streams
 * so that clears, the end code, table growth and bad code sizes can be checked pixel by pixel. One
 * test re-reads the written codes itself, widening codes as a reader does, to count clear codes.
 * The boolean before the corrupt flag decides whether bad data throws or only marks the frame
 * corrupt.
 */
#include <gtest/gtest.h>

#include "PictureMakers.h"

namespace {

// Encodes a bitmap's rows and decodes them into a fresh bitmap of the same format.
TBitmap RoundTrip(TBitmap b, bool interlacedWrite, bool interlacedRead, std::string* data = nullptr) {
    // The pixel format's bit depth fills both depth fields of the geometry. The result is a fresh
    // bitmap of the same size and format carrying the source palette, so SamePixels compares like
    // with like.
    int bits = BitsOfPixelFormat(b.PixelFormat());
    TGIFGeometry g{b.Width(), b.Height(), bits, bits};
    std::string out;
    WriteGIFData(out, g, interlacedWrite, TGIFRows::Of(b), nullptr);
    TBitmap r(b.Width(), b.Height(), b.PixelFormat());
    r.SetPalette(b.Palette());
    size_t pos = 0;
    bool corrupt = false;
    ReadGIFData(AsBytes(out), pos, g, interlacedRead, TGIFRows::Of(r), nullptr, false, corrupt);
    EXPECT_FALSE(corrupt);
    // The reader must consume exactly the writer's bytes, terminator included, and no more.
    EXPECT_EQ(pos, out.size());
    if (data) *data = out;
    return r;
}

// Codes packed least significant bit first into sub-blocks, with the code size byte and end.
std::string PackCodes(int minCode, const std::vector<std::pair<int, int>>& codes) {
    // Example: codes (4, 3), (1, 3), (1, 3) make acc 4, then 12, then 76 with n at 9. Byte 76 is
    // pushed, acc drops to 0 and one bit is carried.
    std::string bytes;
    uint32_t acc = 0;
    int n = 0;
    for (auto [code, size] : codes) {
        acc |= static_cast<uint32_t>(code) << n;
        n += size;
        while (n >= 8) bytes.push_back(static_cast<char>(acc & 0xFF)), acc >>= 8, n -= 8;
    }
    if (n > 0) bytes.push_back(static_cast<char>(acc & 0xFF));
    // Layout: the minimum code size byte, one sub-block length byte, the packed bytes, then a zero
    // block. One sub-block holds at most 255 bytes, so the codes must fit in that.
    std::string s(1, static_cast<char>(minCode));
    s.push_back(static_cast<char>(bytes.size()));
    return s + bytes + '\0';
}

}  // namespace

TEST(GifLzw, RoundTripsAtOneFourAndEightBitsPlainAndInterlaced) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit})
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::to_string(BitsOfPixelFormat(pf)) + (interlaced ? " interlaced" : ""));
            TBitmap b = RandomBitmap(37, 23, pf, 9);
            std::string data;
            EXPECT_TRUE(RoundTrip(b, interlaced, interlaced, &data).SamePixels(b));
            // The first byte is the minimum code size; one-bit images write 2, not 1.
            EXPECT_EQ(data[0], pf == pf1bit ? 2 : pf == pf4bit ? 4 : 8);   // minimum code size byte
        }
}

TEST(GifLzw, ManyDistinctStringsEmitAClearAtCode4094AndDecodeAgain) {
    // The 60000 random pixels give many codes, and each code after a clear adds a table entry, so
    // the 4096-entry table fills repeatedly.
    TBitmap b = RandomBitmap(300, 200, pf8bit, 21);   // random bytes fill the table many times
    std::string data;
    EXPECT_TRUE(RoundTrip(b, false, false, &data).SamePixels(b));
    // Count the clear codes, following the code width as a reader does.
    int clears = 0;
    {
        // Sub-blocks are joined into one bit string, skipping the leading code size byte and each
        // length byte; the final zero-length block adds nothing.
        std::string flat;
        for (size_t i = 1; i < data.size();) {
            size_t n = static_cast<uint8_t>(data[i++]);
            flat += data.substr(i, n);
            i += n;
        }
        // At 8 bits the clear code is 256, the end code 257 and the first free entry 258, and
        // codes start 9 bits wide.
        int codeSize = 9, next = 258, bitPos = 0;
        bool first = true;
        while (static_cast<size_t>(bitPos + codeSize) <= flat.size() * 8) {
            int code = 0;
            for (int k = 0; k < codeSize; ++k, ++bitPos)
                code |= ((static_cast<uint8_t>(flat[bitPos / 8]) >> (bitPos % 8)) & 1) << k;
            if (code == 256) {
                ++clears, codeSize = 9, next = 258, first = true;
                continue;
            }
            if (code == 257) break;
            // The first code after a clear adds no entry; each later code adds one until the table
            // holds 4096. When next reaches 1 << codeSize the width grows, up to 12: for example,
            // next reaching 512 moves codes to 10 bits.
            if (!first && next < 4096 && ++next == (1 << codeSize) && codeSize < 12) ++codeSize;
            first = false;
        }
    }
    EXPECT_GE(clears, 3);   // the leading clear and at least two at 4094
}

TEST(GifLzw, AnInterlacedImageOfHeightThreeVisitsRowsZeroTwoOne) {
    // Each row holds its row number plus one, so a pixel's value shows which source row it came
    // from.
    TBitmap b(4, 3, pf8bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) b.SetPixelIndex(x, y, y + 1);
    // Interlaced passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2. For height 3 they
    // yield rows 0, 2 and 1, so a plain read puts source row 2, value 3, in row 1.
    TBitmap r = RoundTrip(b, true, false);   // read back plainly: the stream order shows
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(r.PixelIndex(x, 0), 1);
        EXPECT_EQ(r.PixelIndex(x, 1), 3);
        EXPECT_EQ(r.PixelIndex(x, 2), 2);
    }
    EXPECT_TRUE(RoundTrip(b, true, true).SamePixels(b));
}

TEST(GifLzw, DeviceIndependentRowsAreFilledBottomUp) {
    // With minimum code 2, clear is 4, end is 5, new entries start at 6 and codes are 3 bits wide.
    // After the clear, the three 1s add entries 6 and 7; next reaching 8 widens codes to 4 bits,
    // so the 2s and the end code take 4 bits. The six pixels are 1 1 1, then 2 2 2.
    TGIFGeometry g{3, 2, 8, 8};
    uint8_t dib[8] = {0};   // rows of 4 bytes, bottom row first
    std::string data = PackCodes(2, {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {2, 4}, {2, 4}, {2, 4}, {5, 4}});
    size_t pos = 0;
    bool corrupt = false;
    ReadGIFData(AsBytes(data), pos, g, false, TGIFRows::Dib(dib, g), nullptr, false, corrupt);
    EXPECT_EQ(dib[0], 2);   // bottom row: the second row of the frame
    EXPECT_EQ(dib[4], 1);   // top row
}

TEST(GifLzw, DataWithoutALeadingClearCodeStartsAsAfterOne) {
    TBitmap r(4, 1, pf8bit);
    TGIFGeometry g{4, 1, 8, 2};
    // No clear: 1, 2, then 6 (the entry "1 2" that reading 2 added), then the end code.
    std::string data = PackCodes(2, {{1, 3}, {2, 3}, {6, 3}, {5, 3}});
    size_t pos = 0;
    bool corrupt = false;
    ReadGIFData(AsBytes(data), pos, g, false, TGIFRows::Of(r), nullptr, false, corrupt);
    // Entry 6 expands to 1 2, so the row reads 1 2 1 2.
    EXPECT_EQ(r.PixelIndex(0, 0), 1);
    EXPECT_EQ(r.PixelIndex(1, 0), 2);
    EXPECT_EQ(r.PixelIndex(2, 0), 1);
    EXPECT_EQ(r.PixelIndex(3, 0), 2);
}

TEST(GifLzw, ACodeSizeOfTenIsAnErrorOrWithToleranceACorruptFrameThatStopsAtItsFirstPixelCode) {
    TBitmap r(4, 1, pf8bit);
    for (int x = 0; x < 4; ++x) r.SetPixelIndex(x, 0, 7);
    TGIFGeometry g{4, 1, 8, 8};
    // Ten lies above the accepted range 2 to 9, so without tolerance the reader throws before
    // decoding any pixel.
    std::string data = PackCodes(10, {{512, 10}, {3, 10}, {4, 10}});   // clamped to 9: clear 512
    size_t pos = 0;
    bool corrupt = false;
    try {
        ReadGIFData(AsBytes(data), pos, g, false, TGIFRows::Of(r), nullptr, false, corrupt);
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message, "GIF code size not in range 2 to 9");
    }
    pos = 0;
    // With tolerance the same data only marks the frame corrupt, writes no pixel and still moves
    // pos past the whole stream, so the caller can continue after it.
    ReadGIFData(AsBytes(data), pos, g, false, TGIFRows::Of(r), nullptr, true, corrupt);
    EXPECT_TRUE(corrupt);
    EXPECT_EQ(r.PixelIndex(0, 0), 7);   // nothing written
    EXPECT_EQ(pos, data.size());
}

TEST(GifLzw, DataThatEndsEarlyLeavesTheRestAndBadCodesNeverReachOutside) {
    TBitmap b = RandomBitmap(40, 30, pf8bit, 2);
    TGIFGeometry g{40, 30, 8, 8};
    std::string out;
    WriteGIFData(out, g, false, TGIFRows::Of(b), nullptr);
    // Half the stream keeps its early codes, so the first pixel decodes. The last pixel is never
    // reached and keeps the 0 the test expects of a new bitmap.
    std::string cut = out.substr(0, out.size() / 2);
    TBitmap r(40, 30, pf8bit);
    size_t pos = 0;
    bool corrupt = false;
    ReadGIFData(AsBytes(cut), pos, g, false, TGIFRows::Of(r), nullptr, false, corrupt);
    EXPECT_EQ(pos, cut.size());
    EXPECT_EQ(r.PixelIndex(0, 0), b.PixelIndex(0, 0));
    EXPECT_EQ(r.PixelIndex(39, 29), 0);
    // Random code streams with colour tables narrower than the codes.
    std::mt19937 rng(4);
    for (int round = 0; round < 200; ++round) {
        // Each junk stream cycles the minimum code size through 2 to 9 and declares one 255-byte
        // sub-block of random bytes with no terminator. It is decoded with tolerance into a 17 x 5
        // geometry, odd rounds interlaced, and each call only has to return.
        std::string junk(1, static_cast<char>(2 + round % 8));
        junk.push_back(static_cast<char>(255));
        for (int i = 0; i < 255; ++i) junk.push_back(static_cast<char>(rng()));
        TGIFGeometry small{17, 5, 4, 2};
        TBitmap t(17, 5, pf4bit);
        pos = 0;
        corrupt = false;
        EXPECT_NO_FATAL_FAILURE(ReadGIFData(AsBytes(junk), pos, small, round % 2, TGIFRows::Of(t), nullptr, true, corrupt));
    }
}

TEST(GifLzw, ProgressRunsFromStartToEnd) {
    TBitmap b = RandomBitmap(10, 10, pf8bit);
    TGIFGeometry g{10, 10, 8, 8};
    std::vector<int> stages;
    int last = -1;
    TProgressEvent p = [&](TObject*, TProgressStage s, uint8_t pct, const std::string&) {
        // Only changes of stage are kept, so the sequence must be exactly starting, running,
        // ending, and the last percentage must be 100.
        if (stages.empty() || stages.back() != s) stages.push_back(s);
        last = pct;
    };
    std::string out;
    WriteGIFData(out, g, false, TGIFRows::Of(b), p);
    EXPECT_EQ(stages, (std::vector<int>{psStarting, psRunning, psEnding}));
    EXPECT_EQ(last, 100);
}
