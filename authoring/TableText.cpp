/*
 * Edits HTML table markup in a plain text buffer by scanning tags, with no document tree. NextTag
 * finds the next "<name", and LevelsAt replays every tag before a position to learn which table,
 * row and cell enclose it. The Read and Apply functions use those spans to read attributes from a
 * TABLE or cell tag and to write back a rebuilt tag. Replace keeps the caller's position on the
 * same text through each edit. NewTableText builds a fresh table, PreviewBuffer marks the caret
 * for a preview, and the Next and Prev functions move between cells and rows.
 */
#include "TableText.h"

#include <QUrl>

#include "platform/Win1252.h"

const char* const kCaretMarker = "|<A NAME=\"tyrkq\"></A>";

namespace {

constexpr size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One tag of the text: "<" at Start, End one past its ">" (or the text's end), its element name
// upper-cased and whether it is an end tag.
struct TTagAt {
    size_t Start = npos, End = npos;
    std::string Name;
    bool Closing = false;
};

// The next tag whose "<" is at or after from; Start npos when there is none.
TTagAt NextTag(const std::string& text, size_t from) {
    // A "<" followed by no name, such as "< " or "<>", is skipped and the search goes on. A tag
    // with no ">" runs to the end of the text.
    for (size_t at = text.find('<', from); at != npos; at = text.find('<', at + 1)) {
        TTagAt t;
        size_t p = at + 1;
        if (p < text.size() && text[p] == '/') {
            t.Closing = true;
            ++p;
        }
        const size_t nameStart = p;
        while (p < text.size() && !IsBlank(text[p]) && text[p] != '>' && text[p] != '<' && text[p] != '/') ++p;
        if (p == nameStart) continue;
        t.Name = AnsiUpperCase(std::string_view(text).substr(nameStart, p - nameStart));
        t.Start = at;
        const size_t close = text.find('>', p);
        t.End = close == npos ? text.size() : close + 1;
        return t;
    }
    return TTagAt{};
}

bool IsCell(const TTagAt& t) { return !t.Closing && (t.Name == "TD" || t.Name == "TH"); }
bool IsRow(const TTagAt& t) { return !t.Closing && t.Name == "TR"; }

// The start tags before pos that satisfy pred, in text order.
template <class Pred>
std::vector<TTagAt> TagsBefore(const std::string& text, size_t pos, Pred pred) {
    // Scans from the start of the text on every call, so its cost grows with the text before pos.
    std::vector<TTagAt> found;
    for (TTagAt t = NextTag(text, 0); t.Start != npos && t.Start < pos; t = NextTag(text, t.Start + 1))
        if (pred(t)) found.push_back(t);
    return found;
}

template <class Pred>
TTagAt NextTagWhere(const std::string& text, size_t from, Pred pred) {
    for (TTagAt t = NextTag(text, from); t.Start != npos; t = NextTag(text, t.Start + 1))
        if (pred(t)) return t;
    return TTagAt{};
}

// Open tables and, per table, the cell open in it, for the tags before pos.
struct TTableLevel {
    TTextSpan Table, Row, Cell;
};
std::vector<TTableLevel> LevelsAt(const std::string& text, size_t pos) {
    // An open TABLE pushes a level, and its end tag pops one but never the outer level. TD/TH and
    // TR set or clear the cell and row of the innermost table. For "<TABLE><TR><TD>x" with pos at
    // the end, the last level holds all three spans; after "</TD>" its Cell is empty again. A tag
    // counts when its "<" is before pos, so a position inside a tag counts that tag.
    std::vector<TTableLevel> levels(1);  // the level outside every table
    for (TTagAt t = NextTag(text, 0); t.Start != npos && t.Start < pos; t = NextTag(text, t.Start + 1)) {
        if (t.Name == "TABLE") {
            if (!t.Closing) levels.push_back(TTableLevel{TTextSpan{t.Start, t.End}, {}, {}});
            else if (levels.size() > 1) levels.pop_back();
        } else if (t.Name == "TD" || t.Name == "TH") {
            levels.back().Cell = t.Closing ? TTextSpan{} : TTextSpan{t.Start, t.End};
        } else if (t.Name == "TR") {
            // A new row, or a row end, also ends any cell left open.
            levels.back().Cell = TTextSpan{};
            levels.back().Row = t.Closing ? TTextSpan{} : TTextSpan{t.Start, t.End};
        }
    }
    return levels;
}

// Replaces [start, end) and moves pos with the text. A pos before or at start stays, one inside
// moves to the end of the replacement, and one after shifts by the change in length. Replacing
// 4..10 with 3 characters moves 12 to 9 and 5 to 7.
void Replace(std::string& text, size_t& pos, size_t start, size_t end, const std::string& with) {
    text.replace(start, end - start, with);
    if (pos >= end) pos = pos - (end - start) + with.size();
    else if (pos > start) pos = start + with.size();
}

// " NAME=\"value\"" when value is not empty.
std::string QuotedAttr(const char* name, const std::string& value) {
    return value.empty() ? std::string() : std::string(" ") + name + "=\"" + value + "\"";
}

// The attributes of oldTag other than the named ones, each after a blank, as written.
std::string OtherAttributes(const std::string& oldTag, std::initializer_list<const char*> edited) {
    std::string rest;
    for (const TTagAttribute& a : TagAttributes(oldTag)) {
        bool known = false;
        for (const char* e : edited) known = known || a.Name == e;
        if (!known) rest += " " + a.Raw;
    }
    return rest;
}

}  // namespace

// Cells in row 1 and/or column 1 become TH as asked; every cell holds one blank.
std::string NewTableText(int rows, int cols, bool firstRowHeadings, bool firstColHeadings, const std::string& indent) {
    std::string text = indent + "<TABLE BORDER>\n";
    for (int r = 1; r <= rows; ++r) {
        std::string row = indent + "<TR>\n";
        for (int c = 1; c <= cols; ++c) {
            const char* tag = (c == 1 && firstColHeadings) || (r == 1 && firstRowHeadings) ? "TH" : "TD";
            const std::string cell = indent + "   <" + tag + "> </" + tag + ">\n";
            // Once a row's text would pass 255 characters, it is appended to the table and a new
            // piece of the row begins with four blanks.
            if (row.size() + cell.size() > 255) {
                text += row;
                row = "    ";
            }
            row += cell;
        }
        text += row + indent + "</TR>\n";
    }
    return text + "\n" + indent + "</TABLE>";
}

// caretLine and caretCol are 1-based. A column past the line's end puts the marker at its end, one
// below 1 at its start, and a caretLine matching no line adds no marker.
std::string PreviewBuffer(const std::vector<std::string>& lines, int caretLine, int caretCol) {
    std::string buf;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) buf += '\n';
        const std::string& line = lines[i];
        if (static_cast<int>(i) + 1 == caretLine) {
            const size_t col = caretCol < 1 ? 0 : static_cast<size_t>(caretCol - 1);
            if (col >= line.size()) buf += line + kCaretMarker;
            else buf += line.substr(0, col) + kCaretMarker + line.substr(col);
        } else {
            buf += line;
        }
    }
    return buf;
}

