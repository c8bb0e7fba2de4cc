/*
 * Helpers for layout and painting: attribute lookup, image-map areas built from AREA attributes
 * and hit-tested in the order they were added, and a per-cell indent manager. The indent manager
 * keeps left and right records whose X offsets are measured from LfEdge and RtEdge. Update adds
 * floats, SetLevel opens and closes list levels and drops records layout has passed, and the
 * queries read the deepest offset covering a row. The drawing helpers set pen colours on the given
 * canvas and draw two-tone frames, with plainer colours on white or monochrome output.
 */
#include "PageUtil.h"

#include <algorithm>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// A linear scan in insertion order, so when an attribute is given twice the first one wins.
const TAttribute* TAttributeList::Find(TSymb sym) const {
    for (const auto& a : FItems)
        if (a->Which == sym) return a.get();
    return nullptr;
}

// Later attributes override earlier ones. A second COORDS replaces the first list, and NOHREF
// after HREF empties the link, while HREF after NOHREF restores it.
void TMapItem::AddArea(const TAttributeList& attrs) {
    enum { Rect, Circle, Poly } shape = Rect;
    std::string href, target;
    std::vector<int> coords;
    for (const auto& a : attrs) {
        switch (a->Which) {
        case HrefAttrSy: href = a->Name; break;
        case NoHrefAttrSy: href.clear(); break;
        case TargetAttrSy: target = a->Name; break;
        case ShapeAttrSy: {
            // Only the first four lower-cased letters are compared. "circle" and "CIRC" both give
            // Circle and "polygon" gives Poly. Any other value, including "rect" or an empty one,
            // gives Rect.
            const std::string s = LowerCase(a->Name).substr(0, 4);
            shape = s == "circ" ? Circle : s == "poly" ? Poly : Rect;
            break;
        }
        case CoordsAttrSy: {
            coords.clear();
            const std::string& c = a->Name;
            size_t i = 0;
            // Splits at commas and keeps at most 201 numbers. Each piece is cut to 20 characters,
            // trimmed on the right, read as a 64-bit number (0 when unreadable) and clamped to
            // MaxPageNumber. An empty piece between commas counts as 0, but an empty last piece
            // does not: "1,,2," gives 1, 0, 2. The test i <= size lets the piece after the last
            // comma be read; i then passes size and the loop ends.
            while (i <= c.size() && coords.size() < 201) {
                size_t j = c.find(',', i);
                if (j == std::string::npos) j = c.size();
                std::string piece = TrimRight(c.substr(i, std::min<size_t>(j - i, 20)));
                if (!piece.empty() || j < c.size()) coords.push_back(ClampPageNumber(StrToInt64Def(piece, 0)));
                i = j + 1;
            }
            break;
        }
        default: break;
        }
    }
    TRegion region;
    const size_t n = coords.size();
    if (shape == Rect && n >= 4) {
        region.Kind = TRegion::rkRect;
        // Coordinates are inclusive corners, so right and bottom get +1: "0,0,9,9" covers
        // TRect{0,0,10,10}.
        region.Bounds = TRect{coords[0], coords[1], coords[2] + 1, coords[3] + 1};
    } else if (shape == Circle && n >= 3) {
        region.Kind = TRegion::rkEllipse;
        const int cx = coords[0], cy = coords[1], r = coords[2];
        // Centre and radius give the bounding square of the ellipse: "50,50,10" gives
        // {40,40,61,61}.
        region.Bounds = TRect{cx - r, cy - r, cx + r + 1, cy + r + 1};
    } else if (shape == Poly && n >= 6) {
        region.Kind = TRegion::rkPolygon;
        // Numbers are taken in pairs, so with an odd count the last one is ignored. At least six
        // numbers, that is three points, are required above.
        for (size_t k = 0; k + 1 < n; k += 2) region.Points.push_back(TPoint{coords[k], coords[k + 1]});
    } else {
        return;  // too few numbers for the shape
    }
    Areas.push_back(TArea{href, target, std::move(region)});
}

// Areas are tested in the order they were added. An earlier NOHREF area therefore hides any later
// area under the same point.
bool TMapItem::GetURL(int x, int y, TUrlTarget& urlTarg) const {
    for (const auto& a : Areas) {
        if (!a.Region.Contains(x, y)) continue;
        if (a.Href.empty()) return false;
        urlTarg.URL = a.Href;
        urlTarg.Target = a.Target;
        return true;
    }
    return false;
}

