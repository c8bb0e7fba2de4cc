/*
 * A ruler with draggable grips. UpdateRuler paints the scale and grips into an off-screen image,
 * and paintEvent only copies that image. Units map to pixels as (value − FViewPos) × FDotPerUnit;
 * with FFitInView the whole view range is stretched over the length. A press picks the topmost
 * grip, and moves set its position within its limits. Dragging past either end scrolls the view on
 * a timer. Callbacks report ruler clicks, grip clicks, double clicks and position changes.
 */
#include "RulerBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// The timer repeats the scroll step every 50 ms while a grip is dragged beyond an end.
TRulerBox::TRulerBox(QWidget* parent) : QWidget(parent), FScrollTimer(new QTimer(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScrollTimer->setInterval(50);
    connect(FScrollTimer, &QTimer::timeout, this, &TRulerBox::AutoScroll);
    resize(300, 40);
    SetGripsCount(1);
}

// --- grips

void TRulerBox::SetGripsCount(int n) {
    n = std::max(n, 0);
    while (int(FGrips.size()) > n) FGrips.pop_back();
    while (int(FGrips.size()) < n) FGrips.push_back(TGrip{0, FBackground, 0, FViewMin, FViewMax});
    // A drag on a removed grip is dropped.
    if (FDragGrip >= n) FDragGrip = -1;
    UpdateRuler();
}

double TRulerBox::GripsPos(int i) const { return i >= 0 && i < GripsCount() ? FGrips[size_t(i)].Pos : 0; }

void TRulerBox::SetGripsPos(int i, double v) {
    if (i < 0 || i >= GripsCount()) return;
    TGrip& g = FGrips[size_t(i)];
    // Limits apply only when Min < Max; equal or reversed limits leave the position free. The
    // callback fires on every set, including drags and scroll steps.
    if (g.Min < g.Max) v = std::clamp(v, g.Min, g.Max);
    g.Pos = v;
    if (OnRulerPosChange) OnRulerPosChange(this, i);
    UpdateRuler();
    repaint();
}

TColor TRulerBox::GripsColor(int i) const { return i >= 0 && i < GripsCount() ? FGrips[size_t(i)].Color : 0; }
void TRulerBox::SetGripsColor(int i, TColor c) {
    if (i < 0 || i >= GripsCount()) return;
    FGrips[size_t(i)].Color = c;
    UpdateRuler();
}
int TRulerBox::GripsKind(int i) const { return i >= 0 && i < GripsCount() ? FGrips[size_t(i)].Kind : 0; }
void TRulerBox::SetGripsKind(int i, int kind) {
    if (i < 0 || i >= GripsCount()) return;
    FGrips[size_t(i)].Kind = std::clamp(kind, 0, 4);
    UpdateRuler();
}
double TRulerBox::GripsMin(int i) const { return i >= 0 && i < GripsCount() ? FGrips[size_t(i)].Min : 0; }
void TRulerBox::SetGripsMin(int i, double v) {
    if (i >= 0 && i < GripsCount()) FGrips[size_t(i)].Min = v;
}
double TRulerBox::GripsMax(int i) const { return i >= 0 && i < GripsCount() ? FGrips[size_t(i)].Max : 0; }
void TRulerBox::SetGripsMax(int i, double v) {
    if (i >= 0 && i < GripsCount()) FGrips[size_t(i)].Max = v;
}

void TRulerBox::SetViewMin(double v) {
    FViewMin = v;
    // Overwrites every grip's own minimum, so per-grip limits must be set after the view range.
    for (TGrip& g : FGrips) g.Min = v;
    UpdateRuler();
}

void TRulerBox::SetViewMax(double v) {
    FViewMax = v;
    for (TGrip& g : FGrips) g.Max = v;
    UpdateRuler();
}

void TRulerBox::SetViewPos(double v) {
    FViewPos = v;
    ClampView();
    UpdateRuler();
    repaint();
}

// Keeps the last visible unit within the range. For example, view 0..1000 on 200 pixels at 1 dot
// per unit allows a view position of at most 800. The upper clamp runs last, so it wins when the
// range is shorter than the ruler.
void TRulerBox::ClampView() {
    if (!(FViewMin < FViewMax)) return;
    if (FViewPos < FViewMin) FViewPos = FViewMin;
    if (FDotPerUnit > 0 && FViewPos > FViewMax - Length() / FDotPerUnit) FViewPos = FViewMax - Length() / FDotPerUnit;
}

// --- geometry

int TRulerBox::Length() const { return FRulerDir == rdHorizontal ? width() : height(); }
int TRulerBox::Across() const { return FRulerDir == rdHorizontal ? height() : width(); }

int TRulerBox::LabelBand() const {
    if (!FRuler) return 0;
    const QFontMetrics fm(font());
    // The label band is 1.7 line heights plus 3 pixels; without FRuler it is 0, and grips span the
    // whole width across.
    return int(Round(std::abs(fm.height()) * 1.7)) + 3;
}

QPoint TRulerBox::Place(int along, int across) const {
    return FRulerDir == rdHorizontal ? QPoint(along, across) : QPoint(across, along);
}

// For example, position 100 with view position 50 at 2 dots per unit gives pixel 100.
int TRulerBox::GripPixel(int i) const { return int(Round((GripsPos(i) - FViewPos) * FDotPerUnit)); }

// Without a scale every pixel maps to the view position.
double TRulerBox::UnitAt(int pixel) const { return FDotPerUnit > 0 ? pixel / FDotPerUnit + FViewPos : FViewPos; }

// Kind 0 is a full triangle, 1 and 2 its left and right halves, 3 an arrow with a narrow stem to a
// third of the way, and the rest a box to halfway with a pointed tip.
QPolygon TRulerBox::GripShape(int i) const {
    const int l = LabelBand(), across = Across();
    // The base line b and the tip line t across the ruler.
    const int b = FGripsDir == gdUp ? across - 1 : 0;
    const int t = FGripsDir == gdUp ? l : across - 1 - l;
    const int w = FGripBaseDim, p = GripPixel(i);
    const int m = b + (t - b) / 3, half = b + (t - b) / 2;
    std::vector<std::pair<int, int>> pts;
    switch (GripsKind(i)) {
    case 0: pts = {{p - w / 2, b}, {p + w / 2, b}, {p, t}}; break;
    case 1: pts = {{p - w / 2, b}, {p, b}, {p, t}}; break;
    case 2: pts = {{p, b}, {p + w / 2, b}, {p, t}}; break;
    case 3: pts = {{p - w / 4, b}, {p + w / 4, b}, {p + w / 4, m}, {p + w / 2, m}, {p, t}, {p - w / 2, m}, {p - w / 4, m}}; break;
    default: pts = {{p - w / 2, b}, {p + w / 2, b}, {p + w / 2, half}, {p, t}, {p - w / 2, half}}; break;
    }
    QPolygon poly;
    for (auto [a, c] : pts) poly << Place(a, c);
    return poly;
}

// Searches from the last grip, which is drawn on top. The box is widened by one pixel right and
// below.
int TRulerBox::GripAt(QPoint p) const {
    for (int i = GripsCount() - 1; i >= 0; --i)
        if (GripShape(i).boundingRect().adjusted(0, 0, 1, 1).contains(p)) return i;
    return -1;
}

std::string TRulerBox::LabelText(double v) const {
    // Hex labels truncate toward zero and write the sign before the magnitude, so −26.7 gives a
    // minus and the hex of 26.
    if (!FHexLabels) return Fmt("%.15g", v);
    const long long n = static_cast<long long>(std::trunc(v));
    return (n < 0 ? "-" : "") + IntToHex(static_cast<uint64_t>(n < 0 ? -n : n), 1);
}

// --- drawing

void TRulerBox::UpdateRuler() {
    // The image is rebuilt only on a size change.
    if (FBitmap.size() != size()) FBitmap = QImage(size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    // For example, 300 pixels over 0..255 gives about 1.18 dots per unit.
    if (FFitInView && FViewMax > FViewMin && Length() > 0) FDotPerUnit = Length() / (FViewMax - FViewMin);
    if (FFitInView) ClampView();
    update();
    if (FBitmap.isNull()) return;
    const int l = LabelBand(), across = Across(), length = Length();
    // With gdUp the scale lies at the start across and the grips below it; otherwise the scale is
    // at the far side.
    const int scaleStart = FGripsDir == gdUp ? 0 : across - l;
    QPainter p(&FBitmap);
    const auto band = [&](int from, int size) {
        return FRulerDir == rdHorizontal ? QRect(0, from, length, size) : QRect(from, 0, size, length);
    };
    p.fillRect(band(FGripsDir == gdUp ? l : 0, across - l), ToQColor(FBackground));
    if (l > 0) p.fillRect(band(scaleStart, l), ToQColor(FRulerColor));
    // Ticks and labels grow from the scale's edge next to the grips.
    const int edge = FGripsDir == gdUp ? l - 1 : across - l;
    const int dir = FGripsDir == gdUp ? -1 : 1;
    const auto marks = [&](double freq, int size, bool label) {
        if (l <= 0 || freq <= 0 || FDotPerUnit <= 0) return;
        // The first mark is the multiple of freq at or before the view position: view 13 with freq
        // 10 starts at 10, left of the widget and clipped.
        const double start = std::floor(FViewPos / freq) * freq;
        // At most one mark per pixel.
        const double steps = std::min(std::trunc(length / FDotPerUnit / freq) + 2, double(length) + 2);
        const QFontMetrics fm(font());
        for (int k = 0; k < int(steps); ++k) {
            const double v = start + k * freq;
            const int at = int(Round((v - FViewPos) * FDotPerUnit));
            p.drawLine(Place(at, edge), Place(at, edge + dir * size));
            if (!label) continue;
            const QString text = ToQString(LabelText(v));
            // Labels start one pixel past the tick. Horizontal text is centred on it with its
            // baseline set so it grows away from the edge; vertical text is rotated to run along
            // the ruler.
            const int tip = edge + dir * (size + 1);
            if (FRulerDir == rdHorizontal) {
                const int y = FGripsDir == gdUp ? tip - fm.descent() : tip + fm.ascent();
                p.drawText(at - fm.horizontalAdvance(text) / 2, y, text);
            } else {
                p.save();
                p.translate(Place(at, tip));
                p.rotate(FGripsDir == gdUp ? 90 : -90);
                p.drawText(-fm.horizontalAdvance(text) / 2, 0, text);
                p.restore();
            }
        }
    };
    p.setPen(Qt::black);
    p.setFont(font());
    // Plain ticks are a quarter of the band and labelled ticks half.
    marks(FFrequency, l / 4, false);
    marks(FLabelFreq, l / 2, true);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Grips are painted after the scale in index order, so later grips cover earlier ones, as
    // GripAt assumes.
    for (int i = 0; i < GripsCount(); ++i) {
        p.setPen(Qt::black);
        p.setBrush(ToQColor(FGrips[size_t(i)].Color));
        p.drawPolygon(GripShape(i));
    }
}

void TRulerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, FBitmap);
}

