#pragma once
// Drawing and small helpers shared by the controls of the kit: transparent and stretched
// bitmap drawing, greyed glyphs, the parent's background under a see-through control, gradient
// fills, cell text, the nesting wait cursor, screen outlines and rectangle helpers.
// Pictures are QImages; a "transparent colour" names the pixels that are not drawn.

#include <QImage>
#include <QWidget>
#include <string>

#include "platform/Align.h"
#include "platform/Cursors.h"
#include "platform/Types.h"

class QPainter;
class QFontMetrics;
class TImageList;

namespace MaxMin {
inline void SwapInts(int& a, int& b) { int t = a; a = b; b = t; }
// The larger / smaller; B when equal.
inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }
}  // namespace MaxMin

namespace KitConst {
constexpr TCursor crKitHand = 14000;      // a pointing hand
constexpr TCursor crKitDragHand = 14001;  // a grabbing hand: a button being dragged
// Registers the two cursors (done once; every kit control calls it when created).
void RegisterCursors();
}  // namespace KitConst

namespace VCLUtils {

inline int RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int RectHeight(const TRect& r) { return r.Bottom - r.Top; }
// All four edges inclusive.
inline bool PointWithinRect(const TPoint& p, const TRect& r) {
    return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}
bool MemBlocksEqual(const void* p1, const void* p2, size_t size);
inline const std::string& IdentStr(const std::string& s) { return s; }
void DefaultBeep();
// Default cursor, the box "Function not yet implemented", then the silent abort.
[[noreturn]] void ShowNotImplemented();
// True when the active window belongs to this program.
bool ActiveWindowInThisThread();

// The wait cursor nests: the first Begin shows it, the matching last End restores the cursor
// that was there; an End without a Begin does nothing.
void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorCount();

// Draws Width nested frames on the screen, each one pixel inside the previous; drawing the same
// frame again erases it. (An overlay window above everything stands in for the screen.)
void DrawScreenFocusFrame(const TRect& screenRect, int width);
bool ScreenFocusFrameShown();

// Text shortened with "..." until its width fits MaxWidth; the shortest result is "...".
std::string EllipsizeText(const std::string& text, const QFontMetrics& fm, int maxWidth);

// The image with the pixels of one colour see-through (clNone: unchanged, as ARGB).
QImage MakeTransparent(const QImage& image, TColor transparent);
// Cell Index of a picture cut into Cols x Rows cells (counts below 1 count as 1, an index below
// 0 as 0); an index beyond the cells gives an empty (see-through) cell of the cell size.
QImage CopyBitmapCell(const QImage& source, int cols, int rows, int index);
// Draws the part (sx, sy, sw, sh) of the bitmap stretched to (dx, dy, dw, dh) with the pixels
// of TransparentColor left out: clNone draws everything, clDefault takes the bottom-left pixel's
// colour. dw/dh below 1 take the bitmap's size; sw/sh below 1 take the whole bitmap.
void StretchBitmapTransparentEx(QPainter& dest, const QImage& bitmap, TColor transparentColor, int dx, int dy,
                                int dw, int dh, int sx, int sy, int sw, int sh);
void StretchBitmapPartTransparent(QPainter& dest, int x, int y, int w, int h, const TRect& src, const QImage& bitmap,
                                  TColor transparentColor);
void DrawBitmapPartTransparent(QPainter& dest, int x, int y, const TRect& src, const QImage& bitmap,
                               TColor transparentColor);
void DrawBitmapWholeTransparent(QPainter& dest, int x, int y, const QImage& bitmap, TColor transparentColor);
// The embossed image of a glyph: BackColor everywhere, HighlightColor (offset 1, 1, with
// DrawHighlight) and ShadowColor where the source has a visible pixel not of OutlineColor.
QImage MakeDisabledBitmapEx(const QImage& source, TColor outlineColor, TColor backColor, TColor highlightColor,
                            TColor shadowColor, bool drawHighlight);
QImage MakeDisabledBitmap(const QImage& source, TColor outlineColor);
// Draws an image-list entry embossed (through its visible pixels).
void DrawImageListDisabled(const TImageList& images, QPainter& p, int x, int y, int index, TColor highlightColor,
                           TColor grayColor, bool drawHighlight);
// Paints the control's parent (its background and its own painting, not its children) under
// the control, in the control's coordinates.
void PaintParentBackground(QWidget* control, QPainter& dest);
// Direction 0 top to bottom, 1 bottom to top, 2 left to right, 3 right to left.
void FillGradient(QPainter& p, const TRect& r, TColor startColor, TColor endColor, int direction, uint8_t colors);
// Cell text at (DX, DY) inside Rect, clipped to it.
void WriteCellText(QPainter& p, const TRect& r, int dx, int dy, const std::string& text, TAlignment alignment,
                   bool wordWrap, bool rightToLeft = false);
void DrawGridCellTextEx(QPainter& p, const TRect& r, const std::string& text, TAlignment alignment,
                        TVertAlignment vertAlignment, bool wordWrap, bool rightToLeft = false);
// Word wrap exactly when centred.
void DrawGridCellText(QPainter& p, const TRect& r, const std::string& text, TAlignment alignment,
                      TVertAlignment vertAlignment, bool rightToLeft = false);

}  // namespace VCLUtils

// A window above every other that shows an outline or a bar at screen coordinates and lets the
// mouse through: the stand-in for drawing directly on the screen.
class TScreenOverlay : public QWidget {
public:
    TScreenOverlay();
    // A frame of nested rectangles (Width of them) or a solid bar.
    void ShowFrame(const QRect& screenRect, int width);
    void ShowBar(const QRect& screenRect);
    QRect ShownRect() const { return isVisible() ? geometry() : QRect(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int FFrameWidth = 0;  // 0: solid bar
};
