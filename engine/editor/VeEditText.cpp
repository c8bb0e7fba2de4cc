// The editor's text interface for other windows: lines, paragraphs, caret, selection, insertion,
// search and replace, bookmarks and the modified flag.

#include <algorithm>
#include <cstring>

#include "VeEdit.h"
#include "engine/VeExcpt.h"
#include "engine/VeStr.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

// Tab, LF, CR and the ASCII ranges of the space and punctuation count as delimiters. Digits,
// letters, the underscore, other control bytes and every byte above 126 are word characters.
bool IsWordDelimiter(unsigned char c) {
    return c == 9 || c == 10 || c == 13 || (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) ||
           c == 96 || (c >= 123 && c <= 126);
}

namespace {

void CheckLine(TParaList& s, int32_t Line) {
    // Line and paragraph numbers are 1-based; numbers out of range throw.
    if (Line < 1 || Line > s.LineCount()) throw EInvalidLineOrPara();
}
void CheckPara(TParaList& s, int32_t Para) {
    if (Para < 1 || Para > s.ParaCount()) throw EInvalidLineOrPara();
}

}  // namespace

// --- reading -----------------------------------------------------------------------------------

int32_t TVeCustomEditor::GetLineLength(int32_t LineNum) {
    CheckLine(Store(), LineNum);
    return Store().LineLength(LineNum);
}

std::string TVeCustomEditor::GetLineBuf(int32_t LineNum) {
    CheckLine(Store(), LineNum);
    return std::string(Store().LineText(LineNum));
}

void TVeCustomEditor::GetLineText(int32_t Line, std::string& S) {
    CheckLine(Store(), Line);
    // Unlike GetLineBuf, tabs are expanded to blanks using TabSize.
    S = VeDetab(Store().LineText(Line), TabSize());
}

std::string TVeCustomEditor::GetParaPtrAndLen(int32_t ParaNum, uint16_t& Len) {
    CheckPara(Store(), ParaNum);
    std::string t = Store().ParaText(ParaNum);
    Len = static_cast<uint16_t>(t.size());
    return t;
}

std::string TVeCustomEditor::GetParaPtr(int32_t Para) {
    uint16_t len;
    return GetParaPtrAndLen(Para, len);
}

void TVeCustomEditor::GetCurrentWord(std::string& Result) {
    Result.clear();
    // Empty when the caret is past the paragraph's end or on a delimiter. Otherwise the word grows
    // both ways from the caret; in "foo bar" with the caret at 6 it is "bar".
    const std::string_view t = Store().GetPara(CaretPara())->View();
    const size_t pos = static_cast<size_t>(CaretPos());  // 1-based
    if (pos > t.size() || IsWordDelimiter(static_cast<unsigned char>(t[pos - 1]))) return;
    size_t b = pos - 1, e = pos - 1;
    while (b > 0 && !IsWordDelimiter(static_cast<unsigned char>(t[b - 1]))) --b;
    while (e < t.size() && !IsWordDelimiter(static_cast<unsigned char>(t[e]))) ++e;
    Result.assign(t.substr(b, e - b));
}

// --- caret and view ----------------------------------------------------------------------------

int32_t TVeCustomEditor::GetCaretPosition(int32_t& Col) const {
    Col = CaretCol();
    return CaretLine();
}

void TVeCustomEditor::SetCaretPosition(int32_t Line, int32_t Col) {
    CheckLine(Store(), Line);
    // Only the lower column bound is checked here.
    if (Col < 1) throw EInvalidLineOrPara();
    MoveCaret(Col, Line, true, false, true);
}

void TVeCustomEditor::SetTopLine(int32_t Line) {
    CheckLine(Store(), Line);
    TVeEditView::SetTopLine(Line);
}

void TVeCustomEditor::GetMousePosition(int32_t& Line, int32_t& Col, bool OnlyInside) {
    // The mouse's global position is mapped into the viewport before CellAt looks up the cell.
    CellAt(viewport()->mapFromGlobal(QCursor::pos()), Line, Col, OnlyInside);
}

void TVeCustomEditor::ParaPosToLineCol(int32_t& Para, int32_t& Pos) {
    CheckPara(Store(), Para);
    int32_t col;
    // The in/out parameters are reused: on return, Para holds the display line and Pos the column.
    const int32_t line = Store().ParaPosToLine(Para, Pos, col);
    Para = line;
    Pos = col;
}

// --- selection ---------------------------------------------------------------------------------

bool TVeCustomEditor::GetSelection(int32_t& Line1, int32_t& Col1, int32_t& Line2, int32_t& Col2) {
    if (!HasSelection()) return false;
    const TParaPos b = SelBegin(), e = SelEnd();
    Line1 = Store().ParaPosToLine(b.Para, b.Pos, Col1);
    Line2 = Store().ParaPosToLine(e.Para, e.Pos, Col2);
    return true;
}

