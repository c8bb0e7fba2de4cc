/*
 * Paints the panel's background and bevels, and works out the client area left inside them. Each
 * setter ignores unchanged or out-of-range values and asks for a repaint.
 */
#include "CustomPanel.h"

#include <QPainter>

#include "KitCtrls.h"

TCustomPanel::TCustomPanel(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
    if (v == FBevelOuter) return;
    FBevelOuter = v;
    update();
}
void TCustomPanel::SetBevelInner(TPanelBevel v) {
    if (v == FBevelInner) return;
    FBevelInner = v;
    update();
}
void TCustomPanel::SetBevelWidth(int v) {
    // A bevel width below 1 or a border width below 0 is ignored.
    if (v == FBevelWidth || v < 1) return;
    FBevelWidth = v;
    update();
}
void TCustomPanel::SetBorderWidth(int v) {
    if (v == FBorderWidth || v < 0) return;
    FBorderWidth = v;
    update();
}
void TCustomPanel::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    update();
}

QRect TCustomPanel::InnerRect() const {
    // With BorderWidth 2, BevelWidth 1 and both bevels set, the inset is 4 on every side. Bevels
    // set to bvNone add nothing.
    int inset = FBorderWidth + (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TCustomPanel::PaintPanel(QPainter& p) {
    QRect r = rect();
    p.fillRect(r, ToQColor(FColor));
    // bvSpace only shrinks the rectangle, drawing nothing. Raised and lowered swap the same two
    // colours.
    auto bevel = [&](TPanelBevel b) {
        if (b == bvNone) return;
        if (b == bvSpace) {
            r.adjust(FBevelWidth, FBevelWidth, -FBevelWidth, -FBevelWidth);
            return;
        }
        bool raised = b == bvRaised;
        Frame3D(p, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, FBevelWidth);
    };
    bevel(FBevelOuter);
    // The border lies between the outer and the inner bevel, so the inner bevel is drawn after
    // this shrink.
    r.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    bevel(FBevelInner);
}

void TCustomPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintPanel(p);
}
