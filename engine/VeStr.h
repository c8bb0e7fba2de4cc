#pragma once
// Text routines of the editor: tab expansion and the Boyer-Moore-Horspool search, exact or
// without regard to Windows-1252 letter case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Count copies of Ch.
std::string VeFill(char Ch, int Count);

// Src with each tab expanded to blanks up to the next multiple of TabSize (columns counted from
// 0); TabSize 0 gives an empty result.
std::string VeDetab(std::string_view Src, int TabSize);

// Skip table of a Boyer-Moore-Horspool search: entry c is how far the window may move when its
// last character is c. Every entry is min(length, 255), then for each pattern character but the
// last, entry := length - 1 - its index.
using TVeSkipTable = std::array<int32_t, 256>;
void VeMakeSkipTable(std::string_view Pattern, TVeSkipTable& Table);

// First occurrence of Pattern in Buffer at or after From; true and its 0-based Pos when found.
// Table must have been made from Pattern. An empty pattern is never found.
bool VeSearch(std::string_view Buffer, const TVeSkipTable& Table, std::string_view Pattern,
              size_t& Pos, size_t From = 0);
// The same without regard to letter case: Pattern must be upper-cased (AnsiUpperCase) and Table
// made from that upper-cased pattern; the buffer is compared through the same case table.
bool VeSearchUC(std::string_view Buffer, const TVeSkipTable& Table, std::string_view Pattern,
                size_t& Pos, size_t From = 0);
