/*
 * Collects shared drawing helpers for cursors, bitmaps, gradients and grid cell text, plus a
 * screen overlay. Module-level state holds the wait-cursor nesting count with the cursor to
 * restore, and the rectangle and width of the one overlay focus frame. Transparent drawing chains
 * through StretchBitmapTransparentEx, which builds a keyed copy with MakeTransparent before
 * drawing it. The grid text functions funnel into WriteCellText, which computes offsets and
 * alignment.
 */
#include "VCLUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "ImgList.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace KitConst {
void RegisterCursors() {
    // Registers the cursors once per process; later calls return at once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCursor(crKitHand, QCursor(Qt::PointingHandCursor));
    RegisterCursor(crKitDragHand, QCursor(Qt::ClosedHandCursor));
}
}  // namespace KitConst

namespace VCLUtils {

namespace {
// Nesting depth of BeginWaitCursor calls; the saved cursor is restored only when it drops back to
// 0.
int gWaitCount = 0;
TCursor gSavedCursor = crDefault;
constexpr TCursor kWaitCursor = crHourGlass;

TScreenOverlay* FocusFrameOverlay() {
    // Lazily created. QPointer turns null if the overlay is deleted, and a fresh one is then made.
    static QPointer<TScreenOverlay> overlay;
    if (!overlay) overlay = new TScreenOverlay();
    return overlay;
}
// The frame last drawn, compared by the next call to decide whether to toggle it off.
QRect gFocusFrame;
int gFocusFrameWidth = 0;

QRgb Rgb(TColor c) {
    TColor v = ColorToRGB(c);
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}
}  // namespace

// A size of 0 compares equal.
bool MemBlocksEqual(const void* p1, const void* p2, size_t size) { return std::memcmp(p1, p2, size) == 0; }

void DefaultBeep() { QApplication::beep(); }

void ShowNotImplemented() {
    // Resets the cursor first so the message shows with the default cursor.
    SetScreenCursor(crDefault);
    MessageDlg("Function not yet implemented", mtInformation, mbOK);
    Abort();
}

bool ActiveWindowInThisThread() { return QApplication::activeWindow() != nullptr; }

void BeginWaitCursor() {
    // Example: Begin, Begin, End keeps the hourglass; the second End restores the cursor saved by
    // the first Begin.
    if (gWaitCount == 0) {
        gSavedCursor = ScreenCursor();
        SetScreenCursor(kWaitCursor);
    }
    ++gWaitCount;
}

void EndWaitCursor() {
    // An unmatched End is ignored instead of driving the count negative.
    if (gWaitCount == 0) return;
    if (--gWaitCount == 0) SetScreenCursor(gSavedCursor);
}

int WaitCursorCount() { return gWaitCount; }

void DrawScreenFocusFrame(const TRect& screenRect, int width) {
    QRect r = ToQRect(screenRect);
    TScreenOverlay* o = FocusFrameOverlay();
    // Drawing the same frame twice toggles it, so a second call with equal rectangle and width
    // hides it.
    if (o->isVisible() && r == gFocusFrame && width == gFocusFrameWidth) {
        o->hide();
        gFocusFrame = QRect();
        return;
    }
    gFocusFrame = r;
    gFocusFrameWidth = width;
    o->ShowFrame(r, width);
}

bool ScreenFocusFrameShown() { return FocusFrameOverlay()->isVisible(); }

std::string EllipsizeText(const std::string& text, const QFontMetrics& fm, int maxWidth) {
    std::string result = text;
    size_t len = text.size();
    // Example: "Hello" too wide first becomes "Hel...", then "He...", and so on. If nothing fits
    // it ends as "..." alone. The first shortened form drops two characters.
    for (size_t i = 1; i <= len && fm.horizontalAdvance(ToQString(result)) > maxWidth;) {
        ++i;
        result = text.substr(0, len > i ? len - i : 0) + "...";
    }
    return result;
}

QImage MakeTransparent(const QImage& image, TColor transparent) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (transparent == clNone || out.isNull()) return out;
    // Alpha is ignored in the match; each matching pixel becomes fully transparent.
    QRgb key = Rgb(transparent) & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    return out;
}