// Records store offsets from the edges, stacked on whatever indent already covers y. With LfEdge
// 10 and a left float of X 50 at y, a new 30-wide left float gets X 50 + 30 = 80. Right floats get
// negative offsets in the same way.
void IndentManagerBasic::Update(int y, int iw, int justify, int ih) {
    if (justify == 1)
        L.push_back(IndentRec{LeftIndent(y) - LfEdge + iw, y, y + ih, 0});
    else if (justify == 3)
        R.push_back(IndentRec{RightSide(y) - RtEdge - iw, y, y + ih, 0});
}

// Takes the widest left record covering row y (YT inclusive, YB exclusive). The result is never
// less than the bare edge.
int IndentManagerBasic::LeftIndent(int y) const {
    int x = 0;
    for (const auto& r : L)
        if (r.YT <= y && y < r.YB && r.X > x) x = r.X;
    return LfEdge + x;
}

// Right offsets are negative, so the smallest covering X is the deepest indent. The result is
// never more than RtEdge.
int IndentManagerBasic::RightSide(int y) const {
    int x = 0;
    for (const auto& r : R)
        if (r.YT <= y && y < r.YB && r.X < x) x = r.X;
    return RtEdge + x;
}

// Dropped floats still count through FDoneL and FDoneR. Their kNone starting values lose to 0.
int IndentManagerBasic::ImageBottom() const {
    int b = std::max({0, FDoneL, FDoneR});
    for (const auto& r : L)
        if (r.ID == 0 && r.YB > b) b = r.YB;
    for (const auto& r : R)
        if (r.ID == 0 && r.YB > b) b = r.YB;
    return b;
}

// Each result is one row below the lowest float on that side, or 0 when there is none.
void IndentManagerBasic::GetClearY(int& cl, int& cr) const {
    cl = std::max(0, FDoneL + 1);
    cr = std::max(0, FDoneR + 1);
    for (const auto& r : L)
        if (r.ID == 0 && r.YB + 1 > cl) cl = r.YB + 1;
    for (const auto& r : R)
        if (r.ID == 0 && r.YB + 1 > cr) cr = r.YB + 1;
}

// x0 is the X of the last left record whose ID equals CurrentID. The result is one row past the
// lowest bottom of any left record indented further than that, or 1 when there is none.
int IndentManagerBasic::NextWiderY() const {
    int x0 = 0;
    for (const auto& r : L)
        if (r.ID == CurrentID) x0 = r.X;
    int yb = 0;
    for (const auto& r : L)
        if (r.X > x0 && r.YB > yb) yb = r.YB;
    return 1 + yb;
}

// Only floats (ID 0) that end above y are removed; open list levels stay whatever rows they cover.
// The highest removed bottom is kept in done.
void IndentManagerBasic::Drop(std::vector<IndentRec>& side, int y, int& done) {
    std::erase_if(side, [&](const IndentRec& r) {
        if (r.ID != 0 || r.YB >= y) return false;
        done = std::max(done, r.YB);
        return true;
    });
}

// Example with LfEdge 0 and one open level at X 35: SetLevel(y, 3) adds level 2 at X 70 and level
// 3 at X 105. Each push reads LeftIndent after the previous one, whose record already covers y.
// Leaving levels turns them into ended records (ID 0, bottom y - 1), which the Drop calls below
// remove at once because y - 1 < y.
void IndentManagerBasic::SetLevel(int y, int level) {
    if (level > CurrentID) {
        for (int id = CurrentID + 1; id <= level; ++id)
            L.push_back(IndentRec{LeftIndent(y) - LfEdge + 35, y, kOpen, id});
    } else if (level < CurrentID && CurrentID >= 1) {
        for (auto& r : L)
            if (r.ID > level) {
                r.ID = 0;
                r.YB = y - 1;
            }
    }
    CurrentID = level;
    Drop(L, y, FDoneL);
    Drop(R, y, FDoneR);
}

// kOpen and kNone are markers rather than rows, so they are left unchanged.
void IndentManagerBasic::Shift(int dy) {
    for (auto* side : {&L, &R})
        for (auto& r : *side) {
            r.YT += dy;
            if (r.YB != kOpen) r.YB += dy;
        }
    if (FDoneL != kNone) FDoneL += dy;
    if (FDoneR != kNone) FDoneR += dy;
}

// Counts bytes, not decoded characters.
void SelTextCount::AddText(const char* p, int size) {
    for (int i = 0; i < size; ++i)
        if (p[i] != 2 && p[i] != 4) ++FCount;
}

