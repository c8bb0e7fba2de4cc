// Text block painting, hit testing and copy, with fixed metrics (12-point text: 6 pixels a
// character, 12 high, descent 3) and a canvas that records its calls.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "viewer/PageObjects.h"
#include "viewer/PageSubs1.h"

namespace {

// Lays the document out at width 300 from y 0 and paints it at X 0, no scrolling.
struct TPaintedDoc : TTestDoc {
    // Records with the document's measurer M, so the widths it logs match those of layout.
    TRecordingCanvas Canvas{M};
    // Lays out and paints once at construction. Canvas.Calls therefore starts with the first
    // paint.
    explicit TPaintedDoc(const std::string& html, int width = 300) : TTestDoc(html) {
        Layout(width);
        Paint();
    }
    // Clears the record first, so that each call sees only this paint. The 1000 × 1000 clip covers
    // every test page.
    void Paint() {
        Canvas.Calls.clear();
        List.Draw(Canvas, TRect{0, 0, 1000, 1000}, 0, 1000, 0);
    }
    // Keeps the calls that start with prefix. rfind with start 0 tests only position 0.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : Canvas.Calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    // Returns null for a block that is not a TSection, such as a rule.
    TSection* Section(int i) { return dynamic_cast<TSection*>(List[i]); }
};

// Collects the copied text.
class TTextSink : public SelTextCount {
public:
    std::string Text;
    // Keeps the text and still passes it to the base counter, so that its count stays right.
    void AddText(const char* p, int size) override {
        Text.append(p, static_cast<size_t>(size));
        SelTextCount::AddText(p, size);
    }
};

}  // namespace

// Selection 2..8 covers "cdef g". It starts at 2 × 6 = 12, and "hi" resumes at 8 × 6 = 48. The
// baseline y 9 is the line bottom 12 minus descent 3.
TEST(Paint, MidWordSelectionSplitsTheWordIntoTwoRunsInInverseColours) {
    TPaintedDoc d("abcdef ghi");
    d.List.SelStart = 2;
    d.List.SelEnd = 8;
    d.Paint();
    // Baseline: line bottom 12, descent 3.
    EXPECT_EQ(d.Calls("TextOut"), (std::vector<std::string>{
        "TextOut 0,9 \"ab\" font=Times New Roman/12/0 color=000000 opaque=0",
        "TextOut 12,9 \"cdef g\" font=Times New Roman/12/0 color=FFFFFF opaque=1 brush=000000/0",
        "TextOut 48,9 \"hi\" font=Times New Roman/12/0 color=000000 opaque=0",
    }));
}

// In print output the selection is ignored, so the word stays in one run in normal colours.
TEST(Paint, SelectionIsNeverHighlightedInPrintOutput) {
    TPaintedDoc d("abcdef");
    d.List.SelStart = 1;
    d.List.SelEnd = 3;
    d.List.Printing = true;
    d.Paint();
    EXPECT_EQ(d.Calls("TextOut"),
              (std::vector<std::string>{"TextOut 0,9 \"abcdef\" font=Times New Roman/12/0 color=000000 opaque=0"}));
}

// With Printing set, white text is drawn grey on this canvas. A canvas reporting two colours draws
// it black.
TEST(Paint, WhiteTextPrintsInGreyOnColourAndBlackOnMonochrome) {
    struct TMonoCanvas : TRecordingCanvas {
        using TRecordingCanvas::TRecordingCanvas;
        int NumColors() const override { return 2; }
    };
    TPaintedDoc d("<font color=white>w</font>");
    d.List.Printing = true;
    d.Paint();
    EXPECT_EQ(d.Calls("TextOut")[0], "TextOut 0,9 \"w\" font=Times New Roman/12/0 color=2A0A0A0 opaque=0");
    TMonoCanvas mono(d.M);
    d.List.Draw(mono, TRect{0, 0, 1000, 1000}, 0, 1000, 0);
    EXPECT_EQ(mono.Calls[0], "TextOut 0,9 \"w\" font=Times New Roman/12/0 color=000000 opaque=0");
}

