/*
 * Colours HTML source for a fixed-pitch editor and paints it cell by cell. A per-character state
 * machine carries tag, quote, entity, comment and bold state from one character to the next and
 * across lines. The editor caches each line's start state in packed bytes, builds missing entries
 * lazily from the top, and patches them after every edit, repainting only lines whose start state
 * moved. Painting walks each rectangle of the update region: margin and bookmarks first, then each
 * row's runs, backgrounds before glyphs. The file also exports the selection as one buffer and
 * loads or inserts files, normalising line ends.
 */
#include "htmledit.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "engine/VeExcpt.h"
#include "engine/VeStr.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---------------------------------------------------------------------------------------------
// Colouring

THtmlColourState HtmlColourStart(const THtmlPalette& Palette) {
    // Every flag other than the font keeps its default.
    THtmlColourState s;
    s.Font = Palette.Text;
    return s;
}

namespace {

// One character outside the selected run: the colouring rules of HTML source. The cell goes to
// Out when there is one (a character scrolled out of sight only moves the state on).
void ColourChar(std::string_view L, size_t i, const THtmlPalette& P, THtmlColourState& s,
                std::vector<THtmlCell>* Out) {
    const char c = L[i];
    // Returns a zero character past the end, so look-ahead at the end of a line never reads
    // outside it.
    auto at = [&](size_t k) { return k < L.size() ? L[k] : '\0'; };
    // The cell takes the state at the moment of the call, so whether a case draws before or after
    // changing the state decides the colour of the character itself.
    auto draw = [&] {
        if (Out) Out->push_back(THtmlCell{c, s.Font, s.Bold, false});
    };
    switch (c) {
    case '<':
        // Only two characters are checked: "<!--" and "<%" open a comment, but "<!DOCTYPE" sees
        // 'D' third and is coloured as a tag.
        if ((at(i + 1) == '!' && at(i + 2) == '-') || at(i + 1) == '%') {
            s.Font = P.Text;
            s.InComment = true;
            s.InQuote = false;
        } else if (!s.InComment) {
            s.Font = P.Element;
            s.Bold = P.BoldTags;
            s.InTag = true;
            s.InQuote = false;
        }
        draw();
        break;
    // An opening quote is drawn in the quote colour; a closing one is drawn in the quote colour
    // and then switches back to the element colour and tag boldness.
    case '"':
        if (s.InQuote) {
            draw();
            s.Font = P.Element;
            s.Bold = P.BoldTags;
        } else {
            s.Font = P.Quote;
            draw();
            s.Bold = false;
        }
        s.InQuote = !s.InQuote;
        break;
    case '&':
        if (!s.InComment && !s.InQuote) {
            s.Font = P.Entity;
            s.InEntity = true;
        }
        draw();
        break;
    // The ';' is still drawn as part of the entity before the entity ends.
    case ';':
        draw();
        if (!s.InQuote && !s.InComment) {
            s.Font = P.Text;
            s.InEntity = false;
        }
        break;
    // Outside quotes the '=' itself is drawn in text colour, and what follows goes back to the
    // element colour.
    case '=':
        if (s.InQuote) {
            draw();
        } else {
            s.Font = P.Text;
            draw();
            s.Font = P.Element;
        }
        break;
    case '>':
        draw();
        s.Bold = false;
        s.Font = P.Text;
        s.InTag = false;
        // A comment ends only at "-->" or "%>" on the same line; a '>' at column 0 has no previous
        // character and cannot close one.
        if (s.InComment && i > 0 && (L[i - 1] == '-' || L[i - 1] == '%')) s.InComment = false;
        break;
    default:
        // Bold ends at the first character after a tag.
        if (!s.InTag) s.Bold = false;
        if (s.InComment) s.Font = P.Text;
        draw();
        break;
    }
}

}  // namespace

