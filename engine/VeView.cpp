/*
 * Implements the window-independent editor view. Each view points to a store shared by a ring of
 * views: it joins with AddView and leaves through LeaveStore, which deletes the store once
 * RemoveView reports no view left. The caret is kept twice, as wrapped line and column and as
 * paragraph and offset, and the Set* helpers keep both in step through the store's line mapping.
 * MoveCaret handles every caret move: it repaints the old and new selection and may scroll through
 * ShowCaret and ScrollBy. StoreChanged carries the top line, and the caret and anchor of views
 * that did not make the edit, through each change, then repaints only the touched lines.
 */
#include "VeView.h"

#include <algorithm>

// The new store starts with this view alone, word wrap off and an undo block of 8192 bytes.
TVeEditView::TVeEditView() : FStore(new TParaList(this, false, 8192)) {}

TVeEditView::~TVeEditView() { LeaveStore(); }

void TVeEditView::LeaveStore() {
    if (!FStore) return;
    // FStore is null until the caller assigns a new store, so nothing may use the store in
    // between.
    if (FStore->RemoveView(this)) delete FStore;
    FStore = nullptr;
}

void TVeEditView::AttachView(TVeEditView& Other) {
    // Without this check the view would leave and rejoin its own store, losing its caret and
    // scroll position.
    if (&Other == this || Other.FStore == FStore) return;
    // The hook runs while the old store is still attached, because LeaveStore may delete it.
    StoreReplaced();
    LeaveStore();
    FStore = Other.FStore;
    FStore->AddView(this);
    // Caret, selection, top line and horizontal scroll all refer to the new text, so they restart
    // at its beginning.
    FCaretLine = FCaretCol = 1;
    SetCaretParaPos(1, 1);
    FAnchor = Caret();
    SetTopFromLine(1);
    FHorzOffset = 0;
    InvalidateAll();
    ScrollRangesChanged();
    CaretPlaced();
}

void TVeEditView::ClearView() {
    TParaList& old = *FStore;
    // The settings are copied before LeaveStore, because LeaveStore may delete the old store.
    auto* fresh = new TParaList(this, old.WordWrap(), old.UndoBuffer().BufSize());
    fresh->SetWrapColumn(old.WrapColumn());
    fresh->SetTabSize(old.TabSize());
    fresh->SetParaLimit(old.ParaLimit());
    fresh->SetByteLimit(old.ByteLimit());
    fresh->SetParaLengthLimit(old.ParaLengthLimit());
    StoreReplaced();
    LeaveStore();
    FStore = fresh;
    SetCaretParaPos(1, 1);
    FAnchor = Caret();
    SetTopFromLine(1);
    FHorzOffset = 0;
    InvalidateAll();
    ScrollRangesChanged();
    CaretPlaced();
}

// --- settings --------------------------------------------------------------------------------

void TVeEditView::SetWordWrap(bool v) {
    // Turning wrap on forces WrapAtLeft on and ScrollPastEnd off; turning it off changes neither.
    if (v) {
        FWrapAtLeft = true;
        FScrollPastEnd = false;
    }
    FStore->SetWordWrap(v);
}
void TVeEditView::SetWrapColumn(int32_t v) {
    // Rejected values are dropped silently and the store keeps its old setting.
    if (v >= 1) FStore->SetWrapColumn(v);
}
void TVeEditView::SetTabSize(uint8_t v) {
    if (v != 0) FStore->SetTabSize(v);
}
void TVeEditView::SetParaLimit(int32_t v) {
    if (v >= 1) FStore->SetParaLimit(v);
}
void TVeEditView::SetByteLimit(int32_t v) {
    if (v >= 0) FStore->SetByteLimit(v);
}
void TVeEditView::SetParaLengthLimit(int32_t v) { FStore->SetParaLengthLimit(v); }
void TVeEditView::SetUndoBufferSize(uint16_t v) { FStore->SetUndoBufferSize(v); }
void TVeEditView::SetScrollPastEnd(bool v) {
    FScrollPastEnd = v;
    // ScrollPastEnd and word wrap exclude each other; turning ScrollPastEnd off leaves wrap off.
    if (v && WordWrap()) FStore->SetWordWrap(false);
}

