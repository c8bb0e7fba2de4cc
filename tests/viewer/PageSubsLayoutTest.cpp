// Line breaking and the model's queries, with fixed metrics: 12-point text is 6 pixels a
// character and 12 high (descent 3).
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "viewer/PageObjects.h"
#include "viewer/PageSubs1.h"

namespace {

// Collects every dump record that begins "line y=", each up to but not including its newline. If
// the last record has no newline, e is npos, so substr takes the rest of the dump and p becomes
// npos, which ends the loop on the next find.
std::vector<std::string> LinesOf(const std::string& dump) {
    std::vector<std::string> out;
    size_t p = 0;
    while ((p = dump.find("line y=", p)) != std::string::npos) {
        const size_t e = dump.find('\n', p);
        out.push_back(dump.substr(p, e - p));
        // Resumes the search at the newline so that the same record is not found again.
        p = e;
    }
    return out;
}

}  // namespace

// Widths are traced with 6 pixels a character. "aaaa bbbb" is 9 × 6 = 54, so 54 fits exactly and
// 53 breaks. Centred "ab" is 12 wide, giving (100 - 12) / 2 = 44, and right-aligned gives 100 - 12
// - 1 = 87. A paragraph's y=14 is its block space. The baseline image's before=21 is 30 - 9, the
// text's ascent being 12 - 3. The top-aligned image's after=18 is 30 - 12. The image line's 20
// pushes "bb" to 12 + 20 = 32.
TEST(Layout, LineBreaking) {
    struct {
        const char* Name;
        const char* Html;
        int Width;
        std::vector<std::string> Lines;
    } rows[] = {
        {"exact fit stays on one line", "aaaa bbbb", 54, {"line y=0 x=0 ht=12 desc=3 before=0 after=0 \"aaaa bbbb\""}},
        {"one pixel less breaks after the blank", "aaaa bbbb", 53,
         {"line y=0 x=0 ht=12 desc=3 before=0 after=0 \"aaaa \"", "line y=12 x=0 ht=12 desc=3 before=0 after=0 \"bbbb\""}},
        {"a word wider than the line stays whole with its blank", "aaaaaaaaaa bb", 30,
         {"line y=0 x=0 ht=12 desc=3 before=0 after=0 \"aaaaaaaaaa \"", "line y=12 x=0 ht=12 desc=3 before=0 after=0 \"bb\""}},
        {"a marker that does not fit ends the line", "aa<img width=100 height=20>bb", 60,
         {"line y=0 x=0 ht=12 desc=3 before=0 after=0 \"aa\"", "line y=12 x=0 ht=0 desc=0 before=20 after=0 \"\\img\"",
          "line y=32 x=0 ht=12 desc=3 before=0 after=0 \"bb\""}},
        {"centre", "<p align=center>ab", 100, {"line y=14 x=44 ht=12 desc=3 before=0 after=0 \"ab\""}},
        {"right ends one pixel left of the right side", "<p align=right>ab", 100,
         {"line y=14 x=87 ht=12 desc=3 before=0 after=0 \"ab\""}},
        {"trailing blanks do not count for the centre", "<center>ab </center>", 100,
         {"line y=0 x=44 ht=12 desc=3 before=0 after=0 \"ab \""}},
        {"an image on the baseline raises the line", "a<img width=10 height=30>", 100,
         {"line y=0 x=0 ht=12 desc=3 before=21 after=0 \"a\\img\""}},
        {"a top-aligned image adds space below", "a<img align=top width=10 height=30>", 100,
         {"line y=0 x=0 ht=12 desc=3 before=0 after=18 \"a\\img\""}},
    };
    // Each row gets a fresh document. A failure prints the row's name and the whole dump.
    for (const auto& r : rows) {
        TTestDoc d(r.Html);
        const std::string dump = d.Layout(r.Width);
        EXPECT_EQ(LinesOf(dump), r.Lines) << r.Name << "\n" << dump;
    }
}

// Three blocks each 12 high give the document height 3 × 12 = 36. This holds only if the empty
// middle line takes the 12 of the current font.
TEST(Layout, EmptyLineOfABreakKeepsTheFontHeight) {
    TTestDoc d("a<br><br>b");
    d.Layout(200);
    ASSERT_EQ(d.List.Count(), 3);
    EXPECT_EQ(d.List[1]->Height, 12);
    EXPECT_EQ(d.DocHeight, 36);
}

// The float's width 50 plus 5 pixels of space puts the text at x=55. The cleared block starts at
// the first line's bottom, 12, and ends at 12 + 88 + 12 = 112, below the float's 100.
TEST(Layout, ClearMovesBelowTheFloat) {
    TTestDoc d("<img align=left width=50 height=100>x<br clear=left>y");
    const std::string dump = d.Layout(300);
    ASSERT_EQ(d.List.Count(), 2) << dump;
    // The float covers y 0..99; the block moves down to its bottom (an empty line of 88) and
    // then has its line of text.
    EXPECT_EQ(d.List[1]->Top, 12);
    EXPECT_EQ(d.List[1]->Height, 88 + 12) << dump;
    // The text beside the float starts right of it and its space.
    EXPECT_EQ(LinesOf(dump)[0], "line y=0 x=55 ht=12 desc=3 before=0 after=0 \"\\imgx\"") << dump;
}