void HtmlColourRow(std::string_view Line, int First, int Count, bool RowSelected, int SelFrom, int SelTo,
                   const THtmlPalette& Palette, THtmlColourState& State, std::vector<THtmlCell>& Out) {
    // Worked case: First 5, Count 10, a line of 8 gives from 5 and to 8. Characters 0 to 4 only
    // move the state forward, and 5 to 7 produce cells.
    const int len = static_cast<int>(Line.size());
    const int from = std::clamp(First, 0, len);
    const int to = std::clamp(First + std::max(Count, 0), from, len);
    if (from >= to) return;
    // With no selection on the row, selFrom equals selTo, so the selected range is empty.
    int selFrom = to, selTo = to;
    if (RowSelected) {
        selFrom = std::clamp(SelFrom, 0, to);
        selTo = std::clamp(SelTo, selFrom, to);
    }
    // The loop starts at 0, not at from, so the state at from reflects every character to its
    // left.
    for (int i = 0; i < to; ++i) {
        if (i < selFrom || i >= selTo) {
            ColourChar(Line, static_cast<size_t>(i), Palette, State, i >= from ? &Out : nullptr);
            continue;
        }
        // Selected characters bypass ColourChar, so they do not move the state. After the last
        // one, only the font is rebuilt from the flags.
        if (i >= from) Out.push_back(THtmlCell{Line[static_cast<size_t>(i)], Palette.SelText, State.Bold, true});
        if (i + 1 == selTo)
            State.Font = State.InTag ? Palette.Element : State.InEntity ? Palette.Entity : Palette.Text;
    }
}

void HtmlColourAdvance(std::string_view Line, const THtmlPalette& Palette, THtmlColourState& State) {
    // Produces no cells; it carries a line's start state to the start of the next line.
    for (size_t i = 0; i < Line.size(); ++i) ColourChar(Line, i, Palette, State, nullptr);
}

// Start is the index of the run's first cell, which is its column counted from the first visible
// one. For example, cells a and b in red and c in blue give the runs {0,"ab"} and {2,"c"}.
std::vector<THtmlRun> HtmlCellRuns(const std::vector<THtmlCell>& Cells) {
    std::vector<THtmlRun> runs;
    for (size_t i = 0; i < Cells.size(); ++i) {
        const THtmlCell& c = Cells[i];
        if (runs.empty() || runs.back().Color != c.Color || runs.back().Bold != c.Bold ||
            runs.back().Selected != c.Selected)
            runs.push_back(THtmlRun{static_cast<int>(i), {}, c.Color, c.Bold, c.Selected});
        runs.back().Text += c.Ch;
    }
    return runs;
}

// ---------------------------------------------------------------------------------------------
// TVeHtmlEditor

TVeHtmlEditor::TVeHtmlEditor(QWidget* Parent) : TVeCustomTextFileEditor(Parent) {}

void TVeHtmlEditor::SetBoldTags(bool v) {
    // Boldness is part of each packed state, so the cached states are dropped and the view
    // repaints.
    FBoldTags = v;
    ForgetLineStates();
    viewport()->repaint();
}

// The cache holds colour roles, not colours, so new colours need no cache reset.
void TVeHtmlEditor::SetSyntaxColors(TColor Text, TColor Element, TColor Entity, TColor Quote) {
    FTextColor = Text;
    FElementColor = Element;
    FEntityColor = Entity;
    FQuoteColor = Quote;
}

THtmlPalette TVeHtmlEditor::Palette() {
    THtmlPalette p;
    // A disabled editor draws plain text in the grey text colour; the other roles keep their
    // colours.
    p.Text = ColorToRGB(isEnabled() ? FTextColor : clGrayText);
    p.Element = ColorToRGB(FElementColor);
    p.Entity = ColorToRGB(FEntityColor);
    p.Quote = ColorToRGB(FQuoteColor);
    p.SelText = ColorToRGB(HighlightColors().TextColor());
    p.BoldTags = FBoldTags;
    return p;
}

bool TVeHtmlEditor::SelectionVisible() const {
    return isEnabled() && HasSelection() && !(HideSelection() && !hasFocus());
}

