/*
 * Tests the geometry routines: flips in every pixel format, quarter turns, free rotation built
 * from quarter turns and shears, resampling with the kernel filters, and expanding 1-bit bitmaps
 * to 24 bits. IndexedGradient gives neighbouring pixels different indices, so a misplaced pixel
 * shows up in the raw bytes compared through Rows. The rotation cases pin the output size, the
 * background fill and the progress reports, and for anti-aliased shears the exact bytes.
 */
#include <gtest/gtest.h>

#include "ImxTestUtil.h"
#include "imaging/ImxGeometry.h"

namespace {
// An indexed picture with a different index at every pixel (modulo the palette size).
TBitmap IndexedGradient(int w, int h, TPixelFormat pf) {
    TBitmap b(w, h, pf);
    // The palette size follows from the bits per pixel: 2, 16 or 256 indices, and the modulo keeps
    // every index inside it.
    const int colours = 1 << BitsOfPixelFormat(pf);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixelIndex(x, y, (x * 3 + y * 5 + x / 3 + 1) % colours);
    return b;
}
}  // namespace

TEST(ImxGeometry, FlippingTwiceIsTheIdentityInEveryFormat) {
    TBitmap alpha = Gradient(5, 3);
    alpha.SetPixelFormat(pf32bit);
    // The 13-pixel 1-bit rows end in a partly used byte, and the 5-pixel 4-bit rows end in half a
    // byte, so both partial cases are flipped.
    const TBitmap pictures[] = {Gradient(5, 3), IndexedGradient(5, 3, pf1bit), IndexedGradient(13, 2, pf1bit),
                                IndexedGradient(5, 3, pf4bit), IndexedGradient(5, 3, pf8bit), alpha};
    for (const TBitmap& pic : pictures)
        for (int direction : {0, 1}) {
            TBitmap b = pic;
            FlipBitmap(b, direction);
            // A horizontal flip of a picture wider than one pixel must change the bytes; otherwise
            // the identity check could pass with a flip that does nothing.
            if (pic.Width() > 1 && direction == 0) {
                EXPECT_NE(Rows(b), Rows(pic));
            }
            FlipBitmap(b, direction);
            EXPECT_EQ(Rows(b), Rows(pic)) << BitsOfPixelFormat(pic.PixelFormat()) << " bits, direction " << direction;
        }
}

TEST(ImxGeometry, FlipsPutEachPixelWhereItBelongs) {
    for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit}) {
        const TBitmap pic = IndexedGradient(5, 3, pf);
        TBitmap h = pic, v = pic;
        // Direction 0 mirrors the columns (x goes to 4 - x), and direction 1 mirrors the rows (y
        // goes to 2 - y).
        FlipBitmap(h, 0);
        FlipBitmap(v, 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(h.PixelIndex(x, y), pic.PixelIndex(4 - x, y)) << x << "," << y;
                EXPECT_EQ(v.PixelIndex(x, y), pic.PixelIndex(x, 2 - y)) << x << "," << y;
            }
    }
    TBitmap c = Gradient(3, 2);
    FlipBitmap(c, 0);
    EXPECT_EQ(c.Pixel(0, 1), Gradient(3, 2).Pixel(2, 1));
}

