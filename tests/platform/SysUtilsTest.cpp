/*
 * Pins the integer, rounding, parsing and file-name helpers to exact results. The cases include
 * negative halves, a zero divisor, products past 32 bits, numbers out of range or malformed, and a
 * dot in a folder name.
 */
#include <gtest/gtest.h>

#include "platform/SysUtils.h"

TEST(SysUtils, MulDivRoundsHalvesAwayFromZero) {
    struct Row { int a, b, c, r; };
    // A zero divisor or a quotient outside int expects -1, as 100000*100000/1 = 10^10 does. The
    // product 2000000000*2 = 4e9 overflows int but divides by 4 to 1e9, so it must be held wider
    // than int. The pair -5*3/-10 = 1.5 rounds to 2.
    const Row rows[] = {{1, 1, 2, 1},   {3, 1, 2, 2},     {-1, 1, 2, -1},  {-3, 1, 2, -2}, {5, 3, 10, 2},
                        {7, 3, 10, 2},  {1, 1, 3, 0},     {2, 1, 3, 1},    {10, 10, 0, -1},
                        {100000, 100000, 1, -1}, {2000000000, 2, 4, 1000000000}, {96, 12, 72, 16},
                        {-5, 3, -10, 2}};
    for (const auto& r : rows) EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.r) << r.a << "*" << r.b << "/" << r.c;
}

TEST(SysUtils, RoundGoesToEvenOnHalves) {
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
    // 2147483648 is one past INT32_MAX, so the default comes back, while -2147483648 is exactly
    // INT32_MIN and is accepted.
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
