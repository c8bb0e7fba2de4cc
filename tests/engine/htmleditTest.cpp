/*
 * Tests an HTML syntax colourer and the editor control that paints with it. HtmlColourStart and
 * HtmlColourRow colour one line into cells under a palette and a state carried from line to line,
 * and Colour and Runs merge those cells into runs of equal colour, bold and selection, so each
 * case is a short list. The HtmlEditorTest fixture builds a shown editor bound to one controller
 * and loads paragraphs with the undo buffer cleared. The control tests check what a partial
 * repaint, an edit or a scroll leaves in the window against a fresh full render of the viewport,
 * and record paint events through event filters. Later tests cover loading and inserting files,
 * the selection buffer and scrolling.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <functional>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include "TestUtil.h"
#include "engine/VeBase.h"
#include "engine/VeExcpt.h"
#include "engine/editor/htmledit.h"
#include "platform/SysUtils.h"

namespace {

// Colours that name themselves in failure messages.
constexpr TColor T = 1, E = 2, N = 3, Q = 4, S = 5;

// The palette fields run text, element, entity, quote and selection colour, then whether tags are
// bold, as the cases below bear out. Bold is off by default, so most expected runs leave Bold
// false.
THtmlPalette Pal(bool boldTags = false) { return THtmlPalette{T, E, N, Q, S, boldTags}; }

// One merged run. Bold and Selected default to false so a case names only text and colour, and the
// defaulted == compares all four fields, so a wrong bold or selection flag fails too.
struct TRun {
    std::string Text;
    TColor Color;
    bool Bold = false;
    bool Selected = false;
    bool operator==(const TRun&) const = default;
};

// gtest finds PrintTo by argument lookup and uses it in failure messages. With the colours
// numbered 1 to 5, the printed number names the role.
void PrintTo(const TRun& r, std::ostream* os) {
    *os << "{\"" << r.Text << "\", " << r.Color << (r.Bold ? ", bold" : "") << (r.Selected ? ", selected" : "") << "}";
}

std::vector<TRun> Runs(const std::vector<THtmlCell>& cells) {
    std::vector<TRun> out;
    // HtmlCellRuns does the grouping; each run is copied into a TRun so that braced expectations
    // can be compared with it.
    for (const THtmlRun& r : HtmlCellRuns(cells)) out.push_back(TRun{r.Text, r.Color, r.Bold, r.Selected});
    return out;
}

// Colours one line from a fresh start state, so nothing carries over from other lines. first and
// count pick the visible columns; the defaults 0 and 1000 cover any line used here. selTo is one
// past the last selected column: in "<b>bold</b>", selFrom 1 and selTo 3 select columns 1 and 2,
// "b>".
std::vector<TRun> Colour(std::string_view line, const THtmlPalette& p = Pal(), int first = 0, int count = 1000,
                        bool rowSel = false, int selFrom = 0, int selTo = 0) {
    // st holds the comment, tag and quote mode that HtmlColourRow updates as it walks the line.
    THtmlColourState st = HtmlColourStart(p);
    std::vector<THtmlCell> cells;
    HtmlColourRow(line, first, count, rowSel, selFrom, selTo, p, st, cells);
    return Runs(cells);
}

// Name is streamed after a failed check, so it shows which row of a table failed.
struct ColourCase {
    const char* Name;
    const char* Line;
    std::vector<TRun> Want;
};

}  // namespace

TEST(HtmlColouring, RowsColourTagsQuotesEntitiesAndCommentsByTheRules) {
    // The cases show that only a dash right before '>' ends a comment. "<!-x ->" is therefore
    // opened by one dash and closed by one dash, while a bare '>' inside "<!-- a > <b>" leaves it
    // open.
    const std::vector<ColourCase> cases = {
        {"a comment is plain text and closes at a dash before '>'", "a<!-- x -->b<i>", {{"a<!-- x -->b", T}, {"<i>", E}}},
        {"a '>' inside a comment without a dash before it leaves the comment open",
         "<!-- a > <b> --><i>", {{"<!-- a > <b> -->", T}, {"<i>", E}}},
        {"one dash opens a comment", "<!-x -><b>", {{"<!-x ->", T}, {"<b>", E}}},
        {"a script block opens with '<%' and closes at '%>'", "<% a > b %><b>", {{"<% a > b %>", T}, {"<b>", E}}},
        {"quotes in plain text take the quote colour, then the element colour follows",
         "He said \"hi\" there", {{"He said ", T}, {"\"hi\"", Q}, {" there", E}}},
        {"an entity outside quotes runs through its ';'", "x &amp; y", {{"x ", T}, {"&amp;", N}, {" y", T}}},
        {"an entity inside a quoted value keeps the quote colour",
         "<a title=\"a&amp;b\">", {{"<a title", E}, {"=", T}, {"\"a&amp;b\"", Q}, {">", E}}},
        {"an '=' inside quotes is part of the value", "<a b=\"c=d\">", {{"<a b", E}, {"=", T}, {"\"c=d\"", Q}, {">", E}}},
        {"a '<' inside a comment opens no tag", "<!-- <p> x", {{"<!-- <p> x", T}}},
    };
    // Each case starts from its own state, so one case's open comment cannot spill into the next.
    for (const ColourCase& c : cases) EXPECT_EQ(Colour(c.Line), c.Want) << c.Name;
}

TEST(HtmlColouring, WithAllColoursEqualAndBoldTagsOnlyTagsAreBold) {
    // With every syntax colour equal, only boldness can split runs: "<b>" and "</b>" are bold, and
    // the quote and the entity merge with the plain text around them.
    THtmlPalette p{T, T, T, T, S, true};
    EXPECT_EQ(Colour("<b>x</b> \"q\" z &lt;", p),
              (std::vector<TRun>{{"<b>", T, true}, {"x", T}, {"</b>", T, true}, {" \"q\" z &lt;", T}}));
    // bold off: the same text in one run
    p.BoldTags = false;
    EXPECT_EQ(Colour("<b>x</b>", p), (std::vector<TRun>{{"<b>x</b>", T}}));
}

TEST(HtmlColouring, TheSelectedRunUsesTheSelectionColourAndChangesNoFlag) {
    // "b>" selected: the '>' inside the selection does not close the tag, so "bold" stays a tag
    EXPECT_EQ(Colour("<b>bold</b>", Pal(), 0, 1000, true, 1, 3),
              (std::vector<TRun>{{"<", E}, {"b>", S, false, true}, {"bold</b>", E}}));
    // a row wholly inside the selection
    EXPECT_EQ(Colour("<b>", Pal(), 0, 1000, true, 0, 0x7FFFFFFF), (std::vector<TRun>{{"<b>", S, false, true}}));
    // after a selected run inside an entity the entity colour comes back
    EXPECT_EQ(Colour("&amp; x", Pal(), 0, 1000, true, 1, 2),
              (std::vector<TRun>{{"&", N}, {"a", S, false, true}, {"mp;", N}, {" x", T}}));
}

// first skips columns and count cuts the visible part. In "<b>bold</b>" with first 3 and count 4,
// the hidden "<b>" has already closed the tag, and only "bold" of "bold</b>" fits.
TEST(HtmlColouring, OnlyTheVisibleColumnsAreDrawnButHiddenOnesMoveTheState) {
    // scrolled past "<b>": the visible "bold" is plain text, cut after four columns
    EXPECT_EQ(Colour("<b>bold</b>", Pal(), 3, 4), (std::vector<TRun>{{"bold", T}}));
    // scrolled past "<a ": "href" is still inside the tag, as it is unscrolled
    EXPECT_EQ(Colour("<a href=x>", Pal(), 3, 4), (std::vector<TRun>{{"href", E}}));
    // a selected run scrolled out of sight changes no flag either
    EXPECT_EQ(Colour("<a x", Pal(), 3, 1, true, 0, 1), (std::vector<TRun>{{"x", T}}));
    // look-ahead for "<!-" reads the line past the visible columns
    EXPECT_EQ(Colour("x<!-- y", Pal(), 0, 2), (std::vector<TRun>{{"x<", T}}));
    // first 3 lies at the end of the three-character line, so no cell is visible.
    EXPECT_TRUE(Colour("<b>", Pal(), 3, 10).empty());
}

// ---------------------------------------------------------------------------------------------
// The control

namespace {

// controller is a fixture member, so it outlives every editor a test creates in its body.
struct HtmlEditorTest : ::testing::Test {
    TVeController controller;
    // The editor is shown and waited on so that grabWindow and paint events act on a real window.
    // The syntax colours are text black, element blue, entity red and quote green, in the order
    // the getters at the SyntaxColours test confirm. A failed expose is recorded, but the editor
    // is still returned.
    std::unique_ptr<TVeHtmlEditor> NewEditor(int w = 400, int h = 200) {
        auto e = std::make_unique<TVeHtmlEditor>();
        e->SetController(&controller);
        e->resize(w, h);
        e->SetSyntaxColors(clBlack, clBlue, clRed, clGreen);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
        return e;
    }
    // Clearing the undo buffer after appending keeps the loaded text out of undo, so undoing
    // everything in a test stops at this text. StoreReformatted then brings the view up to date
    // with the store.
    static void Load(TVeCustomEditor& e, const std::vector<std::string>& lines) {
        for (const auto& l : lines) e.Store().AppendPara(l.data(), static_cast<int32_t>(l.size()), true);
        e.Store().UndoBuffer().Clear();
        e.StoreReformatted();
    }
    // The window's picture as it stands equals a full paint, the caret's cell aside.
    static bool ShowsAFullPaint(TVeHtmlEditor& e) {
        const QImage shown = e.screen()->grabWindow(e.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = Render(e);
        const QPoint at = e.viewport()->mapTo(&e, QPoint(0, 0));
        const QRect caret = e.Carets().Rect().adjusted(-2, -2, 2, 2);
        const int width = e.LeftMargin() + e.VisibleColumns() * e.CharWidth();
        for (int y = 0; y < e.VisibleRows() * e.LineHeight(); ++y)
            for (int x = 0; x < width; ++x) {
                if (caret.contains(x, y)) continue;
                if (shown.pixel(x + at.x(), y + at.y()) != fresh.pixel(x, y)) {
                    ADD_FAILURE() << "differs at " << x << "," << y;
                    return false;
                }
            }
        return true;
    }
    // An empty region renders the whole widget, as QWidget::render does for a null region. Magenta
    // makes pixels that the paint leaves undrawn stand out.
    static QImage Render(TVeHtmlEditor& e, const QRegion& region = {}) {
        QImage img(e.viewport()->size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        // render() puts the region's top-left at the offset given
        e.viewport()->render(&img, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
        return img;
    }
};

}  // namespace

TEST_F(HtmlEditorTest, APartialRepaintGivesExactlyThePixelsOfAFullPaint) {
    auto e = NewEditor();
    e->SetBoldTags(true);
    Load(*e, {"<p>first</p>", "<a href=\"x\"", "title=\"y\">text &amp; more</a>", "plain \"quoted\" text <!-- c",
              "--> <b>b</b> &lt;"});
    const int lh = e->LineHeight();
    const QImage full = Render(*e);
    const QRect lower(0, 2 * lh, e->viewport()->width(), 3 * lh);  // rows of lines 3..5 alone
    const QImage part = Render(*e, QRegion(lower));
    for (int y = lower.top(); y <= lower.bottom(); ++y)
        for (int x = lower.left(); x <= lower.right(); ++x)
            ASSERT_EQ(full.pixel(x, y), part.pixel(x, y)) << "at " << x << "," << y;
    // the tag begun on line 2 goes on in line 3 in both paints
    const auto cells = e->LineColouring(3);
    ASSERT_FALSE(cells.empty());
    // Cell colours come back as RGB, so the fixture's clBlue is compared through ColorToRGB.
    EXPECT_EQ(cells[0].Color, ColorToRGB(clBlue));
    EXPECT_TRUE(cells[0].Bold);
}

namespace {

std::vector<TRun> LineRuns(TVeHtmlEditor& e, int32_t line) { return Runs(e.LineColouring(line)); }

// What the viewport paints while Action runs and the events it causes are handled.
template <typename F>
QRegion PaintedBy(QWidget* viewport, F Action) {
    struct TLog : QObject {
        QRegion Painted;
        bool eventFilter(QObject*, QEvent* ev) override {
            if (ev->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(ev)->region();
            return false;
        }
    } log;
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    viewport->installEventFilter(&log);
    Action();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    viewport->removeEventFilter(&log);
    return log.Painted;
}

}  // namespace

TEST_F(HtmlEditorTest, CommentsTagsAndScriptBlocksGoOnAcrossLines) {
    // RGB forms of the fixture's text, element and quote colours, as LineColouring reports them.
    const TColor t = ColorToRGB(clBlack), el = ColorToRGB(clBlue), q = ColorToRGB(clGreen);
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        int32_t Line;
        std::vector<TRun> Want;
    };
    const std::vector<Case> cases = {
        {"the second line of a comment is plain text", {"<!-- a", "<b>x</b> -->", "<i>"}, 2, {{"<b>x</b> -->", t}}},
        {"after the comment closes tags are tags again", {"<!-- a", "<b>x</b> -->", "<i>"}, 3, {{"<i>", el}}},
        {"the second line of a split tag is a tag",
         {"<a href=\"x\"", "title=\"y\">t"},
         2,
         {{"title", el}, {"=", t}, {"\"y\"", q}, {">", el}, {"t", t}}},
        {"a script block spans lines", {"<% if a", "<b> %>", "<i>"}, 2, {{"<b> %>", t}}},
        {"a quote left open runs on", {"<a title=\"one", "two\">x"}, 2, {{"two\"", q}, {">", el}, {"x", t}}},
    };
    // Each case gets a fresh editor. Line is the 1-based paragraph whose colouring is checked.
    for (const Case& c : cases) {
        auto e = NewEditor();
        Load(*e, c.Lines);
        EXPECT_EQ(LineRuns(*e, c.Line), c.Want) << c.Name;
    }
}

TEST_F(HtmlEditorTest, AnEditThatOpensACommentRecoloursAndRepaintsTheLinesBelow) {
    auto e = NewEditor();
    Load(*e, {"<p>a</p>", "<b>b</b>", "<i>c</i>", "x"});
    const int lh = e->LineHeight();
    const QPoint row3(e->LeftMargin() + 2, 2 * lh + lh / 2);
    // A synchronous repaint leaves nothing pending before the region is recorded.
    e->viewport()->repaint();
    // an edit that leaves the states below alone repaints its own line only
    QRegion painted = PaintedBy(e->viewport(), [&] {
        e->MoveCaretToPara(1, 1, false, false);
        e->ProcessCommand(ccChar, 'x');
    });
    EXPECT_FALSE(painted.contains(row3));
    // "<!--" at the start of line 1: lines 2.. are inside the comment now
    painted = PaintedBy(e->viewport(), [&] {
        for (char c : std::string("<!--")) e->ProcessCommand(ccChar, c);
    });
    EXPECT_TRUE(painted.contains(row3));
    EXPECT_EQ(LineRuns(*e, 3), (std::vector<TRun>{{"<i>c</i>", ColorToRGB(clBlack)}}));
    // closing it on line 2 gives line 3 its tag colour back and repaints it
    painted = PaintedBy(e->viewport(), [&] {
        e->MoveCaretToPara(2, 1, false, false);
        for (char c : std::string("-->")) e->ProcessCommand(ccChar, c);
    });
    EXPECT_TRUE(painted.contains(row3));
    EXPECT_EQ(LineRuns(*e, 3).front().Color, ColorToRGB(clBlue));
    // a new line above keeps every state right (the lines below move down)
    e->MoveCaretToPara(1, 1, false, false);
    e->ProcessCommand(ccNewLine, 0);
    EXPECT_EQ(LineRuns(*e, 4).front().Color, ColorToRGB(clBlue));
    // and undo of all of it brings back the first colouring
    while (e->Store().UndoBuffer().CanUndo()) e->ProcessCommand(ccUndo, 0);
    EXPECT_EQ(LineRuns(*e, 2).front().Color, ColorToRGB(clBlue));
    EXPECT_EQ(LineRuns(*e, 3).front().Color, ColorToRGB(clBlue));
}

TEST_F(HtmlEditorTest, PaintsTheMarginGlyphsAndTheMarkedLineOnRed) {
    auto e = NewEditor();
    Load(*e, {"one", "<b>two</b>", "three"});
    e->Store().SetBookmark(3, 2, 1);
    e->MarkedLine = 2;
    const QImage img = Render(*e);
    const int lh = e->LineHeight(), left = e->LeftMargin(), cw = e->CharWidth();
    EXPECT_EQ(QColor(img.pixel(0, 0)), ToQColor(clSilver));
    EXPECT_EQ(QColor(img.pixel(left - 4, 0)), ToQColor(clWhite));
    // glyph 3 on the bookmarked line, from its top-left cell
    const int gh = TVeHtmlEditor::BookmarkGlyphs().height();
    // Centres the glyph when the line has at least 2 pixels to spare, and otherwise puts it at the
    // line's top. For example, lh 16 and gh 12 give 16 >= 14, so glyphTop is 16 + 2 = 18.
    const int glyphTop = lh + (lh >= gh + 2 ? (lh - gh) / 2 : 0);
    EXPECT_EQ(QColor(img.pixel(1, glyphTop)), QColor(0, 128, 128));
    EXPECT_EQ(QColor(img.pixel(1, glyphTop + lh)), ToQColor(clSilver));  // none on line 3
    // line 2 on red past its text, line 1 on the window colour
    EXPECT_EQ(QColor(img.pixel(left + 20 * cw, lh + 1)), ToQColor(clRed));
    EXPECT_EQ(QColor(img.pixel(left + 20 * cw, 1)), ToQColor(clWindow));
    // the element colour's ink is in line 2's pixels (blue over the red line, smoothed at the edges)
    bool blue = false;
    for (int x = left; x < left + 3 * cw; ++x)
        for (int y = lh; y < 2 * lh; ++y) {
            QColor c(img.pixel(x, y));
            // Antialiasing blends the blue into the red, so the check asks only for more blue than
            // red and little green.
            blue = blue || (c.blue() > c.red() && c.green() < 64);
        }
    EXPECT_TRUE(blue);
}

TEST_F(HtmlEditorTest, SyntaxColoursAndAGreyedDisabledText) {
    auto e = NewEditor();
    Load(*e, {"<b>x</b>"});
    e->SetSyntaxColors(clMaroon, clNavy, clOlive, clTeal);
    EXPECT_EQ(e->TextColor(), clMaroon);
    EXPECT_EQ(e->ElementColor(), clNavy);
    EXPECT_EQ(e->EntityColor(), clOlive);
    EXPECT_EQ(e->QuoteColor(), clTeal);
    auto cells = e->LineColouring(1);
    // One cell per character of "<b>x</b>": cell 0 is the '<' and cell 3 is the 'x'.
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].Color, clNavy);
    EXPECT_EQ(cells[3].Color, clMaroon);
    // Disabling the control turns the plain-text cells grey.
    e->setEnabled(false);
    cells = e->LineColouring(1);
    EXPECT_EQ(cells[3].Color, ColorToRGB(clGrayText));
}

TEST_F(HtmlEditorTest, ADoubleClickHandlerCanSuppressTheWordSelection) {
    auto e = NewEditor();
    Load(*e, {"hello world"});
    int calls = 0;
    bool veto = true;
    // The handler gets the editor as sender and a flag by reference; clearing the flag stops the
    // word selection.
    e->OnEdDblClk = [&](QObject* sender, bool& b) {
        EXPECT_EQ(sender, e.get());
        ++calls;
        if (veto) b = false;
    };
    // Column 2 of row 1, inside "hello".
    const QPoint at(e->LeftMargin() + e->CharWidth() * 2, e->LineHeight() / 2);
    auto dbl = [&] {
        // Sent straight to the viewport, so it is handled before sendEvent returns and the checks
        // can follow at once.
        QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(at), e->viewport()->mapToGlobal(QPointF(at)),
                       Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(e->viewport(), &ev);
    };
    dbl();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(e->HasSelection());
    veto = false;
    dbl();
    EXPECT_EQ(calls, 2);
    // The selected word takes its trailing blank with it.
    EXPECT_EQ(e->SelectedText(), "hello ");
}

TEST_F(HtmlEditorTest, SelectionBufferHoldsUpTo65520CharactersAndRefusesOneMore) {
    auto e = NewEditor();
    const std::string a(30000, 'a'), b(30000, 'b'), c(6000, 'c');
    Load(*e, {a, b, c});
    // Starts at 7 to show that an empty selection resets size to 0.
    uint16_t size = 7;
    EXPECT_EQ(e->GetSelTextAlloc(size), nullptr);
    EXPECT_EQ(size, 0);
    // 30000 + 2 + 30000 + 2 + 5516 = 65520 characters
    e->SelectParaRange(TParaPos{1, 1}, TParaPos{3, 5517}, false);
    auto buf = e->GetSelTextAlloc(size);
    ASSERT_NE(buf, nullptr);
    // size counts the terminating NUL, 65520 + 1. It is a uint16_t, so the largest text plus its
    // NUL just fits.
    EXPECT_EQ(size, 65521);
    EXPECT_EQ(std::string(buf.get()), a + "\r\n" + b + "\r\n" + std::string(5516, 'c'));
    // one more character: error 264 through OnError, no buffer
    e->SelectParaRange(TParaPos{1, 1}, TParaPos{3, 5518}, false);
    std::vector<uint16_t> errors;
    // The handler receives the error code. With a handler set, nothing is thrown.
    e->OnError = [&](QObject*, uint16_t code) { errors.push_back(code); };
    EXPECT_EQ(e->GetSelTextAlloc(size), nullptr);
    EXPECT_EQ(errors, std::vector<uint16_t>{264});
    // without a handler the error is raised
    e->OnError = nullptr;
    EXPECT_THROW(e->GetSelTextAlloc(size), EEditorError);
}

TEST_F(HtmlEditorTest, SelectionBufferJoinsParagraphsWithCrLf) {
    auto e = NewEditor();
    Load(*e, {"abc", "", "defg"});
    // From column 2 of "abc" to column 3 of "defg", end excluded. That gives "bc", the empty
    // paragraph, and "de".
    e->SelectParaRange(TParaPos{1, 2}, TParaPos{3, 3}, false);
    uint16_t size = 0;
    auto buf = e->GetSelTextAlloc(size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::string(buf.get()), "bc\r\n\r\nde");
    // 2 + 2 + 0 + 2 + 2 characters plus the NUL make 9.
    EXPECT_EQ(size, 9);
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

// Paragraphs are numbered from 1 up to ParaCount.
std::vector<std::string> Paras(TVeCustomEditor& e) {
    std::vector<std::string> out;
    for (int32_t p = 1; p <= e.Store().ParaCount(); ++p) out.push_back(e.Store().ParaText(p));
    return out;
}

}  // namespace

TEST_F(HtmlEditorTest, TheFirst512BytesTellDosFromUnixLineEnds) {
    struct Case {
        const char* Name;
        std::string Bytes;
        int Mode;
        std::vector<std::string> Want;
    };
    // "a\n" takes offsets 0 and 1 and the pad takes 2 to 510. In the next case the CR lands at
    // offset 511, the last of the first 512 bytes; one more 'y' pushes it to 512, outside them.
    const std::string pad(509, 'x');  // "a\n" + pad puts the next byte at offset 511
    // Mode 1 is UNIX text and mode 2 is DOS text, by the case names. Each case ends with an empty
    // paragraph after the last line end, or where a final line end would be.
    const std::vector<Case> cases = {
        {"an empty file is UNIX text", "", 1, {""}},
        {"LF alone ends UNIX lines", "a\nb\n", 1, {"a", "b", ""}},
        {"a UNIX file without a final line end", "a\nb", 1, {"a", "b", ""}},
        {"CR LF is DOS text", "a\r\nb\r\n", 2, {"a", "b", ""}},
        {"a CR at offset 511 makes DOS text", "a\n" + pad + "\r\nc\r\n", 2, {"a\n" + pad, "c", ""}},
        {"a CR at offset 512 is kept in a UNIX line", "a\n" + pad + "y\r\nc\n", 1, {"a", pad + "y\r", "c", ""}},
        {"a UNIX line keeps a Ctrl-Z that is followed by text", "a\x1A" "b\n", 1, {"a\x1A" "b", ""}},
    };
    for (const Case& c : cases) {
        // A fresh editor and directory for each case, so no file name or mode carries over.
        auto e = NewEditor();
        TTempDir dir;
        dir.Write("page.htm", c.Bytes);
        e->LoadFromFile(dir.File("page.htm"));
        EXPECT_EQ(e->LineEndMode, c.Mode) << c.Name;
        EXPECT_EQ(Paras(*e), c.Want) << c.Name;
        EXPECT_EQ(e->FileName(), dir.File("page.htm")) << c.Name;
        EXPECT_TRUE(e->IsOpen()) << c.Name;
        EXPECT_FALSE(e->GetModified()) << c.Name;
    }
}

TEST_F(HtmlEditorTest, AUnixFileKeepsTabsAndEmptyLinesAndItsNameLosesOneTrailingDot) {
    auto e = NewEditor();
    TTempDir dir;
    dir.Write("u.htm", "<p>\none\ttab\n\nlast\n");
    // The trailing dot is gone from FileName; the checks show no other change to the name.
    e->LoadFromFile(dir.File("u.htm") + ".");  // one trailing dot is dropped
    EXPECT_EQ(e->FileName(), dir.File("u.htm"));
    EXPECT_EQ(Paras(*e), (std::vector<std::string>{"<p>", "one\ttab", "", "last", ""}));
}

TEST_F(HtmlEditorTest, ALongUnixLineContinuesAsFurtherParagraphsWithNothingDropped) {
    auto e = NewEditor();
    TTempDir dir;
    const std::string longLine = std::string(20000, 'a') + " " + std::string(20000, 'b');
    dir.Write("long.htm", "x\n" + longLine + "\ny\n");
    e->LoadFromFile(dir.File("long.htm"));
    EXPECT_EQ(e->LineEndMode, 1);
    // The 40001-character line is broken after its blank. The blank stays with the first part, and
    // no character is lost.
    EXPECT_EQ(Paras(*e), (std::vector<std::string>{"x", std::string(20000, 'a') + " ", std::string(20000, 'b'), "y", ""}));
}

TEST_F(HtmlEditorTest, RegressionAFailedUnixAppendIsReportedNotTruncatedSilently) {
    auto e = NewEditor();
    // Five lines cannot fit under a limit of three paragraphs, so the load must fail partway
    // through.
    e->SetParaLimit(3);
    TTempDir dir;
    dir.Write("many.htm", "1\n2\n3\n4\n5\n");
    try {
        e->LoadFromFile(dir.File("many.htm"));
        FAIL() << "no error";
    } catch (const EEditorError& x) {
        EXPECT_EQ(x.ErrorCode, veErrTooManyParas);
    }
    // the lines read so far stay, but the editor no longer names the file, so no save can cut it
    EXPECT_EQ(Paras(*e).front(), "1");
    EXPECT_TRUE(e->FileName().empty());
    EXPECT_FALSE(e->IsOpen());
}

TEST_F(HtmlEditorTest, AMissingFileRaisesAndLeavesTheTextAsItWas) {
    auto e = NewEditor();
    Load(*e, {"keep"});
    TTempDir dir;
    // A failed open leaves the paragraphs and LineEndMode 0, the value an editor has before any
    // load.
    EXPECT_THROW(e->LoadFromFile(dir.File("none.htm")), EFOpenError);
    EXPECT_EQ(e->Store().ParaText(1), "keep");
    EXPECT_EQ(e->LineEndMode, 0);
    EXPECT_THROW(e->InsertFile(dir.File("none.htm")), EFOpenError);
    // An empty name is a no-op rather than an open error.
    e->InsertFile("");  // nothing
    EXPECT_EQ(e->Store().ParaText(1), "keep");
}

TEST_F(HtmlEditorTest, InsertFileInsertsEveryLineInOrderAtTheCaret) {
    auto e = NewEditor();
    Load(*e, {"head", "XY"});
    TTempDir dir;
    const std::string longLine = std::string(32000, 'a') + " " + std::string(8000, 'b');
    // CR LF, LF and a lone CR each end a line. The 32001-character fourth line must also be broken
    // after its blank.
    dir.Write("ins.txt", "one\r\ntwo\nthree\r" + longLine + "\r\nlast");
    e->MoveCaretToPara(2, 2, false, false);
    e->InsertFile(dir.File("ins.txt"));
    // The text goes in at column 2 of "XY": "X" joins the first inserted line and "Y" follows the
    // last.
    EXPECT_EQ(Paras(*e), (std::vector<std::string>{"head", "Xone", "two", "three", std::string(32000, 'a') + " ",
                                                   std::string(8000, 'b'), "last", "Y", ""}));
    EXPECT_EQ(e->Caret(), (TParaPos{2, 2}));  // the start of the inserted text
    EXPECT_TRUE(e->GetModified());
    // The broken long line is reported by its number in the file, 4, not by the paragraph it lands
    // in.
    EXPECT_EQ(e->SplitLines(), std::vector<int32_t>{4});  // the file's line 4, as a load reports it
    // one undo group takes it all back
    e->ProcessCommand(ccUndo, 0);
    EXPECT_EQ(Paras(*e), (std::vector<std::string>{"head", "XY", ""}));
}

TEST_F(HtmlEditorTest, InsertFileReportsAStoreLimit) {
    auto e = NewEditor();
    // A limit of 2 paragraphs cannot take the file's three lines.
    e->SetParaLimit(2);
    TTempDir dir;
    dir.Write("ins.txt", "a\r\nb\r\nc\r\n");
    std::vector<uint16_t> errors;
    e->OnError = [&](QObject*, uint16_t code) { errors.push_back(code); };
    e->InsertFile(dir.File("ins.txt"));
    // With OnError set, the limit is reported through the handler once instead of being raised.
    EXPECT_EQ(errors, std::vector<uint16_t>{veErrTooManyParas});
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TEST_F(HtmlEditorTest, TypingPastTheRightEdgeMovesThePictureAndPaintsOnlyTheUncoveredStrip) {
    auto e = NewEditor(400, 200);
    std::vector<std::string> lines;
    for (char c = 'a'; c < 'k'; ++c)
        lines.push_back("<p class=\"row\">" + std::string(40, c) + " &amp; <b>" + std::string(40, c) + "</b>");
    Load(*e, lines);
    e->setFocus();
    const int lh = e->LineHeight(), cw = e->CharWidth(), left = e->LeftMargin(), cols = e->VisibleColumns();
    // cols is the last visible column, so one typed character pushes the caret past the edge.
    e->MoveCaretToPara(2, cols, false, true);  // the last visible column
    ASSERT_EQ(e->HorzOffset(), 0);
    const QRegion painted = PaintedBy(e->viewport(), [&] { e->ProcessCommand(ccChar, 'x'); });
    // The picture moves one column left. Only the newly uncovered last column has to be painted.
    ASSERT_EQ(e->HorzOffset(), 1);
    // a row away from the edit: only its last column is painted
    const int y = 5 * lh + lh / 2;
    EXPECT_FALSE(painted.contains(QPoint(left + cw / 2, y)));
    EXPECT_FALSE(painted.contains(QPoint(left + (cols / 2) * cw, y)));
    EXPECT_TRUE(painted.contains(QPoint(left + (cols - 1) * cw + cw / 2, y)));
    // the margin does not move sideways
    EXPECT_FALSE(painted.contains(QPoint(2, y)));
    // the typed row: only its end, where the character went, not the cells left of it
    const int typed = lh + lh / 2;
    EXPECT_FALSE(painted.contains(QPoint(left + cw / 2, typed)));
    EXPECT_FALSE(painted.contains(QPoint(left + (cols / 2) * cw, typed)));
    EXPECT_TRUE(painted.contains(QPoint(left + (cols - 1) * cw + cw / 2, typed)));
    EXPECT_TRUE(ShowsAFullPaint(*e));
}

// The slider of a bar that follows typing past the right edge (it moves nearly every key) is
// repainted at most every 50 ms, and catches up once typing pauses.
TEST_F(HtmlEditorTest, TheSliderFollowingTypedKeysIsRepaintedAtMostEvery50Ms) {
    auto e = NewEditor(400, 200);
    // ssBoth turns the horizontal scroll bar on, so its slider can follow the caret.
    e->SetScrollBars(ssBoth);
    Load(*e, {"<p>" + std::string(60, 'a') + "</p>", "second"});
    e->setFocus();
    // The caret at the last visible column makes each typed key scroll one column.
    e->MoveCaretToPara(1, e->VisibleColumns(), false, true);
    QScrollBar* bar = e->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    struct TCount : QObject {
        int Paints = 0;
        int PaintedValue = -1;
        bool eventFilter(QObject* o, QEvent* ev) override {
            if (ev->type() == QEvent::Paint) {
                ++Paints;
                PaintedValue = static_cast<QScrollBar*>(o)->value();
            }
            return false;
        }
    } count;
    // Lets any slider paint already pending finish before counting starts.
    QTest::qWait(60);
    bar->installEventFilter(&count);
    QElapsedTimer clock;
    clock.start();
    const int start = bar->value();
    for (int i = 0; i < 40; ++i) {
        e->ProcessCommand(ccChar, 'x');
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
    const qint64 took = clock.elapsed();
    EXPECT_EQ(bar->value(), start + 40);  // the value follows at once
    // One paint per 50 ms of typing plus two for the first and the last.
    EXPECT_LE(count.Paints, 2 + took / 50) << "in " << took << " ms";
    // 120 ms is over twice the 50 ms interval, long enough for the delayed repaint to show the
    // final value.
    QTest::qWait(120);
    EXPECT_EQ(count.PaintedValue, start + 40);  // caught up: the last paint shows the last key
    bar->removeEventFilter(&count);
    EXPECT_TRUE(ShowsAFullPaint(*e));
}

TEST_F(HtmlEditorTest, AfterEveryKindOfScrollTheWindowShowsWhatAFullPaintGives) {
    auto e = NewEditor(400, 200);
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("<p class=\"row\">" + std::to_string(i) + std::string(60, static_cast<char>('a' + i % 26)) +
                        " &amp; <b>end</b>");
    Load(*e, lines);
    e->setFocus();
    e->Store().SetBookmark(1, 12, 1);
    // Taken once before the steps, so every step uses the view's first size.
    const int rows = e->VisibleRows(), cols = e->VisibleColumns();
    struct Step {
        const char* Name;
        std::function<void()> Act;
    };
    const std::vector<Step> steps = {
        {"a new line at the bottom row scrolls up",
         [&] {
             e->MoveCaretToPara(rows, 3, false, true);
             e->ProcessCommand(ccNewLine, 0);
         }},
        {"the caret down past the bottom", [&] { e->ProcessCommand(ccDown, 0); }},
        {"typing past the right edge", [&] {
             e->MoveCaretToPara(e->CaretPara(), cols, false, true);
             e->ProcessCommand(ccChar, 'x');
             e->ProcessCommand(ccChar, 'y');
         }},
        {"back to the start of the line scrolls left", [&] { e->ProcessCommand(ccHome, 0); }},
        {"up and right at once", [&] { e->ScrollBy(3, -2); }},
        {"a comment opened above the view recolours it", [&] {
             e->MoveCaretToPara(1, 1, false, false);
             for (char c : std::string("<!--")) e->ProcessCommand(ccChar, c);
         }},
        {"a page down", [&] { e->ProcessCommand(ccNextPage, 0); }},
    };
    // Steps run in order on one editor, each starting where the last left the caret and the view.
    for (const Step& st : steps) {
        PaintedBy(e->viewport(), st.Act);
        EXPECT_TRUE(ShowsAFullPaint(*e)) << st.Name;
    }
}
