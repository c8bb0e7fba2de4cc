#pragma once
// Forms of a page: each FORM is a ThtmlForm, each INPUT, SELECT and TEXTAREA a control object
// of one of the kinds below. A control object holds the control's state (text, check mark,
// selection, lines); the page's host gives it a window (TPageHost::ShowsControls) that shows
// and edits that state, and the object tells the host when the document changes it (reset, a
// radio button unchecked by another). Without windows the controls are painted (Draw).
//
// A form hands its values over as "name=value" texts in document order; nothing is encoded.

#include <string>
#include <vector>

#include "Canvas.h"
#include "HtmlSymbols.h"
#include "PageUtil.h"

class TSectionList;
class ThtmlForm;

class TFormControlObj {
public:
    // The common part: joins the current form (one is made when there is none) and takes VALUE
    // and NAME; MakeFormControl enters the made object in the form. The document's LiveControls
    // list owns the object.
    TFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, TSymb kind, const TAttributeList& attrs);
    virtual ~TFormControlObj();
    TFormControlObj(const TFormControlObj&) = delete;
    TFormControlObj& operator=(const TFormControlObj&) = delete;

    TSectionList* MasterList;
    int Pos;
    TSymb Kind;              // InputSy, SelectSy or TextAreaSy
    std::string Type;        // INPUT TYPE, lower case, at most 20 characters ("text" when absent)
    ThtmlForm* MyForm = nullptr;
    std::string Value, Name;
    int FormAlign = 0;       // 1: centred in its line (check boxes, radio buttons)
    int Width = 0, Height = 0;   // of the window control
    bool ShowIt = false;     // drawn by the last paint

    // Whether the kind has a window control (hidden and image inputs have none).
    virtual bool HasWindow() const { return true; }
    // Paints the control without its window (static output) at (X, Y).
    virtual void Draw(TCanvas&, int, int) {}
    virtual void ResetToValue() {}
    // The index-th entry of the submission; false when there are no more. An empty text is
    // skipped by the form.
    virtual bool GetSubmission(int, std::string&) { return false; }
    // Sizes the window control from the width and height of "A" in the control's font.
    virtual void SetHeightWidth(TTextMeasurer&) {}
    // The control's font: the document's fixed-pitch face at 10 points.
    TFontData ControlFont() const;

    // ---- what the window of the control reports ----
    // The control took the focus / lost it.
    void Entered();
    void Exited();

protected:
    // The state changed from the document's side: the window shows it again.
    void Changed();
    // The object-click call-back with the ONCLICK text.
    void ObjectClick(const std::string& onClick);
};

class THiddenFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    bool HasWindow() const override { return false; }
    bool GetSubmission(int index, std::string& text) override;
};

class TImageFormControlObj : public TFormControlObj {
public:
    using TFormControlObj::TFormControlObj;
    int XPos = -1, YPos = -1;   // the point clicked; XPos -1: not clicked
    int XTmp = -1, YTmp = -1;   // the point the hit test found
    bool HasWindow() const override { return false; }
    bool GetSubmission(int index, std::string& text) override;
    // The image was clicked at (XTmp, YTmp): the form is submitted with that point.
    void ImageClick();
};

class TEditFormControlObj : public TFormControlObj {
public:
    TEditFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    int EditSize = 20;
    int MaxLength = 0;        // 0: no limit
    bool Password = false;
    std::string Text;         // as the edit holds it
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    void SetHeightWidth(TTextMeasurer& m) override;
    // A key went down in the edit (virtual key code).
    void KeyDown(int key);
};

class TButtonFormControlObj : public TFormControlObj {
public:
    TButtonFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    int ButtonType = 0;       // 0 submit, 1 reset, 2 button
    std::string OnClickMessage;
    void Draw(TCanvas& canvas, int X, int Y) override;
    void SetHeightWidth(TTextMeasurer& m) override;
    void ButtonClick();
};

