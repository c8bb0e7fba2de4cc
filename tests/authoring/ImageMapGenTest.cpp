/*
 * Tests the image map writer and the geometry behind the map editor: AREA lines from shapes with
 * bounds given as left, top, width and height, rectangles from two corners or from a circle, which
 * zone of a shape a point falls in, and how a drag moves or resizes a shape.
 */
#include <gtest/gtest.h>

#include "authoring/ImageMapGen.h"

namespace {

TMapShape Shape(TMapShapeKind kind, TMapRect bounds, std::string url = "", std::string target = "") {
    return TMapShape{kind, bounds, std::move(url), std::move(target), true};
}

}  // namespace

TEST(ImageMapGen, AreasOfEachKind) {
    TMapShape deleted = Shape(TMapShapeKind::Rectangle, {1, 1, 1, 1}, "gone.htm");
    deleted.Visible = false;
    const std::vector<TMapShape> shapes = {
        Shape(TMapShapeKind::Circle, {10, 20, 31, 31}, "c.htm", "main"),
        deleted,
        Shape(TMapShapeKind::Rectangle, {5, 6, 10, 20}, "r.htm"),
        Shape(TMapShapeKind::Square, {0, 0, 7, 7}, "s\"q.htm"),
    };
    const std::vector<std::string> expected = {
        "<MAP NAME=\"nav\">",
        "    <AREA SHAPE=\"circle\" COORDS=\"25,35,15\" HREF=\"c.htm\" Target=\"main\">",
        "    <AREA SHAPE=\"rect\" COORDS=\"5,6,15,26\" HREF=\"r.htm\">",
        "    <AREA SHAPE=\"rect\" COORDS=\"0,0,7,7\" HREF=\"s&quot;q.htm\">",
        "</MAP>",
    };
    // The hidden shape writes nothing. Circle bounds {10, 20, 31, 31} become centre 25, 35 and
    // radius 15, half of 31 truncated; rectangle {5, 6, 10, 20} becomes corners 5,6 and 15,26;
    // Square is written as a rect; Target appears only when set.
    EXPECT_EQ(ImageMapLines({false, "pic.gif", "nav", ""}, shapes), expected);
}

TEST(ImageMapGen, ImageLineAndDefaultArea) {
    const std::vector<std::string> expected = {
        "<IMG SRC=\"pics/a b.gif\" USEMAP=\"#m\">",
        "<MAP NAME=\"m\">",
        "<AREA SHAPE=\"default\" HREF=\"home.htm\">",
        "</MAP>",
    };
    // With the image flag on, the IMG line comes first and points at the map by #name, and a
    // default URL adds an unindented default AREA.
    EXPECT_EQ(ImageMapLines({true, "pics/a b.gif", "m", "home.htm"}, {}), expected);
}

TEST(ImageMapGen, BoundsFromCornersAndCircles) {
    // Either pair of opposite corners gives the same rectangle: the smaller x and y are the origin
    // and the differences the size. A circle at 25, 35 with radius 15 gives a 30 by 30 box.
    EXPECT_EQ(RectFromCorners(15, 26, 5, 6), (TMapRect{5, 6, 10, 20}));
    EXPECT_EQ(RectFromCorners(5, 26, 15, 6), (TMapRect{5, 6, 10, 20}));
    EXPECT_EQ(RectFromCircle(25, 35, 15), (TMapRect{10, 20, 30, 30}));
}

TEST(ImageMapGen, HitZonesCornersFirst) {
    const struct {
        int X, Y;
        TMapZone Zone;
    } cases[] = {
        {0, 0, TMapZone::TopLeft},      {3, 3, TMapZone::TopLeft},     {5, 3, TMapZone::Top},
        {4, 4, TMapZone::Left},         {36, 0, TMapZone::TopRight},   {0, 36, TMapZone::BottomLeft},
        {39, 39, TMapZone::BottomRight}, {35, 20, TMapZone::Right},    {34, 20, TMapZone::Move},
        {20, 35, TMapZone::Bottom},     {20, 5, TMapZone::Move},
    };
    // On a 40 by 40 shape the corners cover 4 pixels and the edges 5: (3,3) is TopLeft but (4,4)
    // is Left, (35,20) is Right but (34,20) is Move; (4,4) being Left shows the left edge is tried
    // before the top.
    for (const auto& c : cases) EXPECT_EQ(MapHitZone(c.X, c.Y, 40, 40), c.Zone) << c.X << "," << c.Y;
}

TEST(ImageMapGen, DraggingMovesAndSizesWithinBounds) {
    const TMapRect start{10, 10, 20, 30};
    const struct {
        const char* Name;
        TMapZone Zone;
        int Dx, Dy;
        bool Square;
        TMapRect Result;
    } cases[] = {
        {"move", TMapZone::Move, 5, -3, false, {15, 7, 20, 30}},
        {"move stops at 0", TMapZone::Move, -50, -50, false, {0, 0, 20, 30}},
        {"right edge grows", TMapZone::Right, 7, 99, false, {10, 10, 27, 30}},
        {"right edge keeps 1 pixel", TMapZone::Right, -40, 0, false, {10, 10, 1, 30}},
        {"left edge keeps the right side", TMapZone::Left, 5, 0, false, {15, 10, 15, 30}},
        {"left edge stops at 0", TMapZone::Left, -20, 0, false, {0, 10, 30, 30}},
        {"left edge past the right side", TMapZone::Left, 40, 0, false, {29, 10, 1, 30}},
        {"top-left corner", TMapZone::TopLeft, -2, -4, false, {8, 6, 22, 34}},
        {"bottom edge of a square sets the width", TMapZone::Bottom, 0, 5, true, {10, 10, 35, 35}},
        {"right edge of a square sets the height", TMapZone::Right, 4, 0, true, {10, 10, 24, 24}},
        {"top edge of a square stops at 0", TMapZone::Top, 0, -30, true, {10, 0, 40, 40}},
        {"top-left square keeps bottom and right", TMapZone::TopLeft, -30, 0, true, {0, 10, 30, 30}},
    };
    for (const auto& c : cases) {
        // A move is clamped at 0; a dragged edge keeps the opposite side fixed and at least 1
        // pixel of size, so left by 40 gives left 29, width 1. On a square one edge sets both
        // sides: bottom by 5 makes 35 by 35.
        const TMapRect r = DragMapShape(c.Zone, start, c.Dx, c.Dy, c.Square);
        EXPECT_EQ(r, c.Result) << c.Name << ": " << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
    }
}
