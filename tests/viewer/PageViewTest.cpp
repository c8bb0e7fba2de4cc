// The page viewer component: loads, positions, history, META refresh, resizing, scrolling,
// selection with the mouse, link events and deferred form submission. Real fonts (Liberation)
// on the offscreen platform; files in temporary folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "TestUtil.h"
#include "platform/Application.h"
#include "platform/Win1252.h"
#include "viewer/PageObjects.h"
#include "viewer/PageView.h"

namespace {

// Builds n paragraphs, one per source line; only when markerAt matches an index does that
// paragraph get a '|' and the anchor "tyrkq" after its text, so the default -1 adds no marker.
std::string Paragraphs(int n, int markerAt = -1) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "<p>Paragraph number " + std::to_string(i) + " of the page.";
        if (i == markerAt) s += "|<A NAME=\"tyrkq\"></A>";
        s += "\n";
    }
    return s;
}

// Each test gets a fresh 400 x 300 shown viewer and its own temporary folder; V is built at member
// initialisation and is a unique_ptr so that a test can replace or free it.
struct TViewerFixture : ::testing::Test {
    std::unique_ptr<TPageViewer> V = std::make_unique<TPageViewer>();
    TTempDir Dir;
    void SetUp() override {
        V->resize(400, 300);
        V->show();
    }
    // The size is cast to int because LoadFromBuffer takes an int length.
    void LoadBuffer(const std::string& s) { V->LoadFromBuffer(s.data(), static_cast<int>(s.size())); }
    // Paints the whole panel, so that lines and images know where they were drawn.
    void Paint() { V->PaintClip(QRect(0, 0, V->PanelWidth(), V->PanelHeight())); }
    TSection* FirstText() {
        // Returns the first section that is a TSection and has at least one line, skipping other
        // kinds of section; nullptr when there is none, so callers assert before use.
        for (int i = 0; i < V->SectionList().Count(); ++i)
            if (auto* s = dynamic_cast<TSection*>(V->SectionList()[i]); s && !s->Lines.empty()) return s;
        return nullptr;
    }
    // Panel x of the middle of character k of the first text block's first line.
    int XOfChar(TSection* s, int k) {
        // Uses the first line's DrawX, which is set only by painting, so call it after Paint. For
        // example, with characters 7 pixels wide and DrawX 10, k = 2 gives 10 + 14 + 3 = 27.
        const LineRec& L = s->Lines[0];
        return L.DrawX + s->FindTextWidth(V->Measurer(), L.Start, k, false) +
               s->FindTextWidth(V->Measurer(), L.Start + k, 1, false) / 2;
    }
    // The document y of the middle of the first line (Top plus SpaceBefore plus half the line
    // height), minus the scroll position, giving a panel y that the mouse handlers take.
    int YOfLine(TSection* s) { return s->Top + s->Lines[0].SpaceBefore + s->Lines[0].LineHt / 2 - V->Position(); }
};

using Viewer = TViewerFixture;

}  // namespace

// A loaded buffer has no file name and starts at the top; PositionTo returns true and scrolls the
// anchor's block to the top, or returns false and leaves the position alone.
TEST_F(Viewer, MarkerBufferShowsTheTopAndPositionToReachesTheAnchor) {
    LoadBuffer(Paragraphs(200, 150));
    EXPECT_EQ(V->Position(), 0);
    EXPECT_TRUE(V->CurrentFile().empty());
    EXPECT_GT(V->MaxVertical(), 3000);
    ASSERT_TRUE(V->PositionTo("tyrkq"));
    // Keeps the last section flagged Anchored; with a single marker, that is the paragraph that
    // holds it.
    const TSectionBase* anchor = nullptr;
    for (int i = 0; i < V->SectionList().Count(); ++i)
        if (auto* s = dynamic_cast<TSection*>(V->SectionList()[i]); s && s->Anchored) anchor = s;
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(V->Position(), anchor->Top);
    EXPECT_TRUE(V->PositionTo("#TYRKQ")) << "a leading '#' and any case";
    EXPECT_FALSE(V->PositionTo("nowhere"));
    EXPECT_EQ(V->Position(), anchor->Top) << "an unknown anchor moves nothing";
    // The bar shows where the caret was.
    auto* s = dynamic_cast<const TSection*>(anchor);
    EXPECT_NE(s->Text.find('|'), std::string::npos);
}