void TVeCustomEditor::SetSelection(int32_t Line1, int32_t Col1, int32_t Line2, int32_t Col2, bool CaretAtEnd) {
    // Empty text leaves the selection as it is.
    if (GetTextLength() == 0) return;
    TParaList& s = Store();
    auto clamp = [&](int32_t& l, int32_t& c) {
        l = std::clamp(l, 1, s.LineCount());
        c = std::clamp(c, 1, s.LineLength(l) + 1);
    };
    clamp(Line1, Col1);
    clamp(Line2, Col2);
    // The first MoveCaret places the anchor and the second extends to the other end. Swapping the
    // pairs leaves the caret on the first pair when CaretAtEnd is false.
    if (!CaretAtEnd) {
        std::swap(Line1, Line2);
        std::swap(Col1, Col2);
    }
    MoveCaret(Col1, Line1, true, false, false);
    MoveCaret(Col2, Line2, true, true, true);
}

// The huge line and column are clamped by SetSelection to the last line and its end.
void TVeCustomEditor::SelectAll(bool CaretAtEnd) { SetSelection(1, 1, 0x7FFFFFFF, 32767, CaretAtEnd); }

// Counts the same way as SelectedText, 2 per paragraph break. Selecting "llo" in "hello" and "w"
// in "world" gives 3 + 2 + 1 = 6.
int32_t TVeCustomEditor::GetSelTextLen() {
    if (!HasSelection()) return 0;
    TParaList& s = Store();
    const TParaPos b = SelBegin(), e = SelEnd();
    int64_t n = 0;
    for (int32_t p = b.Para; p <= e.Para; ++p) {
        const int32_t len = s.ParaLength(p);
        const int32_t from = p == b.Para ? std::min(b.Pos - 1, len) : 0;
        const int32_t to = p == e.Para ? std::min(e.Pos - 1, len) : len;
        n += std::max(0, to - from);
        if (p != e.Para) n += 2;
    }
    return static_cast<int32_t>(n);
}

int32_t TVeCustomEditor::GetSelTextBuf(char* Buf, int32_t Size) {
    if (!Buf || Size <= 0) return 0;
    const std::string t = SelectedText();
    // At most Size - 1 bytes are copied, and the buffer is always NUL-terminated. The result
    // excludes the NUL.
    const size_t n = std::min(t.size(), static_cast<size_t>(Size - 1));
    std::memcpy(Buf, t.data(), n);
    Buf[n] = 0;
    return static_cast<int32_t>(n);
}

void TVeCustomEditor::DeleteSelection() {
    // Going through ccDel keeps the read-only rules: a read-only editor swallows ccDel without
    // deleting.
    if (HasSelection()) ProcessCommand(ccDel, 0);
}

uint16_t TVeCustomEditor::InsertText(const char* Text) {
    return Text ? InsertString(std::string_view(Text)) : 0;
}

uint16_t TVeCustomEditor::InsertString(std::string_view S) {
    // Unlike InsertTextAtCaret, errors are also reported through DoOnError.
    const uint16_t e = InsertTextAtCaret(S);
    if (e) DoOnError(e);
    return e;
}

// --- bookmarks ---------------------------------------------------------------------------------

void TVeCustomEditor::SetMarker(int Index) {
    // Only indexes 0 to 9 exist; others are ignored silently.
    if (Index < 0 || Index >= 10) return;
    Store().SetBookmark(Index, CaretPara(), CaretPos());
    InvalidateAll();
}

void TVeCustomEditor::SetMarkerAt(int Index, int32_t Line, int32_t Col) {
    if (Index < 0 || Index >= 10) return;
    // A bad index is ignored, but a bad line or column throws.
    if (Line < 1 || Line > Store().LineCount() || Col < 1) throw EInvalidLineOrCol();
    Store().SetBookmarkAtLine(Index, Line, Col);
    InvalidateAll();
}

void TVeCustomEditor::GotoMarker(int Index) {
    if (Index < 0 || Index >= 10) return;
    const TBookmark b = Store().Bookmarks[static_cast<size_t>(Index)];
    // A bookmark whose paragraph or position is 0 is treated as unset and does not move the caret.
    if (b.Para != 0 && b.Pos != 0) MoveCaretToPara(b.Para, b.Pos, false, true);
}

// --- modified flag -----------------------------------------------------------------------------

void TVeCustomEditor::SetModified(bool Value) {
    TParaList& s = Store();
    const bool changed = s.Modified() != Value;
    s.SetModified(Value);
    // Clearing the flag also calls MarkAllModified on the undo buffer.
    if (!Value) s.UndoBuffer().MarkAllModified();
    if (!changed) return;
    // Every editor viewing the shared store is repainted, and only when the flag actually changed.
    for (TParaView* v : s.Views())
        if (auto* e = dynamic_cast<TVeCustomEditor*>(v)) e->InvalidateAll();
}

