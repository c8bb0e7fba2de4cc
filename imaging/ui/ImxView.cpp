/*
 * A scrolling, zooming view of a TBitmap with rectangle, polygon and ellipse selection. Update()
 * does the layout: it clamps the view offset, shows and sizes the scroll bars, computes the zoomed
 * size, the drawn size and the centring offsets, and marks the offscreen buffer stale. paintEvent
 * then draws the frame, the picture (optionally through that buffer and a resampling filter) and
 * the selection outline. Selection points are kept in zoomed-picture coordinates (client point +
 * view offset - centring offset), and BoxToBmp turns them into picture pixels. LockPaint and
 * UnlockPaint nest to batch changes. A 150 ms timer animates the outline and ends the delay before
 * filtering returns.
 */
#include "ImxView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/SysUtils.h"

namespace {

// Two ticks of this timer make up the zoom-filter delay, about 300 ms.
constexpr int kTimerMs = 150;
// The steps ZoomClick walks through below 100 %. Above 100 % it moves in steps of 100.
constexpr int kZoomSteps[] = {2, 5, 10, 25, 33, 50, 75, 100};

// A single border takes 2 pixels on each side.
int FrameWidth(TBorderStyle s) { return s == bsSingle ? 2 : 0; }

// The pixels of the line from a to b, b left out (as the system's line walker does).
template <class F>
void LineDDA(QPoint a, QPoint b, F&& pixel) {
    // An integer line walk. From (0,0) to (3,1): dx = 3, dy = -1, err = 2. It visits (0,0), then
    // (1,0), then (2,1) and stops at b. A line whose two ends are equal visits no pixels.
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        pixel(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The cursors, drawn for this program, in the order of their numbers.
const char* const kCursorFiles[] = {"zoommeno", "zoompiu", "croce", "gomma", "mano", "penna", "croce1", "croce2"};
// Hot spots in the same order as the files.
const QPoint kHotSpots[] = {{6, 6}, {6, 6}, {15, 15}, {3, 28}, {15, 15}, {2, 29}, {15, 15}, {15, 15}};

}  // namespace

// Runs once per process. A pixmap that fails to load is skipped. Cursor ids follow on from
// crZoomMeno in file order.
void RegisterImxCursors() {
    static bool done = false;
    if (done) return;
    done = true;
    Q_INIT_RESOURCE(ImxCursors);
    for (int i = 0; i < 8; ++i) {
        const QPixmap pix(QStringLiteral(":/imxcursors/%1.xpm").arg(QLatin1String(kCursorFiles[i])));
        if (!pix.isNull()) RegisterCursor(TCursor(crZoomMeno + i), QCursor(pix, kHotSpots[i].x(), kHotSpots[i].y()));
    }
}

TImxView::TImxView(QWidget* parent) : QWidget(parent) {
    RegisterImxCursors();
    setAttribute(Qt::WA_OpaquePaintEvent);
    FBitmap.SetPixelFormat(pf24bit);
    // Without a primary screen the resolution keeps its default.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        SetDpiX(int(s->logicalDotsPerInchX()));
        SetDpiY(int(s->logicalDotsPerInchY()));
    }
    // Both bars stay hidden until Update finds something to scroll.
    FHBar = new QScrollBar(Qt::Horizontal, this);
    FVBar = new QScrollBar(Qt::Vertical, this);
    FHBar->hide();
    FVBar->hide();
    connect(FHBar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollBarAction(FHBar, a); });
    connect(FVBar, &QScrollBar::actionTriggered, this, [this](int a) { ScrollBarAction(FVBar, a); });
    // Dragging a bar moves the view. SetViewXY and SetScrollBarsFor set the bars under a
    // QSignalBlocker, so the value does not come back here.
    connect(FHBar, &QScrollBar::valueChanged, this, [this](int v) { SetViewX(v); });
    connect(FVBar, &QScrollBar::valueChanged, this, [this](int v) { SetViewY(v); });
    resize(105, 105);
    FTimer = new QTimer(this);
    FTimer->setInterval(kTimerMs);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // The timer runs for the whole life of the view. TimerTick decides whether there is anything
    // to do.
    FTimer->start();
    SetWidgetCursor(this, crCroce2);
    setMouseTracking(true);
}

TImxView::~TImxView() {
    OnViewChange = nullptr;
    OnImageChange = nullptr;
}

// ---- picture

