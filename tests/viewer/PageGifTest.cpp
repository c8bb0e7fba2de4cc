// The preview's animated GIF player, on a fake clock.
#include <gtest/gtest.h>

#include "GifBytes.h"
#include "viewer/PageGif.h"
#include "viewer/PageImages.h"
#include "viewer/TestCanvas.h"

using PageGif::TGIFImage;

namespace {

// Index 0 is black, 1 red, 2 green, 3 blue; the frames below give these indices as pixel data.
const std::vector<TGifRgb> Pal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Three full frames of one colour each (red, green, blue), 100 ms apart.
std::string ThreeFrames(int loop, int delay = 10) {
    // A 2 × 1 screen; a negative loop writes no loop extension. Each frame is full size, has both
    // pixels of one index, and follows a control block with disposal 1 and the given delay.
    TGifBytes g(2, 1, Pal);
    if (loop >= 0) g.Loop(loop);
    for (uint8_t c = 1; c <= 3; ++c) g.Control(1, delay).Frame(0, 0, 2, 1, {c, c});
    return g.End().Data;
}

// Returns null for data it will not animate and reports through nonAnimated whether that was
// because it held one image.
std::unique_ptr<TGIFImage> Load(const std::string& data, bool& nonAnimated) {
    return TGIFImage::CreateAGIFFromStream(nonAnimated, PageBytes(data));
}

struct TFakeClock {
    // Starts at 1000 and moves only when a test adds to Now.
    int64_t Now = 1000;
    PageGif::TMilliClock Fn() {
        // Captures this, so the clock must outlive every CheckTime call on an image that holds the
        // function.
        return [this] { return Now; };
    }
};

// Ticks every 100 ms; the frames shown (the first, then each change) until the animation
// stops or maxTicks pass.
std::vector<int> Play(TGIFImage& gif, TFakeClock& clock, int maxTicks) {
    // Frames are numbered from 1; the first entry is the frame shown before any tick.
    std::vector<int> shown{gif.CurrentFrame()};
    gif.SetAnimate(true);
    // maxTicks bounds the endless case; otherwise the loop ends when Animate() turns false after
    // the last run.
    for (int i = 0; i < maxTicks && gif.Animate(); ++i) {
        clock.Now += 100;
        gif.CheckTime(nullptr);
        if (gif.CurrentFrame() != shown.back()) shown.push_back(gif.CurrentFrame());
    }
    return shown;
}

}  // namespace

// One frame and no control block: the loader gives no player and leaves the image to the
// still-picture reader.
TEST(PageGif, OneImageIsLeftToThePictureLayer) {
    TGifBytes g(2, 1, Pal);
    g.Frame(0, 0, 2, 1, {1, 2}).End();
    bool nonAnimated = false;
    EXPECT_FALSE(Load(g.Data, nonAnimated));
    EXPECT_TRUE(nonAnimated);
}

TEST(PageGif, LoopCountsOnAFakeClock) {
    struct {
        const char* Name;
        int Loop;   // -1: no NETSCAPE2.0 extension
        std::vector<int> Shown;
        bool StillRunning;
    } rows[] = {
        {"no extension runs once", -1, {1, 2, 3}, false},
        {"three loops stop on the last frame", 3, {1, 2, 3, 1, 2, 3, 1, 2, 3}, false},
        {"zero runs endlessly", 0, {}, true},
    };
    // nonAnimated starts true, so the check that follows shows the loader cleared it.
    for (const auto& r : rows) {
        bool nonAnimated = true;
        auto gif = Load(ThreeFrames(r.Loop), nonAnimated);
        ASSERT_TRUE(gif) << r.Name;
        EXPECT_FALSE(nonAnimated);
        TFakeClock clock;
        gif->Clock = clock.Fn();
        // 200 ticks of 100 ms are enough for the nine steps of three loops and leave the endless
        // case still running.
        const std::vector<int> shown = Play(*gif, clock, 200);
        EXPECT_EQ(gif->Animate(), r.StillRunning) << r.Name;
        if (!r.StillRunning) EXPECT_EQ(shown, r.Shown) << r.Name;
        else EXPECT_GT(shown.size(), 100u) << r.Name;
    }
}

