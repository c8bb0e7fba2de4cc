/*
 * Keeps the picker's whole picture in an offscreen bitmap that paintEvent copies in one go. Every
 * change of hue, saturation or value follows the same order: draw the markers once to erase them
 * (they invert), store the new values, recompute the RGB colour, redraw the square only if the hue
 * moved, draw the markers again and schedule a repaint. The strip and the gap are redrawn only by
 * DrawAll, which runs at construction, on resize and on a background change. A press picks the
 * drag mode from its column, later moves stay inside that region, and only PickAt calls OnChange.
 */
#include "HSVBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "imaging/ImxFilters.h"
#include "platform/SysUtils.h"

namespace {

// Round(n / d * scale) with halves to even; 0 when there is no room (d at most 0).
int Scaled(int n, int d, int scale) {
    // A worked marker position: hue 180 in a control 105 high gives Scaled(179, 359, 104) = 179 /
    // 359 * 104 ≈ 51.9, so row 52.
    if (d <= 0) return 0;
    return int(Round(double(n) / double(d) * scale));
}

// Wraps the shared HSV conversion into an opaque QRgb for writing straight into the RGB32 scan
// lines.
QRgb HSV(int h, int s, int v) {
    int r, g, b;
    HSVToRGB(h, s, v, r, g, b);
    return qRgb(r, g, b);
}

}  // namespace

THSVBox::THSVBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(105, 105);
    // DrawAll builds the 105 x 105 bitmap here, so paintEvent has a picture to copy.
    UpdateColor();
    DrawAll();
}

void THSVBox::SetHue(int v) { SetValues(std::clamp(v, 0, 359), FSat, FVal); }
void THSVBox::SetSat(int v) { SetValues(FHue, std::clamp(v, 0, 99), FVal); }
void THSVBox::SetVal(int v) { SetValues(FHue, FSat, std::clamp(v, 0, 99)); }

void THSVBox::SetValues(int hue, int sat, int val) {
    // The markers must be erased while the old values are still stored, because their positions
    // come from those values.
    DrawMarkers();   // erased
    // The square depends only on the hue, so a change of saturation or value does not redraw it.
    const bool square = hue != FHue;
    FHue = hue;
    FSat = sat;
    FVal = val;
    UpdateColor();
    if (square) DrawSquare();
    DrawMarkers();
    update();
}

void THSVBox::SetBackground(TColor c) {
    FBackground = c;
    DrawAll();
    update();
}

void THSVBox::UpdateColor() {
    int r, g, b;
    HSVToRGB(FHue, FSat, FVal, r, g, b);
    FRed = uint8_t(r);
    FGreen = uint8_t(g);
    FBlue = uint8_t(b);
}

void THSVBox::DrawAll() {
    // The bitmap is replaced only when the size changes. A control with no area gives a null
    // image, and nothing is drawn.
    if (FBitmap.size() != size()) FBitmap = QImage(size(), QImage::Format_RGB32);
    if (FBitmap.isNull()) return;
    DrawSquare();
    DrawStrip();
    DrawMarkers();
}

// Value falls from top to bottom and saturation grows to the right. With h = 105 the top row gets
// (104 * 100) / 105 = 99 and the bottom row 0. With a square 80 wide, column 79 gets saturation
// 98. The drawn width is limited to the bitmap, but the divisor stays SquareWidth().
void THSVBox::DrawSquare() {
    const int w = FBitmap.width(), h = FBitmap.height(), q = std::min(SquareWidth(), w);
    if (q <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(FBitmap.scanLine(y));
        const int v = (h - 1 - y) * 100 / h;
        for (int x = 0; x < q; ++x) row[x] = HSV(FHue, x * 100 / SquareWidth(), v);
    }
}

// Columns q to q + 4 take the background colour and the columns beyond them take the hue at full
// saturation and value. With h = 105 the top row shows hue (104 * 360) / 105 = 356 and the bottom
// row hue 0. A negative q (a control under 25 wide) starts at column 0.
void THSVBox::DrawStrip() {
    const int w = FBitmap.width(), h = FBitmap.height(), q = SquareWidth();
    if (h <= 0) return;
    const QRgb gap = ToQColor(FBackground).rgb();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(FBitmap.scanLine(y));
        const QRgb hue = HSV((h - 1 - y) * 360 / h, 99, 99);
        for (int x = std::max(q, 0); x < w; ++x) row[x] = x < q + 5 ? gap : hue;
    }
}

