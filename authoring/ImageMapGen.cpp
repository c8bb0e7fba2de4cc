/*
 * Writes the IMG and MAP lines of an image map and does the map editor's geometry: rectangles from
 * drag corners or circles, which edge or corner a point lies on, and how a drag in that zone moves
 * or resizes a shape. Every shape is kept as a bounding rectangle. AreaLine turns a circle's
 * rectangle back into centre and radius only when it writes the line.
 */
#include "ImageMapGen.h"

#include <algorithm>
#include <cstdlib>

#include "TagBuild.h"

namespace {

std::string Quoted(const std::string& value) { return "\"" + EncodeAttrValue(value) + "\""; }

std::string AreaLine(const TMapShape& s) {
    std::string link = "HREF=" + Quoted(s.Url);
    if (!s.Target.empty()) link += " Target=" + Quoted(s.Target);
    const TMapRect& b = s.Bounds;
    std::string coords;
    if (s.Kind == TMapShapeKind::Circle) {
        // Centre and radius come from the box, the radius from the width alone; e.g. bounds
        // 10,20,31,31 give "25,35,15".
        coords = std::to_string(b.Left + b.Width / 2) + "," + std::to_string(b.Top + b.Height / 2) + "," +
                 std::to_string(b.Width / 2);
        return "    <AREA SHAPE=\"circle\" COORDS=\"" + coords + "\" " + link + ">";
    }
    // Rectangles write left, top, right, bottom; e.g. bounds 10,20,30,40 give "10,20,40,60".
    coords = std::to_string(b.Left) + "," + std::to_string(b.Top) + "," + std::to_string(b.Left + b.Width) + "," +
             std::to_string(b.Top + b.Height);
    return "    <AREA SHAPE=\"rect\" COORDS=\"" + coords + "\" " + link + ">";
}

bool Grabs(TMapZone z, TMapZone a, TMapZone b) { return z == a || z == b; }

}  // namespace

std::vector<std::string> ImageMapLines(const TImageMapText& map, const std::vector<TMapShape>& shapes) {
    std::vector<std::string> out;
    if (map.InsertImage)
        out.push_back("<IMG SRC=" + Quoted(map.ImageSource) + " USEMAP=" + Quoted("#" + map.MapName) + ">");
    out.push_back("<MAP NAME=" + Quoted(map.MapName) + ">");
    for (const TMapShape& s : shapes)
        if (s.Visible) out.push_back(AreaLine(s));
    // An empty DefaultUrl writes no default area.
    if (!map.DefaultUrl.empty()) out.push_back("<AREA SHAPE=\"default\" HREF=" + Quoted(map.DefaultUrl) + ">");
    out.push_back("</MAP>");
    return out;
}

TMapRect RectFromCorners(int x1, int y1, int x2, int y2) {
    // Corners in either order give the same rectangle; e.g. (30,40) and (10,20) give 10,20,20,20.
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

TMapRect RectFromCircle(int x, int y, int radius) { return {x - radius, y - radius, 2 * radius, 2 * radius}; }

TMapZone MapHitZone(int x, int y, int w, int h) {
    // Corners take a 4-pixel band and sides a 5-pixel one, tested in this order. E.g. in a 100x50
    // shape, (2,3) is TopLeft, (4,3) is Left because x is tested before y, and (50,25) is Move.
    const bool left4 = x < 4, right4 = x >= w - 4, top4 = y < 4, bottom4 = y >= h - 4;
    if (left4 && top4) return TMapZone::TopLeft;
    if (right4 && top4) return TMapZone::TopRight;
    if (left4 && bottom4) return TMapZone::BottomLeft;
    if (right4 && bottom4) return TMapZone::BottomRight;
    if (x < 5) return TMapZone::Left;
    if (x >= w - 5) return TMapZone::Right;
    if (y < 5) return TMapZone::Top;
    if (y >= h - 5) return TMapZone::Bottom;
    return TMapZone::Move;
}

TMapRect DragMapShape(TMapZone zone, const TMapRect& start, int dx, int dy, bool square) {
    if (zone == TMapZone::Move)
        return {std::max(0, start.Left + dx), std::max(0, start.Top + dy), start.Width, start.Height};
    const int right = start.Left + start.Width, bottom = start.Top + start.Height;
    const bool west = Grabs(zone, TMapZone::Left, TMapZone::TopLeft) || zone == TMapZone::BottomLeft;
    const bool east = Grabs(zone, TMapZone::Right, TMapZone::TopRight) || zone == TMapZone::BottomRight;
    const bool north = Grabs(zone, TMapZone::Top, TMapZone::TopLeft) || zone == TMapZone::TopRight;
    const bool south = Grabs(zone, TMapZone::Bottom, TMapZone::BottomLeft) || zone == TMapZone::BottomRight;
    int w = start.Width, h = start.Height;
    // A west or north drag keeps the opposite edge fixed and stops the moving edge at 0.
    if (west) w = right - std::max(0, start.Left + dx);
    if (east) w = start.Width + dx;
    if (north) h = bottom - std::max(0, start.Top + dy);
    if (south) h = start.Height + dy;
    // Width and height never fall below 1 pixel.
    w = std::max(1, w);
    h = std::max(1, h);
    if (square) {
        // A side that moved gives the size; the sides opposite the grabbed ones stay.
        const int side = (west || east) ? w : h;
        // Growing toward the top or left stops at 0.
        w = h = std::min({side, west ? right : side, north ? bottom : side});
        w = h = std::max(1, w);
    }
    return {west ? std::max(0, right - w) : start.Left, north ? std::max(0, bottom - h) : start.Top, w, h};
}