void TVeHtmlEditor::SelectionLines(int& HBLine, int& HBCol, int& HELine, int& HECol) {
    // A zero HBLine means no visible selection; ColourLine relies on this.
    HBLine = HBCol = HELine = HECol = 0;
    if (!SelectionVisible()) return;
    const TParaPos b = SelBegin(), en = SelEnd();
    int32_t c;
    HBLine = Store().ParaPosToLine(b.Para, b.Pos, c);
    HBCol = DisplayColumn(HBLine, c);
    HELine = Store().ParaPosToLine(en.Para, en.Pos, c);
    HECol = DisplayColumn(HELine, c);
}

std::vector<THtmlCell> TVeHtmlEditor::ColourLine(std::string_view S, int Line, int Pos, int Count, int HBLine,
                                                 int HBCol, int HELine, int HECol, const THtmlPalette& P) {
    std::string expanded;
    // Tabs are expanded first, so cell indices and selection columns are both display columns.
    if (S.find('\t') != std::string_view::npos) {
        expanded = VeDetab(S, TabSize());
        S = expanded;
    }
    std::vector<THtmlCell> cells;
    // A row scrolled past the end of its line yields no cells.
    if (static_cast<int>(S.size()) <= Pos) return cells;
    cells.reserve(static_cast<size_t>(std::min<int>(Count, static_cast<int>(S.size()) - Pos)));
    const bool rowSelected = HBLine != 0 && Line >= HBLine && Line <= HELine;
    // display columns are 1-based; the selected run is [begin, end) of the expanded line
    const int selFrom = Line == HBLine ? HBCol - 1 : 0;
    // Rows between the first and the last selected ones are selected whole: 0 to the largest int,
    // which HtmlColourRow clamps to the line.
    const int selTo = Line == HELine ? HECol - 1 : 0x7FFFFFFF;
    // The cached start state is mapped from roles to this palette's real colours.
    THtmlColourState state = LineStartState(Line, P);
    HtmlColourRow(S, Pos, Count, rowSelected, selFrom, selTo, P, state, cells);
    return cells;
}

// ---------------------------------------------------------------------------------------------
// Line states

THtmlPalette TVeHtmlEditor::RolePalette() const { return THtmlPalette{0, 1, 2, 3, 4, FBoldTags}; }

// Bits 0 to 4 hold the flags and bits 5 to 6 the font. Cached states are computed with
// RolePalette, whose colours are the role numbers 0 to 3. Example: inside a bold tag in the
// element role gives 1 | 16 | 1<<5 = 49.
uint8_t TVeHtmlEditor::PackState(const THtmlColourState& s) {
    return static_cast<uint8_t>(s.InTag | s.InEntity << 1 | s.InQuote << 2 | s.InComment << 3 | s.Bold << 4 |
                                (s.Font & 3) << 5);
}

THtmlColourState TVeHtmlEditor::UnpackState(uint8_t v, const THtmlPalette& P) {
    THtmlColourState s;
    s.InTag = v & 1;
    s.InEntity = v & 2;
    s.InQuote = v & 4;
    s.InComment = v & 8;
    s.Bold = v & 16;
    const TColor fonts[4] = {P.Text, P.Element, P.Entity, P.Quote};
    // Turns the role back into a colour; passing RolePalette keeps it a role number.
    s.Font = fonts[(v >> 5) & 3];
    return s;
}

void TVeHtmlEditor::ForgetLineStates() {
    FLineStates.clear();
    // -1 marks the cache as not matching any line count.
    FStateLines = -1;
}

// FLineStates[k] is the start state of line k+1. The method extends the cache from its last entry
// down to Line, one line at a time, by running the previous line's text through HtmlColourAdvance.
THtmlColourState TVeHtmlEditor::LineStartState(int32_t Line, const THtmlPalette& P) {
    TParaList& store = Store();
    // every change of the text comes through StoreChanged or StoreReformatted; a line count
    // that moved without either means the states are no longer those of this text
    if (FStateLines != store.LineCount()) ForgetLineStates();
    const THtmlPalette roles = RolePalette();
    if (FLineStates.empty()) {
        FLineStates.push_back(PackState(HtmlColourStart(roles)));
        FStateLines = store.LineCount();
    }
    // An empty store is treated as one line, and out-of-range requests are clamped.
    Line = std::clamp(Line, 1, std::max(1, store.LineCount()));
    while (static_cast<int32_t>(FLineStates.size()) < Line) {
        const int32_t known = static_cast<int32_t>(FLineStates.size());
        THtmlColourState s = UnpackState(FLineStates.back(), roles);
        // The last known entry belongs to line `known`, so advancing through that line's text
        // gives the start of line known+1.
        HtmlColourAdvance(store.LineText(known), roles, s);
        FLineStates.push_back(PackState(s));
    }
    return UnpackState(FLineStates[static_cast<size_t>(Line - 1)], P);
}