// --- search and replace ------------------------------------------------------------------------

namespace {

// One search pattern with its skip table; matches within one paragraph.
class TMatcher {
public:
    TMatcher(std::string_view S, bool MatchCase, bool WholeWords)
        : FPattern(MatchCase ? std::string(S) : AnsiUpperCase(S)), FCase(MatchCase), FWhole(WholeWords) {
        VeMakeSkipTable(FPattern, FTable);
    }
    size_t Length() const { return FPattern.size(); }

    // First match in T starting at or after From and ending at or before To (0-based, To
    // exclusive); true and its start in At.
    bool First(std::string_view T, size_t From, size_t To, size_t& At) const {
        To = std::min(To, T.size());
        // The window ends at To, so no match runs past it. For whole words, a hit that fails
        // IsWhole is retried from one past its start. IsWhole looks at the full text, so the
        // character just after To still decides a word boundary.
        if (From > To || To - From < FPattern.size()) return false;
        const std::string_view win = T.substr(0, To);
        for (size_t from = From;;) {
            size_t p;
            const bool found = FCase ? VeSearch(win, FTable, FPattern, p, from) : VeSearchUC(win, FTable, FPattern, p, from);
            if (!found) return false;
            if (!FWhole || IsWhole(T, p)) {
                At = p;
                return true;
            }
            from = p + 1;
        }
    }
    // The last such match.
    bool Last(std::string_view T, size_t From, size_t To, size_t& At) const {
        bool any = false;
        size_t p;
        // Repeats First from one past each hit, so overlapping hits count: in "aaa", "aa" is last
        // found at index 1.
        for (size_t from = From; First(T, from, To, p); from = p + 1) {
            At = p;
            any = true;
        }
        return any;
    }
    bool Equals(std::string_view T) const {
        return T.size() == FPattern.size() && (FCase ? T == FPattern : AnsiUpperCase(T) == FPattern);
    }

private:
    bool IsWhole(std::string_view T, size_t p) const {
        const size_t e = p + FPattern.size();
        // The start and end of the text count as word boundaries.
        return (p == 0 || IsWordDelimiter(static_cast<unsigned char>(T[p - 1]))) &&
               (e >= T.size() || IsWordDelimiter(static_cast<unsigned char>(T[e])));
    }
    std::string FPattern;
    TVeSkipTable FTable{};
    bool FCase, FWhole;
};

}  // namespace

bool TVeCustomEditor::SearchText(std::string_view S, uint16_t Options) {
    // The replace flags are stripped, so this only searches. True means a match was found and
    // selected.
    return Replace(S, {}, static_cast<uint16_t>(Options & ~(soReplaceOne | soReplaceAll))) == 0;
}

