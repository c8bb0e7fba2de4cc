/*
 * Tests the free filter routines, which change a TBitmap in place inside a TImxArea rectangle:
 * grey, negative, intensity, contrast, levels, threshold, convolution and equalising. It also
 * covers the colour averages, the RGB/HSV/HSL conversions and the filter files. Most expectations
 * are exact byte rows read through Rows, which pins down rounding and clamping. Rectangles have
 * inclusive corners and are cut to the bitmap, and pixel formats a routine does not handle stay
 * unchanged.
 */
#include <gtest/gtest.h>

#include "ImxTestUtil.h"
#include "TestUtil.h"
#include "imaging/ImxFilters.h"

namespace {
// The whole-bitmap rectangle from the shared helper.
TImxArea All(const TBitmap& b) { return WholeArea(b); }
// Builds a rectangle from inclusive corner coordinates; the routines themselves cut it to the
// bitmap.
TImxArea Area(int x1, int y1, int x2, int y2) {
    TImxArea a;
    a.X1 = x1, a.Y1 = y1, a.X2 = x2, a.Y2 = y2;
    return a;
}
}  // namespace

TEST(ImxFilters, GrayAndNegativeGivePinnedBytes) {
    TBitmap b = MakePicture(2, 1, [](int x, int) { return x ? clWhite : RGB(200, 100, 50); });
    ConvertToGray(b, All(b));
    EXPECT_EQ(Rows(b)[0], (std::vector<uint8_t>{124, 124, 124, 255, 255, 255}));   // 12450 div 100
    // Negative maps each byte to 255 minus it, so the grey 124 becomes 131 and white becomes 0.
    Negative(b, All(b));
    EXPECT_EQ(Rows(b)[0], (std::vector<uint8_t>{131, 131, 131, 0, 0, 0}));
}

