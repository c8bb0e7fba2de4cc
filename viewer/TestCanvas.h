#pragma once
// Canvas and measurer for tests and benchmarks: exact, machine-independent figures.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PageHost.h"

// Fixed metrics. A font of Size s has every character CharWidth(s) = max(1, s / 2) pixels wide
// (bold adds one pixel), Height s, Descent s / 4, Ascent the rest, no external leading and no
// overhang. So the document's 12-point text is 6 pixels a character and 12 pixels high.
class TFixedTextMeasurer : public TTextMeasurer {
public:
    static int CharWidth(const TFontData& f) { return std::max(1, f.Size / 2) + ((f.Style & fsBold) ? 1 : 0); }

protected:
    void Build(const TFontData& font, TFontMeasures& out) override;
};

// Keeps one line of text per call, for example
//   TextOut 10,20 "abc" font=Arial/12/0 color=000000 opaque=0
class TRecordingCanvas : public TCanvas {
public:
    using TCanvas::TCanvas;
    std::vector<std::string> Calls;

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
    std::string Pen() const;
    std::string Brush() const;
};

// A page host that keeps one line per call, for example
//   BitmapRequest "a.gif"    Invalidate 0,0,10,10    FormSubmit "go.cgi" "" "" "POST" a=1&b=2
// and answers from the functions set (none set: no pictures, names unchanged).
class TRecordingPageHost : public TPageHost {
public:
    std::vector<std::string> Calls;
    std::function<void(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color)> Bitmaps;
    std::function<void(const std::string& src, TStream*& stream)> Streams;
    std::function<std::string(const std::string& name)> Paths;

    bool GivesBitmaps() const override { return bool(Bitmaps); }
    void BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) override;
    bool GivesImageStreams() const override { return bool(Streams); }
    void ImageRequest(const std::string& src, TStream*& stream) override;
    std::string ExpandFilename(const std::string& name) override;
    void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                    const std::string& method, std::unique_ptr<TStringList> results) override;
    void Invalidate(const TRect& rect) override;
    void InvalidateAll() override;
    // Whether the controls count as windows of the host (ShowControl) or are painted.
    bool LiveControls = true;
    bool ShowsControls() const override { return LiveControls; }
    void ShowControl(TFormControlObj& control, const TRect& rect) override;
    void HideControls() override;
    void ObjectClick(TFormControlObj& control, const std::string& onClick) override;
};