TEST(Layout, RightFloatNarrowsTheLine) {
    TTestDoc d("<img align=right width=40 height=30>aaaa bbbb cccc");
    const std::string dump = d.Layout(100);
    // 100 - 40 - 5 = 55 pixels: nine characters fit, and the line is cut back to the last
    // blank because the ninth is not one.
    EXPECT_EQ(LinesOf(dump)[0], "line y=0 x=0 ht=12 desc=3 before=0 after=0 \"\\imgaaaa \"") << dump;
    // Align 4 is the value the dump shows for a right float. Its x=60 is the width of 100 minus
    // the image's 40.
    EXPECT_TRUE(dump.find("image @0 src= align=4 w=40 h=30 x=60") != std::string::npos) << dump;
}

// Each list level adds 35 pixels. Text after both lists are closed returns to x=0.
TEST(Layout, ListItemsIndentByLevel) {
    TTestDoc d("<ul><li>a<ul><li>b</ul></ul>c");
    const auto lines = LinesOf(d.Layout(300));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("x=35 "), std::string::npos);
    EXPECT_NE(lines[1].find("x=70 "), std::string::npos);
    EXPECT_NE(lines[2].find("x=0 "), std::string::npos);
}

// The maximum is the whole unbroken text, 9 characters × 6, plus the float's 20 + 5 and the
// level-1 indent 35. The minimum uses the longest word "defgh", 5 × 6, with the same additions.
TEST(Layout, MinMaxWidthCountsFloatsAndListIndent) {
    TTestDoc d("<ul><li>abc defgh<img align=left width=20 height=5></ul>");
    d.Layout(400);
    int mn = 0, mx = 0;
    d.List.MinMaxWidth(d.M, mn, mx);
    EXPECT_EQ(mx, 9 * 6 + 25 + 35);
    EXPECT_EQ(mn, 5 * 6 + 25 + 35);
}

// Preformatted text keeps one line even at width 100. Its full width of 800 becomes the scroll
// width and the maximum, while the minimum is capped at 500.
TEST(Layout, PreNeverWrapsAndReportsAtMost500AsMinimum) {
    TTestDoc d("<pre>" + std::string(160, 'x') + "</pre>");   // 160 × 5 pixels at 10 points
    const std::string dump = d.Layout(100);
    EXPECT_EQ(LinesOf(dump).size(), 1u);
    EXPECT_EQ(d.ScrollWidth, 800);
    int mn = 0, mx = 0;
    d.List.MinMaxWidth(d.M, mn, mx);
    EXPECT_EQ(mx, 800);
    EXPECT_EQ(mn, 500);
}

// One entry per block, in document order.
TEST(Layout, BlockSpacesAndRules) {
    TTestDoc d("a<p>b<h4>c</h4><hr>");
    d.Layout(400);
    std::vector<int> heights;
    for (int i = 0; i < d.List.Count(); ++i) heights.push_back(d.List[i]->Height);
    // a, paragraph space 14, b, heading space 8, c (12 points), heading space 8, rule 20 - 2 + 2.
    EXPECT_EQ(heights, (std::vector<int>{12, 14, 12, 8, 12, 8, 20}));
    // SectionTop(2) is the sum of the two heights above the third block: 12 + 14.
    EXPECT_EQ(d.List.SectionTop(2), 26);
    // An index past the end gives 66, the sum of the first six heights, without the rule's 20.
    EXPECT_EQ(d.List.SectionTop(99), 12 + 14 + 12 + 8 + 12 + 8);
}

// Parses without laying out, so the heights come straight from the parser at default size 10. h1's
// 24 points scale by 10/12 to 20.
TEST(Layout, HeightsFollowTheDefaultFontSize) {
    TSectionList list;
    list.SetDefaults("Arial", "Courier New", 10, clBlack, clBlue, clWhite);
    const std::string html = "<h1>x</h1>";
    // The second argument is null and the callbacks are default.
    ParseHtmlBuffer(list, nullptr, html.data(), static_cast<int>(html.size()), TParseCallbacks());
    const std::string tree = DumpSections(list, false);
    EXPECT_NE(tree.find("font=Arial/20/B"), std::string::npos) << tree;   // 24 points at size 10
    EXPECT_EQ(list[0]->Height, MulDiv(16, 10, 12));
}

// Calls SetDefaults after parsing, so fonts already built must pick up the new names. The <tt> run
// takes the fixed-pitch name, at 10 points. The link keeps its underline and takes the colour
// shown as 0000FF.
TEST(Layout, ChangingDefaultsRebuildsFonts) {
    TTestDoc d("<tt>code</tt> text <a href=u>link</a>");
    d.List.SetDefaults("Arial", "Liberation Mono", 12, clBlack, clRed, clWhite);
    const std::string tree = d.Tree();
    EXPECT_NE(tree.find("\"code\" font=Liberation Mono/10/"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\" text \" font=Arial/12/"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"link\" font=Arial/12/U color=0000FF link=u"), std::string::npos) << tree;
}