// The line break counts as two characters.
void SelTextCount::AddTextCR(const char* p, int size) {
    AddText(p, size);
    AddText("\r\n", 2);
}

void ReplaceChar(char from, char to, std::string& s) {
    for (char& c : s)
        if (c == from) c = to;
}

int GetXExtent(TCanvas& canvas, const char* p, int n) {
    return canvas.Measurer().Measures(canvas.Font).TextWidth(p, n);
}

// Words are split at spaces of the trimmed text, and the rest is trimmed again after each word, so
// runs of spaces collapse. The first word of a line is always placed, even when it is wider than
// the box. A line is drawn once the next word would not fit, and drawing stops when another line
// would pass y2.
void WrapText(TCanvas& canvas, int x1, int y1, int x2, int y2, std::string_view s) {
    canvas.TextAlign = taTop;
    const TFontMeasures& m = canvas.Measurer().Measures(canvas.Font);
    const int lineHt = m.Metric.Height;
    const TRect clip{x1, y1, x2, y2};
    std::string rest = Trim(s), line;
    int y = y1;
    while (!rest.empty()) {
        const size_t sp = rest.find(' ');
        const std::string word = rest.substr(0, sp);
        rest = sp == std::string::npos ? std::string() : Trim(rest.substr(sp));
        const std::string candidate = line + word;
        if (line.empty() || m.TextWidth(candidate.data(), static_cast<int>(candidate.size())) <= x2 - x1) {
            line = candidate + ' ';
            continue;
        }
        canvas.TextRect(clip, x1, y, line);
        y += lineHt;
        line = word + ' ';
        if (y + lineHt > y2) return;
    }
    if (!line.empty() && y + lineHt <= y2) canvas.TextRect(clip, x1, y, line);
}

// The fill stops one pixel short on the right and bottom, inside the frame lines drawn at x2 - 1
// and y2 - 1. On a monochrome canvas the frame is a single black pixel; otherwise it is two pixels
// wide, silver on the light side. Pen width and style are restored at the end.
void FormControlRect(TCanvas& canvas, int x1, int y1, int x2, int y2, bool raised) {
    const int savedWidth = canvas.PenWidth;
    const TPenStyle savedStyle = canvas.PenStyle;
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = clWhite;
    canvas.FillRect(TRect{x1, y1, x2 - 1, y2 - 1});
    canvas.PenStyle = psInsideFrame;
    TColor topLeft, bottomRight;
    if (canvas.Monochrome()) {
        canvas.PenWidth = 1;
        topLeft = bottomRight = clBlack;
    } else {
        canvas.PenWidth = 2;
        topLeft = raised ? clSilver : clBtnShadow;
        bottomRight = raised ? clBtnShadow : clSilver;
    }
    canvas.PenColor = topLeft;
    canvas.MoveTo(x1, y2 - 1);
    canvas.LineTo(x1, y1);
    canvas.LineTo(x2 - 1, y1);
    canvas.PenColor = bottomRight;
    canvas.LineTo(x2 - 1, y2 - 1);
    canvas.LineTo(x1, y2 - 1);
    canvas.PenWidth = savedWidth;
    canvas.PenStyle = savedStyle;
}

// Printing always counts as white. The mask ignores the top byte of the colour value, and clWindow
// counts as white when the system window colour resolves to white.
bool IsWhiteBackground(TColor background, bool printing) {
    return printing || (background & 0xFFFFFF) == 0xFFFFFF ||
           (background == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
}

// Unlike FormControlRect, the lines run to x2 and y2 inclusive and the pen is left as set. The
// light edge is silver on a white background and the highlight colour otherwise. Both edges are
// black only when printing on a monochrome canvas.
void RaisedRect(TColor background, bool printing, TCanvas& canvas, int x1, int y1, int x2, int y2, bool raised) {
    const bool white = IsWhiteBackground(background, printing);
    TColor topLeft, bottomRight;
    if (printing && canvas.Monochrome()) {
        topLeft = bottomRight = clBlack;
    } else {
        const TColor light = white ? clSilver : clBtnHighlight;
        topLeft = raised ? light : clBtnShadow;
        bottomRight = raised ? clBtnShadow : light;
    }
    canvas.PenColor = topLeft;
    canvas.MoveTo(x1, y2);
    canvas.LineTo(x1, y1);
    canvas.LineTo(x2, y1);
    canvas.PenColor = bottomRight;
    canvas.LineTo(x2, y2);
    canvas.LineTo(x1, y2);
}
