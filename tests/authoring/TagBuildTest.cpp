/*
 * Tests the tag-building helpers. Start tags are written from attribute lists in three forms, and
 * attribute values are encoded and decoded so a value edited twice comes back as typed. The tests
 * also cover tag element and attribute lookups, URL joining, parsing of validator report lines
 * into a line and column, marquee tags, and font face lists and sizes.
 */
#include <gtest/gtest.h>

#include "authoring/TagBuild.h"

TEST(TagBuild, StartTagsWriteEachFormAndSkipEmptyValues) {
    // Attributes are quoted by default; afPlain writes the value bare and afBare writes only the
    // name. Any attribute with an empty value is left out, CLEAR here.
    EXPECT_EQ(BuildStartTag("HR", {{"ALIGN", "left"}, {"CLEAR", ""}, {"SIZE", "3", afPlain},
                                   {"WIDTH", "50%", afPlain}, {"NOSHADE", "1", afBare}}),
              "<HR ALIGN=\"left\" SIZE=3 WIDTH=50% NOSHADE>");
    // An empty value drops even a bare attribute, so a NOSHADE whose value is "" is not written.
    EXPECT_EQ(BuildStartTag("HR", {{"NOSHADE", "", afBare}}), "<HR>");
    // With false the tag is left open without its closing '>', so more can be appended.
    EXPECT_EQ(BuildStartTag("A", {{"HREF", "x"}}, false), "<A HREF=\"x\"");
}

// Before the mend a quote inside a value ended the attribute early, and reading a value back
// and writing it again changed it; two edits must give the text typed.
TEST(TagBuild, QuoteAndAmpersandSurviveTwoEditsUnchanged) {
    for (const std::string& typed : {std::string("say \"hi\""), std::string("a.cgi?x=1&y=2"),
                                    std::string("&amp; stays"), std::string("\"")}) {
        std::string tag = BuildStartTag("P", {{"CLASS", typed}});
        for (int edit = 0; edit < 2; ++edit) {
            const std::string read = ReadAttr(tag, "CLASS");
            EXPECT_EQ(read, typed) << tag;
            tag = BuildStartTag("P", {{"CLASS", read}});
        }
        // A value of just a quote must not turn into an empty quoted value followed by a stray
        // quote.
        EXPECT_EQ(tag.find("\"\""), std::string::npos) << tag;
    }
    // A double quote in a value is written as &quot;, and an ampersand is left as it is.
    EXPECT_EQ(BuildStartTag("P", {{"CLASS", "a\"b"}}), "<P CLASS=\"a&quot;b\">");
    // Only &quot; is decoded, in any case, so "&amp; stays" reads back unchanged.
    EXPECT_EQ(DecodeAttrValue("&QUOT;&amp;&lt;"), "\"&amp;&lt;");
}

TEST(TagBuild, TagElementsAndAttributes) {
    EXPECT_TRUE(IsTagOf("<hr size=3>", "HR"));
    // The element name must match as a whole word: "<HREF>" is not an HR tag.
    EXPECT_FALSE(IsTagOf("<HREF>", "HR"));
    EXPECT_FALSE(IsTagOf("plain text", "HR"));
    // The slash of an end tag is kept as part of the element.
    EXPECT_EQ(TagElement("</TITLE>"), "/TITLE");
    EXPECT_TRUE(HasAttr("<HR NOSHADE>", "noshade"));
    EXPECT_FALSE(HasAttr("<HR>", "NOSHADE"));
    EXPECT_EQ(ReadAttr("<A HREF=\"x.htm\" TARGET=_top>", "target"), "_top");
}

TEST(TagBuild, URLWithAndWithoutAHost) {
    EXPECT_EQ(BuildURL("http://", "www.example.org", "index.htm"), "http://www.example.org/index.htm");
    EXPECT_EQ(BuildURL("mailto:", "", "me@example.org"), "mailto:me@example.org");
    // With no host the path follows the scheme directly, so an absolute path gives three slashes.
    EXPECT_EQ(BuildURL("file://", "", "/home/u/Page.htm"), "file:///home/u/Page.htm");
}

// A line jumps only if it starts with digits, a colon, digits and another colon. "12:5" lacks the
// second colon, and "12:a:" and "1x:5:" have a non-digit.
TEST(TagBuild, SyntaxReportLines) {
    const struct {
        const char* Line;
        bool Jumps;
        int LineNo, Column;
    } cases[] = {{"12:5:E: element \"X\" undefined", true, 12, 5},
                 {"3:0:", true, 3, 0},
                 {"Using SGML catalog: x", false, 0, 0},
                 {"12:5", false, 0, 0},
                 {"12:a:", false, 0, 0},
                 {"1x:5:", false, 0, 0},
                 {"", false, 0, 0}};
    for (const auto& c : cases) {
        int line = 0, col = 0;
        EXPECT_EQ(ParseSyntaxLine(c.Line, line, col), c.Jumps) << c.Line;
        if (c.Jumps) {
            EXPECT_EQ(line, c.LineNo) << c.Line;
            EXPECT_EQ(col, c.Column) << c.Line;
        }
    }
}

TEST(TagBuild, MarqueeTags) {
    // Empty fields give the bare start tag.
    EXPECT_EQ(BuildMarqueeTag({}), "<MARQUEE>");
    TMarqueeFields f;
    f.Align = "top";
    f.Behavior = "slide";
    f.Loop = "3";
    f.HSpace = "4";
    f.BgColor = "#ff0000";
    EXPECT_EQ(BuildMarqueeTag(f), "<MARQUEE ALIGN=\"top\" BEHAVIOR=\"slide\" LOOP=\"3\" HSPACE=\"4\" BGCOLOR=\"#ff0000\">");
}

TEST(TagBuild, FontFacesAndSizes) {
    // Only the first three faces are kept, joined by commas with no blank.
    EXPECT_EQ(JoinFontFaces({"Arial", "Courier New", "Times", "Verdana"}), "Arial,Courier New,Times");
    EXPECT_EQ(JoinFontFaces({}), "");
    // Relative sizes get a sign: "+" above zero, "-" below, none for zero.
    EXPECT_EQ(FontSizeValue(-2, false), "-2");
    EXPECT_EQ(FontSizeValue(3, false), "+3");
    EXPECT_EQ(FontSizeValue(0, false), "0");
    // With the absolute flag no sign is written.
    EXPECT_EQ(FontSizeValue(-2, true), "2");
    int size = 0;
    bool absolute = false;
    ASSERT_TRUE(ReadFontSize("+3", size, absolute));
    EXPECT_EQ(size, 3);
    EXPECT_FALSE(absolute);
    ASSERT_TRUE(ReadFontSize("-2", size, absolute));
    EXPECT_EQ(size, -2);
    EXPECT_FALSE(absolute);
    // A size without a sign reads as absolute; a non-number is refused.
    ASSERT_TRUE(ReadFontSize("5", size, absolute));
    EXPECT_TRUE(absolute);
    EXPECT_FALSE(ReadFontSize("big", size, absolute));
    // Entries match without regard to case, and only as whole entries: "Arial Black" does not hold
    // "Arial".
    EXPECT_TRUE(FaceListHolds("arial,Courier New", "Courier New"));
    EXPECT_FALSE(FaceListHolds("Arial Black", "Arial"));
}
