// What the animator plays: clamped delays and the composition of frames by their disposal.
#include <gtest/gtest.h>

#include "imaging/GIFAnimate.h"

using namespace giflist;

namespace {

// Gives a 24-bit bitmap of one colour.
TBitmap Plain(int w, int h, TColor c) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}

// A 4 x 4 screen: red everywhere (leave), a blue 2 x 2 at (0, 0) (restore background), a lime
// 2 x 2 at (2, 2) (restore previous), a white pixel at (1, 1).
TGIFImage DisposalImage() {
    TGIFImage img;
    img.BackgroundColor = clBlack;
    img.Transparent = true;
    // The disposal codes are 1 to leave the frame, 2 to restore the background, 3 to restore the
    // previous picture, and 0 for the last frame.
    const struct {
        TBitmap Picture;
        TPoint Origin;
        uint8_t Disposal;
    } frames[] = {
        {Plain(4, 4, clRed), {0, 0}, 1},
        {Plain(2, 2, clBlue), {0, 0}, 2},
        {Plain(2, 2, clLime), {2, 2}, 3},
        {Plain(1, 1, clWhite), {1, 1}, 0},
    };
    for (const auto& f : frames) {
        const int i = img.AddFrame(f.Picture);
        img.Frames(i).SetOrigin(f.Origin);
        img.Frames(i).SetDisposalMethod(f.Disposal);
    }
    return img;
}

std::string Rows(const TBitmap& b) {
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            // Black shows as '.', and any colour not listed shows as '?', so an unexpected colour
            // stands out in a failure message.
            s += c == clRed ? 'R' : c == clBlue ? 'B' : c == clLime ? 'L' : c == clWhite ? 'W' : c == clBlack ? '.' : '?';
        }
        s += '/';
    }
    return s;
}

}  // namespace

TEST(GIFAnimate, DelaysAreClampedAndNeedTwoFrames) {
    TGIFImage img;
    img.AddFrame(Plain(1, 1, clRed));
    img.Frames(0).SetAnimateInterval(500);
    // Even with an interval set, a single frame gives a delay of 0.
    EXPECT_EQ(FrameDelay(img, 0), 0u) << "one frame never plays";
    img.AddFrame(Plain(1, 1, clRed));
    const struct {
        uint32_t Set, Played;
    } cases[] = {{0, 50}, {20, 50}, {50, 50}, {700, 700}, {10000, 10000}, {30000, 10000}};
    for (const auto& c : cases) {
        img.Frames(1).SetAnimateInterval(c.Set);
        EXPECT_EQ(FrameDelay(img, 1), c.Played) << c.Set;
    }
    // Frame indexes outside the image give 0 instead of failing.
    EXPECT_EQ(FrameDelay(img, 2), 0u);
    EXPECT_EQ(FrameDelay(img, -1), 0u);
}

TEST(GIFAnimate, DisposalComposesExactlyInSequenceAndFromScratch) {
    TGIFImage img = DisposalImage();
    const char* expected[] = {
        "RRRR/RRRR/RRRR/RRRR/",
        "BBRR/BBRR/RRRR/RRRR/",
        "..RR/..RR/RRLL/RRLL/",
        "..RR/.WRR/RRRR/RRRR/",
    };
    // One composer is kept across all four frames. A new composer per frame, with no history, must
    // reach the same picture.
    TGIFComposer sequence;
    for (int i = 0; i < 4; ++i) {
        img.SetFrameIndex(i);
        TColor t;
        EXPECT_EQ(Rows(sequence.Compose(img, i, t)), expected[i]) << "in sequence, frame " << i;
        // None of these frames has a transparent colour, so none is reported.
        EXPECT_EQ(t, clNone);
        TGIFComposer scratch;
        EXPECT_EQ(Rows(scratch.Compose(img, i, t)), expected[i]) << "from scratch, frame " << i;
    }
}

TEST(GIFAnimate, TransparentFramesShowWhatLiesBelow) {
    TGIFImage img;
    img.AddFrame(Plain(2, 1, clRed));
    TBitmap top = Plain(2, 1, clBlue);
    top.SetPixel(1, 0, clLime);
    img.AddFrame(top);
    // The lime pixel of the top frame is transparent, so the red of frame 0 shows through it.
    img.Frames(1).SetTransparentColor(clLime);
    img.SetFrameIndex(1);
    TGIFComposer c;
    TColor t;
    const TBitmap& b = c.Compose(img, 1, t);
    EXPECT_EQ(t, clLime);
    EXPECT_EQ(b.Pixel(0, 0), clBlue);
    EXPECT_EQ(b.Pixel(1, 0), clRed);
    // Composing an image with no frames gives an empty bitmap, not an exception.
    EXPECT_TRUE(c.Compose(TGIFImage(), 0, t).Empty());
}
