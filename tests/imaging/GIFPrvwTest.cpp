// The preview window: frame stepping with and without Loop, the buttons' enabling, and a play
// through the real dialog.

#include "imaging/ui/GIFPrvw.h"

#include <gtest/gtest.h>

#include <QTest>

#include "TestUtil.h"
#include "imaging/ui/GIFAnimator.h"
#include "platform/Dialogs.h"
#include "ui_PreviewForm.h"
#include "widgets/KitSlider.h"
#include "widgets/SpeedBar.h"

using namespace giflist;

namespace {
// Each frame gets an interval of 60, and the image is left on its last frame, so the test can see
// the preview reset to 0.
TGIFImage Frames(int n, int w = 3, int h = 2) {
    TGIFImage img;
    for (int i = 0; i < n; ++i) {
        TBitmap b(w, h, pf24bit);
        img.Frames(img.AddFrame(b)).SetAnimateInterval(60);
    }
    img.SetFrameIndex(n - 1);
    return img;
}
}  // namespace

TEST(PreviewForm, SteppingWrapsOnlyWhenLooping) {
    TPreviewForm f;
    f.SetImage(Frames(3));
    TKitGIFAnimator& a = f.Animator();
    EXPECT_EQ(a.FrameIndex(), 0) << "a preview starts at frame 0";
    // The slider runs from 0 to the last index, which is 2 for three frames, and Rewind is off at
    // the first frame.
    EXPECT_EQ(f.Controls().Slider->MaxValue(), 2);
    EXPECT_FALSE(f.Button("RewindBtn")->Enabled());
    // Loop is on at the start, so Back from frame 0 wraps to 2, shown one-based as 3.
    f.BackBtnClick();
    EXPECT_EQ(a.FrameIndex(), 2) << "looping: back from 0 wraps";
    EXPECT_EQ(f.Controls().FrameNo->text(), "3");
    EXPECT_EQ(f.Controls().Slider->Value(), 2);
    EXPECT_FALSE(f.Button("ForwardBtn")->Enabled());
    f.NextBtnClick();
    EXPECT_EQ(a.FrameIndex(), 0);
    // Without looping, Back stays at 0; the Back button is disabled only after UpdateButtons
    // refreshes the states.
    a.SetLoop(false);
    f.BackBtnClick();
    EXPECT_EQ(a.FrameIndex(), 0);
    f.UpdateButtons();
    EXPECT_FALSE(f.Button("BackBtn")->Enabled());
    // Forward, then Next, ends on frame 2, because Next no longer wraps past the last frame.
    f.ForwardBtnClick();
    f.NextBtnClick();
    EXPECT_EQ(a.FrameIndex(), 2);
    f.Controls().Slider->SetValue(1);
    EXPECT_EQ(a.FrameIndex(), 1) << "the slider moves the animator";
    // While not animating, Play is on and Stop is off.
    EXPECT_TRUE(f.Button("PlayBtn")->Enabled());
    EXPECT_FALSE(f.Button("StopBtn")->Enabled());
}

TEST(PreviewForm, OneFrameDisablesTheBarAndTheSlider) {
    TPreviewForm f;
    f.SetImage(Frames(1, 400, 30));
    f.UpdateButtons();
    EXPECT_FALSE(f.Controls().SpeedBar->isEnabled());
    EXPECT_FALSE(f.Controls().Slider->isEnabled());
    // A single frame still leaves the slider's maximum at 1.
    EXPECT_EQ(f.Controls().Slider->MaxValue(), 1);
    EXPECT_FALSE(f.Button("PlayBtn")->Enabled());
    // The form must hold the 400 x 30 frame along with its margins.
    EXPECT_GE(f.width(), 404) << "room for the screen";
    EXPECT_GE(f.height(), 74);
}

// The real window plays at once; Esc stops, a second Esc closes it.
TEST(PreviewForm, TheRealWindowPlaysAndClosesWithEsc) {
    TRealDialogs real;
    int seen = -1;
    bool stopped = false;
    WhenModal([&](QWidget* d) {
        auto* a = d->findChild<TKitGIFAnimator*>("Animator");
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->Animate());
        // Waits up to three seconds for playback to move past frame 0. The first Esc stops play
        // but keeps the window open, and the second closes it so ShowGIFPreview returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return a->FrameIndex() > 0; }, 3000));
        seen = a->FrameIndex();
        QTest::keyClick(d, Qt::Key_Escape);
        stopped = !a->Animate() && d->isVisible();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ShowGIFPreview(nullptr, Frames(3));
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(stopped);
}