void TImxView::Assign(const TImxView* source) {
    // A null source paints the current bitmap in the background colour and keeps its size.
    // Assigning the view to itself copies nothing but still relays out and notifies.
    if (!source) {
        Blank();
    } else if (source != this) {
        CopyBitmap(source->FBitmap, FBitmap);
        FBackground = source->FBackground;
        SetDpiX(source->FDpiX);
        SetDpiY(source->FDpiY);
    }
    Update();
    DoImageChange();
}

void TImxView::Assign(const TBitmap& source) {
    if (&source != &FBitmap) CopyBitmap(source, FBitmap);
    Update();
    DoImageChange();
}

void TImxView::Blank() {
    for (int y = 0; y < FBitmap.Height(); ++y)
        for (int x = 0; x < FBitmap.Width(); ++x) FBitmap.SetPixel(x, y, ColorToRGB(FBackground));
    Update();
}

void TImxView::SetBackground(TColor c) {
    FBackground = c;
    Update();
    DoImageChange();
}

void TImxView::DoImageChange() {
    if (OnImageChange) OnImageChange(this);
}

void TImxView::DoViewChange(int change) {
    if (OnViewChange) OnViewChange(this, change);
}

// ---- options

void TImxView::SetBorderStyle(TBorderStyle s) {
    if (s == FBorderStyle) return;
    FBorderStyle = s;
    Update();
}

void TImxView::SetScrollBars(bool v) {
    FScrollBars = v;
    if (!v) {
        FHBar->hide();
        FVBar->hide();
    }
    Update();
}

void TImxView::SetCenter(bool v) {
    if (v == FCenter) return;
    FCenter = v;
    Update();
}

void TImxView::SetZoomFilter(TResampleFilter f) {
    FZoomFilter = f;
    Update();
}

void TImxView::SetDoubleBuffer(bool v) {
    FDoubleBuffer = v;
    FOffscreen = QImage();
    Update();
}

void TImxView::SetMouseInteract(TIEMouseInteract v) {
    // Only members not already set are checked, and the first matching rule in table order decides
    // what stays. Example: with miZoom set, asking for miZoom | miSelectPolygon adds
    // miSelectPolygon, which keeps only itself, so zoom is dropped. A value that adds nothing is
    // stored as given.
    const TIEMouseInteract added = v & ~FMouseInteract;
    // The first rule that fits the newly added member decides which members stay.
    struct Rule {
        TIEMouseInteractItem Added;
        TIEMouseInteract Keeps;
    };
    static const Rule rules[] = {
        {miScroll, miZoom | miScroll},
        {miSelect, miZoom | miSelect},
        {miSelectPolygon, miSelectPolygon},
        {miSelectCircle, miSelectCircle},
        {miSelectZoom, miZoom | miSelectZoom},
        {miZoom, miZoom | miScroll | miSelect | miSelectZoom},
    };
    for (const Rule& r : rules)
        if (added & r.Added) {
            v &= r.Keeps;
            break;
        }
    FMouseInteract = v;
}

void TImxView::SetDpiX(int dpi) {
    FDpiX = dpi;
    // Dots per centimetre: 96 dpi gives 96 / 2.54 ≈ 37.8, rounded to 38.
    FDpcX = int(Round(dpi / 2.54));
}

void TImxView::SetDpiY(int dpi) {
    FDpiY = dpi;
    FDpcY = int(Round(dpi / 2.54));
}

// ---- layout

QPoint TImxView::ClientOrigin() const {
    const int f = FrameWidth(FBorderStyle);
    return {f, f};
}

int TImxView::ClientWidth() const {
    // The client area excludes the frame and any visible scroll bar.
    return std::max(0, width() - 2 * FrameWidth(FBorderStyle) - (FVBar->isHidden() ? 0 : FVBar->sizeHint().width()));
}

int TImxView::ClientHeight() const {
    return std::max(0, height() - 2 * FrameWidth(FBorderStyle) - (FHBar->isHidden() ? 0 : FHBar->sizeHint().height()));
}

int TImxView::MaxX() const {
    const int zw = int(Round(FBitmap.Width() * FZoom / 100.0)), zh = int(Round(FBitmap.Height() * FZoom / 100.0));
    // Scrolling is 0 when the picture is empty or its zoomed size fits the whole control. Example:
    // a 200 x 100 picture at 50 % is 100 x 50 and fits 105 x 105, so 0. At 100 % it is 200 wide,
    // giving 200 - ClientWidth().
    if (zw < 1 || zh < 1 || (zw <= width() && zh <= height())) return 0;
    return std::max(0, zw - ClientWidth());
}

int TImxView::MaxY() const {
    const int zw = int(Round(FBitmap.Width() * FZoom / 100.0)), zh = int(Round(FBitmap.Height() * FZoom / 100.0));
    if (zw < 1 || zh < 1 || (zw <= width() && zh <= height())) return 0;
    return std::max(0, zh - ClientHeight());
}

