// The caret movement commands of the editor: words, pages, the top and bottom of the page, the
// first and last position, scrolling, and their extending forms, each from a known caret and top
// line to the caret, anchor and top line expected.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "engine/VeCmd.h"
#include "engine/editor/VeEdit.h"

// Lets gtest print TParaPos as "(para, pos)" in failure messages.
void PrintTo(const TParaPos& p, std::ostream* os) { *os << "(" << p.Para << ", " << p.Pos << ")"; }

namespace {

// Paragraphs and positions are 1-based, and a position one past the last character is the
// paragraph's end; for "one two  three" (14 characters) that end is 15.
struct TMoveCase {
    const char* name;
    bool wrap;             // word wrap at column 10
    TParaPos from;         // caret before (the anchor too)
    int32_t top;           // top line before
    uint16_t cmd;
    TParaPos caret, anchor;
    int32_t topAfter;
};

// Five rows of 40 columns; without wrap the twelve paragraphs are twelve lines.
std::unique_ptr<TVeCustomEditor> Editor(bool wrap) {
    auto ed = std::make_unique<TVeCustomEditor>();
    ed->SetWrapColumn(10);
    ed->SetWordWrap(wrap);
    const char* paras[] = {"one two  three", "four,five", "", "six", "line 5", "line 6",
                           "line 7", "line 8", "line 9", "line 10", "line 11", "line 12"};
    for (const char* p : paras) ed->Store().AppendPara(p, static_cast<int32_t>(std::strlen(p)), false);
    // A fresh store ends with one empty paragraph; deleting it leaves exactly the twelve appended.
    ed->Store().DeletePara(nullptr, ed->Store().ParaCount());  // the empty paragraph a fresh store ends with
    // The setup edits are cleared from undo, and lines are re-laid out after the direct store
    // changes, before the view size is set.
    ed->Store().UndoBuffer().Clear();
    ed->StoreReformatted();
    ed->SetViewSize(5, 40);
    return ed;
}

}  // namespace

TEST(CaretMoves, EachMoveFromAKnownPlace) {
    // clang-format off
    const TMoveCase cases[] = {
        {"word right over a word and its blank", false, {1, 1}, 1, ccWordRight, {1, 5}, {1, 5}, 1},
        {"word right over two blanks",           false, {1, 5}, 1, ccWordRight, {1, 10}, {1, 10}, 1},
        {"word right to the paragraph end",      false, {1, 10}, 1, ccWordRight, {1, 15}, {1, 15}, 1},
        {"word right at the end: next paragraph", false, {1, 15}, 1, ccWordRight, {2, 1}, {2, 1}, 1},
        {"word right stops after a comma",       false, {2, 1}, 1, ccWordRight, {2, 6}, {2, 6}, 1},
        {"word left over the comma and a word",  false, {2, 6}, 1, ccWordLeft, {2, 1}, {2, 1}, 1},
        {"word left at a start: previous end",   false, {2, 1}, 1, ccWordLeft, {1, 15}, {1, 15}, 1},
        {"word left over two blanks",            false, {1, 10}, 1, ccWordLeft, {1, 5}, {1, 5}, 1},
        {"word right extending",                 false, {1, 1}, 1, ccExtWordRight, {1, 5}, {1, 1}, 1},
        {"word left extending",                  false, {1, 10}, 1, ccExtWordLeft, {1, 5}, {1, 10}, 1},
        {"next page: a page less one row",       false, {1, 3}, 1, ccNextPage, {5, 3}, {5, 3}, 5},
        {"previous page",                        false, {9, 2}, 7, ccPrevPage, {5, 2}, {5, 2}, 3},
        {"next page extending",                  false, {1, 1}, 1, ccExtendPgDn, {5, 1}, {1, 1}, 5},
        {"previous page extending",              false, {9, 1}, 8, ccExtendPgUp, {5, 1}, {9, 1}, 4},
        {"next page near the end stops there",   false, {10, 1}, 8, ccNextPage, {12, 1}, {12, 1}, 8},
        {"previous page at the top",             false, {2, 4}, 1, ccPrevPage, {1, 4}, {1, 4}, 1},
        {"first position",                       false, {7, 3}, 5, ccFirstPage, {1, 1}, {1, 1}, 1},
        {"last position",                        false, {2, 2}, 1, ccLastPage, {12, 8}, {12, 8}, 8},
        {"first position extending",             false, {7, 3}, 5, ccExtFirstPage, {1, 1}, {7, 3}, 1},
        {"last position extending",              false, {2, 2}, 1, ccExtLastPage, {12, 8}, {2, 2}, 8},
        {"top of the page",                      false, {7, 2}, 5, ccTopOfPage, {5, 2}, {5, 2}, 5},
        {"top of the page extending",            false, {7, 2}, 5, ccExtTopOfPage, {5, 2}, {7, 2}, 5},
        {"top of the page, caret above it",      false, {2, 1}, 5, ccTopOfPage, {2, 1}, {2, 1}, 2},
        {"bottom of the page",                   false, {5, 2}, 5, ccBotOfPage, {9, 2}, {9, 2}, 5},
        {"bottom of the page extending",         false, {5, 2}, 5, ccExtBotOfPage, {9, 2}, {5, 2}, 5},
        {"bottom of the page, caret below it",   false, {12, 1}, 1, ccBotOfPage, {12, 1}, {12, 1}, 8},
        {"bottom of a short text's page",        false, {9, 1}, 8, ccBotOfPage, {12, 1}, {12, 1}, 8},
        {"scroll down keeps the caret",          false, {3, 1}, 1, ccScrollDown, {3, 1}, {3, 1}, 2},
        {"scroll up",                            false, {6, 1}, 4, ccScrollUp, {6, 1}, {6, 1}, 3},
        {"scroll up at the top",                 false, {1, 1}, 1, ccScrollUp, {1, 1}, {1, 1}, 1},
        {"scroll down at the end",               false, {12, 1}, 8, ccScrollDown, {12, 1}, {12, 1}, 8},
        // wrapped at 10: "one two  " / "three", "four,five", "", "six", "line 5" ...: 13 lines
        {"wrapped: word right crosses the row",  true, {1, 5}, 1, ccWordRight, {1, 10}, {1, 10}, 1},
        {"wrapped: next page counts rows",       true, {1, 2}, 1, ccNextPage, {4, 2}, {4, 2}, 5},
        {"wrapped: last position",               true, {1, 1}, 1, ccLastPage, {12, 8}, {12, 8}, 9},
        {"wrapped: bottom of the page",          true, {1, 1}, 1, ccBotOfPage, {4, 1}, {4, 1}, 1},
    };
    // clang-format on
    for (const TMoveCase& c : cases) {
        // Each case builds its own editor, so no caret, top line or selection carries over between
        // cases.
        auto ed = Editor(c.wrap);
        ed->MoveCaretToPara(c.from.Para, c.from.Pos, false, false);
        ed->SetTopLine(c.top);
        // Checks that the requested top line was accepted, so the expected values start from the
        // intended view.
        ASSERT_EQ(ed->TopLine(), c.top) << c.name;
        // ProcessCommand returns true for a command it handled.
        EXPECT_TRUE(ed->ProcessCommand(c.cmd, 0)) << c.name;
        EXPECT_EQ(ed->Caret(), c.caret) << c.name;
        EXPECT_EQ(ed->Anchor(), c.anchor) << c.name;
        EXPECT_EQ(ed->TopLine(), c.topAfter) << c.name;
    }
}
