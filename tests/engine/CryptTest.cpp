/*
 * Tests Crypt's text scrambling. The output is the text between two pad characters in the range
 * 'A' to 'y', with each printable character mapped by ((c - 32) * 7 + 10) mod 95 + 32. Because 7
 * and 95 share no factor, the mapping is one to one. Characters outside 32 to 126 are refused with
 * EConvertError.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Crypt.h"
#include "platform/SysUtils.h"

namespace {
// Pads lie in the character range 65 to 121, 'A' to 'y'.
bool IsPad(char c) { return c >= 65 && c <= 121; }
}  // namespace

TEST(Crypt, EveryPrintableCharacterAndTheEmptyTextSurviveARoundTrip) {
    std::string all;
    for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
    for (const std::string& text : {std::string(), all, std::string("pa55 word~")}) {
        const std::string scrambled = Crypt::ScrambleText(text);
        ASSERT_EQ(scrambled.size(), text.size() + 2);
        EXPECT_TRUE(IsPad(scrambled.front()) && IsPad(scrambled.back())) << scrambled;
        EXPECT_TRUE(Crypt::CanScramble(scrambled));
        EXPECT_EQ(Crypt::UnscrambleText(scrambled), text);
    }
    // every printable character has a different image: the substitution is one to one
    const std::string body = Crypt::ScrambleText(all).substr(1, all.size());
    ASSERT_EQ(body.size(), 95u);
    std::string sorted = body;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all);
}

TEST(Crypt, KnownImagesAndPadsAreIgnored) {
    EXPECT_EQ(Crypt::ScrambleText(" ").substr(1, 1), "*");  // (0 * 7 + 10) mod 95 + 32 = 42
    EXPECT_EQ(Crypt::UnscrambleText("A*z"), " ");
    // Text made of only the two pads unscrambles to empty, and so do text too short to hold both
    // pads and the empty string.
    EXPECT_EQ(Crypt::UnscrambleText("yz"), "");
    EXPECT_EQ(Crypt::UnscrambleText("q"), "");
    EXPECT_EQ(Crypt::UnscrambleText(""), "");
    // "~" is 94: (94 * 7 + 10) mod 95 + 32 = 35 ("#")
    EXPECT_EQ(Crypt::ScrambleText("~").substr(1, 1), "#");
}

TEST(Crypt, CharactersOutsideThePrintableRangeAreRefused) {
    for (const std::string& bad : {std::string("tab\there"), std::string("caf\xE9"), std::string("nul\0x", 5),
                                   std::string("del\x7F")}) {
        EXPECT_FALSE(Crypt::CanScramble(bad));
        EXPECT_THROW(Crypt::ScrambleText(bad), EConvertError);
        // The check also applies when unscrambling, with the bad characters placed between two
        // valid pads.
        EXPECT_THROW(Crypt::UnscrambleText("A" + bad + "B"), EConvertError);
    }
}
