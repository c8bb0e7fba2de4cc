// The editing commands of the editor control.

#include <QClipboard>
#include <QGuiApplication>

#include "VeEdit.h"
#include "engine/VeStr.h"
#include "platform/Win1252.h"

namespace {

// The word moves and Ctrl+T in this file use the same delimiter classes as GetCurrentWord and
// whole-word search, because this wraps IsWordDelimiter.
bool IsDelimiter(unsigned char c) { return IsWordDelimiter(c); }

}  // namespace

// Commands at or above ccUserFirst go straight to DoOnUserCommand. The rest pass through four
// stages in order: caret and view moves, bookmarks, then copy and undo/redo, all of which run even
// when read-only; then a read-only filter; then the editing commands. The result is true when the
// command was handled and false when it is unknown. In read-only mode, false is also returned for
// any command the filter does not list.
bool TVeCustomEditor::ProcessCommand(uint16_t Cmd, char Ch) {
    if (Cmd >= ccUserFirst) {
        DoOnUserCommand(Cmd);
        return true;
    }
    TParaList& s = Store();
    const bool ro = GetReadOnly();
    // Paragraph positions are 1-based. Position 1 is before the first character and ParaLength + 1
    // is after the last, as lastPos and the first-page case show.
    auto paraLen = [&](int32_t p) { return s.ParaLength(p); };
    auto lineLen = [&](int32_t l) { return static_cast<int32_t>(LineText(l).size()); };
    auto changed = [&] { DoOnChange(); };
    // Returns 0 when there is no selection, otherwise the store's error code. On success the caret
    // collapses to the selection's start. A one-paragraph selection deletes e.Pos - b.Pos
    // characters, so a selection from 3 to 7 removes 4 characters starting at 3.
    auto deleteSelection = [&]() -> uint16_t {
        if (!HasSelection()) return 0;
        const TParaPos b = SelBegin(), e = SelEnd();
        uint16_t err = b.Para == e.Para ? s.DeleteText(this, b.Para, e.Pos - b.Pos, b.Pos)
                                        : s.DeleteRange(this, b.Para, b.Pos, e.Para, e.Pos);
        if (err == 0) MoveCaretToPara(b.Para, b.Pos, false, true);
        return err;
    };
    // Skips the rest of the current word and then the delimiters after it, so the caret lands on
    // the next word's start. For "ab cd" with the caret at 1, the first loop stops at 3 (the
    // blank) and the second at 4 ('c'). The character under position pos is t[pos - 1].
    auto wordRight = [&](bool extend) {
        int32_t p = CaretPara(), pos = CaretPos();
        const std::string t = s.ParaText(p);
        const int32_t len = static_cast<int32_t>(t.size());
        // At or past the paragraph's end, the caret goes to the start of the next paragraph. In
        // the last paragraph it stays put.
        if (pos > len) {
            if (p < s.ParaCount()) MoveCaretToPara(p + 1, 1, extend, true);
            return;
        }
        while (pos <= len && !IsDelimiter(static_cast<unsigned char>(t[static_cast<size_t>(pos - 1)]))) ++pos;
        while (pos <= len && IsDelimiter(static_cast<unsigned char>(t[static_cast<size_t>(pos - 1)]))) ++pos;
        MoveCaretToPara(p, pos, extend, true);
    };
    auto wordLeft = [&](bool extend) {
        // The position is clamped to ParaLength + 1, because the caret can stand beyond the text.
        // The scan below indexes t[pos - 2], the character before the caret.
        int32_t p = CaretPara(), pos = std::min(CaretPos(), paraLen(CaretPara()) + 1);
        // At column 1 with FCaretOffset at 0, the caret goes to the end of the previous paragraph
        // instead of scanning.
        if (CaretCol() == 1 && CaretOffsetIsZero()) {
            if (p > 1) MoveCaretToPara(p - 1, paraLen(p - 1) + 1, extend, true);
            return;
        }
        const std::string t = s.ParaText(p);
        while (pos > 1 && IsDelimiter(static_cast<unsigned char>(t[static_cast<size_t>(pos - 2)]))) --pos;
        while (pos > 1 && !IsDelimiter(static_cast<unsigned char>(t[static_cast<size_t>(pos - 2)]))) --pos;
        MoveCaretToPara(p, pos, extend, true);
    };
    // Inside a line, the caret steps one column back. At column 1 it wraps to just after the
    // previous display line's last character, but only when WrapAtLeft is set.
    auto left = [&](bool extend) {
        if (CaretCol() > 1)
            MoveCaret(-1, 0, false, extend, true);
        else if (WrapAtLeft() && CaretLine() > 1)
            MoveCaret(lineLen(CaretLine() - 1) + 1, CaretLine() - 1, true, extend, true);
    };
    auto right = [&](bool extend) {
        // Without ScrollPastEnd, a caret past the line's last character wraps to column 1 of the
        // next line. Otherwise it steps one column right, which with ScrollPastEnd can go past the
        // text. On the last line there is no wrap.
        if (!ScrollPastEnd() && CaretCol() > lineLen(CaretLine()) && CaretLine() < s.LineCount())
            MoveCaret(1, CaretLine() + 1, true, extend, true);
        else
            MoveCaret(1, 0, false, extend, true);
    };
    auto page = [&](int dir, bool extend) {
        // A page is the visible rows less one, so one row of the old page stays in view; it is
        // never less than 1. With 25 rows the view and the caret both move 24 lines.
        const int32_t n = std::max(1, VisibleRows() - 1) * dir;
        ScrollBy(0, n);
        MoveCaret(0, n, false, extend, true);
    };
    // The position after the last character of the last paragraph; the last-page commands use it.
    auto lastPos = [&]() { return TParaPos{s.ParaCount(), paraLen(s.ParaCount()) + 1}; };

    switch (Cmd) {
    case ccLeft: left(false); return true;
    case ccRight: right(false); return true;
    case ccExtendLeft: left(true); return true;
    case ccExtendRight: right(true); return true;
    case ccUp: MoveCaret(0, -1, false, false, true); return true;
    case ccDown: MoveCaret(0, 1, false, false, true); return true;
    case ccExtendUp: MoveCaret(0, -1, false, true, true); return true;
    case ccExtendDown: MoveCaret(0, 1, false, true, true); return true;
    case ccHome: MoveCaret(1, CaretLine(), true, false, true); return true;
    case ccEnd: MoveCaret(lineLen(CaretLine()) + 1, CaretLine(), true, false, true); return true;
    case ccExtendHome: MoveCaret(1, CaretLine(), true, true, true); return true;
    case ccExtendEnd: MoveCaret(lineLen(CaretLine()) + 1, CaretLine(), true, true, true); return true;
    case ccWordLeft: wordLeft(false); return true;
    case ccWordRight: wordRight(false); return true;
    case ccExtWordLeft: wordLeft(true); return true;
    case ccExtWordRight: wordRight(true); return true;
    case ccPrevPage: page(-1, false); return true;
    case ccNextPage: page(1, false); return true;
    case ccExtendPgUp: page(-1, true); return true;
    case ccExtendPgDn: page(1, true); return true;
    case ccFirstPage: MoveCaretToPara(1, 1, false, true); return true;
    case ccExtFirstPage: MoveCaretToPara(1, 1, true, true); return true;
    case ccLastPage: MoveCaretToPara(lastPos().Para, lastPos().Pos, false, true); return true;
    case ccExtLastPage: MoveCaretToPara(lastPos().Para, lastPos().Pos, true, true); return true;
    // When the caret's line is off screen, the plain command scrolls that line to the top and the
    // extending one does nothing. When it is on screen, the caret moves up to TopLine, extending
    // the selection for ccExtTopOfPage.
    case ccTopOfPage: case ccExtTopOfPage:
        if (CaretLine() < TopLine() || CaretLine() >= TopLine() + VisibleRows()) {
            if (Cmd == ccTopOfPage) SetTopLine(CaretLine());
        } else {
            MoveCaret(0, TopLine() - CaretLine(), false, Cmd == ccExtTopOfPage, true);
        }
        return true;
    case ccBotOfPage: case ccExtBotOfPage: {
        // The last visible line, capped at the text's last line. With TopLine 10, 20 rows and 15
        // lines, bottom is 15.
        const int32_t bottom = std::min(s.LineCount(), TopLine() + VisibleRows() - 1);
        if (CaretLine() < TopLine() || CaretLine() >= TopLine() + VisibleRows()) {
            // Scrolls so that the caret's line becomes the last visible row. With CaretLine 50 and
            // 20 rows, TopLine becomes 31; it never goes below 1.
            if (Cmd == ccBotOfPage) SetTopLine(std::max(1, CaretLine() - VisibleRows() + 1));
        } else {
            MoveCaret(0, bottom - CaretLine(), false, Cmd == ccExtBotOfPage, true);
        }
        return true;
    }
    case ccScrollUp: ScrollBy(0, -1); return true;
    case ccScrollDown: ScrollBy(0, 1); return true;
    case ccIns: SetInsertMode(!InsertMode()); return true;
    // Control characters are consumed here without effect.
    case ccCtrlChar: return true;
    default: break;
    }
    // the digit key of the binding names the bookmark
    if (Cmd >= ccGotoMarker0 && Cmd <= ccGotoMarker9) {
        // A digit gives 0 to 9. Any other character falls outside that range and is ignored, but
        // the command still counts as handled.
        const int i = static_cast<unsigned char>(Ch) - '0';
        if (i >= 0 && i <= 9) GotoMarker(i);
        return true;
    }
    if (Cmd >= ccSetMarker0 && Cmd <= ccSetMarker9) {
        const int i = static_cast<unsigned char>(Ch) - '0';
        if (i >= 0 && i <= 9) SetMarker(i);
        return true;
    }
    switch (Cmd) {
    case ccCopy: {
        if (!HasSelection()) return true;
        // The clipboard gets SelectedText, with CR LF between paragraphs. Copy is allowed on a
        // read-only editor.
        QGuiApplication::clipboard()->setText(ToQString(SelectedText()));
        return true;
    }
    case ccUndo: case ccRedo: {
        // Read-only mode or an empty undo/redo history only beeps.
        if (ro || !(Cmd == ccUndo ? s.UndoBuffer().CanUndo() : s.UndoBuffer().CanRedo())) {
            Beep();
            return true;
        }
        // UndoGroup and RedoGroup get the caret's paragraph and position through para and pos. The
        // caret is then placed there, and the whole view is repainted, because a group can touch
        // many lines.
        int32_t para = CaretPara(), pos = CaretPos();
        if (Cmd == ccUndo) s.UndoGroup(this, para, pos);
        else s.RedoGroup(this, para, pos);
        MoveCaretToPara(para, pos, false, true);
        InvalidateAll();
        changed();
        return true;
    }
    default: break;
    }
    // Read-only mode: backspace only moves the caret left, and the editing commands are swallowed
    // as handled. Every other command is reported as not handled.
    if (ro) {
        switch (Cmd) {
        case ccBack: left(false); return true;
        case ccCut: case ccDel: case ccDelBol: case ccDelEol: case ccDelLine: case ccDelWord: case ccPaste:
        case ccNewLine: case ccTab: case ccChar: return true;
        default: return false;
        }
    }
    switch (Cmd) {
    case ccChar: case ccTab: {
        // Tab without real tabs inserts blanks. The selection's deletion and the blanks share one
        // undo group, so a single undo restores both.
        if (Cmd == ccTab && TabType != ttReal) {
            bool saved;
            s.UndoBuffer().BeginGroup(saved);
            if (uint16_t e = deleteSelection()) {
                s.UndoBuffer().EndGroup(saved);
                DoOnError(e);
                changed();
                return true;
            }
            const int32_t c = DisplayColumn(CaretLine(), CaretCol());
            const int32_t t = std::max<int32_t>(1, TabSize());
            // Blanks up to the next tab stop; stops lie at columns 1, t+1, 2t+1 and so on. With c
            // = 3 and t = 8, n = 6, reaching column 9. With c = 9, n = 8, reaching column 17.
            int32_t n = ((c - 1) / t + 1) * t + 1 - c;
            // Smart tabs can widen n to reach a word start on a neighbouring line. They are tried
            // only when the caret is past the first paragraph.
            if (TabType == ttSmart && CaretPara() > 1) {
                // the next word start at or after column c on the line above, else below
                auto target = [&](int32_t line) -> int32_t {
                    // target works on the detabbed line so that it counts screen columns. It skips
                    // the rest of the word under column c, then blanks. It returns the 1-based
                    // column found, or 0 when the line ends first. For "int  value" above the
                    // caret at c = 1, goal is 6 and n becomes 5.
                    const std::string d = VeDetab(LineText(line), TabSize());
                    size_t i = static_cast<size_t>(c - 1);
                    if (i >= d.size()) return 0;
                    while (i < d.size() && d[i] != ' ') ++i;
                    while (i < d.size() && d[i] == ' ') ++i;
                    return i < d.size() ? static_cast<int32_t>(i) + 1 : 0;
                };
                int32_t goal = CaretLine() > 1 ? target(CaretLine() - 1) : 0;
                if (goal == 0 && CaretLine() < s.LineCount()) goal = target(CaretLine() + 1);
                // Only a goal to the right of the caret is used. Otherwise the plain tab-stop
                // width stays.
                if (goal > c) n = goal - c;
            }
            const std::string blanks(static_cast<size_t>(n), ' ');
            // In overwrite mode, n characters under the caret are deleted first, so the blanks
            // replace text instead of pushing it right.
            if (!InsertMode()) s.DeleteText(this, CaretPara(), n, CaretPos());
            uint16_t e = s.InsertText(this, CaretPara(), n, blanks.data(), CaretPos());
            s.UndoBuffer().EndGroup(saved);
            if (e) DoOnError(e);
            else MoveCaretToPara(CaretPara(), CaretPos() + n, false, true);
            changed();
            return true;
        }
        // With real tabs, ccTab types a tab character. The undo group is opened only when a
        // selection must go too, so that the deletion and the typed character undo together.
        const char c = Cmd == ccTab ? '\t' : Ch;
        bool saved;
        const bool group = HasSelection();
        if (group) s.UndoBuffer().BeginGroup(saved);
        uint16_t e = deleteSelection();
        if (e == 0) {
            const int32_t p = CaretPara(), pos = CaretPos();
            // Overwrite mode inserts when the caret is past the paragraph's end, since there is no
            // character there to replace.
            if (InsertMode() || pos > paraLen(p))
                e = s.InsertText(this, p, 1, &c, pos);
            else
                e = s.ReplaceText(this, p, 1, &c, 1, pos);
            if (e == 0) MoveCaretToPara(p, pos + 1, false, true);
        }
        if (group) s.UndoBuffer().EndGroup(saved);
        if (e) DoOnError(e);
        changed();
        return true;
    }
    case ccBack: {
        if (HasSelection()) {
            if (uint16_t e = deleteSelection()) DoOnError(e);
            changed();
            return true;
        }
        const int32_t p = CaretPara(), pos = CaretPos();
        uint16_t e = 0;
        // At position 1 there is no character to the left.
        if (pos == 1) {
            // at a paragraph's start: join it to the previous one, only with WrapAtLeft
            if (p == 1 || !WrapAtLeft()) return true;
            // The caret ends at the join point: the previous paragraph's old length plus 1. If
            // that paragraph was "abc", the caret lands at 4.
            const int32_t at = paraLen(p - 1) + 1;
            e = s.JoinParas(this, p - 1, at);
            if (e == 0) MoveCaretToPara(p - 1, at, false, true);
        } else if (pos - 1 > paraLen(p)) {
            // beyond the paragraph's end (ScrollPastEnd) there is nothing to delete
            left(false);
            return true;
        } else {
            // Deletes the one character before the caret, at pos - 1.
            e = s.DeleteText(this, p, 1, pos - 1);
            if (e == 0) MoveCaretToPara(p, pos - 1, false, true);
        }
        if (e) DoOnError(e);
        changed();
        return true;
    }
    case ccDel: {
        uint16_t e = 0;
        if (HasSelection()) {
            e = deleteSelection();
        } else {
            const int32_t p = CaretPara(), pos = CaretPos();
            // At or past the paragraph's end, Del joins the next paragraph onto this one and keeps
            // the caret where it was.
            if (pos > paraLen(p)) {
                e = s.JoinParas(this, p, pos);
                if (e == 0) MoveCaretToPara(p, pos, false, true);
            } else {
                e = s.DeleteText(this, p, 1, pos);
                if (e == 0) MoveCaretToPara(p, pos, false, true);
            }
        }
        if (e) DoOnError(e);
        changed();
        return true;
    }
    case ccDelEol: {
        // Selects from the caret to the end of its display line, then deletes through ccDel. For a
        // line of length 10 with the caret at column 4 and position 24, the range ends at position
        // 31, so columns 4 to 10 go. A caret already past the line's end deletes nothing.
        const int32_t len = lineLen(CaretLine());
        if (CaretCol() > len) return true;
        SelectParaRange(Caret(), TParaPos{CaretPara(), CaretPos() + len - CaretCol() + 1}, false);
        return ProcessCommand(ccDel, 0);
    }
    case ccDelBol: {
        // Selects from the caret back to the start of its display line. With column 4 at position
        // 24, the range starts at 21. ccDel then deletes the span, whatever the order of its ends.
        if (CaretCol() == 1) return true;
        SelectParaRange(Caret(), TParaPos{CaretPara(), CaretPos() - CaretCol() + 1}, false);
        return ProcessCommand(ccDel, 0);
    }
    case ccDelLine: {
        const int32_t line = CaretLine();
        int32_t off;
        // LineToPara gives the paragraph and the 0-based offset of the line's start in it, hence
        // the + 1.
        const int32_t p = s.LineToPara(line, off);
        TParaPos from{p, off + 1}, to;
        // The deleted span runs to the start of the next display line, which may be in the next
        // paragraph, so its break goes as well. On the last line the span ends at its paragraph's
        // end.
        if (line < s.LineCount()) {
            int32_t off2;
            const int32_t p2 = s.LineToPara(line + 1, off2);
            to = TParaPos{p2, off2 + 1};
        } else {
            to = TParaPos{p, paraLen(p) + 1};
        }
        bool saved;
        s.UndoBuffer().BeginGroup(saved);
        SelectParaRange(from, to, false);
        uint16_t e = deleteSelection();
        s.UndoBuffer().EndGroup(saved);
        if (e) DoOnError(e);
        // Afterwards the caret goes to column 1 of the same line number.
        MoveCaret(1, line, true, false, true);
        changed();
        return true;
    }
    case ccDelWord: {
        // Without a selection, the span is the rest of the word under the caret plus the blanks
        // and tabs after it. Unlike wordRight, other delimiters stop the second scan. On a
        // delimiter that is not a blank, or at the end, pos does not move and nothing is deleted.
        if (!HasSelection()) {
            const std::string t = s.ParaText(CaretPara());
            int32_t pos = CaretPos();
            const int32_t len = static_cast<int32_t>(t.size());
            while (pos <= len && !IsDelimiter(static_cast<unsigned char>(t[static_cast<size_t>(pos - 1)]))) ++pos;
            while (pos <= len && (t[static_cast<size_t>(pos - 1)] == ' ' || t[static_cast<size_t>(pos - 1)] == '\t')) ++pos;
            if (pos == CaretPos()) return true;
            SelectParaRange(Caret(), TParaPos{CaretPara(), pos}, false);
        }
        return ProcessCommand(ccDel, 0);
    }
    case ccCut:
        if (!HasSelection()) return true;
        // Copy runs through ProcessCommand so that cut puts exactly what copy would on the
        // clipboard before deleting.
        ProcessCommand(ccCopy, 0);
        if (uint16_t e = deleteSelection()) DoOnError(e);
        changed();
        return true;
    case ccPaste: {
        const std::string text = FromQString(QGuiApplication::clipboard()->text());
        // An empty clipboard inserts nothing, since InsertTextAtCaret returns 0 for empty text.
        if (uint16_t e = InsertTextAtCaret(text)) DoOnError(e);
        changed();
        return true;
    }
    case ccNewLine: {
        bool saved;
        if (HasSelection()) {
            // The selection goes in its own undo group. In overwrite mode changed() is called
            // here, because that branch returns below without calling it.
            s.UndoBuffer().BeginGroup(saved);
            uint16_t e = deleteSelection();
            s.UndoBuffer().EndGroup(saved);
            if (e) {
                DoOnError(e);
                return true;
            }
            if (!InsertMode()) changed();
        }
        const int32_t p = CaretPara(), pos = CaretPos();
        // Overwrite mode does not split the paragraph. The caret moves to the start of the next
        // paragraph, or to the end of the last one.
        if (!InsertMode()) {
            if (p < s.ParaCount()) MoveCaretToPara(p + 1, 1, false, true);
            else MoveCaretToPara(p, paraLen(p) + 1, false, true);
            return true;
        }
        int32_t indent = 0;
        if (AutoIndent) {
            const std::string t = s.ParaText(p);
            int32_t i = 0;
            while (i < static_cast<int32_t>(t.size()) && i < pos - 1 && (t[static_cast<size_t>(i)] == ' ' || t[static_cast<size_t>(i)] == '\t')) ++i;
            indent = s.PosToColumn(t, i + 1) - 1;
        }
        // Limits are checked before SplitPara, so a failing split reports its error without
        // calling into the store's split.
        if (uint16_t e = s.CheckLimits(0, 1, indent + 2)) {
            DoOnError(e);
            return true;
        }
        // The new paragraph receives indent. TabSize is passed only for real tabs and 0 otherwise,
        // and the caret goes to position indent + 1 of the new paragraph.
        uint16_t e = s.SplitPara(this, p, true, indent, TabType == ttReal ? TabSize() : 0, pos);
        if (e) {
            DoOnError(e);
            return true;
        }
        MoveCaretToPara(p + 1, indent + 1, false, true);
        changed();
        return true;
    }
    default:
        return false;
    }
}