void TImxView::Update() {
    // Guards against re-entry. Deselect, OnViewChange handlers and scroll-bar changes can lead
    // back here.
    if (FInUpdate) return;
    FInUpdate = true;
    // Drops the cached QImage, so the next paint converts the current bitmap.
    FPicture = QImage();
    // 1. A picture of a new size loses the selection.
    if (FBitmap.Width() != FLastW || FBitmap.Height() != FLastH) {
        FLastW = FBitmap.Width();
        FLastH = FBitmap.Height();
        Deselect();
    }
    // 2. The view stays inside the picture; the scroll bars follow (and may change the client
    // size, which lays out once more).
    for (int pass = 0; pass < 3; ++pass) {
        const int cw = ClientWidth(), ch = ClientHeight();
        const int mx = MaxX(), my = MaxY();
        if (FViewX > mx || FViewY > my) {
            FViewX = std::min(FViewX, mx);
            FViewY = std::min(FViewY, my);
            // Change 0 reports a moved view offset. SetZoom reports 1.
            DoViewChange(0);
        }
        if (FScrollBars) SetScrollBarsFor(cw, ch);
        if (cw == ClientWidth() && ch == ClientHeight()) break;
    }
    // 3. Zoomed, drawn and offset sizes.
    FZoomedW = int(Round(FBitmap.Width() * FZoom / 100.0));
    FZoomedH = int(Round(FBitmap.Height() * FZoom / 100.0));
    const int cw = ClientWidth(), ch = ClientHeight();
    // Only the part of the zoomed picture that fits the client area is drawn.
    FDrawnW = std::min(cw, FZoomedW);
    FDrawnH = std::min(ch, FZoomedH);
    FOffsetX = FOffsetY = 0;
    if (FCenter) {
        // The offsets are non-zero only when the picture is smaller than the client area and
        // Center is on.
        FOffsetX = std::max(0, (cw - FDrawnW) / 2);
        FOffsetY = std::max(0, (ch - FDrawnH) / 2);
    }
    // 4. Repaint.
    FNeedsRedraw = true;
    FInUpdate = false;
    update();
}

void TImxView::SetScrollBarsFor(int clientW, int clientH) {
    const int f = FrameWidth(FBorderStyle);
    const int mx = MaxX(), my = MaxY();
    // Blocked signals keep setRange and setValue from calling SetViewX and SetViewY.
    const QSignalBlocker bh(FHBar), bv(FVBar);
    FHBar->setVisible(mx >= 1);
    FVBar->setVisible(my >= 1);
    if (mx >= 1) {
        FHBar->setRange(0, mx);
        FHBar->setPageStep(std::max(1, clientW));
        FHBar->setValue(FViewX);
    }
    if (my >= 1) {
        FVBar->setRange(0, my);
        FVBar->setPageStep(std::max(1, clientH));
        FVBar->setValue(FViewY);
    }
    const int cw = ClientWidth(), ch = ClientHeight();
    // The bars lie along the bottom and right edges of the client area, inside the frame.
    FHBar->setGeometry(f, f + ch, cw, FHBar->sizeHint().height());
    FVBar->setGeometry(f + cw, f, FVBar->sizeHint().width(), ch);
}

// A click in a bar's trough moves 10 pixels instead of a page. The page step set to the client
// size still sizes the slider handle.
void TImxView::ScrollBarAction(QScrollBar* bar, int action) {
    // Pages move ten pixels; lines one.
    if (action == QAbstractSlider::SliderPageStepAdd) bar->setSliderPosition(bar->value() + 10);
    else if (action == QAbstractSlider::SliderPageStepSub) bar->setSliderPosition(bar->value() - 10);
}

void TImxView::resizeEvent(QResizeEvent*) {
    // The buffer is dropped and paintEvent builds it again at the new client size.
    FOffscreen = QImage();
    Update();
}

// ---- zoom and view

void TImxView::SetZoom(int value) {
    // The zoom is a percentage. Values below 1 and repeats are ignored.
    if (value < 1 || value == FZoom) return;
    // With DelayZoomFilter, painting skips the filter for two timer ticks, after which TimerTick
    // calls Update and the filtered picture appears.
    if (DelayZoomFilter) FFilterCountdown = 2;
    // While locked, paintEvent draws only the frame, so the steps in between are not shown. The
    // unlock does not call Update again, because Update has just run.
    LockPaint();
    Deselect();
    FZoom = value;
    Update();
    UnlockPaintNoUpdate();
    update();
    DoViewChange(1);
}

