#pragma once
// A parsed document laid out with fixed metrics (12-point text: 6 pixels a character, 12 high).

#include <string>

#include "viewer/HtmlParser.h"
#include "viewer/TestCanvas.h"

struct TTestDoc {
    TFixedTextMeasurer M;
    TSectionList List;
    TNameList Names;
    TParseResult Result;
    int ScrollWidth = 0;
    int DocHeight = 0;

    explicit TTestDoc(const std::string& html, TParseCallbacks cb = TParseCallbacks()) {
        List.ImagesShown = false;
        List.SetDefaults("Times New Roman", "Courier New", 12, clBlack, clBlue, clWhite);
        Result = ParseHtmlBuffer(List, &Names, html.data(), static_cast<int>(html.size()), cb);
    }
    std::string Tree() const { return DumpSections(List, false); }
    std::string Layout(int width) {
        int curs = 0;
        DocHeight = List.DoLogic(M, 0, width, ScrollWidth, curs);
        return DumpSections(List, true);
    }
};
