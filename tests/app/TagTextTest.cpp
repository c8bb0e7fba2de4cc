// The text rules behind the conversions and tag aids: removing one element's tags, finding
// entities and their characters, and reading a tag.

#include <gtest/gtest.h>

#include "app/TagText.h"
#include "authoring/ui/TagDlgs.h"

// Each case gives the text, the element name and the expected result. Only start tags whose text
// begins with the name are removed.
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

// In "a&b &amp;", the '&' at index 1 is passed over because another '&' comes before the first
// ';'. A search from the end of "&amp;" finds "&x" with no ';', and the last line has a ';' with
// no '&' before it.
TEST(TagText, TheNextEntityIsTheLastAmpersandBeforeASemicolon) {
    size_t start = 0, end = 0;
    const std::string line = "a&b &amp; c &x";
    ASSERT_TRUE(FindNextEntity(line, 0, start, end));
    EXPECT_EQ(line.substr(start, end - start), "&amp;");
    EXPECT_FALSE(FindNextEntity(line, end, start, end));
    EXPECT_FALSE(FindNextEntity("no entity; here", 0, start, end));
}

// EntityCharacter gives the character's byte, or -1 when the entity is to stay as written. That
// covers markup characters and code points with no byte. An unknown name or a zero code gives 0.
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
    // The element name is returned in upper case, and is empty when the tag has none.
    EXPECT_EQ(TagElementName("<a href=x>"), "A");
    EXPECT_EQ(TagElementName("<IMG>"), "IMG");
    EXPECT_EQ(TagElementName("<>"), "");
    EXPECT_TRUE(TagHasAttribute("<img dynsrc=\"v.avi\">", "DYNSRC"));
    // Only an attribute name counts, not the same letters inside a quoted value.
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
        // TagAround widens the selection to the tag around it, and s and e come back as the text's
        // start and end offsets.
        TagAround(c.text, c.selStart, c.selEnd, s, e);
        EXPECT_EQ(std::string(c.text).substr(s, e - s), c.tag) << c.text;
    }
}

