#pragma once
// Substring replacement, character deletion and words: a word is a maximal run of characters
// that are not in the delimiter set. Positions are 1-based, words count from 1.

#include <bitset>
#include <string>
#include <string_view>

using TCharSet = std::bitset<256>;

namespace StrUtils {

// A set of the given characters.
TCharSet CharSet(std::string_view chars);

// Every occurrence of Find replaced, left to right, replaced text never scanned again; an empty
// Find changes nothing.
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement);
std::string DeleteChar(std::string_view s, char c);
int CountWords(std::string_view s, const TCharSet& delims);
// Position of the first character of word N; 0 when there are fewer than N words.
int WordStart(int n, std::string_view s, const TCharSet& delims);
// Word N; empty when absent.
std::string NthWord(int n, std::string_view s, const TCharSet& delims);

}  // namespace StrUtils
