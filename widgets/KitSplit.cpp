/*
 * Lets the user drag a thin panel to resize one of the controls aligned beside it. SplitterStyle
 * works out, from the alignments of the first control, the second control and the splitter itself,
 * which control is resized and along which axis, and the cursor follows that style. A left press
 * records the grab point and the drag limits relative to the parent's contents. Each mouse move
 * then draws an overlay line, clamped to those limits, that moves only along the drag axis.
 * Release applies the new size through StopSizing, while Escape, caught by an application-wide
 * event filter, ends sizing without resizing anything.
 */
#include "KitSplit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

TKitSplitter::TKitSplitter(QWidget* parent) : TCustomPanel(parent) {
    KitConst::RegisterCursors();
    resize(185, 3);
    SetBevelOuter(bvNone);
}

TKitSplitter::~TKitSplitter() {
    // The application-wide filter is installed only during a drag, so it only needs removing when
    // one is in progress.
    if (FSizing) qApp->removeEventFilter(this);
    delete FLine;
}

void TKitSplitter::Track(QWidget* c) {
    // The style depends on which controls remain, so a tracked control's destruction recomputes
    // the cursor.
    if (c) connect(c, &QObject::destroyed, this, [this]() { UpdateCursor(); });
}

void TKitSplitter::SetControlFirst(QWidget* c) {
    // A control may not be the splitter itself or a top-level window; such a call changes nothing,
    // while null clears the setting.
    if (c && (c == this || c->isWindow())) return;
    FControlFirst = c;
    Track(c);
    UpdateCursor();
}

void TKitSplitter::SetControlSecond(QWidget* c) {
    if (c && (c == this || c->isWindow())) return;
    FControlSecond = c;
    Track(c);
    UpdateCursor();
}

int TKitSplitter::SplitterStyle() const {
    if (!FControlFirst) return 0;
    TAlign a1 = GetAlign(FControlFirst);
    TAlign a2 = FControlSecond ? GetAlign(FControlSecond) : alNone;
    // The second control counts as compatible when it is absent or fills the client area.
    bool second = !FControlSecond || a2 == alClient;
    int style = 0;
    if ((a1 == alTop || a1 == alBottom) && second) style = 1;
    else if (a1 == alClient && FControlSecond && (a2 == alBottom || a2 == alTop)) style = 2;
    else if ((a1 == alLeft || a1 == alRight) && second) style = 3;
    else if (a1 == alClient && FControlSecond && (a2 == alRight || a2 == alLeft)) style = 4;
    TAlign own = Align();
    // Styles 1 and 3 require the splitter to share the first control's alignment, and styles 2 and
    // 4 the second's. For example, with the first control alTop, no second control and the
    // splitter alTop, the result is 1; with the splitter alLeft it is 0.
    if ((style == 1 || style == 3) && own != a1) return 0;
    if ((style == 2 || style == 4) && own != a2) return 0;
    return style;
}

TCursor TKitSplitter::Cursor() const {
    switch (SplitterStyle()) {
        case 1: case 2: return crVSplit;
        case 3: case 4: return crHSplit;
        default: return crDefault;
    }
}

void TKitSplitter::UpdateCursor() { SetWidgetCursor(this, Cursor()); }

void TKitSplitter::SetAlign(TAlign a) {
    TAlign old = Align();
    // Moving from alNone or alClient to an edge alignment reshapes the splitter into a 3-pixel bar
    // across its axis.
    if ((old == alNone || old == alClient) && a != alNone && a != alClient) {
        if (a == alTop || a == alBottom)
            resize(width(), 3);
        else
            resize(3, height());
    }
    TCustomPanel::SetAlign(a);
    // Only when neither control is set, a probe point one pixel outside the splitter's edge picks
    // the sibling lying there as the first control.
    if (!FControlFirst && !FControlSecond && parentWidget()) {
        // The sibling next to the splitter on its edge becomes the first control.
        QPoint probe;
        QRect g = geometry();
        switch (a) {
            case alTop: probe = QPoint(g.left(), g.top() - 1); break;
            case alBottom: probe = QPoint(g.left(), g.top() + g.height()); break;
            case alLeft: probe = QPoint(g.left() - 1, g.top()); break;
            case alRight: probe = QPoint(g.left() + g.width(), g.top()); break;
            // Other alignments probe a point far outside, so no sibling matches.
            default: probe = QPoint(-1000000, -1000000); break;
        }
        const auto children = parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* w : children)
            if (w != this && !w->isWindow() && w->geometry().contains(probe)) {
                SetControlFirst(w);
                break;
            }
    }
    UpdateCursor();
}

