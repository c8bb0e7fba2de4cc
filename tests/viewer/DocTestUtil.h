/*
 * Builds a page document from HTML with black text, blue links, a white background and images not
 * shown, and lays it out with a fixed measurer so that dumps of the section tree compare as exact
 * text.
 */
#pragma once
// A parsed document laid out with fixed metrics (12-point text: 6 pixels a character, 12 high).

#include <string>

#include "viewer/PageDocument.h"
#include "viewer/TestCanvas.h"

inline TPageDefaults TestDefaults() {
    TPageDefaults d;
    d.FontColor = clBlack;
    d.LinkColor = clBlue;
    d.Background = clWhite;
    return d;
}

struct TTestDoc : TPageDocument {
    TFixedTextMeasurer M;
    int DocHeight = 0;

    explicit TTestDoc(const std::string& html, TParseCallbacks cb = TParseCallbacks(), TPageHost* host = nullptr)
        : TPageDocument(host, TestDefaults()) {
        List.ImagesShown = false;
        LoadText(html, cb);
    }
    std::string Tree() const { return DumpSections(List, false); }
    std::string Layout(int width) {
        DocHeight = TPageDocument::Layout(M, width);
        return DumpSections(List, true);
    }
};
