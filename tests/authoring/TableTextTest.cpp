/*
 * Tests the text helpers behind table authoring. They generate new tables, build the caret-marked
 * preview buffer, map picture URLs to local paths, move between cells, rows and tags, and rewrite
 * table and cell tags while keeping attributes the dialogs do not manage. The local helpers split
 * generated text into lines and reduce each row to the kinds of its cells, so the expectations
 * stay short.
 */
#include <gtest/gtest.h>

#include "authoring/TableText.h"

namespace {

// Splits on '\n' only. A trailing newline yields a final empty string and empty input yields one
// empty string, which is why the 1x1 table below ends with "" before "</TABLE>".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The cell elements of each row of a generated table, "TH TD" per row.
std::vector<std::string> CellKinds(const std::string& text) {
    std::vector<std::string> rows;
    for (const std::string& line : Lines(text)) {
        // Each line holding "<TR>" starts a new row, so the generated text must open a row before
        // its first cell for rows.back() to exist.
        if (line.find("<TR>") != std::string::npos) rows.emplace_back();
        const size_t at = line.find("<T");
        // Only the tags "<TD>" and "<TH>" with no attributes count; substr(at + 1, 2) keeps "TD"
        // or "TH".
        if (at != std::string::npos && (line.compare(at, 4, "<TD>") == 0 || line.compare(at, 4, "<TH>") == 0))
            rows.back() += (rows.back().empty() ? "" : " ") + line.substr(at + 1, 2);
    }
    return rows;
}

// Returns the offset just past the match, which is where the caret sits inside a cell after its
// start tag, or npos if there is no match.
size_t After(const std::string& text, const std::string& what, size_t from = 0) {
    const size_t at = text.find(what, from);
    return at == std::string::npos ? at : at + what.size();
}

}  // namespace

