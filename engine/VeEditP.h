#pragma once
// The paragraph store: the text of one editor as a doubly linked list of paragraphs, wrapped
// into display lines, with running counts, limits, ten bookmarks and the undo history.
//
// Text model: a paragraph is one line of the file without its line end; paragraphs are
// numbered from 1, wrapped lines from 1 across the whole text, positions inside a paragraph from
// 1. A position may lie beyond the paragraph's end; inserting there first fills the gap with
// blanks. Between two paragraphs there is an implied CR LF (CharCount counts it as 2).
//
// Every edit goes through the operations below with the view that performs it (or nullptr);
// each returns 0 or an error code (263..268, VeExcpt.h) and leaves the store unchanged on error.
// Every view of the store is told of each change (TParaView) so that it can keep its caret,
// selection and top line on the same text. Each change is recorded in the undo buffer (VeUndo.h).
//
// Lookups by paragraph or line number cost O(sqrt n) at any place of the text (an index of
// runs of nodes beside the list), and O(1) next to the last one used (the walking cache); an edit
// costs in proportion to the paragraph it touches, never to its place in the text.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "VeExcpt.h"
#include "VeUndo.h"

constexpr int32_t veMaxInt = 0x7FFFFFFF;
constexpr int32_t veNoWrap = 32767;       // the effective wrap column with word wrap off
constexpr int32_t veMaxParaLength = 32767;

// One paragraph: 32 bytes, the text of a short paragraph included. A text of up to
// kInlineText characters lives in the node itself; a longer one in a buffer of BufSize bytes,
// which holds, after the text, the starts of the paragraph's wrapped lines when it has more than
// one (a paragraph of one line keeps none). Nodes and the buffers of short texts come from blocks
// shared by every store of the program, so nodes are made and freed on the UI thread only.
class TParaNode {
public:
    static constexpr int kInlineText = 9;  // characters held in the node itself

    // Copies Len characters and wraps them; raises EOutOfMemory when the buffer cannot be had.
    TParaNode(const char* Text, int Len, int TabSize, int WrapCol);
    ~TParaNode();
    TParaNode(const TParaNode&) = delete;
    TParaNode& operator=(const TParaNode&) = delete;
    static void* operator new(size_t Size);
    static void operator delete(void* P) noexcept;

    TParaNode* Next = nullptr;
    TParaNode* Prev = nullptr;
    uint16_t LineCount = 1;  // wrapped lines, at least 1 (a paragraph holds at most 32,767 characters)
    uint16_t BufSize = 0;    // bytes of the text's own buffer; 0 while the text is held in the node
    uint16_t Len = 0;        // characters in the text

    // The text, NUL-terminated (never null).
    const char* Text() const { return BufSize ? Buffer() : reinterpret_cast<const char*>(FStore); }
    std::string_view View() const { return std::string_view(Text(), Len); }
    // Nodes alive in the program (each node has exactly one owner: a store or an undo record).
    static inline int64_t LiveCount = 0;
    // 0-based offset of wrapped line N's first character (N in 1..LineCount).
    int LineStart(int N) const { return N <= 1 || LineCount <= 1 ? 0 : Starts()[N - 1]; }