TEST(ImxGeometry, QuarterTurnsMoveThePixelsAsGiven) {
    const TBitmap pic = Gradient(4, 3);
    TBitmap left, right;
    // Turning 4 x 3 gives 3 x 4. Pixel (x, y) moves to (y, 3 - x) on the left turn and to (2 - y,
    // x) on the right turn.
    RotateQuarterLeft(pic, left);
    RotateQuarterRight(pic, right);
    ASSERT_EQ(left.Width(), 3);
    ASSERT_EQ(left.Height(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(left.Pixel(y, 3 - x), pic.Pixel(x, y));
            EXPECT_EQ(right.Pixel(2 - y, x), pic.Pixel(x, y));
        }
}

TEST(ImxGeometry, RotationTurnsQuartersThenShears) {
    const TBitmap pic = Gradient(10, 6);
    // Whole turns in either direction leave the picture unchanged, even with anti-aliasing on.
    for (int angle : {0, 360, -360}) {
        TBitmap b = pic;
        RotateBitmap(b, angle, true, clWhite);
        EXPECT_EQ(Rows(b), Rows(pic)) << angle;
    }
    TBitmap quarter, b = pic;
    RotateQuarterLeft(pic, quarter);
    // 90 degrees is exactly the left quarter turn, with no shear.
    RotateBitmap(b, 90, true, clWhite);
    EXPECT_EQ(Rows(b), Rows(quarter));
    b = pic;
    RotateBitmap(b, -450, false, clWhite);   // -90: clockwise
    RotateQuarterRight(pic, quarter);
    EXPECT_EQ(Rows(b), Rows(quarter));
    b = pic;
    // 180 degrees equals flipping both ways.
    RotateBitmap(b, 180, false, clWhite);
    TBitmap flipped = pic;
    FlipBitmap(flipped, 0);
    FlipBitmap(flipped, 1);
    EXPECT_EQ(Rows(b), Rows(flipped));

    // 45 degrees: three shears, the picture grows to W3 x H2 with background corners.
    for (bool antiAlias : {false, true}) {
        b = Filled(10, 6, clRed);
        std::vector<int> progress;
        RotateBitmap(b, 45, antiAlias, clBlue, [&](TObject*, int p) { progress.push_back(p); });
        EXPECT_EQ(b.Width(), 13);
        EXPECT_EQ(b.Height(), 12);
        EXPECT_EQ(b.Pixel(0, 0), clBlue);
        EXPECT_EQ(b.Pixel(12, 11), clBlue);
        EXPECT_EQ(b.Pixel(6, 6), clRed);
        // One report for each line sheared: 6 rows in the first pass, 13 columns in the second and
        // 12 rows in the third.
        EXPECT_EQ(progress.size(), size_t(6 + 13 + 12));
        EXPECT_EQ(progress.back(), 98);   // trunc(31 x 100 / 31.5)
    }
    // 46 degrees is a quarter turn and a shear of -44: the picture stands upright.
    b = Filled(10, 4, clRed);
    RotateBitmap(b, 46, false, clBlue);
    EXPECT_GT(b.Height(), b.Width());
    TBitmap indexed(4, 4, pf8bit);
    // An 8-bit indexed bitmap is not rotated and keeps its width of 4.
    RotateBitmap(indexed, 30, true, clBlue);
    EXPECT_EQ(indexed.Width(), 4);
}

TEST(ImxGeometry, ResamplingEnlargesByKernelAndReducesByArea) {
    const TBitmap pic = Gradient(6, 5);
    TBitmap same(6, 5, pf24bit);
    // Resampling to the same size with the triangle kernel reproduces the picture exactly.
    Resample(pic, same, rfTriangle);
    EXPECT_EQ(Rows(same), Rows(pic));

    // Pictures narrower than the widest kernels: every contributor stays inside the row.
    for (TResampleFilter f : {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell})
        for (int w = 1; w <= 3; ++w)
            for (int h = 1; h <= 3; ++h) {
                const TBitmap small = Gradient(w, h);
                TBitmap big(w * 3, h * 2 + 1, pf24bit);
                Resample(small, big, f);
                EXPECT_EQ(big.Width(), w * 3);
                // A single pixel enlarged with the triangle kernel stays one flat colour.
                if (w == 1 && h == 1 && f == rfTriangle) {
                    EXPECT_TRUE(big.SamePixels(Filled(3, 3, small.Pixel(0, 0))));
                }
            }

    TBitmap half(3, 2, pf24bit);
    // Halving a flat picture with Lanczos3 keeps its colour exactly, so the area weights sum to
    // one.
    Resample(Filled(6, 4, RGB(10, 200, 77)), half, rfLanczos3);
    EXPECT_TRUE(half.SamePixels(Filled(3, 2, RGB(10, 200, 77))));
    TBitmap stripes = MakePicture(4, 1, [](int x, int) { return x % 2 ? clWhite : clBlack; });
    TBitmap two(2, 1, pf24bit);
    Resample(stripes, two, rfMitchell);
    EXPECT_EQ(two.Pixel(0, 0), RGB(128, 128, 128));   // round(127.5) to even

    TBitmap untouched(2, 2, pf24bit);
    // An empty source and rfNone both leave the target's black pixels alone, and an empty target
    // stays empty.
    Resample(TBitmap(), untouched, rfBell);
    Resample(pic, untouched, rfNone);
    EXPECT_TRUE(untouched.SamePixels(Filled(2, 2, clBlack)));
    TBitmap empty;
    Resample(pic, empty, rfBell);
    EXPECT_TRUE(empty.Empty());
}

TEST(ImxGeometry, ExpandTo24TurnsBitsIntoBlackAndWhite) {
    TBitmap bits(10, 1, pf1bit);
    bits.ScanLine(0)[0] = 0xA0;   // pixels 0 and 2
    bits.ScanLine(0)[1] = 0x40;   // pixel 9
    TBitmap out;
    // Set bits become white pixels and clear bits become black ones.
    ExpandTo24(bits, out);
    ASSERT_EQ(out.PixelFormat(), pf24bit);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(out.Pixel(x, 0), x == 0 || x == 2 || x == 9 ? clWhite : clBlack) << x;
}

TEST(ImxGeometry, AntialiasedShearsGivePinnedBytes) {
    const struct {
        int angle, w, h;
        std::vector<int> bytes;
    } cases[] = {
        {30, 6, 5, {200,100,10,200,100,10,112,54,32,200,100,10,200,100,10,199,99,9,130,66,14,40,19,31,24,12,47,120,63,30,
                    188,95,14,200,100,10,0,0,2,17,18,25,27,26,39,36,34,53,45,42,67,255,129,0,33,31,6,0,11,9,30,43,32,
                    134,76,26,216,105,6,200,100,10,200,100,10,108,58,7,192,96,9,200,100,10,200,100,10,200,100,10}},
        {-20, 8, 4, {199,99,9,40,36,6,0,5,12,0,0,40,32,12,46,110,51,41,232,117,0,199,99,9,199,99,9,0,24,5,6,26,21,25,26,39,
                     29,20,54,133,61,33,248,125,0,199,99,9,200,100,10,161,87,11,70,57,27,34,41,44,116,68,31,186,95,14,
                     200,100,10,199,99,9,200,100,10,200,100,10,200,100,10,196,99,11,191,97,12,199,100,11,200,100,10,
                     199,99,9}},
    };
    for (const auto& c : cases) {
        TBitmap b = Gradient(4, 3);
        // The output grows to 6 x 5 for 30 degrees and to 8 x 4 for -20, and the bytes of every
        // row are compared together.
        RotateBitmap(b, c.angle, true, RGB(9, 99, 199));
        ASSERT_EQ(b.Width(), c.w);
        ASSERT_EQ(b.Height(), c.h);
        std::vector<int> got;
        for (const auto& row : Rows(b)) got.insert(got.end(), row.begin(), row.end());
        EXPECT_EQ(got, c.bytes) << c.angle;
    }
}
