// The shadowed label: shadow offsets, auto size with the shadow and a kept right edge, the
// engraved disabled look, one line for an empty caption, and focus and mouse tracking.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QtTest/QTest>

#include "widgets/KitCtrls.h"

// Each shadow position moves the rectangle by the shadow size 2 on both axes: left and top
// subtract it, right and bottom add it, so spLeftTop turns (10, 20) into (8, 18).
TEST(KitLabel, ShadowOffsetsAndAutoSizeBounds) {
    const QRect r(10, 20, 30, 15);
    struct Case {
        TShadowPosition pos;
        QPoint at;
    } cases[] = {{spLeftTop, {8, 18}}, {spLeftBottom, {8, 22}}, {spRightBottom, {12, 22}}, {spRightTop, {12, 18}}};
    for (const Case& c : cases) EXPECT_EQ(KitLabel::ShadowRect(r, 2, c.pos).topLeft(), c.at) << c.pos;

    const QRect bounds(100, 50, 65, 17);
    // With no shadow the 40 by 14 text still comes back 42 wide, placed at the bounds' unchanged
    // top-left.
    EXPECT_EQ(KitLabel::AutoSizeBounds(bounds, QSize(40, 14), 0, 0, false), QRect(100, 50, 42, 14));
    // Right-justified, the bounds' right edge 164 (100 + 65 - 1) is kept, so the 42-wide result
    // starts at 164 - 42 + 1 = 123.
    EXPECT_EQ(KitLabel::AutoSizeBounds(bounds, QSize(40, 14), 0, 0, true), QRect(123, 50, 42, 14));
    // Whatever the shadow arguments add, the right-justified result still ends on the old right
    // edge.
    EXPECT_EQ(KitLabel::AutoSizeBounds(bounds, QSize(40, 14), 3, 4, true).right(), bounds.right());
}

TEST(KitLabel, AutoSizeCountsTheShadowAndKeepsOneLineAndTheRightEdge) {
    QWidget parent;
    TKitLabel plain(&parent), shadowed(&parent), empty(&parent), right(&parent);
    QFontMetrics fm(plain.font());
    plain.SetShadowSize(0);
    plain.SetCaption("Delay");
    shadowed.SetShadowSize(3);
    shadowed.SetShadowPos(spRightBottom);
    shadowed.SetCaption("Delay");
    // The shadow widens and heightens the label by exactly its size, 3 pixels each way.
    EXPECT_EQ(shadowed.width(), plain.width() + 3);
    EXPECT_EQ(shadowed.height(), plain.height() + 3);
    // Without a shadow the height is the font's line height, with nothing added.
    EXPECT_EQ(plain.height(), fm.height());

    empty.SetShadowSize(0);
    empty.SetCaption("x");
    // Clearing the caption keeps one line's height rather than shrinking to zero.
    empty.SetCaption("");
    EXPECT_EQ(empty.height(), fm.height());

    right.SetAlignment(taRightJustify);
    right.SetCaption("Frame");
    // The label is placed before the caption grows, so the kept right edge is measured from this
    // position.
    right.move(200, 10);
    int edge = right.geometry().right();
    right.SetCaption("Frame delay in hundredths");
    EXPECT_EQ(right.geometry().right(), edge);
    EXPECT_GT(right.width(), plain.width());
}

TEST(KitLabel, DisabledIsEngravedAndPaints) {
    TKitLabel label;
    label.SetShadowSize(0);
    label.SetCaption("&Loop");
    // A disabled label is drawn engraved: a 1-pixel right-bottom shadow replaces the size of 0.
    EXPECT_EQ(label.DrawnShadowSize(), 0);
    label.setEnabled(false);
    EXPECT_EQ(label.DrawnShadowSize(), 1);
    EXPECT_EQ(label.DrawnShadowPos(), spRightBottom);
    // The grab runs the disabled painting path.
    QImage img = label.grab().toImage();
    EXPECT_FALSE(img.isNull());
    // An explicit shadow size is drawn as set even while disabled.
    label.SetShadowSize(2);
    EXPECT_EQ(label.DrawnShadowSize(), 2);
}

TEST(KitLabel, TracksTheFocusControlAndTheMouse) {
    QWidget form;
    auto* label = new TKitLabel(&form);
    auto* edit = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    edit->move(0, 30);
    other->move(0, 60);
    label->SetCaption("&Name");
    label->SetFocusControl(edit);
    label->SetShowFocus(true);
    form.show();
    // The form is made active so that setFocus really moves the focus that Focused follows.
    QApplication::setActiveWindow(&form);
    other->setFocus();
    EXPECT_FALSE(label->Focused());
    edit->setFocus();
    EXPECT_TRUE(label->Focused());
    other->setFocus();
    EXPECT_FALSE(label->Focused());
    // The accelerator gives the focus to the focus control.
    QTest::keyClick(&form, Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());

    int enters = 0, leaves = 0;
    label->OnMouseEnter = [&](TObject*) { ++enters; };
    label->OnMouseLeave = [&](TObject*) { ++leaves; };
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label, &enter);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QEvent leave(QEvent::Leave);
    // The label sees one enter, no leave while the button is held, and the leave once the release
    // lands outside it at x 300.
    QApplication::sendEvent(label, &leave);  // leaving while dragging is ignored
    EXPECT_EQ(leaves, 0);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(300, 2));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}
