/*
 * TImxProc applies image operations to a bitmap it does not own, taken from an attached view link,
 * else an attached image link, else one set with SetBitmap; Bitmap() picks the source in that
 * order on every call. Attach and Detach keep the component in a link's FAttached list, so the
 * link's destructor can call Notification and clear the pointer before the bitmap goes. Each
 * editing operation runs in the same order: fetch the bitmap and check its format, call SaveUndo
 * when AutoUndo is set, read the selection through GetSelection, do the work, then call Update.
 * The bitmap helpers at the end copy a rectangle out of a bitmap and paste it back through a
 * polygon, finding the polygon's span on each row.
 */
#include "ImxProc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "NetQuant.h"

TImxAttachable::~TImxAttachable() {
    // Notification calls Detach, which erases from FAttached, so the loop walks a copy; walking
    // the list itself would use invalidated iterators.
    const auto procs = FAttached;
    for (TImxProc* p : procs) p->Notification(this);
}

TImxProc::TImxProc(QObject* owner) : QObject(owner) {}

// Detaching from both links means a link destroyed later never calls Notification on a component
// that no longer exists.
TImxProc::~TImxProc() {
    Detach(FAttachedImx);
    Detach(FAttachedTImage);
}

void TImxProc::Attach(TImxAttachable* link) {
    // The find keeps a component at most once in a link's list, so a destroyed link notifies each
    // component once.
    if (link && std::find(link->FAttached.begin(), link->FAttached.end(), this) == link->FAttached.end())
        link->FAttached.push_back(this);
}

void TImxProc::Detach(TImxAttachable* link) {
    if (link) std::erase(link->FAttached, this);
}

void TImxProc::SetAttachedImx(TImxViewLink* view) {
    // Only one source is active at a time: a non-null view replaces the image link and the direct
    // bitmap. A null view only drops the current view.
    if (view == FAttachedImx) return;
    Detach(FAttachedImx);
    FAttachedImx = view;
    if (!view) return;
    Attach(view);
    Detach(FAttachedTImage);
    FAttachedTImage = nullptr;
    FBitmap = nullptr;
}

void TImxProc::SetAttachedTImage(TImageLink* image) {
    if (image == FAttachedTImage) return;
    Detach(FAttachedTImage);
    FAttachedTImage = image;
    if (!image) return;
    Attach(image);
    image->Picture().Bitmap();   // the picture holds a bitmap from now on
    Detach(FAttachedImx);
    FAttachedImx = nullptr;
    FBitmap = nullptr;
}

// Called from TImxAttachable's destructor, which walks a copy of its list, so the Detach below is
// harmless there.
void TImxProc::Notification(TImxAttachable* gone) {
    // The bitmap went with its owner: nothing may work on it any more.
    if (gone == FAttachedImx) FAttachedImx = nullptr;
    if (gone == FAttachedTImage) FAttachedTImage = nullptr;
    Detach(gone);
}

void TImxProc::SetBitmap(TBitmap* bitmap) {
    // A non-null bitmap is stored before the links are dropped. SetAttachedImx(nullptr) and
    // SetAttachedTImage(nullptr) return before they reset FBitmap, so the new bitmap stays.
    if (!bitmap && (FAttachedImx || FAttachedTImage)) return;
    FBitmap = bitmap;
    if (bitmap) {
        SetAttachedImx(nullptr);
        SetAttachedTImage(nullptr);
    }
}

TBitmap* TImxProc::Bitmap() const {
    if (FAttachedImx) return &FAttachedImx->ViewBitmap();
    if (FAttachedTImage) return &FAttachedTImage->Picture().Bitmap();
    return FBitmap;
}

TColor TImxProc::Background() const {
    return FAttachedImx ? FAttachedImx->Background() : FBackground;
}

void TImxProc::SetBackground(TColor c) {
    if (FAttachedImx) FAttachedImx->SetBackground(c);
    else FBackground = c;
}

