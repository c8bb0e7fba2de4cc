/*
 * Character sets are 256-bit masks indexed by unsigned byte value, and word scanning works over
 * them. CountWords, WordStart and NthWord share one loop that skips delimiters and then skips a
 * word, and NthWord reuses WordStart's 1-based position to cut the word out.
 */
#include "StrUtils.h"

#include "platform/SysUtils.h"

namespace StrUtils {

namespace {
// The cast to unsigned char stops bytes above 127 from becoming negative bit indices.
bool IsDelim(const TCharSet& d, char c) { return d.test(static_cast<unsigned char>(c)); }
}  // namespace

TCharSet CharSet(std::string_view chars) {
    TCharSet set;
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view replacement) {
    return StringReplaceAll(s, find, replacement);
}

std::string DeleteChar(std::string_view s, char c) {
    std::string result;
    result.reserve(s.size());
    for (char ch : s)
        if (ch != c) result.push_back(ch);
    return result;
}

int CountWords(std::string_view s, const TCharSet& delims) {
    int count = 0;
    size_t i = 0, n = s.size();
    while (i < n) {
        while (i < n && IsDelim(delims, s[i])) ++i;
        if (i < n) {
            ++count;
            while (i < n && !IsDelim(delims, s[i])) ++i;
        }
    }
    return count;
}

// Example: "  ab cd" with a space delimiter and n = 2 returns 6. Any n of 0 or less never equals
// the pre-incremented count, so it yields 0.
int WordStart(int n, std::string_view s, const TCharSet& delims) {
    int count = 0;
    size_t i = 0, len = s.size();
    while (i < len) {
        while (i < len && IsDelim(delims, s[i])) ++i;
        if (i < len) {
            if (++count == n) return static_cast<int>(i) + 1;
            while (i < len && !IsDelim(delims, s[i])) ++i;
        }
    }
    return 0;
}

std::string NthWord(int n, std::string_view s, const TCharSet& delims) {
    int start = WordStart(n, s, delims);
    if (start == 0) return {};
    // Converts the 1-based start back to an index, then extends to the next delimiter or to the
    // end of the string.
    size_t i = static_cast<size_t>(start - 1), e = i;
    while (e < s.size() && !IsDelim(delims, s[e])) ++e;
    return std::string(s.substr(i, e - i));
}

}  // namespace StrUtils
