/*
 * Loads the tab-separated element and attribute tables from files and queries them. An attribute
 * row marked "+" applies only to the elements it lists. An unmarked row applies to every element
 * it does not list. Names match without regard to case. The type of the first matching row decides
 * the offered values, which are either parsed from a "(a|b)" list or taken from fixed lists for
 * known types. The element table holds at most 256 rows and is emptied on every reload.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "engine/attrtab.h"
#include "engine/elemtab.h"

namespace {
// Writes the text as the attribute file and loads it, failing the test if loading fails.
void LoadAttributes(const TTempDir& dir, const std::string& text) {
    dir.Write("attributes.txt", text);
    ASSERT_TRUE(LoadAttributeTable(dir.File("attributes.txt")));
}
}  // namespace

// Both LF and CRLF line ends are accepted.
TEST(attrtabTest, AnInclusiveRowAdmitsItsElementsAndAnExclusiveOneAllOthers) {
    TTempDir dir;
    LoadAttributes(dir, "ABBR\t+\tTD TH\t%Text;\n"
                        "NOWRAP\t\tTD TH\tNUMBER\r\n");
    EXPECT_TRUE(AttributeAppliesTo("abbr", "TD"));
    EXPECT_TRUE(AttributeAppliesTo("ABBR", "th"));
    EXPECT_FALSE(AttributeAppliesTo("ABBR", "TR"));
    // Element names are stored padded with spaces, so "TDX" does not match a row that lists TD.
    EXPECT_FALSE(AttributeAppliesTo("ABBR", "TDX"));  // whole names only
    // NOWRAP has no "+", so the elements it lists are the only ones it excludes.
    EXPECT_FALSE(AttributeAppliesTo("NOWRAP", "TD"));
    EXPECT_FALSE(AttributeAppliesTo("NOWRAP", "th"));
    EXPECT_TRUE(AttributeAppliesTo("NOWRAP", "TR"));
    EXPECT_TRUE(AttributeAppliesTo("NOWRAP", "TDX"));
    // An attribute with no row applies to no element.
    EXPECT_FALSE(AttributeAppliesTo("OTHER", "TD"));
    EXPECT_EQ(GetAttributeType("NOWRAP", "TR"), "NUMBER");
    // The type is empty when no row admits the element.
    EXPECT_EQ(GetAttributeType("NOWRAP", "TD"), "");
}

// The fields, in file order, are name, "+", elements, type, extra, "D" for deprecated, a code
// taken from the first character of its field, and a description.
TEST(attrtabTest, RowsKeepEveryFieldAndTheFirstMatchingRowGivesTheType) {
    TTempDir dir;
    LoadAttributes(dir, "ALIGN\t+\tTD\t%TAlign;\tx\tD\tQuick\tAlignment\n"
                        "ALIGN\t\tTD\t%IAlign;\n"
                        "WIDTH\n");
    const TAttributeRow& r = AttributeTable[0];
    EXPECT_EQ(r.Elements, " TD ");
    EXPECT_EQ(r.Extra, "x");
    EXPECT_TRUE(r.Deprecated);
    EXPECT_EQ(r.Code, 'Q');
    EXPECT_EQ(r.Description, "Alignment");
    EXPECT_EQ(AttributeTable[2].Name, "WIDTH");  // missing fields are empty
    EXPECT_FALSE(AttributeTable[2].Inclusive);
    // Both ALIGN rows could apply to some elements, and the first one that admits the element
    // wins: TD gets %TAlign; and IMG falls to the exclusive row.
    EXPECT_EQ(GetAttributeType("align", "td"), "%TAlign;");
    EXPECT_EQ(GetAttributeType("align", "IMG"), "%IAlign;");
    TStringList names;
    ListAttributes("TD", names);
    // ALIGN comes once, from the first row; the second row excludes TD. WIDTH has no elements and
    // no "+", so it applies everywhere.
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"ALIGN", "WIDTH"}));
    // %TAlign; has no parenthesised list, so these values come from a fixed list for that type.
    EXPECT_EQ(AttributeValues("ALIGN", "TD"), (std::vector<std::string>{"left", "center", "right"}));
}

TEST(attrtabTest, ValueListsDropForeignCharactersAndFontSizesAreFixed) {
    TTempDir dir;
    LoadAttributes(dir, "V\t\t\t(a b|c)\n"
                        "SIZE\t\t\tCDATA\n"
                        "T\t\t\tNUMBER\n"
                        "W\t\t\tCDATA\n");
    // Inside "(a b|c)" the bar separates values, and the space is dropped, which joins "a b" into
    // "ab".
    EXPECT_EQ(AttributeValues("V", "P"), (std::vector<std::string>{"ab", "c"}));
    // A CDATA SIZE gives a fixed list of 21 font sizes only for FONT; on INPUT it gives nothing.
    auto sizes = AttributeValues("SIZE", "font");
    ASSERT_EQ(sizes.size(), 21u);
    EXPECT_EQ(sizes.front(), "-7");
    EXPECT_EQ(sizes.back(), "+7");
    EXPECT_TRUE(AttributeValues("SIZE", "INPUT").empty());
    // NUMBER gives a fixed list of 19 values, while plain CDATA gives none.
    EXPECT_EQ(AttributeValues("T", "P").size(), 19u);
    EXPECT_TRUE(AttributeValues("W", "P").empty());
    // Screen fonts are offered for FACE on BASEFONT, with case ignored, but not on P.
    EXPECT_TRUE(OffersScreenFonts("face", "BASEFONT"));
    EXPECT_FALSE(OffersScreenFonts("FACE", "P"));
}

// A second field of "E" marks an element as Empty, that is, without a closing tag.
TEST(attrtabTest, ATableFileOf300LinesFills256RowsAndReloadingEmptiesFirst) {
    TTempDir dir;
    std::string text;
    for (int i = 0; i < 300; ++i) text += "E" + std::to_string(i) + "\tE\t\tElement " + std::to_string(i) + "\n";
    dir.Write("elements.txt", text);
    ASSERT_TRUE(LoadElementTable(dir.File("elements.txt")));
    // Rows beyond the 256th are dropped, so E256 cannot be found.
    EXPECT_EQ(ElementCount(), 256);
    EXPECT_EQ(ElementTable[255].Name, "E255");
    EXPECT_TRUE(ElementTable[255].Empty);
    EXPECT_EQ(FindElement("e10")->Description, "Element 10");
    EXPECT_EQ(FindElement("E256"), nullptr);
    dir.Write("elements.txt", "P\t\t\tParagraph");
    ASSERT_TRUE(LoadElementTable(dir.File("elements.txt")));
    EXPECT_EQ(ElementCount(), 1);
    EXPECT_FALSE(ElementTable[0].Empty);
    // A missing file makes loading fail and leaves the table empty rather than keeping the old
    // rows.
    EXPECT_FALSE(LoadElementTable(dir.File("missing.txt")));
    EXPECT_EQ(ElementCount(), 0);
}

// A final line ended by a lone CR is trimmed like CRLF, so neither the description nor the flag
// field keeps the CR.
TEST(attrtabTest, RegressionALastLineEndedByCrAloneKeepsNoCr) {
    TTempDir dir;
    dir.Write("elements.txt", "P\t\t\tParagraph\r\nBR\tE\t\tLine break\r");
    ASSERT_TRUE(LoadElementTable(dir.File("elements.txt")));
    ASSERT_EQ(ElementCount(), 2);
    EXPECT_EQ(ElementTable[1].Description, "Line break");
    // Here the CR follows the flag field directly, and the "E" must still be read as Empty.
    dir.Write("elements.txt", "HR\tE\r");
    ASSERT_TRUE(LoadElementTable(dir.File("elements.txt")));
    EXPECT_TRUE(ElementTable[0].Empty);
}

// Loads the data files from the source tree and checks a sample of HTML 4.01 facts they must
// describe.
TEST(attrtabTest, TheShippedTablesLoadAndDescribeHtml401) {
    ASSERT_TRUE(LoadElementTable(SourceDir() + "/data/elements.txt"));
    ASSERT_TRUE(LoadAttributeTable(SourceDir() + "/data/attributes.txt"));
    EXPECT_GE(ElementCount(), 80);
    ASSERT_NE(FindElement("BR"), nullptr);
    EXPECT_TRUE(FindElement("BR")->Empty);
    EXPECT_FALSE(FindElement("TABLE")->Empty);
    EXPECT_TRUE(AttributeAppliesTo("HREF", "A"));
    EXPECT_FALSE(AttributeAppliesTo("HREF", "TD"));
    EXPECT_TRUE(AttributeAppliesTo("CLASS", "TD"));
    EXPECT_FALSE(AttributeAppliesTo("CLASS", "BASE"));
    // The shipped table's ALIGN row for TD uses a parenthesised list, not the fixed %TAlign; list.
    EXPECT_EQ(AttributeValues("ALIGN", "TD"), (std::vector<std::string>{"left", "center", "right", "justify", "char"}));
    EXPECT_EQ(AttributeValues("TYPE", "INPUT").size(), 10u);
}
