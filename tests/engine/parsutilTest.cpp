/*
 * Tests HTML parsing helpers. ScanHTMLItem splits text into items, each with a kind number;
 * NextWord returns whole tags rebuilt in a normal form, plain words and entities; THTMLTag parses
 * one tag into a name and attributes, edits values and writes the tag back. ScanAll and Words each
 * start a fresh THTMLScanState and call their function until it returns false, collecting what
 * each call returns.
 */
#include <gtest/gtest.h>

#include "engine/parsutil.h"

namespace {

struct Scanned {
    std::string Item;
    int Kind;
    // The == and << let EXPECT_EQ compare whole vectors and print them when they differ.
    bool operator==(const Scanned& o) const { return Item == o.Item && Kind == o.Kind; }
};
std::ostream& operator<<(std::ostream& os, const Scanned& s) { return os << "{" << s.Item << "," << s.Kind << "}"; }

// pos is advanced by ScanHTMLItem, and item and kind are overwritten on each call.
std::vector<Scanned> ScanAll(const std::string& text) {
    std::vector<Scanned> out;
    THTMLScanState st;
    size_t pos = 0;
    std::string item;
    uint8_t kind = 0;
    while (ScanHTMLItem(text, pos, st, item, kind)) out.push_back({item, kind});
    return out;
}

std::vector<std::pair<std::string, int>> Words(const std::string& text) {
    std::vector<std::pair<std::string, int>> out;
    THTMLScanState st;
    int pos = 0;
    std::string item;
    uint8_t kind = 0;
    while (NextWord(text, pos, item, kind, st)) out.emplace_back(item, kind);
    return out;
}

}  // namespace

TEST(ScannerTest, ACommentScansAsOpenBangDashesTextDashesClose) {
    std::vector<Scanned> want = {{"<", 8}, {"!", 11}, {"--", 14}, {"note", 13}, {"--", 15}, {">", 9}};
    EXPECT_EQ(ScanAll("<!-- note -->"), want);
}

TEST(ScannerTest, TagItemsAreClassifiedByTheItemBefore) {
    std::vector<Scanned> want = {{"<", 8},      {"IMG", 2}, {"SRC", 3}, {"=", 10}, {"a.gif", 7},
                                 {"ALT", 3},    {"=", 10},  {"\"two words\"", 7}, {">", 9},
                                 {"text", 1},   {"&", 4},   {"amp", 5}, {";", 6}};
    EXPECT_EQ(ScanAll("<IMG SRC=a.gif\tALT=\"two words\">text &amp;"), want);
}

TEST(ScannerTest, QuoteModeEndsWithTheParseThatOpenedIt) {
    // regression: a text ending inside quotes left the scanner in quote mode for the next caller
    ScanAll("<A HREF=\"open");
    // The second scan builds its own state, and "<B X>" must still scan as a tag rather than as
    // quoted text.
    std::vector<Scanned> want = {{"<", 8}, {"B", 2}, {"X", 3}, {">", 9}};
    EXPECT_EQ(ScanAll("<B X>"), want);
}

TEST(ScannerTest, LeavesTheCallersTextAlone) {
    const std::string text = "<A\r\nHREF=x>";
    const std::string copy = text;
    // The text holds a CR LF inside the tag, so any rewriting of line ends would show in the
    // comparison.
    ScanAll(text);
    EXPECT_EQ(text, copy);
}

TEST(THTMLTagTest, ParsesNameAndAttributesWithTheirValues) {
    THTMLTag t("<IMG SRC=a.gif ALT=\"two words\" ISMAP>");
    EXPECT_EQ(t.Name, "IMG");
    ASSERT_EQ(t.Attributes.Count(), 3);
    EXPECT_EQ(t.AttrName(0), "SRC");
    EXPECT_EQ(t.AttrValue(0), "a.gif");
    // AttrValue returns the value as written, quotes included. A valueless ISMAP gives "".
    EXPECT_EQ(t.AttrValue(1), "\"two words\"");
    EXPECT_EQ(t.AttrValue(2), "");
    // The name match ignores case, and the quotes are stripped from the value.
    EXPECT_EQ(t.GetAttrValue("alt"), "two words");
    EXPECT_EQ(t.GetText(), "<IMG SRC=a.gif ALT=\"two words\" ISMAP>");
    // Indexes out of range, on either side, return "" rather than failing.
    EXPECT_EQ(t.AttrName(3), "");
    EXPECT_EQ(t.AttrValue(-1), "");
}

