/*
 * Builds the form control objects from tag attributes, and keeps each control's state: text,
 * checked flag, selection, or the point of an image click. Each kind also keeps its starting state
 * for ResetToValue, sizes itself from the width and height of "A" in a fixed control font, draws a
 * static picture of itself and yields "name=value" pairs by index for submission. MakeFormControl
 * picks the kind and enters the object in its ThtmlForm. The form resets and sizes all its
 * controls, unchecks radio buttons that share a name, and submits by collecting every control's
 * pairs for the host. Entering, leaving, changes, clicks and removal are reported to the section
 * list's host.
 */
#include "PageForms.h"

#include <algorithm>

#include "PageHost.h"
#include "PageSubs.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// An absent attribute gives an empty string; an attribute's text is in Name.
std::string AttrOf(const TAttributeList& attrs, TSymb sym) {
    const TAttribute* a = attrs.Find(sym);
    return a ? a->Name : std::string();
}

// An absent attribute gives def; a numeric attribute's number is in Value.
int NumberOf(const TAttributeList& attrs, TSymb sym, int def) {
    const TAttribute* a = attrs.Find(sym);
    return a ? a->Value : def;
}

// Width and height of "A" in the font.
void MeasureA(TTextMeasurer& m, const TFontData& font, int& w, int& h) {
    w = m.TextWidth(font, "A");
    h = m.Metric(font).Height;
}

// Text drawn in the control's font, clipped, without a background.
void ControlText(TCanvas& canvas, const TFontData& font, const TRect& clip, int x, int y, const std::string& text) {
    canvas.Font = font;
    canvas.BrushStyle = bsClear;
    canvas.TextRect(clip, x, y, text);
}

}  // namespace

// ---- the common part -------------------------------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, TSymb kind,
                                 const TAttributeList& attrs)
    : MasterList(master), Pos(pos), Kind(kind) {
    // With no open form, a form without attributes is made and owned by the section list.
    // currentForm is set to it, so the controls that follow join the same form.
    if (!currentForm) currentForm = master->Forms.Add(std::make_unique<ThtmlForm>(master, TAttributeList()));
    MyForm = currentForm;
    Value = AttrOf(attrs, ValueAttrSy);
    Name = AttrOf(attrs, NameAttrSy);
    if (kind == InputSy) {
        // The type is lower-cased and cut to 20 characters, and a missing one means "text"; only
        // INPUT tags have a type.
        Type = LowerCase(AttrOf(attrs, TypeAttrSy)).substr(0, 20);
        if (Type.empty()) Type = "text";
    }
}

// The host hears of the removal while the object still exists.
TFormControlObj::~TFormControlObj() { MasterList->Host()->ControlRemoved(*this); }

TFontData TFormControlObj::ControlFont() const {
    // Every control uses the section list's fixed-pitch face at size 10, whatever the text around
    // it.
    TFontData f;
    f.Name = MasterList->PreFontName;
    f.Size = 10;
    f.Color = clWindowText;
    f.Charset = MasterList->Charset;
    return f;
}

void TFormControlObj::Entered() {
    // While printing, the host is not told of entering; Exited has no such check.
    if (MasterList->Printing) return;
    MasterList->Host()->ControlEntered(*this);
}

void TFormControlObj::Exited() { MasterList->Host()->ControlExited(*this); }

void TFormControlObj::Changed() { MasterList->Host()->ControlChanged(*this); }

void TFormControlObj::ObjectClick(const std::string& onClick) { MasterList->Host()->ObjectClick(*this, onClick); }

// ---- hidden and image ----------------------------------------------------------------------

bool THiddenFormControlObj::GetSubmission(int index, std::string& text) {
    // A hidden control gives one pair, at index 0.
    if (index != 0) return false;
    text = Name + "=" + Value;
    return true;
}

bool TImageFormControlObj::GetSubmission(int index, std::string& text) {
    // XPos below 0 means no click is recorded, and then nothing is submitted. Named "go" with a
    // click at 12,30, index 0 gives "go.x=12" and index 1 gives "go.y=30".
    if (XPos < 0 || index > 1) return false;
    const std::string prefix = Name.empty() ? std::string() : Name + ".";
    if (index == 0) {
        text = prefix + "x=" + std::to_string(XPos);
    } else {
        text = prefix + "y=" + std::to_string(YPos);
        XPos = -1;   // the point goes with one submission only
    }
    return true;
}