void TImxProc::SetSelection(int x1, int y1, int x2, int y2, std::vector<TPoint> polygon) {
    FX1 = x1;
    FY1 = y1;
    FX2 = x2;
    FY2 = y2;
    FPolygon = std::move(polygon);
}

// "No selection" is marked by X1 < 0, either from a failed ViewSelection or from the component's
// default FX1 of -1. In that case the result is the whole bitmap: 640x480 gives 0,0,639,479, and
// no bitmap gives the empty 0,0,-1,-1.
bool TImxProc::GetSelection(TImxSelection& sel) const {
    sel = TImxSelection{};
    if (FAttachedImx) {
        if (!FAttachedImx->ViewSelection(sel.X1, sel.Y1, sel.X2, sel.Y2, sel.Polygon)) {
            sel.X1 = -1;
            sel.Polygon.clear();
        }
    } else {
        sel.X1 = FX1;
        sel.Y1 = FY1;
        sel.X2 = FX2;
        sel.Y2 = FY2;
        sel.Polygon = FPolygon;
    }
    // One or two points cannot enclose anything, so such a polygon counts as none and only the
    // rectangle is used.
    if (sel.Polygon.size() < 3) sel.Polygon.clear();
    if (sel.X1 >= 0) return true;
    const TBitmap* b = Bitmap();
    sel = TImxSelection{0, 0, b ? b->Width() - 1 : -1, b ? b->Height() - 1 : -1, {}};
    return false;
}

void TImxProc::Update() {
    // With a view, the view repaints and raises its own change event. Otherwise the bitmap's
    // OnChange handler, if any, is told directly, with the component as sender.
    if (FAttachedImx) {
        FAttachedImx->ViewUpdate();
        FAttachedImx->DoImageChange();
    } else if (TBitmap* b = Bitmap(); b && b->OnChange) {
        b->OnChange(this);
    }
}

void TImxProc::SaveUndo() {
    TBitmap* b = Bitmap();
    if (!b) return;
    // The old copy is dropped first, so a zero-sized bitmap leaves CanUndo false. With no bitmap
    // at all, the method returns early and the previous copy is kept.
    FUndo = TBitmap();
    FHasUndo = false;
    if (b->Width() > 0 && b->Height() > 0) {
        CopyBitmap(*b, FUndo);
        FHasUndo = true;
    }
}

void TImxProc::Undo() {
    TBitmap* b = Bitmap();
    if (!b || !FHasUndo) return;
    // FUndo is copied rather than moved, so calling Undo again restores the same state again.
    CopyBitmap(FUndo, *b);
    Update();
}

TImxArea TImxProc::Area(const TImxSelection& sel) {
    // The coordinates are passed on unclipped; the routine or ClipArea cuts them to the bitmap.
    return TImxArea{sel.X1, sel.Y1, sel.X2, sel.Y2, OnProgress, this};
}

void TImxProc::ApplyToSelection(const std::function<void(TBitmap&, const TImxArea&)>& routine, bool allow1Bit) {
    TBitmap* b = Bitmap();
    if (!b || !(b->PixelFormat() == pf24bit || (allow1Bit && b->PixelFormat() == pf1bit))) return;
    if (AutoUndo) SaveUndo();
    TImxSelection sel;
    GetSelection(sel);
    // A missing or axis-aligned polygon needs only the rectangle, so the routine works in place on
    // the whole bitmap with the selection as its area.
    if (sel.Polygon.empty() || IsRectanglePolygon(sel.Polygon.data(), int(sel.Polygon.size()))) {
        routine(*b, Area(sel));
    } else {
        TImxArea a = Area(sel);
        // An empty clipped rectangle skips the routine, but undo has already been saved and Update
        // still runs.
        if (ClipArea(*b, a)) {
            TBitmap part;
            CopyRect(*b, part, a.X1, a.Y1, a.X2, a.Y2);
            // The routine sees only the copied part, at part coordinates 0,0. The paste then
            // writes back just the pixels whose centres lie inside the polygon, which is given in
            // bitmap coordinates.
            routine(part, WholeArea(part, OnProgress, this));
            PasteThroughPolygon(*b, part, a.X1, a.Y1, sel.Polygon);
        }
    }
    Update();
}