// Clips r to the bitmap and flips only those sides of r that survive the clip, so a marker cut by
// the edge loses that side. Each flip inverts the RGB bits and keeps alpha opaque, so a second
// call restores the pixels exactly.
void THSVBox::InvertRect(const QRect& r) {
    const QRect c = r & FBitmap.rect();
    if (c.isEmpty()) return;
    auto flip = [this](int x, int y) {
        auto* px = reinterpret_cast<QRgb*>(FBitmap.scanLine(y)) + x;
        *px = (~*px & 0x00FFFFFFu) | 0xFF000000u;
    };
    // The outline only, each pixel once.
    for (int x = c.left(); x <= c.right(); ++x) {
        if (r.top() == c.top()) flip(x, c.top());
        if (r.bottom() == c.bottom() && c.bottom() != c.top()) flip(x, c.bottom());
    }
    for (int y = c.top() + 1; y < c.bottom(); ++y) {
        if (r.left() == c.left()) flip(c.left(), y);
        if (r.right() == c.right() && c.right() != c.left()) flip(c.right(), y);
    }
}

// The hue marker is a bar three rows high across the strip, with hue 0 at the bottom row and 359
// at the top. The square marker is a 5 x 5 outline centred on the saturation and value point.
// Example: width 105 gives q = 80, and saturation 99 with value 99 puts the box at x = 79, y = 0,
// so it loses its top side to clipping.
void THSVBox::DrawMarkers() {
    const int w = FBitmap.width(), h = FBitmap.height(), q = SquareWidth();
    if (FBitmap.isNull()) return;
    if (w > q + 5) {
        const int y = Scaled(359 - FHue, 359, h - 1);
        InvertRect(QRect(QPoint(std::max(q + 5, 0), y - 1), QPoint(w - 1, y + 1)));
    }
    if (q > 0) {
        const int x = Scaled(FSat, 99, q - 1), y = Scaled(99 - FVal, 99, h - 1);
        InvertRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
    }
}

// Example with a 105 x 105 control (q = 80): a press at x = 82 falls in the gap, so the mode is 0
// and nothing changes. A press at y = 0 in the strip sets hue 359, and one at y = 104 sets hue 0.
void THSVBox::PickAt(QPoint p, bool move) {
    const int w = width(), h = height(), q = SquareWidth();
    if (move) {
        if (FDragMode == 0) return;
        p.setX(std::max(p.x(), 0));
        p.setY(std::clamp(p.y(), 0, std::max(h - 1, 0)));
        // Once a drag has started, the point is held inside the region where it began, so dragging
        // from the square into the strip cannot change the hue.
        if (FDragMode == 1) p.setX(std::min(p.x(), q - 1));
        else p.setX(std::clamp(p.x(), q + 5, w - 1));
    } else {
        FDragMode = p.x() < q ? 1 : p.x() >= q + 5 ? 2 : 0;
        if (FDragMode == 0) return;
    }
    // The erase happens before the stored values change, for the same reason as in SetValues.
    DrawMarkers();
    if (FDragMode == 1) {
        // With a square or a control one pixel across, the ends stand for the whole range.
        FSat = std::clamp(Scaled(p.x(), q - 1, 99), 0, 99);
        FVal = std::clamp(99 - Scaled(p.y(), h - 1, 99), 0, 99);
    } else {
        // A new hue changes every pixel of the square, so the square is repainted.
        FHue = std::clamp(359 - Scaled(p.y(), h - 1, 359), 0, 359);
        DrawSquare();
    }
    UpdateColor();
    // OnChange runs while the markers are erased, so a handler that reads Picture() sees none.
    if (OnChange) OnChange(this);
    DrawMarkers();
    update();
}

void THSVBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With WA_OpaquePaintEvent nothing is painted first, so the bitmap must cover the whole
    // control.
    p.drawImage(0, 0, FBitmap);
}

void THSVBox::resizeEvent(QResizeEvent*) {
    // A new size gives a fresh bitmap with no stale inverted pixels, so the markers are drawn once
    // over it.
    DrawAll();
    update();
}

void THSVBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) PickAt(e->position().toPoint(), false);
}

void THSVBox::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) PickAt(e->position().toPoint(), true);
}

// Ends the drag, so a later move is ignored until the next press in the square or strip.
void THSVBox::mouseReleaseEvent(QMouseEvent*) { FDragMode = 0; }