QImage CopyBitmapCell(const QImage& source, int cols, int rows, int index) {
    cols = std::max(1, cols);
    rows = std::max(1, rows);
    index = std::max(0, index);
    // Cells are row-major. Example: 4 columns and index 5 gives column 1, row 1. An index past the
    // grid leaves the result transparent.
    int cw = source.width() / cols, ch = source.height() / rows;
    QImage dest(std::max(cw, 0), std::max(ch, 0), QImage::Format_ARGB32);
    dest.fill(Qt::transparent);
    if (dest.isNull()) return dest;
    QPainter p(&dest);
    // Negative offsets place the wanted cell at the destination's origin; the rest falls outside
    // it.
    p.drawImage(-(index % cols) * cw, -(index / cols) * ch, source);
    return dest;
}

void StretchBitmapTransparentEx(QPainter& dest, const QImage& bitmap, TColor transparentColor, int dx, int dy,
                                int dw, int dh, int sx, int sy, int sw, int sh) {
    if (bitmap.isNull()) return;
    // A destination size below 1 takes the bitmap's own size.
    if (dw < 1) dw = bitmap.width();
    if (dh < 1) dh = bitmap.height();
    // An empty source rectangle means the whole bitmap.
    if (sw < 1 || sh < 1) {
        sx = sy = 0;
        sw = bitmap.width();
        sh = bitmap.height();
    }
    QImage src = bitmap;
    if (transparentColor != clNone) {
        TColor key = transparentColor;
        // clDefault keys on the bottom-left pixel's colour. This is checked before the 1-bit case,
        // so it wins for monochrome bitmaps too.
        if (transparentColor == clDefault) {
            QRgb px = bitmap.pixel(0, bitmap.height() - 1);
            key = RGB(qRed(px), qGreen(px), qBlue(px));
        } else if (bitmap.depth() == 1) {
            key = clWhite;
        }
        src = MakeTransparent(bitmap, key);
    }
    dest.drawImage(QRect(dx, dy, dw, dh), src, QRect(sx, sy, sw, sh));
}

void StretchBitmapPartTransparent(QPainter& dest, int x, int y, int w, int h, const TRect& src, const QImage& bitmap,
                                  TColor transparentColor) {
    StretchBitmapTransparentEx(dest, bitmap, transparentColor, x, y, w, h, src.Left, src.Top, src.Width(),
                               src.Height());
}

void DrawBitmapPartTransparent(QPainter& dest, int x, int y, const TRect& src, const QImage& bitmap,
                               TColor transparentColor) {
    StretchBitmapPartTransparent(dest, x, y, src.Width(), src.Height(), src, bitmap, transparentColor);
}

void DrawBitmapWholeTransparent(QPainter& dest, int x, int y, const QImage& bitmap, TColor transparentColor) {
    StretchBitmapTransparentEx(dest, bitmap, transparentColor, x, y, bitmap.width(), bitmap.height(), 0, 0,
                               bitmap.width(), bitmap.height());
}

QImage MakeDisabledBitmapEx(const QImage& source, TColor outlineColor, TColor backColor, TColor highlightColor,
                            TColor shadowColor, bool drawHighlight) {
    QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(src.size(), QImage::Format_ARGB32);
    // The result starts as opaque back colour; pixels of the source never show through.
    result.fill(Rgb(backColor) | 0xFF000000);
    if (src.isNull()) return result;
    QRgb outline = Rgb(outlineColor) & 0xFFFFFF;
    // A pixel counts when it is not fully transparent and not the outline colour.
    auto marked = [&](int x, int y) {
        QRgb px = src.pixel(x, y);
        return qAlpha(px) != 0 && (px & 0xFFFFFF) != outline;
    };
    QRgb hi = Rgb(highlightColor) | 0xFF000000, sh = Rgb(shadowColor) | 0xFF000000;
    // The highlight is drawn one pixel down-right first, so the shadow pass below overwrites it
    // wherever the two overlap.
    if (drawHighlight)
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if (marked(x, y) && x + 1 < src.width() && y + 1 < src.height()) result.setPixel(x + 1, y + 1, hi);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (marked(x, y)) result.setPixel(x, y, sh);
    return result;
}

