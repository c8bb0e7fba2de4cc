/*
 * Checks the conversion between byte strings and QString. It covers the round trip of all 256
 * bytes, '?' for characters with no byte, the accented case table against the ASCII-only
 * functions, and UTF-8 handling of paths.
 */
#include <gtest/gtest.h>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

TEST(Win1252, EveryByteSurvivesTheRoundTripThroughQString) {
    std::string all;
    // All 256 values, so a gap or a collision anywhere in the table shows up as a wrong size or a
    // failed round trip.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    QString q = ToQString(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(FromQString(q), all);
    EXPECT_EQ(q[0x80].unicode(), 0x20AC);  // euro sign, not U+0080 as Latin-1 would give
    EXPECT_EQ(q[0x9F].unicode(), 0x0178);
    EXPECT_EQ(q[0xE9].unicode(), 0x00E9);
}

TEST(Win1252, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(FromQString(QString::fromUtf8("a\u4e2db")), "a?b");
    EXPECT_EQ(FromQString(QString::fromUtf8("\U0001F600")), "?");
}

TEST(Win1252, CaseTableCoversAccentedLetters) {
    struct Row { unsigned char lower, upper; };
    const Row rows[] = {{'a', 'A'}, {'z', 'Z'}, {0xE9, 0xC9}, {0x9A, 0x8A}, {0x9C, 0x8C},
                        {0x9E, 0x8E}, {0xFF, 0x9F}, {0xE0, 0xC0}, {0xFE, 0xDE}};
    for (const auto& r : rows) {
        EXPECT_EQ(AnsiUpCase(r.lower), r.upper) << int(r.lower);
        EXPECT_EQ(AnsiLowCase(r.upper), r.lower) << int(r.upper);
    }
    // no case: division sign, sharp s, micro sign, digits
    for (unsigned char c : {0xF7, 0xDF, 0xB5, int('1'), int('<')}) {
        EXPECT_EQ(AnsiUpCase(c), c);
        EXPECT_EQ(AnsiLowCase(c), c);
    }
    // AnsiSameText folds every byte through the case table, so these match even though only 't' is
    // ASCII.
    EXPECT_TRUE(AnsiSameText("\xE9t\xE9", "\xC9T\xC9"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));  // the ASCII comparison leaves accents alone
    // UpperCase changes only the ASCII letter and leaves the accented byte as it is.
    EXPECT_EQ(UpperCase("a\xE9"), "A\xE9");
}

TEST(Win1252, PathsCrossAsSystemBytes) {
    std::string utf8 = "/tmp/caf\xC3\xA9.htm";
    EXPECT_EQ(PathToQ(utf8), QString::fromUtf8("/tmp/caf\u00e9.htm"));
    EXPECT_EQ(PathFromQ(PathToQ(utf8)), utf8);
}
