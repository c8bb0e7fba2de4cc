/*
 * Draws and drives a slider: a ruler picture stretched along the widget, a thumb picture that
 * moves along it, and optional tick marks. The KitSlider functions map values to pixel offsets and
 * back using a TSliderScale that Scale fills from the current layout. AdjustElements rebuilds the
 * ruler, places the ruler and the thumb, and then lets SetValue position the thumb. The mouse
 * either drags the thumb or pages one increment per timer tick while the button stays down on the
 * ruler; keys step the value or jump to its ends. OnChange fires on each new value, and OnChanged
 * when a drag, a paging run or a handled key ends.
 */
#include "KitSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "KitCtrls.h"
#include "VCLUtils.h"
#include "platform/SysUtils.h"

namespace KitSlider {

// Example: Start 7, Travel 100, values 0 to 10 and value 5 give 7 + 50 = 57. Vertical offsets are
// mirrored inside the inner rect so the minimum sits at the bottom. The result never falls below
// Start.
int OffsetOfValue(const TSliderScale& s, int value) {
    int range = std::max(1, s.MaxValue - s.MinValue);
    int offset = s.Start;
    if (s.Travel > 0) offset += static_cast<int>(Round(double(s.Travel) * (value - s.MinValue) / range));
    if (s.Vertical) offset = s.InnerTop + s.InnerBottom - offset - s.ThumbLength;
    return std::max(offset, s.Start);
}

// The inverse of OffsetOfValue. Without Smooth, the value is snapped to a multiple of Increment
// counted from MinValue. With the scale above and Increment 3, offset 57 gives 5, which is rounded
// to 6. The result is clamped to MinValue..MaxValue.
int ValueOfOffset(const TSliderScale& s, int offset) {
    if (s.Travel <= 0) return s.MinValue;
    if (s.Vertical) offset = s.InnerTop + s.InnerBottom - offset - s.ThumbLength;
    int range = std::max(1, s.MaxValue - s.MinValue);
    int64_t v = Round(double(offset - s.Start) * range / s.Travel);
    if (!s.Smooth) {
        int inc = std::max(1, s.Increment);
        v = Round(double(v) / inc) * inc;
    }
    v = std::max<int64_t>(v, 0) + s.MinValue;
    return static_cast<int>(std::min<int64_t>(v, s.MaxValue));
}

// Rounds to the nearest multiple of the increment, then moves one increment. Value 7 with
// increment 5 gives 10 upwards and 0 downwards. The result is clamped to the range.
int StepValue(int value, int increment, int minValue, int maxValue, int dir) {
    int inc = std::max(1, increment);
    int64_t v = Round(double(value) / inc) * inc + (dir > 0 ? inc : -inc);
    return static_cast<int>(std::clamp<int64_t>(v, minValue, std::max(minValue, maxValue)));
}

// The step grows by whole increments until ticks are at least 4 pixels apart or the step reaches
// the range. Example: 0 to 100, increment 1, travel 100 gives step 4 and 26 ticks at 0, 4, ...,
// 100. The last tick is always set to the maximum.
std::vector<int> TickValues(int minValue, int maxValue, int increment, int travel) {
    int range = std::max(1, maxValue - minValue);
    int inc = std::max(1, increment);
    int64_t step = inc;
    while (step < range && double(travel) * step / range < 4) step += inc;
    int64_t n = Round(double(range) / step) + 1;
    std::vector<int> values;
    for (int64_t i = 0; i < n; ++i) values.push_back(static_cast<int>(minValue + i * step));
    values.back() = std::max(minValue, maxValue);
    return values;
}

}  // namespace KitSlider