void TRulerBox::resizeEvent(QResizeEvent*) { UpdateRuler(); }

void TRulerBox::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) UpdateRuler();
    QWidget::changeEvent(e);
}

// --- mouse

void TRulerBox::Press(QPoint p, bool dbl) {
    const int grip = GripAt(p);
    if (grip < 0) {
        // A press off every grip reports the unit under the pointer.
        if (OnRulerClick) OnRulerClick(this, UnitAt(FRulerDir == rdHorizontal ? p.x() : p.y()));
        return;
    }
    if (dbl && OnRulerGripDblClick) OnRulerGripDblClick(this, grip);
    FDragGrip = grip;
    FDownPoint = p;
    FMoved = false;
}

void TRulerBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Press(e->position().toPoint(), false);
}

void TRulerBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Press(e->position().toPoint(), true);
}

void TRulerBox::mouseMoveEvent(QMouseEvent* e) {
    if (FDragGrip < 0) return;
    const QPoint p = e->position().toPoint();
    // Any movement cancels the grip click reported on release.
    if (p != FDownPoint) FMoved = true;
    const int along = FRulerDir == rdHorizontal ? p.x() : p.y();
    // Inside, the grip follows the pointer. Outside, one step scrolls at once and the timer
    // repeats it through AutoScroll.
    if (along >= 0 && along < Length()) {
        FScrollTimer->stop();
        if (FDotPerUnit > 0) SetGripsPos(FDragGrip, UnitAt(along));
    } else if (!FScrollTimer->isActive()) {
        ScrollStep(along);
        FScrollTimer->start();
    }
}

