/*
 * Tests the editor's command handling through ProcessCommand and its text interface. This covers
 * typing, overwriting and deleting, tabs, bookmarks, read-only mode, search and replace, line and
 * paragraph numbering, selection, caret placement, error reporting and the modified flag. A
 * fixture loads paragraphs straight into the store with an empty undo history, so undo counts
 * cover only the test's own edits. Positions are 1-based paragraph and character pairs. A counting
 * editor records beeps and the codes passed to OnError.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "engine/VeBase.h"
#include "engine/VeExcpt.h"
#include "engine/editor/VeEdit.h"
#include "platform/Win1252.h"

namespace {

// Counts Beep calls and keeps each OnError code, so tests can check failures without any user
// interface.
class TCountingEditor : public TVeCustomEditor {
public:
    int Beeps = 0;
    std::vector<uint16_t> Errors;
    TCountingEditor() {
        OnError = [this](QObject*, uint16_t code) { Errors.push_back(code); };
    }
    void Beep() override { ++Beeps; }
};

struct EditorCommandsTest : ::testing::Test {
    TCountingEditor ed;
    // Replaces the text with exactly the given paragraphs, one per string.
    void Load(const std::vector<std::string>& lines) {
        ed.Clear();
        for (const auto& l : lines) ed.Store().AppendPara(l.data(), static_cast<int32_t>(l.size()), false);
        // drop the empty paragraph a fresh store ends with
        ed.Store().DeletePara(nullptr, ed.Store().ParaCount());
        // Clearing the undo buffer makes the load itself impossible to undo, so UndoAll counts
        // only the edits a test makes.
        ed.Store().UndoBuffer().Clear();
        // The store was changed directly, so the editor's layout has to be rebuilt before the
        // caret is moved.
        ed.StoreReformatted();
    }
    std::string Text() { return ed.Store().Text(); }
    void At(int32_t para, int32_t pos) { ed.MoveCaretToPara(para, pos, false, false); }
    void Select(TParaPos a, TParaPos b) { ed.SelectParaRange(a, b, false); }
    void Type(std::string_view s) {
        for (char c : s) ed.ProcessCommand(ccChar, c);
    }
    // Undoes until nothing is left and returns how many steps that took.
    int UndoAll() {
        int n = 0;
        while (ed.Store().UndoBuffer().CanUndo()) {
            ed.ProcessCommand(ccUndo, 0);
            ++n;
        }
        return n;
    }
};

}  // namespace

// The range {1,1} to {1,6} covers "hello", with the end position just past the 'o'. Replacing the
// selection and inserting the J must undo as one step.
TEST_F(EditorCommandsTest, TypingOverASelectionIsOneUndoStep) {
    Load({"hello world"});
    Select({1, 1}, {1, 6});
    Type("J");
    EXPECT_EQ(Text(), "J world");
    ed.ProcessCommand(ccUndo, 0);
    EXPECT_EQ(Text(), "hello world");
    EXPECT_FALSE(ed.Store().UndoBuffer().CanUndo());
}

// In overwrite mode, typing at position 2 replaces b and c with X and Y. At the end of the
// paragraph, Z is appended. All of it undoes back to abc.
TEST_F(EditorCommandsTest, OverwriteAppendsAtTheEndAndReplacesInsideWithUndo) {
    Load({"abc"});
    ed.SetInsertMode(false);
    At(1, 2);
    Type("XY");
    EXPECT_EQ(Text(), "aXY");
    Type("Z");  // at the end: appended
    EXPECT_EQ(Text(), "aXYZ");
    UndoAll();
    EXPECT_EQ(Text(), "abc");
}

// Backspace at the very start of the text changes nothing. At {2,1} it joins the two lines, and
// the caret lands at {1,4}, just after "one".
TEST_F(EditorCommandsTest, BackspaceAtTheStartOfTheTextOrOfALine) {
    Load({"one", "two"});
    At(1, 1);
    ed.ProcessCommand(ccBack, 0);
    EXPECT_EQ(Text(), "one\r\ntwo");
    At(2, 1);
    ed.ProcessCommand(ccBack, 0);  // WrapAtLeft: the lines are joined
    EXPECT_EQ(Text(), "onetwo");
    EXPECT_EQ(ed.Caret(), (TParaPos{1, 4}));
    ed.ProcessCommand(ccBack, 0);
    EXPECT_EQ(Text(), "ontwo");
}

// With WrapAtLeft off, Backspace at column 1 neither joins the lines nor moves the caret.
TEST_F(EditorCommandsTest, RegressionBackspaceAtColumnOneWithoutWrapAtLeftDeletesNothing) {
    Load({"one", "two"});
    ed.SetWrapAtLeft(false);
    At(2, 1);
    ed.ProcessCommand(ccBack, 0);
    EXPECT_EQ(Text(), "one\r\ntwo");
    EXPECT_EQ(ed.Caret(), (TParaPos{2, 1}));
}

TEST_F(EditorCommandsTest, RegressionBackspaceAtTheStartOfAWrappedLineDeletesTheCharacterBefore) {
    Load({"aaaa bbbb cccc"});
    ed.SetWrapColumn(6);
    ed.SetWordWrap(true);
    ASSERT_GT(ed.Store().LineCount(), 1);
    At(1, 6);  // "b", column 1 of line 2
    ASSERT_EQ(ed.CaretCol(), 1);
    ed.ProcessCommand(ccBack, 0);
    EXPECT_EQ(Text(), "aaaabbbb cccc");
}

// With ScrollPastEnd, the caret can sit at column 6, past the end of "ab". Backspace only moves it
// to column 5, and no text is removed or joined.
TEST_F(EditorCommandsTest, RegressionBackspaceBeyondTheLineEndJoinsNothing) {
    Load({"ab", "cd"});
    ed.SetScrollPastEnd(true);
    ed.MoveCaret(6, 1, true, false, false);
    ed.ProcessCommand(ccBack, 0);
    EXPECT_EQ(Text(), "ab\r\ncd");
    EXPECT_EQ(ed.CaretCol(), 5);
}

// The pasted text is 700 lines of 98 letters plus CRLF, which is exactly 70000 bytes, followed by
// a non-ASCII byte and "nd". The paste goes between the brackets. The caret stays at the start of
// the paste, and no error is reported.
TEST_F(EditorCommandsTest, PastingSeventyThousandCharactersLeavesTheCaretAtItsStart) {
    Load({"[]"});
    std::string big;
    for (int i = 0; big.size() < 70000; ++i) big += std::string(98, static_cast<char>('a' + i % 26)) + "\r\n";
    big += "\xE9nd";
    QGuiApplication::clipboard()->setText(ToQString(big));
    At(1, 2);
    ed.ProcessCommand(ccPaste, 0);
    EXPECT_EQ(Text(), "[" + big + "]");
    EXPECT_EQ(ed.Caret(), (TParaPos{1, 2}));
    EXPECT_TRUE(ed.Errors.empty());
    // copy gives the same text back through the clipboard
    Select({1, 2}, {ed.Store().ParaCount(), 4});
    ed.ProcessCommand(ccCopy, 0);
    EXPECT_EQ(FromQString(QGuiApplication::clipboard()->text()), big);
}

// Undo and redo with empty histories each beep once and leave the text alone.
TEST_F(EditorCommandsTest, UndoAndRedoWithoutHistoryBeep) {
    Load({"x"});
    ed.ProcessCommand(ccUndo, 0);
    ed.ProcessCommand(ccRedo, 0);
    EXPECT_EQ(ed.Beeps, 2);
    EXPECT_EQ(Text(), "x");
}

// Position 7 is the 'b' of "beta", so DelWord removes "beta" together with both blanks after it.
// DelBol at position 3 removes "al". DelLine on paragraph 2 takes the paragraph and its line end,
// and the caret moves to the start of "third".
TEST_F(EditorCommandsTest, DeletingLinesWordsAndLineParts) {
    Load({"alpha beta  gamma", "second", "third"});
    At(1, 7);
    ed.ProcessCommand(ccDelWord, 0);  // the word and the blanks after it
    EXPECT_EQ(ed.Store().ParaText(1), "alpha gamma");
    ed.ProcessCommand(ccDelEol, 0);
    EXPECT_EQ(ed.Store().ParaText(1), "alpha ");
    ed.ProcessCommand(ccDelEol, 0);  // after the end: nothing
    EXPECT_EQ(ed.Store().ParaText(1), "alpha ");
    At(1, 3);
    ed.ProcessCommand(ccDelBol, 0);
    EXPECT_EQ(ed.Store().ParaText(1), "pha ");
    At(2, 3);
    ed.ProcessCommand(ccDelLine, 0);  // the line goes with its line end
    EXPECT_EQ(Text(), "pha \r\nthird");
    EXPECT_EQ(ed.CaretLine(), 2);
    EXPECT_EQ(ed.CaretCol(), 1);
    ed.ProcessCommand(ccUndo, 0);
    EXPECT_EQ(Text(), "pha \r\nsecond\r\nthird");
    At(1, 5);
    ed.ProcessCommand(ccDel, 0);  // at the paragraph's end: the next one is joined
    EXPECT_EQ(ed.Store().ParaText(1), "pha second");
}

// Position 8 is before "text". The new paragraph repeats the four-blank indent, so the caret lands
// at {2,5}.
TEST_F(EditorCommandsTest, NewLineIndentsWithAutoIndent) {
    Load({"    <p>text"});
    ed.AutoIndent = true;
    At(1, 8);
    ed.ProcessCommand(ccNewLine, 0);
    EXPECT_EQ(Text(), "    <p>\r\n    text");
    EXPECT_EQ(ed.Caret(), (TParaPos{2, 5}));
    ed.SetInsertMode(false);  // overwrite: only the caret moves
    ed.ProcessCommand(ccNewLine, 0);
    EXPECT_EQ(ed.Caret(), (TParaPos{2, 9}));
}

// ttReal inserts a tab character. ttFixed pads with blanks to the next stop, every eight columns:
// from position 2 it adds 7 blanks, and from position 9 it adds 8. ttSmart pads to the next word
// start on the line above. For "x", "value" starts at column 7, so 5 blanks are added.
TEST_F(EditorCommandsTest, TabModes) {
    struct Case {
        TTabType type;
        std::vector<std::string> lines;
        TParaPos at;
        std::string para;  // the caret paragraph after the tab
    };
    const Case cases[] = {
        {ttReal, {"ab"}, {1, 2}, "a\tb"},
        {ttFixed, {"ab"}, {1, 2}, "a       b"},
        {ttFixed, {"abcdefgh"}, {1, 9}, "abcdefgh        "},
        // smart: to the next word start on the line above
        {ttSmart, {"int   value = 1;", "x"}, {2, 2}, "x     "},
        {ttSmart, {"int   value = 1;", "xyzvalu"}, {2, 8}, "xyzvalu     "},  // to "="
        // nothing above beyond the caret: the line below, else a fixed tab
        {ttSmart, {"ab", "x", "    word"}, {2, 2}, "x   "},
        {ttSmart, {"ab", "x"}, {2, 2}, "x       "},
        // the first paragraph takes fixed tabs
        {ttSmart, {"x", "    word"}, {1, 2}, "x       "},
    };
    for (const Case& c : cases) {
        Load(c.lines);
        ed.TabType = c.type;
        At(c.at.Para, c.at.Pos);
        ed.ProcessCommand(ccTab, '\t');
        EXPECT_EQ(ed.Store().ParaText(c.at.Para), c.para) << c.type << " " << c.lines[0];
        // A real tab moves the caret by one. Any other tab moves it by the number of blanks added,
        // which is the new paragraph length minus the old one.
        EXPECT_EQ(ed.CaretPos(), c.at.Pos + (c.type == ttReal ? 1 : static_cast<int32_t>(c.para.size()) - static_cast<int32_t>(c.lines[static_cast<size_t>(c.at.Para - 1)].size())));
        ed.ProcessCommand(ccUndo, 0);
        EXPECT_EQ(ed.Store().ParaText(c.at.Para), c.lines[static_cast<size_t>(c.at.Para - 1)]);
    }
}

// Bookmark commands take the marker digit from their character argument, so the non-digit 'Q' goes
// nowhere. SetMarkerAt takes the marker, the paragraph and the position, so marker 1 is set to
// {2,3}.
TEST_F(EditorCommandsTest, BookmarksFollowTheDigitOfTheBinding) {
    Load({"one", "two", "three"});
    At(3, 2);
    ed.ProcessCommand(ccSetMarker0 + 3, '3');
    At(1, 1);
    ed.ProcessCommand(ccGotoMarker0 + 3, 'Q');  // not a digit: nowhere
    EXPECT_EQ(ed.Caret(), (TParaPos{1, 1}));
    ed.ProcessCommand(ccGotoMarker0 + 3, '3');
    EXPECT_EQ(ed.Caret(), (TParaPos{3, 2}));
    ed.GotoMarker(5);  // unset
    EXPECT_EQ(ed.Caret(), (TParaPos{3, 2}));
    ed.SetMarkerAt(1, 2, 3);
    ed.GotoMarker(1);
    EXPECT_EQ(ed.Caret(), (TParaPos{2, 3}));
    // Position 4 in "one" and position 0 are both refused with an exception. Marker 10 is ignored
    // without throwing.
    EXPECT_THROW(ed.SetMarkerAt(1, 4, 1), EInvalidLineOrCol);
    EXPECT_THROW(ed.SetMarkerAt(1, 1, 0), EInvalidLineOrCol);
    ed.SetMarkerAt(10, 99, 99);  // ignored
}

// In read-only mode, each editing command still reports itself handled but changes no text.
// Backspace still moves the caret one place left, and Replace returns -1.
TEST_F(EditorCommandsTest, ReadOnlyEditorsMoveButDoNotEdit) {
    Load({"abc"});
    ed.SetReadOnly(true);
    At(1, 3);
    for (uint16_t c : {ccBack, ccDel, ccDelLine, ccDelWord, ccDelEol, ccNewLine, ccTab, ccPaste, ccCut})
        EXPECT_TRUE(ed.ProcessCommand(c, 0)) << c;
    Type("x");
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(ed.Caret(), (TParaPos{1, 2}));  // ccBack moved left
    EXPECT_EQ(ed.Replace("abc", "x", soReplaceAll | soGlobal), -1);
}

// Commands meant for other controls return false. The unknown number 260 is passed to
// OnUserCommand and counts as handled.
TEST_F(EditorCommandsTest, CommandsNotOfTheEditorAreRefused) {
    Load({"abc"});
    for (uint16_t c : {ccNone, ccBotRightCell, ccCompleteDate, ccCompleteTime, ccDec, ccInc, ccPageLeft,
                       ccPageRight, ccRestore, ccTableEdit, ccTopLeftCell})
        EXPECT_FALSE(ed.ProcessCommand(c, 0)) << c;
    uint16_t user = 0;
    ed.OnUserCommand = [&](QObject*, uint16_t c) { user = c; };
    EXPECT_TRUE(ed.ProcessCommand(260, 0));
    EXPECT_EQ(user, 260);
}

// --- search and replace ------------------------------------------------------------------------

TEST_F(EditorCommandsTest, SearchOptions) {
    // Every match is three characters long and ends up selected. Starting at {1,6}, past the first
    // "cat", a case-free search finds "Cat" at {2,3}. With soMatchCase it finds the "cat" inside
    // "concatenate" at {3,4}. Searching backwards from {1,5} finds nothing, because the only match
    // before that point starts at the caret. soGlobal ignores the caret and starts from the
    // beginning of the text, or from its end when searching backwards.
    const std::vector<std::string> text = {"The cat sat.", "A Cat, a CAT;", "concatenate cat"};
    struct Case {
        uint16_t options;
        TParaPos caret;
        std::string s;
        bool found;
        TParaPos begin;  // the selected match
    };
    const Case cases[] = {
        {0, {1, 1}, "cat", true, {1, 5}},
        {0, {1, 6}, "cat", true, {2, 3}},                       // from the caret, case-free
        {soMatchCase, {1, 6}, "cat", true, {3, 4}},
        {soMatchCase, {1, 6}, "CAT", true, {2, 10}},
        {soWholeWords, {2, 13}, "cat", true, {3, 13}},          // "concatenate" is skipped
        {soWholeWords | soMatchCase, {1, 1}, "Cat", true, {2, 3}},
        {soBackwards, {3, 13}, "cat", true, {3, 4}},             // last match before the caret
        {soBackwards, {1, 5}, "cat", false, {}},
        {soBackwards | soGlobal, {1, 1}, "cat", true, {3, 13}},  // from the end
        {soGlobal, {3, 16}, "the", true, {1, 1}},                // from the start
        {0, {3, 16}, "the", false, {}},
        {0, {1, 1}, "dog", false, {}},
    };
    for (const Case& c : cases) {
        Load(text);
        At(c.caret.Para, c.caret.Pos);
        EXPECT_EQ(ed.SearchText(c.s, c.options), c.found) << c.s << " " << c.options;
        if (!c.found) continue;
        EXPECT_EQ(ed.SelBegin(), c.begin) << c.s << " " << c.options;
        EXPECT_EQ(ed.SelEnd(), (TParaPos{c.begin.Para, c.begin.Pos + 3})) << c.s << " " << c.options;
    }
    // selected text only: the range is the selection
    Load(text);
    // "A Cat, " holds "Cat" at position 3. The shorter range "A Ca" cuts that match off.
    Select({2, 1}, {2, 8});
    EXPECT_TRUE(ed.SearchText("cat", soSelectedOnly));
    EXPECT_EQ(ed.SelBegin(), (TParaPos{2, 3}));
    Select({2, 1}, {2, 5});
    EXPECT_FALSE(ed.SearchText("cat", soSelectedOnly));
    // repeated searches walk through every match, forwards and back
    Load(text);
    // Each search starts from the previous match, so the loop finds all five matches, including
    // the one inside "concatenate". Searching backwards then walks through the same five again.
    At(1, 1);
    int n = 0;
    while (ed.SearchText("cat", 0)) ++n;
    EXPECT_EQ(n, 5);
    while (ed.SearchText("cat", soBackwards)) --n;
    EXPECT_EQ(n, 0);
}

// The first paragraph has 255 w's followed by an x, so only a prefix of the 300-character target
// matches there. The hit has to be in paragraph 2.
TEST_F(EditorCommandsTest, RegressionASearchTextLongerThan255CharactersIsNotCut) {
    const std::string word(300, 'w');
    Load({word.substr(0, 255) + "x", word});
    At(1, 1);
    EXPECT_TRUE(ed.SearchText(word, 0));
    EXPECT_EQ(ed.SelBegin(), (TParaPos{2, 1}));
}

// Each replacement is its own undo step, and the first undo reverts the last replacement, in
// paragraph 2.
TEST_F(EditorCommandsTest, ReplaceAllOfThreeMatchesGivesThreeUndoSteps) {
    Load({"cat cat", "the cat"});
    At(1, 1);
    EXPECT_EQ(ed.Replace("cat", "dog", soReplaceAll | soGlobal), 3);
    EXPECT_EQ(Text(), "dog dog\r\nthe dog");
    EXPECT_FALSE(ed.HasSelection());
    ed.ProcessCommand(ccUndo, 0);
    EXPECT_EQ(Text(), "dog dog\r\nthe cat");
    ed.ProcessCommand(ccUndo, 0);
    ed.ProcessCommand(ccUndo, 0);
    EXPECT_EQ(Text(), "cat cat\r\nthe cat");
    // adjacent matches are undone one by one too
    Load({"aaa"});
    EXPECT_EQ(ed.Replace("a", "b", soReplaceAll | soGlobal), 3);
    EXPECT_EQ(UndoAll(), 3);
}

// Each replacement still contains the search text, so the search must resume after it. "a a" plus
// "a" gives 3 replacements, and "xAx" matches once without regard to case.
TEST_F(EditorCommandsTest, RegressionReplaceAllResumesAfterTheInsertedText) {
    Load({"a a", "a"});
    At(1, 1);
    EXPECT_EQ(ed.Replace("a", "aa", soReplaceAll | soGlobal), 3);
    EXPECT_EQ(Text(), "aa aa\r\naa");
    Load({"xAx"});
    EXPECT_EQ(ed.Replace("a", "[a]", soReplaceAll | soGlobal), 1);
    EXPECT_EQ(Text(), "x[a]x");
}

// With no selection, the first call only selects the next match and returns 0. Each later call
// replaces the selected match, selects the following one and returns 1. Once nothing is left to
// match, the call returns -1.
TEST_F(EditorCommandsTest, ReplaceOneReplacesTheSelectedMatchAndSelectsTheNext) {
    Load({"cat and cat and cat"});
    At(1, 1);
    EXPECT_EQ(ed.Replace("cat", "dog", soReplaceOne), 0);  // nothing selected: the match is found
    EXPECT_EQ(ed.SelBegin(), (TParaPos{1, 1}));
    EXPECT_EQ(ed.Replace("cat", "dog", soReplaceOne), 1);
    EXPECT_EQ(Text(), "dog and cat and cat");
    EXPECT_EQ(ed.SelBegin(), (TParaPos{1, 9}));
    EXPECT_EQ(ed.Replace("CAT", "dog", soReplaceOne), 1);  // compared without case
    EXPECT_EQ(ed.Replace("cat", "dog", soReplaceOne), 1);  // the last one: nothing follows
    EXPECT_EQ(Text(), "dog and dog and dog");
    EXPECT_EQ(ed.Replace("cat", "dog", soReplaceOne), -1);
}

// The selection "a-a" spans positions 3 to 6. Each a becomes bb, which adds two characters, so the
// selection end moves from 6 to 8.
TEST_F(EditorCommandsTest, ReplaceAllInTheSelectionKeepsTheAdjustedRangeSelected) {
    Load({"a-a-a-a"});
    Select({1, 3}, {1, 6});  // "a-a"
    EXPECT_EQ(ed.Replace("a", "bb", soReplaceAll | soSelectedOnly), 2);
    EXPECT_EQ(Text(), "a-bb-bb-a");
    EXPECT_EQ(ed.SelBegin(), (TParaPos{1, 3}));
    EXPECT_EQ(ed.SelEnd(), (TParaPos{1, 8}));
}

// "abcd abc" is exactly 8 characters, so the first replacement fits. The second would make 9, so
// its code is returned and reported once, and the first replacement stays.
TEST_F(EditorCommandsTest, AReplaceThatBreaksALimitGoesToOnError) {
    Load({"abc abc"});
    ed.SetParaLengthLimit(8);
    EXPECT_EQ(ed.Replace("abc", "abcd", soReplaceAll | soGlobal), veErrParaTooLong);
    EXPECT_EQ(ed.Errors, (std::vector<uint16_t>{veErrParaTooLong}));
    EXPECT_EQ(Text(), "abcd abc");
}

// --- the text interface ------------------------------------------------------------------------

TEST_F(EditorCommandsTest, LinesAndParagraphsAreNumberedApartWithWordWrap) {
    Load({std::string(200, 'x')});
    EXPECT_EQ(ed.GetLineCount(), ed.GetParaCount());
    ed.SetWordWrap(true);
    EXPECT_GE(ed.GetLineCount(), 3);
    EXPECT_EQ(ed.GetParaCount(), 1);
    EXPECT_EQ(ed.GetLineLength(2), 80);
    EXPECT_THROW(ed.GetLineLength(4), EInvalidLineOrPara);
    EXPECT_THROW(ed.GetParaPtr(2), EInvalidLineOrPara);
    int32_t para = 1, pos = 170;
    ed.ParaPosToLineCol(para, pos);
    EXPECT_EQ(para, 3);
    EXPECT_EQ(pos, 10);
}

// GetLineText expands the tab to eight columns, while GetLineBuf returns the raw paragraph. At
// position 4, a blank, there is no current word.
TEST_F(EditorCommandsTest, LineTextExpandsTabsAndLineBufKeepsThem) {
    Load({"\tx", "abc de"});
    std::string s;
    ed.GetLineText(1, s);
    EXPECT_EQ(s, "        x");
    EXPECT_EQ(ed.GetLineBuf(1), "\tx");
    uint16_t len = 0;
    EXPECT_EQ(ed.GetParaPtrAndLen(2, len), "abc de");
    EXPECT_EQ(len, 6);
    EXPECT_THROW(ed.GetLineBuf(3), EInvalidLineOrPara);
    At(2, 2);
    ed.GetCurrentWord(s);
    EXPECT_EQ(s, "abc");
    At(2, 4);
    ed.GetCurrentWord(s);
    EXPECT_EQ(s, "");
}

TEST_F(EditorCommandsTest, SelectionThroughTheInterface) {
    Load({"first", "second line", "third"});
    EXPECT_EQ(ed.GetSelTextLen(), 0);
    ed.SetSelection(5, 10, 2, 1, false);
    int32_t l1, c1, l2, c2;
    ASSERT_TRUE(ed.GetSelection(l1, c1, l2, c2));
    EXPECT_EQ(std::tie(l1, c1, l2, c2), std::make_tuple(2, 1, 3, 6));
    EXPECT_EQ(ed.CaretLine(), 3);
    ed.SetSelection(1, 1, 2, 1, true);
    EXPECT_EQ(ed.GetSelTextLen(), 7);
    char buf[5];
    // A five-byte buffer receives 4 characters plus the terminator, and the call returns the
    // number copied.
    EXPECT_EQ(ed.GetSelTextBuf(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "firs");
    char whole[64];
    EXPECT_EQ(ed.GetSelTextBuf(whole, sizeof whole), 7);
    EXPECT_STREQ(whole, "first\r\n");
    ed.SelectAll(true);
    EXPECT_EQ(ed.GetSelTextLen(), ed.GetTextLength());
    ed.DeleteSelection();
    EXPECT_EQ(ed.GetTextLength(), 0);
}

TEST_F(EditorCommandsTest, CaretPositionThroughTheInterface) {
    Load({"short", "x"});
    EXPECT_THROW(ed.SetCaretPosition(0, 1), EInvalidLineOrPara);
    EXPECT_THROW(ed.SetCaretPosition(1, 0), EInvalidLineOrPara);
    EXPECT_THROW(ed.SetTopLine(3), EInvalidLineOrPara);
    ed.SetCaretPosition(1, 500);
    int32_t col;
    EXPECT_EQ(ed.GetCaretPosition(col), 1);
    EXPECT_EQ(col, 6);
}

// "abc" plus "xyz" would be 6 characters, over the limit of 5. Both insert calls return the error,
// each reports it once, and the text is unchanged. "x\r\ny" splits the paragraph into "ax" and
// "ybc", and both fit.
TEST_F(EditorCommandsTest, RegressionAnInsertTextFailureIsReportedToEveryCaller) {
    Load({"abc"});
    ed.SetParaLengthLimit(5);
    At(1, 2);
    EXPECT_EQ(ed.InsertString("xyz"), veErrParaTooLong);
    EXPECT_EQ(ed.InsertText("xyz"), veErrParaTooLong);
    EXPECT_EQ(ed.Errors, (std::vector<uint16_t>{veErrParaTooLong, veErrParaTooLong}));
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(ed.InsertString("x\r\ny"), 0);
    EXPECT_EQ(Text(), "ax\r\nybc");
    EXPECT_EQ(ed.Caret(), (TParaPos{1, 2}));
}

// SetModified(false) marks the current point in the history. Undoing past that point makes the
// text count as modified again.
TEST_F(EditorCommandsTest, ClearingModifiedMarksTheHistory) {
    Load({"abc"});
    Type("x");
    EXPECT_TRUE(ed.GetModified());
    ed.SetModified(false);
    EXPECT_FALSE(ed.GetModified());
    ed.ProcessCommand(ccUndo, 0);  // undoing a saved change makes the text modified again
    EXPECT_TRUE(ed.GetModified());
}

// A real window with a second focusable widget lets the Tab key move the focus. Without WantTab
// the text is unchanged. With WantTab, a tab is inserted at the caret.
TEST_F(EditorCommandsTest, TheTabKeyComesToTheEditorOnlyWithWantTab) {
    QWidget window;
    TVeController controller(&window);
    auto* e = new TVeCustomEditor(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 200);
    window.show();
    e->Store().AppendPara("ab", 2, false);
    e->StoreReformatted();
    e->MoveCaretToPara(1, 2, false, false);
    e->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(e, &tab);  // moves the focus on
    EXPECT_EQ(e->Store().ParaText(1), "ab");
    e->WantTab = true;
    QApplication::sendEvent(e, &tab);
    EXPECT_EQ(e->Store().ParaText(1), "a\tb");
}
