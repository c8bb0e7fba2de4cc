// The frame viewer: ROWS/COLS dimensions and sizes, frame-set documents in frames, link
// targets, the two-level history, the nesting limit and the error page of a frame.
#include <gtest/gtest.h>

#include <QApplication>

#include "DocTestUtil.h"
#include "TestUtil.h"
#include "platform/Application.h"
#include "viewer/FrameView.h"

// In Expected, a positive number is pixels, -n is a weight of n, and a percentage p is -(100 + p)
// capped at -1000. So 20% is -120 and 950% is held to -1000, and weights stop at 99 so they never
// reach -100, where percentages begin.
TEST(FrameDimensions, ParsedItems) {
    using D = std::vector<int16_t>;
    struct {
        const char* Name;
        const char* List;
        D Expected;
    } rows[] = {
        {"pixels, a weight and a percentage", "100,*,20%", D{100, -1, -120}},
        {"7000 pixels become 5000", "7000", D{5000}},
        {"150* is weight 99", "150*,2*", D{-99, -2}},
        {"a percentage is capped at 1000 - 100", "950%", D{-1000}},
        {"an empty item or 0 is weight 1", ",0,*", D{-1, -1, -1}},
        {"blanks and other characters are skipped", " 30 px , 2 * ", D{30, -2}},
        {"the end of the text ends the list", "", D{-1}},
        {"more than twenty digits read no further", "123456789012345678901234", D{5000}},
    };
    for (const auto& r : rows) EXPECT_EQ(ParseFrameDimensions(r.List), r.Expected) << r.Name;
    std::string many;
    // The text is the items "1," to "21,", but only twenty are kept.
    for (int i = 0; i < 21; ++i) many += std::to_string(i + 1) + ",";
    EXPECT_EQ(ParseFrameDimensions(many).size(), 20u) << "a 21st item is ignored";
}

TEST(FrameDimensions, SizesAlongAnExtent) {
    using S = std::vector<int>;
    // Pixels are placed first, then percentages of the extent, and the weights share what is left:
    // 400 - 100 - 80 (20% of 400) leaves 220 for the single weight.
    EXPECT_EQ(FrameSizes({100, -1, -120}, 400), (S{100, 220, 80}));
    EXPECT_EQ(FrameSizes({-1, -3}, 400), (S{100, 300}));
    EXPECT_EQ(FrameSizes({300, 300}, 400), (S{200, 200})) << "too little room shares it by the pixels";
    EXPECT_EQ(FrameSizes({-150, -150}, 400), (S{200, 200}));
    // Zero-size layouts divide by nothing.
    EXPECT_EQ(FrameSizes({-1, -1}, 0), (S{0, 0}));
    EXPECT_EQ(FrameSizes({100, -120}, 0), (S{0, 0}));
    EXPECT_EQ(ScaleFrameSizes({0, 0}, 0, 300), (S{0, 0}));
    // Sizes 100 and 300 that filled 400 are scaled in proportion to fill 200, giving 50 and 150.
    EXPECT_EQ(ScaleFrameSizes({100, 300}, 400, 200), (S{50, 150}));
}

namespace {

// Each test gets a shown 600x400 viewer with ten history entries and a temporary folder for its
// pages. Load and Click process pending events before returning, so the checks see the state after
// any queued work.
struct TFrames : ::testing::Test {
    TTempDir Dir;
    std::unique_ptr<TFrameViewer> FV = std::make_unique<TFrameViewer>();
    void SetUp() override {
        FV->resize(600, 400);
        FV->show();
        FV->SetHistoryMaxCount(10);
    }
    void Load(const std::string& name) {
        FV->LoadFromFile(Dir.File(name));
        ProcessMessages();
    }
    TFrame* Frame(const std::string& name) { return FV->CurFrameSet()->FindFrame(name); }
    std::string FileIn(const std::string& name) {
        TFrame* f = Frame(name);
        // "-" marks a frame that is missing or has no viewer, so a failed lookup shows up in the
        // assertion text instead of dereferencing null.
        return f && f->Viewer ? ExtractFileName(f->Viewer->CurrentFile()) : std::string("-");
    }
    void Click(const std::string& frame, const std::string& url) {
        TPageViewer* v = Frame(frame)->Viewer;
        bool handled = false;
        // Calls the viewer's hot-spot handler as a link click would; the frame viewer must mark
        // the click handled.
        v->OnHotSpotClick(v, url, handled);
        EXPECT_TRUE(handled);
        ProcessMessages();
    }
    std::string Text(TPageViewer* v) { return DumpSections(v->SectionList(), false); }
};

}  // namespace

