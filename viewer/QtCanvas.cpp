/*
 * Bridges the renderer's drawing interface onto a QPainter, with text measured and painted by Qt
 * fonts. TQtTextMeasurer builds per-font tables of advances for the 256 Windows-1252 bytes and
 * caches one QRawFont per font. TQtCanvas paints each glyph at the offset summed from that same
 * table, so the painted text has exactly the width layout computed. Rectangles and frames are
 * filled with fillRect rather than stroked. The canvas's pen and brush properties reach the
 * painter only through ApplyPenBrush, called before each outline drawn with a Qt shape call.
 */
#include "QtCanvas.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QPixmap>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

QFont ToQFont(const TFontData& font) {
    QFont f(ToQString(font.Name));
    // A point size is turned into pixels at 96 per 72 points, so 12 points gives 16 pixels; a size
    // of 0 still yields a 1-pixel font.
    f.setPixelSize(std::max(1, MulDiv(font.Size, 96, 72)));
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

static std::string FontKey(const TFontData& font) {
    // The key is the face, a NUL separator, the decimal size and the style as one character offset
    // from '0'. For example Arial, 12, style 1 gives "Arial", NUL, "12", "1". The separator keeps
    // a face ending in digits apart from the size.
    return font.Name + '\0' + std::to_string(font.Size) + static_cast<char>('0' + font.Style);
}

const QRawFont& TQtTextMeasurer::RawFont(const TFontData& font) {
    const std::string key = FontKey(font);
    auto it = FRaw.find(key);
    if (it == FRaw.end()) it = FRaw.emplace(key, QRawFont::fromFont(ToQFont(font))).first;
    return it->second;
}

void TQtTextMeasurer::Build(const TFontData& font, TFontMeasures& out) {
    const QFont f = ToQFont(font);
    const QFontMetrics fm(f);
    // The table is indexed by Windows-1252 byte. Each byte is measured as the Unicode character it
    // converts to, so its advance matches the glyph TextOut paints for it. Control bytes below 32
    // get width 0.
    for (int c = 0; c < 256; ++c)
        out.Widths[c] = c < 32 ? 0 : fm.horizontalAdvance(QChar(static_cast<char16_t>(Win1252ToUnicode(static_cast<unsigned char>(c)))));
    out.Metric.Ascent = fm.ascent();
    out.Metric.Descent = fm.descent();
    out.Metric.Height = fm.ascent() + fm.descent();
    // Leading is kept apart from Height and clamped at 0, since Qt may report a negative leading.
    out.Metric.ExternalLeading = std::max(0, fm.leading());
    out.Metric.Overhang = 0;
    out.Metric.AveCharWidth = fm.averageCharWidth();
}

TQtCanvas::TQtCanvas(QPainter& painter, TQtTextMeasurer& measurer)
    : TCanvas(measurer), FPainter(painter), FQtMeasurer(measurer) {}

bool TQtCanvas::Monochrome() const {
    // Only a painter on a 1-bit-deep device counts as monochrome; a painter with no device does
    // not.
    return FPainter.device() && FPainter.device()->depth() == 1;
}

void TQtCanvas::ApplyPenBrush() {
    // The pen width is at least 1. Dash and dot map to Qt's styles, and any other style draws
    // solid. A cleared brush paints no fill.
    if (PenStyle == psClear) {
        FPainter.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(PenColor));
        pen.setWidth(std::max(1, PenWidth));
        pen.setStyle(PenStyle == psDash ? Qt::DashLine : PenStyle == psDot ? Qt::DotLine : Qt::SolidLine);
        pen.setJoinStyle(Qt::MiterJoin);
        FPainter.setPen(pen);
    }
    FPainter.setBrush(BrushStyle == bsClear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(BrushColor)));
}