// 200 paragraphs are far taller than the 300-pixel panel, so 900 is reachable; loading the same
// file again keeps the position, and a different file starts at 0.
TEST_F(Viewer, ReloadKeepsThePositionAndAnotherFileGoesToTheTop) {
    Dir.Write("a.htm", Paragraphs(200));
    Dir.Write("b.htm", Paragraphs(200));
    V->LoadFromFile(Dir.File("a.htm"));
    EXPECT_EQ(V->CurrentFile(), Dir.File("a.htm"));
    V->ScrollTo(900);
    ASSERT_EQ(V->Position(), 900);
    V->LoadFromFile(Dir.File("a.htm"));
    EXPECT_EQ(V->Position(), 900);
    V->LoadFromFile(Dir.File("b.htm"));
    EXPECT_EQ(V->Position(), 0);
}

TEST_F(Viewer, MissingFileRaisesAndLeavesNoHistory) {
    // The history is raised from its default of 0, which records nothing, so that the count of 1
    // after the good load means something.
    V->SetHistoryMaxCount(5);
    Dir.Write("a.htm", "<p>a");
    V->LoadFromFile(Dir.File("a.htm"));
    ASSERT_EQ(V->History().Count(), 1);
    int processingOff = 0;
    // Counts only the off calls, so one failed load must end its busy state exactly once.
    V->OnProcessing = [&](TObject*, bool on) { processingOff += on ? 0 : 1; };
    const std::string missing = Dir.File("gone.htm");
    try {
        V->LoadFromFile(missing);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Can't locate file: " + missing);
    }
    EXPECT_FALSE(V->Processing());
    EXPECT_EQ(processingOff, 1);
    EXPECT_EQ(V->History().Count(), 1);
    EXPECT_EQ(V->CurrentFile(), Dir.File("a.htm"));
    EXPECT_EQ(ScreenCursor(), crDefault) << "the hourglass is gone";
    // The viewer still loads afterwards.
    V->LoadFromFile(Dir.File("a.htm") + "#x");
    EXPECT_EQ(V->CurrentFile(), Dir.File("a.htm"));
}

// The newest entry is at index 0, titles and positions are kept in parallel with the file names,
// and each change to the history raises OnHistoryChange once.
TEST_F(Viewer, HistoryRecordsNewDocumentsUpToItsLimit) {
    for (const char* n : {"a.htm", "b.htm", "c.htm"}) Dir.Write(n, std::string("<title>") + n + "</title>x");
    int changes = 0;
    V->OnHistoryChange = [&](TObject*) { ++changes; };

    V->LoadFromFile(Dir.File("a.htm"));
    V->LoadFromFile(Dir.File("b.htm"));
    EXPECT_EQ(V->History().Count(), 0) << "HistoryMaxCount 0 records nothing";
    EXPECT_EQ(changes, 0);

    V->SetHistoryMaxCount(2);
    V->LoadFromFile(Dir.File("c.htm"));
    ASSERT_EQ(V->History().Count(), 1);
    EXPECT_EQ(V->History()[0], Dir.File("c.htm"));
    EXPECT_EQ(changes, 1);
    V->ScrollTo(0);
    V->LoadFromFile(Dir.File("a.htm"));
    ASSERT_EQ(V->History().Count(), 2);
    EXPECT_EQ(V->History()[0], Dir.File("a.htm"));
    EXPECT_EQ(V->History()[1], Dir.File("c.htm"));
    EXPECT_EQ(V->TitleHistory()[0], "a.htm");
    EXPECT_EQ(V->TitleHistory()[1], "c.htm");
    V->LoadFromFile(Dir.File("b.htm"));
    ASSERT_EQ(V->History().Count(), 2) << "the oldest entry goes";
    EXPECT_EQ(V->History()[0], Dir.File("b.htm"));
    EXPECT_EQ(V->History()[1], Dir.File("a.htm"));
    EXPECT_EQ(V->PositionHistory().size(), 2u);
    EXPECT_EQ(V->HistoryIndex(), 0);
    EXPECT_EQ(changes, 3);

    // Lowering the limit clears the history and raises the event once; setting it again with an
    // empty history raises nothing.
    V->SetHistoryMaxCount(1);   // lowering empties the history
    EXPECT_EQ(V->History().Count(), 0);
    EXPECT_EQ(changes, 4);
    V->SetHistoryMaxCount(0);   // nothing to clear: no event
    EXPECT_EQ(changes, 4);
}