void TVeEditView::SetViewSize(int32_t Rows, int32_t Cols) {
    // A floor of 1 keeps the row and column arithmetic in ShowCaret and ScrollBy away from
    // zero-sized views.
    FVisibleRows = std::max(Rows, 1);
    FVisibleCols = std::max(Cols, 1);
    // With 80 visible columns the text wraps at column 78; the floor is 1.
    if (WrapToWindow && WordWrap()) SetWrapColumn(std::max(1, FVisibleCols - 2));
    // scroll back to line 1 when the whole text now fits
    if (FStore->LineCount() <= FVisibleRows && FTopLine != 1) ScrollBy(0, 1 - FTopLine);
    ScrollRangesChanged();
}

// --- caret -------------------------------------------------------------------------------------

void TVeEditView::SetCaretLineCol(int32_t Line, int32_t Col) {
    // Only the line is clamped to the text here, so callers must clamp the column to the line end.
    // LineToPara returns the line's start offset in its paragraph, and CaretPos is that offset
    // plus the column.
    FCaretLine = std::clamp(Line, 1, FStore->LineCount());
    FCaretCol = std::max(Col, 1);
    FCaretPara = FStore->LineToPara(FCaretLine, FCaretOffset);
}

void TVeEditView::SetCaretParaPos(int32_t Para, int32_t Pos) {
    Para = std::clamp(Para, 1, FStore->ParaCount());
    Pos = std::max(Pos, 1);
    int32_t col;
    // If Pos is 100 and the wrapped line starts at position 81, col is 20 and the offset is 80.
    FCaretLine = FStore->ParaPosToLine(Para, Pos, col);
    FCaretPara = Para;
    FCaretCol = col;
    FCaretOffset = Pos - col;
}

void TVeEditView::SetTopFromLine(int32_t Line) {
    // FTopPos keeps the top as a paragraph position, so it survives reflows that renumber lines;
    // the start offset plus 1 is the line's first position.
    FTopLine = std::clamp(Line, 1, FStore->LineCount());
    int32_t off;
    FTopPos.Para = FStore->LineToPara(FTopLine, off);
    FTopPos.Pos = off + 1;
}

int32_t TVeEditView::DisplayColumn(int32_t Line, int32_t Col) {
    return FStore->PosToColumn(FStore->LineText(Line), Col);
}

int32_t TVeEditView::ColumnOfDisplay(int32_t Line, int32_t DisplayCol) {
    return FStore->ColumnToPos(FStore->LineText(Line), DisplayCol);
}

void TVeEditView::InvalidateSelection(TParaPos A, TParaPos B) {
    if (A == B) return;
    if (B < A) std::swap(A, B);
    int32_t c;
    InvalidateLines(FStore->ParaPosToLine(A.Para, A.Pos, c), FStore->ParaPosToLine(B.Para, B.Pos, c));
}

void TVeEditView::MoveCaret(int32_t DCol, int32_t DLine, bool Absolute, bool Extend, bool KeepOnScreen) {
    const TParaPos oldCaret = Caret(), oldAnchor = FAnchor;
    const int32_t oldLine = FCaretLine;
    int32_t line = Absolute ? DLine : FCaretLine + DLine;
    int32_t col = Absolute ? DCol : FCaretCol + DCol;
    line = std::clamp(line, 1, FStore->LineCount());
    // On a vertical move, the column becomes a tab-expanded display column on the old line and is
    // mapped back to a character column on the new line.
    if (!Absolute && line != oldLine) col = ColumnOfDisplay(line, DisplayColumn(oldLine, col));
    const int32_t maxCol = FScrollPastEnd ? FStore->ParaLengthLimit() + 1
                                          : static_cast<int32_t>(FStore->LineText(line).size()) + 1;
    col = std::clamp(col, 1, std::max(maxCol, 1));
    SetCaretLineCol(line, col);
    if (!Extend) FAnchor = Caret();
    // repaint what the selection gained or lost
    InvalidateSelection(oldAnchor, oldCaret);
    InvalidateSelection(FAnchor, Caret());
    if (KeepOnScreen) ShowCaret();
    CaretPlaced();
}