bool TVeCustomEditor::CaretOffsetIsZero() const { return FCaretOffset == 0; }

// Joins the selected part of each paragraph with CR LF between paragraphs. The ends are clamped to
// the text, since a caret can be beyond it. Selecting from (2, 3) to (3, 2) in "hello" / "world"
// gives "llo\r\nw".
std::string TVeCustomEditor::SelectedText() {
    if (!HasSelection()) return {};
    const TParaPos b = SelBegin(), e = SelEnd();
    std::string out;
    for (int32_t p = b.Para; p <= e.Para; ++p) {
        const std::string t = Store().ParaText(p);
        const size_t from = p == b.Para ? std::min<size_t>(static_cast<size_t>(b.Pos - 1), t.size()) : 0;
        const size_t to = p == e.Para ? std::min<size_t>(static_cast<size_t>(e.Pos - 1), t.size()) : t.size();
        if (to > from) out.append(t, from, to - from);
        if (p != e.Para) out += "\r\n";
    }
    return out;
}

uint16_t TVeCustomEditor::InsertTextAtCaret(std::string_view Text) {
    // Empty text or a read-only editor returns 0 and changes nothing.
    if (Text.empty() || GetReadOnly()) return 0;
    TParaList& s = Store();
    bool saved;
    // One undo group covers removing the selection and inserting every piece, so one undo removes
    // the whole paste.
    s.UndoBuffer().BeginGroup(saved);
    uint16_t e = 0;
    if (HasSelection()) {
        const TParaPos b = SelBegin(), en = SelEnd();
        e = b.Para == en.Para ? s.DeleteText(this, b.Para, en.Pos - b.Pos, b.Pos) : s.DeleteRange(this, b.Para, b.Pos, en.Para, en.Pos);
        if (e == 0) MoveCaretToPara(b.Para, b.Pos, false, false);
    }
    const TParaPos start = Caret();
    int32_t para = start.Para, pos = start.Pos;
    // pieces of 61440 characters, each extended over the CR and LF that follow it
    for (size_t at = 0; e == 0 && at < Text.size();) {
        size_t end = std::min(Text.size(), at + 61440);
        while (end < Text.size() && (Text[end] == '\r' || Text[end] == '\n')) ++end;
        e = s.InsertMultiLine(this, para, Text.substr(at, end - at), pos);
        at = end;
    }
    s.UndoBuffer().EndGroup(saved);
    // The caret is put back at the start of the inserted text, not after it.
    MoveCaretToPara(start.Para, start.Pos, false, true);
    InvalidateAll();
    return e;
}