    // Inserts Count characters before Pos (1-based), padding with blanks up to Pos - 1 first;
    // rewraps; First/Last are the node's changed lines. 263 when the buffer cannot grow.
    uint16_t InsertText(const char* S, int Count, int Pos, int TabSize, int WrapCol, int& First, int& Last);
    // Removes Count characters from Pos; nothing when the text is empty or Pos > Len.
    void DeleteText(int Pos, int Count, int TabSize, int WrapCol, int& First, int& Last);
    // Replaces OldCount characters at Pos (all within the text) by NewCount new ones.
    uint16_t ReplaceText(int Pos, int OldCount, int NewCount, const char* NewText, int TabSize, int WrapCol,
                         int& First, int& Last);
    // Removes trailing blanks and tabs; returns how many.
    int TrimRight(int TabSize, int WrapCol);
    // Number of blanks and tabs that end just before position Pos.
    int CountBlanksBefore(int Pos) const;
    // Wrapped line N (1..LineCount); empty outside.
    std::string_view GetLine(int N) const;
    // The wrapped line holding position Pos and Pos's column within it (both 1-based).
    int PosToLine(int Pos, int& Col) const;
    // Full wrap at WrapCol (32767 or 0: none).
    void Wrap(int TabSize, int WrapCol);

private:
    char* Buffer() const {
        char* p;
        std::memcpy(&p, FStore + 2, sizeof p);
        return p;
    }
    void SetBuffer(char* p) { std::memcpy(FStore + 2, &p, sizeof p); }
    char* MutableText() { return const_cast<char*>(Text()); }
    size_t Capacity() const { return BufSize ? BufSize : kInlineText + 1; }
    // The starts of the wrapped lines (LineCount entries, entry 0 being 0) when LineCount > 1.
    const uint16_t* Starts() const { return reinterpret_cast<const uint16_t*>(Buffer() + BufSize); }
    // Bytes of the buffer with its line starts, for the given line count.
    size_t BlockSize(int Lines) const;
    bool Reserve(size_t need);  // false when the buffer cannot be had
    // Keeps N line starts (N <= 1: one line, none kept); raises std::bad_alloc.
    void SetStarts(const uint16_t* S, size_t N);
    // Rewrap after an edit at 0-based offset P that removed Removed and inserted Inserted
    // characters: from the line before the edit's line on, until the old starts are met again.
    void Rewrap(int P, int Removed, int Inserted, int TabSize, int WrapCol, int& First, int& Last);
    // The text while it fits (kInlineText characters and a NUL), else bytes 2..9 hold the
    // address of its buffer.
    unsigned char FStore[kInlineText + 1] = {};
};

// A change as the views and bookmarks see it.
struct TMarkChange {
    enum TKind { ParaDeleted, TextDeleted, ParaSplit, TextInserted, ParasJoined } Kind;
    int32_t Para = 0;
    int32_t Pos = 0;
    int32_t Count = 0;  // characters deleted or inserted; the indent of a split
};

// Moves the mark (Para, Pos) for a change:
// - paragraph P deleted: a mark on P is unset (false); one after P moves up a paragraph;
// - N characters deleted at (P, Pos): a mark on P at or after Pos + N moves back N; one inside
//   the deleted text is unset;
// - split of P at Pos with indent I: a mark after P moves down; one on P at or after Pos moves to
//   P + 1 with its position increased by I - (Pos - 1);
// - N characters inserted at (P, Pos): a mark on P at or after Pos moves forward N;
// - P + 1 joined onto P at Pos: a mark on P + 1 moves to P, its position increased by Pos - 1;
//   one further down moves up a paragraph.
// With KeepInDeleted (carets and selections), a mark inside deleted text goes to the deletion
// point and a mark on a deleted paragraph to position 1 of the paragraph that takes its place
// (the caller clamps the number); nothing is then unset.
bool AdjustMarkPos(int32_t& Para, int32_t& Pos, const TMarkChange& Change, bool KeepInDeleted);

// One view of a store (an editor control). The store calls these after each change.
class TParaView {
public:
    virtual ~TParaView() = default;
    // One change, already made; Performer is the view that made it (or null).
    virtual void StoreChanged(TParaView* Performer, const TMarkChange& Change) = 0;
    // The layout changed as a whole (wrap, tab size): recompute and repaint.
    virtual void StoreReformatted() = 0;
};

struct TBookmark {
    int32_t Para = 0;  // (0, 0): unset
    int32_t Pos = 0;
};

class TParaList {
public:
    // Called with true before and false after a rewrap of a long text, so that a window can
    // show the hour-glass meanwhile (the editor control sets it); none by default.
    static inline void (*BusyHook)(bool busy) = nullptr;

    // A store of one empty paragraph. Editor is its first view (may be null).
    TParaList(TParaView* Editor, bool WordWrap, uint16_t UndoBufferSize);
    ~TParaList();
    TParaList(const TParaList&) = delete;
    TParaList& operator=(const TParaList&) = delete;

