// Picture sizes read from file headers: GIF from the screen descriptor, JPEG through libjpeg;
// short, damaged and missing files give no size and leave the caller's values alone.

#include <gtest/gtest.h>

#include "PictureMakers.h"
#include "TestUtil.h"
#include "platform/PictureSize.h"

TEST(PictureSize, GifAndJpegSizesComeFromTheirHeaders) {
    TTempDir dir;
    std::string gif = "GIF89a";
    AppendU16(gif, 300);
    AppendU16(gif, 2);
    gif += std::string("\x80\x00\x00", 3);
    dir.Write("a.gif", gif);
    dir.Write("b.jpg", EncodeJPEG(RandomBitmap(17, 5, pf24bit)));

    int w = 0, h = 0;
    ASSERT_TRUE(ReadGIFSize(dir.File("a.gif"), w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 2);
    ASSERT_TRUE(ReadJPEGSize(dir.File("b.jpg"), w, h));
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 5);
}

TEST(PictureSize, ShortDamagedAndMissingFilesGiveNoSize) {
    TTempDir dir;
    dir.Write("short.gif", "GIF89a\x10");
    const std::string jpeg = EncodeJPEG(RandomBitmap(8, 8, pf24bit));
    dir.Write("cut.jpg", jpeg.substr(0, 12));
    dir.Write("text.jpg", "not a picture at all");
    struct Case { const char* name; bool (*read)(const std::string&, int&, int&); };
    const Case cases[] = {
        {"short.gif", ReadGIFSize}, {"missing.gif", ReadGIFSize},
        {"cut.jpg", ReadJPEGSize},  {"text.jpg", ReadJPEGSize}, {"missing.jpg", ReadJPEGSize},
    };
    for (const Case& c : cases) {
        int w = -7, h = -7;
        EXPECT_FALSE(c.read(dir.File(c.name), w, h)) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_EQ(h, -7) << c.name;
    }
}
