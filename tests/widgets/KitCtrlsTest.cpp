// Speed buttons with their glyphs and groups.

#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>

#include "widgets/KitCtrls.h"

namespace {
// Builds a w by h white image, splits it into equal cells of w / cells.size() pixels and fills
// each cell with its colour, 2 pixels in on every side. For 32x16 with two cells, the fills cover
// x 2 to 13 and x 18 to 29, so pixel (0, 15) stays white.
QImage Strip(int w, int h, std::vector<QColor> cells) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    int cw = w / static_cast<int>(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) p.fillRect(static_cast<int>(i) * cw + 2, 2, cw - 4, h - 4, cells[i]);
    return img;
}
}  // namespace

TEST(ButtonGlyph, CellCountFollowsTheGlyphWidth) {
    struct Row {
        int w, h, cells;
    };
    // Each row gives the width, the height and the expected cell count. 64x16 gives 4 and 80x16
    // gives 5, but 96x16 (6 squares) falls back to 1.
    for (Row r : {Row{64, 16, 4}, Row{80, 16, 5}, Row{96, 16, 1}, Row{16, 16, 1}, Row{32, 16, 2}}) {
        TKitButtonGlyph g;
        g.SetGlyph(QImage(r.w, r.h, QImage::Format_RGB32));
        EXPECT_EQ(g.NumGlyphs(), r.cells) << r.w << "x" << r.h;
    }
    TKitButtonGlyph g;
    g.SetNumGlyphs(9);
    // Asking for 9 cells reads back 5, and a following 0 still reads 5.
    EXPECT_EQ(g.NumGlyphs(), 5);
    g.SetNumGlyphs(0);
    EXPECT_EQ(g.NumGlyphs(), 5);
}

TEST(ButtonGlyph, DisabledOneCellIsEmbossedAndTwoCellsUseTheSecond) {
    TKitButtonGlyph one;
    one.SetGlyph(Strip(16, 16, {Qt::red}));
    QImage up = one.StateImage(bdsUp), dis = one.StateImage(bdsDisabled);
    EXPECT_EQ(up.pixelColor(8, 8), QColor(Qt::red));
    // The strip's bottom-left pixel is the white border, and that colour becomes transparent.
    EXPECT_EQ(qAlpha(up.pixel(0, 15)), 0);  // the bottom-left colour is see-through
    EXPECT_EQ(dis.pixelColor(8, 8), ToQColor(clBtnShadow));
    // The disabled image of a single cell is embossed. The red square covers 2 to 13, so (14, 14)
    // lies one pixel past its lower-right corner and shows the highlight colour.
    EXPECT_EQ(dis.pixelColor(14, 14), ToQColor(clBtnHighlight));  // highlight one pixel lower right

    TKitButtonGlyph two;
    two.SetGlyph(Strip(32, 16, {Qt::red, Qt::blue}));
    // With two cells, the disabled state draws the second (blue) cell.
    EXPECT_EQ(two.StateImage(bdsDisabled).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(two.StateImage(bdsDown).pixelColor(8, 8), QColor(Qt::red));  // fewer than 3 cells: up
}

TEST(ButtonGlyph, InactiveImageIsGreyed) {
    TKitButtonGlyph g;
    g.SetGlyph(Strip(16, 16, {QColor(200, 40, 10)}));
    QColor c = g.StateImage(bdsInactive).pixelColor(8, 8);
    // The weights 77, 150 and 29 add up to 256. For (200, 40, 10): 15400 + 6000 + 290 = 21690, and
    // 21690 >> 8 = 84.
    int grey = (200 * 77 + 40 * 150 + 10 * 29) >> 8;
    EXPECT_EQ(c, QColor(grey, grey, grey));
}

TEST(ButtonGlyph, TooWideCaptionIsShortenedUnlessWrapped) {
    TKitButtonGlyph g;
    QFont f("Liberation Sans", 9);
    // In a 40-pixel-wide rect the caption does not fit on one line, so the layout's text ends in
    // "...".
    auto l = g.CalcLayout(QRect(0, 0, 40, 23), -1, nullptr, false, 1, -1, blGlyphTop, "A very long caption", f);
    ASSERT_GE(l.Text.size(), 3u);
    EXPECT_EQ(l.Text.substr(l.Text.size() - 3), "...");
    g.SetWordWrap(true);
    // With word wrap on, the layout keeps the whole caption.
    l = g.CalcLayout(QRect(0, 0, 40, 23), -1, nullptr, false, 1, -1, blGlyphTop, "A very long caption", f);
    EXPECT_EQ(l.Text, "A very long caption");
}

TEST(SpeedButton, ReleaseOnTheBottomEdgeClicksAndOnTheRightEdgeDoesNot) {
    QWidget parent;
    TKitSpeedButton b(&parent);
    b.resize(25, 25);
    int clicks = 0;
    b.OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.State(), bdsDown);
    // The button is 25 pixels square, so y = 25 is one row below its last row (24). That release
    // must still click and bring the button up, while x = 25 on the right must not.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 25));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.State(), bdsUp);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(25, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(SpeedButton, GroupWithoutAllowAllUpKeepsOneButtonDown) {
    QWidget parent;
    TKitSpeedButton a(&parent), b(&parent);
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a.Down());
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    // In a group without AllowAllUp, a second click on the down button does not release it.
    EXPECT_TRUE(b.Down());  // pressing the down one again keeps it down
    b.SetDown(false);
    // SetDown(false) is refused because it would leave group 1 with no button down.
    EXPECT_TRUE(b.Down());
}

TEST(SpeedButton, GroupWithAllowAllUpLetsTheLastButtonComeUp) {
    QWidget parent;
    TKitSpeedButton a(&parent), b(&parent);
    a.SetGroupIndex(2);
    b.SetGroupIndex(2);
    // AllowAllUp set on b is expected to reach a as well, since both share group index 2.
    b.SetAllowAllUp(true);  // broadcast: the group shares it
    EXPECT_TRUE(a.AllowAllUp());
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a.Down());
    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(a.Down());
    EXPECT_FALSE(b.Down());
}

TEST(SpeedButton, UngroupedButtonCannotStayDown) {
    TKitSpeedButton b;
    // This button has no group index set, and the down state it is given is not kept.
    b.SetDown(true);
    EXPECT_FALSE(b.Down());
}

TEST(SpeedButton, DisabledButtonIgnoresTheMouseAndPaintsDisabled) {
    QWidget parent;
    TKitSpeedButton b(&parent);
    b.SetGlyph(Strip(16, 16, {Qt::red}));
    int clicks = 0;
    b.OnClick = [&](TObject*) { ++clicks; };
    b.setEnabled(false);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    // Grabbing paints the button, and the state is read after that paint.
    QImage shot = b.grab().toImage();
    EXPECT_EQ(b.State(), bdsDisabled);
    EXPECT_FALSE(shot.isNull());
}
