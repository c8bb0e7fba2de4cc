// Shaped hints: the layout of each shape with shadow and tail, placement near the screen's
// edges without covering the cursor, and the real window shown for a tool-tip event.

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QPushButton>

#include "widgets/KitHints.h"

using namespace KitHints;

TEST(KitHints, LayoutOfEachShapeShadowAndTail) {
    const QSize text(100, 30);
    THintLayout plain = CalcHintLayout(text, {hsRectangle, 0, false, haLeft});
    EXPECT_EQ(plain.Window, QSize(108, 34));
    EXPECT_EQ(plain.Shape, QRect(0, 0, 108, 34));
    EXPECT_EQ(plain.Text, QRect(1, 1, 106, 32));

    THintLayout shadow = CalcHintLayout(text, {hsRectangle, 3, false, haCenter});
    EXPECT_EQ(shadow.Window, QSize(111, 37));
    EXPECT_EQ(shadow.Text.left(), 0);

    // Corner factor max(6, 34 / 4) = 8: the rounded shape grows by 2 on every side.
    THintLayout round = CalcHintLayout(text, {hsRoundRect, 0, false, haRight});
    EXPECT_EQ(round.Window, QSize(112, 38));
    EXPECT_EQ(round.Text, QRect(-1, 3, 106, 32));

    // Ellipse: b = 17, d = 6, B = 23; a = 54 grows to round(sqrt(54² 23² / (23² - 17²))) = 80.
    THintLayout ellipse = CalcHintLayout(text, {hsEllipse, 0, false, haLeft});
    EXPECT_EQ(ellipse.Window, QSize(108 + 2 * 26, 34 + 12));
    EXPECT_EQ(ellipse.Text.topLeft(), QPoint(27, 7));

    THintLayout tail = CalcHintLayout(text, {hsRectangle, 2, true, haLeft});
    EXPECT_EQ(tail.TailHeight, 16);
    EXPECT_EQ(tail.TailWidth, 8);
    EXPECT_EQ(tail.Window, QSize(108 + 2 + 8, 34 + 2 + 16));
    EXPECT_EQ(CalcHintLayout(QSize(10, 10), {hsRectangle, 0, true, haLeft}).TailHeight, 14);
}

TEST(KitHints, PlacementKeepsTheHintOnTheScreenAndOffTheCursor) {
    const QRect screen(0, 0, 800, 600);
    struct Case {
        QPoint requested, cursor;
        bool tail;
        QPoint expected;
        THintPos pos;
    } cases[] = {
        {{100, 120}, {100, 100}, false, {100, 120}, hpBelowRight},
        {{780, 590}, {790, 580}, false, {692, 544}, hpAboveRight},  // bottom-right corner: up and left
        {{780, 120}, {790, 100}, false, {692, 120}, hpBelowRight},  // right edge, cursor above
        {{100, 120}, {300, 200}, true, {301, 164}, hpAboveRight},   // tail: above right of the cursor
        {{100, 5}, {300, 10}, true, {301, 5}, hpBelowRight},        // no room above
    };
    for (const Case& c : cases) {
        QPoint at = HintOrigin(QSize(108, 34), c.requested, c.cursor, screen, c.tail);
        EXPECT_EQ(at, c.expected) << c.requested.x() << "," << c.requested.y();
        EXPECT_FALSE(QRect(at, QSize(108, 34)).contains(c.cursor));
        EXPECT_EQ(HintPosition(QRect(at, QSize(108, 34)), c.cursor), c.pos);
    }
}

TEST(KitHints, AToolTipEventShowsTheShapedWindow) {
    InstallShapedHints(hsRectangle, 3, false, haCenter);
    QPushButton button("Play");
    button.setToolTip("Plays the animation");
    button.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &help);
    TKitHintWindow* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<TKitHintWindow*>(w); h && h->isVisible()) shown = h;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Text(), "Plays the animation");
    QSize text = shown->MeasureText("Plays the animation", 10000);
    EXPECT_EQ(shown->size(), QSize(text.width() + 8 + 3, text.height() + 4 + 3));
    EXPECT_FALSE(shown->grab().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(shown->isVisible());
    RemoveShapedHints();
}
