// The histogram box: background only without a picture or counts, bars of the chosen kinds,
// and the plot area the effects window aligns its ruler with.

#include "imaging/ui/HistogramBox.h"

#include <gtest/gtest.h>

#include "imaging/ImxProc.h"

namespace {
// Reads one pixel of the box's rendered picture back as a TColor, so expectations compare in the
// same colour type the box is configured with.
TColor At(const THistogramBox& b, int x, int y) { return FromQColor(b.Picture().pixelColor(x, y)); }
// True when every pixel of the rendered picture equals the background, compared as packed QRgb
// values; a picture with no pixels also counts as background only.
bool OnlyBackground(const THistogramBox& b) {
    const QRgb bg = ToQColor(b.Background()).rgb();
    for (int y = 0; y < b.Picture().height(); ++y)
        for (int x = 0; x < b.Picture().width(); ++x)
            if (b.Picture().pixel(x, y) != bg) return false;
    return true;
}
}  // namespace

// The default size is 256 x 105; the box stays blank with no processor attached and again with
// kind 0, and shows bars only once green is chosen, whose level 0 holds all 64 pixels of the red
// square.
TEST(HistogramBox, WithoutAPictureOrWithoutCountsOnlyTheBackgroundShows) {
    THistogramBox box;
    EXPECT_EQ(box.width(), 256);
    EXPECT_EQ(box.height(), 105);
    EXPECT_TRUE(OnlyBackground(box)) << "nothing attached";
    TBitmap red(8, 8, pf24bit);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) red.SetPixel(x, y, RGB(200, 0, 0));
    TImxProc proc;
    proc.SetBitmap(&red);
    box.SetAttachedImxProc(&proc);
    box.SetHistogramKind(hkBlue);   // blue is 0 everywhere: only level 0 counts
    box.SetHistogramKind(0);
    EXPECT_TRUE(OnlyBackground(box)) << "no kind chosen: every count is 0";
    box.SetHistogramKind(hkGreen);
    EXPECT_FALSE(OnlyBackground(box));
}

// With labels and the comparison bar off, the plot starts at column 0 and gives one column to each
// of the 256 levels. So the single full red bar stands at column 128 from row 0 to row 104, and
// its neighbours stay white.
TEST(HistogramBox, BarsStandAtTheirLevelsInTheKindsColour) {
    TBitmap b(16, 1, pf24bit);
    for (int x = 0; x < 16; ++x) b.SetPixel(x, 0, RGB(128, 0, 0));   // every red count at 128
    TImxProc proc;
    proc.SetBitmap(&b);
    THistogramBox box;
    box.SetLabels(0);
    box.SetCompBar(false);
    box.SetAttachedImxProc(&proc);
    box.SetHistogramKind(hkRed);
    EXPECT_EQ(box.PlotLeft(), 0);
    EXPECT_EQ(box.PlotWidth(), 256);
    EXPECT_EQ(At(box, 128, 104), TColor(0x0000FF)) << "the full bar";
    EXPECT_EQ(At(box, 128, 0), TColor(0x0000FF));
    EXPECT_EQ(At(box, 127, 104), TColor(0xFFFFFF));
    EXPECT_EQ(At(box, 129, 50), TColor(0xFFFFFF));
    // With both label kinds on, the plot moves right of the count labels; the lines style must
    // still draw something.
    box.SetLabels(hlVertical | hlHorizontal);
    EXPECT_GT(box.PlotLeft(), 0) << "the count labels take the left";
    box.SetHistogramStyle(hsLines);
    EXPECT_FALSE(OnlyBackground(box));
}