void TImxView::SetViewX(int x) { SetViewXY(x, FViewY); }
void TImxView::SetViewY(int y) { SetViewXY(FViewX, y); }

void TImxView::SetViewXY(int x, int y) {
    if (x == FViewX && y == FViewY) return;
    if (DelayZoomFilter) FFilterCountdown = 2;
    // MaxX and MaxY use the current zoom, so the view always stays inside the picture.
    FViewX = std::clamp(x, 0, MaxX());
    FViewY = std::clamp(y, 0, MaxY());
    FNeedsRedraw = true;
    update();
    DoViewChange(0);
    if (FScrollBars) {
        const QSignalBlocker bh(FHBar), bv(FVBar);
        FHBar->setValue(FViewX);
        FVBar->setValue(FViewY);
    }
}

void TImxView::Fit() {
    if (FBitmap.Empty()) return;
    // The largest whole percentage that fits the picture in the control, not the client area. A
    // 600 x 100 picture in 300 x 200 gives min(200, 50) = 50.
    const int byH = int(std::trunc(height() / (FBitmap.Height() / 100.0)));
    const int byW = int(std::trunc(width() / (FBitmap.Width() / 100.0)));
    SetZoom(std::min(byH, byW));
}

void TImxView::ZoomAt(int x, int y, int value) {
    LockPaint();
    // The picture point under (x, y) becomes the centre of the client area. From 100 % at x = 50,
    // zooming to 200 % puts view x at 100 - ClientWidth() / 2.
    const int px = XScr2Bmp(x), py = YScr2Bmp(y);
    SetZoom(value);
    SetViewXY(int(Round(px * FZoom / 100.0 - ClientWidth() / 2)), int(Round(py * FZoom / 100.0 - ClientHeight() / 2)));
    // UnlockPaint runs Update once, after both changes.
    UnlockPaint();
}

void TImxView::ZoomSelection() {
    if (!FSelected) return;
    // A 50 x 40 selection in a 200 x 200 control zooms to min(400, 500) = 400 %, and its top-left
    // corner is scrolled to the view's origin.
    const int x1 = SelX1(), y1 = SelY1();
    const int w = SelX2() - x1 + 1, h = SelY2() - y1 + 1;
    LockPaint();
    SetZoom(std::min(int(std::trunc(width() / (w / 100.0))), int(std::trunc(height() / (h / 100.0)))));
    SetViewXY(int(std::trunc(x1 * FZoom / 100.0)), int(std::trunc(y1 * FZoom / 100.0)));
    UnlockPaint();
}

// Client to picture coordinates. At 200 % with view x 100 and no offset, x = 10 gives 110 * 0.5 =
// 55.
int TImxView::XScr2Bmp(int x) const { return int(Round((x + FViewX - FOffsetX) * 100.0 / FZoom)); }
int TImxView::YScr2Bmp(int y) const { return int(Round((y + FViewY - FOffsetY) * 100.0 / FZoom)); }

// ---- selection

int TImxView::BoxToBmp(int v) const { return int(Round(v * 100.0 / FZoom)); }
// -1 when nothing is selected.
int TImxView::SelX1() const { return FSelected ? BoxToBmp(FSel.Left) : -1; }
int TImxView::SelY1() const { return FSelected ? BoxToBmp(FSel.Top) : -1; }
int TImxView::SelX2() const { return FSelected ? BoxToBmp(FSel.Right) : -1; }
int TImxView::SelY2() const { return FSelected ? BoxToBmp(FSel.Bottom) : -1; }
int TImxView::PolySelCount() const { return int(FSel.Points.size()); }

const std::vector<TPoint>& TImxView::PolySelPoints() {
    // The returned reference is to a member buffer, which the next call rebuilds.
    FPolyCopy.clear();
    for (const TPoint& p : FSel.Points) FPolyCopy.push_back(TPoint{BoxToBmp(p.X), BoxToBmp(p.Y)});
    return FPolyCopy;
}

bool TImxView::ViewSelection(int& x1, int& y1, int& x2, int& y2, std::vector<TPoint>& polygon) {
    if (!FSelected) return false;
    x1 = SelX1();
    y1 = SelY1();
    x2 = SelX2();
    y2 = SelY2();
    polygon = PolySelPoints();
    return true;
}

QPoint TImxView::ClampToDrawn(QPoint p) const {
    // Clamps a client point to the drawn picture. With nothing drawn it collapses to the single
    // pixel at the offset.
    return {std::clamp(p.x(), FOffsetX, FOffsetX + std::max(FDrawnW, 1) - 1),
            std::clamp(p.y(), FOffsetY, FOffsetY + std::max(FDrawnH, 1) - 1)};
}

