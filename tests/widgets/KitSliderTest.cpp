// The slider: value and offset arithmetic (tables), tick spacing, clamping with one OnChange,
// range and increment rules, tiny controls, keys, thumb dragging and click-and-hold paging.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "platform/SysUtils.h"
#include "widgets/KitSlider.h"

using namespace KitSlider;

namespace {
// A horizontal scale whose ruler starts at pixel 6; MinValue and MaxValue stay at their defaults,
// which the cases use as 0 and 100.
TSliderScale Horizontal(int travel, bool smooth = true, int inc = 10) {
    TSliderScale s;
    s.Start = 6;
    s.Travel = travel;
    s.Increment = inc;
    s.Smooth = smooth;
    return s;
}
}  // namespace

TEST(KitSlider, OffsetAndValueArithmetic) {
    struct Case {
        int travel;
        bool smooth, vertical;
        int value, offset;
    } cases[] = {
        {100, true, false, 0, 6},     {100, true, false, 100, 106}, {100, true, false, 37, 43},
        {200, true, false, 25, 56},   {100, false, false, 40, 46},
        // Vertical, inner 0..120, thumb 10 long: MinValue at the bottom.
        {98, true, true, 0, 104},     {98, true, true, 100, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "travel " << c.travel << " value " << c.value);
        TSliderScale s = Horizontal(c.travel, c.smooth);
        if (c.vertical) {
            s.Vertical = true;
            s.InnerTop = 0;
            s.InnerBottom = 120;
            s.ThumbLength = 10;
        }
        EXPECT_EQ(OffsetOfValue(s, c.value), c.offset);
        // ValueOfOffset undoes OffsetOfValue for every case.
        EXPECT_EQ(ValueOfOffset(s, c.offset), c.value);
    }
    // Without soSmooth an offset snaps to the nearest multiple of Increment above MinValue.
    TSliderScale snapped = Horizontal(100, false);
    snapped.MinValue = 3;
    snapped.MaxValue = 103;
    // Offset 44 reads as 47, nearer 43 than 53; offset 46 reads as 49, nearer 53.
    EXPECT_EQ(ValueOfOffset(snapped, 6 + 44), 43);
    EXPECT_EQ(ValueOfOffset(snapped, 6 + 46), 53);
    // Offsets outside the ruler give the range's ends.
    EXPECT_EQ(ValueOfOffset(Horizontal(100), -50), 0);
    EXPECT_EQ(ValueOfOffset(Horizontal(100), 500), 100);
}

TEST(KitSlider, NoTravelRangeOrIncrementNeverDividesByZero) {
    // With no travel every value sits at the ruler's start, every offset reads as MinValue, and
    // ticks are still produced.
    for (int travel : {0, -7}) {
        TSliderScale s = Horizontal(travel);
        EXPECT_EQ(OffsetOfValue(s, 50), 6);
        EXPECT_EQ(ValueOfOffset(s, 30), 0);
        EXPECT_FALSE(TickValues(0, 100, 10, travel).empty());
    }
    TSliderScale empty = Horizontal(100);
    empty.MaxValue = 0;  // range 0 as a stored form could give it
    EXPECT_EQ(OffsetOfValue(empty, 0), 6);
    EXPECT_EQ(TickValues(0, 100, 0, 100).size(), 26u);  // increment 0 counts as 1, spaced 4 px
    // An increment of 0 steps by 1, so 5 moves to 6.
    EXPECT_EQ(StepValue(5, 0, 0, 10, 1), 6);
}

