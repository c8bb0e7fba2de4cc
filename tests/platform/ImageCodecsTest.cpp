/*
 * Tests the picture decoders and the bitmap type beneath them: the size cap, scan lines,
 * pixel-format conversion, and decoding BMP, JPEG, PNG, TIFF, PCX and GIF with exact pixels where
 * the format is lossless. Damaged files are made by patching header bytes of a good file with
 * Patch, or by inserting PNG chunks built with PngChunk and PngWithChunks. ExpectFails requires an
 * Exception whose message starts with the given text. The last tests cut files short and expect
 * either the pixels decoded so far or a thrown Exception.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <array>
#include <QImageReader>

#include "PictureMakers.h"
#include "TestUtil.h"
#include "platform/Jpeg.h"

namespace {

// Writes the bytes over a copy of s starting at offset at. The span must lie inside s, since
// indexing does not grow the string.
std::string Patch(std::string s, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) s[at++] = static_cast<char>(b);
    return s;
}

// Only the first message.size() characters are compared, so a message may add detail after the
// expected prefix. Any Exception type passes, and a successful decode fails the test.
void ExpectFails(const std::string& bytes, const std::string& message) {
    try {
        DecodeImage(AsBytes(bytes));
        ADD_FAILURE() << "decoded without an error; expected " << message;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message.substr(0, message.size()), message);
    }
}

// Bitwise CRC-32 as PNG chunks use it. The register starts at all ones; for each bit it shifts
// right and is xored with the polynomial when the low bit was set, since 0u - (c & 1) is a mask of
// all ones or zero. The result is inverted at the end.
uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void AppendU32BE(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// A PNG chunk with its checksum; length overrides the length field.
std::string PngChunk(const std::string& type, const std::string& body, int64_t length = -1) {
    std::string s;
    AppendU32BE(s, static_cast<uint32_t>(length < 0 ? body.size() : length));
    s += type + body;
    AppendU32BE(s, Crc32(type + body));
    return s;
}

// A PNG with extra chunks placed right after IHDR.
std::string PngWithChunks(const std::string& good, const std::string& chunks) {
    // The offset is 33 bytes: the 8-byte signature, then IHDR as 4 length, 4 type, 13 body and 4
    // checksum bytes.
    const size_t afterIhdr = 8 + 12 + 13;
    return good.substr(0, afterIhdr) + chunks + good.substr(afterIhdr);
}

}  // namespace

// 8192 x 8192 is exactly 2^26 = 67108864 pixels and passes, while 8193 x 8192 is 8192 over. A zero
// side raises a different error, and the TBitmap constructor applies the same cap.
TEST(PictureSize, TheCapRefusesMoreThanTwoToTheTwentySixPixels) {
    EXPECT_NO_THROW(CheckPictureSize(8192, 8192));
    EXPECT_THROW(CheckPictureSize(8193, 8192), EPictureTooLarge);
    EXPECT_THROW(CheckPictureSize(int64_t(1) << 40, 1), EPictureTooLarge);
    EXPECT_THROW(CheckPictureSize(0, 5), EInvalidGraphic);
    EXPECT_THROW(TBitmap(100000, 100000), EPictureTooLarge);
}

// Three 24-bit pixels take 9 bytes, padded to 12 per row, and pixel 1 sits at bytes 3 to 5 in
// blue, green, red order. Rows outside 0 to 1 throw.
TEST(Bitmap, ScanLineHoldsBlueGreenRedAndChecksItsRow) {
    TBitmap b(3, 2, pf24bit);
    b.SetPixel(1, 1, RGB(10, 20, 30));
    const uint8_t* row = b.ScanLine(1);
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    EXPECT_EQ(b.RowBytes(), 12);
    EXPECT_THROW(b.ScanLine(2), EInvalidGraphic);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphic);
}

// SamePixels compares colours, so a 4-bit bitmap matches its 24- and 32-bit conversions. The
// QImage pixel is masked to ignore its alpha byte.
TEST(Bitmap, PixelFormatConversionKeepsColours) {
    TBitmap b = RandomBitmap(9, 5, pf4bit, 7);
    TBitmap c = b;
    c.SetPixelFormat(pf24bit);
    EXPECT_TRUE(c.SamePixels(b));
    TBitmap d = b;
    d.SetPixelFormat(pf32bit);
    EXPECT_TRUE(d.SamePixels(b));
    QImage q = b.ToQImage();
    EXPECT_EQ(q.pixel(3, 2) & 0xFFFFFF, static_cast<unsigned>(qRgb(GetRValue(b.Pixel(3, 2)), GetGValue(b.Pixel(3, 2)),
                                                                      GetBValue(b.Pixel(3, 2))) & 0xFFFFFF));
    EXPECT_TRUE(TBitmap::FromQImage(q).SamePixels(b));
}

TEST(Bmp, EveryPixelFormatSurvivesOurWriterAndReader) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(BitsOfPixelFormat(pf));
        TBitmap b = RandomBitmap(13, 7, pf, 3);
        TBitmap r = DecodeBMP(AsBytes(EncodeBMP(b)));
        EXPECT_EQ(r.PixelFormat(), pf);
        EXPECT_TRUE(r.SamePixels(b));
    }
}

TEST(Bmp, CoreHeaderTopDownAndSixteenBitFilesDecodeExactly) {
    // 12-byte header, 8 bits, a 3-entry-per-colour table of 256, 2 x 2 pixels.
    std::string core = "BM" + std::string(8, '\0');
    std::string dib;
    AppendU16(dib, 12), AppendU16(dib, 0), AppendU16(dib, 2), AppendU16(dib, 2), AppendU16(dib, 1), AppendU16(dib, 8);
    for (int i = 0; i < 256; ++i) dib += std::string{char(i), char(255 - i), char(7)};   // blue, green, red
    // Pixel data starts after 14 + 12 + 768 = 794 bytes, written little-endian as 0x1A, 0x03.
    uint32_t off = static_cast<uint32_t>(14 + dib.size());
    core += std::string{char(off & 0xFF), char(off >> 8), 0, 0} + dib;
    core += std::string{1, 2, 0, 0, 3, 4, 0, 0};   // bottom row 1 2, top row 3 4
    TBitmap b = DecodeBMP(AsBytes(core));
    // Rows are stored bottom first, so (0, 1) is index 1, whose entry is blue 1, green 254, red 7.
    EXPECT_EQ(b.Pixel(0, 1), RGB(7, 254, 1));
    EXPECT_EQ(b.Pixel(1, 0), RGB(7, 251, 4));

    // 40-byte header, 16 bits 5-5-5, top-down (negative height).
    TBitmap ref(2, 2, pf24bit);
    std::string f = EncodeBMP(ref);
    // Starting from a 24-bit file, the height is patched to -2 at 22 and the bit count to 16 at
    // 28, and the old pixels after the 54 header bytes are dropped. Each 2-pixel row is 4 bytes
    // and needs no padding.
    f = Patch(f, 22, {0xFE, 0xFF, 0xFF, 0xFF});      // height -2
    f = Patch(f, 28, {16, 0});
    f.resize(54);
    f += std::string{char(0x00), char(0x7C), char(0xE0), char(0x03), char(0x1F), char(0x00), char(0xFF), char(0x7F)};
    TBitmap s = DecodeBMP(AsBytes(f));
    // The 5-5-5 values 0x7C00, 0x03E0, 0x001F and 0x7FFF give red, green, blue and white. The file
    // is top-down, so its first row is row 0.
    EXPECT_EQ(s.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.Pixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(s.Pixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(s.Pixel(1, 1), RGB(255, 255, 255));
}

TEST(Bmp, RunLengthEncodedFilesDecodeExactly) {
    auto rleFile = [](int bits, const std::string& data) {
        // Builds a 4 x 3 bitmap with a 16-entry palette. The file keeps both headers and 1 << bits
        // four-byte palette entries, sets the compression field at 30 to 1 for RLE8 or 2 for RLE4,
        // and appends the RLE data.
        TBitmap ref(4, 3, bits == 8 ? pf8bit : pf4bit);
        std::vector<TColor> pal;
        for (int i = 0; i < 16; ++i) pal.push_back(RGB(i * 16, 0, 0));
        ref.SetPalette(pal);
        std::string f = EncodeBMP(ref);
        size_t off = 14 + 40 + (size_t(1) << bits) * 4;
        f.resize(off);
        f[30] = static_cast<char>(bits == 8 ? 1 : 2);
        return f + data;
    };
    // RLE8: bottom row a run of 4 x 5, end of line; absolute 1 2 3 (padded), end of line; a
    // delta to column 2, a run of 2 x 9, end of bitmap.
    std::string rle8 = std::string{4, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 9, 0, 1};
    TBitmap b = DecodeBMP(AsBytes(rleFile(8, rle8)));
    // Rows are listed top first: the file's first line, the run of 5s, is bottom row 2, and row 0
    // starts two columns in after the delta.
    int want8[3][4] = {{0, 0, 9, 9}, {1, 2, 3, 0}, {5, 5, 5, 5}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.PixelIndex(x, y), want8[y][x]) << x << "," << y;
    // RLE4: a run of 4 alternating 1 and 2, end of line, absolute 3 pixels 7 8 9, end of bitmap.
    std::string rle4 = std::string{4, 0x12, 0, 0, 0, 3, char(0x78), char(0x90), 0, 1};
    TBitmap c = DecodeBMP(AsBytes(rleFile(4, rle4)));
    // The run byte 0x12 alternates its high and low nibbles, giving 1 2 1 2. The absolute bytes
    // 0x78 0x90 give 7 8 9, and row 0 receives no data, so it stays 0.
    EXPECT_EQ(c.PixelIndex(0, 2), 1);
    EXPECT_EQ(c.PixelIndex(1, 2), 2);
    EXPECT_EQ(c.PixelIndex(3, 2), 2);
    EXPECT_EQ(c.PixelIndex(0, 1), 7);
    EXPECT_EQ(c.PixelIndex(2, 1), 9);
    EXPECT_EQ(c.PixelIndex(0, 0), 0);
}

TEST(Bmp, DamagedHeadersGiveNamedErrors) {
    // Patch offsets follow the 40-byte info header after the 14-byte file header: size at 14,
    // width 18, height 22, bit count 28, compression 30 and colours used 46, with the pixel offset
    // at 10.
    std::string good = EncodeBMP(RandomBitmap(4, 4, pf8bit));
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"header size 64", Patch(good, 14, {64}), "Bitmap header size 64 is not supported"},
        {"bit count 7", Patch(good, 28, {7}), "Bitmap bit count 7 is not supported"},
        {"RLE4 on 8 bits", Patch(good, 30, {2}), "Bitmap compression 2 is not supported"},
        {"more colours than the depth", Patch(good, 46, {0x01, 0x01}), "Bitmap color table is out of range"},
        {"huge width", Patch(good, 18, {0xFF, 0xFF, 0xFF, 0x7F}), "Image too large"},
        {"huge negative height", Patch(good, 22, {0x00, 0x00, 0x00, 0x80}), "Image too large"},
        {"zero width", Patch(good, 18, {0, 0, 0, 0}), "Image has an invalid size"},
        {"bits offset past the end", Patch(good, 10, {0xFF, 0xFF, 0, 0}), "Bitmap pixel data is truncated"},
    };
    // The colours-used patch makes 0x0101 = 257 entries, one over 256 for 8 bits. A height of
    // 0x80000000 is negative, with a magnitude past the cap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFails(c.bytes, c.message);
    }
}

TEST(Jpeg, OurWriterAndReaderKeepAFlatPictureAndItsSize) {
    TBitmap b(24, 16, pf24bit);
    // Two flat areas meet at x = 8. The samples at x = 2 and x = 20 lie away from that edge, where
    // quality 100 should stay within 3 per channel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) b.SetPixel(x, y, x < 8 ? RGB(200, 40, 40) : RGB(20, 20, 220));
    std::string j = EncodeJPEG(b, 100);
    TBitmap r = DecodeJPEG(AsBytes(j));
    ASSERT_EQ(r.Width(), 24);
    ASSERT_EQ(r.Height(), 16);
    for (auto [x, y] : {std::pair{2, 2}, std::pair{20, 12}}) {
        TColor want = b.Pixel(x, y), got = r.Pixel(x, y);
        EXPECT_NEAR(GetRValue(got), GetRValue(want), 3);
        EXPECT_NEAR(GetGValue(got), GetGValue(want), 3);
        EXPECT_NEAR(GetBValue(got), GetBValue(want), 3);
    }
    TJPEGImage img;
    TMemoryStream s(j);
    img.LoadFromStream(s);
    EXPECT_EQ(img.Width(), 24);
    // TJPEGImage loading the same bytes gives pixels equal to DecodeJPEG's.
    EXPECT_TRUE(img.Bitmap().SamePixels(r));
}

TEST(Jpeg, LibraryErrorsRaiseTheJpegErrorWithItsNumber) {
    std::string j = EncodeJPEG(RandomBitmap(8, 8, pf24bit), 50);
    try {
        // The start marker is followed by an invalid marker and junk. The library's error becomes
        // an EJPEG whose message starts with the numbered-error prefix.
        DecodeJPEG(AsBytes(std::string("\xFF\xD8\xFF\x01garbage")));
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message.rfind("JPEG error #", 0), 0u) << e.Message;
    }
    // Frame header patched to 12288 x 12288.
    size_t sof = j.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    ExpectFails(Patch(j, sof + 5, {0x30, 0x00, 0x30, 0x00}), "Image too large");
}

TEST(Png, LibpngPicturesDecodeToExactPixels) {
    // RGBA, 2 x 2.
    std::string rgba = MakePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, {{1, 2, 3, 4, 5, 6, 7, 255}, {9, 10, 11, 0, 13, 14, 15, 128}});
    TBitmap a = DecodePNG(AsBytes(rgba));
    ASSERT_TRUE(a.HasAlpha());
    EXPECT_EQ(a.Pixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(a.Alpha(0, 0), 4);
    EXPECT_EQ(a.Pixel(1, 1), RGB(13, 14, 15));
    EXPECT_EQ(a.Alpha(1, 1), 128);
    // Palette with tRNS on entry 0, 2 bits, interlaced.
    std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // Two-bit indices pack four to a byte, high bits first: 0x1B gives 0 1 2 3 and 0xE4 gives 3 2
    // 1 0. tRNS makes entry 0 clear and leaves the other entries opaque.
    std::string p = MakePng(4, 2, PNG_COLOR_TYPE_PALETTE, 2, {{0x1B}, {0xE4}}, pal, {0}, true);
    TBitmap b = DecodePNG(AsBytes(p));
    EXPECT_EQ(b.Alpha(0, 0), 0);
    EXPECT_EQ(b.Pixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(b.Pixel(3, 0), RGB(9, 9, 9));
    EXPECT_EQ(b.Pixel(0, 1), RGB(9, 9, 9));
    EXPECT_EQ(b.Alpha(1, 0), 255);
    // Grey, 16 bits, no alpha.
    std::string g = MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 16, {{0xAB, 0xCD}});
    TBitmap c = DecodePNG(AsBytes(g));
    EXPECT_FALSE(c.HasAlpha());
    // The 16-bit sample 0xABCD keeps only its high byte.
    EXPECT_EQ(c.Pixel(0, 0), RGB(0xAB, 0xAB, 0xAB));
    // Huge IHDR.
    ExpectFails(Patch(rgba, 16, {0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}), "PNG image is not valid");
}

TEST(Png, TextAndUnknownChunksCostNothingWhateverTheyDeclare) {
    const std::string good = MakePng(4, 2, PNG_COLOR_TYPE_RGB, 8, {std::vector<uint8_t>(12, 50), std::vector<uint8_t>(12, 60)});
    ASSERT_NO_THROW(DecodePNG(AsBytes(good)));
    // The value read after the plain file is the baseline; each case below must stay within 64 KiB
    // of it, whatever its chunks declare.
    const size_t base = LastPNGLibraryPeak();
    EXPECT_GT(base, 0u);
    struct Case {
        const char* name;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"a 3 MB text chunk", PngWithChunks(good, PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(3 << 20, 'x'))), true},
        {"a 3 MB unknown chunk", PngWithChunks(good, PngChunk("vpAg", std::string(3 << 20, 'u'))), true},
        {"many text chunks", PngWithChunks(good, [] {
             std::string c;
             for (int i = 0; i < 2000; ++i) c += PngChunk("tEXt", "Key" + std::string(1, '\0') + std::string(500, 't'));
             return c;
         }()), true},
        {"a text chunk declaring 1.8 GB", PngWithChunks(good, PngChunk("tEXt", "Comment", 0x6E000000)).substr(0, 3000), false},
    };
    // Each large chunk is 3 << 20 = 3145728 bytes. The last case declares 0x6E000000 bytes but is
    // cut to 3000, so it must fail rather than decode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decodes) {
            TBitmap b = DecodePNG(AsBytes(c.bytes));
            EXPECT_EQ(b.Pixel(3, 1), RGB(60, 60, 60));
        } else {
            EXPECT_THROW(DecodePNG(AsBytes(c.bytes)), EInvalidGraphic);
        }
        EXPECT_LT(LastPNGLibraryPeak(), base + 64 * 1024);
    }
}

TEST(Tiff, LibtiffPicturesDecodeToExactPixels) {
    TTempDir dir;
    std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // Three samples per pixel, rows top first: (1, 1) is the last three bytes.
    TBitmap a = DecodeTIFF(AsBytes(MakeTiff(dir.File("rgb.tif"), 2, 2, 3, rgb)));
    EXPECT_FALSE(a.HasAlpha());
    EXPECT_EQ(a.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(a.Pixel(1, 1), RGB(100, 110, 120));
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 0};
    // With four samples, the second pixel's alpha sample is 0, so that pixel is clear.
    TBitmap b = DecodeTIFF(AsBytes(MakeTiff(dir.File("rgba.tif"), 2, 1, 4, rgba)));
    ASSERT_TRUE(b.HasAlpha());
    EXPECT_EQ(b.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(b.Alpha(1, 0), 0);
    // The colour map holds all red values, then green, then blue, 256 each and 16 bits wide.
    // 0xFFFF scales to 255, and index 0 is all zero, so it gives black.
    std::vector<uint16_t> cmap(3 * 256, 0);
    cmap[1] = 0xFFFF;             // entry 1 red
    cmap[256 + 2] = 0xFFFF;       // entry 2 green
    std::vector<uint8_t> idx = {1, 2, 0};
    TBitmap c = DecodeTIFF(AsBytes(MakeTiff(dir.File("pal.tif"), 3, 1, 1, idx, &cmap)));
    EXPECT_EQ(c.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(c.Pixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.Pixel(2, 0), RGB(0, 0, 0));
    // A little-endian header pointing at a directory that has zero entries.
    ExpectFails(std::string("II*\0\x08\0\0\0\0\0", 10), "TIFF image is not valid");
}

TEST(Pcx, EightBitPaletteTwentyFourBitAndPlanarFilesDecodeExactly) {
    // PCX header layout: marker 0x0A at 0, version 5, encoding 1, bits per plane at 3, maximum x
    // and y (size minus one) at 8 and 10, a 16-entry palette at 16, planes at 65 and bytes per
    // line at 66. Only low bytes are set, so sizes stay at 256 or below.
    auto header = [](int bits, int planes, int w, int h, int bpl) {
        std::string s(128, '\0');
        s[0] = 0x0A, s[1] = 5, s[2] = 1, s[3] = static_cast<char>(bits);
        s[8] = static_cast<char>(w - 1), s[10] = static_cast<char>(h - 1);
        for (int i = 0; i < 16; ++i) s[16 + i * 3] = static_cast<char>(i * 16);   // EGA: red ramp
        s[65] = static_cast<char>(planes);
        s[66] = static_cast<char>(bpl);
        return s;
    };
    // 8 bits, 3 x 2: a run of 3 x 7 (0xC3 7), then 1, 2, then 0xC1 0xC5 (a literal 0xC5).
    // Lines are 4 bytes: 7 7 7 1 | 2 0xC5 0 0.
    std::string p8 = header(8, 1, 3, 2, 4) + std::string{char(0xC3), 7, 1, 2, char(0xC1), char(0xC5), 0, 0};
    // A 0x0C byte followed by 768 bytes is the 256-entry palette after the pixel data. Entry i is
    // (i, i / 2, 3), so index 2 gives (2, 1, 3).
    p8 += '\x0C';
    for (int i = 0; i < 256; ++i) p8 += std::string{char(i), char(i / 2), 3};
    TBitmap a = DecodePCX(AsBytes(p8));
    EXPECT_EQ(a.Pixel(0, 0), RGB(7, 3, 3));
    EXPECT_EQ(a.Pixel(0, 1), RGB(2, 1, 3));
    EXPECT_EQ(a.Pixel(1, 1), RGB(0xC5, 0xC5 / 2, 3));
    // 24 bits in 3 planes, 2 x 1, no runs.
    std::string p24 = header(8, 3, 2, 1, 2) + std::string{10, 11, 20, 21, 30, 31};
    TBitmap b = DecodePCX(AsBytes(p24));
    EXPECT_EQ(b.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.Pixel(1, 0), RGB(11, 21, 31));
    // 1 bit in 4 planes (16 colours), 8 x 1: pixel x has the bits of x.
    std::string p4 = header(1, 4, 8, 1, 1) + std::string{0x55, 0x33, 0x0F, 0x00};
    TBitmap c = DecodePCX(AsBytes(p4));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.Pixel(x, 0), RGB(x * 16, 0, 0)) << x;
    // Regression: 1 bit in 3 planes was taken for 24 bits and read past its line.
    std::string p3 = header(1, 3, 8, 1, 1) + std::string{0x55, 0x33, 0x0F};
    TBitmap d = DecodePCX(AsBytes(p3));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d.Pixel(x, 0), RGB(x * 16, 0, 0)) << x;
    // 130 bytes keep the header and only two of the six pixel bytes.
    ExpectFails(p24.substr(0, 130), "PCX data is truncated");
    // Maximum x and y of 0xFFFF make 65536 x 65536 pixels, above the cap.
    ExpectFails(Patch(Patch(p24, 8, {0xFF, 0xFF}), 10, {0xFF, 0xFF}), "Image too large");
}

TEST(Gif, FramesDecodeToExactPixelsWithTransparencyAndInterlace) {
    TBitmap f = RandomBitmap(11, 9, pf8bit, 5);
    TBitmap plain = DecodeGIF(AsBytes(MakeGif(f)));
    EXPECT_EQ(plain.PixelFormat(), pf8bit);
    EXPECT_TRUE(plain.SamePixels(f));
    EXPECT_TRUE(DecodeGIF(AsBytes(MakeGif(f, true, -1, true))).SamePixels(f));
    // Transparent index 3: those pixels are clear, the others opaque.
    TBitmap t = DecodeGIF(AsBytes(MakeGif(f, false, 3)));
    ASSERT_TRUE(t.HasAlpha());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x) {
            EXPECT_EQ(t.Alpha(x, y), f.PixelIndex(x, y) == 3 ? 0 : 255);
            if (f.PixelIndex(x, y) != 3) {
                EXPECT_EQ(t.Pixel(x, y), f.Pixel(x, y));
            }
        }
    // A frame partly outside the screen is clipped; the rest of the screen is clear.
    TBitmap c = DecodeGIF(AsBytes(MakeGif(f, false, -1, false, 8, 8, 4, 2)));
    // The frame sits at (4, 2) on an 8 x 8 screen, so screen pixel (7, 7) is frame pixel (3, 5).
    // Frame pixels right of or below the screen are dropped.
    EXPECT_EQ(c.Width(), 8);
    EXPECT_EQ(c.Alpha(0, 0), 0);
    EXPECT_EQ(c.Pixel(4, 2), f.Pixel(0, 0));
    EXPECT_EQ(c.Pixel(7, 7), f.Pixel(3, 5));
}

TEST(Gif, OurEncoderIsReadByQtsGifReaderToo) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit}) {
        TBitmap f = RandomBitmap(97, 61, pf, 11);
        // Qt's own GIF reader decodes the same bytes independently, which checks the written
        // format and not only the matching reader.
        std::string gif = MakeGif(f, pf == pf4bit);
        QByteArray data(gif.data(), static_cast<qsizetype>(gif.size()));
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, "gif");
        QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(TBitmap::FromQImage(img).SamePixels(f)) << BitsOfPixelFormat(pf);
    }
}

TEST(Gif, DamagedFilesGiveNamedErrors) {
    TBitmap f = RandomBitmap(4, 4, pf8bit);
    std::string good = MakeGif(f);
    // The six-byte signature is checked, and this version string is refused.
    ExpectFails("GIF88a" + good.substr(6), "Unknown GIF version");
    // Bytes 6 to 9 hold the screen width and height; 0xFFFF for each is over the cap.
    ExpectFails(Patch(good, 6, {0xFF, 0xFF, 0xFF, 0xFF}), "Image too large");
    // Byte 10's packed flags are zeroed, bytes 11 and 12 are kept, and the 768 table bytes after
    // the 13-byte header are cut.
    std::string noTable = good.substr(0, 10) + '\0' + good.substr(11, 2) + good.substr(13 + 768);
    ExpectFails(noTable, "GIF image has no color table");
    // The header and table are followed at once by the trailer ';', so the file holds no frame.
    ExpectFails(good.substr(0, 13 + 768) + ";", "GIF image contains no picture");
    size_t frame = 13 + 768;
    // After the 10-byte image descriptor, frame + 10 is the code size byte; 12 is out of range.
    ExpectFails(Patch(good, frame + 10, {12}), "GIF code size not in range 2 to 9");
}

namespace {
// A little-endian TIFF of 8-bit grey, 64 x 64, with the given strip entries (none: no pixel data).
std::string GreyTiff(bool strips, uint32_t offset = 0, uint32_t bytes = 0) {
    // Entries are in ascending tag order; each holds a tag, a type (3 short, 4 long), count 1 and
    // a value. The tags give width and height 64, 8 bits, compression 1, photometric 1, samples 1
    // and rows per strip 64, plus the optional strip offset and byte count tags 273 and 279.
    std::vector<std::array<uint32_t, 4>> e = {{256, 4, 1, 64}, {257, 4, 1, 64}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                              {262, 3, 1, 1}};
    if (strips) e.push_back({273, 4, 1, offset});
    e.push_back({277, 3, 1, 1});
    e.push_back({278, 4, 1, 64});
    if (strips) e.push_back({279, 4, 1, bytes});
    std::string s("II*\0\x08\0\0\0", 8);
    AppendU16(s, static_cast<unsigned>(e.size()));
    for (const auto& f : e) {
        AppendU16(s, f[0]);
        AppendU16(s, f[1]);
        // Count and value are written as low then high 16-bit halves, forming little-endian 32-bit
        // fields, so a short value sits in the low half.
        AppendU16(s, f[2] & 0xFFFF), AppendU16(s, f[2] >> 16);
        AppendU16(s, f[3] & 0xFFFF), AppendU16(s, f[3] >> 16);
    }
    // A zero next-directory offset ends the file after this single directory.
    s += std::string(4, '\0');
    return s;
}
}  // namespace

TEST(Pictures, FilesThatFailTheirFormatsOwnChecksAreRefused) {
    std::string pcx8(128, '\0');
    // A 4 x 2 eight-bit PCX with 4 bytes per line. The value 7 is below 0xC0, so each byte is one
    // literal pixel.
    pcx8[0] = 0x0A, pcx8[1] = 5, pcx8[2] = 1, pcx8[3] = 8, pcx8[8] = 3, pcx8[10] = 1, pcx8[65] = 1, pcx8[66] = 4;
    pcx8 += std::string(8, 7);   // two lines of four bytes, no palette after them
    std::string rle8 = EncodeBMP(RandomBitmap(16, 16, pf8bit, 9));
    // Compression field 1 claims RLE8 while the data are raw indices.
    rle8[30] = 1;   // marked RLE8, the pixels raw
    // Keeps the headers and the 256-entry palette, 14 + 40 + 1024 bytes, and drops the pixels so
    // RLE bytes can be appended.
    std::string shortRow = EncodeBMP(RandomBitmap(4, 3, pf8bit, 9)).substr(0, 14 + 40 + 1024);
    shortRow[30] = 1;
    const std::string rowRun = shortRow + std::string{5, 1, 0, 1};     // a run of 5 in a row of 4
    const std::string deltaOut = shortRow + std::string{0, 2, 9, 0, 0, 1};   // a delta past the right edge
    const std::string tiffNoStrips = GreyTiff(false);
    // One offset lies far beyond the file. The other starts inside it, but a 64 x 64 strip needs
    // 4096 bytes that the file does not hold.
    const std::string tiffStripsOutside = GreyTiff(true, 100000, 4096);
    const std::string tiffStripsTooLong = GreyTiff(true, 8, 4096);
    const std::pair<const char*, std::pair<std::string, const char*>> cases[] = {
        {"TIFF without strips", {tiffNoStrips, "TIFF image is not valid"}},
        {"TIFF strips past the end", {tiffStripsOutside, "TIFF image is not valid"}},
        {"TIFF strips longer than the file", {tiffStripsTooLong, "TIFF image is not valid"}},
        {"8-bit PCX without its palette", {pcx8, "PCX palette is missing"}},
        {"BMP marked RLE8 over raw pixels", {rle8, "Bitmap RLE data is not valid"}},
        {"RLE8 run longer than its row", {rowRun, "Bitmap RLE data is not valid"}},
        {"RLE8 delta past the right edge", {deltaOut, "Bitmap RLE data is not valid"}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        ExpectFails(c.first, c.second);
    }
    // With its palette the same PCX reads.
    std::string withPalette = pcx8 + '\x0C';
    for (int i = 0; i < 256; ++i) withPalette += std::string{char(i), 0, 0};
    // The first byte, 7, indexes palette entry (7, 0, 0).
    EXPECT_EQ(DecodePCX(AsBytes(withPalette)).Pixel(0, 0), RGB(7, 0, 0));
}

TEST(Pictures, TruncatedGifAndJpegKeepWhatWasDecoded) {
    TBitmap f = RandomBitmap(32, 32, pf8bit, 4);
    const std::string gif = MakeGif(f);
    // Half the GIF still yields the full 32 x 32 size and an exact first row.
    TBitmap g = DecodeGIF(AsBytes(gif.substr(0, gif.size() / 2)));
    ASSERT_EQ(g.Width(), 32);
    for (int x = 0; x < 32; ++x) EXPECT_EQ(g.Pixel(x, 0), f.Pixel(x, 0)) << x;
    const std::string jpg = EncodeJPEG(RandomBitmap(64, 64, pf24bit, 6), 90);
    const TBitmap whole = DecodeJPEG(AsBytes(jpg));
    // Two thirds of the JPEG keep the full height and a first row equal to that of the whole
    // decode.
    TBitmap j = DecodeJPEG(AsBytes(jpg.substr(0, jpg.size() * 2 / 3)));
    ASSERT_EQ(j.Height(), 64);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(j.Pixel(x, 0), whole.Pixel(x, 0)) << x;
}

TEST(Pictures, AValidFileCutAtEveryOffsetFailsCleanlyOrDecodes) {
    TTempDir dir;
    std::vector<uint8_t> rgb(8 * 6 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    // Six rows of 32 bytes, eight RGBA pixels each.
    std::vector<std::vector<uint8_t>> rows(6, std::vector<uint8_t>(8 * 4, 77));
    std::string pcx(128, '\0');
    // An 8 x 6 PCX with 8 bytes per line. The values 0 to 63 stay below 0xC0, so the 48 pixel
    // bytes are literals, followed by the palette.
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 7, pcx[10] = 5, pcx[65] = 1, pcx[66] = 8;
    for (int i = 0; i < 48; ++i) pcx += static_cast<char>(i & 0x3F);
    pcx += '\x0C' + std::string(768, '\x33');
    const std::pair<const char*, std::string> files[] = {
        {"bmp", EncodeBMP(RandomBitmap(8, 6, pf8bit))},
        {"bmp4", EncodeBMP(RandomBitmap(8, 6, pf4bit))},
        {"gif", MakeGif(RandomBitmap(8, 6, pf8bit), true)},
        {"jpeg", EncodeJPEG(RandomBitmap(8, 6, pf24bit))},
        {"png", MakePng(8, 6, PNG_COLOR_TYPE_RGBA, 8, rows)},
        {"tiff", MakeTiff(dir.File("a.tif"), 8, 6, 3, rgb)},
        {"pcx", pcx},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // Each whole file must decode before its prefixes are tried.
        EXPECT_NO_THROW(DecodeImage(AsBytes(bytes)));
        // Every prefix, from empty to one byte short, must either decode to a bitmap of positive
        // width or throw an Exception. An exception of any other type escapes the try and fails
        // the test.
        for (size_t n = 0; n < bytes.size(); ++n) {
            try {
                TBitmap b = DecodeImage(AsBytes(bytes.substr(0, n)));
                EXPECT_GT(b.Width(), 0);
            } catch (const Exception&) {
            }
        }
    }
}