void TQtCanvas::TextOut(int x, int y, std::string_view text, bool opaque) {
    if (text.empty()) return;
    const TFontMeasures& m = Measurer().Measures(Font);
    // With baseline alignment, y is the baseline. So with ascent 13 and y 100, the top is 87.
    // Otherwise y is the top edge.
    const int top = TextAlign == taBaseline ? y - m.Metric.Ascent : y;
    const int baseline = top + m.Metric.Ascent;
    if (opaque)
        FPainter.fillRect(QRect(x, top, m.TextWidth(text.data(), static_cast<int>(text.size())), m.Metric.Height),
                          ToQColor(BrushColor));
    const QRawFont& raw = FQtMeasurer.RawFont(Font);
    const QString s = ToQString(text);
    QList<quint32> glyphs = raw.glyphIndexesForString(s);
    // When the glyph count differs from the character count, the per-character positions below
    // cannot be matched, so no text is drawn. An opaque background has already been filled by
    // then.
    if (glyphs.size() != s.size()) return;  // surrogates cannot occur in Windows-1252 text
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    int pos = 0;
    // Each glyph sits at the running sum of the measured widths. With widths 7 and 8, "ab" places
    // glyphs at 0 and 7, relative to (x, baseline).
    for (unsigned char c : text) {
        positions.push_back(QPointF(pos, 0));
        pos += m.Widths[c];
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(Font.Style & fsUnderline);
    run.setStrikeOut(Font.Style & fsStrikeOut);
    // The painter pen is left in the font colour afterwards; shape calls set it again through
    // ApplyPenBrush.
    FPainter.setPen(ToQColor(Font.Color));
    FPainter.drawGlyphRun(QPointF(x, baseline), run);
}

void TQtCanvas::TextRect(const TRect& clip, int x, int y, std::string_view text, bool opaque) {
    // save and restore undo both the intersected clip and TextOut's pen change, so the caller's
    // clip and pen survive.
    FPainter.save();
    FPainter.setClipRect(ToQRect(clip), Qt::IntersectClip);
    TextOut(x, y, text, opaque);
    FPainter.restore();
}

void TQtCanvas::FillRect(const TRect& r) {
    if (BrushStyle != bsClear) FPainter.fillRect(ToQRect(r), ToQColor(BrushColor));
}

void TQtCanvas::FrameRect(const TRect& r) {
    // Right and Bottom are exclusive. A 0,0,10,10 frame is drawn as 1-pixel bands in the brush
    // colour at rows 0 and 9 and columns 0 and 9.
    if (r.IsEmpty()) return;
    const QColor c = ToQColor(BrushColor);
    FPainter.fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    FPainter.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    FPainter.fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    FPainter.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    if (BrushStyle != bsClear) FPainter.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(BrushColor));
    if (PenStyle == psClear) return;
    // The border is pen-width bands filled inside the rectangle, so it never grows outward. For
    // 0,0,10,10 with width 2, the top band covers rows 0 and 1 and the bottom band rows 8 and 9.
    const int w = std::max(1, PenWidth);
    const QColor c = ToQColor(PenColor);
    FPainter.fillRect(QRect(x1, y1, x2 - x1, w), c);
    FPainter.fillRect(QRect(x1, y2 - w, x2 - x1, w), c);
    FPainter.fillRect(QRect(x1, y1, w, y2 - y1), c);
    FPainter.fillRect(QRect(x2 - w, y1, w, y2 - y1), c);
}

void TQtCanvas::LineTo(int x, int y) {
    const TPoint from = FPenPos;
    // The pen position moves even when the pen is clear or the line is empty.
    FPenPos = TPoint{x, y};
    if (PenStyle == psClear) return;
    // The end pixel is left out: step one pixel back along the longer axis.
    const int dx = x - from.X, dy = y - from.Y;
    if (dx == 0 && dy == 0) return;
    QPointF end;
    if (std::abs(dx) >= std::abs(dy)) {
        const double step = dx > 0 ? -1 : 1;
        // Going from (0,0) to (10,5), dx dominates, so the end becomes (9, 4.5). The half-pixel
        // offset then centres the line on pixels.
        end = QPointF(x + step, from.Y + (x + step - from.X) * static_cast<double>(dy) / dx);
    } else {
        const double step = dy > 0 ? -1 : 1;
        end = QPointF(from.X + (y + step - from.Y) * static_cast<double>(dx) / dy, y + step);
    }
    ApplyPenBrush();
    const QPointF off(0.5, 0.5);  // pixel centres
    FPainter.drawLine(QPointF(from.X, from.Y) + off, end + off);
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    ApplyPenBrush();
    // x2 and y2 are exclusive; the Qt rect is one pixel narrower and shorter than the given box.
    FPainter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
    QPolygon poly;
    for (const auto& p : points) poly << QPoint(p.X, p.Y);
    ApplyPenBrush();
    FPainter.drawPolygon(poly, Qt::WindingFill);
}

void TQtCanvas::FillRegion(const TRegion& region) {
    // The pen is cleared so that regions are filled in the brush colour alone. Ellipse bounds get
    // +1 because Ellipse subtracts one again, leaving a Qt rect of Bounds' width and height.
    const TPenStyle saved = PenStyle;
    PenStyle = psClear;
    switch (region.Kind) {
    case TRegion::rkRect: FillRect(region.Bounds); break;
    case TRegion::rkEllipse: Ellipse(region.Bounds.Left, region.Bounds.Top, region.Bounds.Right + 1, region.Bounds.Bottom + 1); break;
    case TRegion::rkPolygon: Polygon(region.Points); break;
    case TRegion::rkEmpty: break;
    }
    PenStyle = saved;
}

void TQtCanvas::DrawImage(const QImage& image, const TRect& dest, const TRect* src) {
    if (src)
        FPainter.drawImage(ToQRect(dest), image, ToQRect(*src));
    else
        FPainter.drawImage(ToQRect(dest), image);
}

void TQtCanvas::TileImage(const QImage& image, const TRect& area, TPoint origin) {
    if (image.isNull() || area.IsEmpty()) return;
    const int w = image.width(), h = image.height();
    // The double modulo keeps the tile offset in 0..w-1 even when area lies left of origin, where
    // C++'s % is negative. With w 32, a distance of 10 gives 10 and a distance of -5 gives 27, so
    // tiles stay aligned to origin.
    const int ox = ((area.Left - origin.X) % w + w) % w;
    const int oy = ((area.Top - origin.Y) % h + h) % h;
    FPainter.drawTiledPixmap(ToQRect(area), QPixmap::fromImage(image), QPoint(ox, oy));
}

void TQtCanvas::SetClipRect(const TRect* clip) {
    // A rect replaces any clip; it does not intersect with it as TextRect does. Null switches
    // clipping off.
    if (clip)
        FPainter.setClipRect(ToQRect(*clip));
    else
        FPainter.setClipping(false);
}
