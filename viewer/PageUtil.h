#pragma once
// Small types and routines shared by the reader, the layout model and the viewers: an owning
// list, attributes, link targets, client-side image map areas, float and list indents, the
// counter of selected text, and a few drawing helpers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas.h"
#include "HtmlSymbols.h"

// A list that owns its items: Clear and destruction free them.
template <class T>
class TFreeList {
public:
    TFreeList() = default;
    TFreeList(const TFreeList&) = delete;
    TFreeList& operator=(const TFreeList&) = delete;
    TFreeList(TFreeList&&) noexcept = default;
    TFreeList& operator=(TFreeList&&) noexcept = default;
    virtual ~TFreeList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    T* Items(int i) const { return FItems[static_cast<size_t>(i)].get(); }
    T* operator[](int i) const { return Items(i); }
    T* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    T* Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }
    bool Empty() const { return FItems.empty(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::vector<std::unique_ptr<T>> FItems;
};

// One attribute of a tag as the reader found it.
// Every number a page gives (sizes, spacings, coordinates, list numbers) is held to this
// range where it is read, so that the sums and products layout makes of them stay in range.
constexpr int MaxPageNumber = 1000000;
inline int ClampPageNumber(long long v) {
    return static_cast<int>(v < -MaxPageNumber ? -MaxPageNumber : v > MaxPageNumber ? MaxPageNumber : v);
}

struct TAttribute {
    TSymb Which = UnknownAttrSy;  // attribute symbol
    int Value = 0;                // the value text read as a number (the reader's rule)
    std::string Name;             // the value text as written
};

class TAttributeList : public TFreeList<TAttribute> {
public:
    // The first attribute with that symbol, or null.
    const TAttribute* Find(TSymb sym) const;
    bool Find(TSymb sym, const TAttribute*& t) const { return (t = Find(sym)) != nullptr; }
};

// A link: its URL and frame target.
struct TUrlTarget {
    std::string URL;
    std::string Target;
    // Each given (non-null) text is copied in.
    void Assign(const std::string* url, const std::string* target) {
        if (url) URL = *url;
        if (target) Target = *target;
    }
    void Clear() { URL.clear(); Target.clear(); }
};

// One client-side image map: its areas in the order they were added.
class TMapItem {
public:
    struct TArea {
        std::string Href;    // empty for NOHREF
        std::string Target;
        TRegion Region;
    };
    std::string MapName;
    std::vector<TArea> Areas;

    // Adds the area an AREA tag describes; a shape with too few coordinates adds nothing.
    void AddArea(const TAttributeList& attrs);
    // The first area containing (x, y) decides: true with its link, false for NOHREF or no area.
    bool GetURL(int x, int y, TUrlTarget& urlTarg) const;
};

// An indent record: X is an offset from the edge, [YT, YB) the rows it covers, ID 0 for a float
// image, else the list level it belongs to.
struct IndentRec {
    int X = 0, YT = 0, YB = 0, ID = 0;
};

// Float and list indents of one cell during layout.
// The indents of one cell while it is laid out from the top down. Records are the open list
// levels (ID > 0) and floats (ID 0). A level that is left, and a float whose bottom layout has
// passed, no longer indents anything below: it is dropped and only its bottom is kept for
// ImageBottom and GetClearY, so a query costs the open levels and the floats beside it.
class IndentManagerBasic {
public:
    std::vector<IndentRec> L, R;
    int CurrentID = 0;
    int LfEdge = 0, RtEdge = 0;

    void Clear() {
        L.clear();
        R.clear();
        FDoneL = FDoneR = kNone;
    }
    void Reset(int lf, int rt) { LfEdge = lf; RtEdge = rt; CurrentID = 0; }
    // A float of width iw and height ih at y: justify 1 left, 3 right, anything else nothing.
    void Update(int y, int iw, int justify, int ih);
    int LeftIndent(int y) const;
    int RightSide(int y) const;
    int ImageBottom() const;
    void GetClearY(int& cl, int& cr) const;
    int NextWiderY() const;
    // List nesting: each level indents 35 pixels more; leaving levels ends them at y - 1.
    // Layout goes on at y or below: what ends above it is dropped.
    void SetLevel(int y, int level);
    // Moves every record dy down (an open list level keeps reaching the bottom).
    void Shift(int dy);

private:
    static constexpr int kNone = -(1 << 30);
    static constexpr int kOpen = 9999999;   // the bottom of an open list level
    int FDoneL = kNone, FDoneR = kNone;   // the lowest bottom of the dropped records of a side
    static void Drop(std::vector<IndentRec>& side, int y, int& done);
};

// Counts the characters a text copy would give; the object markers 2 and 4 do not count.
class SelTextCount {
public:
    virtual ~SelTextCount() = default;
    virtual void AddText(const char* p, int size);
    virtual int Terminate() { return FCount; }
    void AddTextCR(const char* p, int size);

protected:
    int FCount = 0;
};

inline int IntMin(int a, int b) { return a < b ? a : b; }
inline int IntMax(int a, int b) { return a > b ? a : b; }
void ReplaceChar(char from, char to, std::string& s);

// The width of the first n characters of p in the canvas's current font.
int GetXExtent(TCanvas& canvas, const char* p, int n);
// S word-wrapped inside (x1, y1, x2, y2), lines as high as the canvas's "A".
void WrapText(TCanvas& canvas, int x1, int y1, int x2, int y2, std::string_view s);
// The frame of a form control drawn without its window.
void FormControlRect(TCanvas& canvas, int x1, int y1, int x2, int y2, bool raised);
// Table and cell borders; background is the document's background colour, printing its static
// (print) state.
void RaisedRect(TColor background, bool printing, TCanvas& canvas, int x1, int y1, int x2, int y2, bool raised);
// Whether a document background counts as white for the shading of borders and rules.
bool IsWhiteBackground(TColor background, bool printing);
