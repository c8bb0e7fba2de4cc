/*
 * Checks the GIF reader and writer through the shared helpers Load, Save, AddFrame and
 * ExpectRoundTrip. Loading collects warnings for problems it can read past, and throws
 * GIFException with a fixed text when it cannot go on. The tests then cover how extensions survive
 * a save and a load, and when a save is written as GIF89a rather than GIF87a. They also cover how
 * colour maps are reordered, grown and trimmed, how bitmaps become frames that the logical screen
 * must hold, where palettes come from, and when the kept first-frame bitmap is dropped.
 */
#include <gtest/gtest.h>

#include "GIFTestUtil.h"
#include "ImxTestUtil.h"
#include "imaging/GIFRender.h"

using namespace giftest;

namespace {
// A header for a 2 x 2 screen followed by a six-byte global colour map; offset 13 is where the map
// starts, and the tests cut and splice at that offset. The frame is a 10-byte image descriptor
// plus 6 bytes of image data, which decode to the indexes {0, 1, 1, 0}.
const std::string kScreen2x2 = std::string("GIF89a\x02\x00\x02\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
const std::string kFrame2x2 = std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10) + std::string("\x02\x03\x44\x02\x05\x00", 6);

// Gives the message of the GIFException a load throws, or an empty string when the load succeeds,
// so each case compares a single text; any other exception type passes on to the test.
std::string Raised(const std::string& bytes) {
    try {
        TGIFImage img;
        Load(img, bytes);
    } catch (const GIFException& e) {
        return e.what();
    }
    return "";
}
}  // namespace