void TImageFormControlObj::ImageClick() {
    // The point taken when the image was hit becomes the submitted point for this one submission.
    XPos = XTmp;
    YPos = YTmp;
    MyForm->SubmitTheForm("");
    XPos = -1;   // also when the form held no callback to take it
}

// ---- edit ------------------------------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                         const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, InputSy, attrs) {
    const int size = NumberOf(attrs, SizeAttrSy, 20);
    // A size of 0 or below becomes 20, and one above 500 becomes 500.
    EditSize = size > 0 ? std::min(size, 500) : 20;
    // A negative maximum length is read as 0.
    MaxLength = std::max(0, NumberOf(attrs, MaxLengthAttrSy, 0));
    Password = Type == "password";
    Text = Value;
    // Starting sizes, used until SetHeightWidth measures the font.
    Width = 120;
    Height = 20;
}

void TEditFormControlObj::ResetToValue() {
    Text = Value;
    Changed();
}

bool TEditFormControlObj::GetSubmission(int index, std::string& text) {
    if (index != 0) return false;
    text = Name + "=" + Text;
    return true;
}

void TEditFormControlObj::SetHeightWidth(TTextMeasurer& m) {
    int w = 0, h = 0;
    MeasureA(m, ControlFont(), w, h);
    // Only the width follows the font; the height stays 20. Example: 20 characters with "A" 7
    // pixels wide give 20*7+5 = 145.
    Width = EditSize * w + 5;
}

// The form decides what a key does; Enter can submit it.
void TEditFormControlObj::KeyDown(int key) { MyForm->ControlKeyDown(this, key); }

void TEditFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, false);
    const TFontData font = ControlFont();
    // A password shows one '*' per byte of the text.
    const std::string shown = Password ? std::string(Text.size(), '*') : Text;
    // Points become pixels at 96 per 72: size 10 gives 13.
    const int fontHeight = std::abs(font.Size * 96 / 72);
    // The text is centred vertically: a height of 20 and a text height of 13 give an offset of 3.
    ControlText(canvas, font, TRect{X + 4, Y, X + Width - 8, Y + Height}, X + 4, Y + (Height - fontHeight) / 2,
                shown);
}

// ---- button ----------------------------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                             const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, InputSy, attrs) {
    std::string caption;
    // "reset" gives type 1 and "button" gives type 2. Any other type is 0 and submits.
    if (Type == "reset") {
        ButtonType = 1;
        caption = "Reset";
    } else if (Type == "button") {
        ButtonType = 2;
        caption = "Button";
    } else {
        ButtonType = 0;
        caption = "Submit";
    }
    // The caption stands in only when the value is empty.
    if (Value.empty()) Value = caption;
    OnClickMessage = AttrOf(attrs, OnClickAttrSy);
    Width = 75;
    Height = 25;
}

void TButtonFormControlObj::SetHeightWidth(TTextMeasurer& m) {
    int w = 0, h = 0;
    const TFontData font = ControlFont();
    MeasureA(m, font, w, h);
    // The height is the "A" height plus 8, and the width is the caption's width plus 20.
    Height = h + 8;
    Width = m.TextWidth(font, Value) + 20;
}

void TButtonFormControlObj::ButtonClick() {
    // The click message goes out first, whatever the type; a type 2 button does nothing else.
    ObjectClick(OnClickMessage);
    if (ButtonType == 1)
        MyForm->ResetControls();
    else if (ButtonType == 0)
        MyForm->SubmitTheForm(Name.empty() ? std::string() : Name + "=" + Value);
}

void TButtonFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, true);
    const TFontData font = ControlFont();
    canvas.Font = font;
    int w = 0, h = 0;
    // Measured with the canvas's own measurer, so the caption is centred for the device it is
    // drawn on.
    w = canvas.Measurer().TextWidth(font, Value);
    h = canvas.Measurer().Metric(font).Height;
    ControlText(canvas, font, TRect{X, Y, X + Width, Y + Height}, X + (Width - w) / 2, Y + (Height - h) / 2, Value);
}