// Takes client coordinates. A rectangle with zero width or height leaves the current selection as
// it is. The four corners are added in order around the rectangle.
void TImxView::Select(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2) return;
    FSel.Points.clear();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    LockPaint();
    AddSelPoint(x1, y1);
    AddSelPoint(x2, y1);
    AddSelPoint(x2, y2);
    AddSelPoint(x1, y2);
    UnlockPaintNoUpdate();
    update();
}

void TImxView::AddSelPoint(int x, int y) {
    // The point is clamped to the drawn picture, then turned into zoomed-picture coordinates, and
    // the bounding box grows to include it.
    const QPoint c = ClampToDrawn(QPoint(x, y));
    const TPoint v{c.x() + FViewX - FOffsetX, c.y() + FViewY - FOffsetY};
    FSel.Points.push_back(v);
    if (FSel.Points.size() == 1) {
        FSel.Left = FSel.Right = v.X;
        FSel.Top = FSel.Bottom = v.Y;
    } else {
        FSel.Left = std::min(FSel.Left, v.X);
        FSel.Right = std::max(FSel.Right, v.X);
        FSel.Top = std::min(FSel.Top, v.Y);
        FSel.Bottom = std::max(FSel.Bottom, v.Y);
    }
    FSelected = true;
    FSel.Visible = true;
    if (!FLockPaint) update();
}

void TImxView::Deselect() {
    if (FSelected) {
        FSel.Visible = false;
        if (!FLockPaint) update();
    }
    FSel.Points.clear();
    FSelected = false;
    // Clears the in-progress flags of every selection mode, ending any drag.
    FRectSel = FPolySel = FCircleSel = false;
}

void TImxView::LockPaint() { ++FLockPaint; }

void TImxView::UnlockPaint() {
    // The count never drops below 0, and Update runs only when it reaches 0.
    if (FLockPaint > 0) --FLockPaint;
    if (FLockPaint == 0) Update();
}

void TImxView::UnlockPaintNoUpdate() {
    if (FLockPaint > 0) --FLockPaint;
}

void TImxView::TimerTick() {
    if (FSelected && FSel.Visible) {
        // The phase steps through 0..5 and shifts the 3-and-3 colour pattern along the outline. It
        // steps only while no selection is being made.
        if (FAnimatedSel && !FRectSel && !FPolySel && !FCircleSel) FSel.Phase = (FSel.Phase + 1) % 6;
        if (!FLockPaint) update();
    }
    // Once the countdown reaches zero, Update repaints with the filter.
    if (FFilterCountdown > 0 && --FFilterCountdown == 0) Update();
}

// ---- painting

const QImage& TImxView::PictureImage() const {
    // Converted only when needed, and kept until Update clears it.
    if (FPicture.isNull() && !FBitmap.Empty()) FPicture = FBitmap.ToQImage();
    return FPicture;
}

QRect TImxView::SourceRect() const {
    // The picture pixels under the drawn part of the client area; a side that would pass the
    // picture's edge by rounding is cut back to it.
    const int pw = FBitmap.Width(), ph = FBitmap.Height();
    // Example: a picture 100 wide at 300 % is 300 wide, so kx = 1/3. View x 30 gives a left edge
    // of 10, and a drawn width of 150 gives 50 source columns.
    const double kx = double(pw) / FZoomedW, ky = double(ph) / FZoomedH;
    const int sl = std::min(int(Round(FViewX * kx)), pw - 1), st = std::min(int(Round(FViewY * ky)), ph - 1);
    const int sw = std::clamp(int(Round(FDrawnW * kx)), 1, pw - sl), sh = std::clamp(int(Round(FDrawnH * ky)), 1, ph - st);
    return QRect(sl, st, sw, sh);
}