TEST(GIFBlocks, ReadsWhatWritersProduceAndReportsStrayBytes) {
    TGIFImage img;
    std::vector<std::string> warnings;
    // Lower-case signature, zero bytes between blocks.
    std::string lower = kScreen2x2 + std::string("\x00\x00", 2) + kFrame2x2 + std::string("\x00", 1) + ";";
    // The lower-case signature and the zero bytes around the frame must be taken silently: the
    // warnings list stays empty.
    lower.replace(0, 3, "gif");
    Load(img, lower, &warnings);
    ASSERT_EQ(img.Count(), 1);
    EXPECT_EQ(img.Images(0).Data, (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(img.ToBitmap().Pixel(1, 0), clWhite);

    // A stray byte ends the block list, and the trailer check finds it as well.
    Load(img, kScreen2x2 + kFrame2x2 + "x;", &warnings);
    // The stray "x" stands where the next block's type byte should be. The frame read before it is
    // kept, and the two warnings arrive in this order.
    EXPECT_EQ(img.Count(), 1);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unknown GIF block type", "Invalid Image trailer"}));
}

TEST(GIFBlocks, FatalErrorsGiveTheirTexts) {
    // The truncated case keeps 15 bytes, the 13-byte header plus 2 bytes of the map, so the end of
    // data comes inside the map.
    const struct {
        std::string bytes, error;
    } cases[] = {
        {"GIX89a" + kScreen2x2.substr(6) + ";", "Invalid GIF signature"},
        {kScreen2x2.substr(0, 15), "Premature end of data"},
        {kScreen2x2 + "!\x42\x00;", "Unknown extension type"},
        {kScreen2x2 + std::string("!\xFF\x05NETSC", 8), "Unsupported Application Extension block size"},
        {kScreen2x2 + std::string("!\xFF\x0BNETSCAPE2.0\x03\x02\x00\x00\x00;", 20), "Invalid GIF data"},
        // A 29-byte file asking for 65535 x 65535 pixels is refused before anything is allocated.
        {std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x02\x02\x4C\x01\x00;", 29),
         "Invalid GIF data"},
        {kScreen2x2 + std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x00\x0C\x01\x00\x00;", 15), "Invalid GIF data"},
    };
    // The streamed case name is the expected text, so a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(Raised(c.bytes), c.error) << c.error;

    // An image with no frames has no version to write, so saving it fails with the same exception
    // type the reader uses.
    TGIFImage none;
    try {
        Save(none);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
}

TEST(GIFBlocks, ExtensionsSurviveARoundTripAndSetTheVersion) {
    TGIFImage img;
    TGIFSubImage& sub = AddFrame(img, 4, 3, 4, [](int x, int y) { return (x + y) % 4; });
    // With no extensions the file is written as GIF87a, and a header aspect ratio alone does not
    // raise it.
    EXPECT_EQ(Save(img).substr(0, 6), "GIF87a");
    img.Header.AspectRatio = 49;   // the header's own needs do not count
    EXPECT_EQ(Save(img).substr(0, 6), "GIF87a");

    auto gce = std::make_unique<TGIFGraphicControlExtension>();
    gce->Packed = 0x09;   // disposal 2, transparent
    gce->Delay = 150;
    gce->TransparentColorIndex = 3;
    sub.AddExtension(std::move(gce));
    auto loop = std::make_unique<TGIFAppExtNSLoop>();
    loop->Loops = 3;
    sub.AddExtension(std::move(loop));
    auto comment = std::make_unique<TGIFCommentExtension>();
    comment->Text = {std::string(300, 'c'), "short"};
    sub.AddExtension(std::move(comment));
    auto unknown = std::make_unique<TGIFUnknownAppExtension>();
    unknown->Identifier = "VELMORA1.0a";
    unknown->Blocks = {"abc", std::string(255, 'z')};
    sub.AddExtension(std::move(unknown));
    auto text = std::make_unique<TGIFTextExtension>();
    text->Left = 1;
    text->GridWidth = 300;
    text->ForegroundColorIndex = 2;
    text->Text = {"hello"};
    sub.AddExtension(std::move(text));
    EXPECT_TRUE(sub.Transparent());

    // ExpectRoundTrip returns the saved bytes. Saving the reloaded image must give those bytes
    // again, which shows that reading and writing agree byte for byte.
    const std::string file = ExpectRoundTrip(img);
    EXPECT_EQ(file.substr(0, 6), "GIF89a");
    TGIFImage back;
    Load(back, file);
    const TGIFSubImage& s = back.Images(0);
    ASSERT_EQ(s.Extensions.size(), 5u);
    ASSERT_TRUE(s.GraphicControlExtension());
    EXPECT_EQ(s.GraphicControlExtension()->Delay, 150);
    EXPECT_EQ(s.GraphicControlExtension()->Disposal(), 2);
    EXPECT_TRUE(s.Transparent());
    EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop&>(*s.Extensions[1]).Loops, 3);
    // The 300-character comment comes back as sub-blocks of at most 255 characters: 255 + 45, then
    // "short" unchanged.
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension&>(*s.Extensions[2]).Text,
              (std::vector<std::string>{std::string(255, 'c'), std::string(45, 'c'), "short"}));
    const auto& u = dynamic_cast<TGIFUnknownAppExtension&>(*s.Extensions[3]);
    EXPECT_EQ(u.Identifier, "VELMORA1.0a");
    EXPECT_EQ(u.Blocks, (std::vector<std::string>{"abc", std::string(255, 'z')}));
    const auto& t = dynamic_cast<TGIFTextExtension&>(*s.Extensions[4]);
    EXPECT_EQ(t.GridWidth, 300);
    EXPECT_EQ(t.ForegroundColorIndex, 2);
    EXPECT_EQ(t.Text, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(Save(back), file);

    // Removing the graphic control extension clears the transparency.
    TGIFSubImage& b0 = back.Images(0);
    // The graphic control extension was added first, so erasing the front removes it.
    b0.Extensions.erase(b0.Extensions.begin());
    EXPECT_FALSE(b0.Transparent());
    EXPECT_EQ(b0.GraphicControlExtension(), nullptr);
}

TEST(GIFBlocks, OptimizeMovesTheMapThePixelsAndTheTransparentIndex) {
    TGIFImage img;
    // Index 2 is used most, then 0; index 1 and 3 never.
    TGIFSubImage& sub = AddFrame(img, 4, 2, 4, [](int x, int y) { return x + y * 4 < 6 ? 2 : 0; });
    // Pixel x + 4y is index 2 for the first 6 of the 8 pixels and index 0 for the last 2; index 0
    // is also the transparent one.
    auto gce = std::make_unique<TGIFGraphicControlExtension>();
    gce->Packed = 1;
    gce->TransparentColorIndex = 0;
    sub.AddExtension(std::move(gce));
    const TGIFColor c0 = sub.ColorMap.Colors(0), c2 = sub.ColorMap.Colors(2);
    // The map is sorted by use and the unused entries are dropped: old 2 becomes 0 and old 0
    // becomes 1. The pixel data and the transparent index are rewritten to match.
    EXPECT_TRUE(sub.OptimizeColorMap());
    ASSERT_EQ(sub.ColorMap.Count(), 2);   // unused entries trimmed
    EXPECT_EQ(sub.ColorMap.Colors(0), c2);
    EXPECT_EQ(sub.ColorMap.Colors(1), c0);
    EXPECT_EQ(sub.Data, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(sub.GraphicControlExtension()->TransparentColorIndex, 1);
    EXPECT_EQ(sub.ColorMap.IndexOf(c0), 1);
    // The graphic control extension still makes the file GIF89a after the optimisation.
    EXPECT_EQ(Save(img).substr(0, 6), "GIF89a");
    ExpectRoundTrip(img);

    // The global map: every frame drawn through it has its pixels moved.
    TGIFImage two;
    // Global reds 0, 80 and 160. The frames hold {2, 2, 0} and {2, 2, 1}, so index 2 is used four
    // times and indexes 0 and 1 once each.
    for (int i = 0; i < 3; ++i) two.Header.ColorMap.Add({uint8_t(i * 80), 0, 0});
    for (int f = 0; f < 2; ++f) {
        TGIFSubImage s(&two);
        s.Width = 3;
        s.Height = 1;
        s.Data = {2, 2, uint8_t(f)};
        two.Add(s);
    }
    EXPECT_TRUE(two.OptimizeGlobalColorMap());
    EXPECT_EQ(two.Header.ColorMap.Count(), 3);   // two frames: nothing trimmed
    // Old 2 moves to 0, then old 0 to 1 and old 1 to 2, so each frame's last pixel takes its new
    // index.
    EXPECT_EQ(two.Images(0).Data, (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(two.Images(1).Data, (std::vector<uint8_t>{0, 0, 2}));
    EXPECT_EQ(two.Header.ColorMap.Colors(0).Red, 160);
}

TEST(GIFBlocks, ColourMapsGrowAndRefuseAColour257) {
    TGIFColorMap map;
    EXPECT_EQ(map.BitsPerPixel(), 0);
    // Adding a colour that is already present returns its existing index rather than growing the
    // map.
    EXPECT_EQ(map.Add({1, 2, 3}), 0);
    EXPECT_EQ(map.Capacity(), 16);
    EXPECT_EQ(map.Add({1, 2, 3}), 0);
    EXPECT_EQ(map.BitsPerPixel(), 1);
    for (int i = 1; i < 17; ++i) map.Add({uint8_t(i), 0, 0});
    // With 17 colours the capacity doubles to 32, which needs 5 bits per pixel.
    EXPECT_EQ(map.Capacity(), 32);
    EXPECT_EQ(map.BitsPerPixel(), 5);
    for (int i = 0; map.Count() < 256; ++i) map.Add({uint8_t(i), 1, 1});
    EXPECT_EQ(map.Capacity(), 256);
    // 256 is the most a map can hold; a further distinct colour throws instead of being dropped.
    EXPECT_THROW(map.Add({9, 9, 9}), GIFException);
    EXPECT_EQ(map.IndexOf({7, 7, 7}), -1);
}

TEST(GIFBlocks, BitmapsBecomeFramesAndTheScreenHoldsEveryFrame) {
    TGIFImage img;
    std::vector<std::string> warnings;
    // Warnings reach the image's OnWarning handler as plain message texts.
    img.OnWarning = [&](TObject*, int, const std::string& m) { warnings.push_back(m); };
    const TBitmap pic = Gradient(5, 4);
    // The empty image's screen is smaller than the 5 x 4 bitmap. It is grown to fit, with one
    // warning.
    EXPECT_EQ(img.Add(pic), 0);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Image exceeds Logical Screen size"}));
    EXPECT_EQ(img.Width(), 5);
    EXPECT_EQ(img.Height(), 4);
    EXPECT_TRUE(img.ToBitmap().SamePixels(pic));
    // The screen cannot shrink below a frame it holds.
    EXPECT_THROW(img.SetWidth(4), GIFException);
    ExpectRoundTrip(img);

    TBitmap many = MakePicture(20, 20, [](int x, int y) { return RGB(x * 12, y * 12, 7); });   // 400 colours
    TGIFImage reduced;
    // A bitmap of 400 colours is reduced on adding so that its local map stays within 256 entries.
    reduced.Add(many);
    EXPECT_LE(reduced.Images(0).ColorMap.Count(), 256);

    // A screen of 0 x 0 in the file: the frames still find their place.
    const std::string zero = std::string("GIF89a\x00\x00\x00\x00\x80\x00\x00", 13) + kScreen2x2.substr(13) +
                             std::string(",\x01\x00\x02\x00\x02\x00\x02\x00\x00", 10) + kFrame2x2.substr(10) + ";";
    // The file's screen is 0 x 0. Loading grows it to cover the frame's position and size, 3 x 4
    // here, and the white pixel lands inside it.
    TGIFImage z;
    Load(z, zero);
    EXPECT_EQ(z.Width(), 3);
    EXPECT_EQ(z.Height(), 4);
    EXPECT_EQ(z.ToBitmap().Pixel(2, 2), clWhite);
}

TEST(GIFBlocks, PalettesComeFromTheMapsAndBadIndexesWarn) {
    TGIFImage img;
    // Without dithering, the palette is taken from the colour maps and is not replaced by the
    // 216-colour one.
    img.DrawOptions = 0;   // no dithering
    std::vector<std::string> warnings;
    img.OnWarning = [&](TObject*, int, const std::string& m) { warnings.push_back(m); };
    // No map anywhere: nothing to make a palette from.
    try {
        (void)img.Palette();
        // Reaching this line means Palette returned without throwing.
        ADD_FAILURE() << "no error for an image without colour maps";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "No global or local color table defined");
    }
    // A frame with no local map, in an image with no global map, has no colours to report from
    // either side.
    TGIFSubImage bare(&img);
    bare.Width = bare.Height = 1;
    bare.Data = {0};
    img.Add(bare);
    EXPECT_THROW((void)img.Palette(), GIFException);   // the frame asks the image back
    EXPECT_THROW((void)img.Images(0).Palette(), GIFException);

    // The global map, else the first frame's local one; a frame with a map uses its own.
    TGIFImage local;
    local.DrawOptions = 0;
    local.OnWarning = img.OnWarning;
    // This frame gets a local map of two colours, and the image has no global map, so the image's
    // palette comes from the frame.
    AddFrame(local, 2, 1, 2, [](int x, int) { return x; });
    const std::vector<TColor> two = {RGB(0, 255, 0), RGB(1, 254, 7)};
    EXPECT_EQ(local.Palette(), two);
    local.Header.ColorMap.Add({9, 9, 9});
    // A global map added later leaves the frame's palette alone, because the frame has a map of
    // its own.
    EXPECT_EQ(local.Images(0).Palette(), two);
    local.DrawOptions = goDither;
    // With dithering the palette is the 216-colour one, whatever the maps hold.
    EXPECT_EQ(local.Palette().size(), 216u);

    // Colours outside the active map warn; a transparent index outside it becomes 0.
    warnings.clear();
    TGIFSubImage& sub = local.Images(0);
    EXPECT_EQ(sub.ColorOf(1), (TGIFColor{1, 254, 7}));
    // Index 2 is beyond the two-entry map: it gives the zero colour and warns.
    EXPECT_EQ(sub.ColorOf(2), TGIFColor{});
    // Setting a transparent index creates the graphic control extension if the frame has none. An
    // index outside the map warns and is stored as 0.
    sub.SetTransparentColorIndex(5);
    ASSERT_NE(sub.GraphicControlExtension(), nullptr);
    EXPECT_TRUE(sub.Transparent());
    EXPECT_EQ(sub.GraphicControlExtension()->TransparentColorIndex, 0);
    sub.SetTransparentColorIndex(1);
    EXPECT_EQ(sub.GraphicControlExtension()->TransparentColorIndex, 1);
    // One warning from ColorOf(2) and one from index 5; the valid index 1 adds none.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Invalid color index", "Invalid color index"}));

    // The clipboard is not for GIF pictures.
    unsigned format = 0;
    // Both directions are tried, loading and then saving, and each must throw the same text;
    // format is never read.
    for (int save = 0; save < 2; ++save) try {
            if (save) local.SaveToClipboardFormat(format);
            else local.LoadFromClipboardFormat(format);
            ADD_FAILURE() << "clipboard accepted";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Clipboard operations not supported for GIF objects");
        }
}

TEST(GIFBlocks, TheFirstFrameBitmapIsKeptUntilTheImageChanges) {
    TGIFImage img;
    img.DrawOptions = 0;
    // The trailing arguments make the first frame's bitmap 3 wide, one more than the frame's own
    // width.
    AddFrame(img, 2, 2, 2, [](int x, int) { return x; }, 1, 1);
    const TBitmap* first = &img.FirstFrameBitmap();
    EXPECT_EQ(first->Width(), 3);
    // A second call returns the same object, not a new rendering.
    EXPECT_EQ(&img.FirstFrameBitmap(), first);
    EXPECT_TRUE(img.HasFirstFrameBitmap());
    // The palette of the kept bitmap is the image's until a different one is set.
    EXPECT_EQ(img.Palette(), first->Palette());
    // Setting the palette the kept bitmap already has does not drop it.
    img.SetPalette(first->Palette());
    EXPECT_TRUE(img.HasFirstFrameBitmap());
    img.SetPalette({clRed, clBlue});
    EXPECT_FALSE(img.HasFirstFrameBitmap());
    EXPECT_EQ(img.Palette(), (std::vector<TColor>{clRed, clBlue}));
    // A frame beyond the screen, a new size or a clear drops it.
    (void)img.FirstFrameBitmap();
    // A 4 x 4 frame is larger than the 3-wide screen, which forces the screen to grow and the kept
    // bitmap to be dropped; the next rendering is 4 wide.
    AddFrame(img, 4, 4, 2, [](int, int) { return 1; });
    EXPECT_FALSE(img.HasFirstFrameBitmap());
    EXPECT_EQ(img.ToBitmap().Width(), 4);
    img.SetWidth(6);
    EXPECT_FALSE(img.HasFirstFrameBitmap());
    EXPECT_EQ(img.ToBitmap().Width(), 6);
    img.Clear();
    EXPECT_FALSE(img.HasFirstFrameBitmap());
    EXPECT_TRUE(img.ToBitmap().Empty());
}
