/*
 * Tests picture loading and the image-library helpers. TPicture picks its graphic class from the
 * file extension, ignoring case, through a static registry of formats that tests can extend. The
 * Load* functions either fill a TBitmap or report the failure in a message dialog, which
 * TDialogScript records, unless asked to stay quiet. Further tests cover resource bitmaps and the
 * parsers for two kinds of message file. Every input is generated into a temp folder by the
 * picture makers.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "PictureMakers.h"
#include "TestUtil.h"
#include "platform/DLL95V1.h"
#include "platform/Dialogs.h"
#include "platform/Jpeg.h"
#include "platform/Win1252.h"

// A random 5x4 24-bit bitmap is written as BMP and as JPEG under extensions in mixed case; the
// .wmf file holds no picture at all.
TEST(Picture, LoadsByExtensionWithoutRegardToCaseAndRefusesUnknownOnes) {
    TTempDir dir;
    TBitmap b = RandomBitmap(5, 4, pf24bit);
    dir.Write("A.BMP", EncodeBMP(b));
    dir.Write("b.Jpg", EncodeJPEG(b));
    dir.Write("c.wmf", "not read");
    TPicture p;
    int changes = 0;
    // Each successful load fires OnChange once, so two loads give 2.
    p.OnChange = [&](TObject*) { ++changes; };
    p.LoadFromFile(dir.File("A.BMP"));
    EXPECT_STREQ(p.Graphic()->ClassName(), "TBitmap");
    EXPECT_TRUE(p.Bitmap().SamePixels(b));
    p.LoadFromFile(dir.File("b.Jpg"));
    EXPECT_STREQ(p.Graphic()->ClassName(), "TJPEGImage");
    EXPECT_EQ(p.Width(), 5);
    EXPECT_EQ(changes, 2);
    try {
        p.LoadFromFile(dir.File("c.wmf"));
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message, "Unknown picture file extension (.wmf)");
    }
    // The refused load leaves the previous JPEG graphic in place; asking for Bitmap() then
    // converts that graphic to a TBitmap, as the next ClassName check shows.
    EXPECT_STREQ(p.Graphic()->ClassName(), "TJPEGImage");   // unchanged
    EXPECT_EQ(p.Bitmap().Width(), 5);                        // converted on request
    EXPECT_STREQ(p.Graphic()->ClassName(), "TBitmap");

    // The format is registered as "THB", unregistered as "thb" and queried as ".THB", so lookups
    // ignore both case and the leading dot; unregistering matters because the registry is static
    // and would otherwise outlive this test.
    TPicture::RegisterFileFormat("THB", "Thumbnails", [] { return std::make_unique<TBitmap>(); });
    dir.Write("d.thb", EncodeBMP(b));
    p.LoadFromFile(dir.File("d.thb"));
    EXPECT_TRUE(p.Bitmap().SamePixels(b));
    TPicture::UnregisterFileFormat("thb");
    EXPECT_FALSE(TPicture::IsRegisteredExtension(".THB"));
}

// Every extension must be registered and must appear in GraphicFilter as "*.ext|" in lower case;
// .pcx has no sample bytes, so only its registration is checked, and the one TIFF is reused under
// both .tif and .tiff.
TEST(Picture, EveryFormatTheDecodersReadIsRegistered) {
    TTempDir dir;
    TBitmap b = RandomBitmap(5, 4, pf8bit, 3);
    // Four rows of 5*3 = 15 bytes, each byte 7, make a 5x4 RGB image with 8 bits per channel.
    std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(5 * 3, 7));
    const std::string gif = MakeGif(b), png = MakePng(5, 4, PNG_COLOR_TYPE_RGB, 8, rows);
    const std::string tif = MakeTiff(dir.File("made.tif"), 5, 4, 3, std::vector<uint8_t>(5 * 4 * 3, 9));
    const std::pair<const char*, std::string> files[] = {
        {"a.gif", gif}, {"b.PNG", png}, {"c.tif", tif}, {"d.tiff", tif}, {"e.pcx", std::string()}, {"f.jpe", EncodeJPEG(b)}};
    for (const auto& [name, bytes] : files) {
        const std::string ext = ExtractFileExt(name);
        EXPECT_TRUE(TPicture::IsRegisteredExtension(ext)) << name;
        EXPECT_NE(TPicture::GraphicFilter().find("*" + AnsiLowerCase(ext) + "|"), std::string::npos) << name;
        if (bytes.empty()) continue;
        dir.Write(name, bytes);
        TPicture p;
        p.LoadFromFile(dir.File(name));
        EXPECT_EQ(p.Width(), 5) << name;
        EXPECT_EQ(p.Height(), 4) << name;
    }
    TPicture p;
    p.LoadFromFile(dir.File("a.gif"));
    EXPECT_TRUE(p.Bitmap().SamePixels(b));
    TMemoryStream saved;
    // Assigning a null picture empties p; the PNG saved afterwards must match the file's bytes
    // exactly.
    p.Assign(static_cast<const TPicture*>(nullptr));
    p.LoadFromFile(dir.File("b.PNG"));
    p.Graphic()->SaveToStream(saved);
    EXPECT_EQ(saved.Data(), png);   // saved back as read
}

// Each failure returns false, leaves the bitmap empty and shows one message captioned "Error", in
// call order: the truncated GIF, PNG data under a .jpg name, then the missing file.
TEST(ImageLib, EachLoaderFillsTheBitmapOrShowsTheLibraryMessage) {
    TTempDir dir;
    TBitmap b = RandomBitmap(6, 3, pf8bit);
    dir.Write("a.bmp", EncodeBMP(b));
    dir.Write("a.gif", MakeGif(b));
    dir.Write("bad.gif", "GIF89a\x05");
    dir.Write("png.jpg", MakePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {{1}}));
    TDialogScript script;
    TBitmap out;
    EXPECT_TRUE(LoadBMP(dir.File("a.bmp"), 24, 1, nullptr, out));
    EXPECT_TRUE(out.SamePixels(b));
    EXPECT_TRUE(LoadGIF(dir.File("a.gif"), 0, 0, nullptr, out));
    EXPECT_TRUE(out.SamePixels(b));
    EXPECT_TRUE(script.Shown.empty());

    EXPECT_FALSE(LoadGIF(dir.File("bad.gif"), 0, 0, nullptr, out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(LoadJPEG(dir.File("png.jpg"), 0, 0, nullptr, out));
    EXPECT_FALSE(LoadPNG(dir.File("missing.png"), 0, 0, nullptr, out));
    ASSERT_EQ(script.Shown.size(), 3u);
    EXPECT_EQ(script.Shown[0].Text, "The image file is damaged:\r\nGIF image is truncated");
    EXPECT_EQ(script.Shown[0].Caption, "Error");
    EXPECT_EQ(script.Shown[1].Text.rfind("The image file holds a picture of another format", 0), 0u);
    EXPECT_EQ(script.Shown[2].Text.rfind("Cannot open the image file", 0), 0u);

    // The trailing false suppresses the message, so the count stays at 3.
    EXPECT_FALSE(LoadGIF(dir.File("bad.gif"), 0, 0, nullptr, out, false));   // quiet
    EXPECT_EQ(script.Shown.size(), 3u);

    std::string type, second;
    int w = 0, h = 0, bits = 0, i4 = -1, i5 = -1;
    // GetImageInfo reports the type, width, height and bit depth of the GIF just written, and a
    // second string of at most 25 characters.
    ASSERT_TRUE(GetImageInfo(dir.File("a.gif"), type, second, w, h, bits, i4, i5));
    EXPECT_EQ(type, "GIF");
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(bits, 8);
    EXPECT_LE(second.size(), 25u);
}

TEST(ImageLib, ResourceBitmapsAreFoundByNumberOrName) {
    TTempDir dir;
    // The "bitmaps" search path lets LoadResBitmap find "101.bmp" by number and "LOGO.bmp" by the
    // lower-case name; an unknown name or a non-empty module name fails.
    QDir::addSearchPath("bitmaps", PathToQ(dir.Path()));
    TBitmap b = RandomBitmap(4, 4, pf4bit);
    dir.Write("101.bmp", EncodeBMP(b));
    dir.Write("LOGO.bmp", EncodeBMP(b));
    TBitmap out;
    EXPECT_TRUE(LoadResBitmap("", "101", nullptr, out));
    EXPECT_TRUE(out.SamePixels(b));
    EXPECT_TRUE(LoadResBitmap("", "logo", nullptr, out));
    EXPECT_FALSE(LoadResBitmap("", "102", nullptr, out));
    EXPECT_FALSE(LoadResBitmap("other.dll", "101", nullptr, out));
    // ResourceNameOf keeps the file name up to its first dot and cuts it to 64 characters, so 70
    // x's come back as 64.
    EXPECT_EQ(ResourceNameOf("/pics/101.res"), "101");
    EXPECT_EQ(ResourceNameOf("logo.tar.res"), "logo");
    EXPECT_EQ(ResourceNameOf("/a/" + std::string(70, 'x') + ".res"), std::string(64, 'x'));
}

TEST(ImageLib, ScrollMessageFilesFillFontSpeedTextAndBackground) {
    TTempDir dir;
    struct Case {
        const char* name;
        const char* text;
        TColor color;
        int height;
        const char* font;
        TFontStyles style;
        TColor back;
        int speed;
        const char* message;
    } cases[] = {
        {"every field", "/fc|16711680/fh|-20/fn|Arial/fs|/ft|1000/bc|0/sp|3/sm|Hello/eo|", 0xFF0000, -20, "Arial",
         fsBold, 0, 3, "Hello"},
        {"no colour tag", "/fh|-20/fn|Arial/fs|/ft|1000/bc|0/sp|3/sm|Hello/eo|", 255, -20, "Arial", fsBold, 0, 3,
         "Hello"},
        // Without "/sm|" the speed field has no closing tag either.
        {"no message tag", "/fc|1/fh|-20/fn|Arial/fs|/ft|1/bc|0/sp|3/eo|", 1, -20, "Arial", fsBold, 0, 1,
         " Invallid message format ! "},
        {"a style of one character", "/fc|1/fh|/fn|Arial/fs|/ft|1/bc|0/sp|3/sm|x/eo|", 1, -99, "Arial", fsBold, 0, 3, "x"},
        {"size wins over height", "/fc|1/fh|-20/fn|Arial/fs|12/ft|0101/bc|0/sp|3/sm|x/eo|", 1, -16, "Arial",
         fsItalic | fsStrikeOut, 0, 3, "x"},
    };
    // Font height -99, underline, speed -1 and background -1 are preset, so the expectations show
    // what each file changes: without /fc| the colour becomes 255, an empty /fh| keeps -99, /fs|12
    // overrides the height with -16, and /ft| is a flag string where "1000" gives bold and "0101"
    // gives italic plus strikeout. Without /sm| the speed ends as 1 and the text is the fixed
    // error message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("m.scm", c.text);
        TFont font;
        font.Height = -99;
        font.Style = fsUnderline;
        int speed = -1;
        std::string text;
        TColor back = -1;
        ASSERT_TRUE(ReadScrollMessage(dir.File("m.scm"), font, speed, text, back));
        EXPECT_EQ(font.Color, c.color);
        EXPECT_EQ(font.Height, c.height);
        EXPECT_EQ(font.Name, c.font);
        EXPECT_EQ(font.Style, c.style);
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(text, c.message);
    }
    TFont font;
    int speed = 0;
    std::string text;
    TColor back = 0;
    // A missing file returns false, while a colour that is not a number throws EConvertError.
    EXPECT_FALSE(ReadScrollMessage(dir.File("none.scm"), font, speed, text, back));
    dir.Write("bad.scm", "/fc|red/fh|");
    EXPECT_THROW(ReadScrollMessage(dir.File("bad.scm"), font, speed, text, back), EConvertError);
}

// Lines hold, in order, the title, colour, height, font name, size, style flags and background,
// then the speed, and every line from the ninth is a message; the size 10 wins over the height
// -12, and "01" gives italic. A file of only three lines fails on index 3, the first line that is
// missing.
TEST(ImageLib, MessageListFilesGiveOneMessagePerLineFromTheNinth) {
    TTempDir dir;
    dir.Write("m.cms", "Title\r\n255\r\n-12\r\nCourier New\r\n10\r\n01\r\n8421504\r\n2\r\nFirst message\r\n");
    TFont font;
    int speed = 0;
    TStringList list;
    TColor back = 0;
    ASSERT_TRUE(ReadMessageList(dir.File("m.cms"), font, speed, list, back));
    EXPECT_EQ(list.ToVector(), std::vector<std::string>{"First message"});
    EXPECT_EQ(font.Color, 255);
    EXPECT_EQ(font.Name, "Courier New");
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.Style, fsItalic);
    EXPECT_EQ(back, 8421504);
    EXPECT_EQ(speed, 2);
    dir.Write("short.cms", "Title\r\n255\r\n-12\r\n");
    try {
        ReadMessageList(dir.File("short.cms"), font, speed, list, back);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (3)");
    }
}
