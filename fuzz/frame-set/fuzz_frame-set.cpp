// Feeds bytes to the frame-set reader, then reads every ROWS and COLS list it found
// and sizes the items along extents from none to wide, and scales them as a resize would. Any
// input must end in a tree (or the reader's parse error), never a fault or a division by zero.
#include <cstddef>
#include <cstdint>

#include "viewer/FrameView.h"
#include "viewer/HtmlParser.h"

namespace {

void Walk(const TFrameSetNode& node, int depth) {
    if (depth > 64) return;
    for (const std::string* list : {&node.RowsSpec, &node.ColsSpec}) {
        const std::vector<int16_t> dims = ParseFrameDimensions(*list);
        if (dims.empty() || dims.size() > static_cast<size_t>(MaxFrameDims)) __builtin_trap();
        for (int extent : {0, 1, 400, 5000}) {
            const std::vector<int> sizes = FrameSizes(dims, extent);
            int total = 0;
            for (int s : sizes) total += s;
            (void)ScaleFrameSizes(sizes, total, extent / 2);
            (void)ScaleFrameSizes(sizes, 0, extent);
        }
    }
    for (const auto& child : node.Children) Walk(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPageSource source;
    source.Buffer = reinterpret_cast<const char*>(data);
    source.Length = static_cast<int>(size);
    (void)IsFrameSetDocument(source);
    TParseCallbacks cb;
    cb.Script = [](TObject*, const std::string&, const std::string&) {};
    cb.Meta = [](TObject*, const std::string&, const std::string&, const std::string&) {};
    try {
        const TFrameSetDocument doc = ParseFrameSetDocument(source, cb);
        Walk(doc.Root, 0);
    } catch (const EParseError&) {
    }
    return 0;
}
