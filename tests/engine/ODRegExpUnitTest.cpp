/*
 * Drives the pattern matcher through CompilePattern and FindMatch. Each test compiles a pattern
 * from a 1-based start position into a byte string of items. It then searches a text from a
 * 1-based position; FindMatch returns the 1-based position of the first match, or 0, and sets the
 * match length through its last argument. The tests also pin the compiled layout, the refusal of
 * malformed patterns as empty code, and the limit of a one-byte class count. The last test covers
 * the ERegExpError thrown for code that no pattern produces.
 */
#include <gtest/gtest.h>

#include "engine/ODRegExpUnit.h"

namespace {
struct Case {
    const char* Name;
    const char* Pattern;
    const char* Text;
    bool MatchCase;
    int Pos;
    int Len;
};

// One or more of letter, digit, dash or underscore, then a dot, then one or more again. With no
// one-or-more operator, each part is written as a class followed by the same class starred.
const char* kFileName = "[a-z0-9\\-_][a-z0-9\\-_]*\\.[a-z0-9\\-_][a-z0-9\\-_]*";
}  // namespace

TEST(ODRegExpUnitTest, FindsTheFirstMatchAsTheTableSays) {
    const Case cases[] = {
        {"the file-name pattern finds index.htm", kFileName, "see index.htm here", false, 5, 9},
        {"the file-name pattern ignores case", kFileName, "open My-Page_2.HTML now", false, 6, 14},
        {"a star repeats the item before it", "a*b", "caaab", true, 2, 4},
        {"a star may repeat nothing", "a*b", "cb", true, 2, 1},
        {"no match is position 0", "a*b", "c", true, 0, 0},
        {"a caret anchors at the start", "^b", "ab", true, 0, 0},
        {"a caret matches at the start", "^a", "ab", true, 1, 1},
        {"a dollar anchors at the end", "b$", "ab", true, 2, 1},
        {"a dollar before the end fails", "a$", "ab", true, 0, 0},
        {"a negated class skips its members", "[^a]", "ab", true, 2, 1},
        {"z-a is three members", "[z-a]", "x-y", true, 2, 1},
        {"z-a holds a", "[z-a]", "xa", true, 2, 1},
        {"a star first is literal", "*a", "b*a", true, 2, 2},
        {"a caret elsewhere is literal", "a^", "xa^", true, 2, 2},
        {"a dollar elsewhere is literal", "$a", "x$a", true, 2, 2},
        {"a dot matches anything", "a.c", "xa-c", true, 2, 3},
        {"the star backtracks", "a.*c", "abcbc", true, 1, 5},
        {"case matters with MatchCase", "ABC", "abc", true, 0, 0},
        {"case is ignored without it", "ABC", "xabc", false, 2, 3},
        {"backslash-t is a tab", "a\\tb", "a\tb", true, 1, 3},
        {"an escaped star is literal", "a\\*", "aa*", true, 2, 2},
        {"a trailing backslash is literal", "a\\", "a\\", true, 1, 2},
        {"an escaped dash in a class is a member", "[a\\-]*", "-a-", true, 1, 3},
        {"a dash after a range is literal before a bracket", "[0-9-]*", "12-3", true, 1, 4},
        {"an unclosed class ends the pattern", "ab[cd", "xab", true, 2, 2},
    };
    for (const Case& c : cases) {
        std::string code;
        CompilePattern(c.Pattern, 1, code);
        int len = -1;
        // Where Pos is 0 the expected Len is 0 too, so FindMatch also sets the length when nothing
        // matches.
        EXPECT_EQ(FindMatch(c.Text, 1, code, c.MatchCase, len), c.Pos) << c.Name;
        EXPECT_EQ(len, c.Len) << c.Name;
    }
}

TEST(ODRegExpUnitTest, InvalidPatternsGiveTheEmptyCodeWhichMatchesAtStart) {
    // Each pattern puts a star where nothing can be repeated: after another star or after the
    // caret anchor.
    for (const char* bad : {"a**", "^*", "x.**"}) {
        // The code starts non-empty so the test shows that CompilePattern clears it on failure
        // instead of leaving it as it was.
        std::string code = "x";
        CompilePattern(bad, 1, code);
        EXPECT_EQ(code, "") << bad;
    }
    int len = -1;
    // The empty code matches the empty string wherever the search starts, here at position 2 with
    // length 0.
    EXPECT_EQ(FindMatch("abc", 2, "", true, len), 2);
    EXPECT_EQ(len, 0);
}

TEST(ODRegExpUnitTest, CompiledCodeHasTheItemLayout) {
    std::string code;
    CompilePattern("^a*[bc].$", 1, code);
    // The star is written before the item it repeats, a literal is '@' plus its character, and a
    // class is '[' followed by a one-byte member count and the members.
    EXPECT_EQ(code, std::string("^*@a[\x02") + "bc.$");
    CompilePattern("[^0-2]", 1, code);
    // A negated class uses '!' in place of '[', and ranges are expanded into their members, so 0-2
    // becomes 012 with count 3.
    EXPECT_EQ(code, std::string("!\x03") + "012");
    // Compiling starts at the given 1-based position, so 'xx^a' from 3 sees '^a', and the caret
    // counts as the anchor there.
    CompilePattern("xx^a", 3, code);  // compiling from a later position
    EXPECT_EQ(code, "^@a");
}

TEST(ODRegExpUnitTest, AClassOfMoreThan255MembersIsRefusedNotCorrupted) {
    std::string code = "x";
    // A-z spans codes 65 to 122, which is 58 members; four copies make 232, which still fits the
    // count byte.
    CompilePattern("[A-zA-zA-zA-z]", 1, code);  // 4 x 58 = 232 members
    EXPECT_EQ(static_cast<unsigned char>(code[1]), 232);
    // The whole code is cleared rather than the count wrapping.
    CompilePattern("[A-zA-zA-zA-zA-z]", 1, code);  // 290 members: a one-byte count cannot hold it
    EXPECT_EQ(code, "");
}

TEST(ODRegExpUnitTest, StartBeyondTheTextFindsNothing) {
    std::string code;
    CompilePattern("a", 1, code);
    int len = -1;
    // A start past the end of the two-character text finds nothing, while start 2 still matches
    // the last 'a'.
    EXPECT_EQ(FindMatch("aa", 3, code, true, len), 0);
    EXPECT_EQ(FindMatch("aa", 2, code, true, len), 2);
    // Even the empty code finds nothing in an empty text, since position 1 already lies past its
    // end.
    EXPECT_EQ(FindMatch("", 1, "", true, len), 0);
}

TEST(ODRegExpUnitTest, ManyStarsOnALongTextFinishQuickly) {
    std::string code;
    CompilePattern("a*a*a*a*a*a*a*a*a*a*a*a*b", 1, code);
    int len = -1;
    // With twelve starred items and no 'b' in 300 characters, plain backtracking would try a vast
    // number of splits; the test requires that the search ends and reports 0.
    EXPECT_EQ(FindMatch(std::string(300, 'a'), 1, code, true, len), 0);
}

TEST(ODRegExpUnitTest, CodeThatNoPatternMakesIsAnInternalError) {
    int len = 0;
    // '?' is no item code, a class count of 5 runs past the two members left, and a lone star has
    // no item to repeat; each is refused with ERegExpError.
    EXPECT_THROW(FindMatch("abc", 1, "?", true, len), ERegExpError);
    EXPECT_THROW(FindMatch("abc", 1, "[\x05" "ab", true, len), ERegExpError);
    EXPECT_THROW(FindMatch("abc", 1, "*", true, len), ERegExpError);
}
