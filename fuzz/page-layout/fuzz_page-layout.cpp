// Feeds bytes to the reader, the parser and the layout of a whole page at a fixed width, then
// paints it and asks it about points. Tables are the point: spans, widths, captions, nesting.
// Any input must end in a document, the reader's parse error or the table error, never a fault.
#include <cstddef>
#include <cstdint>

#include "viewer/HtmlParser.h"
#include "viewer/PageObjects.h"
#include "viewer/TestCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TSectionList list;
    list.ImagesShown = false;
    list.SetDefaults("Times New Roman", "Courier New", 12, clBlack, clBlue, clWhite);
    TNameList names;
    TParseCallbacks cb;
    cb.Script = [](TObject*, const std::string&, const std::string&) {};
    try {
        ParseHtmlBuffer(list, &names, reinterpret_cast<const char*>(data), static_cast<int>(size), cb);
    } catch (const EParseError&) {
    }
    TFixedTextMeasurer m;
    int height = 0;
    try {
        int sw = 0, curs = 0;
        height = list.DoLogic(m, 0, 400, sw, curs);
        int mn, mx;
        list.MinMaxWidth(m, mn, mx);
    } catch (const EProcessError&) {
        return 0;
    }
    TRecordingCanvas canvas(m);
    list.Draw(canvas, TRect{0, 0, 400, 600}, 0, 400, 0);
    for (int y = 0; y < height && y < 2000; y += 7)
        for (int x = 0; x < 420; x += 13) {
            TUrlTarget url;
            TFormControlObj* ctl = nullptr;
            list.GetURL(m, x, y, url, ctl);
            TImageObj* obj = nullptr;
            int ix, iy;
            list.PtInObject(x, y, obj, ix, iy);
            int xr, yr, ht;
            TCell* cell = nullptr;
            bool inText = false;
            list.FindCursor(m, x, y, xr, yr, ht, cell, inText);
        }
    list.FindString(0, "a", false);
    list.SelStart = 0;
    list.SelEnd = 1000000;
    list.SelectionLength();
    (void)DumpSections(list, true);
    return 0;
}