void TImxView::PaintTo(QPainter& p) {
    const int cw = ClientWidth(), ch = ClientHeight();
    const QColor bg = ToQColor(FBackground);
    if (FBitmap.Empty()) {
        p.fillRect(0, 0, cw, ch, bg);
        return;
    }
    const QRect drawn(FOffsetX, FOffsetY, FDrawnW, FDrawnH);
    // Without centring, the picture sits at the top-left, so the background fills a strip to its
    // right and a band below it.
    if (!FCenter) {
        if (FDrawnW < cw) p.fillRect(FDrawnW, 0, cw - FDrawnW, ch, bg);
        if (FDrawnH < ch) p.fillRect(0, FDrawnH, FDrawnW, ch - FDrawnH, bg);
    } else {
        // With centring, four bands of background surround the drawn rectangle.
        p.fillRect(0, 0, cw, drawn.top(), bg);
        p.fillRect(0, drawn.top() + FDrawnH, cw, ch - drawn.top() - FDrawnH, bg);
        p.fillRect(0, drawn.top(), drawn.left(), FDrawnH, bg);
        p.fillRect(drawn.left() + FDrawnW, drawn.top(), cw - drawn.left() - FDrawnW, FDrawnH, bg);
    }
    if (FDrawnW < 1 || FDrawnH < 1) return;
    const QRect src = SourceRect();
    const int sl = src.left(), st = src.top(), sw = src.width(), sh = src.height();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The filter is used only when zooming in past 100 % and no delay is pending. Otherwise the
    // cached image is scaled plainly.
    if (FZoomFilter == rfNone || FFilterCountdown > 0 || FZoom < 101) {
        p.drawImage(drawn, PictureImage(), QRect(sl, st, sw, sh));
        return;
    }
    // The visible part is copied and made 24-bit (1-bit goes through ExpandTo24), then resampled
    // to exactly the drawn size.
    TBitmap part;
    CopyRect(FBitmap, part, sl, st, sl + sw - 1, st + sh - 1);
    if (part.PixelFormat() == pf1bit) {
        TBitmap wide;
        ExpandTo24(part, wide);
        part = std::move(wide);
    } else if (part.PixelFormat() != pf24bit) {
        part.SetPixelFormat(pf24bit);
    }
    TBitmap scratch(FDrawnW, FDrawnH, pf24bit);
    Resample(part, scratch, FZoomFilter);
    p.drawImage(drawn.topLeft(), scratch.ToQImage());
}

void TImxView::PaintTo(TBitmap& dest) const {
    // Renders the drawn area, without any selection, into a 24-bit bitmap of the drawn size.
    // Unlike the screen path, the filter applies at any zoom other than 100 %, zooming out
    // included. With nothing drawn, dest is left with zero size.
    dest = TBitmap(std::max(FDrawnW, 0), std::max(FDrawnH, 0), pf24bit);
    if (FBitmap.Empty() || FDrawnW < 1 || FDrawnH < 1) return;
    const QRect src = SourceRect();
    const int sl = src.left(), st = src.top(), sw = src.width(), sh = src.height();
    TBitmap part;
    CopyRect(FBitmap, part, sl, st, sl + sw - 1, st + sh - 1);
    if (part.PixelFormat() != pf24bit) part.SetPixelFormat(pf24bit);
    if (FZoomFilter != rfNone && FZoom != 100) {
        Resample(part, dest, FZoomFilter);
        return;
    }
    QImage out(FDrawnW, FDrawnH, QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(out.rect(), part.ToQImage());
    p.end();
    dest = TBitmap::FromQImage(out);
    dest.SetPixelFormat(pf24bit);
}

QImage TImxView::ClientImage() {
    // At least 1 x 1. It holds the picture and the selection, but not the frame, the bars or the
    // rubber line.
    QImage img(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1), QImage::Format_RGB32);
    QPainter p(&img);
    PaintTo(p);
    DrawSelection(p);
    return img;
}

void TImxView::DrawSelection(QPainter& p) {
    if (!FSelected || !FSel.Visible || FSel.Points.empty()) return;
    QPolygon first, second;
    // Walks the outline pixel by pixel. Counter values 0..2 take the first colour and 3..5 the
    // second, starting from Phase. At phase 2: one pixel of the first colour, three of the second,
    // then three of the first.
    int counter = FSel.Phase;
    const auto client = [this](const TPoint& v) { return QPoint(v.X - FViewX + FOffsetX, v.Y - FViewY + FOffsetY); };
    const auto pixel = [&](int x, int y) {
        (counter < 3 ? first : second).append(QPoint(x, y));
        counter = (counter + 1) % 6;
    };
    const size_t n = FSel.Points.size();
    for (size_t i = 0; i + 1 < n; ++i) LineDDA(client(FSel.Points[i]), client(FSel.Points[i + 1]), pixel);
    // A polygon still being drawn is not closed.
    if (!FPolySel) LineDDA(client(FSel.Points[n - 1]), client(FSel.Points[0]), pixel);
    // A single point walks no pixels, so it is plotted on its own.
    if (n == 1) pixel(client(FSel.Points[0]).x(), client(FSel.Points[0]).y());
    p.setPen(QPen(ToQColor(SelColor1), 1));
    p.drawPoints(first);
    p.setPen(QPen(ToQColor(SelColor2), 1));
    p.drawPoints(second);
}

