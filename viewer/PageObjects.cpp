#include "PageObjects.h"

#include "HtmlReader.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- images -------------------------------------------------------------------------------

TImageObj::TImageObj(TSectionList* master, int pos, const TAttributeList& attrs) : Master(master), Pos(pos) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        case SrcAttrSy: Source = a->Name; break;
        case AltAttrSy: Alt = a->Name; break;
        case AlignAttrSy: {
            const std::string v = UpperCase(a->Name);
            VAlign = v == "TOP" ? 0 : (v == "MIDDLE" || v == "ABSMIDDLE") ? 1 : v == "LEFT" ? 3 : v == "RIGHT" ? 4 : 2;
            break;
        }
        case BorderAttrSy: NoBorder = a->Value == 0; break;
        case WidthAttrSy:
            if (a->Name.find('%') == std::string::npos) {
                SpecWidth = a->Value;
                PercentWidth = false;
            } else if (a->Value >= 1 && a->Value <= 100) {
                SpecWidth = a->Value;
                PercentWidth = true;
            }
            break;
        case HeightAttrSy: SpecHeight = std::max(1, a->Value); break;
        case HSpaceAttrSy: HSpace = std::min(20, std::abs(a->Value)); break;
        case IsMapAttrSy: IsMap = true; break;
        case UseMapAttrSy: {
            UseMap = true;
            std::string n = Trim(UpperCase(a->Name));
            if (n.size() > 1 && n[0] == '#') n.erase(0, 1);
            MapName = n;
            break;
        }
        case TranspAttrSy: Transparent = itWanted; break;
        default: break;
        }
    }
}

void TImageObj::DrawLogic(int availWidth) {
    if (!Tried && Master && Master->ImagesShown && !Source.empty()) {
        Tried = true;
        std::string name = Source;
        if (!Master->OnBitmapRequest && !Master->OnImageRequest && Master->ExpandFilename)
            name = Master->ExpandFilename(name);
        bool fromCache = false, delayed = false;
        Picture = Master->FetchImage(name, Transparent, fromCache, delayed);
    }
    int natW = PlaceholderSize, natH = PlaceholderSize;
    const bool real = Picture.Image && !Picture.Image->isNull();
    if (real) {
        natW = Picture.Image->width();
        natH = Picture.Image->height();
    }
    if (PercentWidth) {
        ObjWidth = MulDiv(availWidth, SpecWidth, 100);
        ObjHeight = SpecHeight > 0 ? SpecHeight : natH;
    } else if (SpecWidth >= 0 && SpecHeight > 0) {
        ObjWidth = SpecWidth;
        ObjHeight = SpecHeight;
    } else if (real && SpecHeight > 0) {
        ObjHeight = SpecHeight;
        ObjWidth = natH > 0 ? MulDiv(SpecHeight, natW, natH) : natW;
    } else if (real && SpecWidth >= 0) {
        ObjWidth = SpecWidth;
        ObjHeight = natW > 0 ? MulDiv(SpecWidth, natH, natW) : natH;
    } else {
        ObjWidth = natW;
        ObjHeight = natH;
    }
    ImageWidth = ObjWidth + (Bordered ? 2 : 0);
    ImageHeight = ObjHeight + (Bordered ? 2 : 0);
}

// ---- form controls ------------------------------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList* master, int pos, TSymb kind, const TAttributeList& attrs)
    : Master(master), Pos(pos), Kind(kind) {
    int size = 20;
    for (const auto& a : attrs) {
        switch (a->Which) {
        case TypeAttrSy: Type = LowerCase(a->Name); break;
        case NameAttrSy: Name = a->Name; break;
        case ValueAttrSy: Value = a->Name; break;
        case SizeAttrSy: if (a->Value > 0) size = std::min(a->Value, 200); break;
        default: break;
        }
    }
    if (kind == InputSy && Type.empty()) Type = "text";
    // The place a control takes until controls are built.
    if (kind != InputSy) {
        Width = 120;
        Height = 22;
    } else if (Type == "checkbox" || Type == "radio") {
        Width = Height = 13;
    } else if (Type == "submit" || Type == "reset" || Type == "button") {
        Width = 75;
        Height = 25;
    } else {
        Width = size * 7 + 8;
        Height = 22;
    }
}

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* master, int pos, const TAttributeList& attrs)
    : TFormControlObj(master, pos, TextAreaSy, attrs) {
    if (const TAttribute* a = attrs.Find(RowsAttrSy)) Rows = std::clamp(a->Value, 1, 200);
    if (const TAttribute* a = attrs.Find(ColsAttrSy)) Cols = std::clamp(a->Value, 1, 500);
    Width = Cols * 7 + 24;
    Height = Rows * 16 + 8;
}

TSelectFormControlObj::TSelectFormControlObj(TSectionList* master, int pos, const TAttributeList& attrs)
    : TFormControlObj(master, pos, SelectSy, attrs) {}

void TSelectFormControlObj::ResetToValue() {
    SelectedIndex = Options.empty() ? -1 : 0;
    for (size_t i = 0; i < Options.size(); ++i)
        if (Options[i].Selected) {
            SelectedIndex = static_cast<int>(i);
            break;
        }
}

