#pragma once
// Finding the N-th occurrence of a character.

#include <string_view>

// 1-based position of the N-th occurrence (N >= 1) of Ch in S; 0 when there are fewer, or when
// N < 1.
int NthCharPos(char Ch, int N, std::string_view S);