void TVeEditView::MoveCaretToPara(int32_t Para, int32_t Pos, bool Extend, bool KeepOnScreen) {
    Para = std::clamp(Para, 1, FStore->ParaCount());
    int32_t col;
    const int32_t line = FStore->ParaPosToLine(Para, std::max(Pos, 1), col);
    MoveCaret(col, line, true, Extend, KeepOnScreen);
}

void TVeEditView::SelectParaRange(TParaPos AnchorAt, TParaPos CaretAt, bool KeepOnScreen) {
    // The first move collapses the selection at the anchor without scrolling. The second move
    // extends to the caret and is the only one that may scroll.
    MoveCaretToPara(AnchorAt.Para, AnchorAt.Pos, false, false);
    MoveCaretToPara(CaretAt.Para, CaretAt.Pos, true, KeepOnScreen);
}

void TVeEditView::ShowCaret() {
    int32_t dy = 0, dx = 0;
    if (FCaretLine < FTopLine)
        dy = FCaretLine - FTopLine;
    else if (FCaretLine >= FTopLine + FVisibleRows)
        dy = FCaretLine - FVisibleRows + 1 - FTopLine;
    const int32_t dc = DisplayColumn(FCaretLine, FCaretCol);
    // Example: display column 10 with offset 15 gives dx -7, so the new offset 8 shows column 9 as
    // context.
    if (dc - 1 < FHorzOffset)
        dx = (dc > 2 ? dc - 2 : 0) - FHorzOffset;  // one column of context to the left
    else if (dc > FHorzOffset + FVisibleCols)
        dx = dc - FVisibleCols - FHorzOffset;
    if (dx || dy) ScrollBy(dx, dy);
}

void TVeEditView::ScrollBy(int32_t Cols, int32_t Lines) {
    // Example: 100 lines and 20 rows give maxTop 81. A caret below that raises the limit, and a
    // top already past the limit is not pulled back.
    const int32_t maxTop = std::max(1, std::max(FStore->LineCount() - FVisibleRows + 1, FCaretLine - FVisibleRows + 1));
    const int32_t top = std::clamp(FTopLine + Lines, 1, std::max(maxTop, FTopLine));
    const TScrollInfo h = HorzScrollInfo();
    const int32_t horz = std::clamp(FHorzOffset + Cols, 0, std::max(h.Max, FHorzOffset));
    const int32_t dTop = top - FTopLine, dHorz = horz - FHorzOffset;
    // Returning early keeps the window hooks from firing when nothing moves.
    if (!dTop && !dHorz) return;
    SetTopFromLine(top);
    FHorzOffset = horz;
    ScrollContents(dHorz, dTop);
    ScrollRangesChanged();
    CaretPlaced();
    if (dTop) TopLineChanged(FTopLine);
}

void TVeEditView::SetTopLine(int32_t Line) { ScrollBy(0, Line - FTopLine); }

// --- scroll bars -----------------------------------------------------------------------------

TVeEditView::TScrollInfo TVeEditView::VertScrollInfo() const {
    TScrollInfo i;
    // n counts the possible top lines. Above 32767 the scale is even, which keeps Max small: n
    // 100000 gives Scale 6 and Max 16666.
    const int32_t n = std::max(0, FStore->LineCount() - (FVisibleRows - 1));
    i.Scale = n > 32767 ? (n / 32768) * 2 : 1;
    i.Min = 1;
    i.Max = n / i.Scale;
    if (FStore->LineCount() <= FVisibleRows) i.Max = 1;
    // With ScrollBarsAlways the range is never shorter than 1..2.
    if (ScrollBarsAlways) i.Max = std::max(i.Max, 2);
    i.Max = std::max(i.Max, 1);
    i.Pos = std::clamp(FTopLine / i.Scale, i.Min, i.Max);
    return i;
}

