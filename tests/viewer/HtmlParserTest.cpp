// From HTML text to the block tree, checked through the text dump.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "viewer/PageObjects.h"
#include "viewer/HtmlParser.h"
#include "viewer/PageSubs1.h"

namespace {

// CountOf counts occurrences that may overlap, because each search restarts one character past the
// previous hit. Assertions on a count fail when there are extra copies as well as missing ones.
int CountOf(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// Has is a plain substring test on the dump text. An expected fragment may be part of a line, or
// span several lines joined by "\n". Where in the dump it appears is not checked.
bool Has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

}  // namespace

// Three P tags follow "a", one of them empty, and together they must give exactly one
// ParagraphSpace. Counting over the whole dump makes a duplicate space show up as 2.
TEST(HtmlParser, SecondParagraphTagAddsNoSecondSpace) {
    EXPECT_EQ(CountOf(TTestDoc("a<p><p></p><p>b").Tree(), "ParagraphSpace"), 1);
    // A P directly after a cell's start adds none at all.
    EXPECT_EQ(CountOf(TTestDoc("<table><tr><td><p>x</table>").Tree(), "ParagraphSpace"), 0);
}

TEST(HtmlParser, ListsNumberAndCloseAsWritten) {
    // Each row pairs markup with a fragment of its dump. In the first row the second LI reads
    // number=2, which shows the first was numbered 1.
    struct {
        const char* Name;
        const char* Html;
        const char* Expected;
    } rows[] = {
        {"OL numbers from 1", "<ol><li>a<li>b</ol>", "OListItem level=1 align=1 number=2 type=1"},
        {"START 0 numbers from 0", "<ol start=0><li>a</ol>", "number=0 type=1"},
        {"a negative START is ignored", "<ol start=-3><li>a</ol>", "number=1 type=1"},
        {"TYPE=a numbers with that type", "<ol type=a><li>a</ol>", "number=1 type=a"},
        {"UL PLAIN", "<ul plain><li>a</ul>", "UListItem level=1 align=1 plain"},
        {"nested list is one level deeper", "<ul><li>a<ol><li>b</ol></ul>", "OListItem level=2"},
        {"DD is a definition item", "<dl><dt>t<dd>d</dl>", "DListItem level=1"},
        {"a P right after LI is dropped", "<ul><li><p>a</ul>", "UListItem level=1 align=1 pos=0 chars=1"},
    };
    // The streamed dump is built only when the check fails, so a passing row parses its markup
    // once. A failing row parses it a second time just to print the tree.
    for (const auto& r : rows) EXPECT_TRUE(Has(TTestDoc(r.Html).Tree(), r.Expected)) << r.Name << "\n" << TTestDoc(r.Html).Tree();
}

// The UL end tag also ends the open OL, so "after" lands outside the list.
TEST(HtmlParser, EndOfUnorderedListClosesAnOpenOrderedList) {
    const std::string tree = TTestDoc("<ol><li>a</ul>after").Tree();
    // The fragment covers two dump lines: a new level-0 Section holding five characters, then its
    // first run, indented by two blanks.
    EXPECT_TRUE(Has(tree, "Section level=0 align=1 pos=0 chars=5\n  run @0 \"after\"")) << tree;
}

// Each row pins font name, point size and style letters. For example, base 3 plus +2 gives size
// index 5, which shows as 18 points. Out-of-range sizes are clamped to 1 and 7, which print as 8
// and 36 points. Red dumps as 0000FF because colours keep blue in the high byte, as the
// ColorFromString test shows.
TEST(HtmlParser, FontSizesFollowTheTables) {
    struct {
        const char* Name;
        const char* Html;
        const char* Font;
    } rows[] = {
        {"SIZE=+2 with base 3 is index 5", "<font size=+2>x</font>", "\"x\" font=Times New Roman/18/"},
        {"SIZE=9 is clamped to 7", "<font size=9>x</font>", "\"x\" font=Times New Roman/36/"},
        {"SIZE=-5 is clamped to 1", "<font size=-5>x</font>", "\"x\" font=Times New Roman/8/"},
        {"BASEFONT moves the base for relative sizes", "<basefont size=5><font size=+1>x</font>", "\"x\" font=Times New Roman/24/"},
        {"FACE takes the text before the comma", "<font face=\" Arial , Helvetica\">x</font>", "\"x\" font=Arial/12/"},
        {"COLOR", "<font color=red>x</font>", "\"x\" font=Times New Roman/12/- color=0000FF"},
        {"heading without digit is 12 points and not bold", "<h>x</h>", "\"x\" font=Times New Roman/12/-"},
        {"H3 is 15 points bold", "<h3>x</h3>", "\"x\" font=Times New Roman/15/B"},
        {"BIG steps up one size", "<big>x</big>", "\"x\" font=Times New Roman/14/"},
        {"SMALL steps down one size", "<small>x</small>", "\"x\" font=Times New Roman/10/"},
        {"TT is fixed-pitch at the fixed size of the same index", "<tt>x</tt>", "\"x\" font=Courier New/10/"},
        {"SUB is three quarters of the size", "<sub>x</sub>", "\"x\" font=Times New Roman/9/- color=000000 sub"},
        {"SUP is three quarters of the size", "<sup>x</sup>", "\"x\" font=Times New Roman/9/- color=000000 sup"},
    };
    for (const auto& r : rows) EXPECT_TRUE(Has(TTestDoc(r.Html).Tree(), r.Font)) << r.Name << "\n" << TTestDoc(r.Html).Tree();
}

// At size 1 SMALL cannot shrink and at size 7 BIG cannot grow. Each must still push a level of its
// own, so that its end tag pops that level and not the link's font.
TEST(HtmlParser, BigAndSmallAtTheLimitsPopTheirOwnLevel) {
    // Regression: SMALL at the smallest size pushed nothing, so /SMALL popped the link's font.
    const std::string t1 = TTestDoc("<font size=1><a href=u>a<small>b</small>c</a></font>").Tree();
    // After the SMALL end tag, "c" must still carry the link's underline, colour and target.
    EXPECT_TRUE(Has(t1, "\"c\" font=Times New Roman/8/U color=FF0000 link=u")) << t1;
    const std::string t2 = TTestDoc("<font size=7><a href=u>a<big>b</big>c</a></font>").Tree();
    // Inside BIG at size 7, "b" stays at 36 points and keeps the link's underline.
    EXPECT_TRUE(Has(t2, "\"b\" font=Times New Roman/36/U")) << t2;
    EXPECT_TRUE(Has(t2, "\"c\" font=Times New Roman/36/U color=FF0000 link=u")) << t2;
}

// Text that sits between cells is put ahead of the table. The ASSERT stops the test before a
// missing "between" would be compared as npos.
TEST(HtmlParser, TextBetweenCellsLandsBeforeTheTable) {
    const std::string tree = TTestDoc("<table><tr><td>x</td>between<td>y</td></tr></table>").Tree();
    const size_t between = tree.find("\"between\""), table = tree.find("Table rows=1");
    ASSERT_NE(between, std::string::npos) << tree;
    EXPECT_LT(between, table) << tree;
}

// A TD without a TR opens one row, so both cells share it. A TH is marked header and reads
// align=2.
TEST(HtmlParser, CellWithoutRowOpensOne) {
    const std::string tree = TTestDoc("<table><td>x<td>y</table>").Tree();
    EXPECT_TRUE(Has(tree, "Table rows=1")) << tree;
    EXPECT_EQ(CountOf(tree, "Cell align"), 2) << tree;
    EXPECT_TRUE(Has(TTestDoc("<table><tr><th>h</table>").Tree(), "Cell header align=2"));
}

// Text area lines show only in the layout dump, so these rows use Layout(400) and not Tree. The
// "w=" that follows the last quoted line proves that no further empty line was added.
TEST(HtmlParser, TextAreaLines) {
    struct {
        const char* Name;
        const char* Html;
        const char* Expected;
    } rows[] = {
        {"a leading line end gives an empty first line", "<textarea>\nab\ncd</textarea>", "TEXTAREA \"\" \"ab\" \"cd\""},
        {"an empty line inside stays", "<textarea>ab\n\ncd</textarea>", "TEXTAREA \"ab\" \"\" \"cd\""},
        {"a line end before the end tag adds no empty line", "<textarea>ab\n</textarea>", "TEXTAREA \"ab\" w="},
        {"markup stays as written, entities decoded", "<textarea><b>x &amp; y</b></textarea>", "TEXTAREA \"<b>x & y</b>\""},
        {"end tag in any case with blanks before >", "<textarea>ab</TextArea  >z", "TEXTAREA \"ab\" w="},
        {"a longer tag name is text", "<textarea>a</textareax>b</textarea>", "TEXTAREA \"a</textareax>b\""},
        {"without end tag takes the rest", "<textarea>a\nb <p>c", "TEXTAREA \"a\" \"b <p>c\""},
    };
    for (const auto& r : rows) {
        TTestDoc d(r.Html);
        const std::string dump = d.Layout(400);
        EXPECT_TRUE(Has(dump, r.Expected)) << r.Name << "\n" << dump;
    }
    // The blank-padded end tag is consumed whole, so "zz" starts the text after the control's
    // marker.
    EXPECT_TRUE(Has(TTestDoc("<textarea>ab</TextArea  >zz").Tree(), "\"\\ctlzz\""));
}

// The blank-only second option is left out, the first keeps value 1, and "*" marks the selected
// "Three". The text "after" follows the control's marker.
TEST(HtmlParser, SelectOptions) {
    const std::string tree =
        TTestDoc("<select name=s><option value=1>One<option>  <option selected>Three</option>x</select>after").Tree();
    EXPECT_TRUE(Has(tree, "SELECT \"One\"=1 \"Three\"*")) << tree;
    EXPECT_TRUE(Has(tree, "\"\\ctlafter\"")) << tree;
}

// The hidden input adds no character between "a" and "b", while the image input adds an image
// marker. Both still count as live controls, which makes 2.
TEST(HtmlParser, HiddenInputTakesNoPlaceAndImageInputIsAnImage) {
    TTestDoc d("a<input type=hidden name=h value=1>b<input type=image src=go.gif>");
    EXPECT_TRUE(Has(d.Tree(), "\"ab\\img\"")) << d.Tree();
    EXPECT_EQ(d.List.LiveControls.Count(), 2);
}

// Only the closed map is stored, with its one area. Text inside the map does not reach the tree.
// The second map has no end tag and adds nothing.
TEST(HtmlParser, MapsAreStoredUnderTheUpperCaseNameAndAnUnclosedMapAddsNothing) {
    TTestDoc d("<map name=nav><area href=a.htm coords=0,0,9,9>text</map><map name=x><area href=b coords=1,1,2,2>");
    ASSERT_EQ(d.List.ImageMaps.Count(), 1);
    EXPECT_EQ(d.List.ImageMaps[0]->MapName, "NAV");
    EXPECT_EQ(d.List.ImageMaps[0]->Areas.size(), 1u);
    EXPECT_FALSE(Has(d.Tree(), "text"));
}

// BODY colours take effect only before any text. After "x<p>y", the background stays white and no
// run turns white.
TEST(HtmlParser, LateBodyChangesNothing) {
    TTestDoc early("<body bgcolor=black text=white link=red>x");
    EXPECT_EQ(early.List.Background, clBlack);
    EXPECT_TRUE(Has(early.Tree(), "color=FFFFFF"));
    TTestDoc late("x<p>y<body bgcolor=black text=white>z");
    EXPECT_EQ(late.List.Background, clWhite);
    EXPECT_FALSE(Has(late.Tree(), "color=FFFFFF"));
}

// The hooks append to calls in the order they fire. The title keeps only the text before the B
// tag, trailing blank included. The meta hook gets the http-equiv value, an empty name and the
// content. BGSOUND without a loop attribute passes 1.
TEST(HtmlParser, HeadElementsAndHooks) {
    std::vector<std::string> calls;
    TParseCallbacks cb;
    cb.Meta = [&](TObject*, const std::string& h, const std::string& n, const std::string& c) {
        calls.push_back("meta " + h + "|" + n + "|" + c);
    };
    cb.Sound = [&](TObject*, const std::string& src, int loop, bool) { calls.push_back("sound " + src + " " + std::to_string(loop)); };
    cb.Script = [&](TObject*, const std::string& lang, const std::string& s) { calls.push_back("script " + lang + ":" + s); };
    TTestDoc d("<head><title>My <b>page</title><base href=\"http://h/\" target=main>"
               "<meta http-equiv=refresh content=\"5; url=x.htm\"><bgsound src=s.wav></head>"
               "<script language=js>x=1</script>body",
               cb);
    EXPECT_EQ(d.Result.Title, "My ");
    EXPECT_EQ(d.Result.Base, "http://h/");
    EXPECT_EQ(d.Result.BaseTarget, "main");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "meta refresh||5; url=x.htm");
    EXPECT_EQ(calls[1], "sound s.wav 1");
    EXPECT_EQ(calls[2], "script js:x=1");
}