void TImxProc::ConvertToGray() {
    ApplyToSelection([](TBitmap& b, const TImxArea& a) { ::ConvertToGray(b, a); });
}

void TImxProc::Negative() {
    // Inverting works per bit, so 1-bit bitmaps are allowed here but not for ConvertToGray.
    ApplyToSelection([](TBitmap& b, const TImxArea& a) { ::Negative(b, a); }, true);
}

// No format check and no selection: the whole bitmap is flipped whatever its pixel format.
void TImxProc::Flip(int direction) {
    TBitmap* b = Bitmap();
    if (!b) return;
    if (AutoUndo) SaveUndo();
    FlipBitmap(*b, direction);
    Update();
}

void TImxProc::Rotate(int angle, bool antiAlias) {
    TBitmap* b = Bitmap();
    if (!b || b->PixelFormat() != pf24bit) return;
    if (AutoUndo) SaveUndo();
    RotateBitmap(*b, angle, antiAlias, Background(), OnProgress, this);
    Update();
}

// 1-bit reports 2 without looking at pixels; formats other than 1-bit and 24-bit report 0. For
// 24-bit, only the clipped selection is counted.
int TImxProc::CalcImageNumColors() {
    const TBitmap* b = Bitmap();
    if (!b) return 0;
    if (b->PixelFormat() == pf1bit) return 2;
    if (b->PixelFormat() != pf24bit) return 0;
    TImxSelection sel;
    GetSelection(sel);
    TImxArea a = Area(sel);
    if (!ClipArea(*b, a)) return 0;
    // 13 bits gives 8192 slots indexed by the low 13 bits of each packed colour.
    THash1 set(13);
    for (int y = a.Y1; y <= a.Y2; ++y) {
        const uint8_t* p = b->ScanLine(y) + a.X1 * 3;
        // Scanline bytes are packed with the first byte lowest: bytes 10, 20, 30 give 0x1E140A.
        for (int x = a.X1; x <= a.X2; ++x, p += 3) set.Insert(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
    }
    return set.Count();
}

void TImxProc::GetHistogram(THistogram& table) {
    const TBitmap* b = Bitmap();
    if (!b || b->PixelFormat() != pf24bit) return;
    TImxSelection sel;
    GetSelection(sel);
    CalcHistogram(*b, Area(sel), table);
}

void TImxProc::ConvertTo(int colors) {
    TBitmap* b = Bitmap();
    // The whole bitmap is converted regardless of the selection; a count below 1 does nothing.
    if (!b || b->PixelFormat() != pf24bit || colors < 1) return;
    if (AutoUndo) SaveUndo();
    std::vector<uint8_t> palette(size_t(colors) * 3);
    const auto net = NetQuantCreate(*b, palette.data(), -1, colors);
    // Progress uses 100 / (height + 0.5) per row. With a height of 100 the last row reports
    // int(100 * 0.995) = 99.
    const double step = 100 / (b->Height() + 0.5);
    for (int y = 0; y < b->Height(); ++y) {
        uint8_t* p = b->ScanLine(y);
        for (int x = 0; x < b->Width(); ++x, p += 3) {
            const int i = NetQuantLookup(*net, uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            // The pixel's three bytes are replaced by entry i of the palette the quantiser filled.
            std::memcpy(p, &palette[size_t(i) * 3], 3);
        }
        if (OnProgress) OnProgress(this, int((y + 1) * step));
    }
    Update();
}

// ---- bitmap helpers ----

void CopyBitmap(const TBitmap& source, TBitmap& dest) {
    dest = source;
}

namespace {
// Copies n pixels from (sx, sy) of src to (dx, dy) of dst; both have one pixel format.
void CopyPixels(const TBitmap& src, int sx, int sy, TBitmap& dst, int dx, int dy, int n) {
    // At 8 bits or more, whole bytes are copied. Below that, pixels are packed from the high bits
    // down: in 4-bit, x = 3 lies in byte 1 at shift 8 - 4 - 1 * 4 = 0, which is the low nibble.
    const int bits = BitsOfPixelFormat(src.PixelFormat());
    const uint8_t* s = src.ScanLine(sy);
    uint8_t* d = dst.ScanLine(dy);
    if (bits >= 8) {
        const int bpp = bits / 8;
        std::memcpy(d + dx * bpp, s + sx * bpp, size_t(n) * size_t(bpp));
        return;
    }
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int i = 0; i < n; ++i) {
        const int xs = sx + i, xd = dx + i;
        const int shiftS = 8 - bits - (xs % perByte) * bits, shiftD = 8 - bits - (xd % perByte) * bits;
        const int v = (s[xs / perByte] >> shiftS) & mask;
        // Read-modify-write keeps the other pixels that share the destination byte.
        d[xd / perByte] = uint8_t((d[xd / perByte] & ~(mask << shiftD)) | v << shiftD);
    }
}
}  // namespace

void CopyRect(const TBitmap& source, TBitmap& dest, int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, source.Width() - 1);
    y2 = std::min(y2, source.Height() - 1);
    // Building into a local bitmap lets dest be the same object as source. If the clipped
    // rectangle is empty, the result keeps the format and palette but is given no size.
    TBitmap out;
    out.SetPixelFormat(source.PixelFormat());
    out.SetPalette(source.Palette());
    if (x1 <= x2 && y1 <= y2) {
        out.SetSize(x2 - x1 + 1, y2 - y1 + 1);
        for (int y = y1; y <= y2; ++y) CopyPixels(source, x1, y, out, 0, y - y1, x2 - x1 + 1);
    }
    dest = std::move(out);
}