// Each row is one link clicked on its own page: Type is the expected FileType after the click and
// History the expected count, where 1 means the click loaded nothing beyond link.htm.
TEST_F(Viewer, ClickedLinksFollowAnchorsHtmlFilesAndPictures) {
    Dir.Write("pic.jpeg", "not really a picture");
    Dir.Write("notes.txt", "text");
    Dir.Write("b.htm", "<a name=there>b</a>");
    struct {
        const char* Url;
        const char* File;
        int Type;
        int History;
    } rows[] = {
        {"#nowhere", "link.htm", ftHTML, 1},   // a destination not in the document: nothing
        {"notes.txt", "link.htm", ftHTML, 1},  // other extensions: nothing
        {"pic.jpeg", "pic.jpeg", ftImage, 2},
        {"b.htm#there", "b.htm", ftHTML, 2},
    };
    for (const auto& r : rows) {
        // A fresh viewer per row, so every row's history starts empty and counts only link.htm and
        // what the click loads.
        V = std::make_unique<TPageViewer>();
        V->resize(400, 300);
        V->show();
        V->SetHistoryMaxCount(5);
        Dir.Write("link.htm", std::string("<a href=\"") + r.Url + "\">the link</a>");
        V->LoadFromFile(Dir.File("link.htm"));
        Paint();
        TSection* s = FirstText();
        ASSERT_NE(s, nullptr);
        // A press and release at the same point, on the third character of "the link", make a
        // click.
        V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 2), YOfLine(s));
        V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 2), YOfLine(s));
        EXPECT_EQ(V->CurrentFile(), Dir.File(r.File)) << r.Url;
        EXPECT_EQ(V->FileType(), r.Type) << r.Url;
        EXPECT_EQ(V->History().Count(), r.History) << r.Url;
    }
}

TEST_F(Viewer, HotSpotClickHandledStopsFollowing) {
    Dir.Write("b.htm", "b");
    Dir.Write("a.htm", "<a href=\"b.htm\">to b</a>");
    V->LoadFromFile(Dir.File("a.htm"));
    Paint();
    TSection* s = FirstText();
    ASSERT_NE(s, nullptr);
    const int x = XOfChar(s, 1), y = YOfLine(s);
    std::vector<std::string> clicks;
    // The handler gets the href as written; setting handled to true keeps the viewer on a.htm, and
    // once the handler is cleared, the same click loads b.htm.
    V->OnHotSpotClick = [&](TObject*, const std::string& src, bool& handled) {
        clicks.push_back(src);
        handled = true;
    };
    V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
    V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
    EXPECT_EQ(clicks, std::vector<std::string>{"b.htm"});
    EXPECT_EQ(V->CurrentFile(), Dir.File("a.htm"));
    V->OnHotSpotClick = nullptr;
    V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
    V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
    EXPECT_EQ(V->CurrentFile(), Dir.File("b.htm"));
}

