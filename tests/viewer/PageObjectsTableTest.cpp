// Tables: the grid, the clamps, column widths, row placing, painting and hit routing, with fixed
// metrics (12-point text: 6 pixels a character, 12 high).
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "platform/SysUtils.h"
#include "viewer/PageObjects.h"

namespace {

// This returns the first top-level table in the list, or nullptr when there is none.
ThtmlTable* TableOf(TTestDoc& d) {
    for (int i = 0; i < d.List.Count(); ++i)
        if (auto* t = dynamic_cast<ThtmlTable*>(d.List[i])) return t;
    return nullptr;
}

// This builds a one-row table of n copies of the given cell markup.
std::string Cells(int n, const char* cell = "<td>x") {
    std::string s = "<table><tr>";
    for (int i = 0; i < n; ++i) s += cell;
    return s + "</table>";
}

}  // namespace

// The colspan=3 cell and "b" make four columns. In row 0, slots 1 and 2 are placeholders behind
// the spanning cell.
TEST(Table, ColSpanThreeInARowOfTwoCellsGivesFourColumns) {
    TTestDoc d("<table><tr><td colspan=3>a<td>b<tr><td>c<td rowspan=5>d</table>");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ColumnCount, 4);
    ASSERT_EQ(t->Rows[0]->Cells.size(), 4u);
    EXPECT_EQ(t->Rows[0]->Cells[1]->ColSpan, 0) << "placeholder";
    // Row 1 is the last row, so rowspan=5 is cut to the one row left.
    EXPECT_EQ(t->Rows[1]->Cells[1]->RowSpan, 1) << "cut to the rows that remain";
}

TEST(Table, RowSpanPushesTheCellsBelowOneColumnRight) {
    // The rowspan=2 cell holds column 0 in row 1 too, so "c" moves to column 1.
    TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td rowspan=2>aa<td>b<tr><td>c</table>");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ColumnCount, 2);
    ASSERT_EQ(t->Rows[1]->Cells.size(), 2u);
    EXPECT_EQ(t->Rows[1]->Cells[0]->ColSpan, 0);
    // Positions run "aa" 0 to 1, "b" 2 and "c" 3.
    EXPECT_EQ(t->Rows[1]->Cells[1]->Cell->FirstPos, 3) << "c follows b in position order";
    // The spanning cell's height covers two 12-pixel rows, giving 24.
    EXPECT_EQ(t->Rows[0]->Cells[0]->CellHeight, 24) << "the spanning cell covers both rows";
}

TEST(Table, ThirtyColumnsLayOutAndThirtyOneRaise) {
    TTestDoc ok(Cells(30));
    EXPECT_NO_THROW(ok.Layout(300));
    // Each case goes over 30 columns: 31 cells, one colspan of 31, or two colspans of 1000.
    for (const std::string& html : {Cells(31), std::string("<table><tr><td colspan=31>x</table>"),
                                    std::string("<table><tr><td colspan=1000><td colspan=1000></table>")}) {
        TTestDoc bad(html);
        try {
            bad.Layout(300);
            ADD_FAILURE() << html;
        } catch (const EProcessError& e) {
            EXPECT_EQ(e.Message, "Table has too many Columns");
        }
    }
    // Row spans that push a row past 30 columns.
    std::string spans = "<table><tr>";
    for (int i = 0; i < 30; ++i) spans += "<td rowspan=2>x";
    spans += "<tr><td>y</table>";
    TTestDoc pushed(spans);
    EXPECT_THROW(pushed.Layout(300), EProcessError);
}

