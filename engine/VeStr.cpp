/*
 * Builds runs of one character, expands tabs and finds a pattern with the Boyer-Moore-Horspool
 * method. One template serves both the exact and the case-blind search, through the function that
 * maps each buffer byte before it is compared.
 */
#include "VeStr.h"

#include <algorithm>

#include "platform/Win1252.h"

std::string VeFill(char Ch, int Count) { return std::string(static_cast<size_t>(std::max(Count, 0)), Ch); }

std::string VeDetab(std::string_view Src, int TabSize) {
    std::string out;
    if (TabSize <= 0) return out;
    out.reserve(Src.size());
    for (char c : Src) {
        if (c == '\t') {
            // The output so far has one column per character, so its length is the current column;
            // with TabSize 4, "ab" followed by a tab adds 2 blanks to reach column 4.
            size_t n = static_cast<size_t>(TabSize) - out.size() % static_cast<size_t>(TabSize);
            out.append(n, ' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void VeMakeSkipTable(std::string_view Pattern, TVeSkipTable& Table) {
    const int32_t len = static_cast<int32_t>(Pattern.size());
    Table.fill(std::min(len, 255));
    // The last pattern character is skipped, and a later occurrence overwrites an earlier one, so
    // each entry is the distance from the rightmost occurrence to the end; for example, abcab
    // gives a 1, b 3, c 2 and 5 for every other byte.
    for (int32_t i = 0; i + 1 < len; ++i)
        Table[static_cast<unsigned char>(Pattern[static_cast<size_t>(i)])] = len - 1 - i;
}

namespace {
template <typename Map>
bool Horspool(std::string_view buf, const TVeSkipTable& table, std::string_view pat, size_t& pos,
              size_t from, Map map) {
    const size_t m = pat.size();
    if (m == 0 || buf.size() < m) return false;
    const size_t last = buf.size() - m;
    size_t at = from;
    while (at <= last) {
        size_t k = m;
        // Compares from the window's end backward; only buffer bytes pass through map, so the
        // pattern must already be in the mapped form.
        while (k > 0 && map(static_cast<unsigned char>(buf[at + k - 1])) ==
                            static_cast<unsigned char>(pat[k - 1]))
            --k;
        if (k == 0) {
            pos = at;
            return true;
        }
        // The shift comes from the table entry of the window's last byte, mapped the same way as
        // the pattern the table was built from.
        int32_t shift = table[map(static_cast<unsigned char>(buf[at + m - 1]))];
        at += static_cast<size_t>(std::max(shift, 1));
    }
    return false;
}
}  // namespace

bool VeSearch(std::string_view Buffer, const TVeSkipTable& Table, std::string_view Pattern,
              size_t& Pos, size_t From) {
    return Horspool(Buffer, Table, Pattern, Pos, From, [](unsigned char c) { return c; });
}

bool VeSearchUC(std::string_view Buffer, const TVeSkipTable& Table, std::string_view Pattern,
                size_t& Pos, size_t From) {
    return Horspool(Buffer, Table, Pattern, Pos, From, [](unsigned char c) { return AnsiUpCase(c); });
}