// With no blocks, the height stays 0 and no point maps to a position.
TEST(Layout, EmptyDocumentHasNoHeightAndNoPositions) {
    TTestDoc d("");
    d.Layout(300);
    EXPECT_EQ(d.DocHeight, 0);
    int xr, yr, ht;
    TCell* cell = nullptr;
    bool inText;
    EXPECT_EQ(d.List.FindCursor(d.M, 10, 10, xr, yr, ht, cell, inText), -1);
}

// Positions count "a", "b", the image marker and "c" as 0..3. The paragraph break takes none, so
// 'd' is 4 and CharCount is 7. Position 5 is 'e', one character in: x = 6.
TEST(Layout, PositionsRunThroughTheDocument) {
    TTestDoc d("ab<img src=x.gif>c<p>de<br>f");
    d.Layout(300);
    char ch;
    TSectionBase* obj;
    ASSERT_TRUE(d.List.GetChAtPos(2, ch, obj));
    EXPECT_EQ(ch, TSection::ImageMarker);
    ASSERT_TRUE(d.List.GetChAtPos(4, ch, obj));
    EXPECT_EQ(ch, 'd');
    EXPECT_EQ(d.List.CharCount, 7);
    int x, y;
    ASSERT_TRUE(d.List.CursorToXY(d.M, 5, x, y));
    EXPECT_EQ(x, 6);
    // The first line is raised by the 16-pixel placeholder (16 - 9 above the text), then the space.
    EXPECT_EQ(y, 7 + 12 + 14);
}

// "Café d'ÉTÉ " takes positions 0..10, with "ÉTÉ" at 7. The paragraph break takes none, so the
// lower-case "été" starts at 11. With the third argument true, the upper-case match at 7 is passed
// over.
TEST(Layout, FindStringIgnoresWindows1252Case) {
    TTestDoc d("Caf\xE9 d'\xC9T\xC9 <p>\xE9t\xE9 again");
    d.Layout(300);
    EXPECT_EQ(d.List.FindString(0, "\xE9t\xE9", false), 7);
    EXPECT_EQ(d.List.FindString(8, "\xE9t\xE9", false), 11);
    EXPECT_EQ(d.List.FindString(0, "\xE9t\xE9", true), 11);
    EXPECT_EQ(d.List.FindString(0, "missing", false), -1);
}

// With SelStart equal to SelEnd (both start at 0 here), the length is 0.
TEST(Layout, SelectionLengthCountsTextAndLineEnds) {
    TTestDoc d("abc<p>de");
    d.Layout(300);
    EXPECT_EQ(d.List.SelectionLength(), 0);
    d.List.SelStart = 1;
    d.List.SelEnd = 5;
    // "bc" CR LF, the paragraph space's CR LF, "de" CR LF.
    EXPECT_EQ(d.List.SelectionLength(), 2 + 2 + 2 + 2 + 2);
}

// Each block is copied into a second list through CreateCopy and laid out at the same width from y
// 0. Its dump must equal the original's byte for byte.
TEST(Layout, CopiedDocumentLaysOutTheSame) {
    TTestDoc d("<ul><li>one two three</ul><hr><pre>x y</pre>");
    const std::string original = d.Layout(80);
    TSectionList copy;
    copy.SetDefaults("Times New Roman", "Courier New", 12, clBlack, clBlue, clWhite);
    for (int i = 0; i < d.List.Count(); ++i) copy.Add(d.List[i]->CreateCopy(&copy));
    int sw, curs = 0;
    copy.DoLogic(d.M, 0, 80, sw, curs);
    EXPECT_EQ(DumpSections(copy, true), original);
}

TEST(Layout, ListsThatAreLeftLeaveNoIndentBehind) {
    // Every list level used to stay in the cell's indents, marked ended, and every later block
    // scanned them all.
    std::string html;
    // Three hundred nested lists, each followed by a paragraph and a rule. The indent list must
    // stay small after each list is left.
    for (int i = 0; i < 300; ++i) html += "<ul><li>a<ul><li>b</ul></ul><p>c<hr>";
    TTestDoc d(html);
    d.Layout(300);
    EXPECT_LE(d.List.Indents.L.size(), 2u);
    // A rule inside a list keeps the list's indent when painted.
    TTestDoc rule("<ul><li>a<hr></ul>b");
    rule.Layout(300);
    THorzLine* hr = nullptr;
    for (int i = 0; i < rule.List.Count() && !hr; ++i) hr = dynamic_cast<THorzLine*>(rule.List[i]);
    ASSERT_TRUE(hr) << DumpSections(rule.List, false);
    // The rule keeps the level-1 list indent of 35.
    EXPECT_EQ(hr->LeftOffset, 35);
    TRecordingCanvas canvas(rule.M);
    rule.Paint(canvas, TRect{0, 0, 300, 300}, 0, 300, 0);
    // This checks only that painting produces some canvas calls.
    EXPECT_EQ(canvas.Calls.size() > 0, true);
}