    // --- views --------------------------------------------------------------------------
    // The first view of the ring (the editor that created the store, or the next one after it
    // left); null when none.
    TParaView* Editor() const { return FViews.empty() ? nullptr : FViews.front(); }
    const std::vector<TParaView*>& Views() const { return FViews; }
    void AddView(TParaView* View);
    // Removes View; true when no view is left (the caller then frees the store).
    bool RemoveView(TParaView* View);
    void NotifyViews();

    // --- reading ------------------------------------------------------------------------
    TParaNode* Head() const { return FHead; }
    TParaNode* Tail() const { return FTail; }
    int32_t ParaCount() const { return FParaCount; }
    int32_t CharCount() const { return FCharCount; }
    int32_t LineCount() const { return FLineCount; }
    // The node of paragraph Para (1..ParaCount), null outside; moves the cache.
    TParaNode* GetPara(int32_t Para);
    // The node holding wrapped line Line and the line's text; null and "" outside.
    TParaNode* GetLine(int32_t Line, std::string_view& Text);
    std::string_view LineText(int32_t Line) { std::string_view s; GetLine(Line, s); return s; }
    std::string ParaText(int32_t Para);
    int32_t ParaLength(int32_t Para);   // 0 outside
    int32_t LineLength(int32_t Line);   // 0 outside
    // The whole text, paragraphs joined by CR LF (tests and small callers).
    std::string Text();
    // Paragraph position to (line, column in line); Para is clamped to 1..ParaCount.
    int32_t ParaPosToLine(int32_t Para, int32_t Pos, int32_t& Col);
    // The paragraph of Line and the 0-based offset of its first character in that paragraph;
    // Line is clamped to 1..LineCount.
    int32_t LineToPara(int32_t Line, int32_t& Pos);
    // First wrapped line of paragraph Para (clamped).
    int32_t FirstLineOfPara(int32_t Para);

    // --- tab geometry (stops every TabSize columns) -------------------------------------
    int32_t PosToColumn(std::string_view S, int32_t Pos) const;
    int32_t ColumnToPos(std::string_view S, int32_t Col) const;
    int32_t LineWidth(int32_t Line);

    // --- limits -------------------------------------------------------------------------
    uint16_t CheckLimits(int32_t Para, int32_t AddParas, int64_t AddChars);

    // --- editing (Editor: the performing view or null) ----------------------------------
    uint16_t InsertText(TParaView* Editor, int32_t Para, int32_t Count, const char* Text, int32_t Pos);
    uint16_t DeleteText(TParaView* Editor, int32_t Para, int32_t Count, int32_t Pos);
    uint16_t ReplaceText(TParaView* Editor, int32_t Para, int32_t NewCount, const char* NewText,
                         int32_t OldCount, int32_t Pos);
    uint16_t InsertPara(TParaView* Editor, int32_t Para, int32_t Len, const char* Text);
    uint16_t InsertParaAfter(TParaView* Editor, int32_t Para, int32_t Len, const char* Text);
    uint16_t DeletePara(TParaView* Editor, int32_t Para);
    uint16_t SplitPara(TParaView* Editor, int32_t Para, bool Trim, int32_t& Indent, int32_t TabSize, int32_t Pos);
    uint16_t JoinParas(TParaView* Editor, int32_t Para, int32_t Pos);
    uint16_t DeleteRange(TParaView* Editor, int32_t Para1, int32_t Pos1, int32_t Para2, int32_t Pos2);
    uint16_t InsertMultiLine(TParaView* Editor, int32_t& Para, std::string_view Text, int32_t& Pos);
    // Loading: a new paragraph before the last one; no undo record, no view adjustment.
    uint16_t AppendPara(const char* Text, int32_t Len, bool Trim);

    // Replays one group; Para/Pos give where the caret belongs. False when there is nothing.
    bool UndoGroup(TParaView* Editor, int32_t& Para, int32_t& Pos);
    bool RedoGroup(TParaView* Editor, int32_t& Para, int32_t& Pos);

