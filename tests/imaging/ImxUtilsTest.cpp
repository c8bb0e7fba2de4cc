#include <gtest/gtest.h>

#include "imaging/ImxUtils.h"

TEST(Hash1, CountsDistinctValuesAcrossSlotsAndChains) {
    THash1 set(13);
    EXPECT_TRUE(set.Insert(0x123456));
    EXPECT_FALSE(set.Insert(0x123456));
    EXPECT_EQ(set.Count(), 1);
    // Values that differ only in bits 13 and above share a slot and still count apart.
    EXPECT_TRUE(set.Insert(0x123456 ^ (1 << 13)));
    EXPECT_TRUE(set.Insert(0x123456 ^ (1 << 20)));
    EXPECT_FALSE(set.Insert(0x123456 ^ (1 << 20)));
    EXPECT_FALSE(set.Insert(0x123456 ^ (1 << 13)));
    EXPECT_EQ(set.Count(), 3);
}

TEST(ImxUtils, RowLengthsAndBitReversal) {
    EXPECT_EQ(DibRowLength(1, 24), 4);
    EXPECT_EQ(DibRowLength(33, 1), 8);
    EXPECT_EQ(DibRowLength(5, 4), 4);
    EXPECT_EQ(PixelFormatBits(pf8bit), 8);
    for (auto [in, out] : std::vector<std::pair<uint8_t, uint8_t>>{{0x01, 0x80}, {0xC4, 0x23}, {0xFF, 0xFF}, {0, 0}}) {
        uint8_t b = in;
        ReverseBits(b);
        EXPECT_EQ(b, out) << int(in);
    }
}

TEST(ImxUtils, RectanglePolygonNeedsFourAlternatingEdges) {
    const std::vector<TPoint> startH = {{0, 0}, {5, 0}, {5, 4}, {0, 4}};
    const std::vector<TPoint> startV = {{0, 0}, {0, 4}, {5, 4}, {5, 0}};
    const std::vector<TPoint> diagonal = {{0, 0}, {5, 0}, {6, 4}, {0, 4}};
    const std::vector<TPoint> five = {{0, 0}, {5, 0}, {5, 4}, {0, 4}, {0, 2}};
    EXPECT_TRUE(IsRectanglePolygon(startH.data(), 4));
    EXPECT_TRUE(IsRectanglePolygon(startV.data(), 4));
    EXPECT_FALSE(IsRectanglePolygon(diagonal.data(), 4));
    EXPECT_FALSE(IsRectanglePolygon(five.data(), 5));
    EXPECT_FALSE(IsRectanglePolygon(startH.data(), 3));
}

TEST(ImxUtils, SnapLineEndMakesTheLineStraightOrDiagonal) {
    struct Case {
        int x, y, sx, sy, wantX, wantY;
    };
    const Case cases[] = {
        {10, 100, 0, 0, 10, 0},    // steep: vertical
        {100, 10, 0, 0, 0, 10},    // flat: horizontal
        {-10, -14, 0, 0, 4, 0},    // both negative, steeper: startX += 4
        {-14, -10, 0, 0, 0, 4},    // both negative, flatter: startY += 4
        {14, 10, 0, 0, 4, 0},      // both positive, flatter: startX += 4
        {10, 14, 0, 0, 0, 4},      // both positive, steeper: startY += 4
        {-10, 14, 0, 0, 4, 0},     // dx < 1, dy >= 1, steeper: startX += 4
        {-14, 10, 0, 0, 0, -4},    // dx < 1, dy >= 1, flatter: startY -= 4
        {10, -14, 0, 0, -4, 0},    // dx >= 1, dy < 1, steeper: startX -= 4
        {14, -10, 0, 0, 0, 4},     // dx >= 1, dy < 1, flatter: startY += 4
        {0, 0, 0, 0, 0, 0},        // no line: no change
    };
    for (const Case& c : cases) {
        int sx = c.sx, sy = c.sy;
        SnapLineEnd(c.x, c.y, sx, sy);
        EXPECT_EQ(sx, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(sy, c.wantY) << c.x << "," << c.y;
    }
}