// ---- check box -------------------------------------------------------------------------------

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                                 const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, InputSy, attrs) {
    OnClickMessage = AttrOf(attrs, OnClickAttrSy);
    // A checkbox without a value submits "On".
    if (Value.empty()) Value = "On";
    FormAlign = 1;
    // IsChecked keeps the state from the page for ResetToValue; Checked is the current state.
    IsChecked = Checked = attrs.Find(CheckedAttrSy) != nullptr;
    Width = Height = 13;
}

void TCheckBoxFormControlObj::ResetToValue() {
    Checked = IsChecked;
    Changed();
}

bool TCheckBoxFormControlObj::GetSubmission(int index, std::string& text) {
    // An unchecked box submits nothing.
    if (index != 0 || !Checked) return false;
    text = Name + "=" + Value;
    return true;
}

void TCheckBoxFormControlObj::Click(bool checked) {
    // Click takes the state the window reports and sends no Changed back to the host.
    Checked = checked;
    ObjectClick(OnClickMessage);
}

void TCheckBoxFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, false);
    if (!Checked) return;
    // The tick runs down from X+3 to X+5, then up to X+9, around the middle row: for a height of
    // 13 that row is Y+6.
    const int M = Y + Height / 2;
    canvas.PenColor = clBlack;
    canvas.PenWidth = 1;
    canvas.PenStyle = psSolid;
    canvas.MoveTo(X + 3, M);
    canvas.LineTo(X + 5, M + 2);
    canvas.LineTo(X + 9, M - 2);
}

// ---- radio button ----------------------------------------------------------------------------

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                                       const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, InputSy, attrs) {
    OnClickMessage = AttrOf(attrs, OnClickAttrSy);
    FormAlign = 1;
    IsChecked = Checked = attrs.Find(CheckedAttrSy) != nullptr;
    Width = 13;
    Height = 14;
}

// Reset goes through SetChecked, so the host hears of it and updates the window.
void TRadioButtonFormControlObj::ResetToValue() { SetChecked(IsChecked); }

void TRadioButtonFormControlObj::SetChecked(bool value) {
    Checked = value;
    Changed();
}

bool TRadioButtonFormControlObj::GetSubmission(int index, std::string& text) {
    if (index != 0 || !Checked) return false;
    text = Name + "=" + Value;
    return true;
}

void TRadioButtonFormControlObj::Click() {
    // Checked is set before the form walks its radio buttons. The form then unchecks only the
    // other buttons of the same name.
    Checked = true;
    MyForm->RadioButtonClicked(this);
    ObjectClick(OnClickMessage);
}

void TRadioButtonFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    // Pen and brush are saved here and restored at the end, so the settings used below do not
    // carry over to later drawing on the canvas.
    const TColor pen = canvas.PenColor, brush = canvas.BrushColor;
    const int penWidth = canvas.PenWidth;
    const TPenStyle penStyle = canvas.PenStyle;
    const TBrushStyle brushStyle = canvas.BrushStyle;
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = clWhite;
    canvas.PenStyle = psInsideFrame;
    // A monochrome canvas gets a plain black circle. Others get a silver rim with its upper-left
    // half in the shadow colour.
    if (canvas.Monochrome()) {
        canvas.PenColor = clBlack;
        canvas.PenWidth = 1;
        canvas.Ellipse(X, Y, X + 14, Y + 14);
    } else {
        canvas.PenWidth = 2;
        canvas.PenColor = clSilver;
        canvas.Ellipse(X, Y, X + 14, Y + 14);
        // The upper-left half of the rim in the shadow colour.
        canvas.PenColor = clBtnShadow;
        canvas.MoveTo(X + 1, Y + 12);
        canvas.LineTo(X + 1, Y + 5);
        canvas.LineTo(X + 5, Y + 1);
        canvas.LineTo(X + 12, Y + 1);
    }
    if (Checked) {
        canvas.PenColor = clBlack;
        canvas.PenWidth = 1;
        canvas.PenStyle = psSolid;
        canvas.BrushColor = clBlack;
        // The checked dot is a black 4x4 circle in the middle of the 14x14 circle.
        canvas.Ellipse(X + 5, Y + 5, X + 9, Y + 9);
    }
    canvas.PenColor = pen;
    canvas.BrushColor = brush;
    canvas.PenWidth = penWidth;
    canvas.PenStyle = penStyle;
    canvas.BrushStyle = brushStyle;
}

