#pragma once
// A page without a window: load its text, lay it out at a width, paint it on a canvas and ask
// what lies at a point. The page viewer shows one; tests, fuzz targets and benchmarks use it
// directly with fixed metrics and a recording canvas.

#include <functional>
#include <string>

#include "HtmlParser.h"
#include "PageSubs.h"

// The fonts and colours a page starts with, before its own BODY and BASEFONT.
struct TPageDefaults {
    std::string FontName = "Times New Roman";
    std::string PreFontName = "Courier New";
    int FontSize = 12;
    TColor FontColor = clBtnText;
    TColor LinkColor = 0x00FF0000;
    TColor Background = clBtnFace;
};

class TPageDocument {
public:
    // host: whoever shows the page (null: none, pictures are read from files).
    explicit TPageDocument(TPageHost* host = nullptr, const TPageDefaults& defaults = TPageDefaults());
    TPageDocument(const TPageDocument&) = delete;
    TPageDocument& operator=(const TPageDocument&) = delete;

    TSectionList List;
    TNameList Names;         // the anchors of the page
    TPageDefaults Defaults;
    TParseResult Result;     // title, base and base target of the last load
    int Height = 0;          // the bottom of the last layout
    int ScrollWidth = 0;     // the widest line of the last layout

    // Empties the page and applies Defaults (fonts and the background); a re-applied font
    // changes the measures of what is loaded, so a layout must follow.
    void Reset();
    void ApplyDefaults();
    // Replaces the page by the HTML text. A reader error is raised; the page then holds what
    // was read before it.
    const TParseResult& LoadText(const char* text, int length, const TParseCallbacks& cb = TParseCallbacks());
    const TParseResult& LoadText(const std::string& text, const TParseCallbacks& cb = TParseCallbacks());
    // Replaces the page through a reader of another source (a file, strings, a stream).
    const TParseResult& Load(const std::function<TParseResult(TSectionList&, TNameList*)>& read);

    // Lays the page out for width pixels with its top at Y; returns the bottom (Height). A
    // layout error (a table the renderer refuses) is raised after the page has been emptied,
    // so that no half-built part stays to be laid out again.
    int Layout(TTextMeasurer& m, int width, int Y = 0);
    // Paints the clip rectangle; the page's left edge at X, clipWidth wide, its top at Y.
    void Paint(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y);

    // ---- hit tests (x as painted, y in the page) ----
    // The link or form control at the point.
    bool LinkAt(TTextMeasurer& m, int x, int y, TUrlTarget& link, TFormControlObj*& control);
    // The picture at the point and the point inside it; null when none.
    TImageObj* ImageAt(int x, int y, int& imageX, int& imageY);
    // The character position at the point; -1 when none.
    int PositionAt(TTextMeasurer& m, int x, int y);
    // The top of the block an anchor names ("#" optional, any case); false when unknown.
    bool AnchorTop(const std::string& name, int& top) const;
};
