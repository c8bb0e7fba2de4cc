/*
 * Turns the form designer's controls into FORM lines and, with verification on, a JavaScript
 * Validate() followed by the text of each verification function a control names. GenerateFormHTML
 * writes the FORM tag and then makes one ControlLines call per visible control. Each call appends
 * that control's lines and fills two collections shared across the calls: the names of required
 * fields and the set of functions used by onBlur handlers. Both feed the script written after the
 * closing tag. TopOrder gives a write order by Top for the caller to apply to the controls
 * beforehand, and ReadFunctionList supplies the names the script may include.
 */
#include "FormGen.h"

#include <algorithm>
#include <set>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

namespace {

// " NAME=\"value\"" when value is not empty.
std::string Opt(const char* name, const std::string& value) {
    return value.empty() ? std::string() : std::string(" ") + name + "=\"" + value + "\"";
}
std::string OptNumber(const char* name, int value) {
    // Zero and negative numbers are left out, so an unset SIZE or MAXLENGTH writes nothing.
    return value > 0 ? Opt(name, std::to_string(value)) : std::string();
}

// The lines of a text that ends them with CR LF or LF.
std::vector<std::string> SplitLines(const std::string& text) {
    TStringList lines;
    lines.SetText(text);
    return lines.ToVector();
}

// The onBlur attribute of a verified input; the function joins the used list.
std::string OnBlur(const TFormSettings& form, const TFDControl& c, std::set<std::string>& used) {
    // With verification off, no onBlur is written and nothing enters used, so no function file is
    // read later.
    if (!form.Verify || c.VerifyFunction.empty()) return std::string();
    // The set drops repeats, so a function shared by several controls is included once.
    used.insert(c.VerifyFunction);
    return " onBlur=\"" + c.VerifyFunction + "(this);\"";
}

void ControlLines(const TFormSettings& form, const TFDControl& c, std::vector<std::string>& out,
                  std::vector<std::string>& required, std::set<std::string>& used) {
    const std::string nameValue = Opt("NAME", c.Name) + Opt("VALUE", c.Value);
    const std::string sizes = OptNumber("SIZE", c.Size) + OptNumber("MAXLENGTH", c.MaxLength);
    switch (c.Kind) {
    case TFDKind::CheckBox:
    case TFDKind::Radio:
        out.push_back(std::string("<INPUT TYPE=\"") + (c.Kind == TFDKind::Radio ? "radio" : "checkbox") + "\"" +
                      nameValue + sizes + (c.Checked ? " CHECKED" : "") + ">" + c.Caption + "<P>");
        break;
    case TFDKind::Text:
    case TFDKind::Password:
        out.push_back(std::string("<INPUT TYPE=\"") + (c.Kind == TFDKind::Password ? "password" : "text") + "\"" +
                      OnBlur(form, c, used) + nameValue + sizes + "><P>");
        // Required is recorded even with verification off, but the list is read only when Verify
        // is set; only text, password and text area controls can be required.
        if (c.Required) required.push_back(c.Name);
        break;
    case TFDKind::Hidden:
        out.push_back("<INPUT TYPE=\"hidden\"" + nameValue + "><P>");
        break;
    case TFDKind::Image:
        out.push_back("<INPUT TYPE=\"Image\"" + nameValue + ">");
        break;
    case TFDKind::Submit:
    case TFDKind::Reset:
        out.push_back(std::string("<INPUT TYPE=\"") + (c.Kind == TFDKind::Submit ? "submit" : "reset") + "\"" +
                      nameValue + ">");
        break;
    case TFDKind::TextArea:
        out.push_back("<TEXTAREA" + OnBlur(form, c, used) + Opt("NAME", c.Name) + Opt("WRAP", c.Wrap) +
                      " ROWS=" + std::to_string(c.Rows) + " COLS=" + std::to_string(c.Cols) + ">");
        // The lines go out unchanged between the tags, as the area's initial text.
        out.insert(out.end(), c.Lines.begin(), c.Lines.end());
        out.push_back("</TEXTAREA>");
        if (c.Required) required.push_back(c.Name);
        break;
    case TFDKind::Paragraph:
        out.push_back("<P>");
        out.insert(out.end(), c.Lines.begin(), c.Lines.end());
        out.push_back("</P>");
        break;
    case TFDKind::Select:
        out.push_back("<SELECT" + Opt("NAME", c.Name) + OptNumber("SIZE", c.Size) + (c.Multiple ? " MULTIPLE" : "") +
                      ">");
        for (const std::string& item : c.Lines)
            if (!item.empty()) out.push_back("  <OPTION> " + item);
        out.push_back("</SELECT>");
        break;
    }
}

}  // namespace