TEST(TableText, NewTablesAsTheSizeDialogAsksForThem) {
    EXPECT_EQ(Lines(NewTableText(1, 1, false, false, "")),
              (std::vector<std::string>{"<TABLE BORDER>", "<TR>", "   <TD> </TD>", "</TR>", "", "</TABLE>"}));
    // rowHeadings makes every cell of the first row a TH; colHeadings makes the first cell of
    // every row a TH. For example, true with false gives "TH TH" then "TD TD".
    struct Case {
        bool rowHeadings, colHeadings;
        std::vector<std::string> kinds;
    } cases[] = {
        {false, false, {"TD TD", "TD TD"}},
        {true, false, {"TH TH", "TD TD"}},
        {false, true, {"TH TD", "TH TD"}},
        {true, true, {"TH TH", "TH TD"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellKinds(NewTableText(2, 2, c.rowHeadings, c.colHeadings, "")), c.kinds)
            << c.rowHeadings << c.colHeadings;
}

TEST(TableText, ALongRowIsSplitAtAWholeCellAndANestedTableIsIndented) {
    // 30 cells of 14 characters pass 255 characters: after 17 cells the rest goes on after four
    // blanks (and once more after the next 17, which 13 cells do not reach).
    const std::vector<std::string> lines = Lines(NewTableText(1, 30, false, false, ""));
    // Two lines for "<TABLE BORDER>" and "<TR>", one per cell, then "</TR>", the empty line and
    // "</TABLE>": 2 + 30 + 3 = 35.
    ASSERT_EQ(lines.size(), 2u + 30u + 3u);
    for (size_t i = 2; i < 2 + 30; ++i)
        EXPECT_EQ(lines[i], i == 2 + 17 ? "       <TD> </TD>" : "   <TD> </TD>") << i;

    // A five-blank indent argument prefixes every non-empty line of the nested table.
    for (const std::string& line : Lines(NewTableText(2, 2, false, false, "     "))) {
        if (!line.empty()) {
            EXPECT_EQ(line.compare(0, 5, "     "), 0) << line;
        }
    }
}

TEST(TableText, ThePreviewJoinsLinesAndMarksTheCaret) {
    const std::vector<std::string> lines{"<TD>ab</TD>", "<B>x</B>"};
    // Lines are joined with a line end, so words and attributes on two lines stay apart.
    EXPECT_EQ(PreviewBuffer(lines, 0, 0), "<TD>ab</TD>\n<B>x</B>");
    // Row and column count from 1: row 1, column 6 puts the marker before the sixth character, the
    // 'b' at offset 5.
    EXPECT_EQ(PreviewBuffer(lines, 1, 6), "<TD>a" + std::string(kCaretMarker) + "b</TD>\n<B>x</B>");
    // A column past the end of the row puts the marker at the row's end.
    EXPECT_EQ(PreviewBuffer(lines, 2, 40), "<TD>ab</TD>\n<B>x</B>" + std::string(kCaretMarker));
    // A row and column of 0 (the first expectation) add no marker; row 2, column 1 marks the start
    // of the second line.
    EXPECT_EQ(PreviewBuffer(lines, 2, 1), "<TD>ab</TD>\n" + std::string(kCaretMarker) + "<B>x</B>");
}

TEST(TableText, PreviewPicturesKeepTheirCaseAndFileURLsBecomePaths) {
    // The scheme is matched without regard to case, %20 becomes a blank, and the case of
    // directories and file names is kept.
    EXPECT_EQ(PreviewPicturePath("file:///home/Ann/My%20Pics/Logo.GIF"), "/home/Ann/My Pics/Logo.GIF");
    EXPECT_EQ(PreviewPicturePath("FILE:///srv/A.png"), "/srv/A.png");
    // A name beyond ASCII is the file's name on disk, not the page's 8-bit text of it.
    EXPECT_EQ(PreviewPicturePath("file:///srv/caf%C3%A9.gif"), "/srv/caf\xC3\xA9.gif");
    // An unencoded 8-bit byte and the percent-encoded UTF-8 form of the same name give the same
    // path.
    EXPECT_EQ(PreviewPicturePath("file:///srv/caf\xE9.gif"), "/srv/caf\xC3\xA9.gif");
    EXPECT_EQ(PreviewPicturePath("/srv/Pics/B.Png"), "/srv/Pics/B.Png");
    // Paths without a scheme, absolute or relative, pass through unchanged.
    EXPECT_EQ(PreviewPicturePath("pics/C.gif"), "pics/C.gif");
}

TEST(TableText, CellNavigationFindsCellsWithAttributes) {
    const std::string text =
        "<TABLE BORDER>\n<TR>\n   <td align=\"left\">a</td>\n   <TH ROWSPAN=2>b</TH>\n</TR>\n"
        "<TR>\n   <TD>c</TD>\n</TR>\n</TABLE>";
    const size_t a = After(text, "\"left\">"), b = After(text, "ROWSPAN=2>"), c = After(text, "<TD>");
    // Cell tags are found whatever their case and with attributes; each position returned is just
    // past the start tag.
    EXPECT_EQ(NextCellPos(text, 0), a);
    EXPECT_EQ(NextCellPos(text, a), b);
    EXPECT_EQ(NextCellPos(text, b), c);
    EXPECT_EQ(NextCellPos(text, c), std::string::npos);
    EXPECT_EQ(PrevCellPos(text, c), b);
    // From inside cell b the previous cell is a, while from just past b's tag (c's case above) the
    // step goes back one cell only.
    EXPECT_EQ(PrevCellPos(text, b + 1), a);
    EXPECT_EQ(PrevCellPos(text, a), std::string::npos);
    // NextRowPos lands in the first cell of the next row, skipping b, which is in a's row.
    EXPECT_EQ(NextRowPos(text, a), c);
    EXPECT_EQ(PrevRowPos(text, c), a);
    EXPECT_EQ(PrevRowPos(text, a), std::string::npos);
    // Skipping over a tag and back.
    EXPECT_EQ(SkipTagPos(text, c - 4), c);
    EXPECT_EQ(SkipTagBackPos(text, c), c - 4);
    // c is at the letter 'c', not at a '<', so there is no tag to skip; likewise the character
    // before c + 1 is not a '>'.
    EXPECT_EQ(SkipTagPos(text, c), std::string::npos);
    EXPECT_EQ(SkipTagBackPos(text, c + 1), std::string::npos);
}

TEST(TableText, TableTagsCarryWhatTheDialogDoesNotEdit) {
    TTableFields f;
    f.Border = false;
    // The Border flag alone adds or drops the bare BORDER attribute.
    EXPECT_EQ(BuildTableTag("<TABLE BORDER>", f), "<TABLE>");
    f.Border = true;
    EXPECT_EQ(BuildTableTag("<TABLE>", f), "<TABLE BORDER>");
    f.BorderWidth = "2";
    f.Padding = "4";
    f.Spacing = "0";
    f.Width = "80%";
    // The managed attributes come first, uppercase and quoted, with the old border=1 replaced. The
    // unmanaged align and class follow as they were written.
    EXPECT_EQ(BuildTableTag("<table align=center border=1 class=\"wide\">", f),
              "<TABLE BORDER=\"2\" CELLPADDING=\"4\" CELLSPACING=\"0\" WIDTH=\"80%\" align=center class=\"wide\">");
}

TEST(TableText, EditingATHCellKeepsItsAttributesAndLeavesTheTDBeforeIt) {
    std::string text = "<TABLE>\n<TR><TD WIDTH=5>x</TD><TH ROWSPAN=2 ALIGN=right BGCOLOR=red>y</TH></TR>\n</TABLE>";
    size_t pos = text.find('y');
    const TTextSpan cell = CellTagAround(text, pos);
    ASSERT_TRUE(cell.Found());
    const TCellProps read = ReadCellProps(text.substr(cell.Start, cell.End - cell.Start));
    EXPECT_EQ(read.BgColor, "red");
    // WIDTH=5 belongs to the TD before the TH, so the cell around the caret reports no width.
    EXPECT_EQ(read.Width, "");
    // The second field stays empty and writes nothing. ROWSPAN and ALIGN are kept after the
    // managed attributes, and BGCOLOR=red is replaced.
    ASSERT_TRUE(ApplyCellProps(text, pos, TCellProps{"40", "", "2", "#00ff00"}));
    EXPECT_EQ(text, "<TABLE>\n<TR><TD WIDTH=5>x</TD><TH WIDTH=\"40\" COLSPAN=\"2\" BGCOLOR=\"#00ff00\" ROWSPAN=2 "
                    "ALIGN=right>y</TH></TR>\n</TABLE>");
    // The tag before the caret grows, so pos is moved by the same amount.
    EXPECT_EQ(text[pos], 'y');  // the caret follows the text
    size_t outside = 0;
    // Offset 0 is inside "<TABLE>", not in a cell, so the call refuses and the text is unchanged.
    EXPECT_FALSE(ApplyCellProps(text, outside, TCellProps{}));
}

TEST(TableText, ANestedTablesPropertiesLeaveTheOuterCaption) {
    const std::string original =
        "<TABLE BORDER><CAPTION>Outer</CAPTION>\n<TR><TD>\n"
        "     <TABLE BORDER>\n     <TR><TD>in</TD></TR>\n     </TABLE>\nafter</TD></TR>\n</TABLE>";
    std::string text = original;
    size_t pos = text.find("in<");
    // The caret is in the inner table, which has no caption; the outer caption is not reported.
    EXPECT_EQ(ReadTableProps(text, pos).Caption, "");
    TTableFields f;
    f.Caption = "Inner";
    f.CaptionAlign = "bottom";
    ASSERT_TRUE(ApplyTableProps(text, pos, f));
    EXPECT_NE(text.find("<CAPTION>Outer</CAPTION>"), std::string::npos);
    // The caption goes straight after the inner start tag, with CaptionAlign written as a quoted
    // ALIGN.
    EXPECT_NE(text.find("     <TABLE BORDER><CAPTION ALIGN=\"bottom\">Inner</CAPTION>\n"), std::string::npos);
    EXPECT_EQ(text.compare(pos, 2, "in"), 0);

    // After the nested table the caret is in the outer one again: its caption is read and
    // replaced.
    size_t outer = text.find("after");
    const TTableFields read = ReadTableProps(text, outer);
    EXPECT_EQ(read.Caption, "Outer");
    EXPECT_TRUE(read.Border);
    f.Caption = "";
    // An empty Caption removes the outer caption element, while the inner one stays.
    ASSERT_TRUE(ApplyTableProps(text, outer, f));
    EXPECT_EQ(text.find("Outer"), std::string::npos);
    EXPECT_NE(text.find("Inner"), std::string::npos);
}

TEST(TableText, AttributesAreRead) {
    // Spaces around '=', a bare name, a double-quoted value with a blank and a single-quoted value
    // are all read.
    const std::vector<TTagAttribute> a = TagAttributes("<TD ALIGN = left NOWRAP width=\"5 %\" title='a b'>");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].Name, "ALIGN");
    EXPECT_EQ(a[0].Value, "left");
    // Raw keeps the attribute as written, including its quotes, while Value drops them.
    EXPECT_EQ(a[1].Raw, "NOWRAP");
    EXPECT_EQ(a[2].Value, "5 %");
    EXPECT_EQ(a[3].Raw, "title='a b'");
    // Names match without regard to case and only as whole names, so CELLBORDER=3 is skipped.
    EXPECT_EQ(TagAttrValue("<TABLE CELLBORDER=3 BORDER=1>", "border"), "1");
}
