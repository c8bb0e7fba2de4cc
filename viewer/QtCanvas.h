#pragma once
// The renderer's canvas and measurer over Qt: QFont at 96 DPI pixel sizes, text through the
// Windows-1252 conversion, painted with exactly the advances the measurer reports.

#include <QFont>
#include <QRawFont>

#include "Canvas.h"

class QPainter;

// The QFont of a font description: the face, MulDiv(Size, 96, 72) pixels, the styles, kerning
// off (so that a text's width is the sum of its characters' advances).
QFont ToQFont(const TFontData& font);

class TQtTextMeasurer : public TTextMeasurer {
public:
    // The raw font used to paint a font's glyphs; cached like the measures.
    const QRawFont& RawFont(const TFontData& font);

protected:
    void Build(const TFontData& font, TFontMeasures& out) override;

private:
    std::unordered_map<std::string, QRawFont> FRaw;
};

class TQtCanvas : public TCanvas {
public:
    TQtCanvas(QPainter& painter, TQtTextMeasurer& measurer);

    bool Monochrome() const override;
    void TextOut(int x, int y, std::string_view text, bool opaque = false) override;
    void TextRect(const TRect& clip, int x, int y, std::string_view text, bool opaque = false) override;
    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void LineTo(int x, int y) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void FillRegion(const TRegion& region) override;
    void DrawImage(const QImage& image, const TRect& dest, const TRect* src = nullptr) override;
    void TileImage(const QImage& image, const TRect& area, TPoint origin) override;
    void SetClipRect(const TRect* clip) override;

private:
    void ApplyPenBrush();
    QPainter& FPainter;
    TQtTextMeasurer& FQtMeasurer;
};
