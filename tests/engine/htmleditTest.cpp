#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "TestUtil.h"
#include "engine/VeBase.h"
#include "engine/VeExcpt.h"
#include "engine/editor/htmledit.h"
#include "platform/SysUtils.h"

namespace {

// Colours that name themselves in failure messages.
constexpr TColor T = 1, E = 2, N = 3, Q = 4, S = 5;

THtmlPalette Pal(bool boldTags = false) { return THtmlPalette{T, E, N, Q, S, boldTags}; }

struct TRun {
    std::string Text;
    TColor Color;
    bool Bold = false;
    bool Selected = false;
    bool operator==(const TRun&) const = default;
};

void PrintTo(const TRun& r, std::ostream* os) {
    *os << "{\"" << r.Text << "\", " << r.Color << (r.Bold ? ", bold" : "") << (r.Selected ? ", selected" : "") << "}";
}

std::vector<TRun> Runs(const std::vector<THtmlCell>& cells) {
    std::vector<TRun> out;
    for (const THtmlRun& r : HtmlCellRuns(cells)) out.push_back(TRun{r.Text, r.Color, r.Bold, r.Selected});
    return out;
}

std::vector<TRun> Colour(std::string_view line, const THtmlPalette& p = Pal(), int first = 0, int count = 1000,
                        bool rowSel = false, int selFrom = 0, int selTo = 0) {
    THtmlColourState st = HtmlColourStart(p);
    std::vector<THtmlCell> cells;
    HtmlColourRow(line, first, count, rowSel, selFrom, selTo, p, st, cells);
    return Runs(cells);
}

struct ColourCase {
    const char* Name;
    const char* Line;
    std::vector<TRun> Want;
};

}  // namespace

TEST(HtmlColouring, RowsColourTagsQuotesEntitiesAndCommentsByTheRules) {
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
    for (const ColourCase& c : cases) EXPECT_EQ(Colour(c.Line), c.Want) << c.Name;
}

TEST(HtmlColouring, WithAllColoursEqualAndBoldTagsOnlyTagsAreBold) {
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

TEST(HtmlColouring, OnlyTheVisibleColumnsAreColouredStartingFromTheKnownState) {
    // scrolled past "<b>": the visible "bold" is plain text, cut after four columns
    EXPECT_EQ(Colour("<b>bold</b>", Pal(), 3, 4), (std::vector<TRun>{{"bold", T}}));
    // look-ahead for "<!-" reads the line past the visible columns
    EXPECT_EQ(Colour("x<!-- y", Pal(), 0, 2), (std::vector<TRun>{{"x<", T}}));
    EXPECT_TRUE(Colour("<b>", Pal(), 3, 10).empty());
}

// ---------------------------------------------------------------------------------------------
// The control

namespace {

struct HtmlEditorTest : ::testing::Test {
    TVeController controller;
    std::unique_ptr<TVeHtmlEditor> NewEditor(int w = 400, int h = 200) {
        auto e = std::make_unique<TVeHtmlEditor>();
        e->SetController(&controller);
        e->resize(w, h);
        e->SetSyntaxColors(clBlack, clBlue, clRed, clGreen);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
        return e;
    }
    static void Load(TVeCustomEditor& e, const std::vector<std::string>& lines) {
        for (const auto& l : lines) e.Store().AppendPara(l.data(), static_cast<int32_t>(l.size()), true);
        e.Store().UndoBuffer().Clear();
        e.StoreReformatted();
    }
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
    if (qEnvironmentVariableIsSet("HTMLEDIT_DUMP")) {
        full.save("/tmp/he_full.png");
        part.save("/tmp/he_part.png");
    }
    for (int y = lower.top(); y <= lower.bottom(); ++y)
        for (int x = lower.left(); x <= lower.right(); ++x)
            ASSERT_EQ(full.pixel(x, y), part.pixel(x, y)) << "at " << x << "," << y;
    // the tag begun on line 2 colours line 3 in neither paint: every row starts from the known state
    const auto cells = e->LineColouring(3);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].Color, ColorToRGB(clBlack));
    EXPECT_FALSE(cells[0].Bold);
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
    const int glyphTop = lh + (lh >= gh + 2 ? (lh - gh) / 2 : 0);
    EXPECT_EQ(QColor(img.pixel(1, glyphTop)), QColor(0, 128, 128));
    EXPECT_EQ(QColor(img.pixel(1, glyphTop + lh)), ToQColor(clSilver));  // none on line 3
    // line 2 on red past its text, line 1 on the window colour
    EXPECT_EQ(QColor(img.pixel(left + 20 * cw, lh + 1)), ToQColor(clRed));
    EXPECT_EQ(QColor(img.pixel(left + 20 * cw, 1)), ToQColor(clWindow));
    // the element colour is in line 2's pixels
    bool blue = false;
    for (int x = left; x < left + 3 * cw; ++x)
        for (int y = lh; y < 2 * lh; ++y) blue = blue || QColor(img.pixel(x, y)) == ToQColor(clBlue);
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
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].Color, clNavy);
    EXPECT_EQ(cells[3].Color, clMaroon);
    e->setEnabled(false);
    cells = e->LineColouring(1);
    EXPECT_EQ(cells[3].Color, ColorToRGB(clGrayText));
}

TEST_F(HtmlEditorTest, ADoubleClickHandlerCanSuppressTheWordSelection) {
    auto e = NewEditor();
    Load(*e, {"hello world"});
    int calls = 0;
    bool veto = true;
    e->OnEdDblClk = [&](QObject* sender, bool& b) {
        EXPECT_EQ(sender, e.get());
        ++calls;
        if (veto) b = false;
    };
    const QPoint at(e->LeftMargin() + e->CharWidth() * 2, e->LineHeight() / 2);
    auto dbl = [&] {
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
    EXPECT_EQ(e->SelectedText(), "hello ");
}

TEST_F(HtmlEditorTest, SelectionBufferHoldsUpTo65520CharactersAndRefusesOneMore) {
    auto e = NewEditor();
    const std::string a(30000, 'a'), b(30000, 'b'), c(6000, 'c');
    Load(*e, {a, b, c});
    uint16_t size = 7;
    EXPECT_EQ(e->GetSelTextAlloc(size), nullptr);
    EXPECT_EQ(size, 0);
    // 30000 + 2 + 30000 + 2 + 5516 = 65520 characters
    e->SelectParaRange(TParaPos{1, 1}, TParaPos{3, 5517}, false);
    auto buf = e->GetSelTextAlloc(size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(size, 65521);
    EXPECT_EQ(std::string(buf.get()), a + "\r\n" + b + "\r\n" + std::string(5516, 'c'));
    // one more character: error 264 through OnError, no buffer
    e->SelectParaRange(TParaPos{1, 1}, TParaPos{3, 5518}, false);
    std::vector<uint16_t> errors;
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
    e->SelectParaRange(TParaPos{1, 2}, TParaPos{3, 3}, false);
    uint16_t size = 0;
    auto buf = e->GetSelTextAlloc(size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::string(buf.get()), "bc\r\n\r\nde");
    EXPECT_EQ(size, 9);
}