void TVeHtmlEditor::StoreChanged(TParaView* Performer, const TMarkChange& Change) {
    // The base class updates the store view first, so the line counts read here are the new ones.
    TVeCustomTextFileEditor::StoreChanged(Performer, Change);
    RecolourAfter(Change);
}

void TVeHtmlEditor::StoreReformatted() {
    // Rewrapping renumbers every line, so all cached states go, both here and in StoreReplaced.
    ForgetLineStates();
    TVeCustomTextFileEditor::StoreReformatted();
}

void TVeHtmlEditor::StoreReplaced() {
    ForgetLineStates();
    TVeCustomTextFileEditor::StoreReplaced();
}

void TVeHtmlEditor::RecolourAfter(const TMarkChange& Change) {
    TParaList& store = Store();
    const int32_t lines = store.LineCount(), paras = store.ParaCount();
    // With nothing cached there is nothing to patch; lines are rebuilt when first asked for.
    if (FLineStates.empty() || FStateLines < 0) {
        ForgetLineStates();
        return;
    }
    const int32_t d = lines - FStateLines;  // lines gained (or lost) by the change
    FStateLines = lines;
    // the paragraphs whose text changed
    int32_t firstPara = Change.Para, lastPara = Change.Para;
    // A deleted paragraph affects the one before it, and a split affects the paragraph and its new
    // successor.
    if (Change.Kind == TMarkChange::ParaDeleted)
        firstPara = lastPara = Change.Para - 1;
    else if (Change.Kind == TMarkChange::ParaSplit)
        lastPara = Change.Para + 1;
    firstPara = std::clamp(firstPara, 1, paras);
    lastPara = std::min(lastPara, paras);
    // lines 1..from keep their start states; next is the first line after the changed text
    const int32_t from = std::max(1, std::min(store.ChangedFrom(), store.FirstLineOfPara(firstPara)));
    const int32_t next =
        lastPara < 1 ? 1 : store.FirstLineOfPara(lastPara) + store.GetPara(lastPara)->LineCount;
    const int32_t oldValid = static_cast<int32_t>(FLineStates.size());
    const int32_t bottom = TopLine() + VisibleRows();
    std::vector<uint8_t>& v = FLineStates;
    // When the cache ends at or before from, the change lies below the visible rows, or the shift
    // cannot be applied within the cache, the cache is cut back to lines that are still good and
    // later lines are rebuilt lazily.
    if (oldValid <= from || from > bottom || next - d <= from || from - std::min(d, 0) > oldValid) {
        v.resize(static_cast<size_t>(std::min(from, oldValid)));
        return;
    }
    // the old states of the lines below the change move to those lines' new numbers
    if (d > 0)
        v.insert(v.begin() + from, static_cast<size_t>(d), 0);
    else if (d < 0)
        v.erase(v.begin() + from, v.begin() + (from - d));
    const int32_t staleEnd = oldValid + d;  // lines next..staleEnd hold their old start states
    // When lines moved, old entries inside the changed text no longer match their lines, so
    // comparisons start only at next.
    const int32_t compareFrom = d == 0 ? from + 1 : next;
    // Recomputes at least through the changed text and the visible rows, but never past the last
    // line.
    const int32_t limit = std::min(lines, std::max(next, bottom));
    const THtmlPalette roles = RolePalette();
    int32_t firstDiff = 0, resync = 0;
    for (int32_t line = from + 1; line <= limit; ++line) {
        // Entry line-2 is the start state of the line above.
        THtmlColourState s = UnpackState(v[static_cast<size_t>(line - 2)], roles);
        HtmlColourAdvance(store.LineText(line - 1), roles, s);
        const uint8_t now = PackState(s);
        const bool known = line <= staleEnd;
        // Once a recomputed state below the change equals its shifted old value, every later line
        // would repeat as before, so the work stops.
        if (known && line >= next && v[static_cast<size_t>(line - 1)] == now) {
            resync = line;  // from here down the text and its states are as before
            break;
        }
        if (known && line >= compareFrom && !firstDiff && v[static_cast<size_t>(line - 1)] != now) firstDiff = line;
        // Lines past the end of the cache are appended.
        if (line - 1 < static_cast<int32_t>(v.size()))
            v[static_cast<size_t>(line - 1)] = now;
        else
            v.push_back(now);
    }
    // Without a resync, entries past limit are stale and are dropped.
    if (!resync) v.resize(static_cast<size_t>(std::max(from, std::min(limit, static_cast<int32_t>(v.size())))));
    // Repaints only the lines whose start state differs, down to the line before the resync or to
    // the end.
    if (firstDiff) InvalidateLines(firstDiff, resync ? resync - 1 : veMaxInt);
}

