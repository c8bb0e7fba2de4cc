#pragma once
// The editor control without its window: one view of a paragraph store with its caret,
// selection, top line and scrolling, the ring of views that share the store, and the one caret
// move routine. TVeCustomEditor (engine/editor) is this core inside a Qt widget; the core is
// driven and tested without events or a window.
//
// Numbering: lines are wrapped display lines, columns 1-based character positions in a line,
// positions 1-based characters in a paragraph (see VeEditP.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "VeEditP.h"

struct TParaPos {
    int32_t Para = 1;
    int32_t Pos = 1;
    bool operator==(const TParaPos&) const = default;
    bool operator<(const TParaPos& o) const { return Para < o.Para || (Para == o.Para && Pos < o.Pos); }
};

enum TTabType { ttReal, ttFixed, ttSmart };

class TVeEditView : public TParaView {
public:
    TVeEditView();
    ~TVeEditView() override;
    TVeEditView(const TVeEditView&) = delete;
    TVeEditView& operator=(const TVeEditView&) = delete;

    TParaList& Store() const { return *FStore; }

    // --- the ring of views ----------------------------------------------------------------
    // Leaves this view's store (freeing it when this was its last view) and shows Other's.
    void AttachView(TVeEditView& Other);
    // A fresh store of this view alone, with the old store's wrap, tab, limits and undo size;
    // caret and selection (1, 1), top line 1.
    void ClearView();

    // --- settings kept in the store -------------------------------------------------------
    bool WordWrap() const { return FStore->WordWrap(); }
    void SetWordWrap(bool v);             // on: WrapAtLeft on, ScrollPastEnd off
    int32_t WrapColumn() const { return FStore->WrapColumn(); }
    void SetWrapColumn(int32_t v);        // below 1 ignored
    uint8_t TabSize() const { return FStore->TabSize(); }
    void SetTabSize(uint8_t v);           // 0 ignored
    int32_t ParaLimit() const { return FStore->ParaLimit(); }
    void SetParaLimit(int32_t v);         // below 1 ignored
    int32_t ByteLimit() const { return FStore->ByteLimit(); }
    virtual void SetByteLimit(int32_t v); // negative ignored
    int32_t ParaLengthLimit() const { return FStore->ParaLengthLimit(); }
    void SetParaLengthLimit(int32_t v);   // 1..32767
    uint16_t UndoBufferSize() const { return FStore->UndoBuffer().BufSize(); }
    void SetUndoBufferSize(uint16_t v);   // a new buffer: the history is lost

    // --- view settings --------------------------------------------------------------------
    bool AutoIndent = false;
    bool InsertMode() const { return FInsertMode; }
    virtual void SetInsertMode(bool v) { FInsertMode = v; }
    bool ScrollPastEnd() const { return FScrollPastEnd; }
    void SetScrollPastEnd(bool v);        // on: WordWrap off
    TTabType TabType = ttReal;
    bool TrimWhiteSpace = true;
    bool WantEnter = true;
    bool WantTab = false;
    bool WrapAtLeft() const { return FWrapAtLeft || WordWrap(); }
    void SetWrapAtLeft(bool v) { FWrapAtLeft = v; }
    bool WrapToWindow = false;
    virtual bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    bool ScrollBarsAlways = false;

    // --- caret, selection, view -----------------------------------------------------------
    int32_t CaretLine() const { return FCaretLine; }
    int32_t CaretCol() const { return FCaretCol; }
    int32_t CaretPara() const { return FCaretPara; }
    int32_t CaretPos() const { return FCaretOffset + FCaretCol; }
    TParaPos Caret() const { return TParaPos{FCaretPara, CaretPos()}; }
    TParaPos Anchor() const { return FAnchor; }
    bool HasSelection() const { return !(FAnchor == Caret()); }
    TParaPos SelBegin() const { return FAnchor < Caret() ? FAnchor : Caret(); }
    TParaPos SelEnd() const { return FAnchor < Caret() ? Caret() : FAnchor; }
    int32_t TopLine() const { return FTopLine; }
    int32_t HorzOffset() const { return FHorzOffset; }
    int32_t VisibleRows() const { return FVisibleRows; }
    int32_t VisibleColumns() const { return FVisibleCols; }
    // The whole text rows and columns the view shows (the widget sets them on resize).
    void SetViewSize(int32_t Rows, int32_t Cols);