void TImxView::DrawRubberLine(QPainter& p) {
    if (FSel.Points.empty()) return;
    const TPoint& v = FSel.Points.back();
    p.save();
    // The rubber line inverts what is beneath it, from the last vertex to the mouse.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.drawLine(QPoint(v.X - FViewX + FOffsetX, v.Y - FViewY + FOffsetY), FLast);
    p.restore();
}

void TImxView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A sunken 2-pixel frame: dark and light on the outer ring, shadow and midlight on the inner
    // one.
    const int f = FrameWidth(FBorderStyle);
    if (f) {
        const QPalette& pal = palette();
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.setPen(pal.color(QPalette::Shadow));
        p.drawLine(1, 1, width() - 2, 1);
        p.drawLine(1, 1, 1, height() - 2);
        p.setPen(pal.color(QPalette::Midlight));
        p.drawLine(width() - 2, 1, width() - 2, height() - 2);
        p.drawLine(1, height() - 2, width() - 2, height() - 2);
    }
    const int cw = ClientWidth(), ch = ClientHeight();
    // Fills the corner square where the two bars meet.
    if (!FHBar->isHidden() && !FVBar->isHidden())
        p.fillRect(f + cw, f + ch, FVBar->width(), FHBar->height(), palette().color(QPalette::Window));
    // While locked, only the frame and that corner square are painted.
    if (FLockPaint > 0) return;
    p.translate(f, f);
    p.setClipRect(0, 0, cw, ch);
    if (FDoubleBuffer) {
        // The buffer is repainted only when it is marked stale or its size changed. Moving the
        // selection alone only redraws over it.
        if (FOffscreen.size() != QSize(cw, ch)) {
            FOffscreen = QImage(std::max(cw, 1), std::max(ch, 1), QImage::Format_RGB32);
            FNeedsRedraw = true;
        }
        if (FNeedsRedraw) {
            QPainter op(&FOffscreen);
            PaintTo(op);
            FNeedsRedraw = false;
        }
        p.drawImage(0, 0, FOffscreen);
    } else {
        PaintTo(p);
    }
    DrawSelection(p);
    if (FPolySel) DrawRubberLine(p);
}

// ---- mouse

QPoint TImxView::ClientPos(const QMouseEvent* e) const { return e->position().toPoint() - ClientOrigin(); }

void TImxView::mousePressEvent(QMouseEvent* e) {
    if (!FMouseInteract) return QWidget::mousePressEvent(e);
    // The clamped press point and the view offset are saved for scrolling, rectangle selection and
    // ellipse selection.
    QPoint pt = ClampToDrawn(ClientPos(e));
    FDown = pt;
    FDownView = QPoint(FViewX, FViewY);
    FLast = pt;
    // Polygon mode comes first among the modes. With Ctrl held, SnapLineEnd gets the last vertex
    // in client coordinates and may move the new point.
    if (FMouseInteract & miSelectPolygon) {
        if (!FPolySel) Deselect();
        if ((e->modifiers() & Qt::ControlModifier) && !FSel.Points.empty()) {
            const TPoint& v = FSel.Points.back();
            int x = pt.x(), y = pt.y();
            SnapLineEnd(v.X - FViewX + FOffsetX, v.Y - FViewY + FOffsetY, x, y);
            pt = QPoint(x, y);
        }
        AddSelPoint(pt.x(), pt.y());
        FPolySel = true;
    } else if (FMouseInteract & (miSelect | miSelectZoom)) {
        // Only starts rectangle selection. mouseMoveEvent builds the rectangle.
        FRectSel = true;
    } else if (FMouseInteract & miSelectCircle) {
        if (!FCircleSel) Deselect();
        FCircleSel = true;
        // An ellipse selection counts as selected before it has any points.
        FSelected = true;
        FSel.Visible = true;
    }
    QWidget::mousePressEvent(e);
}

void TImxView::EllipseTo(QPoint p, bool square) {
    FSel.Points.clear();
    // Centred on the press point, with radii equal to the distances to p. Ctrl makes a circle with
    // the larger radius. Radii of 20 give trunc(20 * 2π) / 4 = 125 / 4 = 31 points. A radius under
    // 1 gives none.
    int rx = std::abs(FDown.x() - p.x()), ry = std::abs(FDown.y() - p.y());
    if (square) rx = ry = std::max(rx, ry);
    const double twoPi = 2 * std::numbers::pi;
    const int n = int(std::trunc(std::min(rx, ry) * twoPi)) / 4;
    LockPaint();
    for (int i = 0; i < n; ++i) {
        const double a = i * twoPi / n;
        AddSelPoint(int(Round(FDown.x() + rx * std::cos(a))), int(Round(FDown.y() + ry * std::sin(a))));
    }
    UnlockPaintNoUpdate();
    FSelected = true;
    FSel.Visible = true;
    update();
}

