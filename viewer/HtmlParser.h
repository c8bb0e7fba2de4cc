#pragma once
// The HTML parser: consumes the reader's symbols and builds the document model. It decides which
// tags end a text block and start another, keeps the font stack, the current link and form, and
// turns lists, headings, PRE, tables, forms, images, maps, scripts and head elements into blocks
// and document settings.

#include <bitset>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HtmlReader.h"
#include "PageSubs.h"

class TListBoxFormControlObj;
class TTextAreaFormControlObj;
class ThtmlTable;

// Anchor names (upper case) with the block each one stands at.
using TNameList = std::vector<std::pair<std::string, TSectionBase*>>;

// What the caller hands the parse: the Sender and the hooks. Scripts are handed over, never run.
struct TParseCallbacks {
    TObject* Sender = nullptr;
    TMetaType Meta;
    TSoundType Sound;
    TIncludeType Include;
    TScriptEvent Script;
};

// Document settings found by a parse.
struct TParseResult {
    std::string Title;
    std::string Base;         // BASE HREF
    std::string BaseTarget;   // BASE TARGET
};

// Parse entry points. Each fills list (which the caller has cleared) and names. Failures of the
// reader (EParseError "Open Comment at End of HTML File", EFOpenError) reach the caller after the
// blocks read so far have been added.
TParseResult ParseHtmlFile(TSectionList& list, TNameList* names, const std::string& fileName, const TParseCallbacks& cb);
TParseResult ParseHtmlBuffer(TSectionList& list, TNameList* names, const char* buffer, int length, const TParseCallbacks& cb);
TParseResult ParseHtmlStrings(TSectionList& list, TNameList* names, const TStringList& strings, const TParseCallbacks& cb);
TParseResult ParseHtmlStream(TSectionList& list, TNameList* names, TStream& stream, const TParseCallbacks& cb);
void ParseTextFile(TSectionList& list, TNameList* names, const std::string& fileName);
void ParseTextStrings(TSectionList& list, TNameList* names, const TStringList& strings);

// ---- frame-set documents ----

// Where a document's text comes from, for the readers that need to read it twice.
struct TPageSource {
    int Kind = THtmlReader::skBuffer;
    std::string FileName;
    const char* Buffer = nullptr;
    int Length = 0;
    const TStringList* Strings = nullptr;
    TStream* Stream = nullptr;
    void Apply(THtmlReader& reader) const;
};

// A FRAMESET (IsFrame false) or a FRAME of a frame-set document, with the attributes the frame
// viewer builds its panes from.
struct TFrameSetNode {
    bool IsFrame = false;
    // FRAMESET
    std::string RowsSpec, ColsSpec;
    bool HasRows = false, HasCols = false;
    bool HasBorder = false, HasFrameBorder = false;
    int Border = 0, FrameBorder = 0;
    std::vector<std::unique_ptr<TFrameSetNode>> Children;
    // FRAME
    std::string Name, Src;
    int MarginWidth = 10, MarginHeight = 5;
    bool NoScroll = false, NoResize = false;
};

struct TFrameSetDocument {
    bool IsFrameSet = false;   // a FRAMESET was read
    TFrameSetNode Root;        // the first FRAMESET (a later one at the top level adds to it)
    TParseResult Result;       // title, base and base target
};

// Whether a FRAMESET tag comes before any body content; never raises.
bool IsFrameSetDocument(const TPageSource& source, const TIncludeType& include = TIncludeType());
// Reads the frame sets, the head elements (META, BGSOUND through cb) and scripts of a frame-set
// document; stops at body content. Reader failures reach the caller.
TFrameSetDocument ParseFrameSetDocument(const TPageSource& source, const TParseCallbacks& cb);

class THtmlParser : public THtmlReader {
public:
    using TSymbSet = std::bitset<SymbolCount>;
    static constexpr size_t MaxFontLevels = 25;

    THtmlParser(TSectionList& list, TNameList* names, const TParseCallbacks& cb);

    // The source must be set. Reads the whole document.
    void ParseHtml();
    void ParseText();
    void ParseFrameSet(TFrameSetDocument& doc);

    TParseResult Result;

    // Point sizes by size index 1..7 (index 0 unused).
    static const int NormalSizes[8];
    static const int FixedSizes[8];
    static const int HeadingSizes[7];

private:
    TSectionList& Master;
    TCell* SectionList;                  // the list being filled
    std::unique_ptr<TSection> Section;   // the current text block
    TNameList* NameList;
    TScriptEvent ScriptEvent;
    std::vector<TMyFont> FontStack;
    uint8_t CurrentStyle = 0;
    TVShift CurrentShift = vsNone;
    TUrlTarget CurrentUrlTarget;
    bool InHref = false;
    int Justify = 1;
    int BaseFontSize = 3;
    int CurLevel = 0;                    // list level of new blocks
    ThtmlForm* CurrentForm = nullptr;

    TMyFont& TopFont() { return FontStack.back(); }
    bool PushNewFont();
    void PopFont();
    void PopFontsTo(size_t depth);
    void NewSection(int justify);
    void NewSection() { NewSection(Justify); }
    void SectionNeeded();
    void AddSection();
    void AddBlock(std::unique_ptr<TSectionBase> block);
    void ChangeFont();
    void EndLink();
    void PushFixedFont();

    void DoBody(const TSymbSet& term);
    // Handles one text-level symbol; true when the symbol after it has already been read.
    bool DoInline(const TSymbSet& term);
    bool IsInline(TSymb s) const;
    void DoP();
    void DoLists(int level, TSymb listSym, const TSymbSet& term);
    void DoDivCenter(const TSymbSet& term);
    void DoTable();
    void DoPre();
    void DoFont();
    void DoBigSmall();
    void DoFormControl();
    void ReadSelectOptions(TListBoxFormControlObj* sel);
    void ReadTextArea(TTextAreaFormControlObj* ta);
    void ReadMap();
    void DoHeadElement();
    void Finish();
    void ReadFrameSet(TFrameSetNode& set);
    void SkipNoFrames();
};
