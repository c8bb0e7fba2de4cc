// The ruler: grip positions and their ranges, clicks with and without grips, labels, and the
// divisors that must stay above 0.

#include "imaging/ui/RulerBox.h"

#include <gtest/gtest.h>

#include <QTest>

TEST(RulerBox, GripPositionsClampToTheirRangeAndAlwaysTell) {
    // Grip positions are in ruler units. A position outside the view range is clamped, and every
    // accepted change calls OnRulerPosChange with the grip's index.
    TRulerBox r;
    r.resize(100, 40);
    std::vector<int> told;
    r.OnRulerPosChange = [&](TObject*, int g) { told.push_back(g); };
    r.SetGripsCount(2);
    r.SetGripsPos(0, 500);
    EXPECT_EQ(r.GripsPos(0), 500) << "ViewMin = ViewMax: no clamp";
    r.SetViewMax(255);
    r.SetGripsPos(1, 300);
    EXPECT_EQ(r.GripsPos(1), 255);
    // Index 5 is past the two grips, so the call is ignored and sends no notification. That is why
    // only 0 and 1 were told.
    r.SetGripsPos(5, 1);   // past the end: ignored
    EXPECT_EQ(r.GripsPos(5), 0);
    EXPECT_EQ(told, (std::vector<int>{0, 1}));
    r.SetViewPos(-10);
    EXPECT_EQ(r.ViewPos(), 0) << "the view is clamped once a range is set";
}

TEST(RulerBox, ClicksFindTheGripOnTopOrReportTheUnitPosition) {
    TRulerBox r;
    r.resize(300, 40);
    // At 2 dots per unit, position 50 lies at pixel 100, so both grips sit under the point (100,
    // 36).
    r.SetDotPerUnit(2);
    std::vector<double> clicks;
    std::vector<int> gripClicks;
    r.OnRulerClick = [&](TObject*, double ps) { clicks.push_back(ps); };
    r.OnRulerGripClick = [&](TObject*, int g) { gripClicks.push_back(g); };
    r.SetGripsCount(2);
    r.SetGripsPos(0, 50);
    r.SetGripsPos(1, 50);
    const QPoint onGrip(100, 36);
    EXPECT_EQ(r.GripAt(onGrip), 1) << "the later grip lies on top";
    QTest::mouseClick(&r, Qt::LeftButton, {}, onGrip);
    EXPECT_EQ(gripClicks, (std::vector<int>{1}));
    // Pixel 10 at 2 dots per unit reads as 5 units.
    QTest::mouseClick(&r, Qt::LeftButton, {}, QPoint(10, 36));
    EXPECT_EQ(clicks, (std::vector<double>{5.0}));
    // With no grips left, the click on the old grip spot becomes the second ruler click.
    r.SetGripsCount(0);
    QTest::mouseClick(&r, Qt::LeftButton, {}, onGrip);
    EXPECT_EQ(clicks.size(), 2u) << "without grips every click is a ruler click";
    EXPECT_EQ(gripClicks.size(), 1u);
}

TEST(RulerBox, DraggingMovesTheGripAndScrollsPastTheEnd) {
    TRulerBox r;
    r.resize(100, 40);
    r.SetViewMax(255);
    r.SetGripsPos(0, 10);
    // With no scale set, one unit is one pixel here. The press at pixel 10 takes grip 0, and the
    // move to 40 carries it to 40.
    QTest::mousePress(&r, Qt::LeftButton, {}, QPoint(10, 36));
    QTest::mouseMove(&r, QPoint(40, 36));
    EXPECT_EQ(r.GripsPos(0), 40);
    r.ScrollStep(120);   // 21 pixels beyond the right end
    // The scroll moves the view by 21 and keeps the dragged grip under the mouse, so the grip goes
    // from 40 to 40 + 21 = 61.
    EXPECT_EQ(r.ViewPos(), 21);
    EXPECT_EQ(r.GripsPos(0), 61);
    QTest::mouseRelease(&r, Qt::LeftButton, {}, QPoint(40, 36));
    EXPECT_EQ(r.DraggedGrip(), -1);
}

TEST(RulerBox, LabelTexts) {
    TRulerBox r;
    EXPECT_EQ(r.LabelText(32), "32");
    EXPECT_EQ(r.LabelText(1.5), "1.5");
    r.SetHexLabels(true);
    EXPECT_EQ(r.LabelText(255), "FF");
    // In hex mode the fraction is dropped and the sign kept: 26 is 0x1A.
    EXPECT_EQ(r.LabelText(-26.7), "-1A");
    EXPECT_EQ(r.LabelText(0), "0");
}

// Divisors that are 0: no endless tick loop, no division, DotPerUnit kept.
TEST(RulerBox, ZeroDivisorsDrawAndClickSafely) {
    TRulerBox r;
    r.resize(200, 40);
    r.SetFrequency(0);
    r.SetLabelFreq(-4);
    r.SetDotPerUnit(0);
    r.UpdateRuler();
    std::vector<double> clicks;
    r.OnRulerClick = [&](TObject*, double ps) { clicks.push_back(ps); };
    // With 0 dots per unit there is no division, and a click anywhere reports 0.
    QTest::mouseClick(&r, Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_EQ(clicks, (std::vector<double>{0.0}));
    r.SetDotPerUnit(1e-300);
    r.SetFrequency(1);
    // 1e-300 dots per unit with a tick every unit would give countless ticks, but drawing stays
    // bounded.
    r.UpdateRuler();   // at most one tick per pixel
    TRulerBox fit;
    fit.resize(100, 20);
    fit.SetDotPerUnit(3);
    fit.SetFitInView(true);   // ViewMin = ViewMax
    EXPECT_EQ(fit.DotPerUnit(), 3);
    fit.SetViewMax(50);
    // With the view range 0 to 50 on 100 pixels, fitting gives 100 / 50 = 2 dots per unit.
    EXPECT_EQ(fit.DotPerUnit(), 2);
    fit.resize(0, 20);
    fit.UpdateRuler();
    EXPECT_EQ(fit.DotPerUnit(), 2) << "a ruler of no length keeps its scale";
}
