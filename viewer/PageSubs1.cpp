/*
 * Implements the small non-text blocks, the pre-formatted line and the list items. Paragraph
 * spaces, heading spaces and rules take their height from the owner's FontSize, scaled against 12,
 * and each adds an empty line to the owner's TextSink when copied. A rule records the indents
 * beside it during DrawLogic and paints from those offsets, so it must be laid out before it is
 * drawn. A page break lowers the document's PageBottom while printing, and rules stop painting
 * below it. The pre-formatted line is laid out as a TSection whose right edge is pushed far away,
 * so it never wraps.
 */
#include "PageSubs1.h"

#include "HtmlReader.h"
#include "PageObjects.h"
#include "platform/Win1252.h"
#include "platform/SysUtils.h"

// ---- spaces -------------------------------------------------------------------------------

std::unique_ptr<TSectionBase> TParagraphSpace::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TParagraphSpace>(owner, *this);
}

// 14 at font size 12, scaled in proportion: at FontSize 18, MulDiv(14, 18, 12) gives 21. Without
// an owner, size 12 is assumed.
void TParagraphSpace::UpdateHeight() { Height = MulDiv(14, Owner ? Owner->FontSize : 12, 12); }

static void AddEmptyLine(TSectionList* owner) {
    // Something is written only while the owner has a TextSink, that is, while a copy is being
    // collected.
    if (owner && owner->TextSink) owner->TextSink->AddTextCR(nullptr, 0);
}

void TParagraphSpace::CopyToClipboard() { AddEmptyLine(Owner); }

std::unique_ptr<TSectionBase> THeadingSpace::CreateCopy(TSectionList* owner) const {
    return std::make_unique<THeadingSpace>(owner, *this);
}

// Level 1 gets the largest gap and level 6 the smallest; level 4 and any other value (such as 0)
// get 8. The result is scaled like the paragraph space, so level 2 at size 18 gives MulDiv(12, 18,
// 12) = 18.
void THeadingSpace::UpdateHeight() {
    int k;
    switch (HeadingSize) {
    case 1: k = 16; break;
    case 2: k = 12; break;
    case 3: k = 10; break;
    case 5: k = 6; break;
    case 6: k = 4; break;
    default: k = 8; break;
    }
    Height = MulDiv(k, Owner ? Owner->FontSize : 12, 12);
}

void THeadingSpace::CopyToClipboard() { AddEmptyLine(Owner); }

void THeadingSpace::Dump(std::string& out, int depth, bool layout) const {
    DumpHead(out, depth, layout, Fmt("HeadingSpace %d", HeadingSize));
}

// ---- rules --------------------------------------------------------------------------------

THorzLine::THorzLine(TSectionList* owner, const TAttributeList& attrs) : TSectionBase(owner) {
    // A colour that parses turns off the bevelled default border. A size outside 1..20 keeps the
    // default thickness. Align values other than left and right keep the rule centred. A width
    // containing '%' is a percentage and is kept only up to 100. Widths below 1 are ignored.
    for (const auto& a : attrs) {
        switch (a->Which) {
        case ColorAttrSy:
            if (ColorFromString(a->Name, Color)) UseDefBorder = false;
            break;
        case NoShadeAttrSy: NoShade = true; break;
        case SizeAttrSy:
            if (a->Value >= 1 && a->Value <= 20) VSize = a->Value;
            break;
        case AlignAttrSy: {
            const std::string v = LowerCase(a->Name);
            if (v == "left") Align = 1;
            else if (v == "right") Align = 3;
            break;
        }
        case WidthAttrSy:
            if (a->Value >= 1) {
                if (a->Name.find('%') != std::string::npos) {
                    Percent = true;
                    if (a->Value <= 100) HWidth = a->Value;
                } else {
                    HWidth = a->Value;
                }
            }
            break;
        default: break;
        }
    }
    // The height depends on VSize, so it is computed only after the attributes are read.
    UpdateHeight();
}

THorzLine::THorzLine(TSectionList* owner, const THorzLine& s)
    : TSectionBase(owner, s), VSize(s.VSize), HWidth(s.HWidth), Percent(s.Percent), Align(s.Align), Color(s.Color),
      UseDefBorder(s.UseDefBorder), NoShade(s.NoShade) {}

std::unique_ptr<TSectionBase> THorzLine::CreateCopy(TSectionList* owner) const {
    return std::make_unique<THorzLine>(owner, *this);
}

// At size 12 with the default thickness 2: 20 - 2 + 2 = 20.
void THorzLine::UpdateHeight() { Height = MulDiv(20, Owner ? Owner->FontSize : 12, 12) - 2 + VSize; }

void THorzLine::CopyToClipboard() { AddEmptyLine(Owner); }

// With a width, Percent takes that share of R - L. For example, L=0, R=600 and 50% give w=300,
// which centred gives x1=150 and x2=450. Without a width, the rule is inset 10 from each side.
void THorzLine::Extent(int L, int R, int& x1, int& x2) const {
    if (HWidth > 0) {
        const int w = Percent ? MulDiv(R - L, HWidth, 100) : HWidth;
        x1 = Align == 1 ? L : Align == 3 ? R - w : L + (R - L - w) / 2;
        x2 = x1 + w;
    } else {
        x1 = L + 10;
        x2 = R - 10;
    }
}

int THorzLine::DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    const int result = TSectionBase::DrawLogic(m, Y, indents, maxWidth, curs);
    // The indents are sampled at the rule's vertical middle and stored relative to the cell's
    // edges, so Draw can rebuild them from whatever edges it is given.
    const int docY = Y + (Height - VSize) / 2;
    LeftOffset = indents.LeftIndent(docY) - indents.LfEdge;
    RightOffset = indents.RightSide(docY) - indents.RtEdge;
    return result;
}

