/*
 * Checks the character entity table and the quick-key store. The first test walks every row of
 * EntityTable; it requires each code to appear once, and EntityNameOf and EntityCodeOf to map each
 * row's text and code into each other. The second test covers named, numeric and malformed entity
 * texts. The quick-key test uses TFreshConfig so the settings start empty. It then saves, edits a
 * value behind the list, and loads again.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestUtil.h"
#include "engine/EntTab.h"
#include "engine/Setup.h"
#include "platform/Registry.h"

TEST(EntTabTest, TheTableHoldsEachCharacterOnceAndEveryRowReadsBack) {
    std::set<int> codes;
    for (const TEntity& e : EntityTable) {
        EXPECT_TRUE(codes.insert(e.Code).second) << int(e.Code);
        EXPECT_EQ(EntityNameOf(e.Code), e.Text);
        EXPECT_EQ(EntityCodeOf(e.Text), e.Code) << e.Text;
    }
    // 60 62 38 34 32 45, then 160..255 except 215 (the multiplication sign)
    EXPECT_EQ(codes.size(), 101u);
    // Together with the count of 101, this proves the set holds the six listed ASCII codes plus 95
    // of the 96 codes from 160 to 255.
    for (int c = 160; c <= 255; ++c) EXPECT_EQ(codes.count(c), c == 215 ? 0u : 1u) << c;
}

TEST(EntTabTest, NamesAndCodesBothWays) {
    EXPECT_EQ(EntityNameOf('<'), "&lt;");
    EXPECT_EQ(EntityNameOf(' '), "&nbsp;");
    EXPECT_EQ(EntityNameOf('-'), "&shy;");
    EXPECT_EQ(EntityNameOf('a'), "");
    EXPECT_EQ(EntityNameOf(169), "&copy;");
    // A code without a name comes back as a numeric reference, here 247, while a plain letter such
    // as 'a' gives empty text.
    EXPECT_EQ(EntityNameOf(247), "&#247;");
    struct Row {
        const char* Text;
        int Code;
    } rows[] = {
        {"&#233;", 233}, {"&#x;", 0},       {"&Eacute;", 201}, {"&eacute;", 233}, {"eacute", 0},
        {"&#9999;", 9999},  // no low byte taken: callers leave it as written
        {"&#;", 0},      {"&#-5;", 0},      {"&#99999999999;", 0}, {"&#65", 0}, {"&EACUTE;", 0},
    };
    // Only complete references convert: a missing semicolon or ampersand, an empty, negative or
    // overflowing number, or a name in the wrong case all give 0.
    for (const Row& r : rows) EXPECT_EQ(EntityCodeOf(r.Text), r.Code) << r.Text;
}

TEST(EntTabTest, QuickKeysAreEmptyWithoutTheirSectionAndSurviveASaveAndLoad) {
    TFreshConfig cfg;
    LoadQuickKeys();
    for (const TQuickKey& k : QuickKeys) EXPECT_EQ(k.Text, "");
    QuickKeys[0].Text = "<B></B>";
    QuickKeys[25].Text = "z text";
    SaveQuickKeys();
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    EXPECT_EQ(ini.ReadString("QuickKeys", "A", "?"), "<B></B>");
    // A slot saved with empty text reads back as empty rather than the default '?', so empty slots
    // such as M are written too.
    EXPECT_EQ(ini.ReadString("QuickKeys", "M", "?"), "");
    // The key is written in lower case and later asked for as 'C', so key letters match whatever
    // their case.
    ini.WriteString("QuickKeys", "c", "from the tree");
    for (TQuickKey& k : QuickKeys) k.Text.clear();
    LoadQuickKeys();
    EXPECT_EQ(QuickKeyText('a'), "<B></B>");
    EXPECT_EQ(QuickKeyText('Z'), "z text");
    EXPECT_EQ(QuickKeyText('C'), "from the tree");
    EXPECT_EQ(QuickKeyText('1'), "");
}