TEST(ImxFilters, RoutinesStayInsideTheirRectangleAndSkipOtherFormats) {
    TBitmap b = Filled(4, 3, RGB(10, 20, 30));
    // The offsets are added to each channel and clamped: 10 + 100 = 110, 20 - 50 becomes 0 and 30
    // + 300 becomes 255. Only (1,1) to (3,2) change.
    IntensityRGB(b, 100, -50, 300, Area(1, 1, 99, 99));   // cut to the bitmap
    EXPECT_EQ(b.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.Pixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(b.Pixel(1, 1), RGB(110, 0, 255));
    EXPECT_EQ(b.Pixel(3, 2), RGB(110, 0, 255));

    // Every routine below skips an 8-bit indexed bitmap, so its index rows must stay byte for byte
    // the same.
    TBitmap indexed(4, 4, pf8bit);
    indexed.SetPixelIndex(1, 1, 7);
    const auto before = Rows(indexed);
    ConvertToGray(indexed, All(indexed));
    Negative(indexed, All(indexed));
    Contrast(indexed, 50, 1, 2, 3, All(indexed));
    ApplyFilter(indexed, TGraphFilter{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}, All(indexed));
    Equalize(indexed, All(indexed));
    EXPECT_EQ(Rows(indexed), before);
}

TEST(ImxFilters, NegativeInvertsTheBitsOfA1BitRectangle) {
    TBitmap b(10, 2, pf1bit);
    // Only row 1, pixels 2 to 8 inclusive, are inverted; their bits lie most significant first
    // across two bytes.
    Negative(b, Area(2, 1, 8, 1));
    EXPECT_EQ(Rows(b)[0], (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(Rows(b)[1], (std::vector<uint8_t>{0x3F, 0x80}));
}

TEST(ImxFilters, ContrastAndLevels) {
    TBitmap b = Gradient(4, 4);
    const auto before = Rows(b);
    // A contrast of 0 leaves every pixel unchanged; -100 is checked next.
    Contrast(b, 0, 50, 60, 70, All(b));
    EXPECT_EQ(Rows(b), before);
    Contrast(b, -100, 50, 60, 70, All(b));   // factor 0: every pixel becomes the means
    EXPECT_TRUE(b.SamePixels(Filled(4, 4, RGB(50, 60, 70))));

    TBitmap one = Filled(1, 1, RGB(1, 1, 1));
    // Levels maps Low..High onto 0..255, so with Low 0 and High 6 the value 1 gives 255 / 6 =
    // 42.5.
    Levels(one, clBlack, RGB(6, 6, 6), All(one));
    EXPECT_EQ(one.Pixel(0, 0), RGB(42, 42, 42));   // round(42.5) to even
    TBitmap same = Filled(1, 1, RGB(9, 9, 9));
    Levels(same, RGB(1, 1, 1), clBlack, All(same));   // High raised to 1 equals Low: nothing
    EXPECT_EQ(same.Pixel(0, 0), RGB(9, 9, 9));
    TBitmap stretched = MakePicture(3, 1, [](int x, int) { return RGB(x * 100, 100, 255); });
    // With red Low 100 and High 255, the values 0 and 100 map to 0 and 200 maps to (200 - 100) x
    // 255 / 155.
    Levels(stretched, RGB(100, 0, 0), clWhite, All(stretched));
    EXPECT_EQ(GetRValue(stretched.Pixel(0, 0)), 0);
    EXPECT_EQ(GetRValue(stretched.Pixel(1, 0)), 0);
    EXPECT_EQ(GetRValue(stretched.Pixel(2, 0)), 165);   // round(100 x 255 / 155)
}

TEST(ImxFilters, ThresholdReplacesChannelsOutsideTheLimits) {
    TBitmap b = MakePicture(3, 1, [](int x, int) { return RGB(x * 100, 50, 250); });
    const auto before = Rows(b);
    // Limits of black and white leave no channel outside them, so the row is unchanged.
    Threshold(b, clBlack, clWhite, clRed, clBlue, All(b));
    EXPECT_EQ(Rows(b), before);
    // A channel under the low limit takes the first replacement's channel and one over the high
    // limit takes the second's. So red 0 becomes 1, red 100 stays and red 200 becomes 7. Green 50,
    // which sits at the low limit, is replaced too.
    Threshold(b, RGB(50, 50, 50), RGB(150, 150, 150), RGB(1, 2, 3), RGB(7, 8, 9), All(b));
    EXPECT_EQ(b.Pixel(0, 0), RGB(1, 2, 9));
    EXPECT_EQ(b.Pixel(1, 0), RGB(100, 2, 9));
    EXPECT_EQ(b.Pixel(2, 0), RGB(7, 2, 9));
}

TEST(ImxFilters, FiltersConvolveWithClampedEdgesAndWideSums) {
    const TBitmap pic = Gradient(5, 4);
    TBitmap b = pic;
    // A kernel with only the centre set is the identity.
    ApplyFilter(b, TGraphFilter{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}, All(b));   // divisor 0 is 1
    EXPECT_EQ(Rows(b), Rows(pic));
    // Coefficients near the 32-bit limit: the sums must not wrap.
    ApplyFilter(b, TGraphFilter{{0, 0, 0, 0, INT32_MAX, 0, 0, 0, 0}, INT32_MAX}, All(b));
    EXPECT_EQ(Rows(b), Rows(pic));
    // A horizontal edge filter on a 3 x 1 row: columns beyond the edge repeat the edge pixel.
    TBitmap row = MakePicture(3, 1, [](int x, int) { return RGB(x * 10, x * 10, x * 10); });
    // Right neighbour minus left neighbour, with missing neighbours taken from the edge pixel. At
    // x = 0 this is 10 - 0 = 10, at x = 1 it is 20 - 0 = 20, and at x = 2 it is 20 - 10 = 10.
    ApplyFilter(row, TGraphFilter{{0, 0, 0, -1, 0, 1, 0, 0, 0}, 1}, All(row));
    EXPECT_EQ(row.Pixel(0, 0), RGB(10, 10, 10));
    EXPECT_EQ(row.Pixel(1, 0), RGB(20, 20, 20));
    EXPECT_EQ(row.Pixel(2, 0), RGB(10, 10, 10));
    // A box blur in a 1-pixel rectangle reads the unchanged neighbours.
    TBitmap dot = MakePicture(3, 3, [](int x, int y) { return x == 1 && y == 1 ? RGB(90, 0, 0) : clBlack; });
    ApplyFilter(dot, TGraphFilter{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}, Area(0, 0, 1, 1));
    // (0,0) sees the 90 once among nine cells, giving 10. (1,1), done after it, still gives 10, so
    // it reads the original neighbours. (2,2) lies outside the rectangle and stays black.
    EXPECT_EQ(dot.Pixel(0, 0), RGB(10, 0, 0));
    EXPECT_EQ(dot.Pixel(1, 1), RGB(10, 0, 0));
    EXPECT_EQ(dot.Pixel(2, 2), clBlack);
}

TEST(ImxFilters, EqualizeEndsOnSmallPicturesAndAveragesGuardEmptyOnes) {
    TBitmap small = Gradient(2, 2);   // fewer than 256 pixels
    // Equalize must return without fault on a picture this small.
    Equalize(small, All(small));
    EXPECT_EQ(small.Width(), 2);
    TBitmap flat = Filled(16, 16, RGB(100, 100, 100));
    Equalize(flat, All(flat));
    // One level holds every pixel: it spreads over the whole range, and the flat
    // neighbourhood's mean lies inside it.
    EXPECT_EQ(flat.Pixel(5, 5), RGB(100, 100, 100));
    int r = -1, g = -1, b = -1;
    // An empty bitmap sets all three averages to zero.
    GetAverageValues(TBitmap(), r, g, b);
    EXPECT_EQ(r + g + b, 0);
    // The averages truncate: 3 / 2 = 1, 10 / 2 = 5 and 255 / 2 = 127.
    GetAverageValues(MakePicture(2, 1, [](int x, int) { return x ? RGB(3, 10, 255) : RGB(0, 0, 0); }), r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 5);
    EXPECT_EQ(b, 127);
}

TEST(ImxFilters, ColourSpaces) {
    int h, s, v, r, g, b;
    // S and V run from 0 to 99 here, so pure red gives 0, 99, 99.
    RGBToHSV(255, 0, 0, h, s, v);
    EXPECT_EQ(std::vector<int>({h, s, v}), std::vector<int>({0, 99, 99}));
    RGBToHSV(0, 0, 255, h, s, v);
    EXPECT_EQ(h, 240);
    RGBToHSV(255, 0, 128, h, s, v);   // G' - B' negative: 360 added
    EXPECT_EQ(h, 330);
    HSVToRGB(0, 99, 99, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 0, 0}));
    HSVToRGB(500, -5, 200, r, g, b);   // clamped: S 0 gives grey V
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
    double hh, ss, ll;
    // HSL works in doubles: red is hue 0, saturation 1 and lightness 0.5, and converting back
    // gives red again.
    RGBToHSL(255, 0, 0, hh, ss, ll);
    EXPECT_DOUBLE_EQ(hh, 0);
    EXPECT_DOUBLE_EQ(ss, 1);
    EXPECT_DOUBLE_EQ(ll, 0.5);
    HSLToRGB(hh, ss, ll, r, g, b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 0, 0}));
    TBitmap pic = Filled(1, 1, RGB(0, 0, 255));
    AdjustHSL(pic, 120, 0, 0, All(pic));   // blue turned by a third: red
    EXPECT_EQ(pic.Pixel(0, 0), RGB(255, 0, 0));
    TBitmap white = Filled(1, 1, clWhite);
    // Lowering V by 99 turns white into black.
    AdjustHSV(white, 0, 0, -99, All(white));
    EXPECT_EQ(white.Pixel(0, 0), clBlack);
}