// ---- list box and combo box ------------------------------------------------------------------

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                               const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, SelectSy, attrs) {
    const int size = NumberOf(attrs, SizeAttrSy, -1);
    // A size of 1 or more is capped at 200. A missing or lower size gives -1, and SetHeightWidth
    // then picks the size.
    LBSize = size >= 1 ? std::min(size, 200) : -1;
    Multiple = attrs.Find(MultipleAttrSy) != nullptr;
    Width = 120;
    Height = 22;
}

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value, bool selected) {
    // The texts and the value/selected records are kept in parallel, at the same index. Longest is
    // counted in bytes of text.
    TheOptions.push_back(text);
    OptionObjs.push_back(TOptionObj{value, selected});
    Longest = std::max(Longest, static_cast<int>(text.size()));
}

std::string TListBoxFormControlObj::OptionValue(int i) const {
    const std::string& v = OptionObjs[static_cast<size_t>(i)].Value;
    // An option without a value submits its text.
    return v.empty() ? TheOptions[static_cast<size_t>(i)] : v;
}

void TListBoxFormControlObj::ResetToValue() {
    // Options A, B, C with B and C marked: a multiple list gets ItemIndex 1 and B and C selected.
    // A single list gets ItemIndex 2 and only C selected, and with none marked it picks A.
    Selected.assign(TheOptions.size(), false);
    ItemIndex = -1;
    for (int i = 0; i < Count(); ++i) {
        if (!OptionObjs[static_cast<size_t>(i)].Selected) continue;
        if (Multiple) {
            Selected[static_cast<size_t>(i)] = true;
            if (ItemIndex < 0) ItemIndex = i;
        } else {
            ItemIndex = i;   // the last one wins
        }
    }
    if (ItemIndex < 0 && Count() > 0) ItemIndex = 0;
    if (!Multiple && ItemIndex >= 0) {
        Selected.assign(TheOptions.size(), false);
        Selected[static_cast<size_t>(ItemIndex)] = true;
    }
    TopIndex = 0;
    Changed();
}

bool TListBoxFormControlObj::GetSubmission(int index, std::string& text) {
    if (index < 0 || index >= Count()) return false;
    // Options not chosen still return true with empty text, so SubmitTheForm goes on through all
    // options and skips the empty ones.
    const bool chosen = Multiple ? (static_cast<size_t>(index) < Selected.size() && Selected[static_cast<size_t>(index)])
                                 : index == ItemIndex;
    text = chosen ? Name + "=" + OptionValue(index) : std::string();
    return true;
}

void TListBoxFormControlObj::SetHeightWidth(TTextMeasurer& m) {
    int w = 0, h = 0;
    MeasureA(m, ControlFont(), w, h);
    // Only -1 is replaced, by the option count held to 1..8: 3 options give 3, 20 give 8, none
    // gives 1. The result is stored, so later layouts keep it.
    if (LBSize == -1) LBSize = std::max(1, std::min(8, Count()));
    // The client area and a 2-pixel frame around it.
    Height = LBSize * h + 4;
    Width = Longest * w + 15 + 4;
}

void TListBoxFormControlObj::SelectionChanged(int itemIndex, const std::vector<bool>& selected) {
    ItemIndex = itemIndex;
    // The window's flags are padded with false, or cut, to one per option.
    Selected = selected;
    Selected.resize(TheOptions.size(), false);
}

void TListBoxFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, false);
    const TFontData font = ControlFont();
    const int lineHeight = std::abs(font.Size * 96 / 72);
    const TRect clip{X + 4, Y + 4, X + Width - 8, Y + Height - 8};
    // At most LBSize rows are drawn, from TopIndex, spaced by the font size in pixels.
    const int last = std::min(Count(), TopIndex + std::max(0, LBSize));
    for (int i = TopIndex; i < last; ++i)
        ControlText(canvas, font, clip, X + 4, Y + 4 + (i - TopIndex) * lineHeight, TheOptions[static_cast<size_t>(i)]);
}