// The rows show the defaults: padding 1, spacing 2 and hspace 5. Padding is capped at 50, and a
// negative value reads as the default. Spacing is capped at 40, and a border adds 2 to it (40 + 2,
// 0 + 2) but not when border=0. A percentage width sets PercentWidth: 50% reads as 500 and 150% as
// 0. A negative hspace reads as 20.
TEST(Table, AttributeClamps) {
    struct {
        const char* Html;
        int Padding, Spacing, Width;
        bool Percent;
        int HSpace;
    } rows[] = {
        {"<table cellpadding=80>", 50, 2, 0, false, 5},
        {"<table cellspacing=60>", 1, 40, 0, false, 5},
        {"<table cellspacing=60 border>", 1, 42, 0, false, 5},
        {"<table cellspacing=0 border=1>", 1, 2, 0, false, 5},
        {"<table border=0>", 1, 2, 0, false, 5},
        {"<table width=150%>", 1, 2, 0, true, 5},
        {"<table width=50%>", 1, 2, 500, true, 5},
        {"<table width=320 hspace=-30>", 1, 2, 320, false, 20},
        {"<table cellpadding=-3>", 1, 2, 0, false, 5},
    };
    for (const auto& r : rows) {
        TTestDoc d(std::string(r.Html) + "<tr><td>x</table>");
        ThtmlTable* t = TableOf(d);
        ASSERT_TRUE(t) << r.Html;
        EXPECT_EQ(t->CellPadding, r.Padding) << r.Html;
        EXPECT_EQ(t->CellSpacing, r.Spacing) << r.Html;
        EXPECT_EQ(t->SpecWidth, r.Width) << r.Html;
        EXPECT_EQ(t->PercentWidth, r.Percent) << r.Html;
        EXPECT_EQ(t->HSpace, r.HSpace) << r.Html;
    }
}

// A cell's own bgcolor wins over its row's, and the row's wins over the table's.
TEST(Table, CellsTakeTheRowColourElseTheTableColour) {
    TTestDoc d("<table bgcolor=red><tr bgcolor=blue><td>a<td bgcolor=lime>b<tr><td>c</table>");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Rows[0]->Cells[0]->Cell->BkColor, clBlue);
    EXPECT_EQ(t->Rows[0]->Cells[1]->Cell->BkColor, clLime);
    EXPECT_EQ(t->Rows[1]->Cells[0]->Cell->BkColor, clRed);
    // A colour taken from the table still marks the cell as having a background.
    EXPECT_TRUE(t->Rows[1]->Cells[0]->Cell->BkGnd);
}

// The table width is 400, with no spacing or padding.
TEST(Table, PercentColumnsOfATableWithAWidth) {
    struct {
        const char* Name;
        std::string Html;
        std::vector<int> Widths;
    } rows[] = {
        {"four of 40% shrink alike", "<td width=40%>a<td width=40%>a<td width=40%>a<td width=40%>a", {100, 100, 100, 100}},
        {"one held at its minimum, the others share the rest",
         "<td width=40%>aaaaaaaaaaaaaaaaaaaa<td width=40%>a<td width=40%>a<td width=40%>a", {121, 93, 93, 93}},
        {"room left goes to the percentage columns by their percentages", "<td width=20%>a<td width=30%>a", {160, 240}},
        {"room left goes to the other columns by their spread", "<td width=25%>a<td>aa bb<td>aaaa bbbb", {100, 111, 189}},
        {"room left with no spread is shared equally", "<td width=25%>a<td>aa<td>aaaa", {100, 144, 156}},
    };
    for (const auto& r : rows) {
        TTestDoc d("<table width=400 cellspacing=0 cellpadding=0><tr>" + r.Html + "</table>");
        d.Layout(600);
        ThtmlTable* t = TableOf(d);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Widths, r.Widths) << r.Name;
    }
}

// The fixed column keeps its 10 pixels, and column 1 shares what remains of the available width.
TEST(Table, FixedWidthCellsShareByMinimumAndMaximum) {
    // Column 0: a 10-pixel cell; column 1: minimum 24 ("aaaa"), maximum 54.
    struct {
        int Available;
        std::vector<int> Widths;
    } rows[] = {
        {30, {10, 24}},    // the minimums cover the width
        {100, {10, 54}},   // the maximums fit
        {49, {10, 39}},    // in between: 24 + 30 * 15 / 30
    };
    for (const auto& r : rows) {
        TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td width=10>a<td>aaaa bbbb</table>");
        d.Layout(r.Available);
        ThtmlTable* t = TableOf(d);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->HasFixedWidthCell);
        EXPECT_EQ(t->Widths, r.Widths) << r.Available;
    }
}

// At 300, both columns reach their maximums: 54 for "aaaa bbbb" and 12 for "cc".
TEST(Table, UnsizedTableIsAsWideAsItsContentAtMost) {
    TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td>aaaa bbbb<td>cc</table>");
    d.Layout(300);
    EXPECT_EQ(TableOf(d)->Widths, (std::vector<int>{54, 12}));
    TTestDoc narrow("<table cellspacing=0 cellpadding=0><tr><td>aaaa bbbb<td>cc</table>");
    narrow.Layout(50);
    // At 50, the 14 pixels above the minimums of 24 and 12 all go to column 0, the only one with a
    // spread.
    EXPECT_EQ(TableOf(narrow)->Widths, (std::vector<int>{38, 12})) << "24 + 30 * 14 / 30";
}