void TKitSplitter::PosChanging(int x, int y, bool& allow) {
    if (OnPosChanging) OnPosChanging(this, x, y, allow);
}

void TKitSplitter::PosChanged() {
    if (OnPosChanged) OnPosChanged(this);
}

void TKitSplitter::Clamp(int& x, int& y) const {
    // Coordinates are mouse positions in splitter coordinates, so subtracting FOrigin gives the
    // splitter's proposed offset. That offset, plus the splitter's size, is kept inside the
    // limits. Example: with FOrigin.x 1 and a left limit of -80, x -100 gives -101, which is below
    // -80, so x becomes -79.
    if (x - FOrigin.x() < FLimitTopLeft.x())
        x = FLimitTopLeft.x() + FOrigin.x();
    else if (x - FOrigin.x() + width() > FLimitBottomRight.x())
        x = FLimitBottomRight.x() - width() + FOrigin.x();
    if (y - FOrigin.y() < FLimitTopLeft.y())
        y = FLimitTopLeft.y() + FOrigin.y();
    else if (y - FOrigin.y() + height() > FLimitBottomRight.y())
        y = FLimitBottomRight.y() - height() + FOrigin.y();
}

void TKitSplitter::DrawLine(const QPoint& pos) {
    int style = SplitterStyle();
    int thick = (style == 1 || style == 2) ? height() : width();
    // The line is the splitter's thickness minus 2, but at least 2: a 3-pixel splitter gives 2, an
    // 8-pixel one gives 6.
    int lw = thick < 4 ? 2 : thick - 2;
    // The overlay is created on first use and deleted in the destructor.
    if (!FLine) FLine = new TScreenOverlay();
    QRect r;
    if (style == 1 || style == 2)
        r = QRect(0, pos.y() - lw / 2, width(), lw);
    else
        r = QRect(pos.x() - lw / 2, 0, lw, height());
    FLine->ShowBar(QRect(mapToGlobal(r.topLeft()), r.size()));
    FPrevPos = pos;
}

void TKitSplitter::mousePressEvent(QMouseEvent* e) {
    // Only a left press on a splitter that has a style and a parent starts sizing; every other
    // press goes to the panel.
    if (e->button() != Qt::LeftButton || SplitterStyle() == 0 || !parentWidget()) {
        TCustomPanel::mousePressEvent(e);
        return;
    }
    FSizing = true;
    qApp->installEventFilter(this);  // Escape cancels, whichever control has the focus
    FOrigin = e->position().toPoint();
    QRect pr = parentWidget()->contentsRect();
    // The limits are in splitter coordinates: the parent's contents inset by the limit values,
    // shifted by the splitter's position.
    FLimitTopLeft = QPoint(pr.left() + FTopLeftLimit, pr.top() + FTopLeftLimit) - pos();
    FLimitBottomRight = QPoint(pr.width() - FBottomRightLimit, pr.height() - FBottomRightLimit) - pos();
    FNoDrop = false;
    DrawLine(QPoint(width() / 2, height() / 2));
}