    // The one caret move: a column and a line delta (or, Absolute, a column and a line); the
    // line is clamped to the text, the display column kept when the line changes, the column
    // clamped to the line's end + 1 (ParaLengthLimit + 1 with ScrollPastEnd). Without Extend the
    // selection collapses to the caret. KeepOnScreen scrolls the caret into view.
    void MoveCaret(int32_t DCol, int32_t DLine, bool Absolute, bool Extend, bool KeepOnScreen);
    // The caret to a paragraph position (clamped), as MoveCaret.
    void MoveCaretToPara(int32_t Para, int32_t Pos, bool Extend, bool KeepOnScreen);
    // Anchor at one paragraph position, caret at the other.
    void SelectParaRange(TParaPos AnchorAt, TParaPos CaretAt, bool KeepOnScreen);
    // Scrolls by columns and lines (clamped); fires TopLineChanged when the top line changes.
    virtual void ScrollBy(int32_t Cols, int32_t Lines);
    void SetTopLine(int32_t Line);

    // Display column of (Line, Col) with tabs expanded; and back.
    int32_t DisplayColumn(int32_t Line, int32_t Col);
    int32_t ColumnOfDisplay(int32_t Line, int32_t DisplayCol);
    std::string_view LineText(int32_t Line) { return FStore->LineText(Line); }

    // Scroll bar figures. Vertical: range 1..Max in units of Scale lines; the thumb at Pos.
    struct TScrollInfo {
        int32_t Min = 0, Max = 0, Pos = 0, Scale = 1;
    };
    TScrollInfo VertScrollInfo() const;
    TScrollInfo HorzScrollInfo() const;
    // The top line for a thumb position of the vertical bar.
    int32_t LineOfThumb(int32_t Pos) const;

    // --- TParaView --------------------------------------------------------------------------
    void StoreChanged(TParaView* Performer, const TMarkChange& Change) override;
    void StoreReformatted() override;

protected:
    // Hooks of the window (the core calls them; they do nothing here).
    virtual void InvalidateLines(int32_t /*From*/, int32_t /*To*/) {}
    // Line changed from display column Column (1-based) to its end; what lies left of it stays.
    virtual void InvalidateLineFrom(int32_t Line, int32_t /*Column*/) { InvalidateLines(Line, Line); }
    virtual void InvalidateAll() {}
    virtual void ScrollContents(int32_t /*Cols*/, int32_t /*Lines*/) { InvalidateAll(); }
    virtual void CaretPlaced() {}             // the caret moved: place it, post the status
    virtual void ScrollRangesChanged() {}
    virtual void TopLineChanged(int32_t /*Line*/) {}
    // Called when this view leaves its store (before a new one is shown).
    virtual void StoreReplaced() {}

    void SetCaretLineCol(int32_t Line, int32_t Col);
    void SetCaretParaPos(int32_t Para, int32_t Pos);
    void SetTopFromLine(int32_t Line);
    void RecomputeFromParaPos();
    void ShowCaret();  // scroll so that the caret is visible
    void LeaveStore();
    void InvalidateSelection(TParaPos A, TParaPos B);

    TParaList* FStore;
    bool FInsertMode = true;
    bool FScrollPastEnd = false;
    bool FWrapAtLeft = true;
    bool FReadOnly = false;
    int32_t FCaretLine = 1, FCaretCol = 1;     // wrapped line and column in it
    int32_t FCaretPara = 1, FCaretOffset = 0;  // its paragraph and the line's offset in it
    TParaPos FAnchor;                          // the selection's other end (= caret: none)
    int32_t FTopLine = 1;
    TParaPos FTopPos;                          // the top line as a paragraph position
    int32_t FHorzOffset = 0;                   // columns scrolled
    int32_t FVisibleRows = 1, FVisibleCols = 1;
};