// "a" is 6 wide, so the subscript starts at x 6. Its baseline drops from 9 to 11. The superscript
// rises to 9 - 9 / 3 = 6.
TEST(Paint, SubscriptIsDrawnLowerAndSuperscriptHigher) {
    TPaintedDoc d("a<sub>b</sub><sup>c</sup>");
    const auto calls = d.Calls("TextOut");
    ASSERT_EQ(calls.size(), 3u);
    // 9-point shifted text: descent 2, line spacing 9.
    EXPECT_EQ(calls[0].substr(0, 12), "TextOut 0,9 ");
    EXPECT_EQ(calls[1].substr(0, 13), "TextOut 6,11 ");   // + 2 / 2 + 1
    EXPECT_EQ(calls[2].substr(0, 13), "TextOut 10,6 ");   // - 9 / 3
}

// The 10-high line gives the clip rectangle 0,0,1000,10 and the baseline 10 - 2 = 8.
TEST(Paint, PreformattedTextIsClippedToTheLine) {
    TPaintedDoc d("<pre>ab</pre>");
    const auto calls = d.Calls("TextRect");
    ASSERT_EQ(calls.size(), 1u);
    // 10-point fixed-pitch text: descent 2.
    EXPECT_EQ(calls[0].rfind("TextRect 0,0,1000,10 0,8 \"ab\"", 0), 0u) << calls[0];
}

TEST(Paint, NumberedMarkersInTheirTypes) {
    struct {
        int Number;
        char Type;
        const char* Text;
    } rows[] = {{4, 'I', "IV."}, {25, 'I', "XX."}, {30, 'a', "z."}, {1, 'A', "A."}, {3, 'i', "iii."},
                {12, '1', "12."}, {0, 'i', "0."}};
    // Each row is a number, a list type and the marker text expected.
    for (const auto& r : rows) EXPECT_EQ(ListNumberText(r.Number, r.Type), r.Text) << r.Number << r.Type;

    // The marker's right end is at 35 - 5 = 30. "IV." is 3 × 6 = 18 wide, so it starts at 12.
    TPaintedDoc d("<ol type=I start=4><li>x</ol>");
    // Right end 5 pixels left of the item's start indent (35): "IV." is 18 wide.
    EXPECT_EQ(d.Calls("TextOut")[0], "TextOut 12,9 \"IV.\" font=Times New Roman/12/0 color=000000 opaque=0");
}

TEST(Paint, BulletColourFollowsLevelAndBackground) {
    TPaintedDoc white("<ul><li>a</ul>");
    // Level 1 on white: a navy disc centred 8 left of the indent, at half the line height.
    EXPECT_EQ(white.Calls("Ellipse"),
              (std::vector<std::string>{"Ellipse 25,4,30,9 pen=800000/1/0 brush=800000/0"}));

    TPaintedDoc deeper("<ul><ul><ul><li>a</ul></ul></ul>");
    ASSERT_EQ(deeper.Calls("Ellipse").size(), 1u);
    // A single disc is drawn at level 3, and the pen and brush both show this colour.
    EXPECT_NE(deeper.Calls("Ellipse")[0].find("pen=0000FF/1/0 brush=0000FF/0"), std::string::npos) << "level 3 is red";

    TPaintedDoc black("<body bgcolor=black text=yellow><ul><li>a</ul>");
    ASSERT_EQ(black.Calls("Ellipse").size(), 1u);
    const std::string outline = black.Calls("Ellipse")[0];
    EXPECT_NE(outline.find("pen=00FFFF/1/0"), std::string::npos) << outline;
    // On a black background the bullet is an outline in a pen colour that differs from the level-1
    // colour on white. Its brush string ends in "/1".
    EXPECT_EQ(outline.substr(outline.size() - 2), "/1") << "a clear brush: " << outline;

    TPaintedDoc plain("<ul plain><li>a</ul>");
    // A "plain" list draws no bullet.
    EXPECT_TRUE(plain.Calls("Ellipse").empty());
}