// The attribute name matches in either case, and a missing attribute gives an empty value.
TEST(TagText, AttributeValuesByTheTagReadingRule) {
    struct Case { const char* tag; const char* attr; const char* value; };
    const Case cases[] = {
        {"<A HREF=\"x y.htm\" NAME=n>", "href", "x y.htm"},
        {"<A NAME=n HREF=x>", "NAME", "n"},                     // up to the first blank
        {"<A HREF=x>", "HREF", "x"},                            // or to ">"
        {"<IMG ALT=\"say &quot;hi&quot;\">", "ALT", "say \"hi\""},  // &quot; decoded
        {"<IMG ALT=\"a &amp; b\">", "ALT", "a &amp; b"},        // nothing else
        {"<A HREF=\"open", "HREF", "open"},
        {"<A NAME=n>", "HREF", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TagAttributeValue(c.tag, c.attr), c.value) << c.tag;
}

TEST(TagText, TheEditItemCaptionIsCutAfterTwentyCharacters) {
    EXPECT_EQ(EditTagCaption("<A HREF=\"x.htm\">"), "Edit <A HREF=\"x.htm\">");
    EXPECT_EQ(EditTagCaption("<A HREF=\"abcdefghi\">"), "Edit <A HREF=\"abcdefghi\">");     // 20 characters
    // The tag text is 21 characters, so only its first 20 are kept, followed by " ...".
    EXPECT_EQ(EditTagCaption("<A HREF=\"abcdefghij\">"), "Edit <A HREF=\"abcdefghij\" ...");  // 21
}

TEST(TagText, TheFileNameUnderTheCaret) {
    struct Case { const char* line; int col; const char* name; };
    // Columns are 1-based. "index.htm" fills columns 5 to 13, so column 14 still finds it, while
    // 15 and the blank at 4 find nothing.
    const Case cases[] = {
        {"see index.htm here", 5, "index.htm"},    // its first column
        {"see index.htm here", 14, "index.htm"},   // just after it
        {"see index.htm here", 15, nullptr},
        {"see index.htm here", 4, nullptr},
        {"a.b.c d-e_f.GIF", 5, nullptr},           // "a.b" ends at 4; ".c" starts no name
        {"a.b.c d-e_f.GIF", 9, "d-e_f.GIF"},
        {"no names", 2, nullptr},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(FileNameAt(c.line, c.col, name), c.name != nullptr) << c.line << " " << c.col;
        if (c.name) {
            EXPECT_EQ(name, c.name) << c.line << " " << c.col;
        }
    }
}

TEST(TagText, StartTagNamesOnceInTheirOrder) {
    // Names are upper-cased and kept once, in first-seen order across the lines. "<p>" and "<P
    // ALIGN=left>" give a single "P"; comments and end tags give none.
    EXPECT_EQ(StartTagNames({"<html><!-- c --><p>a</p>", "<B>x</b><P ALIGN=left>", "</I><br>"}),
              (std::vector<std::string>{"HTML", "P", "B", "BR"}));
}

TEST(TagText, IntelligentTagInsertRules) {
    using O = TIntelliTagOptions;
    // StartOfLine puts FirstTag before a matching line, EndOfLine appends FirstTag after it, and
    // Both wraps the line in FirstTag and SecondTag. The function returns false and writes nothing
    // when the line does not match.
    struct Case { O::TMatch match; O::TWhere where; bool caseSensitive; const char* line; const char* result; };
    const Case cases[] = {
        {O::StartingWith, O::StartOfLine, false, "chapter one", "<H2>chapter one"},
        {O::StartingWith, O::StartOfLine, false, "CHAPTER two", "<H2>CHAPTER two"},
        {O::StartingWith, O::StartOfLine, true, "CHAPTER two", nullptr},
        {O::StartingWith, O::StartOfLine, false, "the chapter", nullptr},
        {O::EndingWith, O::EndOfLine, false, "last Chapter", "last Chapter<H2>"},
        {O::Containing, O::Both, false, "a chapter b", "<H2>a chapter b</H2>"},
        {O::EndingWith, O::Both, false, "apter", nullptr},   // shorter than the text
    };
    for (const Case& c : cases) {
        O o;
        o.Match = c.match;
        o.Where = c.where;
        o.CaseSensitive = c.caseSensitive;
        o.SearchFor = "chapter";
        o.FirstTag = "<H2>";
        o.SecondTag = "</H2>";
        std::string out;
        EXPECT_EQ(IntelliTagLine(c.line, o, out), c.result != nullptr) << c.line;
        if (c.result) {
            EXPECT_EQ(out, c.result) << c.line;
        }
    }
}

TEST(TagText, OneTagOfAnElement) {
    // The whole text must be one tag of that element. A ">" inside quotes does not end the tag,
    // and "<HR>" is not an "H" tag.
    EXPECT_TRUE(IsSingleTagOf("<HR SIZE=3>", "HR"));
    EXPECT_TRUE(IsSingleTagOf("<a title=\"x > y\">", "A"));
    EXPECT_FALSE(IsSingleTagOf("<TABLE><TR></TABLE>", "TABLE"));
    EXPECT_FALSE(IsSingleTagOf("<B>x</B>", "B"));
    EXPECT_FALSE(IsSingleTagOf("<HR>", "H"));
    EXPECT_FALSE(IsSingleTagOf("HR", "HR"));
}

TEST(TagText, AnEditedTagKeepsTheAttributesItsDialogDoesNotShow) {
    // hr lists the attributes the dialog shows. Any other attribute of the old tag is carried into
    // the fresh one.
    const std::vector<std::string> hr{"ALIGN", "CLEAR", "SIZE", "WIDTH", "NOSHADE"};
    struct Case { const char* old; const char* fresh; const char* result; };
    const Case cases[] = {
        {"<HR SIZE=3 WIDTH=50%>", "<HR SIZE=3 WIDTH=50%>", "<HR SIZE=3 WIDTH=50%>"},
        {"<HR ID=\"top\" SIZE=3>", "<HR SIZE=4>", "<HR ID=\"top\" SIZE=4>"},          // in its place
        {"<HR SIZE=3 class=rule NOSHADE>", "<HR WIDTH=5>", "<HR class=rule WIDTH=5>"},  // dropped ones go
        {"<HR STYLE=\"a:b\" WIDTH=2>", "<HR ALIGN=\"left\" WIDTH=2>", "<HR STYLE=\"a:b\" WIDTH=2 ALIGN=\"left\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOtherAttributes(c.old, c.fresh, hr), c.result) << c.old;
}

TEST(TagText, AMapElementAsTheMapEditorReadsIt) {
    // Only the circle and the well-formed rectangle become areas; blanks after commas in COORDS
    // are allowed. The polygon and the rectangle with "x" in its coordinates are kept as unread
    // text, and the bad rectangle also adds an error. The default area gives DefaultUrl instead of
    // an area.
    const TMapAreas map = ReadMapElement(
        "<MAP NAME=\"nav\">\n<AREA SHAPE=\"circle\" COORDS=\"10, 20,5\" HREF=\"a.htm\" TARGET=\"_top\">\n"
        "<AREA SHAPE=RECT COORDS=\"1,2,3,4\" HREF=b.htm>\n<AREA SHAPE=\"poly\" COORDS=\"1,1,5,5,1,9\" HREF=\"p.htm\">\n"
        "<AREA SHAPE=\"rect\" COORDS=\"1,x,3,4\">\n<AREA SHAPE=\"default\" HREF=\"home.htm\">\n</MAP>");
    EXPECT_EQ(map.Name, "nav");
    EXPECT_EQ(map.DefaultUrl, "home.htm");
    ASSERT_EQ(map.Areas.size(), 2u);
    EXPECT_TRUE(map.Areas[0].Circle);
    EXPECT_EQ(map.Areas[0].Coords, (std::vector<int>{10, 20, 5}));
    EXPECT_EQ(map.Areas[0].Target, "_top");
    EXPECT_EQ(map.Areas[1].Coords, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(map.Areas[1].Url, "b.htm");
    EXPECT_EQ(map.Unread, (std::vector<std::string>{"<AREA SHAPE=\"poly\" COORDS=\"1,1,5,5,1,9\" HREF=\"p.htm\">",
                                                    "<AREA SHAPE=\"rect\" COORDS=\"1,x,3,4\">"}));
    EXPECT_EQ(map.Errors, (std::vector<std::string>{"Error drawing Rectangle, invalid attributes"}));

    // The unread areas go back before the end tag.
    EXPECT_EQ(MapElementText({"<MAP NAME=\"nav\">", "<AREA SHAPE=\"default\">", "</MAP>"}, {"<AREA P>"}),
              "<MAP NAME=\"nav\">\n<AREA SHAPE=\"default\">\n<AREA P>\n</MAP>\n");
    // With no end tag, the unread areas are simply appended at the end.
    EXPECT_EQ(MapElementText({"<MAP>"}, {"<AREA P>"}), "<MAP>\n<AREA P>\n");
}
