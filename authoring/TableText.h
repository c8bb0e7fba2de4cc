#pragma once
// The table designer's text rules, free of any window: the text of a new table, the preview
// buffer with the caret marker, finding the table and the cell the caret is in, moving between
// cells and rows, and rebuilding table and cell tags.
//
// Text is the editor's text as one string, its lines joined by one LF; positions are offsets in
// it. Tags are found without regard to letter case and with any attributes.

#include <string>
#include <vector>

// The text of a new table of rows x cols cells, every line prefixed by indent and ended by LF;
// "</TABLE>" follows a line end of its own. First-row headings make row 1 of TH cells,
// first-column headings column 1. A row whose text would pass 255 characters is split at a whole
// cell, the rest going on after four blanks.
std::string NewTableText(int rows, int cols, bool firstRowHeadings, bool firstColHeadings, const std::string& indent);

// The preview's caret marker.
extern const char* const kCaretMarker;
// The lines joined by line ends, the marker inserted before the character at the caret's column
// (both from 1) of the caret's line, or at the line's end when the caret stands past it.
std::string PreviewBuffer(const std::vector<std::string>& lines, int caretLine, int caretCol);

// A picture source of the preview as a local path: a file URL is converted (to the system's
// bytes for the name, as every path), anything else is taken as it is; letter case kept.
std::string PreviewPicturePath(const std::string& src);

// One attribute of a tag: its name upper-cased, its text as written (name, "=" and value) and its
// value without quotes.
struct TTagAttribute {
    std::string Name, Raw, Value;
};
// The attributes of a tag text ("<TD ALIGN=left NOWRAP>"), in order.
std::vector<TTagAttribute> TagAttributes(const std::string& tagText);
// The value of an attribute of a tag text; empty when absent.
std::string TagAttrValue(const std::string& tagText, const std::string& attr);

// A range of the text; Start is npos when nothing was found.
struct TTextSpan {
    size_t Start = std::string::npos, End = std::string::npos;
    bool Found() const { return Start != std::string::npos; }
};
// The start tag of the innermost table that holds pos (nested tables before pos skipped).
TTextSpan TableTagAround(const std::string& text, size_t pos);
// The start tag (TD or TH) of the cell pos is in, within the innermost table that holds pos.
TTextSpan CellTagAround(const std::string& text, size_t pos);
// The start tag of the row pos is in, within the innermost table that holds pos.
TTextSpan RowTagAround(const std::string& text, size_t pos);
// The caption of the table whose start tag ends at tableTagEnd (its own caption, never one of a
// nested table), start tag through end tag; not found when the table has none.
TTextSpan CaptionOf(const std::string& text, size_t tableTagEnd);

// Cell navigation: the position just after the start tag of the next cell from pos, of the cell
// before the one pos is in, of the first cell of the next row, of the first cell of the row
// before; npos when there is none (the caret stays).
size_t NextCellPos(const std::string& text, size_t pos);
size_t PrevCellPos(const std::string& text, size_t pos);
size_t NextRowPos(const std::string& text, size_t pos);
size_t PrevRowPos(const std::string& text, size_t pos);
// With "<" right of pos, the position after the next ">"; with ">" left of pos, the position of
// the "<" before it; npos when the caret does not move.
size_t SkipTagPos(const std::string& text, size_t pos);
size_t SkipTagBackPos(const std::string& text, size_t pos);

// What the table properties dialog edits.
struct TTableFields {
    bool Border = true;
    std::string BorderWidth, Width, Padding, Spacing, Caption, CaptionAlign;
};
// The properties of the table around pos (a new table's when there is none).
TTableFields ReadTableProps(const std::string& text, size_t pos);
// "<TABLE" + BORDER (with its width when one is given), CELLPADDING, CELLSPACING, WIDTH, then
// every other attribute of oldTag as written, then ">".
std::string BuildTableTag(const std::string& oldTag, const TTableFields& props);
// Rewrites the start tag and the caption of the table around pos; pos follows the text. False
// (nothing changed) when pos is in no table.
bool ApplyTableProps(std::string& text, size_t& pos, const TTableFields& props);

// What the cell dialog edits.
struct TCellProps {
    std::string Width, Height, ColSpan, BgColor;
};
TCellProps ReadCellProps(const std::string& cellTag);
// The tag's element (TD, TH or TR) with WIDTH, HEIGHT, COLSPAN and BGCOLOR from props, then every
// other attribute of oldTag as written.
std::string BuildCellTag(const std::string& oldTag, const TCellProps& props);
// Rewrites the start tag of the cell (or row) around pos; pos follows the text. False when pos is
// in no cell (row).
bool ApplyCellProps(std::string& text, size_t& pos, const TCellProps& props);
bool ApplyRowProps(std::string& text, size_t& pos, const TCellProps& props);