// Only "file:" URLs that Qt reads as local files become paths; any other value, including a plain
// path, is returned as given.
std::string PreviewPicturePath(const std::string& src) {
    if (src.size() > 5 && AnsiSameText(std::string_view(src).substr(0, 5), "file:")) {
        const QUrl url(ToQString(src));
        if (url.isLocalFile()) return PathFromQ(url.toLocalFile());
    }
    return src;
}

// Skips the element name, then reads each name with an optional "=" and value, quoted with either
// quote or bare up to a blank or ">". A name with no "=" gets an empty Value. Raw is the attribute
// as written: "WIDTH = '50%'" keeps its blanks and quotes while Value is 50%.
std::vector<TTagAttribute> TagAttributes(const std::string& tagText) {
    std::vector<TTagAttribute> attrs;
    size_t p = 0;
    if (p < tagText.size() && tagText[p] == '<') ++p;
    while (p < tagText.size() && !IsBlank(tagText[p]) && tagText[p] != '>') ++p;  // the element
    while (p < tagText.size()) {
        while (p < tagText.size() && (IsBlank(tagText[p]) || tagText[p] == '/')) ++p;
        if (p >= tagText.size() || tagText[p] == '>') break;
        const size_t start = p;
        while (p < tagText.size() && !IsBlank(tagText[p]) && tagText[p] != '=' && tagText[p] != '>') ++p;
        TTagAttribute a;
        a.Name = AnsiUpperCase(std::string_view(tagText).substr(start, p - start));
        size_t q = p;
        while (q < tagText.size() && IsBlank(tagText[q])) ++q;
        if (q < tagText.size() && tagText[q] == '=') {
            ++q;
            while (q < tagText.size() && IsBlank(tagText[q])) ++q;
            if (q < tagText.size() && (tagText[q] == '"' || tagText[q] == '\'')) {
                const size_t close = tagText.find(tagText[q], q + 1);
                const size_t end = close == npos ? tagText.size() : close;
                a.Value = tagText.substr(q + 1, end - q - 1);
                // An unclosed quote takes the rest of the tag as the value.
                p = close == npos ? end : close + 1;
            } else {
                const size_t vstart = q;
                while (q < tagText.size() && !IsBlank(tagText[q]) && tagText[q] != '>') ++q;
                a.Value = tagText.substr(vstart, q - vstart);
                p = q;
            }
        }
        a.Raw = tagText.substr(start, p - start);
        attrs.push_back(std::move(a));
    }
    return attrs;
}