std::vector<size_t> TopOrder(const std::vector<int>& tops) {
    std::vector<size_t> order(tops.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // From the last place down, each pass moves the largest Top among places 0..i into place i;
    // the strict > keeps the first of equal maxima. E.g. tops {30,10,20}: i=2 picks place 0 and
    // gives order {2,1,0}; i=1 compares 10 with 20, keeps place 0 and gives {1,2,0}, tops
    // 10,20,30. Zero or one entry skips the loop.
    for (size_t i = order.size(); i-- > 1;) {
        size_t kept = 0;
        for (size_t j = 1; j <= i; ++j)
            if (tops[order[j]] > tops[order[kept]]) kept = j;
        std::swap(order[kept], order[i]);
    }
    return order;
}

std::vector<std::string> ReadFunctionList(const std::string& jsDir) {
    std::vector<std::string> names;
    // A missing list allows no function, so any function a control uses makes GenerateFormHTML
    // fail.
    if (!FileExists(jsDir + "jsfuncs.lst")) return names;
    // Read failures here are not caught and reach the caller.
    for (const std::string& line : SplitLines(ReadFileBytes(jsDir + "jsfuncs.lst"))) {
        const std::string name = Trim(line);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool GenerateFormHTML(const TFormSettings& form, const std::vector<TFDControl>& controls,
                      std::vector<std::string>& lines, std::string& error) {
    // Cleared first and replaced only at the end, so every false return leaves lines empty.
    lines.clear();
    std::vector<std::string> out, required;
    std::set<std::string> used;
    // Verification hooks onSubmit to Validate(), which the script below defines.
    out.push_back("<FORM" + (form.Name.empty() ? std::string() : " Name=\"" + form.Name + "\" ") +
                  (form.Verify ? " onSubmit=\"return Validate();\"" : "") + Opt("ACTION", form.Action) +
                  Opt("METHOD", form.Method) + Opt("ENCTYPE", form.EncType) + ">");
    for (const TFDControl& c : controls)
        if (c.Visible) ControlLines(form, c, out, required, used);
    out.push_back("</FORM>");

    if (form.Verify) {
        const std::vector<std::string> listed = ReadFunctionList(form.JsDir);
        // The form as the script reaches it: by its name, else as the page's first form.
        const std::string formRef = form.Name.empty() ? "forms[0]" : form.Name;
        out.insert(out.end(), {"<SCRIPT LANGUAGE=\"JavaScript\">", "<!--", "function Validate()", "{", "ErrMessage=\"\""});
        for (const std::string& n : required) {
            // One test per required field, by field name; e.g. field Email on form F gives if
            // (document.F.Email.value == "").
            out.push_back("if (document." + formRef + "." + n + ".value == \"\")");
            out.push_back("ErrMessage = ErrMessage + \"" + n + "\" + \" is a required field\\n\";");
        }
        out.insert(out.end(), {"if (ErrMessage.length > 0)", "{", "alert(ErrMessage);", "return false;", "}",
                               "return true;", "}", ""});
        // The set iterates in sorted order, so function texts come out alphabetically; the first
        // unlisted or unreadable function aborts the whole generation.
        for (const std::string& fn : used) {
            // The name is checked against the list before it is used to build a file name.
            if (std::find(listed.begin(), listed.end(), fn) == listed.end()) {
                error = "Unknown verification function: " + fn;
                return false;
            }
            // Only std::exception is caught, and its message becomes the error.
            try {
                const std::vector<std::string> text = SplitLines(ReadFileBytes(form.JsDir + fn + ".jsf"));
                out.insert(out.end(), text.begin(), text.end());
            } catch (const std::exception& e) {
                error = e.what();
                return false;
            }
        }
        out.push_back("//-->");
        out.push_back("</SCRIPT>");
    }
    lines = std::move(out);
    return true;
}