// Names are upper-cased, kept in document order, and paired with the block that holds the anchor.
// The second anchor is in an otherwise empty H2 block.
TEST(HtmlParser, AnchorsAreNamedInUpperCaseWithTheirBlock) {
    TTestDoc d("<p>text|<A NAME=\"tyrkq\"></A>more<h2><a name=Top></a></h2>");
    ASSERT_EQ(d.Names.size(), 2u);
    EXPECT_EQ(d.Names[0].first, "TYRKQ");
    EXPECT_EQ(d.Names[1].first, "TOP");
    // The anchored empty block stays in the list.
    bool found = false;
    // This is a pointer comparison: the named block must be one of the list's entries.
    for (int i = 0; i < d.List.Count(); ++i) found |= d.List[i] == d.Names[1].second;
    EXPECT_TRUE(found);
}

TEST(HtmlParser, AnAnchorBeforeTheBodyTagMovesToTheBlockThatStartsTheBody) {
    // The preview's caret marker at the very start of a page, in front of BODY: the block it
    // stood in is dropped, and the name must not be left on that freed block.
    TTestDoc d("|<A NAME=\"tyrkq\"></A><html><body bgcolor=yellow><p>text");
    // Exactly one name is recorded, and the block it points to must still be in the list.
    ASSERT_EQ(d.Names.size(), 1u);
    bool found = false;
    for (int i = 0; i < d.List.Count(); ++i) found |= d.List[i] == d.Names[0].second;
    EXPECT_TRUE(found);
    EXPECT_EQ(d.List.Background, static_cast<TColor>(0x00FFFF)) << "BODY still applies";
}

