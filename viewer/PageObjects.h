#pragma once
// Inline images, form controls and tables as the layout sees them: they read their attributes
// and take up their place; they draw nothing yet.

#include <memory>
#include <string>
#include <vector>

#include "PageSubs.h"

// An IMG tag (or an INPUT of type image) at one character position of a text block.
class TImageObj {
public:
    TImageObj(TSectionList* master, int pos, const TAttributeList& attrs);
    TImageObj(const TImageObj&) = default;

    TSectionList* Master;
    int Pos;
    std::string Source, Alt;
    int SpecWidth = -1, SpecHeight = -1;   // -1 when not given
    bool PercentWidth = false;
    int VAlign = 2;                        // 0 top, 1 middle, 2 bottom, 3 float left, 4 float right
    bool NoBorder = false;
    int HSpace = 5;
    bool IsMap = false, UseMap = false;
    std::string MapName;
    int Transparent = itNone;
    bool Bordered = false;                 // inside a link and BORDER not 0
    TFormControlObj* MyFormControl = nullptr;
    TFetchedImage Picture;
    bool Tried = false;                    // the fetch was asked once

    int ImageWidth = 0, ImageHeight = 0;   // box in the line, border included
    int ObjWidth = 0, ObjHeight = 0;       // picture size
    int FloatOffset = 0;                   // x of a placed float from the cell's left edge
    int DrawX = 0, DrawY = 0;

    bool Floating() const { return VAlign == 3 || VAlign == 4; }
    // Sizes the box for an available width (percentage widths resolve here).
    void DrawLogic(int availWidth);

    static constexpr int PlaceholderSize = 23;
};

// A form control at one character position (marker 2), or a hidden one without a place.
class TFormControlObj {
public:
    TFormControlObj(TSectionList* master, int pos, TSymb kind, const TAttributeList& attrs);
    virtual ~TFormControlObj() = default;

    TSectionList* Master;
    int Pos;
    TSymb Kind;              // InputSy, SelectSy or TextAreaSy
    std::string Type;        // INPUT TYPE, lower case ("text" when absent)
    std::string Name, Value;
    ThtmlForm* Form = nullptr;
    int Width = 0, Height = 0;
    bool ShowIt = false;

    bool Hidden() const { return Kind == InputSy && Type == "hidden"; }
    bool IsImage() const { return Kind == InputSy && Type == "image"; }
};

class TTextAreaFormControlObj : public TFormControlObj {
public:
    TTextAreaFormControlObj(TSectionList* master, int pos, const TAttributeList& attrs);
    std::vector<std::string> TheText;   // the initial lines
    std::vector<std::string> Lines;     // the current lines
    int Rows = 2, Cols = 20;
    void AddStr(const std::string& s) { TheText.push_back(s); }
    void ResetToValue() { Lines = TheText; }
};

class TSelectFormControlObj : public TFormControlObj {
public:
    TSelectFormControlObj(TSectionList* master, int pos, const TAttributeList& attrs);
    struct TOption {
        std::string Text, Value;
        bool Selected = false;
    };
    std::vector<TOption> Options;
    int SelectedIndex = -1;
    void AddOption(const std::string& text, bool selected, const std::string& value) {
        Options.push_back(TOption{text, value, selected});
    }
    void ResetToValue();
};

class ThtmlForm {
public:
    ThtmlForm(TSectionList* master, const TAttributeList& attrs);
    TSectionList* Master;
    std::string Method = "GET", Action, Target, EncType;
    std::vector<TFormControlObj*> Controls;
};

// One table cell: its content and its attributes.
class TCellObj {
public:
    TCellObj(TSectionList* master, int justify, int vAlign, const TAttributeList& attrs);
    std::unique_ptr<TCell> Cell;
    int ColSpan = 1, RowSpan = 1;
    int Justify = 1, VAlign = 1;
    int SpecWidth = 0;
    bool Header = false;
};

class TCellList {
public:
    TCellList(const TAttributeList& attrs);
    std::vector<std::unique_ptr<TCellObj>> Cells;
    int Justify = 0;   // 0 none given
    int VAlign = 1;
};

// A table. Until table layout exists, its cells are placed side by side in equal columns.
class ThtmlTable : public TSectionBase {
public:
    ThtmlTable(TSectionList* owner, const TAttributeList& attrs);
    std::vector<std::unique_ptr<TCellList>> Rows;
    std::unique_ptr<TCellObj> Caption;
    bool CaptionBottom = false;
    int Border = 0, CellPadding = 1, CellSpacing = 2;
    int SpecWidth = 0;
    bool PercentWidth = false;

    int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) override;
    void MinMaxWidth(TTextMeasurer& m, int& min, int& max) override;
    void Dump(std::string& out, int depth, bool layout) const override;
};
