// The editor's string routines: tab expansion and searching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/VeStr.h"
#include "platform/Win1252.h"

// Stops fall at every multiple of the width, counted from column 0. With "ab\tc" and width 4, "ab"
// ends at column 2, so the tab adds 2 spaces. In "abcd\tc" the tab sits exactly on column 4 and
// jumps a whole stop, adding 4 spaces.
TEST(EditorSupportTest, DetabExpandsToTheNextStopCountedFromZero) {
    EXPECT_EQ(VeDetab("\tx", 8), "        x");
    EXPECT_EQ(VeDetab("ab\tc", 4), "ab  c");
    EXPECT_EQ(VeDetab("abcd\tc", 4), "abcd    c");
    // A tab width of zero gives an empty result, not just a text with the tab removed.
    EXPECT_EQ(VeDetab("a\tb", 0), "");
    EXPECT_EQ(VeFill('-', 3), "---");
}

// A character's entry is its distance from its last place in the pattern, leaving out the final
// character, to the pattern's end. Characters absent from the pattern get the pattern length.
TEST(EditorSupportTest, SkipTableFollowsThePatternsCharacters) {
    TVeSkipTable t;
    VeMakeSkipTable("abca", t);
    EXPECT_EQ(t['z'], 4);
    EXPECT_EQ(t['a'], 3);  // index 0; the last 'a' does not count
    EXPECT_EQ(t['b'], 2);
    EXPECT_EQ(t['c'], 1);
    // Entries are capped at 255, so a 301-character pattern gives absent characters 255 rather
    // than 301.
    VeMakeSkipTable(std::string(300, 'x') + "y", t);
    EXPECT_EQ(t['q'], 255);
}

TEST(EditorSupportTest, SearchFindsExactOrCaseFreeMatches) {
    struct Row {
        const char* name;
        std::string text, pattern;
        bool ignoreCase;
        bool found;
        size_t pos;
    };
    const Row rows[] = {
        {"exact in the middle", "the cat sat", "sat", false, true, 8},
        {"exact needs the case", "The Cat", "cat", false, false, 0},
        {"case-free ASCII", "The Cat", "CAT", true, true, 4},
        {"case-free accented letters by the Windows-1252 table", "caf\xE9 na\xEFve", AnsiUpperCase("CAF\xC9"), true, true, 0},
        {"longer than the text", "ab", "abc", false, false, 0},
        {"at the very end", "xxxxab", "ab", false, true, 4},
        {"empty pattern is never found", "abc", "", false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TVeSkipTable t;
        VeMakeSkipTable(r.pattern, t);
        // Pos starts at 99, so a row that expects a match proves the search wrote the zero-based
        // start.
        size_t pos = 99;
        // VeSearchUC is given a pattern that is already upper case, and the text is matched
        // without regard to case.
        bool found = r.ignoreCase ? VeSearchUC(r.text, t, r.pattern, pos) : VeSearch(r.text, t, r.pattern, pos);
        EXPECT_EQ(found, r.found);
        if (r.found) {
            EXPECT_EQ(pos, r.pos);
        }
    }
    TVeSkipTable t;
    VeMakeSkipTable("ab", t);
    size_t pos;
    // The last argument is the offset to start from, so the match at 0 is skipped and the one at 3
    // is found.
    ASSERT_TRUE(VeSearch("ab ab", t, "ab", pos, 1));
    EXPECT_EQ(pos, 3u);
}
