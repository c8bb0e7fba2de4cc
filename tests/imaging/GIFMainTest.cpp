// The animator window: thumbnail scrolling, the attribute editors, the save prompt, loading
// errors, and a saved animation read back by giflib.

#include "imaging/ui/GIFMain.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "GifPeer.h"
#include "TestUtil.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "widgets/Placemnt.h"
#include "ui_AnimatorForm.h"
#include "widgets/SbSetup.h"
#include "widgets/SpeedBar.h"

using namespace giflist;

namespace {

// Makes n frames of 4x3 pixels: column 0 is black, and the rest is red, lime, blue or white,
// chosen by i % 4. Frame 0 is selected.
TGIFImage Frames(int n) {
    TGIFImage img;
    const TColor colours[] = {clRed, clLime, clBlue, clWhite};
    for (int i = 0; i < n; ++i) {
        TBitmap b(4, 3, pf24bit);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) b.SetPixel(x, y, x == 0 ? clBlack : colours[i % 4]);
        img.AddFrame(b);
    }
    img.SetFrameIndex(0);
    return img;
}

// The window is held through a QPointer, so a window that deletes itself leaves the pointer null.
// TearDown then deletes nothing. Script records the dialogs that are shown and gives the answers
// the tests queue.
class AnimatorForm : public ::testing::Test {
protected:
    // A window holding n frames, not modified.
    TAnimatorForm& Start(int n) {
        Form = new TAnimatorForm;
        // The frames are assigned after the window is built, and the window starts unmodified.
        Form->Image().Assign(Frames(n));
        return *Form;
    }
    void TearDown() override { delete Form.data(); }
    TFreshConfig Cfg;
    TDialogScript Script;
    QPointer<TAnimatorForm> Form;
    TTempDir Dir;
};

}  // namespace

TEST_F(AnimatorForm, SelectingFrameNineOfTenScrollsTheThumbnailsToShowFramesSevenToTen) {
    TAnimatorForm& f = Start(10);
    EXPECT_EQ(f.TopIndex(), 0);
    // The scroll range runs from 0 to the frame count minus one.
    EXPECT_EQ(f.Controls().ImageScroll->maximum(), 9);
    f.SelectFrame(9);
    // Four thumbnail boxes are shown, so selecting the tenth frame (index 9) puts index 6 at the
    // top, and the boxes show frames 7 to 10 counted from one.
    EXPECT_EQ(f.TopIndex(), 6);
    EXPECT_EQ(f.Image().FrameIndex(), 9);
    EXPECT_EQ(f.Controls().ImageScroll->value(), 9);
    EXPECT_EQ(f.Controls().No1->text(), "7");
    EXPECT_EQ(f.Controls().No4->text(), "10");
    f.SelectFrame(2);
    EXPECT_EQ(f.TopIndex(), 2) << "a frame above the view becomes the top";
    f.SelectFrame(42);
    EXPECT_EQ(f.Image().FrameIndex(), 9) << "clamped to the last frame";
    // With two frames the last two boxes show nothing.
    f.Image().Assign(Frames(2));
    // Assigning fewer frames moves the view back to the top.
    EXPECT_EQ(f.TopIndex(), 0);
    EXPECT_TRUE(f.Controls().No2->isVisibleTo(&f));
    EXPECT_FALSE(f.Controls().No3->isVisibleTo(&f));
}

