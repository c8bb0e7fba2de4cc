// The colour picker: the drawn square and strip, clamping setters, picking, and the one-pixel
// sizes whose picks would divide by zero.

#include "imaging/ui/HSVBox.h"

#include <gtest/gtest.h>

#include <QTest>

#include "imaging/ImxFilters.h"

namespace {
TColor At(const THSVBox& b, int x, int y) { return FromQColor(b.Picture().pixelColor(x, y)); }
TColor HSV(int h, int s, int v) {
    int r, g, bl;
    HSVToRGB(h, s, v, r, g, bl);
    return RGB(r, g, bl);
}
}  // namespace

TEST(HSVBox, SquareAndStripPixelsFollowTheirFormulas) {
    THSVBox b;
    b.resize(75, 40);   // a square of 50 columns
    b.show();
    b.SetHue(200);
    const int q = 50, h = 40;
    // Away from the markers (saturation 0, value 0 sits at the bottom left).
    for (auto [x, y] : {std::pair{10, 5}, {30, 20}, {49, 0}, {25, 30}})
        EXPECT_EQ(At(b, x, y), HSV(200, x * 100 / q, (h - 1 - y) * 100 / h)) << x << "," << y;
    EXPECT_EQ(At(b, q + 2, 10), ColorToRGB(clBtnFace)) << "the gap";
    EXPECT_EQ(At(b, q + 10, 0), HSV((h - 1) * 360 / h, 99, 99)) << "top of the strip";
    EXPECT_EQ(At(b, q + 10, h - 1), HSV(0, 99, 99)) << "bottom of the strip";
}

TEST(HSVBox, SettersClampAndDoNotTellOnChange) {
    THSVBox b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetHue(400);
    b.SetSat(-5);
    b.SetVal(150);
    EXPECT_EQ(b.Hue(), 359);
    EXPECT_EQ(b.Sat(), 0);
    EXPECT_EQ(b.Val(), 99);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(b.Color(), HSV(359, 0, 99));
}

TEST(HSVBox, MarkersInvertAndSettingTheSameValueTwiceRestoresThePicture) {
    THSVBox b;
    b.show();
    b.SetSat(50);
    const QImage before = b.Picture();
    b.SetVal(60);
    b.SetVal(0);   // back where it was
    EXPECT_EQ(b.Picture(), before);
}

TEST(HSVBox, PicksFromTheSquareAndTheStrip) {
    THSVBox b;
    b.resize(125, 100);   // square 100 wide, strip from 105
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(99, 0));
    EXPECT_EQ(b.Sat(), 99);
    EXPECT_EQ(b.Val(), 99);
    QTest::mouseMove(&b, QPoint(500, 500));   // clamped to the square while dragging it
    EXPECT_EQ(b.Sat(), 99);
    EXPECT_EQ(b.Val(), 0);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(500, 500));
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(102, 50));   // the gap: nothing
    EXPECT_EQ(changes, 2) << "the press and the move";
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(110, 0));
    EXPECT_EQ(b.Hue(), 359);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(110, 99));
    EXPECT_EQ(b.Hue(), 0);
    EXPECT_EQ(b.Color(), HSV(0, 99, 0));
}

// Sizes where a pick's divisor is 0: the ends stand for the whole range, nothing divides by 0.
TEST(HSVBox, NarrowAndFlatBoxesPickWithoutDividingByZero) {
    struct Case {
        int w, h;
        QPoint at;
        int sat, val, hue;
    };
    for (const Case& k : {Case{26, 30, {0, 10}, 0, 65, 0}, Case{60, 1, {5, 0}, 15, 99, 0}, Case{60, 1, {50, 0}, 0, 0, 359},
                          Case{20, 30, {10, 5}, 0, 0, 297}}) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        THSVBox b;
        b.resize(k.w, k.h);
        if (k.w < 26) {
            EXPECT_LE(b.SquareWidth(), 0) << "no square";
        }
        b.PickAt(k.at, false);
        EXPECT_EQ(b.Sat(), k.sat);
        EXPECT_EQ(b.Val(), k.val);
        EXPECT_EQ(b.Hue(), k.hue);
    }
}