void PasteThroughPolygon(TBitmap& dest, const TBitmap& part, int x, int y, const std::vector<TPoint>& polygon) {
    if (part.PixelFormat() != dest.PixelFormat() || polygon.size() < 3) return;
    // Rows and columns are limited to where part, placed at (x, y), overlaps dest.
    const int top = std::max(y, 0), bottom = std::min(y + part.Height(), dest.Height());
    const int left = std::max(x, 0), right = std::min(x + part.Width(), dest.Width());
    std::vector<double> xs;
    for (int row = top; row < bottom; ++row) {
        // Crossings of the polygon's edges with the line through the pixel centres of the row.
        const double yc = row + 0.5;
        xs.clear();
        for (size_t i = 0; i < polygon.size(); ++i) {
            const TPoint& a = polygon[i];
            const TPoint& b = polygon[(i + 1) % polygon.size()];
            // An edge counts only when its ends lie on opposite sides of yc. Vertices are integers
            // and yc ends in .5, so no vertex lies on the line, and horizontal edges are skipped.
            if ((a.Y <= yc) == (b.Y <= yc)) continue;
            xs.push_back(a.X + (yc - a.Y) * (b.X - a.X) / double(b.Y - a.Y));
        }
        // After sorting, the crossings pair up as inside spans by the odd-even rule.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [xs[i], xs[i+1]).
            const int from = std::max(int(std::ceil(xs[i] - 0.5)), left);
            // Triangle (0,0),(8,0),(0,8) on row 2 crosses at 0 and 5.5, giving from = 0 and to =
            // ceil(5.0) = 5. Pixels 0 to 4 are pasted; pixel 5, whose centre is 5.5, is not.
            const int to = std::min(int(std::ceil(xs[i + 1] - 0.5)), right);
            if (from < to) CopyPixels(part, from - x, row - y, dest, from, row, to - from);
        }
    }
}