TEST_F(AnimatorForm, FrameAttributesAreWrittenAsEnteredAndShownBack) {
    TAnimatorForm& f = Start(3);
    Ui::AnimatorForm& c = f.Controls();
    TGIFFrame& frame = f.Image().Frames(0);
    c.DelayTime->setText("25");
    // The edit takes hundredths of a second: 25 is stored as 250 ms.
    EXPECT_EQ(frame.AnimateInterval(), 250u);
    c.DelayTime->setText("x");
    EXPECT_EQ(frame.AnimateInterval(), uint32_t(c.UpDown3->value()) * 10u) << "not a number: the up-down's position";
    f.Image().Frames(1).SetAnimateInterval(255);
    f.SelectFrame(1);
    // 255 ms is shown as 25, because the division by ten drops the rest.
    EXPECT_EQ(c.DelayTime->text(), "25");
    c.ImageLeft->setText("5");
    c.ImageTop->setText("2");
    EXPECT_EQ(f.Image().Frames(1).Origin(), (TPoint{5, 2}));
    // A 4-wide frame at x = 5 needs a screen 9 wide.
    EXPECT_EQ(c.ScreenW->text(), "Animation Width:  9") << "the screen grows with the origin";
    c.DisposalCombo->setCurrentIndex(2);
    EXPECT_EQ(f.Image().Frames(1).DisposalMethod(), 2);
    EXPECT_TRUE(f.Modified());

    f.Image().Frames(1).SetTransparentColor(clRed);
    f.SelectFrame(0);
    f.SelectFrame(1);
    EXPECT_TRUE(c.TransBox->isChecked());
    c.TransBox->setChecked(false);
    // Unchecking the box stores the colour 0x1FFFFFFF and disables the colour picker.
    EXPECT_EQ(f.Image().Frames(1).TransparentColor(), TColor(0x1FFFFFFF));
    EXPECT_FALSE(c.TransColor->isEnabled());
    c.TransBox->setChecked(true);
    EXPECT_EQ(f.Image().Frames(1).TransparentColor(), clNone) << "checking alone stores nothing";

    c.CheckBox1->setChecked(true);
    c.SpinEdit1->setValue(7);
    EXPECT_TRUE(f.Image().Looping);
    EXPECT_EQ(f.Image().RepeatCount(), 7);
    c.CheckBox1->setChecked(false);
    EXPECT_FALSE(f.Image().Looping);
    // Looping off sets the repeat count to 1 and disables the count editor.
    EXPECT_EQ(f.Image().RepeatCount(), 1);
    EXPECT_FALSE(c.SpinEdit1->isEnabled());
}

TEST_F(AnimatorForm, ButtonsFollowTheCurrentFrame) {
    TAnimatorForm& f = Start(3);
    // The window has no file name before a first save.
    EXPECT_FALSE(f.Button("SaveBtn")->Enabled()) << "no file name yet";
    EXPECT_TRUE(f.Button("SaveAsBtn")->Enabled());
    EXPECT_FALSE(f.Button("UpBtn")->Enabled());
    EXPECT_TRUE(f.Button("DownBtn")->Enabled());
    f.SelectFrame(2);
    EXPECT_TRUE(f.Button("UpBtn")->Enabled());
    EXPECT_FALSE(f.Button("DownBtn")->Enabled());
    f.UpBtnClick();
    EXPECT_EQ(f.Image().FrameIndex(), 1);
    EXPECT_EQ(f.Image().Frames(1).Bitmap().Pixel(1, 0), clBlue) << "the third frame moved up";
    f.DeleteBtnClick();
    EXPECT_EQ(f.Image().Count(), 2);
    f.NewBtnClick();
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Text, "Save changes to current animation?");
    EXPECT_EQ(Script.Shown[0].Buttons, unsigned(mbYesNoCancel));
    // With no queued answer, the prompt is answered as Cancel, so nothing changes.
    EXPECT_EQ(f.Image().Count(), 2) << "no answer is Cancel";
    Script.AnswerButton(mrNo);
    f.NewBtnClick();
    EXPECT_TRUE(f.Image().Empty());
    EXPECT_FALSE(f.Button("SaveAsBtn")->Enabled());
    EXPECT_FALSE(f.Button("GrayscaleBtn")->Enabled());
    EXPECT_FALSE(f.Controls().Pages->isTabVisible(1));
}