    // --- settings -----------------------------------------------------------------------
    uint8_t TabSize() const { return FTabSize; }
    bool WordWrap() const { return FWordWrap; }
    int32_t WrapColumn() const { return FWrapColumn; }
    int32_t EffectiveWrap() const { return FWordWrap ? FWrapColumn : veNoWrap; }
    void SetTabSize(uint8_t v);
    void SetWordWrap(bool v);
    void SetWrapColumn(int32_t v);
    int32_t ParaLimit() const { return FParaLimit; }
    int32_t ByteLimit() const { return FByteLimit; }
    int32_t ParaLengthLimit() const { return FParaLengthLimit; }
    void SetParaLimit(int32_t v) { FParaLimit = v; }
    void SetByteLimit(int32_t v) { FByteLimit = v; }
    void SetParaLengthLimit(int32_t v) { if (v >= 1 && v <= veMaxParaLength) FParaLengthLimit = v; }
    // Discards the whole history and makes a buffer of the new size.
    void SetUndoBufferSize(uint16_t v);
    TUndoBuffer& UndoBuffer() { return *FUndo; }
    bool Undoing() const { return FUndoing; }

    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    bool AdjustMarks = true;  // off: bookmark and view adjustments are skipped

    // --- bookmarks ----------------------------------------------------------------------
    std::array<TBookmark, 10> Bookmarks{};
    void SetBookmark(int Index, int32_t Para, int32_t Pos);
    void SetBookmarkAtLine(int Index, int32_t Line, int32_t Col);

    // Lines the last change touched; ChangedTo is veMaxInt when the line count changed.
    int32_t ChangedFrom() const { return FChangedFrom; }
    int32_t ChangedTo() const { return FChangedTo; }

    // Checks every invariant (counts, links, index, cache); for tests.
    bool CheckConsistency(std::string* Why = nullptr);

private:
    // A run of Count nodes of the list starting at First.
    struct TChunk {
        TParaNode* First = nullptr;
        int32_t Count = 0;
        int32_t Lines = 0;  // sum of the nodes' LineCount
    };
    void FindChunk(int32_t Para, size_t& Chunk, size_t& Index) const;
    // Node Index of block Chunk and its first line.
    TParaNode* NodeAt(size_t Chunk, size_t Index, int32_t& FirstLine) const;
    void IndexInsert(int32_t Para, TParaNode* Node);
    void IndexRemove(int32_t Para, TParaNode* Node);
    void IndexLines(int32_t Para, int32_t Delta);
    void SetCache(TParaNode* Node, int32_t Para, int32_t FirstLine);
    // Links Node in as paragraph Para (1..ParaCount + 1), wrapped with the present settings.
    void LinkNode(TParaNode* Node, int32_t Para);
    TParaNode* UnlinkNode(int32_t Para);
    void Adjust(TParaView* Editor, const TMarkChange& Change);
    void NodeChanged(int32_t Para, int32_t FirstLine, int32_t OldLines, TParaNode* Node, int First, int Last);
    bool Record(uint8_t Kind, uint16_t Len, const void* Data, int32_t Pos, int32_t Para);
    void RewrapAll();
    TParaNode* NewNode(const char* Text, int32_t Len);  // null when it cannot be made
    void ApplyRecord(TParaView* Editor, const TUndoRecord& R, bool Redo, int32_t& Para, int32_t& Pos);

    std::vector<TParaView*> FViews;
    TParaNode* FHead = nullptr;
    TParaNode* FTail = nullptr;
    std::vector<TChunk> FChunks;    // the list in runs of nodes; each run non-empty
    TParaNode* FCurNode = nullptr;  // the walking cache: a node, its number and its first line
    int32_t FCurPara = 1;
    int32_t FCurLine = 1;
    int32_t FParaCount = 0;         // never below 1 once constructed
    int32_t FCharCount = 0;         // sum of lengths + 2 per paragraph break
    int32_t FLineCount = 0;         // sum of the nodes' LineCount
    int32_t FParaLimit = veMaxInt;
    int32_t FByteLimit = veMaxInt;
    int32_t FParaLengthLimit = veMaxParaLength;
    bool FWordWrap = false;
    int32_t FWrapColumn = 80;
    uint8_t FTabSize = 8;
    bool FModified = false;
    std::unique_ptr<TUndoBuffer> FUndo;
    bool FUndoing = false;          // replaying: nothing recorded, removed nodes not freed
    int32_t FChangedFrom = 1;
    int32_t FChangedTo = 1;
};