// In "first link plain second", indices 1 and 3 are in the first link, 13 and 14 in "plain" and 19
// in "second"; the event fires only on the moves to 1, 13 and 19, with an empty name when leaving
// a link.
TEST_F(Viewer, HotSpotCoveredFiresOnlyWhenTheLinkChanges) {
    LoadBuffer("<a href=\"one.htm\">first link</a> plain <a href=\"two.htm\">second</a>");
    Paint();
    TSection* s = FirstText();
    ASSERT_NE(s, nullptr);
    std::vector<std::string> covered;
    V->OnHotSpotCovered = [&](TObject*, const std::string& src) { covered.push_back(src); };
    const int y = YOfLine(s);
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 1), y);
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 3), y);
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 13), y);   // "plain"
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 14), y);
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 19), y);   // "second"
    EXPECT_EQ(covered, (std::vector<std::string>{"one.htm", "", "two.htm"}));
    EXPECT_EQ(V->URL(), "two.htm");
    // The cursor is a pointing hand over a link and an I-beam over plain text.
    EXPECT_EQ(V->PaintPanel()->cursor().shape(), Qt::PointingHandCursor);
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, XOfChar(s, 13), y);
    EXPECT_EQ(V->PaintPanel()->cursor().shape(), Qt::IBeamCursor);
}

// Delay 0 and an empty Url mean OnMetaRefresh never ran, since both start that way; a zero delay
// is also not reported. OnMeta sees every row's tag as written.
TEST_F(Viewer, MetaRefreshNeedsADelayAndAUrl) {
    struct {
        const char* Content;
        int Delay;
        const char* Url;
    } rows[] = {
        {"5; url=Next.htm", 5, "Next.htm"},
        {"2;URL=http://x/", 2, "http://x/"},
        {"5", 0, ""},            // no ';'
        {"5; next.htm", 0, ""},  // no "url="
        {"x; url=a.htm", 0, ""},
        {"0; url=a.htm", 0, ""},
    };
    for (const auto& r : rows) {
        int delay = 0;
        std::string url;
        std::vector<std::string> metas;
        V->OnMetaRefresh = [&](TObject*, int d, const std::string& u) {
            delay = d;
            url = u;
        };
        V->OnMeta = [&](TObject*, const std::string& h, const std::string&, const std::string& c) {
            metas.push_back(h + "|" + c);
        };
        LoadBuffer(std::string("<meta http-equiv=\"Refresh\" content=\"") + r.Content + "\">x");
        EXPECT_EQ(delay, r.Delay) << r.Content;
        EXPECT_EQ(url, r.Url) << r.Content;
        EXPECT_EQ(metas, std::vector<std::string>{std::string("Refresh|") + r.Content});
    }
    // Both handlers capture locals of the last loop pass by reference, so they are cleared before
    // those locals go out of scope.
    V->OnMeta = nullptr;
    V->OnMetaRefresh = nullptr;
}

// OnProcessing on counts layouts: a height-only resize makes none and keeps the pixel position,
// while a width change makes one and keeps the position code, a block index and an offset into it.
TEST_F(Viewer, WidthResizeReformatsAndKeepsTheTopBlockHeightResizeDoesNot) {
    LoadBuffer(Paragraphs(300));
    V->ScrollTo(2000);
    const TPositionCode before = V->GetPositionCode();
    int layouts = 0;
    V->OnProcessing = [&](TObject*, bool on) { layouts += on ? 1 : 0; };
    V->resize(400, 200);
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(V->Position(), 2000);
    V->resize(250, 200);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(V->GetPositionCode(), before) << "the same block at the top, at the same offset";
}

TEST_F(Viewer, PositionOfABlockTallerThan65535PixelsRestoresExactly) {
    // One paragraph of many short words at a narrow width: a single block far taller than a
    // 16-bit offset could hold.
    std::string text = "<p>";
    // 30000 words of "ab " at a width of 120 make one block over 100000 pixels tall, so an offset
    // of about 90000 within it needs more than 16 bits.
    for (int i = 0; i < 30000; ++i) text += "ab ";
    V->resize(120, 300);
    LoadBuffer(text + "<p>end");
    int tallest = 0;
    // Picks the first tallest section; the offset expected below is 90000 minus that section's
    // top.
    for (int i = 0; i < V->SectionList().Count(); ++i)
        if (V->SectionList()[i]->Height > V->SectionList()[tallest]->Height) tallest = i;
    ASSERT_GT(V->SectionList()[tallest]->Height, 100000);
    V->ScrollTo(90000);
    ASSERT_EQ(V->Position(), 90000);
    V->Reformat();
    EXPECT_EQ(V->Position(), 90000);
    EXPECT_EQ(V->GetPositionCode(), (TPositionCode{tallest, 90000 - V->SectionList().SectionTop(tallest)}));
}

