/*
 * Measures text through a per-measurer cache of font measures and answers whether a pixel lies in
 * an image-map region. Measures builds a font's measures once through the subclass's Build and
 * then returns the cached object. Contains tests the pixel's centre against a rectangle, an
 * ellipse or a polygon.
 */
#include "Canvas.h"

const TFontMeasures& TTextMeasurer::Measures(const TFontData& font) {
    // The key joins the name, a NUL, the decimal size and one character each for style and
    // charset. The NUL keeps "Font1" at size 2 apart from "Font" at size 12. Colour is left out,
    // so fonts that differ only in colour share measures.
    FKey.assign(font.Name);
    FKey.push_back('\0');
    FKey.append(std::to_string(font.Size));
    FKey.push_back(static_cast<char>('0' + font.Style));
    FKey.push_back(static_cast<char>('0' + font.Charset));
    auto it = FCache.find(FKey);
    if (it != FCache.end()) return *it->second;
    // Each entry is held on the heap, so the returned reference survives later insertions that
    // rehash the map.
    auto m = std::make_unique<TFontMeasures>();
    Build(font, *m);
    const TFontMeasures& ref = *m;
    FCache.emplace(FKey, std::move(m));
    return ref;
}

bool TRegion::Contains(int x, int y) const {
    switch (Kind) {
    case rkEmpty:
        return false;
    case rkRect:
        return x >= Bounds.Left && x < Bounds.Right && y >= Bounds.Top && y < Bounds.Bottom;
    case rkEllipse: {
        // Inside the ellipse inscribed in Bounds, measured at pixel centres.
        const double w = Bounds.Width(), h = Bounds.Height();
        if (w <= 0 || h <= 0) return false;
        // Example: Bounds 0,0-4,2 has centre (2,1). Pixel (0,0) gives dx -0.75 and dy -0.5, a sum
        // of 0.8125, so it is inside.
        const double cx = Bounds.Left + w / 2.0, cy = Bounds.Top + h / 2.0;
        const double dx = (x + 0.5 - cx) / (w / 2.0), dy = (y + 0.5 - cy) / (h / 2.0);
        return dx * dx + dy * dy <= 1.0;
    }
    case rkPolygon: {
        // Non-zero winding rule at the pixel centre.
        const size_t n = Points.size();
        if (n < 3) return false;
        const double px = x + 0.5, py = y + 0.5;
        int winding = 0;
        for (size_t i = 0; i < n; ++i) {
            const TPoint& a = Points[i];
            const TPoint& b = Points[(i + 1) % n];
            const double cross = (b.X - a.X) * (py - a.Y) - (px - a.X) * (b.Y - a.Y);
            // An upward edge crossing the centre's row with the point to its left adds one. A
            // downward edge with the point to its right subtracts one.
            if (a.Y <= py) {
                if (b.Y > py && cross > 0) ++winding;
            } else if (b.Y <= py && cross < 0) {
                --winding;
            }
        }
        return winding != 0;
    }
    }
    return false;
}
