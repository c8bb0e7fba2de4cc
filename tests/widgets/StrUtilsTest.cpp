// The word functions of the string utilities.

#include <gtest/gtest.h>

#include "widgets/StrUtils.h"

// Words are runs of characters outside the delimiter set. WordStart gives a 1-based position, and
// 0 with an empty word when word n does not exist: in ",,a,,b," word 2 starts at 6 and word 3 is
// missing.
TEST(StrUtils, WordFunctionsFollowTheDelimiterSet) {
    struct Row {
        const char* text;
        const char* delims;
        int count;
        int n;
        int start;
        const char* word;
    };
    const Row rows[] = {
        {",,a,,b,", ",", 2, 2, 6, "b"},
        {",,a,,b,", ",", 2, 3, 0, ""},
        {",,a,,b,", ",", 2, 1, 3, "a"},
        {",,,", ",", 0, 1, 0, ""},
        {"", ",", 0, 1, 0, ""},
        {"Btn, 12 ,34", " ,", 3, 3, 10, "34"},
        {"one", ",", 1, 1, 1, "one"},
        {"100,200,300,400", ",", 4, 4, 13, "400"},
    };
    for (const Row& r : rows) {
        TCharSet d = StrUtils::CharSet(r.delims);
        EXPECT_EQ(StrUtils::CountWords(r.text, d), r.count) << r.text;
        EXPECT_EQ(StrUtils::WordStart(r.n, r.text, d), r.start) << r.text << " word " << r.n;
        EXPECT_EQ(StrUtils::NthWord(r.n, r.text, d), r.word) << r.text << " word " << r.n;
    }
}

TEST(StrUtils, ReplaceAllNeverRescansAndDeleteCharRemovesEvery) {
    // Matches are replaced left to right without rescanning: "aaa" gives "ba", and replacing "."
    // with ".." does not loop. An empty pattern leaves the text unchanged.
    EXPECT_EQ(StrUtils::ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StrUtils::ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(StrUtils::ReplaceAll("a.b.c", ".", ".."), "a..b..c");
    // DeleteChar removes every occurrence, including a trailing one.
    EXPECT_EQ(StrUtils::DeleteChar("a-b-", '-'), "ab");
    EXPECT_EQ(StrUtils::DeleteChar("", '-'), "");
}