// Block "a" lies at y 0..11, above the clip's top of 20. Only "b", at 26 after the 14 of paragraph
// space, is painted.
TEST(Paint, BlocksOutsideTheClipAreSkipped) {
    TPaintedDoc d("a<p>b");
    d.Canvas.Calls.clear();
    d.List.Draw(d.Canvas, TRect{0, 20, 1000, 1000}, 0, 1000, 0);
    EXPECT_EQ(d.Calls("TextOut").size(), 1u);
    EXPECT_NE(d.Calls("TextOut")[0].find("\"b\""), std::string::npos);
}

// Each character is 6 wide, and a point goes to the nearer edge. x 4 and x 9 give position 1 (XR
// 6), and x 10 gives 2. x 17 gives 3, the end. x 40 is past the text, so the result is 3 with
// inText false. Every hit reports the line height 12 and the top cell.
TEST(HitTest, FindCursorTakesTheNearerSideOfACharacter) {
    TPaintedDoc d("abc");
    struct {
        int X;
        int Pos;
        int XR;
        bool InText;
    } rows[] = {{2, 0, 0, true}, {4, 1, 6, true}, {9, 1, 6, true}, {10, 2, 12, true}, {17, 3, 18, true},
                {40, 3, 18, false}};
    for (const auto& r : rows) {
        int XR = -1, YR = -1, ht = 0;
        TCell* cell = nullptr;
        bool inText = true;
        EXPECT_EQ(d.List.FindCursor(d.M, r.X, 5, XR, YR, ht, cell, inText), r.Pos) << r.X;
        EXPECT_EQ(XR, r.XR) << r.X;
        EXPECT_EQ(inText, r.InText) << r.X;
        EXPECT_EQ(ht, 12);
        EXPECT_EQ(cell, &d.List);
    }
    int XR = 0, YR = 0, ht = 0;
    TCell* cell = nullptr;
    bool inText = true;
    // The only line covers y 0..11, so y 13 hits nothing and gives -1.
    EXPECT_EQ(d.List.FindCursor(d.M, 5, 13, XR, YR, ht, cell, inText), -1) << "below the last line";
}

TEST(HitTest, LeftOfTheLineGivesItsFirstPositionOutsideTheText) {
    TPaintedDoc d("<center>ab</center>");
    int XR = 0, YR = 0, ht = 0;
    TCell* cell = nullptr;
    bool inText = true;
    // The centred line starts at x 44. A point at x 1 gets the line's first position but is
    // outside its text.
    EXPECT_EQ(d.List.FindCursor(d.M, 1, 5, XR, YR, ht, cell, inText), 0);
    EXPECT_FALSE(inText);
}

TEST(HitTest, LinksUnderThePoint) {
    // "ab " is 18 wide, so "link" covers x 18..41. x 20 is on it, and x 5 is on plain text.
    TPaintedDoc d("ab <a href=\"x.htm\" target=f>link</a> cd");
    TUrlTarget u;
    TFormControlObj* ctl = nullptr;
    EXPECT_FALSE(d.List.GetURL(d.M, 5, 5, u, ctl));
    ASSERT_TRUE(d.List.GetURL(d.M, 20, 5, u, ctl));
    EXPECT_EQ(u.URL, "x.htm");
    EXPECT_EQ(u.Target, "f");
    EXPECT_FALSE(d.List.GetURL(d.M, 200, 5, u, ctl)) << "past the line's end";
}

TEST(HitTest, IsmapImageInsideALinkAppendsThePointInThePicture) {
    TPaintedDoc d("<a href=\"map.cgi\"><img ismap width=50 height=40></a>");
    TSection* s = d.Section(0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Images.size(), 1u);
    const TImageObj& img = *s->Images[0];
    TUrlTarget u;
    TFormControlObj* ctl = nullptr;
    // The point lies 10 right of and 5 below the image's drawn corner. The server-side map appends
    // those picture coordinates to the link as "?10,5".
    ASSERT_TRUE(d.List.GetURL(d.M, img.DrawX + 10, img.DrawY + 5, u, ctl));
    EXPECT_EQ(u.URL, "map.cgi?10,5");
    TImageObj* obj = nullptr;
    int IX = 0, IY = 0;
    ASSERT_TRUE(d.List.PtInObject(img.DrawX + 10, img.DrawY + 5, obj, IX, IY));
    EXPECT_EQ(obj, &img);
    EXPECT_EQ(IX, 10);
    EXPECT_EQ(IY, 5);
}

