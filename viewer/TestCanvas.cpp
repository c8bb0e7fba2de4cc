#include "TestCanvas.h"

#include "PageForms.h"

#include "platform/Classes.h"
#include "platform/SysUtils.h"

void TFixedTextMeasurer::Build(const TFontData& font, TFontMeasures& out) {
    const int w = CharWidth(font);
    // Every byte, control characters included, gets the same width. Size 12 bold gives width 7,
    // Height 12, Descent 3 and Ascent 9. Size 10 gives Descent 2 by integer division.
    out.Widths.fill(w);
    out.Metric.Height = font.Size;
    out.Metric.Descent = font.Size / 4;
    out.Metric.Ascent = font.Size - font.Size / 4;
    out.Metric.ExternalLeading = 0;
    out.Metric.Overhang = 0;
    out.Metric.AveCharWidth = w;
}

// The rect is shown as its four edges, Left,Top,Right,Bottom, not as a width and height.
static std::string R(const TRect& r) { return Fmt("%d,%d,%d,%d", r.Left, r.Top, r.Right, r.Bottom); }

std::string TRecordingCanvas::Pen() const {
    // Colours print as six hex digits and styles as their enum integers, for example
    // pen=FF0000/1/0.
    return Fmt("pen=%06X/%d/%d", static_cast<unsigned>(PenColor), PenWidth, static_cast<int>(PenStyle));
}
std::string TRecordingCanvas::Brush() const {
    return Fmt("brush=%06X/%d", static_cast<unsigned>(BrushColor), static_cast<int>(BrushStyle));
}

void TRecordingCanvas::TextOut(int x, int y, std::string_view text, bool opaque) {
    // The brush is appended only for opaque text, the one case where it is drawn.
    Calls.push_back(Fmt("TextOut %d,%d \"%s\" font=%s/%d/%d color=%06X opaque=%d", x, y, std::string(text).c_str(),
                        Font.Name.c_str(), Font.Size, Font.Style, static_cast<unsigned>(Font.Color), opaque ? 1 : 0) +
                    (opaque ? " " + Brush() : std::string()));
}
void TRecordingCanvas::TextRect(const TRect& clip, int x, int y, std::string_view text, bool opaque) {
    // TextRect records the clip but never the brush, even when opaque.
    Calls.push_back(Fmt("TextRect %s %d,%d \"%s\" font=%s/%d/%d color=%06X opaque=%d", R(clip).c_str(), x, y,
                        std::string(text).c_str(), Font.Name.c_str(), Font.Size, Font.Style,
                        static_cast<unsigned>(Font.Color), opaque ? 1 : 0));
}
void TRecordingCanvas::FillRect(const TRect& r) { Calls.push_back("FillRect " + R(r) + " " + Brush()); }
void TRecordingCanvas::FrameRect(const TRect& r) { Calls.push_back("FrameRect " + R(r) + " " + Brush()); }
void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Calls.push_back(Fmt("Rectangle %d,%d,%d,%d ", x1, y1, x2, y2) + Pen() + " " + Brush());
}
void TRecordingCanvas::LineTo(int x, int y) {
    // The line runs from the stored pen position, which is then moved, so consecutive LineTo calls
    // chain. It is recorded even with a clear pen.
    Calls.push_back(Fmt("Line %d,%d-%d,%d ", FPenPos.X, FPenPos.Y, x, y) + Pen());
    FPenPos = TPoint{x, y};
}
void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Calls.push_back(Fmt("Ellipse %d,%d,%d,%d ", x1, y1, x2, y2) + Pen() + " " + Brush());
}
void TRecordingCanvas::Polygon(const std::vector<TPoint>& points) {
    std::string s = "Polygon";
    for (const auto& p : points) s += Fmt(" %d,%d", p.X, p.Y);
    Calls.push_back(s + " " + Pen() + " " + Brush());
}
void TRecordingCanvas::FillRegion(const TRegion& region) {
    // Only the region kind and bounds are recorded, not polygon points.
    Calls.push_back(Fmt("FillRegion kind=%d ", static_cast<int>(region.Kind)) + R(region.Bounds) + " " + Brush());
}
void TRecordingCanvas::DrawImage(const QImage& image, const TRect& dest, const TRect* src) {
    // Images are identified by size alone.
    Calls.push_back(Fmt("DrawImage %dx%d ", image.width(), image.height()) + R(dest) + (src ? " src=" + R(*src) : ""));
}
void TRecordingCanvas::TileImage(const QImage& image, const TRect& area, TPoint origin) {
    Calls.push_back(Fmt("TileImage %dx%d ", image.width(), image.height()) + R(area) +
                    Fmt(" origin=%d,%d", origin.X, origin.Y));
}
void TRecordingCanvas::SetClipRect(const TRect* clip) { Calls.push_back(clip ? "Clip " + R(*clip) : "Clip none"); }

void TRecordingPageHost::BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) {
    // The request is recorded before delegating. With no Bitmaps function, bitmap and color stay
    // as the caller passed them.
    Calls.push_back("BitmapRequest \"" + src + "\"");
    if (Bitmaps) Bitmaps(src, bitmap, color);
}
void TRecordingPageHost::ImageRequest(const std::string& src, TStream*& stream) {
    Calls.push_back("ImageRequest \"" + src + "\"");
    if (Streams) Streams(src, stream);
}
std::string TRecordingPageHost::ExpandFilename(const std::string& name) {
    Calls.push_back("ExpandFilename \"" + name + "\"");
    return Paths ? Paths(name) : name;
}
void TRecordingPageHost::FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                                    const std::string& method, std::unique_ptr<TStringList> results) {
    std::string values;
    // Results are joined with '&' in list order. Null or empty results leave an empty tail, and
    // the list is released when the call ends.
    for (int i = 0; results && i < results->Count(); ++i) values += (i ? "&" : "") + (*results)[i];
    Calls.push_back("FormSubmit \"" + action + "\" \"" + target + "\" \"" + encType + "\" \"" + method + "\" " +
                    values);
}
void TRecordingPageHost::Invalidate(const TRect& rect) { Calls.push_back("Invalidate " + R(rect)); }
void TRecordingPageHost::InvalidateAll() { Calls.push_back("InvalidateAll"); }
// Only the rectangle is recorded, not which control.
void TRecordingPageHost::ShowControl(TFormControlObj&, const TRect& rect) { Calls.push_back("ShowControl " + R(rect)); }
void TRecordingPageHost::HideControls() { Calls.push_back("HideControls"); }
void TRecordingPageHost::ObjectClick(TFormControlObj& control, const std::string& onClick) {
    Calls.push_back("ObjectClick " + control.Name + " \"" + onClick + "\"");
}
