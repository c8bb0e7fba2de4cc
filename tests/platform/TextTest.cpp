/*
 * Checks the Windows-1252 text layer and runs the SysUtils cases again. Every byte must map to one
 * QString character and back, and characters with no byte become '?'. The case table must map
 * accented letters both ways while the ASCII-only functions leave them alone. Paths must cross as
 * UTF-8 system bytes rather than as 1252.
 */
#include <gtest/gtest.h>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

TEST(Win1252, EveryByteSurvivesTheRoundTripThroughQString) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    QString q = ToQString(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(FromQString(q), all);
    EXPECT_EQ(q[0x80].unicode(), 0x20AC);  // euro sign, not U+0080 as Latin-1 would give
    EXPECT_EQ(q[0x9F].unicode(), 0x0178);
    EXPECT_EQ(q[0xE9].unicode(), 0x00E9);
}

TEST(Win1252, CharactersWithoutAByteBecomeQuestionMarks) {
    // A character missing from the table gives one '?'. So does a character beyond 16 bits, which
    // QString holds as a surrogate pair, so the second check expects a single '?', not two.
    EXPECT_EQ(FromQString(QString::fromUtf8("a\u4e2db")), "a?b");
    EXPECT_EQ(FromQString(QString::fromUtf8("\U0001F600")), "?");
}

TEST(Win1252, CaseTableCoversAccentedLetters) {
    struct Row { unsigned char lower, upper; };
    // Each pair is checked in both directions, including pairs whose codes are not 32 apart, such
    // as 0x9A with 0x8A and 0xFF with 0x9F.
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
    EXPECT_TRUE(AnsiSameText("\xE9t\xE9", "\xC9T\xC9"));
    EXPECT_FALSE(SameText("\xE9", "\xC9"));  // the ASCII comparison leaves accents alone
    EXPECT_EQ(UpperCase("a\xE9"), "A\xE9");
}

TEST(Win1252, PathsCrossAsSystemBytes) {
    // These bytes are UTF-8, not 1252. PathToQ must turn the two-byte sequence into one character,
    // and PathFromQ must give back the same bytes.
    std::string utf8 = "/tmp/caf\xC3\xA9.htm";
    EXPECT_EQ(PathToQ(utf8), QString::fromUtf8("/tmp/caf\u00e9.htm"));
    EXPECT_EQ(PathFromQ(PathToQ(utf8)), utf8);
}

TEST(SysUtils, MulDivRoundsHalvesAwayFromZero) {
    struct Row { int a, b, c, r; };
    // Exact halves round away from zero (3/2 gives 2, -3/2 gives -2), other fractions go to the
    // nearest (7*3/10 = 2.1 gives 2), and a zero divisor gives -1.
    const Row rows[] = {{1, 1, 2, 1},   {3, 1, 2, 2},     {-1, 1, 2, -1},  {-3, 1, 2, -2}, {5, 3, 10, 2},
                        {7, 3, 10, 2},  {1, 1, 3, 0},     {2, 1, 3, 1},    {10, 10, 0, -1},
                        {100000, 100000, 1, -1}, {2000000000, 2, 4, 1000000000}, {96, 12, 72, 16},
                        {-5, 3, -10, 2}};
    for (const auto& r : rows) EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.r) << r.a << "*" << r.b << "/" << r.c;
}

TEST(SysUtils, RoundGoesToEvenOnHalves) {
    // Unlike MulDiv, halves go to the even neighbour: 0.5 gives 0, 2.5 gives 2 and -2.5 gives -2.
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.6), 3);
}

TEST(SysUtils, StrToIntAcceptsDecimalAndHexAndRefusesTheRest) {
    EXPECT_EQ(StrToIntDef("  42", 0), 42);
    EXPECT_EQ(StrToIntDef("-7", 0), -7);
    EXPECT_EQ(StrToIntDef("$FF", 0), 255);
    EXPECT_EQ(StrToIntDef("0x10", 0), 16);
    EXPECT_EQ(StrToIntDef("12a", 5), 5);
    EXPECT_EQ(StrToIntDef("", 5), 5);
    EXPECT_EQ(StrToIntDef("2147483648", 5), 5);
    EXPECT_EQ(StrToIntDef("-2147483648", 5), INT32_MIN);
    EXPECT_THROW(StrToInt("x"), EConvertError);
    try {
        StrToInt("abc");
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'abc' is not a valid integer value");
    }
}

TEST(SysUtils, FileNameParts) {
    EXPECT_EQ(ExtractFilePath("/a/b/c.htm"), "/a/b/");
    EXPECT_EQ(ExtractFileName("/a/b/c.htm"), "c.htm");
    EXPECT_EQ(ExtractFileExt("/a/b.d/c"), "");
    EXPECT_EQ(ExtractFileExt("/a/b/c.tar.GZ"), ".GZ");
    EXPECT_EQ(ChangeFileExt("/a/index.htm", ".$$$"), "/a/index.$$$");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_TRUE(SameFileExt(".HTM", ".htm"));
}