// When the document fits, key presses move nothing; otherwise Down moves by VSmallChange, End
// stops at MaxVertical minus the panel height and Home returns to 0.
TEST_F(Viewer, ShortDocumentHasNoVerticalBarAndDoesNotScroll) {
    LoadBuffer("short");
    EXPECT_FALSE(V->verticalScrollBar()->isVisible());
    QTest::keyClick(V.get(), Qt::Key_Down);
    QTest::keyClick(V.get(), Qt::Key_End);
    EXPECT_EQ(V->Position(), 0);

    LoadBuffer(Paragraphs(100));
    EXPECT_TRUE(V->verticalScrollBar()->isVisible());
    QTest::keyClick(V.get(), Qt::Key_Down);
    EXPECT_EQ(V->Position(), TPageViewer::VSmallChange);
    QTest::keyClick(V.get(), Qt::Key_End);
    EXPECT_EQ(V->Position(), V->MaxVertical() - V->PanelHeight());
    QTest::keyClick(V.get(), Qt::Key_Home);
    EXPECT_EQ(V->Position(), 0);
}

TEST_F(Viewer, DoubleClickSelectsAWordOfWordCharacters) {
    LoadBuffer("abc-def ghi");
    Paint();
    TSection* s = FirstText();
    ASSERT_NE(s, nullptr);
    const int y = YOfLine(s);
    // XOfChar gives the middle of 'd', so one pixel less is still on 'd'; the selection starts at
    // the block's FirstPos plus 4.
    V->HTMLDoubleClick(XOfChar(s, 4) - 1, y);   // on the left half of 'd'
    EXPECT_EQ(V->SelStart(), s->FirstPos + 4);
    EXPECT_EQ(V->SelLength(), 3) << "\"def\": '-' is no word character";
    V->SetSelLength(0);
    // The blank between "abc-def" and "ghi" is index 7; double-clicking it selects nothing.
    V->HTMLDoubleClick(XOfChar(s, 7) - 1, y);   // on the blank
    EXPECT_EQ(V->SelLength(), 0);
}

TEST_F(Viewer, DragSelectsAndExtendsFromTheAnchor) {
    LoadBuffer("abcdef ghijkl");
    Paint();
    TSection* s = FirstText();
    ASSERT_NE(s, nullptr);
    const int y = YOfLine(s);
    // Pressing just left of the middle of 'c' and dragging to just left of the middle of 'h'
    // selects positions 2 to 8 of "abcdef ghijkl", six characters.
    V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 2) - 2, y);
    V->HTMLMouseMove(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 8) - 2, y);
    EXPECT_EQ(V->SelStart(), s->FirstPos + 2);
    EXPECT_EQ(V->SelLength(), 6);
    // Dragging back to the first character selects from there to the press point, positions 0 to
    // 2.
    V->HTMLMouseMove(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 0) - 2, y);
    V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 0) - 2, y);
    EXPECT_EQ(V->SelStart(), s->FirstPos);
    EXPECT_EQ(V->SelLength(), 2) << "back past the anchor";
    // Turning selection off clears the existing selection.
    V->SetNoSelect(true);
    EXPECT_EQ(V->SelLength(), 0);
}