class TCheckBoxFormControlObj : public TFormControlObj {
public:
    TCheckBoxFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    bool IsChecked = false;   // CHECKED: the state a reset returns to
    bool Checked = false;
    std::string OnClickMessage;
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    // The box was clicked; checked is its new state.
    void Click(bool checked);
};

class TRadioButtonFormControlObj : public TFormControlObj {
public:
    TRadioButtonFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    bool IsChecked = false;
    bool Checked = false;
    std::string OnClickMessage;
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    // The button was clicked: it is checked and the others of its name in its form are not.
    void Click();
    void SetChecked(bool value);
};

struct TOptionObj {
    std::string Value;        // VALUE, empty when absent
    bool Selected = false;    // SELECTED
};

// SELECT with MULTIPLE or with SIZE above 1.
class TListBoxFormControlObj : public TFormControlObj {
public:
    TListBoxFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    std::vector<std::string> TheOptions;     // option texts
    std::vector<TOptionObj> OptionObjs;      // one per text
    int LBSize = -1;          // SIZE; -1 when absent
    int Longest = 3;          // the longest option text in characters
    bool Multiple = false;
    // The state of the window: the item index (-1 none), the selection of each item and the
    // top item.
    int ItemIndex = -1;
    std::vector<bool> Selected;
    int TopIndex = 0;

    void AddOption(const std::string& text, const std::string& value, bool selected);
    // What an option submits: its VALUE, else its text.
    std::string OptionValue(int i) const;
    int Count() const { return static_cast<int>(TheOptions.size()); }
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    void SetHeightWidth(TTextMeasurer& m) override;
    // The window's selection changed.
    void SelectionChanged(int itemIndex, const std::vector<bool>& selected);
};

// Any other SELECT: a drop-down list without typing.
class TComboFormControlObj : public TListBoxFormControlObj {
public:
    using TListBoxFormControlObj::TListBoxFormControlObj;
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    void SetHeightWidth(TTextMeasurer& m) override;
};

class TTextAreaFormControlObj : public TFormControlObj {
public:
    TTextAreaFormControlObj(TSectionList* master, ThtmlForm*& currentForm, int pos, const TAttributeList& attrs);
    int Rows = 5, Cols = 30;
    bool WordWrap = false;    // WRAP soft or hard
    std::vector<std::string> TheText;   // the initial lines
    std::vector<std::string> Lines;     // as the memo holds them
    void AddStr(const std::string& line) { TheText.push_back(line); }
    void Draw(TCanvas& canvas, int X, int Y) override;
    void ResetToValue() override;
    bool GetSubmission(int index, std::string& text) override;
    void SetHeightWidth(TTextMeasurer& m) override;
    // The memo's text changed (lines without their ends).
    void TextChanged(const std::vector<std::string>& lines);
};

// Makes the control object for an INPUT, SELECT or TEXTAREA tag.
std::unique_ptr<TFormControlObj> MakeFormControl(TSectionList* master, ThtmlForm*& currentForm, int pos, TSymb kind,
                                                 const TAttributeList& attrs);

class ThtmlForm {
public:
    ThtmlForm(TSectionList* master, const TAttributeList& attrs);
    TSectionList* MasterList;
    std::string Method = "Get";   // METHOD's first 4 characters as written
    std::string Action, Target, EncType;
    std::vector<TFormControlObj*> ControlList;   // in document order
    int NonHiddenCount = 0;

    void InsertControl(TFormControlObj* control);
    void ResetControls();
    void SetSizes(TTextMeasurer& m);
    void RadioButtonClicked(TRadioButtonFormControlObj* clicked);
    // Return (virtual key 13) in the only visible edit of the form submits it.
    void ControlKeyDown(TFormControlObj* sender, int key);
    // Builds the name=value list and hands it to the host; buttonText (a clicked submit
    // button's name=value) goes last when not empty.
    void SubmitTheForm(const std::string& buttonText);
};