std::vector<THtmlCell> TVeHtmlEditor::LineColouring(int32_t Line) {
    int hbLine, hbCol, heLine, heCol;
    SelectionLines(hbLine, hbCol, heLine, heCol);
    // Uses the current horizontal scroll and visible width, as painting does.
    return ColourLine(Store().LineText(Line), Line, HorzOffset(), VisibleColumns(), hbLine, hbCol, heLine, heCol,
                      Palette());
}

void TVeHtmlEditor::DoOnDrawLine(QPainter& Canvas, const TRect& Rect, std::string_view S, int Line, int Pos,
                                 int Count, int HBLine, int HBCol, int HELine, int HECol) {
    // A handler that sets drawn takes over the whole row.
    if (OnDrawLine) {
        bool drawn = false;
        OnDrawLine(this, Canvas, Rect, S.data(), static_cast<int>(S.size()), Line, Pos, Count, HBLine, HBCol, HELine,
                   HECol, drawn);
        if (drawn) return;
    }
    const THtmlPalette pal = Palette();
    const std::vector<THtmlCell> cells = ColourLine(S, Line, Pos, Count, HBLine, HBCol, HELine, HECol, pal);
    // The marked line gets a red background, selected or not.
    const bool marked = MarkedLine != 0 && Line == MarkedLine;
    const QColor back = ToQColor(marked ? clRed : ColorToRGB(clWindow));
    const QColor selBack = ToQColor(marked ? clRed : ColorToRGB(HighlightColors().BackColor()));
    const int cw = CharWidth();
    const QFont& normal = FixedFont().Font();
    QFont bold = normal;
    bold.setBold(true);
    const int baseline = Rect.Top + 1 + QFontMetrics(normal).ascent();
    // Glyphs may overhang their cell: every background goes down first. Every character is set
    // at the start of its own cell, so a face whose advance is not the whole cell width does not
    // drift along a run.
    const std::vector<THtmlRun> runs = HtmlCellRuns(cells);
    int x = Rect.Left;
    for (const THtmlRun& r : runs) {
        // Each run starts at its own column, so an earlier clipped run cannot shift it.
        x = Rect.Left + r.Start * cw;
        const int w = std::min<int>(static_cast<int>(r.Text.size()) * cw, Rect.Right - x);
        // Runs start in column order, so once one lies beyond the right edge, all later ones do
        // too.
        if (w <= 0) break;
        Canvas.fillRect(QRect(x, Rect.Top, w, Rect.Height()), r.Selected ? selBack : back);
        x += w;
    }
    if (x < Rect.Right) Canvas.fillRect(QRect(x, Rect.Top, Rect.Right - x, Rect.Height()), back);
    Canvas.save();
    Canvas.setClipRect(ToQRect(Rect), Qt::IntersectClip);
    // Only the characters whose cells meet the area being painted are drawn, with one cell more on
    // each side for glyphs that overhang theirs: a strip uncovered by a scroll costs its own width.
    const int clipLeft = FPaintClip.isNull() ? Rect.Left : std::max(Rect.Left, FPaintClip.left());
    const int clipRight = FPaintClip.isNull() ? Rect.Right : std::min(Rect.Right, FPaintClip.right() + 1);
    for (const THtmlRun& r : runs) {
        const int rx = Rect.Left + r.Start * cw;
        if (rx >= clipRight) break;
        const int n = static_cast<int>(r.Text.size());
        // Worked case: cw 8, rx 0, clip 40 to 56 gives first 4 and last 8. That is cells 5 and 6
        // plus one on each side.
        const int first = std::max(0, (clipLeft - rx) / cw - 1);
        const int last = std::min(n, (clipRight - rx + cw - 1) / cw + 1);
        if (first >= last) continue;
        Canvas.setFont(r.Bold ? bold : normal);
        Canvas.setPen(ToQColor(r.Color));
        const TGlyphTable& table = Glyphs(r.Bold ? bold : normal);
        if (table.Raw.isValid()) {
            // the glyphs straight from the face, one per cell: no shaping per row
            QVector<quint32> glyphs;
            QVector<QPointF> places;
            for (int i = first; i < last; ++i) {
                // The byte selects the glyph; 0 means the face has none, which is always true
                // below 32.
                const quint32 g = table.Glyph[static_cast<unsigned char>(r.Text[static_cast<size_t>(i)])];
                if (g != 0) {
                    glyphs.push_back(g);
                    places.push_back(QPointF((i - first) * cw, 0));
                } else if (r.Text[static_cast<size_t>(i)] != ' ') {  // not in the face: a fallback face draws it
                    Canvas.drawText(rx + i * cw, baseline, ToQString(r.Text.substr(static_cast<size_t>(i), 1)));
                }
            }
            if (!glyphs.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(table.Raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(places);
                Canvas.drawGlyphRun(QPointF(rx + first * cw, baseline), run);
            }
        } else {
            // Without a raw font, each character is drawn at its own cell through normal text
            // layout.
            for (int i = first; i < last; ++i)
                Canvas.drawText(rx + i * cw, baseline, ToQString(r.Text.substr(static_cast<size_t>(i), 1)));
        }
    }
    Canvas.restore();
}

// ---------------------------------------------------------------------------------------------
// Painting

const TVeHtmlEditor::TGlyphTable& TVeHtmlEditor::Glyphs(const QFont& Font) {
    // One slot per weight; a slot is rebuilt only when it was made for a different font.
    TGlyphTable& t = Font.bold() ? FBoldGlyphs : FNormalGlyphs;
    if (t.Made && t.Font == Font) return t;
    t.Made = true;
    t.Font = Font;
    t.Raw = QRawFont::fromFont(Font);
    t.Glyph.fill(0);
    if (!t.Raw.isValid()) return t;
    std::string all;
    for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
    const QString chars = ToQString(all);
    // If the conversion does not give one unit per byte, the table stays all zeros and every
    // character falls back to drawText.
    if (chars.size() != static_cast<qsizetype>(all.size())) return t;  // one UTF-16 unit per byte
    const QList<quint32> idx = t.Raw.glyphIndexesForString(chars);
    // Entry i of the result is byte 32+i.
    for (qsizetype i = 0; i < idx.size() && i < chars.size(); ++i) t.Glyph[static_cast<size_t>(32 + i)] = idx[i];
    return t;
}

const QImage& TVeHtmlEditor::BookmarkGlyphs() {
    // Ten 11-pixel cells holding the digits 0 to 9, drawn once for the whole process.
    static const QImage strip = [] {
        constexpr int cell = 11;
        QImage img(cell * 10, cell, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(cell - 2);
        p.setFont(f);
        for (int i = 0; i < 10; ++i) {
            const QRect r(i * cell, 0, cell - 1, cell - 1);
            p.fillRect(r, QColor(0, 128, 128));
            p.setPen(Qt::white);
            p.drawText(r, Qt::AlignCenter, QString::number(i));
        }
        return img;
    }();
    return strip;
}

void TVeHtmlEditor::DrawGlyph(QPainter& p, int Row, int32_t Line) {
    const QImage& strip = BookmarkGlyphs();
    const int gw = strip.width() / 10, gh = strip.height();
    // Nothing is drawn when the margin is narrower than one glyph.
    if (gw < 1 || gw > LeftMargin()) return;
    // Bookmarks are searched in number order, and only the first one on this line is drawn.
    for (int i = 0; i < 10; ++i) {
        const TBookmark& b = Store().Bookmarks[static_cast<size_t>(i)];
        // A zero paragraph or position marks an unset bookmark.
        if (b.Para == 0 || b.Pos == 0) continue;
        int32_t col;
        if (Store().ParaPosToLine(b.Para, b.Pos, col) != Line) continue;
        int top = Row * LineHeight();
        // The glyph is centred only when the row has at least two spare pixels.
        if (LineHeight() >= gh + 2) top += (LineHeight() - gh) / 2;
        p.drawImage(QRect(1, top, gw, gh), strip, QRect(i * gw, 0, gw, gh));
        return;
    }
}

void TVeHtmlEditor::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const int lh = LineHeight();
    const int left = LeftMargin();
    const int right = left + VisibleColumns() * CharWidth();
    const QColor back = ToQColor(ColorToRGB(clWindow));
    const int width = viewport()->width();
    p.setFont(FixedFont().Font());
    int hbLine, hbCol, heLine, heCol;
    SelectionLines(hbLine, hbCol, heLine, heCol);
    // Each rectangle of the area on its own: a row and the strip a sideways scroll uncovered
    // together span the whole window, but cover little of it.
    for (const QRect& clip : e->region()) {
        // the margin: background, silver 2 pixels narrower, a white line 4 pixels left of its edge
        if (clip.left() < left) {
            p.fillRect(QRect(0, clip.top(), left, clip.height()), back);
            if (left > 2) p.fillRect(QRect(0, clip.top(), left - 2, clip.height()), ToQColor(clSilver));
            if (left >= 4) {
                p.setPen(ToQColor(clWhite));
                p.drawLine(left - 4, clip.top(), left - 4, clip.bottom());
            }
        }
        if (right < width && clip.right() >= right)
            p.fillRect(QRect(right, clip.top(), width - right, clip.height()), back);
        const bool text = clip.right() >= left && clip.left() < right;
        FPaintClip = clip;
        const int firstRow = std::max(0, clip.top() / lh);
        // Rows are only those the clip rectangle touches, which keeps strips uncovered by a scroll
        // cheap.
        const int lastRow = std::min(VisibleRows(), clip.bottom() / lh);  // the partial row below included
        for (int row = firstRow; row <= lastRow; ++row) {
            const int32_t line = TopLine() + row;
            const TRect r{left, row * lh, right, std::min(row * lh + lh, viewport()->height())};
            const QRect area = ToQRect(r).intersected(clip);
            // Rows past the last line are filled with background only.
            if (line > Store().LineCount()) {
                if (text) p.fillRect(area, back);
                continue;
            }
            if (ShowBookmarks() && clip.left() < left) DrawGlyph(p, row, line);
            if (!text) continue;
            p.save();
            // Clipping to the overlap keeps the row's background fills inside this rectangle.
            p.setClipRect(area);
            DoOnDrawLine(p, r, Store().LineText(line), line, HorzOffset(), VisibleColumns(), hbLine, hbCol, heLine,
                         heCol);
            p.restore();
        }
        // Reset so that DoOnDrawLine called outside painting draws whole rows.
        FPaintClip = QRect();
    }
    // Carets go on last, above the text.
    Carets().Paint(p);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TVeHtmlEditor::mouseDoubleClickEvent(QMouseEvent* e) {
    // A handler that sets b to false suppresses the default double-click handling.
    if (e->button() == Qt::LeftButton && OnEdDblClk) {
        bool b = true;
        OnEdDblClk(this, b);
        if (!b) return;
    }
    TVeCustomTextFileEditor::mouseDoubleClickEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Selection as one buffer

std::unique_ptr<char[]> TVeHtmlEditor::GetSelTextAlloc(uint16_t& Size) {
    // The size is estimated before the text is built: every paragraph before the last counts its
    // characters from start plus CR LF. Example: from paragraph 1 position 1 (length 10) to
    // paragraph 2 position 5 gives 12 + 4 = 16 bytes.
    constexpr int64_t limit = 65520;
    Size = 0;
    if (!HasSelection()) return nullptr;
    const TParaPos b = SelBegin(), en = SelEnd();
    int64_t total = 0;
    // Counting stops as soon as the limit is passed.
    for (int32_t p = b.Para; p <= en.Para && total <= limit; ++p) {
        const int32_t len = Store().ParaLength(p);
        const int32_t start = p == b.Para ? std::min(b.Pos, len + 1) : 1;
        if (p == en.Para)
            total += std::max(0, std::min(en.Pos, len + 1) - start);
        else
            total += len - start + 3;  // its characters from start, then CR LF
    }
    if (total > limit) {
        DoOnError(veErrRegionTooLarge);
        return nullptr;
    }
    const std::string text = SelectedText();
    // Size includes the terminating zero byte.
    Size = static_cast<uint16_t>(text.size() + 1);
    auto buf = std::make_unique<char[]>(Size);
    std::memcpy(buf.get(), text.data(), text.size());
    buf[text.size()] = '\0';
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

std::string WithoutTrailingDot(std::string s) {
    // Removes one trailing dot, but leaves a name that is only ".".
    if (s.size() > 1 && s.back() == '.') s.pop_back();
    return s;
}

// The line-end test: a CR within the first 512 bytes makes a file DOS text.
constexpr size_t kLineEndProbe = 512;

}  // namespace

void TVeHtmlEditor::LoadFromFile(const std::string& Name) {
    const std::string name = WithoutTrailingDot(Name);
    std::string data;
    try {
        // A failed read calls LoadFailed and rethrows before the file name changes.
        data = ReadFileBytes(name);
    } catch (...) {
        LoadFailed();
        throw;
    }
    SetFileName(name);
    // Only the first 512 bytes are searched for a CR; the flag passed to LoadText and LineEndMode
    // follow from it.
    if (std::string_view(data).substr(0, kLineEndProbe).find('\r') != std::string_view::npos) {
        LoadText(data, false);
        LineEndMode = 2;
        return;
    }
    LoadText(data, true);
    LineEndMode = 1;
}

void TVeHtmlEditor::InsertFile(const std::string& FileName) {
    if (FileName.empty()) return;
    TWaitCursor wait;
    std::string_view data;
    const std::string bytes = ReadFileBytes(WithoutTrailingDot(FileName));
    data = bytes;
    // Removes only one trailing 0x1A byte.
    if (!data.empty() && data.back() == '\x1A') data.remove_suffix(1);  // the end mark of a text file
    // The limit is at least 1.
    const size_t limit = static_cast<size_t>(std::max<int32_t>(1, ParaLengthLimit()));
    std::string text;
    text.reserve(data.size() + data.size() / 16 + 2);
    FSplitLines.clear();
    int32_t lineNo = 0;
    auto addLine = [&](std::string_view line) {
        // a line over the paragraph limit continues as further lines, as a load splits it
        ++lineNo;
        // FSplitLines records the line numbers, counted from 1 within the inserted file, of lines
        // that were split.
        if (line.size() > limit) FSplitLines.push_back(lineNo);
        while (line.size() > limit) {
            const size_t cut = SplitPoint(line, limit);
            text.append(line.substr(0, cut)).append("\r\n");
            line.remove_prefix(cut);
        }
        text.append(line).append("\r\n");
    };
    while (!data.empty()) {
        // CR LF, a lone CR and a lone LF each end a line, and every line is written back with CR
        // LF. So "a\nb" becomes "a\r\nb\r\n", and a final line end adds no empty line.
        const size_t end = data.find_first_of("\r\n");
        addLine(data.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crlf = data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n';
        data.remove_prefix(end + (crlf ? 2 : 1));
    }
    // A nonzero result from the insertion is reported as an error code.
    if (uint16_t e = InsertTextAtCaret(text)) DoOnError(e);
}