void TImxView::mouseMoveEvent(QMouseEvent* e) {
    if (!FMouseInteract) return QWidget::mouseMoveEvent(e);
    const QPoint pt = ClientPos(e);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // With no button held, only the rubber line of a polygon follows the mouse.
    if (e->buttons() == Qt::NoButton) {
        if (FPolySel && !FSel.Points.empty()) {
            QPoint to = pt;
            if (ctrl) {
                const TPoint& v = FSel.Points.back();
                int x = to.x(), y = to.y();
                SnapLineEnd(v.X - FViewX + FOffsetX, v.Y - FViewY + FOffsetY, x, y);
                to = QPoint(x, y);
            }
            FLast = to;
            update();
        }
        return QWidget::mouseMoveEvent(e);
    }
    if (FMouseInteract & miScroll) {
        // The view moves against the mouse. A press at x 100 with view 0, dragged to x 60, sets
        // view x to 40.
        SetViewXY(FDownView.x() - (pt.x() - FDown.x()), FDownView.y() - (pt.y() - FDown.y()));
    } else if (FRectSel) {
        Select(FDown.x(), FDown.y(), pt.x(), pt.y());
    } else if (FPolySel) {
        AddSelPoint(pt.x(), pt.y());   // free-hand tracing
    } else if (FCircleSel) {
        EllipseTo(pt, ctrl);
    }
    FLast = pt;
    QWidget::mouseMoveEvent(e);
}

void TImxView::ZoomClick(bool in, QPoint at) {
    int z = FZoom;
    // Examples: in from 33 gives 50, in from 100 gives 200, out from 150 gives 100, out from 100
    // gives 75, out from 50 gives 33. Out from 2 stays at 2.
    if (in) {
        if (z < 100) {
            for (int s : kZoomSteps)
                if (s > z) {
                    z = s;
                    break;
                }
        } else {
            z += 100;
        }
    } else if (z < 200) {
        int below = 2;
        for (int s : kZoomSteps)
            if (s < z) below = s;
        z = below;
    } else {
        z -= 100;
    }
    ZoomAt(at.x(), at.y(), z);
}

void TImxView::mouseReleaseEvent(QMouseEvent* e) {
    if (!FMouseInteract) return QWidget::mouseReleaseEvent(e);
    const QPoint pt = ClientPos(e);
    // Zooms only on a release at the clamped press point, a click and not a drag. The left button
    // zooms in and the right button zooms out.
    if ((FMouseInteract & miZoom) && ClampToDrawn(pt) == FDown &&
        (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
        FRectSel = false;
        ZoomClick(e->button() == Qt::LeftButton, pt);
    } else if (FMouseInteract & miScroll) {
        // The final scroll position matches the last move.
        SetViewXY(FDownView.x() - (pt.x() - FDown.x()), FDownView.y() - (pt.y() - FDown.y()));
    } else if (FMouseInteract & miSelectZoom) {
        FRectSel = false;
        ZoomSelection();
    } else if (FMouseInteract & miSelect) {
        FRectSel = false;
    } else if (FMouseInteract & miSelectCircle) {
        FCircleSel = false;
    }
    QWidget::mouseReleaseEvent(e);
}

void TImxView::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click ends a polygon at the point of its first click: a point that its second
    // press added again is dropped. Elsewhere the second click acts as a press.
    if (!FPolySel) return mousePressEvent(e);
    e->accept();
    {
        const size_t n = FSel.Points.size();
        // The bounding box is rebuilt from the points that remain.
        if (n >= 2 && FSel.Points[n - 1] == FSel.Points[n - 2]) FSel.Points.pop_back();
        // With FPolySel off, DrawSelection closes the polygon and the rubber line stops.
        FPolySel = false;
        if (FSel.Points.empty()) {
            FSelected = false;
        } else {
            const auto [l, r] = std::minmax_element(FSel.Points.begin(), FSel.Points.end(),
                                                    [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
            const auto [t, b] = std::minmax_element(FSel.Points.begin(), FSel.Points.end(),
                                                    [](const TPoint& a, const TPoint& b) { return a.Y < b.Y; });
            FSel.Left = l->X;
            FSel.Right = r->X;
            FSel.Top = t->Y;
            FSel.Bottom = b->Y;
        }
        update();
    }
}
