// The tag scanner, the tag model and NextWord on any bytes: no fault, every item consumes text,
// kinds stay in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/parsutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    THTMLScanState scan;
    size_t pos = 0;
    std::string item;
    uint8_t kind = 0;
    for (size_t before = pos; ScanHTMLItem(text, pos, scan, item, kind); before = pos)
        if (pos <= before || pos > text.size() || item.empty() || kind > hkCommentClose) std::abort();

    THTMLScanState words;
    int wpos = 0;
    for (int before = wpos; NextWord(text, wpos, item, kind, words); before = wpos)
        if (wpos <= before || static_cast<size_t>(wpos) > text.size() || kind < 1 || kind > 3) std::abort();

    THTMLTag tag("<" + text);
    THTMLTag(tag.GetText()).GetText();
    tag.SetAttrValue("TITLE", text);
    tag.GetAttrValue("title");
    for (int i = -1; i <= tag.Attributes.Count(); ++i) {
        tag.AttrName(i);
        tag.AttrValue(i);
    }
    THTMLTag plain(text);
    plain.GetText();
    return 0;
}
