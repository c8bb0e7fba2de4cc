// Pictures in the page viewer: painting through masks on the page's background, ALT boxes and
// their hits, the animation timer and the ageing of the shared image cache by the loads.
#include <gtest/gtest.h>

#include "GifBytes.h"
#include "TestUtil.h"
#include "viewer/PageGif.h"
#include "viewer/PageImages.h"
#include "viewer/PageObjects.h"
#include "viewer/PageView.h"

namespace {

const std::vector<TGifRgb> Pal = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// 4 x 4: red with a transparent (index 0) top-left quarter.
std::string TransparentGif() {
    TGifBytes g(4, 4, Pal);
    g.Control(0, 0, 0).Frame(0, 0, 4, 4, {0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    return g.End().Data;
}

// Three full frames (red, green, blue), 100 ms apart, endless.
std::string ThreeFrames() {
    TGifBytes g(2, 2, Pal);
    g.Loop(0);
    for (uint8_t c = 1; c <= 3; ++c) g.Control(1, 10).Frame(0, 0, 2, 2, {c, c, c, c});
    return g.End().Data;
}

struct TViewerImages : ::testing::Test {
    std::unique_ptr<TPageViewer> V;
    TTempDir Dir;
    int64_t Now = 1000;
    void SetUp() override {
        ImageCache().Clear();
        ImageCache().MaxCache = 4;
        V = std::make_unique<TPageViewer>();
        V->resize(400, 300);
        V->show();
    }
    void TearDown() override {
        V.reset();
        ImageCache().Clear();
    }
    void LoadPage(const std::string& html) {
        Dir.Write("page.html", html);
        V->LoadFromFile(Dir.File("page.html"));
    }
    void Paint() { V->PaintClip(QRect(0, 0, V->PanelWidth(), V->PanelHeight())); }
    QRgb PixelAt(int x, int docY) { return V->PaintClip(QRect(x, docY - V->Position(), 1, 1)).pixel(0, 0) & 0xFFFFFF; }
    std::vector<TImageObj*> Images() {
        std::vector<TImageObj*> r;
        for (int i = 0; i < V->SectionList().Count(); ++i)
            if (auto* s = dynamic_cast<TSection*>(V->SectionList()[i]))
                for (auto& img : s->Images) r.push_back(img.get());
        return r;
    }
    // Puts every animated picture on this fixture's clock and restarts them.
    void FakeClock() {
        for (auto* gif : V->SectionList().AnimatedImages) gif->Clock = [this] { return Now; };
        V->Reformat();
    }
};

using ViewerImages = TViewerImages;

}  // namespace

TEST_F(ViewerImages, TransparentPicturesShowThePageBackgroundThroughTheirMask) {
    Dir.Write("t.gif", TransparentGif());
    LoadPage("<body bgcolor=#FFFF00><img src=t.gif width=40 height=40></body>");
    const auto imgs = Images();
    ASSERT_EQ(imgs.size(), 1u);
    EXPECT_EQ(imgs[0]->Transparent, itColorKeyed);
    Paint();
    const TImageObj& i = *imgs[0];
    EXPECT_EQ(PixelAt(i.DrawX + 5, i.DrawY + 5), 0xFFFF00u) << "transparent quarter: the page";
    EXPECT_EQ(PixelAt(i.DrawX + 35, i.DrawY + 35), 0xFF0000u) << "opaque: the picture";
}

TEST_F(ViewerImages, AMissingPictureInALinkIsAnAltBoxThatAnswersAHitWhereItStands) {
    LoadPage("<p>Text above<p><a href=\"go.htm\"><img src=missing.gif width=20 height=20 alt=X></a>");
    const auto imgs = Images();
    ASSERT_EQ(imgs.size(), 1u);
    EXPECT_TRUE(imgs[0]->ShowsError);
    Paint();
    // Too small for the error picture: only the box, but the hit test knows where it is.
    const TImageObj& i = *imgs[0];
    EXPECT_GT(i.DrawY, 20);
    TUrlTarget u;
    TFormControlObj* ctl = nullptr;
    ASSERT_TRUE(V->SectionList().GetURL(V->Measurer(), i.DrawX + 2, i.DrawY + 2, u, ctl));
    EXPECT_EQ(u.URL, "go.htm");
    EXPECT_FALSE(V->SectionList().GetURL(V->Measurer(), i.DrawX + 2, 2, u, ctl)) << "nothing at the top of the page";
}

TEST_F(ViewerImages, AnimatedPicturesRunOnTheTimerWhileThePageHasThem) {
    Dir.Write("a.gif", ThreeFrames());
    LoadPage("<img src=a.gif>");
    ASSERT_EQ(V->SectionList().AnimatedImages.size(), 1u);
    EXPECT_TRUE(V->Animating());
    FakeClock();
    PageGif::TGIFImage* gif = V->SectionList().AnimatedImages[0];
    Now += 100;
    V->AnimationStep();
    Now += 100;
    V->AnimationStep();
    EXPECT_EQ(gif->CurrentFrame(), 1) << "not painted yet: nothing advances";
    Paint();
    Now += 100;
    V->AnimationStep();   // the one tick skipped after a restart
    Now += 100;
    V->AnimationStep();
    EXPECT_EQ(gif->CurrentFrame(), 2);
    const TImageObj& i = *Images()[0];
    EXPECT_EQ(PixelAt(i.DrawX, i.DrawY), 0x00FF00u) << "the second frame paints";

    const std::string plain = "<p>no pictures";
    V->LoadFromBuffer(plain.data(), static_cast<int>(plain.size()));
    EXPECT_FALSE(V->Animating());
    EXPECT_TRUE(V->SectionList().AnimatedImages.empty());
}

TEST_F(ViewerImages, RepaintingOneAnimatedPictureKeepsTheOthersRunning) {
    Dir.Write("a.gif", ThreeFrames());
    LoadPage("<p><img src=a.gif><p>between<p>between<p><img src=a.gif>");
    auto& gifs = V->SectionList().AnimatedImages;
    ASSERT_EQ(gifs.size(), 2u);
    Paint();
    ASSERT_TRUE(gifs[0]->Drawn && gifs[1]->Drawn);
    const TRect first = gifs[0]->DrawRect();
    // The repaint an animation step of the first asks for.
    V->PaintClip(ToQRect(first));
    EXPECT_TRUE(gifs[0]->Drawn);
    EXPECT_TRUE(gifs[1]->Drawn) << "outside the repainted area: it keeps its turn";
}

TEST_F(ViewerImages, AnAnimationUsedManyTimesInAPageIsHeldOnceAndRunsEverywhere) {
    // Each use had its own copy with a full-screen buffer: N uses cost N screens.
    Dir.Write("a.gif", ThreeFrames());
    LoadPage("<p><img src=a.gif><p>between<p><img src=a.gif><p>between<p><img src=a.gif>");
    auto& gifs = V->SectionList().AnimatedImages;
    ASSERT_EQ(gifs.size(), 3u);
    EXPECT_EQ(gifs[1], gifs[0]);
    EXPECT_EQ(gifs[2], gifs[0]);
    FakeClock();
    Paint();
    for (int i = 0; i < 2; ++i) {
        Now += 100;
        V->AnimationStep();
    }
    EXPECT_EQ(gifs[0]->CurrentFrame(), 2);
    for (TImageObj* i : Images()) EXPECT_EQ(PixelAt(i->DrawX, i->DrawY), 0x00FF00u) << i->DrawY;

    // The next document's uses share one copy of the cached animation.
    V->Reformat();
    LoadPage("<img src=a.gif><img src=a.gif>");
    ASSERT_EQ(gifs.size(), 2u);
    EXPECT_EQ(gifs[0], gifs[1]);
}

TEST_F(ViewerImages, LoadsAgeTheSharedCacheByTheViewersCount) {
    EXPECT_EQ(ImageCache().MaxCache, 5) << "a new viewer's count";
    Dir.Write("t.gif", TransparentGif());
    V->SetImageCacheCount(1);
    EXPECT_EQ(ImageCache().MaxCache, 1);
    LoadPage("<img src=t.gif>");
    ASSERT_EQ(ImageCache().Count(), 1);
    const std::string key = ImageCache().Strings(0);
    const std::string plain = "<p>no pictures";
    V->LoadFromBuffer(plain.data(), static_cast<int>(plain.size()));
    EXPECT_GE(ImageCache().IndexOf(key), 0) << "one load later: kept";
    V->LoadFromBuffer(plain.data(), static_cast<int>(plain.size()));
    EXPECT_EQ(ImageCache().IndexOf(key), -1) << "two loads later: freed";

    LoadPage("<img src=t.gif>");
    ASSERT_EQ(ImageCache().Count(), 1);
    V->LoadFromFile(Dir.File("page.html"));   // the same page again uses it again
    EXPECT_EQ(ImageCache().Objects(0).UsageCount, 1);
    V->SetImageCacheCount(0);
    V->LoadFromBuffer(plain.data(), static_cast<int>(plain.size()));
    EXPECT_EQ(ImageCache().Count(), 0) << "count 0: freed at the next load";
}
