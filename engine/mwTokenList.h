#pragma once
// A tokeniser over a zero-terminated text, driven by a table of character classes that
// subclasses fill (the style-sheet tokeniser): class 0 marks characters that form runs, class -1
// characters that are tokens by themselves. A character of any other class is also taken as a
// token by itself, so NextToken always advances until the end of the text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TTokenList {
public:
    // Token start and current position at the start of Text. The text is copied; it ends at
    // its first zero byte.
    explicit TTokenList(std::string_view Text);
    virtual ~TTokenList() = default;

    // The next token from the current position; empty only at the end of the text.
    std::string NextToken();
    // True when the current character is the terminator.
    bool AtEnd() const { return FText[FPosition] == '\0'; }

    size_t Position() const { return FPosition; }      // 0-based
    size_t TokenStart() const { return FTokenStart; }  // where the last token began

protected:
    int8_t CharClass(char c) const { return FCharClass[static_cast<unsigned char>(c)]; }
    std::array<int8_t, 256> FCharClass{};  // all 0 (one run) until a subclass fills it

private:
    std::string FText;  // always ends in a zero byte
    size_t FPosition = 0;
    size_t FTokenStart = 0;
};