TEST(Table, SpanOverColumnsWithZeroMinimumsSharesEqually) {
    // Regression: the span's excess was divided by the sum of the minimums, which is 0 here.
    TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td colspan=2>aaaaa<tr><td><td></table>");
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    int mn = 0, mx = 0;
    t->MinMaxWidth(d.M, mn, mx);
    EXPECT_EQ(mn, 30);
    std::vector<int> mins, maxs;
    t->GetMinMax(d.M, mins, maxs, false, 0);
    EXPECT_EQ(mins, (std::vector<int>{15, 15}));
    EXPECT_EQ(maxs, (std::vector<int>{15, 15}));
}

// No Layout runs here, so Initialize sets up the grid before GetMinMax.
TEST(Table, SpanExcessSpreadsInProportionToTheColumns) {
    TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td colspan=2>aaaaaaaaaaaaaaaaaaaa<tr><td>a<td>aaa</table>");
    ThtmlTable* t = TableOf(d);
    std::vector<int> mins, maxs;
    t->Initialize();
    t->GetMinMax(d.M, mins, maxs, false, 0);
    // 120 over 6 and 18: the excess 96 goes 24 and 72.
    EXPECT_EQ(mins, (std::vector<int>{30, 90}));
}

// The four-line cell makes the row 4 * 12 = 48 high.
TEST(Table, VerticalAlignmentInATallRow) {
    TTestDoc d("<table cellspacing=0 cellpadding=0><tr><td valign=top>a<td valign=middle>b<td valign=bottom>c"
               "<td valign=baseline>d<td>e<td valign=top>x<br>x<br>x<br>x</table>");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    const auto& cells = t->Rows[0]->Cells;
    EXPECT_EQ(t->Rows[0]->RowHeight, 48);
    EXPECT_EQ(cells[0]->ContentOffset, 0);
    // A one-line cell is 12 high. Middle gives (48 - 12) / 2 = 18, and bottom gives 48 - 12 = 36.
    EXPECT_EQ(cells[1]->ContentOffset, 18);
    EXPECT_EQ(cells[2]->ContentOffset, 36);
    EXPECT_EQ(cells[3]->ContentOffset, 0) << "baseline acts as top";
    EXPECT_EQ(cells[4]->ContentOffset, 18) << "middle is the default";
    // With no spacing or padding, the cell content's top is the table top plus the offset.
    EXPECT_EQ(cells[2]->Cell->ContentTop, t->Top + 36);
}

// Both cells are equal, at 34, and the grid is 78 wide. A point in the spacing belongs to the cell
// whose box follows it.
TEST(Table, HitsInTheSpacingGoToTheCellAndTheGridEdgeToNone) {
    TTestDoc d("<table cellspacing=10 cellpadding=0><tr><td>aaaa<td>bbbb</table><p>below");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->Widths, (std::vector<int>{34, 34}));
    EXPECT_EQ(t->TableWidth, 78);
    TCell* first = t->Rows[0]->Cells[0]->Cell.get();
    TCell* second = t->Rows[0]->Cells[1]->Cell.get();
    EXPECT_EQ(t->ContentAt(12, 15), first);
    EXPECT_EQ(t->ContentAt(38, 15), second) << "spacing left of the box";
    EXPECT_EQ(t->ContentAt(50, 3), second) << "spacing above the box";
    // x 78 is the grid's right edge, so no cell slot holds it, nor does the point just outside at
    // 79.
    EXPECT_EQ(t->ContentAt(78, 15), nullptr) << "on the grid's right edge: in the grid, in no slot";
    EXPECT_EQ(t->ContentAt(79, 15), nullptr);
    TUrlTarget url;
    TFormControlObj* ctl = nullptr;
    // Points below the painted height or below the table's height find neither a link nor a cursor
    // place.
    EXPECT_FALSE(t->GetURL(d.M, 12, t->PaintHeight + 1, url, ctl));
    int xr, yr, ht;
    TCell* cell = nullptr;
    bool inText = false;
    EXPECT_EQ(t->FindCursor(d.M, 12, t->Height + 1, xr, yr, ht, cell, inText), -1);
}

