/*
 * Tests the paragraph store TParaList and its single-paragraph node TParaNode. They cover
 * wrapping, line/paragraph conversion, tab columns, size limits, split/join/delete/insert edits,
 * bookmark adjustment, view notifications, undo/redo, node ownership and node memory layout. Fill
 * and Lines load the store and read it back as plain strings, so most checks compare whole texts.
 * TRecView records what the store reports to its views. TRandomEditor applies the same random
 * edits to the store and to a vector-of-strings model, and the random tests compare the two after
 * each step, or compare the text at both ends of a full undo and redo.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/VeEditP.h"

namespace {

using TLines = std::vector<std::string>;

// Fills a fresh store with exactly these paragraphs, with no history and unmodified.
void Fill(TParaList& s, const TLines& lines) {
    // Every line but the last is appended whole. The last one is typed into the store's trailing
    // empty paragraph at position 1, so the store ends with exactly lines.size() paragraphs and no
    // extra empty one. lines must not be empty, since back() is read.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(s.AppendPara(lines[i].data(), static_cast<int32_t>(lines[i].size()), false), 0);
    const std::string& last = lines.back();
    s.InsertText(nullptr, s.ParaCount(), static_cast<int32_t>(last.size()), last.data(), 1);
    // Clearing the history and the modified flag means a test's first UndoGroup undoes only the
    // test's own edit and leaves Modified() false again.
    s.UndoBuffer().Clear();
    s.SetModified(false);
}

TLines Lines(TParaList& s) {
    TLines out;
    // Paragraphs are numbered from 1 to ParaCount().
    for (int32_t p = 1; p <= s.ParaCount(); ++p) out.push_back(s.ParaText(p));
    return out;
}

std::vector<std::string> WrappedLines(const std::string& text, int wrap, int tab = 8) {
    // A lone node wrapped at the given column and tab size, so the wrap rules can be checked
    // without a store; its lines are numbered from 1.
    TParaNode n(text.data(), static_cast<int>(text.size()), tab, wrap);
    std::vector<std::string> out;
    for (int i = 1; i <= n.LineCount; ++i) out.emplace_back(n.GetLine(i));
    return out;
}

// Records each notification with the view passed as performer, and counts reformat calls, so a
// test can check which views heard of which change.
struct TRecView : TParaView {
    std::vector<TMarkChange> Changes;
    std::vector<TParaView*> Performers;
    int Reformatted = 0;
    void StoreChanged(TParaView* p, const TMarkChange& c) override {
        Performers.push_back(p);
        Changes.push_back(c);
    }
    void StoreReformatted() override { ++Reformatted; }
};

}  // namespace

TEST(ParaStoreTest, ANewStoreHoldsOneEmptyParagraph) {
    TParaList s(nullptr, false, 8192);
    EXPECT_EQ(s.ParaCount(), 1);
    EXPECT_EQ(s.LineCount(), 1);
    EXPECT_EQ(s.CharCount(), 0);
    EXPECT_EQ(s.ParaText(1), "");
    EXPECT_EQ(s.GetPara(0), nullptr);
    EXPECT_EQ(s.GetPara(2), nullptr);
    // loading two one-letter lines leaves the empty paragraph last
    s.AppendPara("a", 1, true);
    // The trailing blanks and tab of this text are dropped, as the expected "b" shows. The
    // expected CharCount of 6 for two characters of text, beside 5 for a single five-character
    // paragraph further on, fits two counted per break between the three paragraphs.
    s.AppendPara("b  \t", 4, true);
    EXPECT_EQ(s.ParaCount(), 3);
    EXPECT_EQ(Lines(s), (TLines{"a", "b", ""}));
    EXPECT_EQ(s.CharCount(), 6);
    EXPECT_TRUE(s.CheckConsistency());
}

TEST(ParaStoreTest, WrapTableBreaksAtBlanksHyphensTabsOrHard) {
    struct Row {
        const char* name;
        std::string text;
        int wrap;
        int tab;
        std::vector<std::string> lines;
    };
    // Each row gives text, wrap column, tab size and expected lines. For example "ab\tcdefgh" at
    // tab 4: "ab\t" fills 4 columns and "cdefgh" would reach column 10, past 9, so the break falls
    // after the tab.
    const Row rows[] = {
        {"break at a blank keeps the blank on the first line", "abcd efgh", 6, 8, {"abcd ", "efgh"}},
        {"no blank or hyphen cuts hard", "abcdefghij", 6, 8, {"abcdef", "ghij"}},
        {"a hyphen in the seventh place stays on the first line", "abcdef-gh", 6, 8, {"abcdef-", "gh"}},
        {"break just after an earlier hyphen", "abc-defghi", 6, 8, {"abc-", "defghi"}},
        {"blanks after a break are skipped", "abc    defg", 5, 8, {"abc    ", "defg"}},
        {"text that fits is one line", "abcdef", 6, 8, {"abcdef"}},
        {"a tab counts to its stop", "\tab cd", 10, 8, {"\tab ", "cd"}},
        {"a tab wider than the line still moves on", "\t\tx", 4, 8, {"\t\t", "x"}},
        {"a break at a tab", "ab\tcdefgh", 9, 4, {"ab\t", "cdefgh"}},
        {"no wrapping at 32767", std::string(100, 'x'), 32767, 8, {std::string(100, 'x')}},
        {"an empty text is one line", "", 6, 8, {""}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WrappedLines(r.text, r.wrap, r.tab), r.lines);
    }
}

TEST(ParaStoreTest, LinesAndParagraphsConvertBothWays) {
    TParaList s(nullptr, true, 8192);
    s.SetWrapColumn(6);
    // At column 6 the first paragraph wraps into "abcd ", "efgh ", "ijkl", "xy" is one line and
    // "mnop qrst" is two, making 6 lines.
    Fill(s, {"abcd efgh ijkl", "xy", "mnop qrst"});
    EXPECT_EQ(s.LineCount(), 6);
    EXPECT_EQ(s.ParaCount(), 3);
    int32_t pos;
    EXPECT_EQ(s.LineToPara(5, pos), 3);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(s.LineToPara(2, pos), 1);
    EXPECT_EQ(pos, 5);
    int32_t col;
    EXPECT_EQ(s.ParaPosToLine(1, 12, col), 3);
    EXPECT_EQ(col, 2);
    // Position 10 is one past the nine characters of "mnop qrst"; its last line "qrst" starts at
    // 6, so the column is 5.
    EXPECT_EQ(s.ParaPosToLine(3, 10, col), 6);  // after the end: the last line
    EXPECT_EQ(col, 5);
    EXPECT_EQ(s.LineText(3), "ijkl");
    EXPECT_EQ(s.LineText(7), "");
    EXPECT_EQ(s.FirstLineOfPara(3), 5);
    // with wrap off lines are paragraphs
    s.SetWordWrap(false);
    EXPECT_EQ(s.LineCount(), 3);
    EXPECT_EQ(s.LineToPara(2, pos), 2);
    EXPECT_EQ(pos, 0);
}

TEST(ParaStoreTest, TabGeometryMapsPositionsAndColumns) {
    TParaList s(nullptr, false, 8192);
    // Position 3 is the tab itself at column 3. The tab runs to column 8, so the 'c' at position 4
    // is at column 9, and positions 5 to 7 past the end take one column each, up to 12.
    EXPECT_EQ(s.PosToColumn("ab\tc", 3), 3);
    EXPECT_EQ(s.PosToColumn("ab\tc", 4), 9);
    EXPECT_EQ(s.PosToColumn("ab\tc", 7), 12);  // past the text one column each
    EXPECT_EQ(s.ColumnToPos("ab\tc", 5), 3);   // inside the tab: the tab's position
    EXPECT_EQ(s.ColumnToPos("ab\tc", 9), 4);
    EXPECT_EQ(s.ColumnToPos("ab\tc", 12), 7);
    EXPECT_EQ(s.ColumnToPos("abc", 7), 7);
    Fill(s, {"\tx"});
    // The tab fills 8 columns and 'x' the ninth.
    EXPECT_EQ(s.LineWidth(1), 9);
}

TEST(ParaStoreTest, InsertingPastTheEndPadsWithBlanksAndUndoRemovesThemToo) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"ab"});
    // Position 5 lies two past the end of "ab", so blanks fill positions 3 and 4 before the 'x'.
    ASSERT_EQ(s.InsertText(nullptr, 1, 1, "x", 5), 0);
    EXPECT_EQ(s.ParaText(1), "ab  x");
    EXPECT_EQ(s.CharCount(), 5);
    EXPECT_TRUE(s.Modified());
    int32_t para, pos;
    ASSERT_TRUE(s.UndoGroup(nullptr, para, pos));
    EXPECT_EQ(s.ParaText(1), "ab");
    EXPECT_FALSE(s.Modified());
    // The undo reports position 3, where the padding began, not the 5 that was asked for.
    EXPECT_EQ(pos, 3);
    ASSERT_TRUE(s.RedoGroup(nullptr, para, pos));
    EXPECT_EQ(s.ParaText(1), "ab  x");
}

TEST(ParaStoreTest, LimitsAreCheckedInOrderAndChangeNothing) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"abc", "def", ""});
    // the trailing empty paragraph does not count against ParaLimit
    s.SetParaLimit(3);
    EXPECT_EQ(s.CheckLimits(0, 1, 2), 0);
    EXPECT_EQ(s.InsertPara(nullptr, 1, 1, "x"), 0);
    EXPECT_EQ(s.InsertPara(nullptr, 1, 1, "y"), veErrTooManyParas);
    EXPECT_EQ(s.ParaCount(), 4);
    s.SetParaLimit(veMaxInt);
    // Two bytes of room cannot take three characters.
    s.SetByteLimit(s.CharCount() + 2);
    EXPECT_EQ(s.InsertText(nullptr, 1, 3, "123", 1), veErrTextTooLarge);
    s.SetByteLimit(veMaxInt);
    s.SetParaLengthLimit(4);
    // Paragraph 2 is now "abc" after the "x" went in above it. Two more characters make 5, over
    // the limit of 4; one more makes exactly 4 and passes.
    EXPECT_EQ(s.InsertText(nullptr, 2, 2, "12", 1), veErrParaTooLong);
    EXPECT_EQ(s.InsertText(nullptr, 2, 1, "1", 1), 0);
    // padding counts too: a paragraph never outgrows the limit
    EXPECT_EQ(s.InsertText(nullptr, 3, 1, "z", 5), veErrParaTooLong);
    // a join over the limit fails with 266
    const TLines before = Lines(s);
    // JoinParas moves position 4 to the end of "1abc" (see the join test), and "def" added there
    // gives 7 characters, over the limit of 4.
    EXPECT_EQ(s.JoinParas(nullptr, 2, 4), veErrJoinTooLong);
    EXPECT_EQ(Lines(s), before);
    EXPECT_TRUE(s.CheckConsistency());
}

TEST(ParaStoreTest, SplittingTrimsBlanksAndIndentsWithTabsAndBlanks) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"abc   def"});
    int32_t indent = 0;
    // Splitting at 7 cuts "abc   " from "def"; trimming drops the three blanks and indent 0 adds
    // nothing.
    ASSERT_EQ(s.SplitPara(nullptr, 1, true, indent, 8, 7), 0);
    EXPECT_EQ(Lines(s), (TLines{"abc", "def"}));
    indent = 10;
    // Indent 10 with tab size 8 becomes one tab and two blanks before "ef". The 3 returned in
    // indent is the number of characters put in front.
    ASSERT_EQ(s.SplitPara(nullptr, 2, true, indent, 8, 2), 0);
    EXPECT_EQ(Lines(s), (TLines{"abc", "d", "\t  ef"}));
    EXPECT_EQ(indent, 3);
    indent = 3;
    // A split at position 1 only inserts an empty paragraph above, so no indent is added and 0
    // comes back.
    ASSERT_EQ(s.SplitPara(nullptr, 1, false, indent, 0, 1), 0);  // at position 1: an empty paragraph before
    EXPECT_EQ(Lines(s), (TLines{"", "abc", "d", "\t  ef"}));
    EXPECT_EQ(indent, 0);
    int32_t para, pos;
    s.UndoGroup(nullptr, para, pos);
    s.UndoGroup(nullptr, para, pos);
    EXPECT_EQ(Lines(s), (TLines{"abc", "def"}));
    EXPECT_EQ(para, 2);  // the caret goes back to the split point of the undone split
    EXPECT_EQ(pos, 2);
    s.UndoGroup(nullptr, para, pos);
    EXPECT_EQ(Lines(s), (TLines{"abc   def"}));
    EXPECT_TRUE(s.CheckConsistency());
}

TEST(ParaStoreTest, JoiningAppendsTheNextParagraphAtThePosition) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"ab", "cd", "", "ef"});
    // Position 5 is past the end of "ab", so two blanks pad it before "cd" is appended.
    ASSERT_EQ(s.JoinParas(nullptr, 1, 5), 0);
    EXPECT_EQ(Lines(s), (TLines{"ab  cd", "", "ef"}));
    ASSERT_EQ(s.JoinParas(nullptr, 2, 1), 0);  // an empty paragraph just goes
    EXPECT_EQ(Lines(s), (TLines{"ab  cd", "ef"}));
    ASSERT_EQ(s.JoinParas(nullptr, 1, 1), 0);  // never inside the text: at its end
    EXPECT_EQ(Lines(s), (TLines{"ab  cdef"}));
    EXPECT_EQ(s.JoinParas(nullptr, 1, 1), 0);  // no next paragraph: nothing
    int32_t para, pos;
    while (s.UndoGroup(nullptr, para, pos)) {}
    EXPECT_EQ(Lines(s), (TLines{"ab", "cd", "", "ef"}));
}

TEST(ParaStoreTest, DeleteRangeRemovesWholeParagraphsOrJoinsTheEnds) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"p1", "p2", "p3", "p4", "p5", "p6"});
    // Both ends at position 1 remove paragraphs 2 to 4 whole.
    ASSERT_EQ(s.DeleteRange(nullptr, 2, 1, 5, 1), 0);
    EXPECT_EQ(Lines(s), (TLines{"p1", "p5", "p6"}));
    // Otherwise the head of paragraph 1 before position 2 ("p") joins the tail of paragraph 3 from
    // position 2 ("6"), and everything between goes.
    ASSERT_EQ(s.DeleteRange(nullptr, 1, 2, 3, 2), 0);
    EXPECT_EQ(Lines(s), (TLines{"p6"}));
    int32_t para, pos;
    s.UndoGroup(nullptr, para, pos);
    EXPECT_EQ(Lines(s), (TLines{"p1", "p5", "p6"}));
    s.UndoGroup(nullptr, para, pos);
    EXPECT_EQ(Lines(s), (TLines{"p1", "p2", "p3", "p4", "p5", "p6"}));
    EXPECT_TRUE(s.CheckConsistency());
}

TEST(ParaStoreTest, MultiLineInsertionSplitsAtLineEndsAsOneUndoStep) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"abXYcd"});
    int32_t para = 1, pos = 3;
    // "\r\n" and "\n" each end a line. The text before the first break joins "ab", the empty line
    // and "22" become paragraphs of their own, and "3" is put in front of the "XYcd" that followed
    // the insertion point.
    ASSERT_EQ(s.InsertMultiLine(nullptr, para, "1\r\n\r\n22\n3", pos), 0);
    EXPECT_EQ(Lines(s), (TLines{"ab1", "", "22", "3XYcd"}));
    // The caret comes back just after the inserted text: paragraph 4, position 2, after "3".
    EXPECT_EQ(para, 4);
    EXPECT_EQ(pos, 2);
    para = 1;
    pos = 1;
    // Text that ends in a line break inserted at position 1 becomes a whole paragraph above.
    ASSERT_EQ(s.InsertMultiLine(nullptr, para, "top\n", pos), 0);
    EXPECT_EQ(Lines(s), (TLines{"top", "ab1", "", "22", "3XYcd"}));
    int32_t p2, q2;
    s.UndoGroup(nullptr, p2, q2);
    s.UndoGroup(nullptr, p2, q2);
    EXPECT_EQ(Lines(s), (TLines{"abXYcd"}));
    // Two undos restore the text, and no undo record is left, so each multi-line insertion was a
    // single undo step.
    EXPECT_FALSE(s.UndoBuffer().CanUndo());
}

// Mend: a split inside a multi-line insertion is checked against ParaLimit before anything
// changes, so a refused paste leaves no half of itself behind.
TEST(ParaStoreTest, RegressionAMultiLineInsertionOverTheParagraphLimitChangesNothing) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"abc", "def"});
    s.SetParaLimit(3);
    int32_t para = 1, pos = 2;
    // Three line breaks would raise two paragraphs to five, over the limit of 3.
    EXPECT_EQ(s.InsertMultiLine(nullptr, para, "1\n2\n3\n", pos), veErrTooManyParas);
    EXPECT_EQ(Lines(s), (TLines{"abc", "def"}));
    s.SetParaLimit(veMaxInt);
    s.SetParaLengthLimit(5);
    para = 1;
    pos = 2;
    // The last piece "22222" gets the "bc" after the insertion point, making 7 characters, over
    // the limit of 5.
    EXPECT_EQ(s.InsertMultiLine(nullptr, para, "1\n22222", pos), veErrParaTooLong);
    EXPECT_EQ(Lines(s), (TLines{"abc", "def"}));
    EXPECT_FALSE(s.UndoBuffer().CanUndo());
}

TEST(ParaStoreTest, BookmarkMovesFollowTheTable) {
    struct Row {
        const char* name;
        TMarkChange change;
        int32_t para, pos;          // the mark before
        bool kept;
        int32_t newPara, newPos;    // the mark after (bookmark rule)
        int32_t caretPara, caretPos;  // the mark after (caret rule)
    };
    using C = TMarkChange;
    // Numbers from the rows: deleting 4 characters at 3 moves a mark at 9 to 5 and one at 7 to 3.
    // A split at 4 with 2 sends a mark at 6 to 6−4+1+2 = 5 in the next paragraph. Inserting 5 at 3
    // moves a mark at 3 to 8. A join at 6 moves position 2 of the next paragraph to 6+2−1 = 7.
    const Row rows[] = {
        {"deleted paragraph unsets its mark", {C::ParaDeleted, 3, 1, 0}, 3, 4, false, 0, 0, 3, 1},
        {"a mark after a deleted paragraph moves up", {C::ParaDeleted, 3, 1, 0}, 5, 4, true, 4, 4, 4, 4},
        {"a mark before a deleted paragraph stays", {C::ParaDeleted, 3, 1, 0}, 2, 4, true, 2, 4, 2, 4},
        {"text deleted before the mark moves it back", {C::TextDeleted, 2, 3, 4}, 2, 9, true, 2, 5, 2, 5},
        {"a mark just after deleted text moves back", {C::TextDeleted, 2, 3, 4}, 2, 7, true, 2, 3, 2, 3},
        {"a mark inside deleted text is unset", {C::TextDeleted, 2, 3, 4}, 2, 5, false, 0, 0, 2, 3},
        {"a mark before deleted text stays", {C::TextDeleted, 2, 3, 4}, 2, 2, true, 2, 2, 2, 2},
        {"a split moves marks after the split point down", {C::ParaSplit, 2, 4, 2}, 2, 6, true, 3, 5, 3, 5},
        {"a split moves later paragraphs down", {C::ParaSplit, 2, 4, 2}, 7, 1, true, 8, 1, 8, 1},
        {"a mark before the split point stays", {C::ParaSplit, 2, 4, 2}, 2, 3, true, 2, 3, 2, 3},
        {"insertion at the mark pushes it on", {C::TextInserted, 1, 3, 5}, 1, 3, true, 1, 8, 1, 8},
        {"insertion after the mark leaves it", {C::TextInserted, 1, 3, 5}, 1, 2, true, 1, 2, 1, 2},
        {"a join moves the next paragraph's marks up", {C::ParasJoined, 4, 6, 0}, 5, 2, true, 4, 7, 4, 7},
        {"a join moves further marks up", {C::ParasJoined, 4, 6, 0}, 9, 2, true, 8, 2, 8, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t p = r.para, q = r.pos;
        // The return value tells whether the mark survives. Under the bookmark rule a mark on a
        // deleted paragraph or inside deleted text is lost; under the caret rule every row keeps
        // it and moves it to the change point.
        EXPECT_EQ(AdjustMarkPos(p, q, r.change, false), r.kept);
        if (r.kept) {
            EXPECT_EQ(p, r.newPara);
            EXPECT_EQ(q, r.newPos);
        }
        p = r.para;
        q = r.pos;
        EXPECT_TRUE(AdjustMarkPos(p, q, r.change, true));
        EXPECT_EQ(p, r.caretPara);
        EXPECT_EQ(q, r.caretPos);
    }
}

// Mend: a replacement that shortens the text deletes its surplus after the new text, so a
// bookmark after the replaced text keeps its place on the same character.
TEST(ParaStoreTest, RegressionReplaceKeepsBookmarksAfterTheTextOnTheirCharacter) {
    TParaList s(nullptr, false, 8192);
    Fill(s, {"one three five"});
    s.SetBookmark(0, 1, 11);  // on 'f' of "five"
    s.SetBookmark(1, 1, 6);   // inside "three"
    s.SetBookmark(2, 1, 5);   // on 't'
    // This replaces the 5 characters of "three" at position 5 with "two".
    ASSERT_EQ(s.ReplaceText(nullptr, 1, 3, "two", 5, 5), 0);
    EXPECT_EQ(s.ParaText(1), "one two five");
    // The bookmark that sat on 'f' at 11 has moved back by two, to 9, and still lands on 'f'.
    EXPECT_EQ(s.ParaText(1)[static_cast<size_t>(s.Bookmarks[0].Pos - 1)], 'f');
    // Position 6 lies within the part written over by "two", so it keeps its number.
    EXPECT_EQ(s.Bookmarks[1].Pos, 6);
    EXPECT_EQ(s.Bookmarks[2].Pos, 5);
    // The reverse case, where the new text is longer, must also keep the bookmark on 'f'.
    ASSERT_EQ(s.ReplaceText(nullptr, 1, 5, "three", 3, 5), 0);
    EXPECT_EQ(s.ParaText(1)[static_cast<size_t>(s.Bookmarks[0].Pos - 1)], 'f');
}

TEST(ParaStoreTest, BookmarksAreKeptByEditsAndSetByLine) {
    TParaList s(nullptr, true, 8192);
    s.SetWrapColumn(6);
    Fill(s, {"aa", "abcd efgh", "cc"});
    s.SetBookmarkAtLine(3, 3, 2);  // second wrapped line of paragraph 2, column 2
    EXPECT_EQ(s.Bookmarks[3].Para, 2);
    EXPECT_EQ(s.Bookmarks[3].Pos, 7);
    s.SetBookmark(10, 1, 1);  // ignored
    s.SetBookmark(4, 1, 2);
    s.DeletePara(nullptr, 1);
    EXPECT_EQ(s.Bookmarks[3].Para, 1);
    EXPECT_EQ(s.Bookmarks[4].Para, 0);  // on the deleted paragraph: unset
    EXPECT_EQ(s.Bookmarks[4].Pos, 0);
    // Two characters inserted at position 1 of the paragraph holding bookmark 3 push it from 7 to
    // 9.
    s.InsertText(nullptr, 1, 2, "xx", 1);
    EXPECT_EQ(s.Bookmarks[3].Pos, 9);
}

TEST(ParaStoreTest, EveryViewHearsOfEveryChangeWithThePerformer) {
    TRecView a, b;
    TParaList s(&a, false, 8192);
    s.AddView(&b);
    EXPECT_EQ(s.Editor(), &a);
    // The change is made through b while a is the editor view; both views are notified and a
    // records b as the performer.
    s.InsertText(&b, 1, 3, "abc", 1);
    ASSERT_EQ(a.Changes.size(), 1u);
    EXPECT_EQ(b.Changes.size(), 1u);
    EXPECT_EQ(a.Performers[0], &b);
    EXPECT_EQ(a.Changes[0].Kind, TMarkChange::TextInserted);
    int32_t indent = 0;
    s.SplitPara(&a, 1, true, indent, 8, 2);  // one adjustment for the whole split
    ASSERT_EQ(a.Changes.size(), 2u);
    EXPECT_EQ(a.Changes[1].Kind, TMarkChange::ParaSplit);
    s.SetWordWrap(true);
    EXPECT_EQ(a.Reformatted, 1);
    EXPECT_EQ(b.Reformatted, 1);
    // RemoveView returns true only once no view remains; removing the editor view hands that role
    // to b.
    EXPECT_FALSE(s.RemoveView(&a));
    EXPECT_EQ(s.Editor(), &b);
    EXPECT_TRUE(s.RemoveView(&b));
}

TEST(ParaStoreTest, ChangedLinesCoverTheEditAndReachTheEndWhenLinesAreAdded) {
    TParaList s(nullptr, true, 8192);
    s.SetWrapColumn(6);
    Fill(s, {"aaa", "abcd efgh ijkl", "zz"});
    s.InsertText(nullptr, 2, 1, "X", 12);  // inside the third wrapped line of paragraph 2
    EXPECT_EQ(s.ChangedFrom(), 4);
    EXPECT_EQ(s.ChangedTo(), 4);
    // Six characters at the front make the paragraph wrap to more lines. The lines below shift, so
    // the changed range runs to veMaxInt.
    s.InsertText(nullptr, 2, 6, "123456", 1);  // more lines
    EXPECT_EQ(s.ChangedTo(), veMaxInt);
    EXPECT_LE(s.ChangedFrom(), 2);
}

namespace {

// A model of the store's text and a random editor of both, checking after each step.
struct TRandomEditor {
    std::mt19937 rng;
    TParaList& s;
    // The model: one string per paragraph, in store order, started from the store's own text.
    TLines m;
    explicit TRandomEditor(TParaList& store, unsigned seed) : rng(seed), s(store), m(Lines(store)) {}

    // A uniform integer from lo to hi inclusive.
    int R(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    std::string Word(int n) {
        // Blank, hyphen and tab are mixed in because those are where wrapping may break.
        static const char chars[] = "ab -\tcd";
        std::string w;
        for (int i = 0; i < n; ++i) w.push_back(chars[R(0, 6)]);
        return w;
    }
    // Inserts at 1-based position pos1, padding with blanks first when pos1 lies past the end, as
    // the store's InsertText does. pos1 must be at least 1.
    static void InsertAt(std::string& t, size_t pos1, const std::string& x) {
        if (pos1 - 1 > t.size()) t.append(pos1 - 1 - t.size(), ' ');
        t.insert(pos1 - 1, x);
    }
    // Mirrors SplitPara. A position past the end is taken as the end. At position 1 an empty
    // paragraph goes above with no indent. Otherwise the tail moves to a new paragraph after the
    // given indent text, and with trim the head loses its trailing blanks and tabs.
    void ModelSplit(int p, size_t pos, bool trim, const std::string& ind) {
        std::string& t = m[static_cast<size_t>(p - 1)];
        pos = std::min(pos, t.size() + 1);
        if (pos == 1) {
            m.insert(m.begin() + p - 1, "");
            return;
        }
        std::string tail = t.substr(pos - 1);
        t.resize(pos - 1);
        if (trim)
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
        m.insert(m.begin() + p, ind + tail);
    }

    // Picks a paragraph and one of ten edit kinds (typing twice as likely), applies it to the
    // store, asserts success, then mirrors it in the model. An ASSERT here only leaves Step, so
    // callers must check HasFatalFailure.
    void Step() {
        const int paras = static_cast<int>(m.size());
        const int p = R(1, paras);
        std::string& t = m[static_cast<size_t>(p - 1)];
        const int len = static_cast<int>(t.size());
        switch (R(0, 9)) {
        case 0: case 1: {  // typing, often right after the last place
            std::string w = Word(R(1, 4));
            // Up to len+3, so typing past the end, and the padding it brings, happens often.
            int pos = R(1, len + 3);
            ASSERT_EQ(s.InsertText(nullptr, p, static_cast<int32_t>(w.size()), w.data(), pos), 0);
            InsertAt(t, static_cast<size_t>(pos), w);
            break;
        }
        case 2: {
            int pos = R(1, len + 2), n = R(0, 6);
            ASSERT_EQ(s.DeleteText(nullptr, p, n, pos), 0);
            // A start past the end changes nothing in the store, so the model is left alone; erase
            // cuts the count off at the string's end.
            if (pos <= len) t.erase(static_cast<size_t>(pos - 1), static_cast<size_t>(n));
            break;
        }
        case 3: {
            if (len == 0) break;
            int pos = R(1, len), oldN = R(0, len - pos + 1);
            std::string w = Word(R(0, 4));
            ASSERT_EQ(s.ReplaceText(nullptr, p, static_cast<int32_t>(w.size()), w.data(), oldN, pos), 0);
            t.replace(static_cast<size_t>(pos - 1), static_cast<size_t>(oldN), w);
            break;
        }
        case 4: {
            int pos = R(1, len + 2), indent = R(0, 10), tab = R(0, 1) ? 8 : 0;
            bool trim = R(0, 1);
            int32_t ind = indent;
            ASSERT_EQ(s.SplitPara(nullptr, p, trim, ind, tab, pos), 0);
            std::string indText;
            // No indent when the split lands at position 1, after clamping to len+1. With tab 8,
            // indent 10 gives one tab and two blanks; with tab 0, only blanks.
            if (std::min(pos, len + 1) > 1 && indent > 0)
                indText = tab ? std::string(static_cast<size_t>(indent / tab), '\t') + std::string(static_cast<size_t>(indent % tab), ' ')
                              : std::string(static_cast<size_t>(indent), ' ');
            ModelSplit(p, static_cast<size_t>(pos), trim, indText);
            break;
        }
        case 5: {
            if (p == paras) break;
            // The join point is never inside the text. Position 1 happens only for an empty
            // paragraph, which is then simply removed.
            int pos = std::max(R(1, len + 3), len + 1);
            ASSERT_EQ(s.JoinParas(nullptr, p, pos), 0);
            if (pos == 1) {
                m.erase(m.begin() + p - 1);
            } else {
                std::string next = m[static_cast<size_t>(p)];
                InsertAt(t, static_cast<size_t>(pos), next);
                m.erase(m.begin() + p);
            }
            break;
        }
        case 6: {
            std::string w = Word(R(0, 8));
            ASSERT_EQ(s.InsertPara(nullptr, p, static_cast<int32_t>(w.size()), w.data()), 0);
            m.insert(m.begin() + p - 1, w);
            break;
        }
        case 7: {
            if (paras == 1) break;
            ASSERT_EQ(s.DeletePara(nullptr, p), 0);
            m.erase(m.begin() + p - 1);
            break;
        }
        case 8: {
            if (p == paras) break;
            // The range ends at most three paragraphs further on.
            int p2 = R(p + 1, std::min(paras, p + 3));
            int pos1 = R(0, 1) ? 1 : R(1, len + 2);
            int len2 = static_cast<int>(m[static_cast<size_t>(p2 - 1)].size());
            int pos2 = pos1 == 1 && R(0, 1) ? 1 : R(1, len2 + 2);
            ASSERT_EQ(s.DeleteRange(nullptr, p, pos1, p2, pos2), 0);
            // As in the store, both ends at position 1 remove whole paragraphs; otherwise the head
            // of p and the tail of p2 join.
            if (pos1 == 1 && pos2 == 1) {
                m.erase(m.begin() + p - 1, m.begin() + p2 - 1);
            } else {
                std::string head = t.substr(0, std::min<size_t>(static_cast<size_t>(pos1 - 1), t.size()));
                const std::string& t2 = m[static_cast<size_t>(p2 - 1)];
                std::string tail = t2.substr(std::min<size_t>(static_cast<size_t>(pos2 - 1), t2.size()));
                m[static_cast<size_t>(p - 1)] = head + tail;
                m.erase(m.begin() + p, m.begin() + p2);
            }
            break;
        }
        case 9: {
            std::string text;
            for (int i = R(1, 3); i > 0; --i) text += Word(R(0, 4)) + (R(0, 1) ? "\r\n" : "\n");
            text += Word(R(0, 3));
            const int startPos = R(1, len + 2);
            int32_t para = p, pos = startPos;
            ASSERT_EQ(s.InsertMultiLine(nullptr, para, text, pos), 0);
            int cp = p;
            size_t cpos = static_cast<size_t>(startPos);
            // Walks the text line by line. A full line inserted at position 1 becomes a paragraph
            // of its own. Otherwise the line is typed in and the paragraph is split after it with
            // trimming and no indent. The final paragraph and position must equal what the store
            // returned.
            for (size_t at = 0; at < text.size();) {
                size_t lf = text.find('\n', at);
                const bool le = lf != std::string::npos;
                size_t end = le ? lf + 1 : text.size();
                std::string c = text.substr(at, end - at);
                while (!c.empty() && (c.back() == '\r' || c.back() == '\n')) c.pop_back();
                at = end;
                if (le && cpos == 1) {
                    m.insert(m.begin() + cp - 1, c);
                } else {
                    InsertAt(m[static_cast<size_t>(cp - 1)], cpos, c);
                    cpos += c.size();
                    if (le) ModelSplit(cp, cpos, true, "");
                }
                if (le) {
                    ++cp;
                    cpos = 1;
                }
            }
            EXPECT_EQ(para, cp);
            EXPECT_EQ(static_cast<size_t>(pos), cpos);
            break;
        }
        }
    }
};

}  // namespace

TEST(ParaStoreTest, RandomEditsKeepTheIncrementalWrapEqualToAFullWrap) {
    // Six seeds, each with a random wrap column from 3 to 14 and a tab size from 1 to 8. After
    // every step the wrap must be consistent and the text must match the model.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        TParaList s(nullptr, true, 8192);
        TRandomEditor ed(s, seed);
        s.SetWrapColumn(ed.R(3, 14));
        s.SetTabSize(static_cast<uint8_t>(ed.R(1, 8)));
        for (int i = 0; i < 250; ++i) {
            ed.Step();
            // Step's own ASSERT failures end only Step, so the test stops here.
            if (::testing::Test::HasFatalFailure()) return;
            std::string why;
            ASSERT_TRUE(s.CheckConsistency(&why)) << why << " after step " << i;
            ASSERT_EQ(Lines(s), ed.m) << "after step " << i;
        }
    }
}

TEST(ParaStoreTest, RandomEditsUndoneAllAndRedoneAllGiveTheExactTextAtEachEnd) {
    // LiveCount is compared at the end to show that every node created in the loop was freed.
    const int64_t liveBefore = TParaNode::LiveCount;
    for (unsigned seed = 11; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        // Even seeds wrap, odd seeds do not; 65535 gives room for all 120 steps to be undone.
        TParaList s(nullptr, seed % 2 == 0, 65535);
        s.SetWrapColumn(7);
        Fill(s, {"first line", "second\tline", "", "fourth - line"});
        TRandomEditor ed(s, seed);
        const std::string start = s.Text();
        for (int i = 0; i < 120; ++i) {
            ed.Step();
            if (::testing::Test::HasFatalFailure()) return;
        }
        const std::string end = s.Text();
        int32_t para, pos;
        int steps = 0;
        while (s.UndoGroup(nullptr, para, pos)) {
            ++steps;
            std::string why;
            ASSERT_TRUE(s.CheckConsistency(&why)) << why;
        }
        EXPECT_EQ(s.Text(), start);
        EXPECT_FALSE(s.Modified());
        int redone = 0;
        while (s.RedoGroup(nullptr, para, pos)) ++redone;
        EXPECT_EQ(redone, steps);
        EXPECT_EQ(s.Text(), end);
        EXPECT_TRUE(s.Modified());
        EXPECT_TRUE(s.CheckConsistency());
        // half back, then a new change: the undone records are dropped with their paragraphs
        for (int i = 0; i < steps / 2; ++i) s.UndoGroup(nullptr, para, pos);
        s.InsertText(nullptr, 1, 1, "z", 1);
        EXPECT_FALSE(s.UndoBuffer().CanRedo());
    }
    EXPECT_EQ(TParaNode::LiveCount, liveBefore);  // every node had one owner and was freed once
}

// Each node has exactly one owner: a paragraph that only an undone record holds is freed when a
// new change discards that record, and one held by a dropped deletion record goes with it.
TEST(ParaStoreTest, ParagraphsHeldOnlyByUndoRecordsNeitherLeakNorDangle) {
    const int64_t liveBefore = TParaNode::LiveCount;
    {
        TParaList s(nullptr, false, 8192);
        Fill(s, {"a", "b", "c"});
        const int64_t inStore = TParaNode::LiveCount;
        // The inserted node stays alive after undo because the undone record holds it for redo.
        s.InsertPara(nullptr, 1, 1, "x");
        int32_t para, pos;
        s.UndoGroup(nullptr, para, pos);
        EXPECT_EQ(TParaNode::LiveCount, inStore + 1);  // the undone paragraph waits for redo
        s.InsertText(nullptr, 1, 1, "y", 1);
        EXPECT_EQ(TParaNode::LiveCount, inStore);  // redo impossible: freed
        s.DeletePara(nullptr, 2);
        EXPECT_EQ(TParaNode::LiveCount, inStore);  // kept by its record
        s.UndoBuffer().Clear();
        EXPECT_EQ(TParaNode::LiveCount, inStore - 1);
        // With an undo buffer of size 0 nothing is recorded, so the deleted node is freed at once.
        s.SetUndoBufferSize(0);
        s.DeletePara(nullptr, 1);  // no history: freed at once
        EXPECT_EQ(TParaNode::LiveCount, inStore - 2);
        EXPECT_EQ(Lines(s), (TLines{"c"}));
    }
    EXPECT_EQ(TParaNode::LiveCount, liveBefore);
}

TEST(ParaStoreTest, ARewrapOfALongTextIsAnnouncedToTheBusyHookAndAShortOneIsNot) {
    // Static, because the hook is a plain function pointer and the lambda can capture nothing.
    static std::vector<bool> calls;
    calls.clear();
    void (*const saved)(bool) = TParaList::BusyHook;
    TParaList::BusyHook = [](bool busy) { calls.push_back(busy); };
    TParaList s(nullptr, false, 8192);
    s.AppendPara(std::string(100, 'x').c_str(), 100, true);
    // Rewrapping one short paragraph does not call the hook.
    s.SetWordWrap(true);
    EXPECT_TRUE(calls.empty());
    const std::string line(200, 'y');
    // Sixty 200-character paragraphs are enough for the rewrap to be announced: true before it
    // starts, false after it ends.
    for (int i = 0; i < 60; ++i) s.AppendPara(line.c_str(), static_cast<int>(line.size()), true);
    s.SetWordWrap(false);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // The hook is global, so it is put back for later tests.
    TParaList::BusyHook = saved;
}

// Files of short lines: a paragraph costs little more than its text. Nodes are small and come
// from shared blocks (one after another in memory, a freed one used again); a text of a few
// characters lives in its node, a longer one takes a buffer of its length rounded up to 8 bytes.
TEST(ParaStoreTest, ParagraphsOfShortLinesComeFromSharedBlocks) {
    EXPECT_LE(sizeof(TParaNode), 32u);
    TParaList s(nullptr, false, 0);
    const std::string line = "abcdef";
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(s.AppendPara(line.data(), 6, false), 0);
    int adjacent = 0;
    for (TParaNode* n = s.Head(); n && n->Next; n = n->Next) {
        const auto a = reinterpret_cast<uintptr_t>(n), b = reinterpret_cast<uintptr_t>(n->Next);
        // Neighbours exactly one node size apart in memory show nodes taken in order from a shared
        // block.
        if ((a > b ? a - b : b - a) == sizeof(TParaNode)) ++adjacent;
        EXPECT_EQ(n->BufSize, 0);
    }
    // More than 1500 of the 1999 pairs must be adjacent.
    EXPECT_GT(adjacent, 1500);
    // the text's room as it grows and wraps: in the node up to 9 characters, then a buffer
    const struct {
        const char* Text;
        bool Wrap;
        int BufSize, Lines;
    } rooms[] = {
        {"123456789", false, 0, 1},       {"1234567890", false, 16, 1},
        {"12345678901234", false, 16, 1}, {"123456789012345", false, 16, 1},
        {"1234567890123456", false, 24, 1}, {"abc def gh", true, 16, 3},
        {"ab cd ef", true, 16, 2},        // wrapped lines need a buffer for their starts
    };
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.Text);
        TParaList w(nullptr, r.Wrap, 0);
        w.SetWrapColumn(5);
        ASSERT_EQ(w.AppendPara(r.Text, static_cast<int32_t>(std::strlen(r.Text)), false), 0);
        EXPECT_EQ(w.GetPara(1)->BufSize, r.BufSize);
        EXPECT_EQ(w.GetPara(1)->LineCount, r.Lines);
        EXPECT_EQ(w.ParaText(1), r.Text);
        // grows past the node, then is cut back: the text and its wrap stay whole
        ASSERT_EQ(w.InsertText(nullptr, 1, 12, " plus more text", 3), 0);
        ASSERT_EQ(w.DeleteText(nullptr, 1, 12, 3), 0);
        EXPECT_EQ(w.ParaText(1), r.Text);
        std::string why;
        EXPECT_TRUE(w.CheckConsistency(&why)) << why;
    }
    // a freed node's room serves the next one
    TParaNode* second = s.GetPara(2);
    // Deleting paragraph 2 frees its node, and the next insertion takes the same address.
    ASSERT_EQ(s.DeletePara(nullptr, 2), 0);
    ASSERT_EQ(s.InsertPara(nullptr, 2, 3, "xyz"), 0);
    EXPECT_EQ(s.GetPara(2), second);
    EXPECT_EQ(s.ParaText(2), "xyz");
    EXPECT_TRUE(s.CheckConsistency());
}
