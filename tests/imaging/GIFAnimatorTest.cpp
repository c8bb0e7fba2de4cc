// The animator control: the frame index setter, playing with and without Loop, one frame, and
// setters while an asynchronous animation plays.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "imaging/ui/GIFAnimator.h"
#include "widgets/KitTimer.h"

using namespace giflist;

namespace {

// Builds n frames of 3 x 2, cycling red, lime, blue and white, each with the same delay, and
// starts at frame 0.
TGIFImage Frames(int n, uint32_t delay = 0) {
    TGIFImage img;
    const TColor colours[] = {clRed, clLime, clBlue, clWhite};
    for (int i = 0; i < n; ++i) {
        TBitmap b(3, 2, pf24bit);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) b.SetPixel(x, y, colours[i % 4]);
        img.Frames(img.AddFrame(b)).SetAnimateInterval(delay);
    }
    img.SetFrameIndex(0);
    return img;
}

}  // namespace

TEST(GIFAnimator, FrameIndexSetterIgnoresTheSameAndOutsideValues) {
    TKitGIFAnimator a;
    int changed = 0;
    a.OnFrameChanged = [&](TObject*) { ++changed; };
    a.SetImage(Frames(3, 300));
    EXPECT_EQ(a.FrameIndex(), 0);
    // The control's width matches the image's 3-pixel screen.
    EXPECT_EQ(a.width(), 3) << "the size follows the screen";
    a.SetFrameIndex(0);
    // Index 0 is the current frame, and 3 and -1 are outside the three frames, so none of the
    // three calls raises OnFrameChanged.
    a.SetFrameIndex(3);
    a.SetFrameIndex(-1);
    EXPECT_EQ(changed, 0);
    a.SetFrameIndex(2);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(a.FrameIndex(), 2);
    // The timer takes the current frame's delay of 300.
    EXPECT_EQ(a.Timer().Interval(), 300u);
    TColor t;
    // Frame 2 is the third colour, blue.
    EXPECT_EQ(a.ComposedFrame(t).Pixel(0, 0), clBlue);
}

TEST(GIFAnimator, WithoutLoopItStopsOnWrappingAfterShowingFrameZero) {
    TKitGIFAnimator a;
    a.show();
    a.SetImage(Frames(3, 20));
    a.SetLoop(false);
    std::vector<int> shown;
    int stops = 0;
    a.OnFrameChanged = [&](TObject*) { shown.push_back(a.FrameIndex()); };
    a.OnStop = [&](TObject*) { ++stops; };
    // The frames ask for 20, but the delay is raised to the 50 minimum.
    EXPECT_EQ(a.Delay(), 50u);
    a.SetAnimate(true);
    EXPECT_TRUE(a.Animate());
    // Playing stops on its own once it wraps; the wait gives up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.Animate(); }, 5000));
    // Without Loop, frame 0 is still shown once after wrapping before the animation stops, and
    // OnStop fires once.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(a.FrameIndex(), 0);
}

TEST(GIFAnimator, OneFrameNeverAdvances) {
    TKitGIFAnimator a;
    a.show();
    a.SetImage(Frames(1, 50));
    int changed = 0;
    a.OnFrameChanged = [&](TObject*) { ++changed; };
    // A 10 ms timer gives many ticks within the 150 ms wait; none of them may change the only
    // frame.
    a.Timer().SetInterval(10);
    a.SetAnimate(true);
    QTest::qWait(150);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(a.FrameIndex(), 0);
    a.SetAnimate(false);
}

TEST(GIFAnimator, SettersWhileAnAsynchronousAnimationPlaysNeverHang) {
    TKitGIFAnimator a;
    a.show();
    a.SetImage(Frames(4, 50));
    a.SetAsyncDrawing(true);
    // The counter is atomic so that the count is read correctly whichever thread raises the event.
    std::atomic<int> changed{0};
    a.OnFrameChanged = [&](TObject*) { ++changed; };
    a.SetAnimate(true);
    const TGIFImage other = Frames(3, 50);
    QElapsedTimer clock;
    clock.start();
    // Runs for 600 ms of wall time, mixing every setter with repaints while the animation plays.
    for (int i = 0; clock.elapsed() < 600; ++i) {
        a.SetCenter(i % 2);
        a.SetStretch(i % 3 == 0);
        a.SetTransparent(i % 5 != 0);
        // On the 3-frame image, index 3 is outside the frames and is ignored.
        a.SetFrameIndex(i % 4);
        // Every 50th pass swaps the image: a new 4-frame image at 0, 100, ..., and the 3-frame one
        // at 50, 150, ....
        if (i % 50 == 0) a.SetImage(i % 100 ? other : Frames(4, 50));
        a.repaint();
        // Processing events lets the timer and paint events run between the setters.
        QCoreApplication::processEvents();
    }
    // Stopping must take effect at once, even with asynchronous drawing.
    a.SetAnimate(false);
    EXPECT_FALSE(a.Animate());
    QCoreApplication::processEvents();
    EXPECT_GT(changed.load(), 0);
}