TEST(HitTest, ClientSideMapDecidesForItsImage) {
    // The map's area covers 0..10 in the picture. A hit there returns the area's link, not the
    // enclosing <a>.
    TPaintedDoc d("<map name=m><area shape=rect coords=0,0,10,10 href=\"in.htm\"></map>"
                  "<a href=\"out.htm\"><img usemap=#m border=0 width=50 height=40></a>");
    TSection* s = nullptr;
    for (int i = 0; i < d.List.Count() && !s; ++i)
        if (auto* t = d.Section(i); t && !t->Images.empty()) s = t;
    ASSERT_NE(s, nullptr);
    const TImageObj& img = *s->Images[0];
    TUrlTarget u;
    TFormControlObj* ctl = nullptr;
    const int top = img.DrawY;
    ASSERT_TRUE(d.List.GetURL(d.M, img.DrawX + 5, top + 5, u, ctl));
    EXPECT_EQ(u.URL, "in.htm");
    // A point outside every area gives no link, even though the image sits inside "out.htm".
    EXPECT_FALSE(d.List.GetURL(d.M, img.DrawX + 30, top + 30, u, ctl)) << "outside every area";
}

TEST(Copy, WholeLinesEndInCrLfAndIndentsBecomeBlanks) {
    // At width 30, five characters fit a line, so the text wraps after "aaaa ". Each copied line
    // then ends in CR LF.
    TPaintedDoc d("aaaa bbbb", 30);   // two lines
    d.List.SelStart = 0;
    d.List.SelEnd = 9;
    TTextSink sink;
    d.List.TextSink = &sink;
    d.List.CopyToClipboard();
    EXPECT_EQ(sink.Text, "aaaa \r\nbbbb\r\n");

    TPaintedDoc list("<ul><ul><li>x</ul></ul>");
    list.List.SelStart = 0;
    list.List.SelEnd = 1;
    TTextSink sink2;
    list.List.TextSink = &sink2;
    list.List.CopyToClipboard();
    // The two list levels put the item at x 70.
    EXPECT_EQ(sink2.Text, "      x\r\n") << "70 pixels of indent give six blanks";
}

TEST(Copy, TheEmptyLineThatClearPutsAboveABlockAddsNoLineBreak) {
    // The block with ClearMode 1 is the one after <br clear=left>. Its first line is the empty
    // line that moves it below the float.
    TPaintedDoc d("<img align=left width=30 height=60>Beside<br clear=left>Below");
    TSection* below = nullptr;
    for (int i = 0; i < d.List.Count(); ++i)
        if (auto* s = d.Section(i); s && s->ClearMode == 1) below = s;
    ASSERT_NE(below, nullptr);
    ASSERT_GE(below->Lines.size(), 2u);
    ASSERT_EQ(below->Lines[0].Ln, 0) << "the clearing line holds no characters";
    d.List.SelStart = below->FirstPos;
    d.List.SelEnd = below->FirstPos + below->CharCount;
    TTextSink sink;
    d.List.TextSink = &sink;
    d.List.CopyToClipboard();
    EXPECT_EQ(sink.Text, "Below\r\n");
    d.List.TextSink = nullptr;
    // The copy gives 5 characters plus one CR LF: 7.
    EXPECT_EQ(d.List.SelectionLength(), 7);

    d.List.SelStart = 0;
    TTextSink all;
    d.List.TextSink = &all;
    d.List.CopyToClipboard();
    // The copy starts with three blanks for the float's indent and then the image marker. After
    // "Beside" there is no extra line break for the clearing line.
    EXPECT_EQ(all.Text, "   \x04" "Beside\r\nBelow\r\n") << "the float's indent as blanks, then no empty line";
}