// A top caption takes the first 12-pixel line, so y 3 reaches the caption and y 15 the cell below
// it.
TEST(Table, CaptionOnTopOrBelowTakesItsPoints) {
    TTestDoc top("<table cellspacing=0 cellpadding=0><caption>cap</caption><tr><td>aaaaaaaa</table>");
    top.Layout(300);
    ThtmlTable* t = TableOf(top);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->CaptionHeight, 12);
    EXPECT_EQ(t->ContentAt(5, 3), t->Caption->Cell.get());
    EXPECT_EQ(t->ContentAt(5, 15), t->Rows[0]->Cells[0]->Cell.get());
    TTestDoc below("<table cellspacing=0 cellpadding=0><caption align=bottom>cap</caption><tr><td>aaaaaaaa</table>");
    below.Layout(300);
    ThtmlTable* b = TableOf(below);
    // A bottom caption adds nothing above the grid. It starts after the 12-pixel grid, so y 15
    // reaches it.
    EXPECT_EQ(b->CaptionHeight, 0);
    EXPECT_EQ(b->GridHeight, 12);
    EXPECT_EQ(b->ContentAt(5, 15), b->Caption->Cell.get());
    EXPECT_EQ(b->Caption->Cell->ContentTop, b->Top + 12);
    // A caption wider than the grid centres the grid under it.
    TTestDoc wide("<table cellspacing=0 cellpadding=0><caption>a caption</caption><tr><td>ab</table>");
    wide.Layout(300);
    ThtmlTable* w = TableOf(wide);
    EXPECT_EQ(w->TotalWidth, 42) << "the caption's minimum: its longest word";
    EXPECT_EQ(w->GridIndent, (42 - 12) / 2);
}

TEST(Table, CenteredTableStandsInTheMiddle) {
    // The 12-pixel table in 100 pixels stands at (100 - 12) / 2 = 44.
    TTestDoc d("<table align=center cellspacing=0 cellpadding=0><tr><td>ab</table>");
    d.Layout(100);
    EXPECT_EQ(TableOf(d)->BlockIndent, 44);
}

TEST(Table, PaintsBackgroundsBordersAndTheBorderColour) {
    // A border with the default spacing gives 2 + 2 = 4. The second row's cells give the columns
    // their widths.
    TTestDoc two("<table border=1 bordercolor=red cellpadding=0><tr><td bgcolor=lime>ab<td><tr><td>c<td>efgh</table>");
    two.Layout(300);
    ThtmlTable* t = TableOf(two);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->CellSpacing, 4);
    ASSERT_EQ(t->Widths, (std::vector<int>{16, 28}));
    TRecordingCanvas canvas(two.M);
    // The whole list is painted into a 300 x 300 rectangle, so every call is recorded.
    two.List.Draw(canvas, TRect{0, 0, 300, 300}, 0, 300, 0);
    auto has = [&](const std::string& s) {
        for (const auto& c : canvas.Calls)
            if (c.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("FillRect 4,4,16,16 brush=00FF00")) << "the lime box";
    // The red fill covers the empty cell (x 20..44, y 4..16) and never the lime box.
    bool emptyCovered = false, limeCovered = false;
    // Only FillRects with the border colour's brush count. The probe (30, 10) lies in the empty
    // cell, and (10, 10) in the lime one.
    for (const auto& c : canvas.Calls) {
        int l, tp, r, b;
        if (sscanf(c.c_str(), "FillRect %d,%d,%d,%d brush=0000FF", &l, &tp, &r, &b) != 4 ||
            c.find("brush=0000FF") == std::string::npos)
            continue;
        if (l <= 30 && 30 < r && tp <= 10 && 10 < b) emptyCovered = true;
        if (l <= 10 && 10 < r && tp <= 10 && 10 < b) limeCovered = true;
    }
    EXPECT_TRUE(emptyCovered);
    EXPECT_FALSE(limeCovered);
    // Lowered frames one pixel outside the boxes of the cells with content; none for the empty one.
    EXPECT_TRUE(has("Line 3,16-3,3")) << "left side of the lime cell's frame";
    EXPECT_FALSE(has("Line 19,16-19,3")) << "no frame for the empty cell";
    // The grid's raised frame.
    EXPECT_TRUE(has("Line 0,35-0,0"));
}