void TRulerBox::mouseReleaseEvent(QMouseEvent* e) {
    FScrollTimer->stop();
    const int grip = FDragGrip;
    FDragGrip = -1;
    if (grip >= 0 && !FMoved && e->position().toPoint() == FDownPoint && OnRulerGripClick) OnRulerGripClick(this, grip);
}

void TRulerBox::AutoScroll() {
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int along = FRulerDir == rdHorizontal ? p.x() : p.y();
    // Stops once the drag ends, the left button is up, or the pointer is back over the ruler.
    if (FDragGrip < 0 || !(QGuiApplication::mouseButtons() & Qt::LeftButton) || (along >= 0 && along < Length())) {
        FScrollTimer->stop();
        return;
    }
    ScrollStep(along);
}

void TRulerBox::ScrollStep(int mouseAlong) {
    if (FDragGrip < 0 || FDotPerUnit <= 0) return;
    // Overshoot is the number of pixels past the end. For example, pointer at 310 on a 300-pixel
    // ruler gives 11, which at 2 dots per unit moves the view 5.5 units.
    const int overshoot = mouseAlong < 0 ? mouseAlong : mouseAlong - (Length() - 1);
    if (overshoot == 0) return;
    const double delta = overshoot / FDotPerUnit;
    FViewPos += delta;
    ClampView();
    // The grip moves with the view so it stays at the edge; SetGripsPos clamps it and repaints.
    SetGripsPos(FDragGrip, GripsPos(FDragGrip) + delta);
}