void TKitSplitter::mouseMoveEvent(QMouseEvent* e) {
    if (!FSizing) return;
    int x = e->position().toPoint().x(), y = e->position().toPoint().y();
    bool allow = true;
    PosChanging(x, y, allow);
    // A vetoed position shows the no-drop cursor and leaves the line where it was.
    if (!allow) {
        SetWidgetCursor(this, crNoDrop);
        return;
    }
    int cx = x, cy = y;
    Clamp(cx, cy);
    int style = SplitterStyle();
    // No-drop means clamping moved the coordinate along the drag axis; the cursor is reset only
    // when this state flips.
    bool noDrop = ((style == 3 || style == 4) && cx != x) || ((style == 1 || style == 2) && cy != y);
    if (noDrop != FNoDrop) {
        FNoDrop = noDrop;
        SetWidgetCursor(this, noDrop ? crNoDrop : Cursor());
    }
    // The line's centre is the clamped offset plus half the splitter's size, and the coordinate
    // across the drag axis is kept from the previous line.
    QPoint line(cx - FOrigin.x() + width() / 2, cy - FOrigin.y() + height() / 2);
    if (style == 1 || style == 2)
        line.setX(FPrevPos.x());
    else
        line.setY(FPrevPos.y());
    if (line != FPrevPos) DrawLine(line);
}

void TKitSplitter::mouseReleaseEvent(QMouseEvent* e) {
    if (FSizing && e->button() == Qt::LeftButton) {
        StopSizing(e->position().toPoint().x(), e->position().toPoint().y(), true);
        return;
    }
    // A left release without sizing fires OnClick only when it lands inside the splitter.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick) OnClick(this);
}

bool TKitSplitter::eventFilter(QObject* o, QEvent* e) {
    // Escape cancels the drag from any control and is consumed.
    if (FSizing && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        StopSizing(0, 0, false);
        return true;
    }
    return TCustomPanel::eventFilter(o, e);
}

void TKitSplitter::StopSizing(int x, int y, bool apply) {
    if (!FSizing) return;
    bool allow = true;
    if (apply) PosChanging(x, y, allow);
    if (FLine) FLine->hide();
    if (apply) {
        if (!allow) {
            // A vetoed release falls back to the last drawn line, converted back to a mouse
            // position.
            x = FPrevPos.x() - width() / 2 + FOrigin.x();
            y = FPrevPos.y() - height() / 2 + FOrigin.y();
        }
        Clamp(x, y);
        int ox = FOrigin.x(), oy = FOrigin.y();
        auto aligned = [&](TAlign a) {
            return (FControlFirst && GetAlign(FControlFirst) == a) || (FControlSecond && GetAlign(FControlSecond) == a);
        };
        // For right- or bottom-aligned controls the signs flip, so dragging toward the control
        // enlarges it. Example: ox 1 and release x -39 become -1 and 39, a delta of 40.
        if (aligned(alRight)) {
            x = -x;
            ox = -ox;
        }
        if (aligned(alBottom)) {
            y = -y;
            oy = -oy;
        }
        int style = SplitterStyle();
        // Styles 1 and 3 resize the first control, styles 2 and 4 the second.
        QWidget* target = (style == 1 || style == 3) ? FControlFirst.data() : FControlSecond.data();
        if (target && parentWidget()) {
            QWidget* parent = parentWidget();
            DisableAlign(parent);
            QRect pr = parent->contentsRect();
            if (style == 3 || style == 4) {
                int w = std::max(1, target->width() + (x - ox));
                // A size reaching the parent's contents minus the splitter is cut back to 3 pixels
                // less, and never below 1.
                if (w >= pr.width() - width()) w = pr.width() - width() - 3;
                target->resize(std::max(1, w), target->height());
            } else {
                int h = std::max(1, target->height() + (y - oy));
                if (h >= pr.height() - height()) h = pr.height() - height() - 3;
                target->resize(target->width(), std::max(1, h));
            }
            EnableAlign(parent);
        }
    }
    // State is cleared and the filter removed for both outcomes, but PosChanged fires only when
    // the size was applied.
    FSizing = false;
    FNoDrop = false;
    qApp->removeEventFilter(this);
    UpdateCursor();
    if (apply) PosChanged();
}