TEST(ImxFilters, FilterFilesRoundTripAndRefuseOtherHeaders) {
    TTempDir dir;
    // INT32_MIN among the coefficients checks that the full 32-bit range survives the file; the
    // saved file is 43 bytes.
    const TGraphFilter f{{1, -2, 3, -4, 5, -6, 7, -8, INT32_MIN}, 42};
    SaveFilterToFile(dir.File("f.flt"), f);
    EXPECT_EQ(dir.Read("f.flt").size(), 43u);
    TGraphFilter back;
    LoadFilterFromFile(dir.File("f.flt"), back);
    EXPECT_EQ(back, f);

    std::string bad = dir.Read("f.flt");
    // Changing byte 1 of the header makes the load refuse the file. A cut-off file raises
    // EReadError and a missing one EFOpenError, and none of these failures changes back.
    bad[1] = 4;
    dir.Write("bad.flt", bad);
    try {
        LoadFilterFromFile(dir.File("bad.flt"), back);
        FAIL();
    } catch (const EFilterInvalid& e) {
        EXPECT_STREQ(e.what(), "unrecognized filter");
    }
    dir.Write("short.flt", dir.Read("f.flt").substr(0, 20));
    EXPECT_THROW(LoadFilterFromFile(dir.File("short.flt"), back), EReadError);
    EXPECT_THROW(LoadFilterFromFile(dir.File("missing.flt"), back), EFOpenError);
    EXPECT_EQ(back, f);
}
