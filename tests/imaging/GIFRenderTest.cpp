/*
 * Checks how GIF frames become bitmaps and land on a canvas. RenderSubImage either maps indices
 * through the frame's colour map or dithers them to a colour cube, and it can also fill a one-bit
 * transparency mask. DitherInForce decides whether to dither from the options and the display
 * depth. FrameRect and Draw scale a frame's place on the logical screen into the destination
 * rectangle.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "GIFTestUtil.h"
#include "imaging/GIFRender.h"

using namespace giftest;

// Pixels are (x + y) % 4, so (3, 2) holds index 1, which AddFrame's map turns into (1, 255 - 1, 1
// * 7).
TEST(GIFRender, FramesRenderThroughTheirMapOrTheColourCube) {
    TGIFImage img;
    TGIFSubImage& sub = AddFrame(img, 4, 3, 4, [](int x, int y) { return (x + y) % 4; });
    TBitmap plain = RenderSubImage(sub, false);
    EXPECT_EQ(plain.PixelFormat(), pf8bit);
    EXPECT_EQ(plain.PixelIndex(3, 2), 1);
    EXPECT_EQ(plain.Pixel(3, 2), RGB(1, 254, 7));

    // A colour of the cube dithers to its own index with no error to spread.
    TGIFImage cube;
    TGIFSubImage& c = AddFrame(cube, 5, 4, 1, [](int, int) { return 0; });
    c.ColorMap.SetColor(0, {51, 102, 153});
    // The expected 36 + 12 + 3 matches the channels 51, 102 and 153 as levels 1, 2 and 3 of
    // 51-pixel steps, weighted 36, 6 and 1.
    const TBitmap d = RenderSubImage(c, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(d.PixelIndex(x, y), 36 + 12 + 3);
    // A grey between two levels of the cube alternates between them, averaging to its value.
    c.ColorMap.SetColor(0, {25, 25, 25});
    const TBitmap half = RenderSubImage(c, true);
    int sum = 0;
    // Only row 1's red values are averaged; their mean must land within 11 of the grey's 25.
    for (int x = 0; x < 5; ++x) sum += GetRValue(half.Pixel(x, 1));
    EXPECT_NEAR(sum / 5.0, 25, 11);

    // At 24 bits goDither dithers on its own but not with goAutoDither; at 8 bits the pair dithers
    // while goAutoDither alone does not.
    SetDisplayBitsPerPixel(24);
    EXPECT_TRUE(DitherInForce(goDither));
    EXPECT_FALSE(DitherInForce(goDither | goAutoDither));
    SetDisplayBitsPerPixel(8);
    EXPECT_TRUE(DitherInForce(goDither | goAutoDither));
    EXPECT_FALSE(DitherInForce(goAutoDither));
}

TEST(GIFRender, FramesLandScaledAndTransparentPixelsKeepTheDestination) {
    TGIFImage img;
    img.Header.Width = img.Header.Height = 40;
    TGIFSubImage& sub = AddFrame(img, 20, 20, 2, [](int x, int) { return x < 10 ? 1 : 0; }, 10, 10);
    // A 40 x 40 screen drawn into 80 x 80 doubles everything, so the 20-pixel frame at (10, 10)
    // covers 20 to 60.
    EXPECT_EQ(FrameRect(img, sub, Rect(0, 0, 80, 80)), Rect(20, 20, 60, 60));

    auto gce = std::make_unique<TGIFGraphicControlExtension>();
    // Packed bit 0 is the transparency flag, so index 0 (columns 10 and up) masks as 1 and index 1
    // masks as 0.
    gce->Packed = 1;
    gce->TransparentColorIndex = 0;
    sub.AddExtension(std::move(gce));
    TBitmap mask;
    RenderSubImage(sub, false, &mask);
    ASSERT_EQ(mask.PixelFormat(), pf1bit);
    EXPECT_EQ(mask.PixelIndex(0, 0), 0);
    EXPECT_EQ(mask.PixelIndex(15, 0), 1);

    QImage canvas(80, 80, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    {
        QPainter p(&canvas);
        img.DrawOptions = goTransparent;
        img.Draw(p, Rect(0, 0, 80, 80));
    }
    EXPECT_EQ(canvas.pixel(10, 10), QColor(Qt::red).rgb());    // outside the frame
    // Canvas (25, 25) maps back to frame column 2, index 1; (50, 50) maps to column 15, index 0,
    // which lets the red through.
    EXPECT_EQ(canvas.pixel(25, 25), qRgb(1, 254, 7));           // index 1
    EXPECT_EQ(canvas.pixel(50, 50), QColor(Qt::red).rgb());    // transparent index 0

    // A screen of 0 x 0 never divides by zero.
    img.Header.Width = img.Header.Height = 0;
    EXPECT_EQ(FrameRect(img, sub, Rect(0, 0, 60, 60)), Rect(20, 20, 60, 60));
}