QImage MakeDisabledBitmap(const QImage& source, TColor outlineColor) {
    return MakeDisabledBitmapEx(source, outlineColor, clBtnFace, clBtnHighlight, clBtnShadow, true);
}

void DrawImageListDisabled(const TImageList& images, QPainter& p, int x, int y, int index, TColor highlightColor,
                           TColor grayColor, bool drawHighlight) {
    QImage img = images.Image(index);
    if (img.isNull()) return;
    // Makes a silhouette: each non-transparent pixel takes colour c, and all others stay
    // transparent.
    auto through = [&](TColor c) {
        QImage m(img.size(), QImage::Format_ARGB32);
        m.fill(Qt::transparent);
        QRgb v = Rgb(c) | 0xFF000000;
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                if (qAlpha(img.pixel(xx, yy)) != 0) m.setPixel(xx, yy, v);
        return m;
    };
    // The highlight copy sits one pixel down-right, under the gray copy.
    if (drawHighlight) p.drawImage(x + 1, y + 1, through(highlightColor));
    p.drawImage(x, y, through(grayColor));
}

void PaintParentBackground(QWidget* control, QPainter& dest) {
    if (!control || !control->parentWidget()) return;
    // The static flag stops re-entry while the parent renders.
    static bool busy = false;  // a parent painting a see-through child never recurses into it
    if (busy) return;
    busy = true;
    QWidget* parent = control->parentWidget();
    dest.save();
    QRegion region(control->geometry());
    // The region's top-left lands at the painter's origin, which is the control's top-left.
    parent->render(&dest, QPoint(0, 0), region, QWidget::DrawWindowBackground);
    dest.restore();
    busy = false;
}

void FillGradient(QPainter& p, const TRect& r, TColor startColor, TColor endColor, int direction, uint8_t colors) {
    if (r.IsEmpty()) return;
    if (colors < 2) {
        p.fillRect(ToQRect(r), ToQColor(startColor));
        return;
    }
    TColor s = ColorToRGB(startColor), e = ColorToRGB(endColor);
    // Directions 0 and 2 run start to end, 1 and 3 end to start; 0 and 1 band down the height, 2
    // and 3 across the width.
    bool forward = direction == 0 || direction == 2;
    TColor begin = forward ? s : e;
    int dr = forward ? GetRValue(e) - GetRValue(s) : GetRValue(s) - GetRValue(e);
    int dg = forward ? GetGValue(e) - GetGValue(s) : GetGValue(s) - GetGValue(e);
    int db = forward ? GetBValue(e) - GetBValue(s) : GetBValue(s) - GetBValue(e);
    bool vertical = direction == 0 || direction == 1;
    int extent = vertical ? r.Height() : r.Width();
    // Example: height 100 with 16 colours gives 16 bands of 6 pixels, covering 96 pixels. At least
    // 2 bands are used.
    int bands = MaxMin::Max(2, MaxMin::Min(colors, extent));
    int size = extent / bands;
    if (size > 0) {
        for (int i = 0; i < bands; ++i) {
            // Band i gets begin + i * delta / (bands - 1), so the first band is exactly begin and
            // the last exactly the far colour.
            uint8_t cr = static_cast<uint8_t>(GetRValue(begin) + MulDiv(i, dr, bands - 1));
            uint8_t cg = static_cast<uint8_t>(GetGValue(begin) + MulDiv(i, dg, bands - 1));
            uint8_t cb = static_cast<uint8_t>(GetBValue(begin) + MulDiv(i, db, bands - 1));
            QRect band = vertical ? QRect(r.Left, r.Top + i * size, r.Width(), size)
                                  : QRect(r.Left + i * size, r.Top, size, r.Height());
            p.fillRect(band, QColor(cr, cg, cb));
        }
    }
    // Pixels left over by the integer band size take the far colour. Example: height 100 with 16
    // bands leaves 4. An extent of 1 has no bands, only this strip.
    int rest = extent % bands;
    if (rest >= 1) {
        QColor c = ToQColor(forward ? endColor : startColor);
        QRect strip = vertical ? QRect(r.Left, r.Bottom - rest, r.Width(), rest)
                               : QRect(r.Right - rest, r.Top, rest, r.Height());
        p.fillRect(strip, c);
    }
}

