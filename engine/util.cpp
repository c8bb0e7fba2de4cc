/*
 * Counts N down at each match: ('a', 2, "banana") gives 4.
 */
#include "util.h"

int NthCharPos(char Ch, int N, std::string_view S) {
    if (N < 1) return 0;
    for (size_t i = 0; i < S.size(); ++i)
        if (S[i] == Ch && --N == 0) return static_cast<int>(i) + 1;
    return 0;
}