TEST_F(Viewer, DraggingAboveTheWindowScrollsFromATimer) {
    std::string lines;   // one block of lines, so that every step's point lands on text
    for (int i = 0; i < 300; ++i) lines += "Line number " + std::to_string(i) + "<br>";
    LoadBuffer(lines);
    V->ScrollTo(2000);
    Paint();
    TSection* s = nullptr;
    // Takes the first block below y 2000 that has lines, which the Paint above has placed, so the
    // press lands on text.
    for (int i = 0; i < V->SectionList().Count() && !s; ++i)
        if (auto* t = dynamic_cast<TSection*>(V->SectionList()[i]); t && t->Top > 2000 && !t->Lines.empty()) s = t;
    ASSERT_NE(s, nullptr);
    V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, XOfChar(s, 3), YOfLine(s));
    // A move to y = -20 starts auto-scrolling; the first step happens at once and later steps come
    // from the timer, which WaitUntil lets run for up to two seconds.
    V->HTMLMouseMove(Qt::LeftButton, Qt::NoModifier, 20, -20);
    EXPECT_TRUE(V->AutoScrolling());
    EXPECT_EQ(V->Position(), 2000 - 8 * TPageViewer::VSmallChange) << "20 pixels above: 8 lines a step";
    ASSERT_TRUE(WaitUntil([&] { return V->Position() <= 2000 - 16 * TPageViewer::VSmallChange; },
                          std::chrono::milliseconds(2000)));
    EXPECT_GT(V->SelLength(), 0);
    // A load while it runs, and freeing the viewer, are safe: the timer belongs to the viewer.
    LoadBuffer(Paragraphs(10));
    V.reset();
    ProcessMessages();
}

TEST_F(Viewer, AutoScrollStopsWhenTheButtonIsReleased) {
    LoadBuffer(Paragraphs(300));
    V->HTMLMouseDown(Qt::LeftButton, Qt::NoModifier, 20, 20);
    // Five pixels below the window gives one step of VSmallChange at once, and releasing the
    // button stops the scrolling.
    V->HTMLMouseMove(Qt::LeftButton, Qt::NoModifier, 20, V->height() + 5);
    EXPECT_TRUE(V->AutoScrolling());
    EXPECT_EQ(V->Position(), TPageViewer::VSmallChange);
    V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, 20, V->height() + 5);
    EXPECT_FALSE(V->AutoScrolling());
}

// FormSubmit only posts the call: the handler runs when messages are processed and gets the values
// as they were at the call.
TEST_F(Viewer, FormSubmissionRunsAfterTheCallWithItsOwnCopies) {
    std::vector<std::string> seen;
    V->SetOnFormSubmit([&](TObject*, const std::string& a, const std::string& t, const std::string& e,
                           const std::string& m, std::unique_ptr<TStringList> r) {
        seen.push_back(a + "|" + t + "|" + e + "|" + m + "|" + (*r)[0]);
    });
    {
        std::string action = "go.cgi";
        auto results = std::make_unique<TStringList>();
        results->Add("name=value");
        V->SectionList().Host()->FormSubmit(action, "frame", "enc", "POST", std::move(results));
        // Changing the caller's string after FormSubmit shows that the posted call holds its own
        // copy.
        action = "changed";
    }
    EXPECT_TRUE(seen.empty()) << "deferred";
    ProcessMessages();
    EXPECT_EQ(seen, std::vector<std::string>{"go.cgi|frame|enc|POST|name=value"});

    // A viewer freed before the posted call runs drops it, and the results with it.
    auto results = std::make_unique<TStringList>();
    results->Add("x=1");
    V->SectionList().Host()->FormSubmit("a", "", "", "GET", std::move(results));
    // Freeing the viewer before ProcessMessages means the posted call never reaches the handler,
    // so seen keeps its single entry.
    V.reset();
    ProcessMessages();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Viewer, PropertyClampsAndRefusals) {
    // The image cache count is held to 0..20 and the default font size to at least 6; after 51 the
    // margin width reads 10 while 20 is kept, and the server root loses its blanks and trailing
    // '/'.
    V->SetImageCacheCount(50);
    EXPECT_EQ(V->ImageCacheCount(), 20);
    V->SetImageCacheCount(-3);
    EXPECT_EQ(V->ImageCacheCount(), 0);
    V->SetDefFontSize(3);
    EXPECT_EQ(V->DefFontSize(), 6);
    V->SetMarginWidth(51);
    EXPECT_EQ(V->MarginWidth(), 10);
    V->SetMarginWidth(20);
    EXPECT_EQ(V->MarginWidth(), 20);
    V->SetServerRoot("  /srv/www/ ");
    EXPECT_EQ(V->ServerRoot(), "/srv/www");
}