TEST(THTMLTagTest, TextWithoutAnOpeningBracketBecomesAnUpperCasedName) {
    THTMLTag t("table");
    // Without a '<', the whole text becomes the upper-cased name, whereas a bracketed name keeps
    // its case, as "a" does below.
    EXPECT_EQ(t.Name, "TABLE");
    EXPECT_EQ(t.Attributes.Count(), 0);
    EXPECT_EQ(t.GetText(), "<TABLE>");
}

TEST(THTMLTagTest, AnUnterminatedTagEndsAtTheEndOfTheText) {
    THTMLTag t("<a href=x.htm");
    EXPECT_EQ(t.Name, "a");
    EXPECT_EQ(t.GetAttrValue("HREF"), "x.htm");
}

TEST(THTMLTagTest, AValueWithoutAnAttributeIsIgnored) {
    THTMLTag t("<A =x>");
    EXPECT_EQ(t.Attributes.Count(), 0);
}

TEST(THTMLTagTest, GetAttrValueTrimsOnlyBlanksAndQuotesAndTheLastOneWins) {
    THTMLTag t("<P TITLE=first TITLE=\"Hello!\">");
    // Both TITLEs are kept, and the value of the last one is returned.
    EXPECT_EQ(t.GetAttrValue("title"), "Hello!");  // regression: "!" was trimmed too
    EXPECT_EQ(t.GetAttrValue("none"), "");
}

TEST(THTMLTagTest, SetAttrValueQuotesWhatNeedsIt) {
    struct Row {
        const char* Value;
        const char* Stored;
    } rows[] = {
        {"ab", "ab"},
        {"a b", "\"a b\""},
        {"\"\"", "\"\""},
        {"\"left\"", "\"left\""},
        {"say \"hi\"", "\"say &quot;hi&quot;\""},  // regression: a quote inside broke the tag
        {"a'b", "\"a'b\""},
        {"x=1", "\"x=1\""},
        {"\"open", "\"open\""},
        {"", ""},
    };
    for (const Row& r : rows) {
        THTMLTag t("<A>");
        t.SetAttrValue("TITLE", r.Value);
        EXPECT_EQ(t.AttrValue(0), r.Stored) << r.Value;
        // the tag written back parses to the same value
        THTMLTag again(t.GetText());
        // Parsing the written tag again must give back the stored form unchanged.
        EXPECT_EQ(again.AttrValue(0), r.Stored) << t.GetText();
    }
}

TEST(THTMLTagTest, SetAttrValueChangesEveryMatchOrAppends) {
    THTMLTag t("<FONT size=1 SIZE=2>");
    t.SetAttrValue("Size", "3");
    // Every match, whatever its case, takes the new value, and each keeps its own spelling of the
    // name.
    EXPECT_EQ(t.GetText(), "<FONT size=3 SIZE=3>");
    t.SetAttrValue("COLOR", "red");
    EXPECT_EQ(t.GetText(), "<FONT size=3 SIZE=3 COLOR=red>");
}

TEST(NextWordTest, WalksTagsWordsAndEntities) {
    std::vector<std::pair<std::string, int>> want = {
        {"<A HREF=\"x.htm\">", 1}, {"Home", 2}, {"&amp;", 3}, {"away", 2}, {"</A>", 1}};
    // Tags come back upper-cased with their values quoted. The blanks between words are not
    // returned.
    EXPECT_EQ(Words("<a href=x.htm>Home &amp; away</a>"), want);
}

TEST(NextWordTest, AValuelessAttributeKeepsABlankBeforeTheNext) {
    std::vector<std::pair<std::string, int>> want = {{"<INPUT CHECKED NAME=\"x\">", 1}};
    EXPECT_EQ(Words("<input checked name=x>"), want);
}

TEST(NextWordTest, KeepsQuotedValuesAndEndsAtTheEndOfTheText) {
    std::vector<std::pair<std::string, int>> want = {{"<P TITLE=\"a b\">", 1}, {"last", 2}};
    // The newline ends the tag's run like a blank, and the last word ends at the end of the text.
    EXPECT_EQ(Words("<p title=\"a b\">\nlast"), want);
    std::vector<std::pair<std::string, int>> open = {{"<A HREF=\"x\">", 1}};
    // A tag left open at the end of the text is still returned, closed.
    EXPECT_EQ(Words("<a href=x"), open);
    EXPECT_TRUE(Words("   ").empty());
}