// An out-of-range size of 25 falls back to 2, the size shown when no size is given. RIGHT reads
// align=3 against the default 2. A width over 100% prints no width field, because "pos" follows
// align directly.
TEST(HtmlParser, RulesReadTheirAttributes) {
    EXPECT_TRUE(Has(TTestDoc("<hr size=25>").Tree(), "HorzLine size=2 align=2"));
    EXPECT_TRUE(Has(TTestDoc("<hr size=5 align=right width=120 color=red noshade>").Tree(),
                    "HorzLine size=5 align=3 width=120 color=0000FF noshade"));
    EXPECT_TRUE(Has(TTestDoc("<hr width=150%>").Tree(), "HorzLine size=2 align=2 pos"));
}

// Inside PRE, both blanks and the decoded entity stay, giving a 6-character run in the fixed font.
// The line end and the BR each start a new run, "c" keeps bold, and "e" follows the PRE end tag.
TEST(HtmlParser, PreKeepsBlanksAndSplitsLines) {
    const std::string tree = TTestDoc("<pre>a  &amp; b\n<b>c</b><br>d</pre>e").Tree();
    EXPECT_TRUE(Has(tree, "Pre level=0 align=1 pos=0 chars=6\n  run @0 \"a  & b\" font=Courier New/10/-")) << tree;
    EXPECT_TRUE(Has(tree, "run @0 \"c\" font=Courier New/10/B")) << tree;
    EXPECT_TRUE(Has(tree, "run @0 \"d\"")) << tree;
}