ThtmlForm::ThtmlForm(TSectionList* master, const TAttributeList& attrs) : Master(master) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        case MethodAttrSy: Method = UpperCase(a->Name); break;
        case ActionAttrSy: Action = a->Name; break;
        case TargetAttrSy: Target = a->Name; break;
        case EncTypeAttrSy: EncType = a->Name; break;
        default: break;
        }
    }
}

// ---- tables -------------------------------------------------------------------------------

static int AlignOf(const std::string& v, int def) {
    const std::string s = LowerCase(v);
    return s == "left" ? 1 : s == "center" ? 2 : s == "right" ? 3 : def;
}

static int VAlignOf(const std::string& v, int def) {
    const std::string s = LowerCase(v);
    return (s == "top" || s == "baseline") ? 0 : s == "middle" ? 1 : s == "bottom" ? 2 : def;
}

TCellObj::TCellObj(TSectionList* master, int justify, int vAlign, const TAttributeList& attrs)
    : Cell(std::make_unique<TCell>(master)), Justify(justify), VAlign(vAlign) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        case ColSpanAttrSy: ColSpan = std::clamp(a->Value, 1, 1000); break;
        case RowSpanAttrSy: RowSpan = std::clamp(a->Value, 1, 1000); break;
        case AlignAttrSy: Justify = AlignOf(a->Name, Justify); break;
        case VAlignAttrSy: VAlign = VAlignOf(a->Name, VAlign); break;
        case WidthAttrSy: SpecWidth = a->Value; break;
        case BgColorAttrSy: {
            TColor c;
            if (ColorFromString(a->Name, c)) {
                Cell->BkGnd = true;
                Cell->BkColor = c;
            }
            break;
        }
        default: break;
        }
    }
}

TCellList::TCellList(const TAttributeList& attrs) {
    for (const auto& a : attrs) {
        if (a->Which == AlignAttrSy) Justify = AlignOf(a->Name, 0);
        if (a->Which == VAlignAttrSy) VAlign = VAlignOf(a->Name, 1);
    }
}

ThtmlTable::ThtmlTable(TSectionList* owner, const TAttributeList& attrs) : TSectionBase(owner) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        case BorderAttrSy: Border = std::max(0, a->Value); break;
        case CellPaddingAttrSy: CellPadding = std::max(0, a->Value); break;
        case CellSpacingAttrSy: CellSpacing = std::max(0, a->Value); break;
        case WidthAttrSy:
            SpecWidth = a->Value;
            PercentWidth = a->Name.find('%') != std::string::npos;
            break;
        default: break;
        }
    }
}

int ThtmlTable::DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) {
    Top = Y;
    FirstPos = curs;
    const int left = indents.LeftIndent(Y), right = indents.RightSide(Y);
    const int width = std::max(1, right - left);
    size_t cols = 1;
    for (const auto& r : Rows) cols = std::max(cols, r->Cells.size());
    const int colWidth = std::max(1, width / static_cast<int>(cols));
    int y = Y;
    int sw = 0;
    auto layCell = [&](TCellObj& c, int w) {
        int scroll = 0;
        const int h = c.Cell->DoLogic(m, y, w, scroll, curs);
        sw = std::max(sw, scroll);
        return h;
    };
    if (Caption && !CaptionBottom) y += layCell(*Caption, width);
    for (const auto& r : Rows) {
        int rowHt = 0;
        for (const auto& c : r->Cells) rowHt = std::max(rowHt, layCell(*c, colWidth));
        y += rowHt;
    }
    if (Caption && CaptionBottom) y += layCell(*Caption, width);
    CharCount = curs - FirstPos;
    Height = PaintHeight = y - Y;
    maxWidth = std::max(width, sw);
    return Height;
}

void ThtmlTable::MinMaxWidth(TTextMeasurer& m, int& min, int& max) {
    min = max = 0;
    for (const auto& r : Rows) {
        int rmin = 0, rmax = 0;
        for (const auto& c : r->Cells) {
            int mn, mx;
            c->Cell->MinMaxWidth(m, mn, mx);
            rmin += mn;
            rmax += mx;
        }
        min = std::max(min, rmin);
        max = std::max(max, rmax);
    }
}

void ThtmlTable::Dump(std::string& out, int depth, bool layout) const {
    DumpHead(out, depth, layout, Fmt("Table rows=%d border=%d", static_cast<int>(Rows.size()), Border));
    const std::string pad(static_cast<size_t>(depth) * 2 + 2, ' ');
    if (Caption) {
        out += pad + (CaptionBottom ? "Caption bottom\n" : "Caption\n");
        Caption->Cell->Dump(out, depth + 2, layout);
    }
    for (const auto& r : Rows) {
        out += pad + "Row\n";
        for (const auto& c : r->Cells) {
            out += pad + Fmt("  Cell%s align=%d valign=%d\n", c->Header ? " header" : "", c->Justify, c->VAlign);
            c->Cell->Dump(out, depth + 3, layout);
        }
    }
}
