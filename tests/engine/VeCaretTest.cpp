// The caret pair: shapes, geometry in the cell, insert mode and the blink time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "engine/editor/VeCaret.h"

TEST(CaretFontTest, ShapesSetTheirAlignmentAndSize) {
    TVeCaret c;
    EXPECT_EQ(c.Shape(), csVertLine);
    EXPECT_EQ(c.CaretWidth(), 2);
    c.SetCaretHeight(0);  // ignored
    EXPECT_EQ(c.CaretHeight(), 10);
    c.SetShape(csHorzLine);
    EXPECT_EQ(c.Align(), caBottom);
    EXPECT_EQ(c.CaretHeight(), 2);
    c.SetShape(csBitmap);
    c.SetBitmap(QImage(5, 7, QImage::Format_RGB32));
    EXPECT_EQ(c.CaretWidth(), 5);
    EXPECT_EQ(c.CaretHeight(), 7);
}

TEST(CaretFontTest, GeometryFollowsShapeAndAlignInTheCell) {
    struct Row {
        TVeCaretShape shape;
        TVeCaretAlign align;
        int w, h, ox, oy;
    };
    // The cell is 8 by 15. A half block is 15/2 = 7 high at offset 8 to reach the bottom, and the
    // horizontal line sits at 15-2 = 13. A centred 3 by 4 caret gets (8-3)/2 = 2 and (15-4)/2 = 5.
    // Right-aligned it gets 8-3 = 5, and top-aligned keeps x centred.
    const Row rows[] = {
        {csBlock, caLeft, 8, 15, 0, 0},
        {csHalfBlock, caBottom, 8, 7, 0, 8},
        {csVertLine, caLeft, 2, 15, 0, 0},
        {csHorzLine, caBottom, 8, 2, 0, 13},
        {csCustom, caCenter, 3, 4, 2, 5},
        {csCustom, caRight, 3, 4, 5, 5},
        {csCustom, caTop, 3, 4, 2, 0},
    };
    QWidget w;
    for (const Row& r : rows) {
        TVeCaretPair pair(&w);
        auto c = std::make_shared<TVeCaret>(r.shape);
        if (r.shape == csCustom) {
            c->SetCaretWidth(3);
            c->SetCaretHeight(4);
        }
        c->SetAlign(r.align);
        pair.SetCaretIns(c);
        pair.SetCellWidth(8);
        pair.SetCellHeight(15);
        EXPECT_EQ(pair.Width(), r.w);
        EXPECT_EQ(pair.Height(), r.h);
        EXPECT_EQ(pair.OffsetX(), r.ox) << r.shape << " " << r.align;
        EXPECT_EQ(pair.OffsetY(), r.oy) << r.shape << " " << r.align;
    }
}

TEST(CaretFontTest, InsertModeSwitchesFromABarToABlock) {
    QWidget w;
    TVeCaretPair pair(&w);
    pair.SetCellWidth(9);
    pair.SetCellHeight(16);
    EXPECT_EQ(pair.Width(), 2);
    EXPECT_EQ(pair.Height(), 16);
    // Leaving insert mode switches to the overwrite caret, a block the size of the cell.
    pair.SetInsertMode(false);
    EXPECT_EQ(pair.Width(), 9);
    EXPECT_EQ(pair.Height(), 16);
    // a change of the shape in use takes effect at once
    pair.CaretOvr()->SetShape(csHalfBlock);
    EXPECT_EQ(pair.Height(), 8);
}

TEST(CaretFontTest, BlinkTimeIsSetWhileLinkedAndRestoredAfter) {
    QWidget w;
    const int before = QApplication::cursorFlashTime();
    TVeCaretPair pair(&w);
    pair.CaretIns()->SetBlinkTime(300);
    pair.SetLinked(true);
    EXPECT_TRUE(pair.Linked());
    // The linked blink time is twice the caret's 300, and unlinking puts back the application
    // value seen before.
    EXPECT_EQ(QApplication::cursorFlashTime(), 600);
    pair.SetLinked(false);
    EXPECT_EQ(QApplication::cursorFlashTime(), before);
    // A caret without a widget cannot be linked and stays unlinked.
    TVeSingleCaret orphan(nullptr);
    orphan.SetLinked(true);
    EXPECT_FALSE(orphan.Linked());
}