TEST(PageGif, NothingAdvancesBeforeTheDelayHasPassed) {
    bool nonAnimated = true;
    auto gif = Load(ThreeFrames(0), nonAnimated);
    ASSERT_TRUE(gif);
    TFakeClock clock;
    gif->Clock = clock.Fn();
    gif->SetAnimate(true);
    clock.Now += 100;
    // The first tick after SetAnimate does not advance even though 100 ms went by.
    gif->CheckTime(nullptr);   // the one tick skipped after a reset
    EXPECT_EQ(gif->CurrentFrame(), 1);
    // 99 ms after that tick the 100 ms delay has not passed, so frame 1 stays.
    clock.Now += 99;
    gif->CheckTime(nullptr);
    EXPECT_EQ(gif->CurrentFrame(), 1);
    std::vector<TRect> invalidated;
    clock.Now += 1;
    gif->CheckTime([&](const TRect& r) { invalidated.push_back(r); });
    EXPECT_EQ(gif->CurrentFrame(), 2);
    // The frame advanced, but the image was never drawn, so the rectangle handed out is empty and
    // nothing is collected.
    EXPECT_TRUE(invalidated.empty()) << "nothing drawn yet, so an empty place";
}

TEST(PageGif, ZeroDelayStillAdvancesAndSpeedScalesTheDelays) {
    bool nonAnimated = true;
    auto gif = Load(ThreeFrames(0, 0), nonAnimated);
    ASSERT_TRUE(gif);
    gif->SetAnimate(true);
    // A delay of 0 becomes an interval of 1 ms rather than stopping the animation.
    EXPECT_EQ(gif->CurrentInterval(), 1);
    auto fast = Load(ThreeFrames(0, 10), nonAnimated);
    // Speed 200 halves the delay: 100 ms × 100 / 200 = 50.
    fast->AnimateSpeed = 200;
    fast->SetAnimate(true);
    EXPECT_EQ(fast->CurrentInterval(), 50);
}

