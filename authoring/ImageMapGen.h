#pragma once
// The image-map editor's model: the shapes drawn over a picture, the client-side map written
// from them, and the geometry of moving and sizing a shape with the mouse.

#include <string>
#include <vector>

enum class TMapShapeKind { Rectangle, Square, Circle };

struct TMapRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TMapRect&) const = default;
};

// One area: its bounds on the picture, its link and target frame. A hidden (deleted) shape is
// not written.
struct TMapShape {
    TMapShapeKind Kind = TMapShapeKind::Rectangle;
    TMapRect Bounds;
    std::string Url, Target;
    bool Visible = true;
};

struct TImageMapText {
    bool InsertImage = false;    // an IMG line that uses the map comes first
    std::string ImageSource;
    std::string MapName;
    std::string DefaultUrl;      // empty: no DEFAULT area
};

// The MAP element (after the IMG line when asked for): one AREA per visible shape in the given
// order, a circle as "cx,cy,r" from its bounds (halves rounded toward zero), any other shape as
// "left,top,right,bottom"; then the DEFAULT area and "</MAP>".
std::vector<std::string> ImageMapLines(const TImageMapText& map, const std::vector<TMapShape>& shapes);

// Bounds of a rectangle from two corners in any order, and of a circle from its centre and radius.
TMapRect RectFromCorners(int x1, int y1, int x2, int y2);
TMapRect RectFromCircle(int x, int y, int radius);

// Where a press inside a shape of the given size grabs it: a corner (4 x 4 pixels), an edge (a
// 5-pixel band; corners win) or the interior, which moves the shape.
enum class TMapZone { Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
TMapZone MapHitZone(int x, int y, int width, int height);

// The bounds after dragging a zone of a shape by (dx, dy) from where the drag began. Moving keeps
// Left and Top at 0 or more; sizing moves only the grabbed sides, keeps the size at least 1 and
// Left and Top at 0 or more. With square, the other dimension follows the one changed, the
// opposite sides staying where they were.
TMapRect DragMapShape(TMapZone zone, const TMapRect& start, int dx, int dy, bool square);