// The first attribute with the name wins; an absent attribute and an empty one both give "".
std::string TagAttrValue(const std::string& tagText, const std::string& attr) {
    const std::string name = AnsiUpperCase(attr);
    for (const TTagAttribute& a : TagAttributes(tagText))
        if (a.Name == name) return a.Value;
    return std::string();
}

// The innermost table open before pos; an empty span when pos is outside every table. The row and
// cell variants below work the same way.
TTextSpan TableTagAround(const std::string& text, size_t pos) { return LevelsAt(text, pos).back().Table; }

TTextSpan CellTagAround(const std::string& text, size_t pos) { return LevelsAt(text, pos).back().Cell; }

TTextSpan RowTagAround(const std::string& text, size_t pos) { return LevelsAt(text, pos).back().Row; }

// Looks only at tags after the TABLE tag. The caption must be closed by "</CAPTION>" before any
// other CAPTION, TABLE or TR, else the table counts as having none.
TTextSpan CaptionOf(const std::string& text, size_t tableTagEnd) {
    for (TTagAt t = NextTag(text, tableTagEnd); t.Start != npos; t = NextTag(text, t.Start + 1)) {
        if (t.Name == "CAPTION" && !t.Closing) {
            const TTagAt end = NextTagWhere(text, t.End, [](const TTagAt& e) {
                return e.Name == "CAPTION" || e.Name == "TABLE" || e.Name == "TR";
            });
            if (end.Start == npos || end.Name != "CAPTION" || !end.Closing) return TTextSpan{};
            return TTextSpan{t.Start, end.End};
        }
        // A caption stands before the rows; past them the table has none.
        if (t.Name == "TR" || t.Name == "TD" || t.Name == "TH" || t.Name == "TABLE" || t.Name == "TBODY" ||
            t.Name == "THEAD" || t.Name == "TFOOT")
            return TTextSpan{};
    }
    return TTextSpan{};
}

// Returns the position just past the next cell's start tag, where that cell's content begins.
size_t NextCellPos(const std::string& text, size_t pos) {
    const TTagAt t = NextTagWhere(text, pos, IsCell);
    return t.Start == npos ? npos : t.End;
}

// The last cell tag before pos is the current cell, so the second-to-last one is the previous
// cell.
size_t PrevCellPos(const std::string& text, size_t pos) {
    const std::vector<TTagAt> cells = TagsBefore(text, pos, IsCell);
    return cells.size() < 2 ? npos : cells[cells.size() - 2].End;
}

size_t NextRowPos(const std::string& text, size_t pos) {
    const TTagAt row = NextTagWhere(text, pos, IsRow);
    // Lands inside the first cell after the row tag, which belongs to a later row when this row
    // has no cells.
    return row.Start == npos ? npos : NextCellPos(text, row.End);
}

size_t PrevRowPos(const std::string& text, size_t pos) {
    const std::vector<TTagAt> rows = TagsBefore(text, pos, IsRow);
    return rows.size() < 2 ? npos : NextCellPos(text, rows[rows.size() - 2].End);
}

// Acts only when pos is on a "<" and returns one past its ">". SkipTagBackPos mirrors it, going
// from one past a ">" back to its "<".
size_t SkipTagPos(const std::string& text, size_t pos) {
    if (pos >= text.size() || text[pos] != '<') return npos;
    const size_t close = text.find('>', pos);
    return close == npos ? npos : close + 1;
}

size_t SkipTagBackPos(const std::string& text, size_t pos) {
    if (pos == 0 || pos > text.size() || text[pos - 1] != '>') return npos;
    return text.rfind('<', pos - 1);
}

