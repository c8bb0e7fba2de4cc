/*
 * Each block here copies through a constructor that takes a new owner and a source block;
 * CreateCopy calls it, the base takes Height from the source, and each class copies its own
 * fields. Spaces and rules compute Height in their constructor with UpdateHeight, so the owner's
 * font size at that moment holds until UpdateFonts runs. The pre-formatted line and the list items
 * reuse TSection's layout and painting. They change only the width limit, the blank handling,
 * ListKind and the marker drawn left of the first line.
 */
#pragma once
// The small block kinds between text blocks (paragraph and heading spaces, rules, page breaks),
// the block of one pre-formatted line, and the list items.

#include "PageSubs.h"

class TParagraphSpace : public TSectionBase {
public:
    explicit TParagraphSpace(TSectionList* owner) : TSectionBase(owner) { UpdateHeight(); }
    // The copy keeps the source's Height instead of recomputing it from the new owner's font size.
    TParagraphSpace(TSectionList* owner, const TParagraphSpace& s) : TSectionBase(owner, s) {}
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void UpdateHeight() override;
    void CopyToClipboard() override;
    void Dump(std::string& out, int depth, bool layout) const override { DumpHead(out, depth, layout, "ParagraphSpace"); }
};

class THeadingSpace : public TSectionBase {
public:
    THeadingSpace(TSectionList* owner, int level) : TSectionBase(owner), HeadingSize(level) { UpdateHeight(); }
    THeadingSpace(TSectionList* owner, const THeadingSpace& s) : TSectionBase(owner, s), HeadingSize(s.HeadingSize) {}
    // Any value other than 1, 2, 3, 5 or 6 gets the same gap as level 4.
    int HeadingSize;   // 0..6
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void UpdateHeight() override;
    void CopyToClipboard() override;
    void Dump(std::string& out, int depth, bool layout) const override;
};

class THorzLine : public TSectionBase {
public:
    THorzLine(TSectionList* owner, const TAttributeList& attrs);
    THorzLine(TSectionList* owner, const THorzLine& s);
    // Set from the size attribute only when it lies in 1..20; it also adds to Height.
    int VSize = 2;             // thickness
    // With Percent, it is a percentage of the space between the indents, from 1 to 100; otherwise
    // it is a width in pixels.
    int HWidth = -1;           // -1 when no width is given
    bool Percent = false;
    int Align = 2;             // 1 left, 2 center, 3 right
    TColor Color = clNone;
    bool UseDefBorder = true;  // no colour given
    bool NoShade = false;
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void UpdateHeight() override;
    void CopyToClipboard() override;
    // Notes the indents beside the rule, which painting uses.
    int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) override;
    int Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) override;
    // Set by DrawLogic and read by Draw; painting draws from stale offsets if layout has not run.
    int LeftOffset = 0, RightOffset = 0;   // the indents beside the rule from the cell's edges
    // The rule's horizontal extent for a left indent L and right side R.
    void Extent(int L, int R, int& x1, int& x2) const;
    void Dump(std::string& out, int depth, bool layout) const override;
};

class TPage : public TSectionBase {
public:
    explicit TPage(TSectionList* owner) : TSectionBase(owner) {}
    TPage(TSectionList* owner, const TPage& s) : TSectionBase(owner, s) {}
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    int Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) override;
    void Dump(std::string& out, int depth, bool layout) const override { DumpHead(out, depth, layout, "Page"); }
};

// One line of PRE or plain text: blanks kept, never wrapped.
class TPreFormated : public TSection {
public:
    // Always left-justified, with no link for the starting font.
    TPreFormated(TSectionList* owner, int level, const TMyFont& font, uint8_t style)
        : TSection(owner, level, 1, nullptr, font, style) {}
    TPreFormated(TSectionList* owner, const TPreFormated& s) : TSection(owner, s) {}
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void AddText(const std::string& s) override;
    void MinMaxWidth(TTextMeasurer& m, int& min, int& max) override;
    int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) override;
    // TSection reads this to keep runs of blanks as written.
    bool KeepsBlanks() const override { return true; }

protected:
    // The name the block is given in the text dump.
    const char* KindName() const override { return "Pre"; }
};

class TUListItem : public TSection {
public:
    TUListItem(TSectionList* owner, int level, bool plain, const TUrlTarget* url, const TMyFont& font, uint8_t style)
        : TSection(owner, level, 1, url, font, style), Plain(plain) {
        // ListKind 2 marks a bullet item. TDListItem and TOListItem overwrite it after this
        // constructor has run.
        ListKind = 2;
    }
    TUListItem(TSectionList* owner, const TUListItem& s) : TSection(owner, s), Plain(s.Plain) {}
    bool Plain;
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;

protected:
    void DrawListMarker(TCanvas& canvas, const LineRec& line, int X, int Y) override;
    const char* KindName() const override { return "UListItem"; }
    std::string DumpExtra() const override { return Plain ? " plain" : ""; }
};

class TDListItem : public TUListItem {
public:
    TDListItem(TSectionList* owner, int level, const TUrlTarget* url, const TMyFont& font, uint8_t style)
        : TUListItem(owner, level, false, url, font, style) {
        // A definition item uses the bullet item's marker drawing, with Plain false and ListKind
        // 3.
        ListKind = 3;
    }
    TDListItem(TSectionList* owner, const TDListItem& s) : TUListItem(owner, s) {}
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;

protected:
    const char* KindName() const override { return "DListItem"; }
};

class TOListItem : public TUListItem {
public:
    TOListItem(TSectionList* owner, int level, char numType, int number, const TUrlTarget* url, const TMyFont& font,
               uint8_t style)
        : TUListItem(owner, level, false, url, font, style), ItemNumber(number), NumType(numType) {
        // ItemNumber and NumType feed DrawListMarker and the dump. Through ListNumberText, 3 with
        // type 'i' gives "iii.".
        ListKind = 1;
    }
    TOListItem(TSectionList* owner, const TOListItem& s)
        : TUListItem(owner, s), ItemNumber(s.ItemNumber), NumType(s.NumType) {}
    int ItemNumber;
    char NumType;
    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;

protected:
    void DrawListMarker(TCanvas& canvas, const LineRec& line, int X, int Y) override;
    const char* KindName() const override { return "OListItem"; }
    std::string DumpExtra() const override;
};
