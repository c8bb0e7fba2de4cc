// The ICO/CUR reader: the directory, each image with its mask, and the checks on damaged files.
#include <gtest/gtest.h>

#include "platform/ImageCodecs.h"
#include "tests/support/IconFiles.h"

using namespace iconfiles;

namespace {

// Sets every pixel to one colour, so any pixel can be checked against c.
TBitmap Filled(int w, int h, TPixelFormat pf, TColor c) {
    TBitmap b(w, h, pf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}

}  // namespace

TEST(IcoCodec, TheLargestImageWithItsMaskAsAlpha) {
    TBitmap small = Filled(16, 16, pf4bit, clRed);
    TBitmap big = Filled(32, 32, pf24bit, clBlue);
    TBitmap mask(32, 32, pf1bit);
    mask.SetPixelIndex(3, 5, 1);
    // The file has two entries: a 16 x 16 four-bit image, and a 32 x 32 24-bit image whose mask
    // has only (3, 5) set.
    const std::string file = IconFile({Entry(small, 16), Entry(big, 0, &mask)});

    const TIconDirectory dir = ReadIconDirectory(AsBytes(file));
    ASSERT_EQ(dir.Entries.size(), 2u);
    EXPECT_EQ(dir.Type, 1);
    EXPECT_EQ(dir.Entries[0].ColorCount, 16);

    const TIconImage first = DecodeIconImage(AsBytes(file), dir.Entries[0]);
    EXPECT_EQ(first.Color.PixelFormat(), pf4bit);
    EXPECT_EQ(first.Color.Width(), 16);
    EXPECT_EQ(first.Color.Height(), 16);
    EXPECT_EQ(first.Color.Pixel(7, 7), clRed);

    // DecodeICO returns the largest entry. A set mask bit gives alpha 0 at that pixel, and clear
    // bits give 255.
    const TBitmap b = DecodeICO(AsBytes(file));
    ASSERT_EQ(b.Width(), 32);
    ASSERT_EQ(b.Height(), 32);
    EXPECT_EQ(b.Pixel(0, 0), clBlue);
    EXPECT_EQ(b.Alpha(0, 0), 255);
    EXPECT_EQ(b.Alpha(3, 5), 0);

    TIcon icon;
    TMemoryStream s(file);
    icon.LoadFromStream(s);
    EXPECT_EQ(icon.Width(), 32);
    TMemoryStream back;
    icon.SaveToStream(back);
    // Saving a loaded icon writes back the loaded bytes unchanged.
    EXPECT_EQ(back.Data(), file);
}

TEST(IcoCodec, CursorsAndThirtyTwoBitAlpha) {
    // Type 2 marks a cursor. The directory reports the two trailing arguments as Planes and
    // BitCount, and the pixels still decode.
    const std::string cursor = SquareIcon(8, clLime, 2, 3, 4);
    const TIconDirectory dir = ReadIconDirectory(AsBytes(cursor));
    EXPECT_EQ(dir.Type, 2);
    EXPECT_EQ(dir.Entries[0].Planes, 3);
    EXPECT_EQ(dir.Entries[0].BitCount, 4);
    EXPECT_EQ(DecodeICO(AsBytes(cursor)).Pixel(2, 2), clLime);

    TBitmap argb(4, 4, pf32bit);
    argb.SetHasAlpha(true);
    argb.SetPixel(1, 1, clRed, 128);
    // A 32-bit image keeps its own alpha: 128 where it was set, 0 where the pixel was never
    // written.
    const TBitmap b = DecodeICO(AsBytes(IconFile({Entry(argb)})));
    EXPECT_EQ(b.Alpha(1, 1), 128);
    EXPECT_EQ(b.Alpha(0, 0), 0);
}

TEST(IcoCodec, DamagedFilesAreRefused) {
    const std::string good = SquareIcon(8, clRed);
    auto with = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Offsets follow the ICO layout: reserved at 0, type at 2, count at 4, and the first 16-byte
    // entry at 6, with its image size at 14 and image offset at 18. The last case keeps the
    // header, the entry, the 40-byte image header and 20 pixel bytes.
    const struct {
        const char* Name;
        std::string File;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 6)},
        {"reserved field set", with(0, std::string("\x01\x00", 2))},
        {"type 3", with(2, std::string("\x03\x00", 2))},
        {"no entries", with(4, std::string("\x00\x00", 2))},
        {"directory longer than the data", with(4, std::string("\xFF\x00", 2))},
        {"image beyond the data", with(18, std::string("\xFF\xFF\x00\x00", 4))},
        {"image offset beyond the data", with(18, std::string("\x00\x00\x01\x00", 4))},
        {"image shorter than its header", with(14, std::string("\x10\x00\x00\x00", 4))},
        {"colour rows cut", good.substr(0, 6 + 16 + 40 + 20)},
    };
    for (const auto& c : cases) EXPECT_THROW(DecodeICO(AsBytes(c.File)), EInvalidGraphic) << c.Name;
}

TEST(IcoCodec, AnImageWithoutMaskRowsShowsOpaque) {
    const std::string file = SquareIcon(8, clRed);
    // The 8 mask rows of 4 bytes each are the last bytes of the file; the size field shrinks with them.
    std::string cut = file.substr(0, file.size() - 32);
    // The image starts at 22, after the 6-byte header and one 16-byte entry; its new size is
    // written little-endian into the size field at 14.
    const unsigned size = unsigned(cut.size() - 22);
    for (int i = 0; i < 4; ++i) cut[14 + size_t(i)] = char((size >> (8 * i)) & 0xFF);
    const TBitmap b = DecodeICO(AsBytes(cut));
    EXPECT_EQ(b.Alpha(4, 4), 255);
    EXPECT_EQ(b.Pixel(4, 4), clRed);
}