TEST(Table, CopyGivesTheCellTextsInOrderCaptionFirst) {
    // The sink keeps the copied text and forwards each piece to the counting base.
    struct TCollect : SelTextCount {
        std::string Text;
        void AddText(const char* p, int n) override {
            if (p) Text.append(p, static_cast<size_t>(n));
            SelTextCount::AddText(p, n);
        }
    } sink;
    TTestDoc d("<table><caption>cap</caption><tr><td>a<td>b<tr><td>c</table>");
    d.Layout(300);
    // The selection from 0 to 1000 covers every position of the document.
    d.List.SelStart = 0;
    d.List.SelEnd = 1000;
    d.List.TextSink = &sink;
    d.List.CopyToClipboard();
    d.List.TextSink = nullptr;
    std::string letters;
    // Line breaks are dropped so that only the order of the texts is compared.
    for (char c : sink.Text)
        if (c != '\r' && c != '\n') letters += c;
    // The caption comes first, then the cells row by row: "a", "b", then "c".
    EXPECT_EQ(letters, "capabc");
}

TEST(Table, ACopyKeepsTheGridButNotTheBackgroundFlags) {
    TTestDoc d("<table bgcolor=red bordercolor=blue><tr><td colspan=2>ab<tr><td>c<td>d</table>");
    d.Layout(300);
    ThtmlTable* t = TableOf(d);
    TSectionList other;
    // The copy is made for another, empty list.
    auto copy = t->CreateCopy(&other);
    auto* c = dynamic_cast<ThtmlTable*>(copy.get());
    ASSERT_TRUE(c);
    // The copy has neither the background flag nor the border colour flag. The grid, the widths
    // and the cell contents match the original.
    EXPECT_FALSE(c->HasBackground);
    EXPECT_FALSE(c->HasBorderColor);
    EXPECT_EQ(c->ColumnCount, 2);
    EXPECT_EQ(c->Widths, t->Widths);
    EXPECT_EQ(c->Rows[1]->Cells[1]->Cell->Count(), 1);
}

TEST(Table, ReaderErrorInsideACellKeepsTheTableAndTheListIntact) {
    // Regression: the parser went on filling the cell that the unwinding table had freed.
    TSectionList list;
    TNameList names;
    const std::string html = "<table><tr><td>a<table><tr><td>b<!-- never closed";
    // The inner table's comment never closes, so the parse raises EParseError while inside the
    // inner cell.
    EXPECT_THROW(ParseHtmlBuffer(list, &names, html.data(), static_cast<int>(html.size()), TParseCallbacks()),
                 EParseError);
    // What was read is kept: the outer table with its one row, whose first cell ends with the
    // inner table.
    ASSERT_EQ(list.Count(), 1);
    auto* outer = dynamic_cast<ThtmlTable*>(list[0]);
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->Rows.size(), 1u);
    EXPECT_TRUE(dynamic_cast<ThtmlTable*>(outer->Rows[0]->Cells[0]->Cell->Last()));
}

TEST(Table, ARefusedTableIsRefusedAgainAtEveryLaterLayout) {
    // The model itself: the second layout (a resize) raises the same error, never lays out the
    // half-expanded grid.
    const std::string html = "<table><tr><td colspan=20>a<td colspan=20>b</table><p>after";
    TTestDoc d(html);
    TFixedTextMeasurer m;
    // Laying out the same list at a second width raises the error again.
    for (int width : {300, 120}) {
        int sw = 0, curs = 0;
        EXPECT_THROW(d.List.DoLogic(m, 0, width, sw, curs), EProcessError) << width;
    }
    // The document drops the page at the error, and lays out what is left at any width.
    TTestDoc doc(html);
    // A Layout through the document empties the list at the error, so the next layout has nothing
    // to refuse.
    EXPECT_THROW(doc.Layout(300), EProcessError);
    EXPECT_EQ(doc.List.Count(), 0);
    EXPECT_NO_THROW(doc.Layout(120));
}

