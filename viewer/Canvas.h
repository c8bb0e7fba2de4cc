#pragma once
// The renderer's two seams to the drawing system. Layout measures text only through
// TTextMeasurer; painting draws only through TCanvas. The Qt implementations are in QtCanvas.h,
// the test ones (fixed metrics, a canvas that records its calls) in TestCanvas.h.

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Types.h"


// What a canvas needs to know of a font. Size is in points; at 96 DPI a point size s is
// MulDiv(s, 96, 72) pixels.
struct TFontData {
    std::string Name = "Arial";
    int Size = 12;
    TColor Color = clWindowText;
    uint8_t Style = 0;      // TFontStyle bits
    uint8_t Charset = 1;    // DEFAULT_CHARSET
    bool operator==(const TFontData&) const = default;
    bool SameShape(const TFontData& o) const {  // all but the colour
        return Size == o.Size && Style == o.Style && Charset == o.Charset && Name == o.Name;
    }
};

// Text metrics of one font, in pixels.
struct TTextMetric {
    int Height = 0;           // ascent + descent
    int Ascent = 0;
    int Descent = 0;
    int ExternalLeading = 0;
    int Overhang = 0;         // extra width of synthesised italic or bold
    int AveCharWidth = 0;
};

// The measures of one font: its metrics and the advance of each of the 256 Windows-1252
// characters. The width of a text is the sum of its characters' advances (no kerning), which is
// also how the Qt canvas paints it.
struct TFontMeasures {
    TTextMetric Metric;
    std::array<int32_t, 256> Widths{};

    int TextWidth(const char* p, int n) const {
        int w = 0;
        for (int i = 0; i < n; ++i) w += Widths[static_cast<unsigned char>(p[i])];
        return w;
    }
    // The number of leading characters of p[0..n) whose width does not pass maxWidth.
    int CountFit(const char* p, int n, int maxWidth) const {
        int w = 0;
        for (int i = 0; i < n; ++i) {
            w += Widths[static_cast<unsigned char>(p[i])];
            if (w > maxWidth) return i;
        }
        return n;
    }
};

// Font in, measures out. Measures are built once per font shape and kept for the measurer's
// lifetime: a returned reference stays valid until the measurer is destroyed.
class TTextMeasurer {
public:
    virtual ~TTextMeasurer() = default;
    const TFontMeasures& Measures(const TFontData& font);
    int TextWidth(const TFontData& font, std::string_view s) { return Measures(font).TextWidth(s.data(), static_cast<int>(s.size())); }
    const TTextMetric& Metric(const TFontData& font) { return Measures(font).Metric; }

protected:
    virtual void Build(const TFontData& font, TFontMeasures& out) = 0;

private:
    std::unordered_map<std::string, std::unique_ptr<TFontMeasures>> FCache;
    std::string FKey;
};

enum TTextAlign : uint8_t { taTop, taBaseline };

// A region of a client-side image map, or any shape a canvas fills.
struct TRegion {
    enum TKind : uint8_t { rkEmpty, rkRect, rkEllipse, rkPolygon } Kind = rkEmpty;
    TRect Bounds;                  // rectangle and ellipse: the bounding box (right/bottom excluded)
    std::vector<TPoint> Points;    // polygon, winding fill
    bool Contains(int x, int y) const;
};

// A drawing surface in the manner of a device context: current font, brush and pen, a current
// point for lines, and a clip rectangle. Coordinates are pixels on the surface.
class TCanvas {
public:
    explicit TCanvas(TTextMeasurer& measurer) : FMeasurer(measurer) {}
    virtual ~TCanvas() = default;

    TTextMeasurer& Measurer() { return FMeasurer; }

    TFontData Font;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TTextAlign TextAlign = taTop;

    // Devices with one colour plane of one bit (a monochrome printer) answer true.
    virtual bool Monochrome() const { return false; }
    // Number of colours of the device; -1 for more than 256.
    virtual int NumColors() const { return -1; }

    // Text at (x, y), y being the top or the baseline as TextAlign says. With opaque the text's
    // cell is first filled with BrushColor.
    virtual void TextOut(int x, int y, std::string_view text, bool opaque = false) = 0;
    // As TextOut, the output clipped to clip.
    virtual void TextRect(const TRect& clip, int x, int y, std::string_view text, bool opaque = false) = 0;
    // Fills with the brush (nothing with a clear brush).
    virtual void FillRect(const TRect& r) = 0;
    // A one-pixel frame in the brush colour.
    virtual void FrameRect(const TRect& r) = 0;
    // Outline with the pen, inside filled with the brush.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    void MoveTo(int x, int y) { FPenPos = TPoint{x, y}; }
    // A line from the current point to (x, y), without its end pixel; (x, y) becomes current.
    virtual void LineTo(int x, int y) = 0;
    // Ellipse inside (x1, y1)-(x2, y2), right and bottom excluded; pen outline, brush inside.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    virtual void FillRegion(const TRegion& region) = 0;
    // An image drawn into dest, with its alpha channel; src selects a part (null: all).
    virtual void DrawImage(const QImage& image, const TRect& dest, const TRect* src = nullptr) = 0;
    // Covers area with copies of image, anchored so that one copy's top-left is at origin.
    virtual void TileImage(const QImage& image, const TRect& area, TPoint origin) = 0;
    // Limits drawing to clip (null: no limit).
    virtual void SetClipRect(const TRect* clip) = 0;

    TPoint PenPos() const { return FPenPos; }

protected:
    TPoint FPenPos;

private:
    TTextMeasurer& FMeasurer;
};