void WriteCellText(QPainter& p, const TRect& r, int dx, int dy, const std::string& text, TAlignment alignment,
                   bool wordWrap, bool rightToLeft) {
    QString t = ToQString(text);
    QFontMetrics fm = p.fontMetrics();
    p.save();
    p.setClipRect(ToQRect(r), Qt::IntersectClip);
    TAlignment a = alignment;
    // Right-to-left swaps left and right justification; centred text is unchanged.
    if (rightToLeft && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
    // Single-line text is placed by hand from its measured width; wrapped or multi-line text goes
    // to drawText with flags.
    if (!wordWrap && text.find('\r') == std::string::npos) {
        int w = fm.horizontalAdvance(t);
        // Right-justified text ends 3 pixels inside r.Right, and centred text is offset by half
        // its width from the middle.
        int x = a == taLeftJustify ? r.Left + dx : a == taRightJustify ? r.Right - w - 3 : r.Left + (r.Width() >> 1) - (w >> 1);
        p.drawText(QRect(x, r.Top + dy, std::max(w, 1) + 1, std::max(r.Height() - dy, 1)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    } else {
        int flags = Qt::TextExpandTabs | (wordWrap ? Qt::TextWordWrap : 0) |
                    (a == taLeftJustify ? Qt::AlignLeft : a == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
        p.drawText(QRect(r.Left + dx, r.Top + dy, r.Width() - 1 - dx, r.Height() - 1 - dy), flags, t);
    }
    p.restore();
}

void DrawGridCellTextEx(QPainter& p, const TRect& r, const std::string& text, TAlignment alignment,
                        TVertAlignment vertAlignment, bool wordWrap, bool rightToLeft) {
    int h = r.Height(), t = p.fontMetrics().height();
    int dy = 2;
    // Example: cell height 24 and font height 16 give dy 4 when centred and 8 at the bottom; top
    // alignment uses 2.
    if (vertAlignment == vaCenter) dy = MaxMin::Max(1, (h - t) / 2);
    else if (vertAlignment == vaBottomJustify) dy = MaxMin::Max(2, h - t);
    WriteCellText(p, r, 2, dy, text, alignment, wordWrap, rightToLeft);
}

void DrawGridCellText(QPainter& p, const TRect& r, const std::string& text, TAlignment alignment,
                      TVertAlignment vertAlignment, bool rightToLeft) {
    // Only centred text wraps here.
    DrawGridCellTextEx(p, r, text, alignment, vertAlignment, alignment == taCenter, rightToLeft);
}

}  // namespace VCLUtils

// A tool-tip style window that ignores the mouse, never takes focus or activation, and paints over
// a transparent ground.
TScreenOverlay::TScreenOverlay()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TScreenOverlay::ShowFrame(const QRect& screenRect, int width) {
    // Frame widths below 1 become 1, keeping 0 reserved for the solid bar of ShowBar.
    FFrameWidth = std::max(1, width);
    setGeometry(screenRect);
    show();
    update();
}

void TScreenOverlay::ShowBar(const QRect& screenRect) {
    FFrameWidth = 0;
    setGeometry(screenRect);
    show();
    update();
}

void TScreenOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c(128, 128, 128);
    // Width 0 fills the whole rectangle gray.
    if (FFrameWidth == 0) {
        p.fillRect(rect(), c);
        return;
    }
    QPen pen(c, 1, Qt::DotLine);
    p.setPen(pen);
    // Each pass draws a dotted rectangle one pixel further in, giving a frame FFrameWidth pixels
    // thick.
    for (int i = 0; i < FFrameWidth; ++i) p.drawRect(rect().adjusted(i, i, -i - 1, -i - 1));
}
