/*
 * Keeps one page's section list, anchor names, parse result and layout measures in a single
 * object. Every load first runs Reset, which empties the list and re-applies the defaults, and
 * then lets a reader fill the list and names. Layout fills Height and ScrollWidth from the list's
 * DoLogic. Painting and the hit tests hand straight on to the list, with throwaway outputs for
 * what callers here do not need.
 */
#include "PageDocument.h"

#include "platform/Win1252.h"

TPageDocument::TPageDocument(TPageHost* host, const TPageDefaults& defaults) : List(host), Defaults(defaults) {
    ApplyDefaults();
}

// Defaults is copied at construction, so changing it later takes effect only at the next
// ApplyDefaults or Reset.
void TPageDocument::ApplyDefaults() {
    List.SetDefaults(Defaults.FontName, Defaults.PreFontName, Defaults.FontSize, Defaults.FontColor,
                     Defaults.LinkColor, Defaults.Background);
}

void TPageDocument::Reset() {
    // The list is emptied before the defaults go back in, so the defaults are not lost to the
    // clear.
    List.Clear();
    ApplyDefaults();
    Names.clear();
    Result = TParseResult();
    Height = ScrollWidth = 0;
}

const TParseResult& TPageDocument::Load(const std::function<TParseResult(TSectionList&, TNameList*)>& read) {
    // Reset runs before the reader, so a reader that throws leaves only what it read itself.
    Reset();
    Result = read(List, &Names);
    return Result;
}

const TParseResult& TPageDocument::LoadText(const char* text, int length, const TParseCallbacks& cb) {
    return Load([&](TSectionList& list, TNameList* names) {
        // A negative length is read as an empty text.
        return ParseHtmlBuffer(list, names, text, std::max(0, length), cb);
    });
}

const TParseResult& TPageDocument::LoadText(const std::string& text, const TParseCallbacks& cb) {
    return LoadText(text.data(), static_cast<int>(text.size()), cb);
}

int TPageDocument::Layout(TTextMeasurer& m, int width, int Y) {
    int curs = 0;
    // ScrollWidth is set to 0 here because DoLogic only widens it.
    ScrollWidth = 0;
    try {
        Height = List.DoLogic(m, Y, width, ScrollWidth, curs);
    } catch (...) {
        // A failed layout empties the page before the error goes on, so Height and ScrollWidth are
        // 0 again.
        Reset();
        throw;
    }
    return Height;
}

void TPageDocument::Paint(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y) {
    List.Draw(canvas, clip, X, clipWidth, Y);
}

bool TPageDocument::LinkAt(TTextMeasurer& m, int x, int y, TUrlTarget& link, TFormControlObj*& control) {
    // control is set to null first, so the caller gets null when GetURL sets no control.
    control = nullptr;
    return List.GetURL(m, x, y, link, control);
}

TImageObj* TPageDocument::ImageAt(int x, int y, int& imageX, int& imageY) {
    TImageObj* obj = nullptr;
    imageX = imageY = 0;
    return List.PtInObject(x, y, obj, imageX, imageY) ? obj : nullptr;
}

int TPageDocument::PositionAt(TTextMeasurer& m, int x, int y) {
    int XR = 0, YR = 0, caretHt = 0;
    TCell* cell = nullptr;
    bool inText = false;
    // Only the position is returned; the caret place, cell and in-text flag are dropped.
    return List.FindCursor(m, x, y, XR, YR, caretHt, cell, inText);
}

bool TPageDocument::AnchorTop(const std::string& name, int& top) const {
    std::string key = name;
    if (!key.empty() && key[0] == '#') key.erase(0, 1);
    // The key is stripped of one "#" and upper-cased: "#top" is looked up as "TOP". The first
    // entry with that key and a block wins, and entries without a block are passed over.
    key = UpperCase(key);
    for (const auto& [anchor, block] : Names) {
        if (anchor != key || !block) continue;
        top = block->Top;
        return true;
    }
    return false;
}
