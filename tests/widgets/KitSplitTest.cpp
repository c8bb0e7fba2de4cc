// The splitter between a bottom-aligned viewer and the client area: drags, Escape, veto, clamps.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "widgets/KitSplit.h"

namespace {
// A 400 by 300 parent with the editor filling the client area, the 100-high viewer at the bottom
// and the splitter aligned bottom after it, so it lies just above the viewer.
struct Fixture {
    QWidget parent;
    QWidget* editor;
    QWidget* viewer;
    TKitSplitter* splitter;
    int changed = 0;
    Fixture() {
        parent.resize(400, 300);
        editor = new QWidget(&parent);
        viewer = new QWidget(&parent);
        viewer->resize(400, 100);
        splitter = new TKitSplitter(&parent);
        SetAlign(editor, alClient);
        SetAlign(viewer, alBottom);
        splitter->SetAlign(alBottom);
        splitter->OnPosChanged = [this](TObject*) { ++changed; };
        parent.show();
    }
    // Presses at the splitter's middle, moves by dy and releases there.
    void Drag(int dy, bool release = true) {
        // y 1 lies inside the 3-pixel-high splitter.
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(splitter, QPoint(10, 1 + dy));
        if (release) QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(10, 1 + dy));
    }
};
}  // namespace

TEST(Splitter, FindsTheAdjacentControlAndTakesTheSplitCursor) {
    Fixture f;
    EXPECT_EQ(f.splitter->height(), 3);
    // The splitter sits at 300 - 100 - 3 = 197, touching the viewer, which becomes its first
    // control.
    EXPECT_EQ(f.splitter->geometry(), QRect(0, 197, 400, 3));
    EXPECT_EQ(f.splitter->ControlFirst(), f.viewer);
    EXPECT_EQ(f.splitter->SplitterStyle(), 1);
    EXPECT_EQ(f.splitter->Cursor(), crVSplit);
    EXPECT_EQ(f.splitter->cursor().shape(), Qt::SplitVCursor);
}

TEST(Splitter, DraggingUpGrowsTheBottomControlOnRelease) {
    Fixture f;
    f.Drag(-50, false);
    EXPECT_TRUE(f.splitter->Sizing());
    EXPECT_EQ(f.viewer->height(), 100);  // nothing changes before the release
    QTest::mouseRelease(f.splitter, Qt::LeftButton, {}, QPoint(10, -49));
    // Moving up 50 makes the viewer 150, leaving 300 - 150 - 3 = 147 for the editor, with one
    // OnPosChanged.
    EXPECT_EQ(f.viewer->height(), 150);
    EXPECT_EQ(f.editor->height(), 147);
    EXPECT_EQ(f.changed, 1);
}

TEST(Splitter, EscapeCancelsWithoutChange) {
    Fixture f;
    f.Drag(-50, false);
    // Escape ends the sizing, so the later release changes nothing and raises no event.
    QTest::keyClick(f.splitter, Qt::Key_Escape);
    EXPECT_FALSE(f.splitter->Sizing());
    QTest::mouseRelease(f.splitter, Qt::LeftButton, {}, QPoint(10, -49));
    EXPECT_EQ(f.viewer->height(), 100);
    EXPECT_EQ(f.changed, 0);
}

TEST(Splitter, RefusedPositionsKeepTheStartSizes) {
    Fixture f;
    f.splitter->OnPosChanging = [](TObject*, int, int, bool& allow) { allow = false; };
    f.Drag(-50);
    EXPECT_EQ(f.viewer->height(), 100);
    // The refused position keeps the sizes, yet OnPosChanged is still raised once.
    EXPECT_EQ(f.changed, 1);
}

TEST(Splitter, DragsBeyondTheParentStopAtTheLimits) {
    struct Row {
        int dy;
        int height;
    };
    // Up: the line keeps 20 pixels from the top; down: the viewer keeps 20 pixels.
    for (Row r : {Row{-1000, 277}, Row{1000, 20}, Row{-30, 130}}) {
        Fixture f;
        f.Drag(r.dy);
        EXPECT_EQ(f.viewer->height(), r.height) << r.dy;
    }
}

TEST(Splitter, ZeroLimitsClampTheControlBelowTheParentSize) {
    Fixture f;
    f.splitter->SetTopLeftLimit(0);
    f.Drag(-1000);
    // With no top limit the viewer still stops at 294, 3 pixels short of the 297 the splitter's
    // height would leave.
    EXPECT_EQ(f.viewer->height(), 300 - 3 - 3);
}

TEST(Splitter, NoDropCursorBeyondTheLimit) {
    Fixture f;
    f.Drag(-1000, false);
    // Past a limit the drag is marked NoDrop and shows the forbidden cursor; the release ends the
    // drag.
    EXPECT_TRUE(f.splitter->NoDrop());
    EXPECT_EQ(f.splitter->cursor().shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(f.splitter, Qt::LeftButton, {}, QPoint(10, -999));
}

TEST(Splitter, AlignOtherThanTheFirstControlsGivesNoDrag) {
    Fixture f;
    // Aligned top, the splitter no longer lies against the viewer, so it has style 0, the default
    // cursor and no drag.
    f.splitter->SetAlign(alTop);
    EXPECT_EQ(f.splitter->SplitterStyle(), 0);
    EXPECT_EQ(f.splitter->Cursor(), crDefault);
    f.Drag(-50);
    EXPECT_FALSE(f.splitter->Sizing());
    EXPECT_EQ(f.viewer->height(), 100);
    EXPECT_EQ(f.changed, 0);
}

TEST(Splitter, AFormOrItselfIsNoControl) {
    Fixture f;
    QWidget form;
    // A top-level form and the splitter itself are refused as controls.
    f.splitter->SetControlSecond(&form);
    EXPECT_EQ(f.splitter->ControlSecond(), nullptr);
    f.splitter->SetControlSecond(f.splitter);
    EXPECT_EQ(f.splitter->ControlSecond(), nullptr);
    delete f.viewer;
    // Deleting the viewer clears the first control.
    EXPECT_EQ(f.splitter->ControlFirst(), nullptr);
}

TEST(AlignLayout, EdgesStackInSiblingOrderAndClientTakesTheRest) {
    QWidget parent;
    parent.resize(300, 200);
    auto* top1 = new QWidget(&parent);
    auto* top2 = new QWidget(&parent);
    auto* left = new QWidget(&parent);
    auto* client = new QWidget(&parent);
    top1->resize(10, 20);
    top2->resize(10, 30);
    left->resize(40, 10);
    SetAlign(client, alClient);
    SetAlign(top1, alTop);
    SetAlign(top2, alTop);
    SetAlign(left, alLeft);
    // Edge controls stack in sibling order: top1 takes 0 to 20 and top2 20 to 50; left fills the
    // 150 left below them, and the client takes the remaining 260 by 150.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 300, 30));
    EXPECT_EQ(left->geometry(), QRect(0, 50, 40, 150));
    EXPECT_EQ(client->geometry(), QRect(40, 50, 260, 150));
    top1->hide();
    // Hiding top1 reflows the rest, so top2 moves to the top.
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 300, 30));
    SetAlign(top1, alBottom);
    top1->show();
    // Realigned to the bottom and shown again, top1 takes the last 20 rows, from 180.
    EXPECT_EQ(top1->geometry(), QRect(0, 180, 300, 20));
    parent.resize(400, 250);
    // After a resize the layout is applied by calling AlignControls; the client becomes 360 by
    // 200, between the 30-high top2 and the 20-high top1 at the bottom.
    AlignControls(&parent);
    EXPECT_EQ(client->geometry(), QRect(40, 30, 360, 200));
}