TEST(KitSlider, StepsAndTicks) {
    struct Step {
        int value, inc, dir, expected;
    } steps[] = {{0, 10, 1, 10}, {14, 10, 1, 20}, {15, 10, -1, 10}, {25, 10, 1, 30}, {95, 10, 1, 100}, {3, 10, -1, 0}};
    for (const Step& s : steps) EXPECT_EQ(StepValue(s.value, s.inc, 0, 100, s.dir), s.expected) << s.value;
    EXPECT_EQ(TickValues(0, 100, 10, 200), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // 30 px of travel: ticks every 20 (6 px apart), the last one at MaxValue.
    EXPECT_EQ(TickValues(0, 100, 10, 30), (std::vector<int>{0, 20, 40, 60, 80, 100}));
    // The last tick is MaxValue even off the grid: after 5 and 9 comes 12, not 13.
    EXPECT_EQ(TickValues(5, 12, 4, 100), (std::vector<int>{5, 9, 12}));
}

TEST(KitSlider, ValueClampsWithOneChangeAndRangeRules) {
    TKitSlider s;
    int changes = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    // 150 is clamped to 100 with one OnChange; setting 100 again raises nothing.
    s.SetValue(150);
    EXPECT_EQ(s.Value(), 100);
    EXPECT_EQ(changes, 1);
    s.SetValue(100);
    EXPECT_EQ(changes, 1);

    // A maximum below the increment shrinks the increment to the new range and clamps the value.
    s.SetMaxValue(5);
    EXPECT_EQ(s.Increment(), 5);
    EXPECT_EQ(s.Value(), 5);
    s.SetMaxValue(0);  // not above MinValue: ignored
    // A minimum above MaxValue is ignored as well.
    s.SetMinValue(9);
    EXPECT_EQ(s.MaxValue(), 5);
    EXPECT_EQ(s.MinValue(), 0);
    // Increments outside 1 to the range throw, and the increment stays unchanged.
    for (int bad : {0, -1, 6}) {
        try {
            s.SetIncrement(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Value must be between 1 and 5");
        }
    }
    EXPECT_EQ(s.Increment(), 5);
}

TEST(KitSlider, TinyAndVerticalControlsLayOutAndPaint) {
    for (QSize size : {QSize(0, 0), QSize(5, 5), QSize(20, 40), QSize(150, 40)}) {
        for (TSliderOrientation o : {soHorizontal, soVertical}) {
            TKitSlider s;
            s.SetOrientation(o);
            s.resize(size);
            s.SetValue(70);
            // Painting must work for sizes down to 0 by 0, and the value is kept whatever the
            // size.
            QImage img = s.grab().toImage();
            EXPECT_EQ(s.Value(), 70);
        }
    }
    TKitSlider v;
    v.SetOrientation(soVertical);
    // The default 150 by 40 size is turned for vertical.
    EXPECT_EQ(v.size(), QSize(40, 150));
    v.SetValue(0);
    int bottom = v.ThumbRect().top();
    v.SetValue(100);
    // Higher values move the vertical thumb up.
    EXPECT_LT(v.ThumbRect().top(), bottom);
}

TEST(KitSlider, KeysStepAndFireOnChanged) {
    struct Case {
        TSliderOrientation o;
        Qt::Key key;
        int expected;
    } cases[] = {{soHorizontal, Qt::Key_Right, 60}, {soHorizontal, Qt::Key_Left, 40}, {soHorizontal, Qt::Key_Up, 50},
                 {soVertical, Qt::Key_Up, 60},      {soVertical, Qt::Key_Down, 40},   {soVertical, Qt::Key_End, 100},
                 {soHorizontal, Qt::Key_Home, 0}};
    for (const Case& c : cases) {
        TKitSlider s;
        s.SetOrientation(c.o);
        s.SetValue(50);
        int changed = 0;
        s.OnChanged = [&](TObject*) { ++changed; };
        QTest::keyClick(&s, c.key);
        EXPECT_EQ(s.Value(), c.expected) << c.key;
        // OnChanged fires only when the key really moves the value.
        EXPECT_EQ(changed, c.expected == 50 ? 0 : 1) << c.key;
    }
}

TEST(KitSlider, DraggingTheThumbSnapsWithoutSmooth) {
    TKitSlider s;
    s.resize(212, 40);  // travel 212 - 12 - 11 = 189
    // The options leave out soSmooth, so a dragged value snaps to the increment.
    s.SetOptions(soShowPoints);
    int changes = 0, changed = 0;
    s.OnChange = [&](TObject*) { ++changes; };
    s.OnChanged = [&](TObject*) { ++changed; };
    s.show();
    QPoint grab = s.ThumbRect().center();
    QTest::mousePress(&s, Qt::LeftButton, {}, grab);
    EXPECT_TRUE(s.Sliding());
    QTest::mouseMove(&s, grab + QPoint(80, 0));
    // 80 pixels of the 189 travel is about 42, which snaps to 40.
    EXPECT_EQ(s.Value(), 40);
    // The thumb is drawn at the snapped value, not under the mouse.
    EXPECT_EQ(s.ThumbRect().left(), OffsetOfValue(s.Scale(), 40));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, grab + QPoint(80, 0));
    EXPECT_FALSE(s.Sliding());
    // The whole drag gives one OnChange and one OnChanged.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changed, 1);
}

TEST(KitSlider, HoldingTheMouseOnTheRulerPagesUntilTheThumbPassesIt) {
    TKitSlider s;
    s.show();
    int changed = 0;
    s.OnChanged = [&](TObject*) { ++changed; };
    // The mouse is held at the place of value 35: the paging timer's ticks are played here.
    QPoint at(OffsetOfValue(s.Scale(), 35) + 5, s.RulerRect().center().y());
    QTest::mousePress(&s, Qt::LeftButton, {}, at);
    EXPECT_TRUE(s.Paging());
    EXPECT_EQ(s.Value(), 10);  // the first step is immediate
    // Ticks are called directly instead of waiting for the timer.
    s.PagingTick();
    EXPECT_EQ(s.Value(), 20);
    s.PagingTick();
    s.PagingTick();
    EXPECT_EQ(s.Value(), 40);  // the thumb now covers the mouse
    s.PagingTick();
    EXPECT_EQ(s.Value(), 40);
    // OnChanged is held back until the mouse is released.
    EXPECT_EQ(changed, 0);
    QTest::mouseRelease(&s, Qt::LeftButton, {}, at);
    EXPECT_FALSE(s.Paging());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(TKitSlider::PagingDelay, 400);
}
