// Two editors on one store, driven by a seeded random run of commands (typing, line ends,
// deletions, tabs, cuts and pastes, undo and redo, every caret move), with word wrap on and off,
// each tab mode, and a small and a large undo buffer. After each command both views stand inside
// the text; at the end, undoing everything and redoing everything gives back exactly the text of
// each end (the first text only when the large buffer kept all of the history).

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>

#include "engine/VeCmd.h"
#include "engine/editor/VeEdit.h"

namespace {

const uint16_t kCommands[] = {
    ccNewLine, ccBack, ccDel, ccDelBol, ccDelEol, ccDelLine, ccDelWord, ccTab, ccCut, ccCopy, ccPaste, ccIns,
    ccUndo, ccRedo, ccLeft, ccRight, ccUp, ccDown, ccHome, ccEnd, ccWordLeft, ccWordRight, ccPrevPage,
    ccNextPage, ccTopOfPage, ccBotOfPage, ccFirstPage, ccLastPage, ccScrollUp, ccScrollDown, ccPageLeft,
    ccPageRight, ccExtendLeft, ccExtendRight, ccExtendUp, ccExtendDown, ccExtendHome, ccExtendEnd,
    ccExtWordLeft, ccExtWordRight, ccExtendPgUp, ccExtendPgDn, ccExtTopOfPage, ccExtBotOfPage,
    ccExtFirstPage, ccExtLastPage};
const char kTyped[] = "abc <p>&;\t  xyz";

struct TRun {
    bool wrap;
    TTabType tabs;
    uint16_t undoSize;
};

std::string Text(const TVeCustomEditor& e) { return e.Store().Text(); }

void ExpectInside(const TVeCustomEditor& e, const char* who) {
    const TParaList& s = e.Store();
    for (TParaPos p : {e.Caret(), e.Anchor()}) {
        ASSERT_GE(p.Para, 1) << who;
        ASSERT_LE(p.Para, s.ParaCount()) << who;
        ASSERT_GE(p.Pos, 1) << who;
    }
    ASSERT_GE(e.TopLine(), 1) << who;
    ASSERT_LE(e.TopLine(), s.LineCount()) << who;
}

}  // namespace

TEST(TwoEditorRun, RandomCommandsOnOneStoreUndoAndRedoToTheExactText) {
    const TRun runs[] = {
        {false, ttReal, 64}, {false, ttFixed, 64}, {false, ttSmart, 64},
        {true, ttReal, 64},  {true, ttFixed, 64},  {true, ttSmart, 64},
        {false, ttReal, 65000}, {false, ttFixed, 65000}, {false, ttSmart, 65000},
        {true, ttReal, 65000},  {true, ttFixed, 65000},  {true, ttSmart, 65000},
    };
    unsigned seed = 1;
    for (const TRun& r : runs) {
        SCOPED_TRACE(testing::Message() << "wrap " << r.wrap << " tabs " << r.tabs << " undo " << r.undoSize << " seed " << seed);
        TVeCustomEditor a, b;
        a.SetUndoBufferSize(r.undoSize);
        a.SetWrapColumn(12);
        a.SetWordWrap(r.wrap);
        for (const char* p : {"<html>", "  <body>\tx", "", "text &amp; more text here", "</html>"})
            a.Store().AppendPara(p, static_cast<int32_t>(std::strlen(p)), false);
        a.Store().UndoBuffer().Clear();
        a.StoreReformatted();
        b.Attach(&a);
        ASSERT_EQ(&a.Store(), &b.Store());
        a.SetViewSize(4, 16);
        b.SetViewSize(7, 30);
        a.TabType = b.TabType = r.tabs;
        a.AutoIndent = true;
        const std::string first = Text(a);

        std::mt19937 rng(seed++);
        for (int step = 0; step < 1500; ++step) {
            TVeCustomEditor& e = rng() % 2 ? a : b;
            if (rng() % 3 == 0) {
                e.ProcessCommand(ccChar, kTyped[rng() % (sizeof kTyped - 1)]);
            } else {
                e.ProcessCommand(kCommands[rng() % std::size(kCommands)], 0);
            }
            ExpectInside(a, "first view");
            ExpectInside(b, "second view");
            if (testing::Test::HasFatalFailure()) return;
        }
        // steps undone by the run and not redone yet belong to the last text
        while (b.Store().UndoBuffer().CanRedo()) b.ProcessCommand(ccRedo, 0);
        const std::string last = Text(a);
        while (a.Store().UndoBuffer().CanUndo()) a.ProcessCommand(ccUndo, 0);
        ExpectInside(a, "first view");
        ExpectInside(b, "second view");
        if (r.undoSize > 60000) {
            EXPECT_EQ(Text(a), first);
        }
        while (b.Store().UndoBuffer().CanRedo()) b.ProcessCommand(ccRedo, 0);
        EXPECT_EQ(Text(b), last);
        ExpectInside(a, "first view");
        ExpectInside(b, "second view");
    }
}