int32_t TVeEditView::LineOfThumb(int32_t Pos) const {
    const TScrollInfo i = VertScrollInfo();
    if (Pos <= 1) return 1;
    if (Pos >= i.Max) return std::max(1, FStore->LineCount() - FVisibleRows + 1);
    return Pos * i.Scale;
}

TVeEditView::TScrollInfo TVeEditView::HorzScrollInfo() const {
    TScrollInfo i;
    // Under wrap the width is the wrap column, otherwise the paragraph length limit, capped at
    // 512. Max stays 0 when that width fits.
    int32_t m = std::min(WordWrap() ? WrapColumn() : ParaLengthLimit(), 512);
    if (ScrollBarsAlways) m = std::max(m, 1);
    i.Max = (m <= FVisibleCols && !ScrollBarsAlways) ? 0 : m;
    i.Pos = std::min(FHorzOffset, i.Max);
    return i;
}

// --- the ring ----------------------------------------------------------------------------------

void TVeEditView::StoreChanged(TParaView* Performer, const TMarkChange& Change) {
    const int32_t paras = FStore->ParaCount();
    // the top line, as a paragraph position, moves with the text
    TParaPos top = FTopPos;
    // The top is moved as a paragraph position and mapped back to a line. SetTopFromLine then
    // resets FTopPos to that line's start.
    AdjustMarkPos(top.Para, top.Pos, Change, true);
    top.Para = std::clamp(top.Para, 1, paras);
    int32_t col;
    const int32_t oldTop = FTopLine;
    FTopLine = FStore->ParaPosToLine(top.Para, top.Pos, col);
    SetTopFromLine(FTopLine);
    // The view that made the change has already placed its own caret. Other views move caret and
    // anchor through the change so they stay on the same text.
    if (Performer != this) {
        TParaPos caret = Caret();
        AdjustMarkPos(caret.Para, caret.Pos, Change, true);
        AdjustMarkPos(FAnchor.Para, FAnchor.Pos, Change, true);
        // The anchor is clamped because paragraphs may have been deleted; SetCaretParaPos clamps
        // the caret itself.
        FAnchor.Para = std::clamp(FAnchor.Para, 1, paras);
        SetCaretParaPos(caret.Para, caret.Pos);
        CaretPlaced();
    }
    const int32_t from = FStore->ChangedFrom();
    int32_t at = 0;
    // Example: a one-line insert at column 10 repaints from the display column of column 7
    // onwards.
    if (Change.Kind == TMarkChange::TextInserted && FStore->ChangedTo() == from &&
        FStore->ParaPosToLine(Change.Para, Change.Pos, at) == from) {
        // Text typed into one row: the cells left of it keep their look, but for a colouring that
        // looks two characters ahead and a glyph that overhangs its cell by one.
        InvalidateLineFrom(from, DisplayColumn(from, std::max(1, at - 3)));
    } else {
        InvalidateLines(from, FStore->ChangedTo());
    }
    ScrollRangesChanged();
    // Fired only when the top line's number actually changed.
    if (FTopLine != oldTop) TopLineChanged(FTopLine);
}

void TVeEditView::RecomputeFromParaPos() {
    // After a reformat, line numbers change but paragraph positions still hold, so caret, anchor
    // and top are rebuilt from them.
    const TParaPos c = Caret();
    SetCaretParaPos(c.Para, c.Pos);
    FAnchor.Para = std::clamp(FAnchor.Para, 1, FStore->ParaCount());
    int32_t col;
    SetTopFromLine(FStore->ParaPosToLine(std::clamp(FTopPos.Para, 1, FStore->ParaCount()), FTopPos.Pos, col));
}

void TVeEditView::StoreReformatted() {
    RecomputeFromParaPos();
    InvalidateAll();
    ScrollRangesChanged();
    CaretPlaced();
}