void TComboFormControlObj::ResetToValue() {
    ItemIndex = -1;
    // A combo keeps one choice: the last marked option wins, and with none marked the first option
    // is chosen.
    for (int i = 0; i < Count(); ++i)
        if (OptionObjs[static_cast<size_t>(i)].Selected) ItemIndex = i;
    if (ItemIndex < 0 && Count() > 0) ItemIndex = 0;
    Selected.assign(TheOptions.size(), false);
    if (ItemIndex >= 0) Selected[static_cast<size_t>(ItemIndex)] = true;
    TopIndex = 0;
    Changed();
}

bool TComboFormControlObj::GetSubmission(int index, std::string& text) {
    if (index < 0 || index >= Count()) return false;
    // As with the list box, an option not chosen returns true with empty text.
    text = index == ItemIndex ? Name + "=" + OptionValue(index) : std::string();
    return true;
}

void TComboFormControlObj::SetHeightWidth(TTextMeasurer& m) {
    int w = 0, h = 0;
    MeasureA(m, ControlFont(), w, h);
    // The width follows the longest option, and the height is one text line plus 10.
    Width = Longest * w + 30;
    Height = h + 10;
}

void TComboFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, false);
    // With nothing chosen, only the frame is drawn.
    if (ItemIndex < 0 || ItemIndex >= Count()) return;
    ControlText(canvas, ControlFont(), TRect{X + 4, Y + 4, X + Width - 8, Y + Height - 8}, X + 4, Y + 4,
                TheOptions[static_cast<size_t>(ItemIndex)]);
}

// ---- text area -------------------------------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                                 const TAttributeList& attrs)
    : TFormControlObj(master, currentForm, pos, TextAreaSy, attrs) {
    // Rows default to 5, held to 1..200; columns default to 30, held to 1..500.
    Rows = std::clamp(NumberOf(attrs, RowsAttrSy, 5), 1, 200);
    Cols = std::clamp(NumberOf(attrs, ColsAttrSy, 30), 1, 500);
    const std::string wrap = LowerCase(AttrOf(attrs, WrapAttrSy));
    // Both "soft" and "hard", in any case, turn word wrap on; any other value leaves it off.
    WordWrap = wrap == "soft" || wrap == "hard";
    Width = 200;
    Height = 80;
}

void TTextAreaFormControlObj::ResetToValue() {
    // The text from the page goes back into the lines, and the host is told.
    Lines = TheText;
    Changed();
}

bool TTextAreaFormControlObj::GetSubmission(int index, std::string& text) {
    // Each line is a pair of its own under the control's name, and the index ends at the line
    // count.
    if (index < 0 || index >= static_cast<int>(Lines.size())) return false;
    text = Name + "=" + Lines[static_cast<size_t>(index)];
    return true;
}

void TTextAreaFormControlObj::SetHeightWidth(TTextMeasurer& m) {
    int w = 0, h = 0;
    MeasureA(m, ControlFont(), w, h);
    // The client area and a 2-pixel frame around it.
    Height = Rows * h + 5 + 4;
    // Example: 5 rows with "A" 16 pixels high give a height of 5*16+9 = 89.
    Width = Cols * w + 5 + 4;
}

// The window's lines are taken without a Changed going back to it.
void TTextAreaFormControlObj::TextChanged(const std::vector<std::string>& lines) { Lines = lines; }

void TTextAreaFormControlObj::Draw(TCanvas& canvas, int X, int Y) {
    FormControlRect(canvas, X, Y, X + Width, Y + Height, false);
    const TFontData font = ControlFont();
    const int h = canvas.Measurer().Metric(font).Height;
    const TRect clip{X + 4, Y + 4, X + Width - 8, Y + Height - 8};
    // Only the first Rows lines are drawn, spaced by the font's measured height.
    const int n = std::min(static_cast<int>(Lines.size()), Rows);
    for (int i = 0; i < n; ++i) ControlText(canvas, font, clip, X + 4, Y + 4 + i * h, Lines[static_cast<size_t>(i)]);
}

// ---- making the objects ----------------------------------------------------------------------