// Returns -1 for an empty pattern, for a replace on a read-only editor, for a selection-only
// search without a selection, and when nothing is found. It returns an error code when the store
// fails. Otherwise it returns the number of replacements, 0 for a plain search. A single replace
// changes only a selection that equals the pattern, then selects the next match. The first call on
// other text therefore just selects a match and returns 0.
int32_t TVeCustomEditor::Replace(std::string_view S, std::string_view R, uint16_t Options) {
    if (S.empty()) return -1;
    TParaList& s = Store();
    const bool backwards = Options & soBackwards;
    const bool replaceAll = Options & soReplaceAll;
    const bool replace = replaceAll || (Options & soReplaceOne);
    const bool selOnly = Options & soSelectedOnly;
    if (replace && GetReadOnly()) return -1;
    if (selOnly && !HasSelection()) return -1;
    const TMatcher m(S, Options & soMatchCase, Options & soWholeWords);
    const int32_t sLen = static_cast<int32_t>(m.Length());
    const int32_t rLen = static_cast<int32_t>(R.size());
    TWaitCursor wait;

    int32_t count = 0;
    // The store's error code is returned as the result, after it is reported and the view
    // repainted.
    auto fail = [&](uint16_t e) {
        DoOnError(e);
        InvalidateAll();
        return static_cast<int32_t>(e);
    };
    // Replaces sLen characters at (Para, Pos) by R as one undo group of its own; every view,
    // this one included, keeps its caret and selection on the same text.
    auto replaceAt = [&](int32_t Para, int32_t Pos) -> uint16_t {
        bool saved;
        s.UndoBuffer().BeginGroup(saved);
        const uint16_t e = s.ReplaceText(nullptr, Para, rLen, R.data(), sLen, Pos);
        s.UndoBuffer().EndGroup(saved);
        if (e == 0) ++count;
        return e;
    };

    // a selection that is the search text is replaced first; the scan then starts beside the
    // replacement, never inside it
    bool replacedSelection = false;
    // Only a selection within one paragraph is compared. ei <= t.size() keeps the comparison
    // inside the text.
    if (replace && HasSelection() && SelBegin().Para == SelEnd().Para) {
        const TParaPos b = SelBegin(), e = SelEnd();
        const std::string_view t = s.GetPara(b.Para)->View();
        const size_t bi = static_cast<size_t>(b.Pos - 1), ei = static_cast<size_t>(e.Pos - 1);
        if (ei <= t.size() && m.Equals(t.substr(bi, ei - bi))) {
            if (uint16_t err = replaceAt(b.Para, b.Pos)) return fail(err);
            replacedSelection = true;
            // For selection-only, the replacement becomes the selection. Otherwise the caret goes
            // after it (forwards) or before it (backwards), so the next search does not find the
            // new text.
            if (selOnly)
                SelectParaRange(b, TParaPos{b.Para, b.Pos + rLen}, true);
            else
                MoveCaretToPara(b.Para, backwards ? b.Pos : b.Pos + rLen, false, true);
        }
    }

    // the range searched: [from, to) as paragraph positions
    TParaPos from{1, 1}, to{s.ParaCount(), s.ParaLength(s.ParaCount()) + 1};
    if (selOnly) {
        if (replacedSelection) {
            // After the selection itself was replaced, the range is empty, so nothing more is
            // searched.
            from = to = Caret();
        } else {
            from = SelBegin();
            to = SelEnd();
        }
    } else if (!(Options & soGlobal)) {
        (backwards ? to : from) = Caret();
    }

    bool found = false;
    TParaPos matchAt;
    if (replaceAll) {
        // every match in the range, scanning forwards; the range's end follows the length change
        int32_t para = from.Para;
        size_t pos = static_cast<size_t>(from.Pos - 1);
        while (para <= to.Para && para <= s.ParaCount()) {
            const std::string_view t = s.GetPara(para)->View();
            const size_t end = para == to.Para ? static_cast<size_t>(to.Pos - 1) : t.size();
            size_t at;
            if (!m.First(t, pos, end, at)) {
                ++para;
                pos = 0;
                continue;
            }
            found = true;
            if (uint16_t err = replaceAt(para, static_cast<int32_t>(at) + 1)) return fail(err);
            // Text replaced in the last paragraph moves the range's end by the length difference.
            // Replacing "ab" by "abcd" moves it 2 to the right.
            if (para == to.Para) to.Pos += rLen - sLen;
            // Resuming after the inserted text keeps the scan off it, so replacing "a" by "aa"
            // cannot loop.
            pos = at + static_cast<size_t>(rLen);  // resume after the inserted text
        }
        if (selOnly) {
            // the ends moved with the text: the adjusted range stays selected
            SelectParaRange(Anchor(), Caret(), true);
        } else {
            MoveCaretToPara(CaretPara(), CaretPos(), false, true);
        }
        InvalidateAll();
    } else if (!backwards) {
        // Takes the first match in the first paragraph that has one.
        for (int32_t para = from.Para; para <= to.Para && !found; ++para) {
            const std::string_view t = s.GetPara(para)->View();
            const size_t lo = para == from.Para ? static_cast<size_t>(from.Pos - 1) : 0;
            const size_t hi = para == to.Para ? static_cast<size_t>(to.Pos - 1) : t.size();
            size_t at;
            if (m.First(t, lo, hi, at)) {
                found = true;
                matchAt = TParaPos{para, static_cast<int32_t>(at) + 1};
            }
        }
        // Selected with the caret at the match's end, so a repeated forward search moves on.
        if (found) SelectParaRange(matchAt, TParaPos{matchAt.Para, matchAt.Pos + sLen}, true);
    } else {
        for (int32_t para = to.Para; para >= from.Para && !found; --para) {
            const std::string_view t = s.GetPara(para)->View();
            const size_t lo = para == from.Para ? static_cast<size_t>(from.Pos - 1) : 0;
            const size_t hi = para == to.Para ? static_cast<size_t>(to.Pos - 1) : t.size();
            size_t at;
            if (m.Last(t, lo, hi, at)) {
                found = true;
                matchAt = TParaPos{para, static_cast<int32_t>(at) + 1};
            }
        }
        // The ends are reversed, so the caret sits at the match's start and a repeated backward
        // search moves on.
        if (found) SelectParaRange(TParaPos{matchAt.Para, matchAt.Pos + sLen}, matchAt, true);
    }
    // DoOnChange is called once for the whole run, not once per replacement.
    if (count > 0) DoOnChange();
    if (!replace) return found ? 0 : -1;
    return count > 0 || found ? count : -1;
}
