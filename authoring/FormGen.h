#pragma once
// The form designer's output, free of any window: the controls as data, their order top to
// bottom, and the FORM lines with the optional validation script.
//
// Verification functions come from the JavaScript folder: "jsfuncs.lst" names them, one a line,
// and each has its text in name + ".jsf" beside it. Only listed names are used, so no name from
// a control ever becomes a path of its own.

#include <string>
#include <vector>

enum class TFDKind { CheckBox, Radio, Submit, Reset, Image, Text, Password, Hidden, TextArea, Paragraph, Select };

// One control of the creation area.
struct TFDControl {
    TFDKind Kind = TFDKind::Text;
    bool Visible = true;  // false: deleted
    int Top = 0;
    std::string Name, Value, Caption, Wrap, VerifyFunction, PictureFile;
    int Size = 0, MaxLength = 0, Rows = 0, Cols = 0;
    bool Checked = false, Required = false, Multiple = false;
    std::vector<std::string> Lines;  // a text area's or paragraph's lines, a select list's items
};

// The order in which controls are written: a selection sort by Top that, from the last place
// down, exchanges the first control with the largest Top into that place. Controls with equal
// Tops therefore do not keep their list order (A, B, C at one Top come out B, C, A).
std::vector<size_t> TopOrder(const std::vector<int>& tops);

struct TFormSettings {
    std::string Name, Action, Method, EncType;
    bool Verify = false;  // "Use JavaScript Form Verification"
    std::string JsDir;    // the JavaScript folder, with a trailing '/'
};

// The names listed in jsDir's "jsfuncs.lst" (blank lines and surrounding blanks dropped); an
// empty list when the file is missing.
std::vector<std::string> ReadFunctionList(const std::string& jsDir);

// The FORM lines of the visible controls (in the order given), then, with verification on, the
// script: Validate() returns false after reporting the empty required fields (the form's submit
// is stopped) and true otherwise, followed by the text of each verification function used, once
// each, alphabetically. False with error set when a function is not listed in "jsfuncs.lst" or
// its file cannot be read; lines is then empty.
bool GenerateFormHTML(const TFormSettings& form, const std::vector<TFDControl>& controls,
                      std::vector<std::string>& lines, std::string& error);