TEST_F(TFrames, ColumnsAreSizedAndLinksGoToTheirTargets) {
    Dir.Write("index.html", "<title>Two</title><frameset cols=\"100,*,20%\"><frame name=left src=a.html>"
                            "<frame name=mid src=b.html noresize><frame name=right src=c.html></frameset>");
    Dir.Write("a.html", "<base target=right><a href=a2.html>x</a>");
    Dir.Write("b.html", "b");
    Dir.Write("c.html", "c");
    Dir.Write("a2.html", "a2");
    Load("index.html");
    EXPECT_EQ(FV->DocumentTitle(), "Two");
    EXPECT_EQ(FV->GetCurrentFile(), Dir.File("index.html"));
    TFrameSet* set = FV->CurFrameSet();
    ASSERT_EQ(set->Frames.size(), 3u);
    EXPECT_EQ(set->Viewers.size(), 3u);
    EXPECT_FALSE(set->Rows);
    // On a 600-pixel width, 20% is 120, and the weight takes 600 - 100 - 120 = 380.
    EXPECT_EQ(set->DimF, (std::vector<int>{100, 380, 120}));
    EXPECT_EQ(FileIn("left"), "a.html");
    // Lines has one more entry than there are frames, so NoResize entries 1 and 2 are the borders
    // on either side of the middle frame.
    EXPECT_TRUE(set->NoResize[1] && set->NoResize[2]) << "the borders beside a NORESIZE frame stay";
    // The link names no target, so the BASE TARGET in a.html sends it to the right frame while the
    // left frame keeps its page.
    Click("left", "a2.html");
    EXPECT_EQ(FileIn("right"), "a2.html");
    EXPECT_EQ(FileIn("left"), "a.html");
    EXPECT_TRUE(FV->BackButtonEnabled());
}

TEST_F(TFrames, GoBackReturnsFirstInTheFrameVisitedLast) {
    Dir.Write("index.html", "<frameset rows=*,*><frame name=top src=a.html><frame name=bottom src=b.html></frameset>");
    for (const char* n : {"a", "a2", "b", "b2"}) Dir.Write(std::string(n) + ".html", n);
    Dir.Write("other.html", "plain");
    Load("index.html");
    EXPECT_FALSE(FV->BackButtonEnabled());
    Click("top", "a2.html");
    Click("bottom", "b2.html");
    ASSERT_EQ(FileIn("top"), "a2.html");
    ASSERT_EQ(FileIn("bottom"), "b2.html");
    // Each step back undoes the most recent change first, here the bottom frame, and the next step
    // undoes the top frame.
    FV->GoBack();
    EXPECT_EQ(FileIn("bottom"), "b.html");
    EXPECT_EQ(FileIn("top"), "a2.html");
    FV->GoBack();
    EXPECT_EQ(FileIn("top"), "a.html");
    EXPECT_TRUE(FV->FwdButtonEnabled());
    FV->GoFwd();
    EXPECT_EQ(FileIn("top"), "a2.html");
    EXPECT_EQ(FileIn("bottom"), "b.html");
    // A top-level load is the next level of the history.
    Load("other.html");
    // The two entries are the frame set with its own frame history and other.html.
    EXPECT_EQ(FV->History().size(), 2u);
    FV->GoBack();
    EXPECT_EQ(FV->GetCurrentFile(), Dir.File("index.html"));
    EXPECT_EQ(FV->CurFrameSet()->Frames.size(), 2u);
}

TEST_F(TFrames, AFrameSetThatHoldsItselfStopsAtTheNestingLimit) {
    Dir.Write("self.html", "<frameset rows=*,*><frame src=self.html><frame src=leaf.html></frameset>");
    Dir.Write("leaf.html", "leaf");
    Load("self.html");
    // Follows the first frame of each nested set until a frame holds no set. Each level is one
    // self-inclusion, so the count must equal the limit.
    int depth = 0;
    TSubFrameSet* set = FV->CurFrameSet();
    for (;;) {
        auto* first = dynamic_cast<TFrame*>(set->List.at(0));
        ASSERT_NE(first, nullptr);
        if (!first->FrameSet) {
            EXPECT_EQ(first->Viewer, nullptr) << "the frame past the limit stays empty";
            break;
        }
        set = first->FrameSet;
        ++depth;
    }
    EXPECT_EQ(depth, TFrameViewer::MaxNestLevel);
    EXPECT_EQ(FV->CurFrameSet()->NestLevel, 0);
}

TEST_F(TFrames, AMissingFrameShowsTheErrorPageWithItsNameAsText) {
    // The src holds markup, an entity and an invalid escape. The error page must show the entity
    // decoded to '&', "<b>" as literal text rather than bold, and "%zz" unchanged.
    Dir.Write("index.html", "<frameset cols=*,*><frame name=bad src=\"no<b>&amp;%zz.html\"><frame name=ok src=a.html>"
                            "</frameset>");
    Dir.Write("a.html", "fine");
    Load("index.html");
    TFrame* bad = Frame("bad");
    ASSERT_TRUE(bad && bad->Viewer);
    const std::string text = Text(bad->Viewer);
    EXPECT_NE(text.find("Can't load "), std::string::npos) << text;
    EXPECT_NE(text.find("no<b>&%zz.html"), std::string::npos) << text;
    EXPECT_EQ(FileIn("ok"), "a.html");
    // A missing top-level file throws rather than showing the error page in a frame.
    EXPECT_THROW(FV->LoadFromFile(Dir.File("gone.html")), EInOutError);
}

