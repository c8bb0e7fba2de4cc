// Feeds bytes to the HTML reader and parser and lays the result out with fixed metrics at two
// widths and back, as a window being resized would. Any input must end in a document, the
// reader's parse error or the table error, never a fault; after an error the page goes on being
// laid out.
#include <cstddef>
#include <cstdint>

#include "platform/SysUtils.h"
#include "HtmlFuzzOptions.h"
#include "viewer/PageDocument.h"
#include "viewer/PageObjects.h"
#include "viewer/TestCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    // The tokenizer alone.
    try {
        THtmlReader r;
        r.SetSourceBuffer(text, length);
        r.Start();
        for (int guard = 0; guard < 1000000; ++guard) {
            r.NextSymbol();
            if (r.Sy == EofSy) break;
        }
    } catch (const EParseError&) {
    }
    // The whole road: parse, lay out at two widths and back, query.
    TPageDocument doc;
    doc.List.ImagesShown = false;
    TParseCallbacks cb;
    const std::string included = "<b>inc</b>";
    cb.Include = [&](TObject*, const std::string&, std::unique_ptr<TStringList>, const char*& buf, int& len) {
        buf = included.data();
        len = static_cast<int>(included.size());
    };
    cb.Script = [](TObject*, const std::string&, const std::string&) {};
    try {
        doc.LoadText(text, length, cb);
    } catch (const EParseError&) {
    }
    TFixedTextMeasurer m;
    for (int width : {300, 7, 300}) {
        try {
            doc.Layout(m, width);
            int mn, mx;
            doc.List.MinMaxWidth(m, mn, mx);
        } catch (const EProcessError&) {   // a table of more than 30 columns
        }
    }
    doc.List.FindString(0, "a", false);
    doc.List.SelStart = 0;
    doc.List.SelEnd = 1000000;
    doc.List.SelectionLength();
    (void)DumpSections(doc.List, true);
    return 0;
}