TEST(PageGif, DisposalTwoLeavesAHoleAndThreeRestoresThePrevious) {
    for (int disposal : {2, 3}) {
        // Red screen of 3 pixels (transparent GIF), then green at x 1, then blue at x 2.
        TGifBytes g(3, 1, Pal);
        // The first frame fills the 3 × 1 screen red and names index 0 transparent, which makes
        // the screen transparent under any hole.
        g.Control(1, 10, 0).Frame(0, 0, 3, 1, {1, 1, 1});
        g.Control(disposal, 10).Frame(1, 0, 1, 1, {2});
        g.Control(1, 10).Frame(2, 0, 1, 1, {3});
        bool nonAnimated = true;
        auto gif = Load(g.End().Data, nonAnimated);
        ASSERT_TRUE(gif);
        // SetCurrentFrame takes frame numbers from 1; frame 2 puts green at x 1 over the red.
        gif->SetCurrentFrame(2);
        EXPECT_EQ(gif->Display().pixel(1, 0), qRgb(0, 255, 0));
        gif->SetCurrentFrame(3);
        const QImage& d = gif->Display();
        EXPECT_EQ(d.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(d.pixel(2, 0), qRgb(0, 0, 255));
        if (disposal == 2)
            EXPECT_EQ(qAlpha(d.pixel(1, 0)), 0) << "a transparent hole where frame 2 was";
        else
            EXPECT_EQ(d.pixel(1, 0), qRgb(255, 0, 0)) << "what was under frame 2";
    }
}

// Frame 1 is red with a transparent pixel at x 1; frame 2 is transparent at x 0 and green at x 1,
// so the red beneath stays visible.
TEST(PageGif, TransparentPixelsKeepWhatIsUnder) {
    TGifBytes g(2, 1, Pal);
    g.Control(1, 10, 0).Frame(0, 0, 2, 1, {1, 0});
    g.Control(1, 10, 0).Frame(0, 0, 2, 1, {0, 2});
    bool nonAnimated = true;
    auto gif = Load(g.End().Data, nonAnimated);
    ASSERT_TRUE(gif);
    EXPECT_EQ(qAlpha(gif->Display().pixel(1, 0)), 0);
    gif->SetCurrentFrame(2);
    EXPECT_EQ(gif->Display().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(gif->Display().pixel(1, 0), qRgb(0, 255, 0));
    // The copy starts again at frame 1 with its own buffers.
    auto copy = gif->CreateCopy();
    EXPECT_EQ(copy->CurrentFrame(), 1);
    EXPECT_EQ(qAlpha(copy->Display().pixel(1, 0)), 0);
    EXPECT_EQ(gif->Display().pixel(1, 0), qRgb(0, 255, 0));
    // Print output: the first frame and its mask.
    ASSERT_TRUE(gif->MaskedBitmap());
    // In the first frame's mask, index 1 marks the transparent pixel at x 1.
    EXPECT_EQ(gif->MaskedBitmap()->pixelIndex(1, 0), 1);
    EXPECT_EQ(gif->Bitmap()->pixel(0, 0), qRgb(255, 0, 0));
}

TEST(PageGif, DrawsStretchedAndInvalidatesTheFrameArea) {
    // A 4 × 2 screen filled red, then frame 2, green, covering x 2–3 of row 1.
    TGifBytes g(4, 2, Pal);
    g.Frame(0, 0, 4, 2, std::vector<uint8_t>(8, 1)).Control(1, 10).Frame(2, 1, 2, 1, {2, 2});
    bool nonAnimated = true;
    auto gif = Load(g.End().Data, nonAnimated);
    ASSERT_TRUE(gif);
    TFixedTextMeasurer m;
    TRecordingCanvas canvas(m);
    gif->Visible = true;
    gif->Draw(canvas, 10, 20, 8, 4);
    ASSERT_EQ(canvas.Calls.size(), 1u);
    // Drawn at 10,20 stretched to 8 × 4, the 4 × 2 screen ends at 18,24.
    EXPECT_EQ(canvas.Calls[0], "DrawImage 4x2 10,20,18,24");
    TFakeClock clock;
    gif->Clock = clock.Fn();
    gif->SetAnimate(true);
    std::vector<TRect> rects;
    for (int i = 0; i < 2; ++i) {
        clock.Now += 100;
        // Of the two ticks the first is skipped, so only one step, to frame 2, is reported.
        gif->CheckTime([&](const TRect& r) { rects.push_back(r); });
    }
    ASSERT_EQ(rects.size(), 1u);
    // Frame 2 at 2,1 of size 2 × 1 at twice the scale: x 10 + 4 = 14, y 20 + 2 = 22, to 18,24.
    EXPECT_EQ(rects[0], (TRect{14, 22, 18, 24}));
}

TEST(PageGif, AFrameClearedByItsDisposalIsRepaintedWithTheNextOne) {
    // Frame 2 (disposal 2) in the top-left corner, frame 3 in the bottom-right one: the step to
    // frame 3 clears frame 2's area as well.
    TGifBytes g(4, 2, Pal);
    // Frame 2 (disposal 2) is the 1 × 1 corner at 0,0; frame 3 is the 1 × 1 pixel at 3,1.
    g.Frame(0, 0, 4, 2, std::vector<uint8_t>(8, 1)).Control(2, 10).Frame(0, 0, 1, 1, {2}).Control(1, 10).Frame(3, 1, 1, 1, {3});
    bool nonAnimated = true;
    auto gif = Load(g.End().Data, nonAnimated);
    ASSERT_TRUE(gif);
    TFixedTextMeasurer m;
    TRecordingCanvas canvas(m);
    gif->Visible = true;
    gif->Draw(canvas, 0, 0, 4, 2);
    TFakeClock clock;
    gif->Clock = clock.Fn();
    gif->SetAnimate(true);
    std::vector<TRect> rects;
    for (int i = 0; i < 3; ++i) {
        clock.Now += 100;
        gif->CheckTime([&](const TRect& r) { rects.push_back(r); });
    }
    // Three ticks: one skipped, then the steps to frames 2 and 3; drawn at 0,0 unscaled, the
    // second rectangle joins 0,0,1,1 and 3,1,4,2 into 0,0,4,2.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (TRect{0, 0, 1, 1})) << "frame 1 keeps: only the new frame";
    EXPECT_EQ(rects[1], (TRect{0, 0, 4, 2})) << "frame 2 cleared: both areas";
}

TEST(PageGif, AtMost256ImagesAreRead) {
    TGifBytes g(1, 1, Pal);
    // 257 images, cycling through the three colours; the 257th is not read.
    for (int i = 0; i < 257; ++i) g.Frame(0, 0, 1, 1, {static_cast<uint8_t>(1 + i % 3)});
    bool nonAnimated = true;
    auto gif = Load(g.End().Data, nonAnimated);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->NumFrames(), 256);
}

TEST(PageGif, CommentsAreKeptWithTheirFrame) {
    TGifBytes g(1, 1, Pal);
    // The comment written before frame 1 belongs to it, and frame 2 has none.
    g.Comment("first").Frame(0, 0, 1, 1, {1}).Frame(0, 0, 1, 1, {2});
    bool nonAnimated = true;
    auto gif = Load(g.End().Data, nonAnimated);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->Frame(1).Comment, "first");
    EXPECT_EQ(gif->Frame(2).Comment, "");
}

