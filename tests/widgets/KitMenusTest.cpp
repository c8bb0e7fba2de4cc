// Popup menus with images.

#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>

#include "widgets/KitMenus.h"

TEST(PopupMenu, TurnsOwnerDrawnOnlyWithImagesOrAStyle) {
    TKitPopupMenu m;
    m.addAction("One");
    // A plain menu with neither images nor a style draws normally.
    EXPECT_FALSE(m.OwnerDraw());
    TImageList images(16, 16);
    m.SetImages(&images);
    EXPECT_FALSE(m.OwnerDraw());  // an empty image list changes nothing
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    images.Add(img);
    // Owner drawing follows the image list's count as it changes, without SetImages being called
    // again.
    EXPECT_TRUE(m.OwnerDraw());  // the first image switches it on
    images.Clear();
    EXPECT_FALSE(m.OwnerDraw());
    // A style other than msStandard turns owner drawing on even with an empty image list.
    m.SetStyle(msBtnRaised);
    EXPECT_TRUE(m.OwnerDraw());
    m.SetStyle(msStandard);
    EXPECT_FALSE(m.OwnerDraw());
}

TEST(PopupMenu, OwnerDrawnItemsAreMeasuredForTheirImages) {
    TKitPopupMenu m;
    TImageList images(20, 30);
    QImage img(20, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    images.Add(img);
    m.SetImages(&images);
    QAction* a = m.addAction("Item");
    a->setProperty("ImageIndex", 0);
    int w = 0, h = 0;
    m.MeasureItem(a, w, h);
    // The 30-pixel image makes the item at least 34 high and wider than the image's 20 plus 2.
    EXPECT_GE(h, 34);
    EXPECT_GT(w, 22);
    int measured = 0;
    m.OnMeasureItem = [&](TKitPopupMenu*, QAction*, int& W, int&) { W = 500, ++measured; };
    m.SetLeftMargin(10);
    m.MeasureItem(a, w, h);
    // The handler's width 500 comes back with the left margin 10 and one more pixel added, 511,
    // and the handler runs once per measure.
    EXPECT_EQ(w, 511);
    EXPECT_EQ(measured, 1);
}

TEST(PopupMenu, AlignmentFlagsAreMirroredForRightToLeft) {
    // Right-to-left swaps left and right alignment and keeps center; the right-button flag is
    // added only for tbRightButton.
    EXPECT_EQ(PopupMenuFlags(paLeft, false, tbRightButton), TPM_LEFTALIGN | TPM_RIGHTBUTTON);
    EXPECT_EQ(PopupMenuFlags(paRight, false, tbLeftButton), TPM_RIGHTALIGN);
    EXPECT_EQ(PopupMenuFlags(paLeft, true, tbLeftButton), TPM_RIGHTALIGN);
    EXPECT_EQ(PopupMenuFlags(paRight, true, tbLeftButton), TPM_LEFTALIGN);
    EXPECT_EQ(PopupMenuFlags(paCenter, true, tbLeftButton), TPM_CENTERALIGN);
}

TEST(PopupMenu, PopupRaisesOnPopupAndKeepsThePoint) {
    TKitPopupMenu m;
    m.addAction("One");
    int popped = 0;
    m.OnPopup = [&](TObject*) { ++popped; };
    // Before any popup the point is (-1, -1); Popup records the coordinates and raises OnPopup
    // once.
    EXPECT_EQ(m.PopupPoint(), QPoint(-1, -1));
    m.Popup(30, 40);
    EXPECT_EQ(popped, 1);
    EXPECT_EQ(m.PopupPoint(), QPoint(30, 40));
    m.hide();
}