TEST_F(Viewer, LoadsDuringALoadAreIgnored) {
    Dir.Write("inner.htm", "inner");
    int sounds = 0;
    // Loading "outer" raises one sound request, and the handler starts a second load during the
    // first; that nested load has no effect, so the viewer keeps no file name and shows "outer".
    V->OnSoundRequest = [&](TObject*, const std::string&, int, bool) {
        ++sounds;
        V->LoadFromFile(Dir.File("inner.htm"));   // re-entrant: ignored
    };
    LoadBuffer("outer");
    EXPECT_EQ(sounds, 1);
    EXPECT_TRUE(V->CurrentFile().empty());
    auto* s = FirstText();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Text, "outer");
}

TEST_F(Viewer, ExpandFilenameResolvesLinksAsLinuxPaths) {
    Dir.Write("a.htm", "x");
    V->LoadFromFile(Dir.File("a.htm"));
    V->SetServerRoot("/srv/www");
    struct {
        const char* Base;
        const char* Link;
        std::string Expected;
    } rows[] = {
        {"", "b.htm", Dir.File("b.htm")},
        {"", " sub/../c%20d.htm ", Dir.File("c d.htm")},
        {"", "/pages/x.htm", "/srv/www/pages/x.htm"},
        {"", "file:///tmp/y.htm", "/srv/www/tmp/y.htm"},
        {"file:///base/dir/", "z.htm", "/base/dir/z.htm"},
        {"DosPath", "rel.htm", "rel.htm"},
    };
    for (const auto& r : rows) {
        V->SetBase(r.Base);
        EXPECT_EQ(V->HTMLExpandFilename(r.Link), r.Expected) << r.Base << " " << r.Link;
    }
}

TEST_F(Viewer, ImageAndTextFilesLoadAsTheirKinds) {
    Dir.Write("t.txt", "line <b>one</b>\nline two\n");
    Dir.Write("p.png", "junk");
    // A text file keeps its markup as literal text, one line per source line; a .png file loads as
    // a picture page whose single image's Source is the full path, even when its bytes are not a
    // picture.
    V->LoadTextFile(Dir.File("t.txt"));
    EXPECT_EQ(V->FileType(), ftText);
    auto* s = FirstText();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Text, "line <b>one</b>");
    V->LoadImageFile(Dir.File("p.png"));
    EXPECT_EQ(V->FileType(), ftImage);
    s = FirstText();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Images.size(), 1u);
    EXPECT_EQ(s->Images[0]->Source, Dir.File("p.png"));
}

// The 10 x 10 tile has one red pixel at its corner, so red shows at document points that are
// multiples of 10; after scrolling 3 pixels, panel y 7 is document y 10.
TEST_F(Viewer, BackgroundTilesScrollWithTheDocument) {
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    ASSERT_TRUE(tile.save(PathToQ(Dir.File("t.png")), "PNG"));
    Dir.Write("bg.htm", "<body background=\"t.png\">" + Paragraphs(100));
    V->LoadFromFile(Dir.File("bg.htm"));
    auto redAt = [&](int x, int y) { return V->PaintClip(QRect(x, y, 1, 1)).pixel(0, 0) == qRgb(255, 0, 0); };
    EXPECT_TRUE(redAt(0, 0));
    EXPECT_TRUE(redAt(10, 20));
    V->ScrollTo(3);
    EXPECT_FALSE(redAt(0, 0));
    EXPECT_TRUE(redAt(0, 7)) << "the grid is anchored at document y 0";
    EXPECT_TRUE(redAt(20, 17));
}

