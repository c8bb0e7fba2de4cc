/*
 * Tests the frameset writer: single FRAME lines built from frame properties, and FrameSet blocks
 * whose Rows or Cols shares come from the parts' sizes against the area's, nested one indent level
 * deeper per set.
 */
#include <gtest/gtest.h>

#include "authoring/FrameSetGen.h"

namespace {

TFramePart Frame(const std::string& url, int width, int height) {
    TFramePart p;
    p.Frame.Url = url;
    p.Width = width;
    p.Height = height;
    return p;
}

}  // namespace

TEST(FrameSetGen, FrameLineWritesOnlyTheAttributesThatAreSet) {
    const struct {
        const char* Name;
        TFrameProps Props;
        const char* Line;
    } cases[] = {
        {"margins 0 and automatic scrolling: SRC and NAME only", {"a.htm", "main", 0, 0, 0, false},
         "    <FRAME SRC = \"a.htm\" NAME=\"main\">"},
        {"no name: SRC alone, even when empty", {"", "", 0, 0, 0, false}, "    <FRAME SRC = \"\">"},
        {"everything", {"b.htm", "nav", 3, 4, 1, true},
         "    <FRAME SRC = \"b.htm\" NAME=\"nav\" MARGINHEIGHT=\"4\" MARGINWIDTH=\"3\" NORESIZE SCROLLING=\"YES\">"},
        {"scrolling no", {"c.htm", "", 0, 0, 2, false}, "    <FRAME SRC = \"c.htm\" SCROLLING=\"NO\">"},
        {"a quote in a value stays inside it", {"x\"y.htm", "", 0, 0, 0, false},
         "    <FRAME SRC = \"x&quot;y.htm\">"},
    };
    // Level 0 indents by four spaces and level 1 by eight. Margins of 0 and scrolling 0 are left
    // out; scrolling 1 writes YES and 2 writes NO, and a quote becomes &quot;.
    for (const auto& c : cases) EXPECT_EQ(FrameLine(c.Props, 0), c.Line) << c.Name;
    TFrameProps plain;
    plain.Url = "a.htm";
    EXPECT_EQ(FrameLine(plain, 1), "        <FRAME SRC = \"a.htm\">");
}

// Each fixed part's share is its size times 100 over the whole, truncated, and the last part takes
// what is left of 100: 41 of 300 is 13.67, so 13% and 87%; 100 and 100 of 300 give 33, 33 and 34;
// 1 of 360 gives 0 each, leaving 100.
TEST(FrameSetGen, SharesAreTruncatedAndTheRestMakesOneHundred) {
    const struct {
        bool Rows;
        std::vector<int> Sizes;  // the fixed parts; a rest part follows
        int Whole;
        const char* Tag;
    } cases[] = {
        {true, {41}, 300, "<FrameSet Rows=\"13%,87%\">"},
        {true, {100, 100}, 300, "<FrameSet Rows=\"33%,33%,34%\">"},
        {false, {50}, 360, "<FrameSet Cols=\"13%,87%\">"},
        {false, {1, 1, 1}, 360, "<FrameSet Cols=\"0%,0%,0%,100%\">"},
        {true, {41}, 0, "<FrameSet Rows=\"0%,100%\">"},  // an area never laid out
    };
    for (const auto& c : cases) {
        // Rows compare heights and Cols compare widths; the other dimension plays no part.
        TFramePart area = c.Rows ? Frame("", 360, c.Whole) : Frame("", c.Whole, 300);
        for (int size : c.Sizes) area.Parts.push_back(c.Rows ? Frame("", 360, size) : Frame("", size, 300));
        area.Parts.push_back(Frame("", 1, 1));
        const std::vector<std::string> lines = FrameSetLines(area, c.Rows);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.Tag);
        // One line per part, plus the open and close tags and the three NOFRAMES lines.
        EXPECT_EQ(lines.size(), c.Sizes.size() + 1 + 5);
    }
}

TEST(FrameSetGen, NestedFramesetInVisualOrder) {
    // Heights 60, 90, 150 of 300 give 20%, 30%, 50%; the middle part has its own parts, so it
    // becomes a Cols set of 100 and 300 out of 400, 25% and 75%, one level deeper.
    TFramePart area = Frame("", 400, 300);
    TFramePart split = Frame("", 400, 90);
    split.Parts = {Frame("b1.htm", 100, 84), Frame("b2.htm", 300, 84)};
    area.Parts = {Frame("a.htm", 400, 60), split, Frame("c.htm", 400, 150)};
    area.Parts[0].Frame.Name = "a";
    const std::vector<std::string> expected = {
        "<FrameSet Rows=\"20%,30%,50%\">",
        "    <FRAME SRC = \"a.htm\" NAME=\"a\">",
        "    <FrameSet Cols=\"25%,75%\">",
        "        <FRAME SRC = \"b1.htm\">",
        "        <FRAME SRC = \"b2.htm\">",
        "    </FRAMESET>",
        "    <FRAME SRC = \"c.htm\">",
        "</FRAMESET>",
        "<NOFRAMES>",
        "<!-- Add code here for browsers that do not support frames -->",
        "</NOFRAMES>",
    };
    EXPECT_EQ(FrameSetLines(area, true), expected);
    // An area with no parts writes no lines at all, NOFRAMES included.
    EXPECT_TRUE(FrameSetLines(Frame("", 400, 300), true).empty());
}
