// The text rules behind the conversions and tag aids: removing one element's tags, finding
// entities and their characters, and reading a tag.

#include <gtest/gtest.h>

#include "app/TagText.h"

TEST(TagText, RemovingTheTagsOfOneElement) {
    struct Case { const char* text; const char* name; const char* result; };
    const Case cases[] = {
        {"<B>x</B> <BR>", "B", "x</B> "},           // end tags stay; <BR> begins with B
        {"<b>x</b><B>", "B", "<b>x</b>"},            // case as typed
        {"<IMG SRC=a>\r\n<P>t<IMG>", "IMG", "\r\n<P>t"},
        {"a<IMG unclosed", "IMG", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoveTagsNamed(c.text, c.name), c.result) << c.text;
}

TEST(TagText, TheNextEntityIsTheLastAmpersandBeforeASemicolon) {
    size_t start = 0, end = 0;
    const std::string line = "a&b &amp; c &x";
    ASSERT_TRUE(FindNextEntity(line, 0, start, end));
    EXPECT_EQ(line.substr(start, end - start), "&amp;");
    EXPECT_FALSE(FindNextEntity(line, end, start, end));
    EXPECT_FALSE(FindNextEntity("no entity; here", 0, start, end));
}

TEST(TagText, EntitiesGiveTheirCharacterOrStayAsWritten) {
    struct Case { const char* entity; int code; };
    const Case cases[] = {
        {"&eacute;", 0xE9}, {"&#233;", 0xE9}, {"&nbsp;", 0xA0}, {"&shy;", 0xAD},
        {"&#8364;", 0x80},                         // the euro sign has a byte
        {"&#9731;", -1},                           // a snowman has none: left alone
        {"&lt;", -1}, {"&gt;", -1}, {"&amp;", -1}, {"&quot;", -1}, {"&#60;", -1}, {"&#38;", -1},
        {"&bogus;", 0}, {"&#0;", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EntityCharacter(c.entity), c.code) << c.entity;
}

TEST(TagText, ReadingATag) {
    EXPECT_EQ(TagElementName("<a href=x>"), "A");
    EXPECT_EQ(TagElementName("<IMG>"), "IMG");
    EXPECT_EQ(TagElementName("<>"), "");
    EXPECT_TRUE(TagHasAttribute("<img dynsrc=\"v.avi\">", "DYNSRC"));
    EXPECT_FALSE(TagHasAttribute("<img src=\"dynsrc.gif\">", "DYNSRC"));

    struct Case { const char* text; size_t selStart, selEnd; const char* tag; };
    const Case cases[] = {
        {"ab<B>cd", 4, 4, "<B>"},                  // caret inside the tag
        {"<P>x</P>", 1, 1, "<P>"},
        {"<A HREF=\"x\">t</A>", 12, 12, "<A HREF=\"x\">t</A>"},  // after a ">": on to the next one
        {"x>y", 1, 1, ">"},                        // no "<": that end stays at the caret
    };
    for (const Case& c : cases) {
        size_t s = 0, e = 0;
        TagAround(c.text, c.selStart, c.selEnd, s, e);
        EXPECT_EQ(std::string(c.text).substr(s, e - s), c.tag) << c.text;
    }
}