TEST_F(Viewer, BitmapRequestSuppliesPicturesWithTheirTransparentColour) {
    std::vector<std::string> asked;
    // The handler returns a 30 x 20 green picture with a magenta corner and magenta as its key
    // colour; the picture is then colour-keyed and paints green inside.
    V->SetOnBitmapRequest([&](TObject* sender, const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) {
        EXPECT_EQ(sender, V.get());
        asked.push_back(src);
        bitmap = std::make_shared<QImage>(30, 20, QImage::Format_RGB32);
        bitmap->fill(Qt::green);
        bitmap->setPixel(0, 0, qRgb(255, 0, 255));
        color = 0xFF00FF;
    });
    LoadBuffer("<img src=\"pics/a.gif\">");
    EXPECT_EQ(asked, std::vector<std::string>{"pics/a.gif"}) << "the name as written: the handler resolves it";
    auto* s = FirstText();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Images.size(), 1u);
    EXPECT_EQ(s->Images[0]->ImageWidth, 30);
    EXPECT_EQ(s->Images[0]->Transparent, itColorKeyed);
    Paint();
    const TImageObj& img = *s->Images[0];
    EXPECT_EQ(V->PaintClip(QRect(img.DrawX + 5, img.DrawY + 5 - V->Position(), 1, 1)).pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(Viewer, RightClickReportsTheLinkAndImageEventsTheImage) {
    LoadBuffer("<a href=\"x.htm\" target=t>link text</a> <img width=40 height=30>");
    Paint();
    TSection* s = FirstText();
    ASSERT_NE(s, nullptr);
    std::string url, target;
    V->OnRightClick = [&](TObject*, TRightClickParameters& p) {
        url = p.URL;
        target = p.Target;
    };
    // A right button release over link text reports its href and target without a press first.
    V->HTMLMouseUp(Qt::RightButton, Qt::NoModifier, XOfChar(s, 2), YOfLine(s));
    EXPECT_EQ(url, "x.htm");
    EXPECT_EQ(target, "t");

    const TImageObj& img = *s->Images[0];
    TImageObj* over = nullptr;
    TImageObj* clicked = nullptr;
    // Over a picture without a link, the move raises OnImageOver with the arrow cursor and a left
    // release raises OnImageClick, both with that image's object.
    V->OnImageOver = [&](TObject*, TImageObj* o, Qt::KeyboardModifiers, int, int) { over = o; };
    V->OnImageClick = [&](TObject*, TImageObj* o, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { clicked = o; };
    const int x = img.DrawX + 3, y = img.DrawY + 3 - V->Position();
    V->HTMLMouseMove(Qt::NoButton, Qt::NoModifier, x, y);
    EXPECT_EQ(over, &img);
    EXPECT_EQ(V->PaintPanel()->cursor().shape(), Qt::ArrowCursor);
    V->HTMLMouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
    EXPECT_EQ(clicked, &img);
}

TEST_F(Viewer, APageWhoseLayoutFailsIsDroppedAndTheViewerGoesOn) {
    std::vector<bool> processing;
    V->OnProcessing = [&](TObject*, bool on) { processing.push_back(on); };
    // Forty cells in one row make the layout throw EProcessError; the viewer still ends
    // processing, drops every section and then takes a resize, a reformat, a View Images toggle, a
    // paint and a new load without failing.
    std::string table = "<table><tr>";
    for (int i = 0; i < 40; ++i) table += "<td>x";
    EXPECT_THROW(LoadBuffer("<p>before" + table + "</table><p>after"), EProcessError);
    EXPECT_FALSE(V->Processing());
    EXPECT_EQ(processing, (std::vector<bool>{true, false}));
    EXPECT_EQ(V->SectionList().Count(), 0) << "no half-built table stays";
    // What a window resize, a splitter drag or View Images does next.
    V->resize(V->width() + 57, V->height());
    V->Reformat();
    V->SetViewImages(!V->ViewImages());
    V->PaintClip(QRect(0, 0, 100, 100));
    LoadBuffer("<p>next page");
    EXPECT_GT(V->SectionList().Count(), 0);
}
