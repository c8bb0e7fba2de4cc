// The RTF reader on any bytes: it gives a result code and never reads outside the input; on
// success every tag it writes is closed, and the switches only take attributes away.
#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/RtfConv.h"
#include "fuzz/FuzzUtil.h"

namespace {

size_t Count(const std::string& s, std::string_view what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    std::string full, bare;
    const int32_t r = RTFToHtml(rtf, rtfWholePage, "seed", full);
    FUZZ_CHECK(r >= rtfOk && r <= rtfCannotWrite);
    const int32_t again = RTFToHtml(rtf, rtfNoFontFace | rtfNoFontColor | rtfNoFontSize, "seed", bare);
    FUZZ_CHECK(again == r);
    if (r != rtfOk) return 0;
    // text is escaped, so every "<" is one of the reader's tags: each opened is closed
    FUZZ_CHECK(Count(full, "<P>") + Count(full, "<P ALIGN") == Count(full, "</P>"));
    FUZZ_CHECK(Count(full, "<FONT ") == Count(full, "</FONT>"));
    for (const char* tag : {"B", "I", "U"})
        FUZZ_CHECK(Count(full, std::string("<") + tag + ">") == Count(full, std::string("</") + tag + ">"));
    FUZZ_CHECK(Count(bare, "<FONT") == 0);
    FUZZ_CHECK(Count(full, "<P") == Count(bare, "<P"));
    return 0;
}