// Border is set false only once a table is found, so outside any table the fields keep
// TTableFields' own defaults. A bare BORDER gives Border true with an empty BorderWidth.
TTableFields ReadTableProps(const std::string& text, size_t pos) {
    TTableFields p;
    const TTextSpan tag = TableTagAround(text, pos);
    if (!tag.Found()) return p;
    const std::string tagText = text.substr(tag.Start, tag.End - tag.Start);
    p.Border = false;
    for (const TTagAttribute& a : TagAttributes(tagText)) {
        if (a.Name == "BORDER") {
            p.Border = true;
            p.BorderWidth = a.Value;
        } else if (a.Name == "CELLPADDING") {
            p.Padding = a.Value;
        } else if (a.Name == "CELLSPACING") {
            p.Spacing = a.Value;
        } else if (a.Name == "WIDTH") {
            p.Width = a.Value;
        }
    }
    const TTextSpan caption = CaptionOf(text, tag.End);
    if (caption.Found()) {
        const TTagAt open = NextTag(text, caption.Start);
        const std::string openText = text.substr(open.Start, open.End - open.Start);
        p.CaptionAlign = TagAttrValue(openText, "ALIGN");
        // The caption text runs from the end of the opening tag to the "<" of "</CAPTION>",
        // keeping any markup inside it.
        const size_t closeAt = text.rfind('<', caption.End - 1);
        p.Caption = text.substr(open.End, closeAt - open.End);
    }
    return p;
}

// The edited attributes come first in a fixed order and the rest follow as written. An empty field
// drops its attribute, and Border without a width writes a bare BORDER.
std::string BuildTableTag(const std::string& oldTag, const TTableFields& props) {
    std::string tag = "<TABLE";
    if (props.Border) tag += props.BorderWidth.empty() ? " BORDER" : " BORDER=\"" + props.BorderWidth + "\"";
    tag += QuotedAttr("CELLPADDING", props.Padding) + QuotedAttr("CELLSPACING", props.Spacing) +
           QuotedAttr("WIDTH", props.Width);
    return tag + OtherAttributes(oldTag, {"BORDER", "CELLPADDING", "CELLSPACING", "WIDTH"}) + ">";
}

bool ApplyTableProps(std::string& text, size_t& pos, const TTableFields& props) {
    const TTextSpan tag = TableTagAround(text, pos);
    if (!tag.Found()) return false;
    // The caption first: it lies after the tag, so the tag's place stays valid.
    const TTextSpan caption = CaptionOf(text, tag.End);
    std::string captionText;
    if (!props.Caption.empty())
        captionText = "<CAPTION" + (props.CaptionAlign.empty() ? ">" : " ALIGN=\"" + props.CaptionAlign + "\">") +
                      props.Caption + "</CAPTION>";
    // An empty Caption removes an existing caption, or adds none.
    if (caption.Found()) Replace(text, pos, caption.Start, caption.End, captionText);
    else if (!captionText.empty()) Replace(text, pos, tag.End, tag.End, captionText);
    // The table tag is replaced last. Its text is read again here, which holds because the caption
    // edit only changed text after it.
    Replace(text, pos, tag.Start, tag.End, BuildTableTag(text.substr(tag.Start, tag.End - tag.Start), props));
    return true;
}

TCellProps ReadCellProps(const std::string& cellTag) {
    return TCellProps{TagAttrValue(cellTag, "WIDTH"), TagAttrValue(cellTag, "HEIGHT"),
                      TagAttrValue(cellTag, "COLSPAN"), TagAttrValue(cellTag, "BGCOLOR")};
}

std::string BuildCellTag(const std::string& oldTag, const TCellProps& props) {
    const TTagAt old = NextTag(oldTag, 0);
    // A TH or TR keeps its element name and anything else becomes TD, which lets ApplyRowProps
    // reuse this builder for TR tags.
    const std::string element = old.Name == "TH" || old.Name == "TR" ? old.Name : "TD";
    return "<" + element + QuotedAttr("WIDTH", props.Width) + QuotedAttr("HEIGHT", props.Height) +
           QuotedAttr("COLSPAN", props.ColSpan) + QuotedAttr("BGCOLOR", props.BgColor) +
           OtherAttributes(oldTag, {"WIDTH", "HEIGHT", "COLSPAN", "BGCOLOR"}) + ">";
}

namespace {
bool RewriteTag(std::string& text, size_t& pos, const TTextSpan& tag, const TCellProps& props) {
    if (!tag.Found()) return false;
    Replace(text, pos, tag.Start, tag.End, BuildCellTag(text.substr(tag.Start, tag.End - tag.Start), props));
    return true;
}
}  // namespace

// Affects only the innermost cell open before pos; returns false when there is none.
bool ApplyCellProps(std::string& text, size_t& pos, const TCellProps& props) {
    return RewriteTag(text, pos, CellTagAround(text, pos), props);
}

bool ApplyRowProps(std::string& text, size_t& pos, const TCellProps& props) {
    return RewriteTag(text, pos, RowTagAround(text, pos), props);
}