TEST(PageGif, BothGifReadersAcceptAndRefuseTheSameFiles) {
    // The player and the picture layer's reader (the preview's still pictures).
    auto withScreen = [](int sw, int sh, int codeSize = 2) {
        TGifBytes g(sw, sh, Pal);
        g.Frame(0, 0, 3, 2, {1, 2, 3, 3, 2, 1}, {}, codeSize);
        return g.End().Data;
    };
    struct Case {
        const char* Name;
        std::string Data;
        bool Accepted;
        int Width, Height;
    } cases[] = {
        {"a plain file", withScreen(3, 2), true, 3, 2},
        {"screen width 0: the frame's", withScreen(0, 2), true, 3, 2},
        {"screen 0 x 0", withScreen(0, 0), true, 3, 2},
        {"code size 12", withScreen(3, 2, 12), false, 0, 0},
        {"code size 1", withScreen(3, 2, 1), false, 0, 0},
        {"a 4144 x 12288 screen in a few bytes", withScreen(4144, 12288), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage player;
        // Each case goes through both the player's LoadFromBytes and the still reader, and both
        // must agree on accepting it and on its size.
        const bool played = player.LoadFromBytes(PageBytes(c.Data));
        TImagePtr still = LoadImageFromBytes(PageBytes(c.Data), false);
        EXPECT_EQ(played, c.Accepted);
        EXPECT_EQ(still != nullptr, c.Accepted);
        if (played && still) {
            EXPECT_EQ(player.Width, c.Width);
            EXPECT_EQ(still->width(), c.Width);
            EXPECT_EQ(player.Height, c.Height);
            EXPECT_EQ(still->height(), c.Height);
        }
    }
}

TEST(PageGif, AFewBytesNeverAskForMorePixelsThanTheirDataCanFill) {
    // Twenty 1000 x 1000 frames of one pixel's data each: the walk ends where the file's
    // budget is spent, and every frame holds one byte a pixel.
    TGifBytes g(1000, 1000, Pal);
    // Each 1000 × 1000 frame carries one pixel index of data, so twenty frames fit in under 1024
    // bytes.
    for (int i = 0; i < 20; ++i) g.Control(1, 10).Frame(0, 0, 1000, 1000, {static_cast<uint8_t>(1 + i % 3)});
    const std::string data = g.End().Data;
    ASSERT_LT(data.size(), 1024u);
    bool nonAnimated = true;
    auto gif = Load(data, nonAnimated);
    ASSERT_TRUE(gif);
    EXPECT_LT(gif->NumFrames(), 20);
    int64_t area = 0;
    for (int n = 1; n <= gif->NumFrames(); ++n) {
        // Summed in 64 bits, since a few frames of this size already pass the int range.
        area += int64_t(gif->Frame(n).frWidth) * gif->Frame(n).frHeight;
        EXPECT_EQ(gif->Frame(n).Pixels.size(), 1000u * 1000u);
    }
    // The decoded area stays within the budget the file's size allows, even though each frame
    // holds one byte for every pixel.
    EXPECT_LE(area, PageGifPixelBudget(data.size()));
    // A copy shares the frames: only its screen buffer is its own.
    auto copy = gif->CreateCopy();
    // Same address: the copy reads the original's frames and records it as its Origin.
    EXPECT_EQ(&copy->Frame(1), &gif->Frame(1));
    EXPECT_EQ(copy->Origin(), gif.get());
}

TEST(PageGif, TruncatedOrHostileDataNeverFaults) {
    const std::string full = ThreeFrames(2);
    // Every prefix of a valid three-frame file, from empty upward: either no player, or at most
    // three frames and a Display that can be read.
    for (size_t n = 0; n < full.size(); ++n) {
        bool nonAnimated = true;
        auto gif = Load(full.substr(0, n), nonAnimated);
        if (gif) {
            EXPECT_LE(gif->NumFrames(), 3);
            (void)gif->Display();
        }
    }
    // A second frame beyond the side cap ends the walk: one frame is not animated.
    TGifBytes huge(2, 1, Pal);
    // The second frame starts at x 16000 and ends the walk, leaving only one frame, so nothing is
    // animated.
    huge.Frame(0, 0, 2, 1, {1, 1}).Frame(16000, 0, 1000, 1, std::vector<uint8_t>(1000, 1));
    bool nonAnimated = true;
    EXPECT_FALSE(Load(huge.End().Data, nonAnimated));
    // Frames whose areas add up beyond the cap on decoded pixels.
    TGifBytes many(1, 1, Pal);
    // Two 16384 × 4096 frames with one index of data each; together their areas go past the cap on
    // decoded pixels.
    for (int i = 0; i < 2; ++i) many.Frame(0, 0, 16384, 4096, {1});
    EXPECT_FALSE(Load(many.End().Data, nonAnimated));
    // Not a GIF at all.
    EXPECT_FALSE(Load("GIX89a", nonAnimated));
}