namespace {
// The built-in pictures: a sunken groove and a raised thumb with two states (normal, pressed);
// fuchsia pixels are see-through.
QImage BuiltInImage(int index) {
    // Indexes 0 and 1 are the horizontal thumb and ruler, and 2 and 3 are the vertical ones,
    // matching ThumbImage and RulerImage.
    const bool thumb = index == 0 || index == 2, vertical = index >= 2;
    if (!thumb) {
        // The ruler is four one-pixel lines running along it, from shadow to highlight, so it
        // looks sunken.
        QImage img(vertical ? 4 : 100, vertical ? 100 : 4, QImage::Format_RGB32);
        img.fill(ToQColor(clBtnFace));
        QPainter p(&img);
        int len = vertical ? img.height() : img.width();
        const TColor rows[4] = {clBtnShadow, cl3DDkShadow, clBtnFace, clBtnHighlight};
        for (int i = 0; i < 4; ++i) {
            p.setPen(ToQColor(rows[i]));
            if (vertical)
                p.drawLine(i, 0, i, len - 1);
            else
                p.drawLine(0, i, len - 1, i);
        }
        return img;
    }
    const int w = vertical ? 21 : 11, h = vertical ? 11 : 21;
    // Two cells side by side: cell 0 for normal drawing, and cell 1, filled with the shadow
    // colour, for a held or disabled thumb.
    QImage img(w * 2, h, QImage::Format_RGB32);
    img.fill(ToQColor(clFuchsia));
    QPainter p(&img);
    for (int state = 0; state < 2; ++state) {
        QRect r(state * w, 0, w, h);
        p.fillRect(r, ToQColor(state ? clBtnShadow : clBtnFace));
        p.setPen(ToQColor(clBtnHighlight));
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(ToQColor(cl3DDkShadow));
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(ToQColor(clBtnShadow));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    return img;
}

// The colour of the bottom-left pixel becomes transparent; a null image is returned unchanged.
QImage SeeThrough(const QImage& img) {
    if (img.isNull()) return img;
    QColor corner = img.pixelColor(0, img.height() - 1);
    return VCLUtils::MakeTransparent(img, FromQColor(corner));
}
}  // namespace

// Mouse tracking lets the cursor change over the thumb with no button pressed. The paging timer
// repeats every PagingDelay until StopPaging.
TKitCustomSlider::TKitCustomSlider(QWidget* parent) : QWidget(parent) {
    KitConst::RegisterCursors();
    for (int i = 0; i < 4; ++i) FImages[i] = BuiltInImage(i);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    FPagingTimer = new QTimer(this);
    FPagingTimer->setInterval(PagingDelay);
    connect(FPagingTimer, &QTimer::timeout, this, [this] { PagingTick(); });
    resize(150, 40);
    AdjustElements();
}

TKitCustomSlider::~TKitCustomSlider() = default;

QRect TKitCustomSlider::GetInnerRect() const {
    QRect r = rect();
    if (FBevelStyle != bvNone) r.adjust(1, 1, -1, -1);
    return r;
}

QImage TKitCustomSlider::ThumbImage() const { return FImages[FOrientation == soHorizontal ? 0 : 2]; }
QImage TKitCustomSlider::RulerImage() const { return FImages[FOrientation == soHorizontal ? 1 : 3]; }

// The thumb picture holds FNumThumbStates cells side by side, and the size returned is that of one
// cell.
QSize TKitCustomSlider::ThumbSize() const {
    QImage t = ThumbImage();
    return QSize(t.width() / std::max(1, FNumThumbStates), t.height());
}

// Fills FRuler to the inner length less 6 pixels at each end. It copies the start of the source,
// then repeats the middle (without FEdgeSize pixels at either end), then copies the end. Example:
// source length 100, edge 10, target length 250: source 0..90 goes to 0, 10..90 goes to 90, and
// 20..100 goes to 170.
void TKitCustomSlider::BuildRuler() {
    const bool h = FOrientation == soHorizontal;
    QImage src = RulerImage();
    QRect inner = GetInnerRect();
    int len = std::max(0, (h ? inner.width() : inner.height()) - 12);
    int cross = h ? src.height() : src.width();
    int srcLen = h ? src.width() : src.height();
    FRuler = QImage(h ? len : cross, h ? cross : len, QImage::Format_RGB32);
    if (len == 0 || srcLen == 0) return;
    QPainter p(&FRuler);
    auto copy = [&](int from, int count, int to) {
        if (count <= 0) return;
        if (h)
            p.drawImage(QPoint(to, 0), src, QRect(from, 0, count, cross));
        else
            p.drawImage(QPoint(0, to), src, QRect(0, from, cross, count));
    };
    int edge = std::clamp(FEdgeSize, 0, srcLen / 2);
    int mid = srcLen - 2 * edge;
    int first = std::min(len, srcLen - edge);
    copy(0, first, 0);
    int x = first;
    if (mid > 0)
        while (len - x - edge >= mid) {
            copy(edge, mid, x);
            x += mid;
        }
    int rest = std::min(len - x, srcLen);
    copy(srcLen - rest, rest, x);
}

// Start lies 6 pixels in, matching the ruler origin. Travel is the ruler length less the thumb
// length, so the thumb never leaves the ruler.
KitSlider::TSliderScale TKitCustomSlider::Scale() const {
    const bool h = FOrientation == soHorizontal;
    QRect inner = GetInnerRect();
    QSize t = ThumbSize();
    KitSlider::TSliderScale s;
    s.Start = (h ? inner.left() : inner.top()) + 6;
    s.Travel = (h ? FRuler.width() - t.width() : FRuler.height() - t.height());
    s.MinValue = FMinValue;
    s.MaxValue = FMaxValue;
    s.Increment = FIncrement;
    s.Smooth = FOptions & soSmooth;
    s.Vertical = !h;
    s.InnerTop = inner.top();
    s.InnerBottom = inner.top() + inner.height();
    s.ThumbLength = h ? t.width() : t.height();
    return s;
}

// The ruler is rebuilt first because the placement below and Scale both read its size.
void TKitCustomSlider::AdjustElements() {
    BuildRuler();
    const bool h = FOrientation == soHorizontal;
    QRect inner = GetInnerRect();
    QSize t = ThumbSize();
    if (h) {
        int rulerH = FRuler.height();
        // In both orientations the thinner of the ruler and the thumb is centred on the other, and
        // ticks start one pixel past both. Example: ruler 4 high, thumb 21 high, inner top 1:
        // thumb at 7, ruler at 7 + 8 = 15, ticks at 29.
        if (t.height() <= rulerH) {
            FRulerOrg = QPoint(inner.left() + 6, inner.top() + 6);
            FThumbRect = QRect(0, FRulerOrg.y() + (rulerH - t.height()) / 2, t.width(), t.height());
            FPointsStart = FRulerOrg.y() + rulerH + 1;
        } else {
            int top = inner.top() + 6;
            FRulerOrg = QPoint(inner.left() + 6, top + (t.height() - rulerH) / 2);
            FThumbRect = QRect(0, top, t.width(), t.height());
            FPointsStart = top + t.height() + 1;
        }
    } else {
        int rulerW = FRuler.width();
        if (t.width() <= rulerW) {
            FRulerOrg = QPoint(inner.left() + 6, inner.top() + 6);
            FThumbRect = QRect(FRulerOrg.x() + (rulerW - t.width()) / 2, 0, t.width(), t.height());
            FPointsStart = FRulerOrg.x() + rulerW + 1;
        } else {
            int left = inner.left() + 6;
            FRulerOrg = QPoint(left + (t.width() - rulerW) / 2, inner.top() + 6);
            FThumbRect = QRect(left, 0, t.width(), t.height());
            FPointsStart = left + t.width() + 1;
        }
    }
    // Only the thumb's cross position is set above; SetValue places it along the ruler.
    SetValue(FValue);
    update();
}

QRect TKitCustomSlider::RulerRect() const { return QRect(FRulerOrg, FRuler.size()); }

int TKitCustomSlider::ThumbPos() const {
    return FOrientation == soHorizontal ? FThumbRect.left() : FThumbRect.top();
}

// The thumb moves even when the value is unchanged, because AdjustElements calls this to
// reposition it. OnChange fires only for a new value.
void TKitCustomSlider::SetValue(int v) {
    v = std::clamp(v, FMinValue, FMaxValue);
    int offset = KitSlider::OffsetOfValue(Scale(), v);
    QRect old = FThumbRect;
    if (FOrientation == soHorizontal)
        FThumbRect.moveLeft(offset);
    else
        FThumbRect.moveTop(offset);
    if (old != FThumbRect) {
        update(old);
        update(FThumbRect);
    }
    if (v == FValue) return;
    FValue = v;
    if (OnChange) OnChange(this);
}

// Rejected when it would leave an empty range. The increment shrinks to fit, and the value is
// re-clamped, which may fire OnChange.
void TKitCustomSlider::SetMinValue(int v) {
    if (v == FMinValue || v >= FMaxValue) return;
    FMinValue = v;
    FIncrement = std::min(FIncrement, FMaxValue - FMinValue);
    SetValue(FValue);
    update();
    Change();
}

void TKitCustomSlider::SetMaxValue(int v) {
    if (v == FMaxValue || v <= FMinValue) return;
    FMaxValue = v;
    FIncrement = std::min(FIncrement, FMaxValue - FMinValue);
    SetValue(FValue);
    update();
    Change();
}

// Example: with values 0 to 10, only 1 to 10 is accepted; anything else throws.
void TKitCustomSlider::SetIncrement(int v) {
    int range = FMaxValue - FMinValue;
    if (v < 1 || v > range) throw Exception(Fmt("Value must be between %d and %d", 1, range));
    if (v == FIncrement) return;
    FIncrement = v;
    SetValue(FValue);
    update();
}

// Accepted only while two edges are thinner than the ruler picture's cross size, so the built-in
// ruler, 4 pixels thick, takes only 0 or 1.
void TKitCustomSlider::SetEdgeSize(int v) {
    QImage r = RulerImage();
    int cross = FOrientation == soHorizontal ? r.height() : r.width();
    if (v == FEdgeSize || v < 0 || cross <= 2 * v) return;
    FEdgeSize = v;
    AdjustElements();
}

void TKitCustomSlider::SetBevelStyle(TBevelCut v) {
    if (v == FBevelStyle) return;
    FBevelStyle = v;
    AdjustElements();
}

void TKitCustomSlider::SetNumThumbStates(int v) {
    v = std::clamp(v, 1, 2);
    if (v == FNumThumbStates) return;
    FNumThumbStates = v;
    AdjustElements();
}

void TKitCustomSlider::SetOrientation(TSliderOrientation v) {
    if (v == FOrientation) return;
    FOrientation = v;
    // Width and height are swapped, so the default 150 by 40 becomes 40 by 150.
    resize(height(), width());
    AdjustElements();
}

void TKitCustomSlider::SetOptions(TSliderOptions v) {
    if (v == FOptions) return;
    FOptions = v;
    AdjustElements();
}

// A null image restores the built-in picture and clears its opaque option, so that picture is
// drawn see-through.
void TKitCustomSlider::SetImage(int index, const QImage& v) {
    FUserImages[index] = !v.isNull();
    FImages[index] = v.isNull() ? BuiltInImage(index) : v;
    if (v.isNull()) FOptions &= ~((index == 0 || index == 2) ? soThumbOpaque : soRulerOpaque);
    AdjustElements();
}

void TKitCustomSlider::resizeEvent(QResizeEvent*) { AdjustElements(); }

void TKitCustomSlider::DrawElements(QPainter& p) {
    const bool h = FOrientation == soHorizontal;
    KitSlider::TSliderScale s = Scale();
    std::vector<int> ticks = KitSlider::TickValues(FMinValue, FMaxValue, FIncrement, s.Travel);
    p.setPen(ToQColor(clWindowText));
    for (int v : ticks) {
        // Each tick sits under the centre of the thumb at that value. End ticks are 5 pixels long
        // and the others 3.
        int at = KitSlider::OffsetOfValue(s, v) + s.ThumbLength / 2;
        int len = (v == FMinValue || v == FMaxValue) ? 5 : 3;
        if (h)
            p.drawLine(at, FPointsStart, at, FPointsStart + len - 1);
        else
            p.drawLine(FPointsStart, at, FPointsStart + len - 1, at);
    }
}

// Painted back to front: background, bevel, ruler, focus frame and ticks, with the thumb last so
// it covers the ruler.
void TKitCustomSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (FBevelStyle != bvNone) {
        bool lowered = FBevelStyle == bvLowered;
        QRect r = rect();
        Frame3D(p, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, 1);
    }
    if (!FRuler.isNull() && FRuler.width() > 0 && FRuler.height() > 0)
        p.drawImage(FRulerOrg, (FOptions & soRulerOpaque) ? FRuler : SeeThrough(FRuler));
    if ((FOptions & soShowFocus) && hasFocus()) {
        QRect f = GetInnerRect().adjusted(2, 2, -3, -3);
        QPen pen(ToQColor(clWindowText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(f);
    }
    if (FOptions & soShowPoints) {
        if (OnDrawPoints)
            OnDrawPoints(this);
        else
            DrawElements(p);
    }
    QImage thumb = ThumbImage();
    QSize t = ThumbSize();
    // Cell 1 is used only with two thumb states, while the thumb is held or the widget is
    // disabled.
    int state = (FNumThumbStates == 2 && (FThumbDown || !isEnabled())) ? 1 : 0;
    QImage cell = thumb.copy(state * t.width(), 0, t.width(), t.height());
    p.drawImage(FThumbRect.topLeft(), (FOptions & soThumbOpaque) ? cell : SeeThrough(cell));
}

void TKitCustomSlider::StepBy(int dir) {
    int v = KitSlider::StepValue(FValue, FIncrement, FMinValue, FMaxValue, dir);
    if (v != FValue) SetValue(v);
}

// Paging continues only while the pointer stays beyond the thumb on the side where it started.
// Once the thumb passes the pointer, ticks do nothing until the button is released.
bool TKitCustomSlider::PagingSideHolds() const {
    const bool h = FOrientation == soHorizontal;
    if (h) return FPagingDir < 0 ? FPagingPos.x() < FThumbRect.left() : FPagingPos.x() > FThumbRect.right();
    // Above the thumb increases, below decreases.
    return FPagingDir > 0 ? FPagingPos.y() < FThumbRect.top() : FPagingPos.y() > FThumbRect.bottom();
}

void TKitCustomSlider::PagingTick() {
    if (!FPaging) return;
    if (PagingSideHolds()) StepBy(FPagingDir);
}

void TKitCustomSlider::StopPaging() {
    FPagingTimer->stop();
    FPaging = false;
    if (OnChanged) OnChanged(this);
}

// FHit keeps the pointer's distance from the thumb's leading edge so the thumb does not jump.
// Pressed at 60 on a thumb at 56, a move to 80 asks for the value at offset 76.
void TKitCustomSlider::ThumbMouseDown(const QPoint& pos) {
    FSliding = true;
    FThumbDown = true;
    FHit = FOrientation == soHorizontal ? pos.x() - FThumbRect.left() : pos.y() - FThumbRect.top();
    update(FThumbRect);
}

void TKitCustomSlider::ThumbMouseMove(const QPoint& pos) {
    if (!FSliding) return;
    int offset = (FOrientation == soHorizontal ? pos.x() : pos.y()) - FHit;
    SetValue(KitSlider::ValueOfOffset(Scale(), offset));
}

void TKitCustomSlider::ThumbMouseUp() {
    FSliding = false;
    FThumbDown = false;
    update(FThumbRect);
    if (OnChanged) OnChanged(this);
}

void TKitCustomSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    QPoint pos = e->position().toPoint();
    if (FThumbRect.contains(pos)) {
        ThumbMouseDown(pos);
        return;
    }
    // The ruler's hit area is widened by 3 pixels on each side across its length, so a thin ruler
    // is easy to hit.
    QRect ruler = RulerRect();
    ruler = FOrientation == soHorizontal ? ruler.adjusted(0, -3, 0, 3) : ruler.adjusted(-3, 0, 3, 0);
    if (!ruler.contains(pos) || !CanModify()) return;
    if (FOrientation == soHorizontal)
        FPagingDir = pos.x() < FThumbRect.left() ? -1 : 1;
    else
        FPagingDir = pos.y() < FThumbRect.top() ? 1 : -1;
    FPaging = true;
    FPagingPos = pos;
    // One step is taken at once, then one per timer tick.
    PagingTick();
    FPagingTimer->start();
}

// While paging, moves only update the pointer position; the stepping itself happens in PagingTick.
void TKitCustomSlider::mouseMoveEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    if (FSliding)
        ThumbMouseMove(pos);
    else if (FPaging)
        FPagingPos = pos;
    SetWidgetCursor(this, FThumbRect.contains(pos) ? KitConst::crKitHand : crDefault);
}

void TKitCustomSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    if (FSliding)
        ThumbMouseUp();
    else if (FPaging)
        StopPaging();
}

// Arrow keys that do not match the orientation go to the base class. OnChanged fires after every
// handled key, even when the value did not change.
void TKitCustomSlider::keyPressEvent(QKeyEvent* e) {
    if (!CanModify()) return QWidget::keyPressEvent(e);
    const bool h = FOrientation == soHorizontal;
    switch (e->key()) {
    case Qt::Key_Home: SetValue(FMinValue); break;
    case Qt::Key_End: SetValue(FMaxValue); break;
    case Qt::Key_Left:
        if (!h) return QWidget::keyPressEvent(e);
        StepBy(-1);
        break;
    case Qt::Key_Right:
        if (!h) return QWidget::keyPressEvent(e);
        StepBy(1);
        break;
    case Qt::Key_Up:
        if (h) return QWidget::keyPressEvent(e);
        StepBy(1);
        break;
    case Qt::Key_Down:
        if (h) return QWidget::keyPressEvent(e);
        StepBy(-1);
        break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
    if (OnChanged) OnChanged(this);
}

// Repaints so that the focus frame appears or disappears.
void TKitCustomSlider::focusInEvent(QFocusEvent* e) {
    update();
    QWidget::focusInEvent(e);
}

void TKitCustomSlider::focusOutEvent(QFocusEvent* e) {
    update();
    QWidget::focusOutEvent(e);
}
