// Feeds bytes to the HTML reader and parser and lays the result out with fixed metrics. Any
// input must end in a document, the reader's parse error or the table error, never a fault.
#include <cstddef>
#include <cstdint>

#include "platform/SysUtils.h"
#include "viewer/HtmlParser.h"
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
    // The whole road: parse, lay out at two widths, query.
    TSectionList list;
    list.ImagesShown = false;
    TNameList names;
    TParseCallbacks cb;
    const std::string included = "<b>inc</b>";
    cb.Include = [&](TObject*, const std::string&, std::unique_ptr<TStringList>, const char*& buf, int& len) {
        buf = included.data();
        len = static_cast<int>(included.size());
    };
    cb.Script = [](TObject*, const std::string&, const std::string&) {};
    try {
        ParseHtmlBuffer(list, &names, text, length, cb);
    } catch (const EParseError&) {
    }
    TFixedTextMeasurer m;
    try {
        for (int width : {300, 7}) {
            int sw = 0, curs = 0;
            list.DoLogic(m, 0, width, sw, curs);
        }
        int mn, mx;
        list.MinMaxWidth(m, mn, mx);
    } catch (const EProcessError&) {   // a table of more than 30 columns
        return 0;
    }
    list.FindString(0, "a", false);
    list.SelStart = 0;
    list.SelEnd = 1000000;
    list.SelectionLength();
    (void)DumpSections(list, true);
    return 0;
}
