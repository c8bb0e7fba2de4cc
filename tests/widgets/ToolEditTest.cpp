// The edit with a button: host geometry and the ellipsis glyph (tables), popup placement, and
// the DirectInput, ReadOnly and ClickKey rules through real key and mouse events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QtTest/QTest>

#include "widgets/ToolEdit.h"

TEST(ComboEdit, HostBoundsEllipsisAndPopupGeometry) {
    // The three flag combinations fix the host's rectangle inside a 121x21 edit with a 17-wide
    // button.
    EXPECT_EQ(ToolEdit::ButtonHostBounds(121, 21, 17, true, true), QRect(100, 0, 17, 17));
    EXPECT_EQ(ToolEdit::ButtonHostBounds(121, 21, 17, true, false), QRect(104, 0, 17, 21));
    EXPECT_EQ(ToolEdit::ButtonHostBounds(121, 21, 17, false, true), QRect(102, 2, 17, 17));

    struct Glyph {
        int buttonWidth, width;
        std::array<int, 3> dots;
    } glyphs[] = {{17, 11, {0, 4, 8}}, {21, 15, {1, 6, 11}}, {12, 6, {-1, 2, 5}}, {3, 1, {-3, 0, 3}}};
    for (const Glyph& g : glyphs) {
        QImage img = ToolEdit::EllipsisGlyph(g.buttonWidth);
        EXPECT_EQ(img.size(), QSize(g.width, 4)) << g.buttonWidth;
        EXPECT_EQ(ToolEdit::EllipsisDots(g.width), g.dots) << g.buttonWidth;
    }
    QImage seventeen = ToolEdit::EllipsisGlyph(17);
    // For width 17 the dots start at 0, 4 and 8 and are two pixels wide, so only those columns are
    // black on row 1.
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(qGray(seventeen.pixel(x, 1)) == 0, x == 0 || x == 1 || x == 4 || x == 5 || x == 8 || x == 9) << x;

    const QRect screen(0, 0, 800, 600);
    // The popup opens below the edit (100 + 21 = 121) when it fits on screen, and above it (500 -
    // 150 = 350) when the bottom would pass 600.
    EXPECT_EQ(ToolEdit::PopupOrigin(QRect(100, 100, 120, 21), QSize(200, 150), screen, 0), QPoint(20, 121));
    EXPECT_EQ(ToolEdit::PopupOrigin(QRect(50, 500, 120, 21), QSize(200, 150), screen, 0), QPoint(50, 350));
    EXPECT_EQ(ToolEdit::PopupOrigin(QRect(700, 100, 80, 21), QSize(200, 150), screen, 1), QPoint(580, 121));
    EXPECT_EQ(ToolEdit::MinEditHeight(13), 18);
}

TEST(ComboEdit, WithoutDirectInputOnlyTheButtonAndAcceptedValuesChangeTheText) {
    TComboEdit edit;
    edit.SetGlyphKind(gkEllipsis);
    edit.SetButtonWidth(17);
    // With direct input off, typed keys, paste and cut (by shortcut or by method) all leave the
    // text as it was.
    edit.SetDirectInput(false);
    edit.SetText("#ff0000");
    edit.show();
    edit.setFocus();
    int clicks = 0;
    edit.OnButtonClick = [&](TObject*) { ++clicks; };
    QTest::keyClicks(&edit, "abc");
    QApplication::clipboard()->setText("pasted");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    edit.Paste();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    edit.Cut();
    EXPECT_EQ(edit.Text(), "#ff0000");
    QTest::mouseClick(edit.Button(), Qt::LeftButton, {}, QPoint(5, 5));
    // The button click and Alt+Down both reach OnButtonClick.
    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(edit.Glyph().size(), QSize(11, 4));
    // Turning direct input back on lets the same Paste call replace the text.
    edit.SetDirectInput(true);
    edit.Paste();
    EXPECT_EQ(edit.Text(), "pasted");
}

TEST(ComboEdit, ReadOnlyNoButtonAndNarrowButtonRules) {
    struct Case {
        bool readOnly;
        int buttonWidth;
        int clicks;
        bool hostShown;
    } cases[] = {{false, 21, 2, true}, {true, 21, 0, true}, {false, 0, 1, false}, {false, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.readOnly << " width " << c.buttonWidth);
        TComboEdit edit;
        edit.resize(120, 21);
        edit.SetReadOnly(c.readOnly);
        edit.SetButtonWidth(c.buttonWidth);
        edit.show();
        int clicks = 0;
        edit.OnButtonClick = [&](TObject*) { ++clicks; };
        edit.EditButtonClick();  // the button
        QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(edit.ButtonHost()->isVisible(), c.hostShown);
    }
}
