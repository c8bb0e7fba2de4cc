/*
 * Shows the graphic of its TPicture. The picture's change handler resizes the control (with
 * AutoSize) and repaints it. A mouse press is passed to OnMouseDown before the base widget handles
 * it.
 */
#include "ImageBox.h"

#include <QMouseEvent>
#include <QPainter>

TImageBox::TImageBox(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    FPicture.OnChange = [this](TObject*) { PictureChanged(); };
}

TImageBox::~TImageBox() {
    // The handler captures this, so it is cleared first and no change notice can reach the control
    // once destruction has begun.
    FPicture.OnChange = nullptr;
    OnMouseDown = nullptr;
}

void TImageBox::PictureChanged() {
    // An empty picture leaves the control's size alone.
    if (FAutoSize && FPicture.Width() > 0 && FPicture.Height() > 0) resize(FPicture.Width(), FPicture.Height());
    update();
}

void TImageBox::SetAutoSize(bool v) {
    FAutoSize = v;
    PictureChanged();
}

void TImageBox::SetStretch(bool v) {
    FStretch = v;
    update();
}

void TImageBox::SetCenter(bool v) {
    FCenter = v;
    update();
}

void TImageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Color != clNone) p.fillRect(rect(), ToQColor(Color));
    const TGraphic* g = FPicture.Graphic();
    if (!g || g->Empty()) return;
    // With neither Stretch nor Center, the graphic is drawn at its own size at the top-left.
    // Stretch wins over Center. Centring a picture 150 wide in a control 100 wide gives a left
    // edge of -25.
    TRect r{0, 0, g->Width(), g->Height()};
    if (FStretch) {
        r = TRect{0, 0, width(), height()};
    } else if (FCenter) {
        r.Left = (width() - g->Width()) / 2;
        r.Top = (height() - g->Height()) / 2;
        r.Right = r.Left + g->Width();
        r.Bottom = r.Top + g->Height();
    }
    g->Draw(p, r);
}

void TImageBox::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (OnMouseDown) OnMouseDown(e->button(), pt.x(), pt.y());
    QWidget::mousePressEvent(e);
}