static std::unique_ptr<TFormControlObj> NewFormControl(TSectionList* master, ThtmlForm*& currentForm, int pos,
                                                       TSymb kind, const TAttributeList& attrs) {
    // SELECT becomes a list box when it has MULTIPLE or a size above 1; a size of exactly 1 gives
    // a combo. An INPUT of an unknown or empty type becomes an edit.
    if (kind == TextAreaSy) return std::make_unique<TTextAreaFormControlObj>(master, currentForm, pos, attrs);
    if (kind == SelectSy) {
        if (attrs.Find(MultipleAttrSy) || NumberOf(attrs, SizeAttrSy, -1) > 1)
            return std::make_unique<TListBoxFormControlObj>(master, currentForm, pos, attrs);
        return std::make_unique<TComboFormControlObj>(master, currentForm, pos, attrs);
    }
    // The type is read the same way as in the constructor: lower-cased and cut to 20 characters.
    const std::string type = LowerCase(AttrOf(attrs, TypeAttrSy)).substr(0, 20);
    if (type == "hidden") return std::make_unique<THiddenFormControlObj>(master, currentForm, pos, InputSy, attrs);
    if (type == "image") return std::make_unique<TImageFormControlObj>(master, currentForm, pos, InputSy, attrs);
    if (type == "submit" || type == "reset" || type == "button")
        return std::make_unique<TButtonFormControlObj>(master, currentForm, pos, attrs);
    if (type == "checkbox") return std::make_unique<TCheckBoxFormControlObj>(master, currentForm, pos, attrs);
    if (type == "radio") return std::make_unique<TRadioButtonFormControlObj>(master, currentForm, pos, attrs);
    return std::make_unique<TEditFormControlObj>(master, currentForm, pos, attrs);
}

std::unique_ptr<TFormControlObj> MakeFormControl(TSectionList* master, ThtmlForm*& currentForm, int pos, TSymb kind,
                                                 const TAttributeList& attrs) {
    std::unique_ptr<TFormControlObj> control = NewFormControl(master, currentForm, pos, kind, attrs);
    // Entered once whole, so that the form knows its kind.
    control->MyForm->InsertControl(control.get());
    return control;
}

// ---- the form --------------------------------------------------------------------------------

ThtmlForm::ThtmlForm(TSectionList* master, const TAttributeList& attrs) : MasterList(master) {
    for (const auto& a : attrs) {
        switch (a->Which) {
        // Only the first 4 characters of the method are kept.
        case MethodAttrSy: Method = a->Name.substr(0, 4); break;
        case ActionAttrSy: Action = a->Name; break;
        case TargetAttrSy: Target = a->Name; break;
        case EncTypeAttrSy: EncType = a->Name; break;
        default: break;
        }
    }
}

void ThtmlForm::InsertControl(TFormControlObj* control) {
    ControlList.push_back(control);
    // Only non-hidden controls are counted; ControlKeyDown uses the count.
    if (!dynamic_cast<THiddenFormControlObj*>(control)) ++NonHiddenCount;
}

void ThtmlForm::ResetControls() {
    for (auto* c : ControlList) c->ResetToValue();
}

void ThtmlForm::SetSizes(TTextMeasurer& m) {
    for (auto* c : ControlList) c->SetHeightWidth(m);
}

void ThtmlForm::RadioButtonClicked(TRadioButtonFormControlObj* clicked) {
    // An unnamed radio button leaves the others alone. Names are matched with SameText, and only
    // checked buttons are changed, so the host hears just of real changes.
    if (clicked->Name.empty()) return;
    for (auto* c : ControlList) {
        auto* r = dynamic_cast<TRadioButtonFormControlObj*>(c);
        if (r && r != clicked && SameText(r->Name, clicked->Name) && r->Checked) r->SetChecked(false);
    }
}

void ThtmlForm::ControlKeyDown(TFormControlObj* sender, int key) {
    // Key 13 submits only from an edit control in a form with one non-hidden control.
    if (key == 13 && dynamic_cast<TEditFormControlObj*>(sender) && NonHiddenCount == 1) SubmitTheForm("");
}

void ThtmlForm::SubmitTheForm(const std::string& buttonText) {
    auto results = std::make_unique<TStringList>();
    for (auto* c : ControlList) {
        std::string text;
        // Each control is asked for index 0, 1, 2 and so on until it returns false; empty texts
        // are skipped, and the text is cleared before each call.
        for (int i = 0; c->GetSubmission(i, text); ++i) {
            if (!text.empty()) results->Add(text);
            text.clear();
        }
    }
    if (!buttonText.empty()) results->Add(buttonText);
    // The list passes to the host, which owns it from here.
    MasterList->Host()->FormSubmit(Action, Target, EncType, Method, std::move(results));
}