// The prompt's Cancel, and a Yes whose save does not happen, keep the animation and the window.
TEST_F(AnimatorForm, CancelOrAFailedSaveAtThePromptKeepsTheAnimation) {
    struct Case {
        const char* name;
        std::vector<TDialogAnswer> answers;
    };
    // The path is inside folders that do not exist, so the save to it fails.
    const std::string blocked = Dir.File("missing/sub/anim.gif");
    const std::vector<Case> cases = {
        {"Cancel", {TDialogAnswer::Button(mrCancel)}},
        {"Yes, then Save As cancelled", {TDialogAnswer::Button(mrYes), TDialogAnswer::Cancelled()}},
        {"Yes, then a save that fails", {TDialogAnswer::Button(mrYes), TDialogAnswer::Accepted(blocked), TDialogAnswer::Button(mrOk)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TAnimatorForm& f = Start(3);
        // Deleting a frame marks the animation modified, so each command must prompt.
        f.DeleteBtnClick();
        ASSERT_TRUE(f.Modified());
        for (const char* command : {"New", "Open", "close"}) {
            SCOPED_TRACE(command);
            for (const TDialogAnswer& a : k.answers) Script.Answer(a);
            if (command == std::string("New")) f.NewBtnClick();
            else if (command == std::string("Open")) f.OpenBtnClick();
            else EXPECT_FALSE(f.close());
            // Each command must use every queued answer.
            EXPECT_TRUE(Script.Answers.empty());
            EXPECT_EQ(f.Image().Count(), 2);
            EXPECT_TRUE(f.Modified());
            EXPECT_FALSE(Form.isNull());
        }
        // Each case gets a fresh window from Start; TearDown then finds the pointer null.
        delete Form.data();
    }
}

TEST_F(AnimatorForm, AFailedLoadLeavesAnEmptyAnimationWithoutAName) {
    TAnimatorForm& f = Start(3);
    // A valid header and a table flag, then text where the table should be, so the load fails.
    Dir.Write("bad.gif", "GIF89a\x04\x00\x03\x00\x80\x00\x00 truncated");
    f.LoadFile(Dir.File("bad.gif"));
    EXPECT_TRUE(f.Image().Empty());
    EXPECT_EQ(f.FileName(), "");
    EXPECT_EQ(f.windowTitle(), "GIF Animator");
    ASSERT_EQ(Script.Shown.size(), 1u);
    EXPECT_EQ(Script.Shown[0].Type, int(mtError));
    // After the error, the status line is back to its idle text.
    EXPECT_EQ(f.Controls().Status->text(), "Ready");
}

// What the window saves, giflib reads with the same frames, delays and disposal; the window
// reads it back the same.
TEST_F(AnimatorForm, ASavedAnimationPlaysTheSameInAnotherDecoder) {
    TAnimatorForm& f = Start(3);
    // In hundredths these are 10, 25 and 7. Disposals 1 to 3 are set to match, frame by frame.
    const uint32_t delays[] = {100, 250, 70};
    for (int i = 0; i < 3; ++i) {
        f.Image().Frames(i).SetAnimateInterval(delays[i]);
        f.Image().Frames(i).SetDisposalMethod(uint8_t(i + 1));
    }
    f.Controls().CheckBox1->setChecked(true);
    // A count of 0 with looping on is kept, and the file reads back as looping.
    f.Controls().SpinEdit1->setValue(0);
    const std::string file = Dir.File("anim.gif");
    Script.Answer(TDialogAnswer::Accepted(file));
    ASSERT_TRUE(f.SaveAsBtnClick());
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(f.FileName(), file);
    EXPECT_EQ(f.windowTitle(), "GIF Animator - anim.gif");
    EXPECT_TRUE(f.Button("SaveBtn")->Enabled());

    const std::string bytes = Dir.Read("anim.gif");
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    std::vector<TPeerFrame> peer;
    std::string error;
    ASSERT_TRUE(PeerDecode(bytes, peer, error)) << error;
    ASSERT_EQ(peer.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(peer[size_t(i)].DelayHundredths, int(delays[i] / 10));
        EXPECT_EQ(peer[size_t(i)].Disposal, i + 1);
        EXPECT_EQ(peer[size_t(i)].Width, 4);
        EXPECT_EQ(peer[size_t(i)].Height, 3);
        // Column 0 is black, the rest one colour: two indexes, the same in every row.
        const std::vector<uint8_t>& px = peer[size_t(i)].Pixels;
        EXPECT_NE(px[0], px[1]);
        EXPECT_EQ(px[1], px[11]);
        EXPECT_EQ(px[0], px[8]);
    }

    TAnimatorForm* again = new TAnimatorForm;
    again->LoadFile(file);
    EXPECT_EQ(again->Image().Count(), 3);
    EXPECT_TRUE(again->Image().Looping);
    EXPECT_TRUE(again->Controls().CheckBox1->isChecked());
    EXPECT_EQ(again->Image().Frames(1).AnimateInterval(), 250u);
    EXPECT_EQ(again->Image().Frames(2).DisposalMethod(), 3);
    EXPECT_EQ(again->Image().Frames(2).Bitmap().Pixel(2, 1), clBlue);
    EXPECT_EQ(again->FileName(), file);
    delete again;
}

TEST_F(AnimatorForm, SettingsAreKeptUnderGIFAnimator) {
    {
        TAnimatorForm& f = Start(1);
        f.show();
        f.Controls().ThumbnailsBox->setChecked(false);
        f.close();
        // Runs the pending deferred deletions, so a window that removes itself on close is gone
        // before the next window is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TAnimatorForm* f = new TAnimatorForm;
    f->show();
    EXPECT_FALSE(f->Controls().ThumbnailsBox->isChecked());
    TRegIniFile reg(f->Storage().IniFileName());
    // The checkbox state is stored as text under the GIFAnimator section.
    EXPECT_EQ(reg.ReadString("GIFAnimator", "ThumbnailsBox_Checked", ""), "False");
    delete f;
}

// The real prompt: Cancel on the message box keeps the window open and the animation whole.
TEST_F(AnimatorForm, TheRealSavePromptCancels) {
    TAnimatorForm& f = Start(2);
    f.DeleteBtnClick();
    f.show();
    TRealDialogs real;
    bool asked = false;
    WhenModal([&](QWidget* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        ASSERT_NE(box, nullptr);
        asked = box->text() == "Save changes to current animation?";
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Cancel") b->click();
    });
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(asked);
    // The deleted frame stays deleted, since Cancel keeps the animation as it is.
    EXPECT_EQ(f.Image().Count(), 1);
}

// Opened from the main window: a window of its own that goes when closed.
TEST_F(AnimatorForm, TheWindowFreesItselfWhenClosed) {
    Form = CreateGIFAnimator(nullptr);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->isWindow());
    Form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing deletes the window, and the QPointer turns null.
    EXPECT_TRUE(Form.isNull());
}

// Closing the window it was opened over asks about the animation first.
TEST_F(AnimatorForm, ClosingTheOwnerAsksAboutTheAnimation) {
    QWidget owner;
    owner.show();
    Form = CreateGIFAnimator(&owner);
    Form->Image().Assign(Frames(2));
    Form->DeleteBtnClick();
    Script.AnswerButton(mrCancel);
    // Cancel at the prompt stops the owner from closing; No lets it close, after a second prompt.
    EXPECT_FALSE(owner.close());
    EXPECT_EQ(Script.Shown.size(), 1u);
    Script.AnswerButton(mrNo);
    EXPECT_TRUE(owner.close());
    EXPECT_EQ(Script.Shown.size(), 2u);
}

// The bar's layout is kept with the window's settings, and a double-click customises the bar.
TEST_F(AnimatorForm, TheBarIsCustomisedByDoubleClickAndKeptWithTheWindow) {
    {
        TAnimatorForm& f = Start(1);
        f.show();
        TSpeedBar* bar = f.Controls().SpeedBar;
        // Double-clicks near the bar's right edge to open the setup window for this bar.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 5, 5));
        TSpeedbarSetupWindow* setup = TSpeedbarSetupWindow::FindFor(bar);
        ASSERT_NE(setup, nullptr);
        EXPECT_TRUE(bar->Editing());
        EXPECT_EQ(setup->SectionList()->RowCount(), 4);
        setup->close();
        EXPECT_FALSE(bar->Editing());
        f.Button("AboutBtn")->SetVisible(false);
        f.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TAnimatorForm* f = new TAnimatorForm;
    f->show();
    EXPECT_FALSE(f->Button("AboutBtn")->Visible());
    EXPECT_TRUE(f->Button("OpenBtn")->Visible());
    TRegIniFile reg(f->Storage().IniFileName());
    // The bar's layout is saved under a subkey of the window's section.
    EXPECT_EQ(reg.ReadInteger("GIFAnimator\\TAnimatorFormSpeedBar", "Count", -1), 13);
    // Closing the window while its bar is being customised closes the setup window too.
    f->Controls().SpeedBar->Customize(0);
    QPointer<TSpeedbarSetupWindow> setup = TSpeedbarSetupWindow::FindFor(f->Controls().SpeedBar);
    ASSERT_FALSE(setup.isNull());
    delete f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleting the window closes its setup window as well.
    EXPECT_TRUE(setup.isNull());
}
