/*
 * Tests the editor widget TVeCustomEditor and its view core TVeEditView through Qt events. They
 * cover views sharing one store, Clear, scroll-bar scaling for very long texts, the posted status
 * message, the draw-line hook, mouse selection, error reporting, finding a controller and key
 * handling through controller tables. The fixture makes shown editors bound to a shared
 * TVeController, and Load fills a store directly and then tells the view to reformat. Several
 * tests measure pixels in lines and characters, so they rely on the editor being exposed before
 * painting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "engine/VeBase.h"
#include "engine/VeExcpt.h"
#include "engine/editor/VeEdit.h"

namespace {

struct EditorControlTest : ::testing::Test {
    TVeController controller;
    // Waits until the window is exposed, so geometry and painting are real when the test runs.
    std::unique_ptr<TVeCustomEditor> NewEditor(int w = 400, int h = 300) {
        auto e = std::make_unique<TVeCustomEditor>();
        e->SetController(&controller);
        e->resize(w, h);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
        return e;
    }
    static void Load(TVeCustomEditor& e, const std::vector<std::string>& lines) {
        // Loaded lines come after the store's first paragraph, and its trailing empty paragraph
        // stays last, so six lines make seven paragraphs.
        for (const auto& l : lines) e.Store().AppendPara(l.data(), static_cast<int32_t>(l.size()), true);
        e.Store().UndoBuffer().Clear();
        // The history is cleared so the loaded text is not undoable, and the view is told to
        // reformat so it recomputes its lines from the loaded text.
        e.StoreReformatted();
    }
    static void Mouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
        // The changing button is Left for press and release and none for a move; buttons gives the
        // buttons held during the event.
        QMouseEvent ev(t, QPointF(p), w->mapToGlobal(QPointF(p)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       buttons, mods);
        QApplication::sendEvent(w, &ev);
    }
};

}  // namespace

TEST_F(EditorControlTest, AnEditInOneViewMovesTheOtherViewsCaretSelectionAndTopLine) {
    auto a = NewEditor(), b = NewEditor(400, 60);
    Load(*a, {"hello world", "second", "third", "fourth", "fifth", "sixth"});
    b->Attach(a.get());
    EXPECT_EQ(&a->Store(), &b->Store());
    EXPECT_EQ(a->Store().Views().size(), 2u);
    // Positions 7 to 9 cover "wo" in "hello world".
    b->SelectParaRange(TParaPos{1, 7}, TParaPos{1, 9}, false);  // "wo"
    a->MoveCaretToPara(1, 1, false, false);
    // One character typed at the start shifts b's selection from 7 and 9 to 8 and 10.
    a->ProcessCommand(ccChar, 'X');
    EXPECT_EQ(a->Store().ParaText(1), "Xhello world");
    EXPECT_EQ(a->Caret(), (TParaPos{1, 2}));       // placed by the command
    EXPECT_EQ(b->Anchor(), (TParaPos{1, 8}));
    EXPECT_EQ(b->Caret(), (TParaPos{1, 10}));
    // a position inside deleted text goes to the deletion point
    a->SelectParaRange(TParaPos{1, 6}, TParaPos{1, 12}, false);
    a->ProcessCommand(ccDel, 0);
    EXPECT_EQ(a->Store().ParaText(1), "Xhelld");
    EXPECT_EQ(b->Anchor(), (TParaPos{1, 6}));
    EXPECT_EQ(b->Caret(), (TParaPos{1, 6}));
    // the top line follows the text when paragraphs come in above it
    b->SetTopLine(3);
    ASSERT_EQ(b->TopLine(), 3);
    EXPECT_EQ(b->Store().LineText(b->TopLine()), "third");
    a->MoveCaretToPara(1, 1, false, false);
    a->ProcessCommand(ccNewLine, 0);
    // The new paragraph above pushes "third" down one line, and b's top line follows it from 3 to
    // 4.
    EXPECT_EQ(b->TopLine(), 4);
    EXPECT_EQ(b->Store().LineText(b->TopLine()), "third");
    // leaving the ring keeps the store alive for the other view
    a.reset();
    // a's store is now its former paragraph 2, since the ccNewLine put an empty paragraph above.
    EXPECT_EQ(b->Store().Views().size(), 1u);
    EXPECT_EQ(b->Store().ParaText(2), "Xhelld");
}

TEST_F(EditorControlTest, ClearGivesAFreshStoreWithTheSameSettings) {
    auto a = NewEditor(), b = NewEditor();
    a->SetWordWrap(true);
    a->SetWrapColumn(40);
    a->SetTabSize(4);
    Load(*a, {"abc"});
    b->Attach(a.get());
    // Clear detaches a from the shared store; b keeps the old text.
    a->Clear();
    EXPECT_NE(&a->Store(), &b->Store());
    EXPECT_EQ(a->Store().ParaCount(), 1);
    EXPECT_TRUE(a->WordWrap());
    EXPECT_EQ(a->WrapColumn(), 40);
    EXPECT_EQ(a->TabSize(), 4);
    EXPECT_EQ(b->Store().ParaText(1), "abc");
}

// The view core alone: 100,000 lines in 30 rows.
TEST_F(EditorControlTest, ScrollBarsAreScaledAbove32767Lines) {
    TVeEditView e;
    // With the store's own empty paragraph, 99999 appended make 100000 lines.
    for (int i = 0; i < 99999; ++i) e.Store().AppendPara("x", 1, false);
    e.StoreReformatted();
    e.SetViewSize(30, 80);
    ASSERT_EQ(e.Store().LineCount(), 100000);
    const auto v = e.VertScrollInfo();
    EXPECT_EQ(v.Scale, 6);
    EXPECT_EQ(v.Min, 1);
    EXPECT_EQ(v.Max, 16661);
    // The last thumb position gives 99971, the top line of the last full page of 30 rows, rather
    // than 16661 times 6.
    EXPECT_EQ(e.LineOfThumb(16661), 100000 - 29);
    EXPECT_EQ(e.LineOfThumb(100), 600);
    e.SetTopLine(600);
    EXPECT_EQ(e.VertScrollInfo().Pos, 100);
    EXPECT_EQ(e.HorzScrollInfo().Max, 512);  // without wrap: ParaLengthLimit capped at 512
    e.SetWordWrap(true);
    EXPECT_EQ(e.HorzScrollInfo().Max, 0);    // wrapping at 80 fits 80 columns
    e.ScrollBarsAlways = true;
    EXPECT_EQ(e.HorzScrollInfo().Max, 80);
}

TEST_F(EditorControlTest, TheStatusMessageArrivesAfterTheHandler) {
    auto e = NewEditor();
    Load(*e, {"one", "two\tx", "three"});
    std::vector<std::pair<int, int>> status;
    e->OnShowStatus = [&](QObject*, int line, int col) { status.emplace_back(line, col); };
    e->MoveCaret(5, 2, true, false, true);
    EXPECT_TRUE(status.empty());  // posted, not sent
    QCoreApplication::processEvents();
    ASSERT_FALSE(status.empty());
    // 9 is the display column of the x in "two\tx", after a tab that fills up to column 8.
    EXPECT_EQ(status.back(), std::make_pair(2, 9));  // the display column after the tab
}

TEST_F(EditorControlTest, LinesArePaintedThroughTheDrawHook) {
    auto e = NewEditor(300, 100);
    Load(*e, {"alpha", "beta\tgamma", "delta"});
    e->SelectParaRange(TParaPos{1, 2}, TParaPos{2, 3}, false);
    e->SetHideSelection(false);
    struct Call {
        int line, len, pos, count, hbl, hbc, hel, hec;
        std::string s;
    };
    std::vector<Call> calls;
    e->OnDrawLine = [&](QObject*, QPainter&, const TRect&, const char* s, int len, int line, int pos, int count,
                        int hbl, int hbc, int hel, int hec, bool& drawn) {
        calls.push_back(Call{line, len, pos, count, hbl, hbc, hel, hec, std::string(s, static_cast<size_t>(len))});
        // Setting drawn tells the editor the hook painted the line itself, so the editor skips it.
        drawn = line == 3;  // the hook draws line 3 itself (nothing), the editor the rest
    };
    QImage img(e->viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    e->viewport()->render(&img);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].line, 1);
    EXPECT_EQ(calls[1].s, "beta\tgamma");
    EXPECT_EQ(calls[1].len, 10);
    EXPECT_EQ(calls[0].hbl, 1);
    EXPECT_EQ(calls[0].hbc, 2);
    EXPECT_EQ(calls[0].hel, 2);
    EXPECT_EQ(calls[0].hec, 3);
    // the editor drew line 1's text, the hook left line 3 as the background
    auto inked = [&](int row) {
        int n = 0;
        for (int y = row * e->LineHeight(); y < (row + 1) * e->LineHeight(); ++y)
            for (int x = e->LeftMargin(); x < e->LeftMargin() + 5 * e->CharWidth(); ++x)
                if (img.pixelColor(x, y) != ToQColor(clWindow)) ++n;
        return n;
    };
    EXPECT_GT(inked(0), 10);
    EXPECT_EQ(inked(2), 0);
}

TEST_F(EditorControlTest, DraggingSelectsTextAndTheMarginSelectsLines) {
    auto e = NewEditor(400, 200);
    Load(*e, {"first line", "second line", "third line"});
    QWidget* vp = e->viewport();
    const int lh = e->LineHeight(), cw = e->CharWidth(), lm = e->LeftMargin();
    Mouse(vp, QEvent::MouseButtonPress, QPoint(lm + 2 * cw + 1, lh / 2), Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, QPoint(lm + 4 * cw + 1, lh + lh / 2), Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, QPoint(lm + 4 * cw + 1, lh + lh / 2), Qt::NoButton);
    EXPECT_EQ(e->SelBegin(), (TParaPos{1, 3}));
    EXPECT_EQ(e->SelEnd(), (TParaPos{2, 5}));
    // in the margin: whole lines, from the pressed line to the start of the line after the pointer's
    Mouse(vp, QEvent::MouseButtonPress, QPoint(3, lh / 2), Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, QPoint(3, lh + lh / 2), Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, QPoint(3, lh + lh / 2), Qt::NoButton);
    EXPECT_EQ(e->SelBegin(), (TParaPos{1, 1}));
    EXPECT_EQ(e->SelEnd(), (TParaPos{3, 1}));
    // a double click takes the word and the blanks after it
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(lm + 1 * cw + 1, lh / 2), vp->mapToGlobal(QPointF(0, 0)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &dbl);
    EXPECT_EQ(e->SelBegin(), (TParaPos{1, 1}));
    EXPECT_EQ(e->SelEnd(), (TParaPos{1, 7}));
}

TEST_F(EditorControlTest, AClickInAnEmptyEditorOnlyFocusesIt) {
    auto e = NewEditor();
    // The store holds only one empty paragraph, so the caret stays at 1,1 with nothing selected.
    Mouse(e->viewport(), QEvent::MouseButtonPress, QPoint(50, 5), Qt::LeftButton);
    Mouse(e->viewport(), QEvent::MouseButtonRelease, QPoint(50, 5), Qt::NoButton);
    EXPECT_EQ(e->Caret(), (TParaPos{1, 1}));
    EXPECT_FALSE(e->HasSelection());
}

// Mend: dragging is event-driven with a timer for auto-scroll, so an editor freed in the middle
// of a drag is never used afterwards.
TEST_F(EditorControlTest, RegressionFreeingTheEditorDuringADragUsesNothingFreed) {
    auto e = NewEditor(200, 60);
    std::vector<std::string> lines(50, "some text");
    Load(*e, lines);
    Mouse(e->viewport(), QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton);
    // Holding the pointer below the window starts auto-scroll; after the wait the top line has
    // moved.
    Mouse(e->viewport(), QEvent::MouseMove, QPoint(30, 500), Qt::LeftButton);  // below: auto-scroll
    QTest::qWait(120);
    EXPECT_GT(e->TopLine(), 1);
    e.reset();
    // Waiting again after the free lets any pending auto-scroll timer run.
    QTest::qWait(120);
    SUCCEED();
}

TEST_F(EditorControlTest, ErrorsGoToOnErrorOrAreRaised) {
    auto e = NewEditor();
    try {
        // With no OnError handler, the code is thrown as an EEditorError that carries its message
        // and code.
        e->DoOnError(265);
        ADD_FAILURE();
    } catch (const EEditorError& x) {
        EXPECT_EQ(x.Message, "Current operation will exceed the maximum number of allowed paragraphs");
        EXPECT_EQ(x.ErrorCode, 265);
    }
    uint16_t got = 0;
    e->OnError = [&](QObject*, uint16_t c) { got = c; };
    e->ProcessCommand(ccChar, 'a');
    // With 'a' typed, a new line would need a second paragraph over the limit of 1, and the
    // handler receives 265.
    e->SetParaLimit(1);
    e->ProcessCommand(ccNewLine, 0);
    EXPECT_EQ(got, 265);
}

TEST_F(EditorControlTest, AWindowWithoutAControllerIsRefusedAndOneWithItIsFound) {
    QWidget form;
    auto* e = new TVeCustomEditor(&form);
    // No controller has been set and the form holds none yet, so EnsureController throws.
    EXPECT_THROW(e->EnsureController(), ENoControllerAssigned);
    auto* c = new TVeController(&form);
    // A TVeController made on the same form is then found.
    e->EnsureController();
    EXPECT_EQ(e->Controller(), c);
    delete c;
    EXPECT_EQ(e->Controller(), nullptr);  // a freed controller is dropped
}

TEST_F(EditorControlTest, KeysRunThroughTheControllersTables) {
    std::unique_ptr<TVeController> main(CreateMainController(nullptr));
    auto e = std::make_unique<TVeCustomEditor>();
    e->SetController(main.get());
    std::vector<uint16_t> user;
    e->OnUserCommand = [&](QObject*, uint16_t c) { user.push_back(c); };
    QTest::keyClicks(e.get(), "ab");
    QTest::keyClick(e.get(), Qt::Key_Left);
    QTest::keyClick(e.get(), Qt::Key_X);
    EXPECT_EQ(e->Store().ParaText(1), "axb");
    // Ctrl+Q followed by C runs user command 258, and the C is not typed.
    QTest::keyClick(e.get(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(e.get(), Qt::Key_C);
    EXPECT_EQ(user, (std::vector<uint16_t>{258}));
    EXPECT_EQ(e->Store().ParaText(1), "axb");  // the second key was not typed
    QTest::keyClick(e.get(), Qt::Key_Z, Qt::ControlModifier);  // the x was typed elsewhere: its own step
    EXPECT_EQ(e->Store().ParaText(1), "ab");
    QTest::keyClick(e.get(), Qt::Key_Return);
    EXPECT_EQ(e->Store().ParaCount(), 2);
}

TEST_F(EditorControlTest, InsertModeSwitchesTheCaretShape) {
    auto e = NewEditor();
    // In insert mode the caret is 2 pixels wide. After ccIns it turns insert mode off and the
    // caret becomes one character cell, with the cell's width and line height.
    EXPECT_EQ(e->Carets().Width(), 2);
    e->ProcessCommand(ccIns, 0);
    EXPECT_FALSE(e->InsertMode());
    EXPECT_EQ(e->Carets().Width(), e->CharWidth());
    EXPECT_EQ(e->Carets().Height(), e->LineHeight());
}