int THorzLine::Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) {
    const int result = TSectionBase::Draw(canvas, clip, indents, X, Y);
    if (!Owner) return result;
    const int screenTop = Y - Owner->ScrollY;
    // Nothing is painted when the rule lies wholly above or below the clip, or, when printing,
    // below the current page-bottom mark.
    if (screenTop + Height < clip.Top || screenTop >= clip.Bottom) return result;
    if (Owner->Printing && screenTop >= Owner->PageBottom) return result;
    const int y = screenTop + (Height - VSize) / 2;
    int x1, x2;
    Extent(indents.LfEdge + LeftOffset, indents.RtEdge + RightOffset, x1, x2);
    // An explicit colour gives a flat bar VSize thick with no bevel.
    if (!UseDefBorder) {
        canvas.BrushStyle = bsSolid;
        canvas.BrushColor = Color;
        canvas.FillRect(TRect{x1, y, x2, y + VSize});
        return result;
    }
    // Otherwise a bevel is drawn: dark on the left and top, light on the right and bottom. Both
    // are black for noshade or a monochrome print. The light edge is silver on a white background.
    const bool mono = NoShade || (Owner->Printing && canvas.Monochrome());
    const TColor dark = mono ? clBlack : clBtnShadow;
    const TColor light = mono ? clBlack : IsWhiteBackground(Owner->Background, Owner->Printing) ? clSilver : clBtnHighlight;
    canvas.PenStyle = psSolid;
    canvas.PenWidth = 1;
    canvas.PenColor = dark;
    canvas.MoveTo(x1, y + VSize - 1);
    canvas.LineTo(x1, y);
    canvas.LineTo(x2, y);
    canvas.PenColor = light;
    canvas.MoveTo(x2 - 1, y);
    canvas.LineTo(x2 - 1, y + VSize - 1);
    canvas.LineTo(x1 - 1, y + VSize - 1);
    return result;
}

void THorzLine::Dump(std::string& out, int depth, bool layout) const {
    std::string s = Fmt("HorzLine size=%d align=%d", VSize, Align);
    if (HWidth > 0) s += Fmt(" width=%d%s", HWidth, Percent ? "%" : "");
    if (!UseDefBorder) s += Fmt(" color=%06X", static_cast<unsigned>(Color));
    if (NoShade) s += " noshade";
    DumpHead(out, depth, layout, s);
}

// ---- page breaks --------------------------------------------------------------------------

std::unique_ptr<TSectionBase> TPage::CreateCopy(TSectionList* owner) const { return std::make_unique<TPage>(owner, *this); }

int TPage::Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) {
    const int result = TSectionBase::Draw(canvas, clip, indents, X, Y);
    if (Owner && Owner->Printing) {
        const int y = Y - Owner->ScrollY;
        // A break lying more than 5 below the clip's top, inside the clip and above the current
        // mark moves PageBottom up to it. For example, a mark at 1000 and a break at y 600 in clip
        // 0..1000 give 600.
        if (y > clip.Top + 5 && y < clip.Bottom && y < Owner->PageBottom) Owner->PageBottom = y;
    }
    return result;
}

// ---- pre-formatted lines ------------------------------------------------------------------

std::unique_ptr<TSectionBase> TPreFormated::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TPreFormated>(owner, *this);
}

void TPreFormated::AddText(const std::string& s) {
    // Empty text changes nothing. CharCount follows the text length. FAllFloats is cleared because
    // the block now holds text.
    if (s.empty()) return;
    Text += s;
    CharCount = Len();
    FAllFloats = false;
}

void TPreFormated::MinMaxWidth(TTextMeasurer& m, int& min, int& max) {
    RefreshFonts(m);
    // Each image is laid out at width 0 first, so that its size is known when the text width is
    // measured.
    for (const auto& img : Images) img->DrawLogic(0, &m, &BlockFont);
    max = FindTextWidth(m, 0, Len(), false) + ListIndent();
    // Because the line never wraps, max is its whole width plus the list indent, and min is the
    // same capped at 500.
    min = std::min(500, max);
}

int TPreFormated::DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    const int savedRt = indents.RtEdge;
    // A right edge 32000 past the left edge keeps TSection::DrawLogic from breaking the line. The
    // real edge is restored on both the normal and the exception path, because the indents belong
    // to the cell.
    indents.RtEdge = indents.LfEdge + 32000;
    int mw = 0;
    int h;
    try {
        h = TSection::DrawLogic(m, Y, indents, mw, curs);
    } catch (...) {
        indents.RtEdge = savedRt;
        throw;
    }
    indents.RtEdge = savedRt;
    int mn;
    // The width DrawLogic reported into mw is discarded; maxWidth is the full line width that
    // MinMaxWidth gives.
    MinMaxWidth(m, mn, maxWidth);
    return h;
}

// ---- list items ---------------------------------------------------------------------------

std::unique_ptr<TSectionBase> TUListItem::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TUListItem>(owner, *this);
}

std::unique_ptr<TSectionBase> TDListItem::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TDListItem>(owner, *this);
}

std::unique_ptr<TSectionBase> TOListItem::CreateCopy(TSectionList* owner) const {
    return std::make_unique<TOListItem>(owner, *this);
}

// For example, " number=3 type=a".
std::string TOListItem::DumpExtra() const { return Fmt(" number=%d type=%c", ItemNumber, NumType); }