// ParseTextStrings reads the lines as plain text in the fixed font. The comment is removed but the
// blanks on either side of it stay, so two blanks remain.
TEST(HtmlParser, PlainTextShowsNeitherCommentsNorMarkers) {
    TSectionList list;
    TStringList lines;
    lines.SetText("one <!-- hidden --> two\nthree");
    ParseTextStrings(list, nullptr, lines);
    const std::string tree = DumpSections(list, false);
    EXPECT_TRUE(Has(tree, "\"one  two\" font=Courier New/10/-")) << tree;
    EXPECT_TRUE(Has(tree, "\"three\"")) << tree;
    EXPECT_FALSE(Has(tree, "hidden"));
}

// The parser throws on the unclosed comment, but the list already holds what was read before it,
// so a caller can still show that part.
TEST(HtmlParser, OpenCommentRaisesAfterKeepingWhatWasRead) {
    TSectionList list;
    const std::string html = "<p>kept<b>x<!-- never closed";
    EXPECT_THROW(ParseHtmlBuffer(list, nullptr, html.data(), static_cast<int>(html.size()), TParseCallbacks()), EParseError);
    EXPECT_TRUE(Has(DumpSections(list, false), "\"kept\""));
}

// Each word is "word", a digit and two blanks, which is 7 source characters. The blanks fold to
// one, so each word counts 6 characters and the single block holds 3000 × 6 = 18000.
TEST(HtmlParser, BlockKeepsAllOfAVeryLongText) {
    // Regression: text past 20,000 characters of one block was dropped silently.
    std::string html;
    for (int i = 0; i < 3000; ++i) html += "word" + std::to_string(i % 10) + "  ";
    TTestDoc d(html);
    ASSERT_EQ(d.List.Count(), 1);
    EXPECT_EQ(d.List[0]->CharCount, 3000 * 6);
}

// Regression: an anchor before BODY (the live preview's caret marker at the top of a page) named a
// block that BODY then freed, and PositionTo read freed memory.
TEST(Parser, AnAnchorBeforeBodyKeepsItsBlock) {
    // This test calls ParseHtmlBuffer directly with its own name list and empty callbacks, without
    // going through TTestDoc.
    TSectionList list;
    TNameList names;
    std::string page = "|<A NAME=\"tyrkq\"></A><HTML><BODY BGCOLOR=\"#FFFFF0\"><P>text</P></BODY></HTML>";
    ParseHtmlBuffer(list, &names, page.data(), static_cast<int>(page.size()), TParseCallbacks{});
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].first, "TYRKQ");
    bool found = false;
    // found stays true once any entry matches the named block.
    for (int i = 0; i < list.Count(); ++i) found = found || list.Items(i) == names[0].second;
    EXPECT_TRUE(found);
}