TEST(Table, NestedTablesAreMeasuredOncePerLayoutAtAWidth) {
    // Each level used to lay its cells out twice (measure, then place): 2^depth layouts of the
    // innermost cell.
    const int depth = 16;
    // The table levels are 16 deep, and each has a single cell holding the next level.
    std::string html;
    for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
    html += "deep";
    for (int i = 0; i < depth; ++i) html += "</table>";
    TTestDoc d(html);
    d.Layout(800);
    TCell* inner = nullptr;
    // This walks down the first cell of each level until a cell no longer starts with a table.
    for (ThtmlTable* t = TableOf(d); t;) {
        inner = t->Rows[0]->Cells[0]->Cell.get();
        t = inner->Count() > 0 ? dynamic_cast<ThtmlTable*>((*inner)[0]) : nullptr;
    }
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Count(), 1);
    // The innermost cell may be laid out at most 2 * 16 + 2 = 34 times.
    EXPECT_LE(inner->Layouts, 2 * depth + 2);
    // The same layout again: the same figures.
    const std::string first = DumpSections(d.List, true);
    d.Layout(800);
    EXPECT_EQ(DumpSections(d.List, true), first);
}

namespace {

// Every cell of the tables in the cell, depth first, with their places.
void CollectCells(TCell& cell, std::vector<TCell*>& out) {
    for (int i = 0; i < cell.Count(); ++i)
        if (auto* t = dynamic_cast<ThtmlTable*>(cell[i])) {
            if (t->Caption) {
                out.push_back(t->Caption->Cell.get());
                CollectCells(*t->Caption->Cell, out);
            }
            for (const auto& row : t->Rows)
                for (const auto& c : row->Cells) {
                    out.push_back(c->Cell.get());
                    CollectCells(*c->Cell, out);
                }
        }
}

// This writes each cell's ContentTop, FirstPos and CharCount, in the order CollectCells gives.
std::string CellPlaces(TTestDoc& d) {
    std::vector<TCell*> cells;
    CollectCells(d.List, cells);
    std::string s;
    for (const TCell* c : cells) s += Fmt("%d/%d/%d ", c->ContentTop, c->FirstPos, c->CharCount);
    return s;
}

// Tables nested depth deep, each level with a caption, a spanning cell aligned to the bottom,
// a float and a list before the next level.
std::string NestedPage(int depth) {
    std::string html;
    for (int i = 0; i < depth; ++i)
        html += "<table border=1 cellpadding=2><caption>level</caption><tr><td valign=top>a b c"
                "<td rowspan=2 valign=bottom>tall<br>cell<tr><td><img align=left width=8 height=30>"
                "<img width=\"50%\" height=10><ul><li>item</ul>";
    html += "deep";
    for (int i = 0; i < depth; ++i) html += "</table>after";
    return html;
}

}  // namespace

// The reference document lays cells out again where they are placed, and the other reuses the
// measured layouts. Pages, heights, cell places and paint calls must match at every width.
TEST(Table, NestedCellsAreLaidOutOncePerLayoutAndMovedToTheirPlace) {
    // A measured cell used to be laid out again where it was placed, at every level above it:
    // the cell at depth k k times per layout. Moved instead, the page must come out the same.
    const int depth = 24;
    TTestDoc moved(NestedPage(depth)), laidOut(NestedPage(depth));
    // This switch makes the reference document lay its cells out again.
    laidOut.List.ReusesCellLayouts = false;
    int layouts = 0;
    // The widths change and then repeat, so a reused layout must follow a new width and also stay
    // stable at an old one.
    for (const int width : {800, 300, 800, 800}) {
        const std::string reference = laidOut.Layout(width);
        EXPECT_EQ(moved.Layout(width), reference) << width;
        ++layouts;
        EXPECT_EQ(moved.DocHeight, laidOut.DocHeight);
        EXPECT_EQ(CellPlaces(moved), CellPlaces(laidOut)) << width;
        TRecordingCanvas a(moved.M), b(laidOut.M);
        moved.Paint(a, TRect{0, 0, width, 4000}, 0, width, 0);
        laidOut.Paint(b, TRect{0, 0, width, 4000}, 0, width, 0);
        EXPECT_EQ(a.Calls, b.Calls) << width;
        std::vector<TCell*> cells;
        CollectCells(moved.List, cells);
        ASSERT_GE(cells.size(), static_cast<size_t>(depth) * 4);
        // After the n-th layout, no cell has been laid out more than n times: once per layout.
        for (size_t i = 0; i < cells.size(); ++i) EXPECT_LE(cells[i]->Layouts, layouts) << "cell " << i;
    }
}
