// The pattern compiler and matcher on any bytes: the first byte gives the pattern's length, the
// rest is pattern then text. A match lies inside the text; compiled code always decodes; raw
// bytes as code either match or are refused as an internal error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ODRegExpUnit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t n = data[0] % 64u;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string pattern = rest.substr(0, n);
    const std::string text = rest.size() > n ? rest.substr(n, 2048) : std::string();

    std::string code;
    CompilePattern(pattern, 1 + static_cast<int>(size % 3), code);
    for (bool matchCase : {true, false}) {
        int len = -1;
        const int start = 1 + static_cast<int>(text.size() % 5);
        const int at = FindMatch(text, start, code, matchCase, len);
        if (at != 0 && (at < start || len < 0 || static_cast<size_t>(at - 1 + len) > text.size())) std::abort();
        if (at == 0 && len != 0) std::abort();
    }
    try {
        int len = 0;
        FindMatch(text, 1, pattern, true, len);  // the pattern's bytes taken as code
    } catch (const ERegExpError&) {
    }
    return 0;
}