TEST_F(TFrames, APlainDocumentIsOneFrameAndMetaRefreshArmsItsTimer) {
    Dir.Write("page.html", "<title>Plain</title><meta http-equiv=refresh content=\"2; url=next.html\">text");
    Dir.Write("next.html", "next");
    FV->fvOptions = fvMetaRefresh;
    Load("page.html");
    TFrameSet* set = FV->CurFrameSet();
    ASSERT_EQ(set->Frames.size(), 1u);
    EXPECT_EQ(FV->DocumentTitle(), "Plain");
    EXPECT_EQ(FV->ActiveViewer(), set->Viewers.at(0));
    TFrame* f = set->Frames[0];
    EXPECT_TRUE(f->RefreshTimer.isActive());
    // A content value of 2 gives 2 seconds, armed as 2000 ms, and the URL is resolved against the
    // page's folder.
    EXPECT_EQ(f->RefreshTimer.interval(), 2000);
    EXPECT_EQ(f->NextFile, Dir.File("next.html"));
    // A link to another file replaces the whole set and records a top-level entry.
    bool handled = false;
    f->Viewer->OnHotSpotClick(f->Viewer, "next.html", handled);
    ProcessMessages();
    EXPECT_EQ(FV->GetCurrentFile(), Dir.File("next.html"));
    EXPECT_EQ(FV->History().size(), 2u);
}

TEST_F(TFrames, BorderDragMovesTheLineAndZeroSizesAreSafe) {
    Dir.Write("index.html", "<frameset rows=\"100,*\"><frame src=a.html><frame src=a.html></frameset>");
    Dir.Write("a.html", "a");
    Load("index.html");
    TFrameSet* set = FV->CurFrameSet();
    ASSERT_EQ(set->Lines.size(), 3u);
    // Lines holds the position of each border, one more than the frames; index 1 is the border
    // between the two rows.
    const int line = set->Lines[1];
    // Pressing just below the line grabs it, and dragging 50 pixels moves it and the bottom edge
    // of the first row by the same amount.
    set->FVMouseDown(QPoint(10, line + 1));
    set->FVMouseMove(QPoint(10, line + 50));
    set->FVMouseUp(QPoint(10, line + 50));
    EXPECT_EQ(set->Lines[1], line + 50);
    EXPECT_EQ(set->List[0]->height(), line + 50);
    // Shrinking to nothing and back must not divide by zero, and the sizes must again fill the
    // inner height exactly.
    FV->resize(0, 0);
    FV->resize(600, 400);
    ProcessMessages();
    int total = 0;
    for (int d : set->DimF) total += d;
    EXPECT_EQ(total, set->height() - 2 * set->frameWidth());
}

TEST_F(TFrames, AParentTargetReplacesTheNestedSetItsLinkCameFrom) {
    Dir.Write("index.html", "<frameset cols=*,*><frame name=outer src=inner.html><frame name=side src=b.html></frameset>");
    Dir.Write("inner.html", "<frameset rows=*,*><frame name=up src=c.html><frame src=b.html></frameset>");
    Dir.Write("c.html", "<base target=_parent><a href=e.html>e</a>");
    Dir.Write("b.html", "b");
    Dir.Write("e.html", "e");
    Load("index.html");
    TFrame* outer = Frame("outer");
    ASSERT_TRUE(outer && outer->FrameSet);
    EXPECT_EQ(FV->CurFrameSet()->Viewers.size(), 3u);
    // c.html targets _parent, so the link replaces the nested set held by "outer" with e.html and
    // the "up" frame disappears.
    Click("up", "e.html");
    // The replaced set is deleted through the event queue, so the deferred deletes are run before
    // checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(outer->FrameSet, nullptr);
    EXPECT_EQ(FileIn("outer"), "e.html");
    EXPECT_EQ(FV->CurFrameSet()->Viewers.size(), 2u);
    EXPECT_EQ(Frame("up"), nullptr);
    // Going back rebuilds the nested set from inner.html, with c.html in "up" again.
    FV->GoBack();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(outer->FrameSet, nullptr) << "the frame set comes back";
    EXPECT_EQ(FileIn("up"), "c.html");
    EXPECT_TRUE(FV->FwdButtonEnabled());
    FV->GoFwd();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FileIn("outer"), "e.html") << "the forward entry outlives the restored set's loads";
}
