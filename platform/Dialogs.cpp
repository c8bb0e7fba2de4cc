/*
 * Routes every dialog call one of three ways. The innermost entry of a shared stack of scripts
 * records and answers it; otherwise the installed TDialogWindows shows it; with none installed,
 * the text goes to stderr and a cancel-like answer returns. TDialogScript pushes itself when built
 * and removes itself when destroyed, while TRealDialogs pushes a null entry that makes Active
 * answer null, so calls reach the windows until it is gone. MessageBox translates its flag bits
 * into buttons and an icon, and the modal result back into ID values.
 */
#include "Dialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "EventLoop.h"
#include "SysUtils.h"
#include "Win1252.h"

namespace {
std::vector<TDialogScript*>& Scripts() {
    // Kept in creation order, innermost at the back; a null entry stands for a TRealDialogs.
    static std::vector<TDialogScript*> s;
    return s;
}

TDialogWindows*& Windows() {
    static TDialogWindows* w = nullptr;
    return w;
}

// The fallback is mrNo only when No is offered without Cancel: mbYesNo gives mrNo, while
// mbYesNoCancel and mbOK give mrCancel.
int Box(const std::string& text, const std::string& caption, TMsgDlgType icon, TMsgDlgButtons buttons) {
    if (TDialogWindows* w = Windows()) return w->Box(text, caption, icon, buttons);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
}
}  // namespace

TDialogScript::TDialogScript() { Scripts().push_back(this); }

TDialogScript::~TDialogScript() {
    auto& s = Scripts();
    // Removes this script wherever it sits, so one destroyed out of nesting order leaves the
    // others in place.
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

TDialogScript* TDialogScript::Active() { return Scripts().empty() ? nullptr : Scripts().back(); }

TRealDialogs::TRealDialogs() { Scripts().push_back(nullptr); }

TRealDialogs::~TRealDialogs() {
    auto& s = Scripts();
    // Only the innermost null entry goes; std::next(last).base() turns the reverse iterator into
    // the forward position of that same element.
    const auto last = std::find(s.rbegin(), s.rend(), nullptr);
    if (last != s.rend()) s.erase(std::next(last).base());
}

// Answers are used first in, first out; every call is recorded, with Answered telling whether a
// scripted answer met it.
TDialogAnswer TDialogScript::Take(TDialogRecord record) {
    TDialogAnswer a = TDialogAnswer::Cancelled();
    if (!Answers.empty()) {
        a = Answers.front();
        Answers.pop_front();
        record.Answered = true;
    }
    Shown.push_back(std::move(record));
    return a;
}

void SetDialogWindows(TDialogWindows* windows) { Windows() = windows; }

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    static const char* captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    // Indexed by the enum value, so the order must follow TMsgDlgType.
    const char* caption = captions[type];
    if (type == mtCustom) caption = "";
    if (TDialogScript* s = TDialogScript::Active())
        return s->Take(TDialogRecord{"MessageDlg", msg, caption, type, buttons, false}).Result;
    // Only the real box swaps a custom type's empty caption for the application title; the script
    // records an empty caption.
    std::string cap = type == mtCustom ? ApplicationTitle() : caption;
    return Box(msg, cap, type, buttons);
}

void ShowMessage(const std::string& msg) {
    if (TDialogScript* s = TDialogScript::Active()) {
        s->Take(TDialogRecord{"ShowMessage", msg, ApplicationTitle(), mtInformation, mbOK, false});
        return;
    }
    Box(msg, ApplicationTitle(), mtCustom, mbOK);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TMsgDlgButtons buttons = mbOK;
    // The low nibble picks the buttons and, for real boxes, the next nibble picks the icon: flags
    // 0x24 give Yes and No with a question icon, and unlisted values give OK alone.
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = mbOK | mbCancel; break;
    case MB_YESNOCANCEL: buttons = mbYesNoCancel; break;
    case MB_YESNO: buttons = mbYesNo; break;
    default: break;
    }
    int r;
    if (TDialogScript* s = TDialogScript::Active()) {
        r = s->Take(TDialogRecord{"MessageBox", text, caption, static_cast<int>(flags), buttons, false}).Result;
    } else {
        TMsgDlgType icon = mtCustom;
        switch (flags & 0xF0) {
        case MB_ICONERROR: icon = mtError; break;
        case MB_ICONQUESTION: icon = mtConfirmation; break;
        case MB_ICONWARNING: icon = mtWarning; break;
        case MB_ICONINFORMATION: icon = mtInformation; break;
        default: break;
        }
        r = Box(text, caption, icon, buttons);
    }
    // Any other result, such as mrAbort, becomes IDCANCEL.
    switch (r) {
    case mrOk: return IDOK;
    case mrYes: return IDYES;
    case mrNo: return IDNO;
    default: return IDCANCEL;
    }
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{"InputQuery", prompt, caption, 0, mbOKCancel, false});
        if (a.Accept) value = a.Text;
        return a.Accept;
    }
    return Windows() && Windows()->Input(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
    std::string v = def;
    return InputQuery(caption, prompt, v) ? v : def;
}

namespace {
bool FileDialog(TFileDialogOptions& o, bool save) {
    // Reset first so no path reports a confirmation left from an earlier call.
    o.OverwriteConfirmed = false;
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{save ? "Save" : "Open", o.Title, o.Title, 0, 0, false});
        if (!a.Accept) return false;
        o.Files.clear();
        size_t i = 0;
        // Splits on '\n' and skips empty pieces, so "a\n\nb\n" yields "a" and "b"; running up to i
        // == size keeps a last piece that has no newline.
        while (i <= a.Text.size()) {
            size_t nl = a.Text.find('\n', i);
            if (nl == std::string::npos) nl = a.Text.size();
            if (nl > i) o.Files.push_back(a.Text.substr(i, nl - i));
            i = nl + 1;
        }
        o.FileName = o.Files.empty() ? std::string() : o.Files.front();
        // An accepted answer that holds no names counts as a cancel.
        return !o.Files.empty();
    }
    return Windows() && Windows()->File(o, save);
}
}  // namespace

bool OpenFileDialog(TFileDialogOptions& options) { return FileDialog(options, false); }
bool SaveFileDialog(TFileDialogOptions& options) { return FileDialog(options, true); }

bool SelectDirectory(const std::string& caption, std::string& dir) {
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{"Folder", caption, caption, 0, 0, false});
        if (a.Accept) dir = a.Text;
        return a.Accept;
    }
    return Windows() && Windows()->Folder(caption, dir);
}

namespace {
// The sixteen custom-colour slots "ColorA".."ColorP", each as "ColorX=BBGGRR" (hex); slots not
// given are white.
std::vector<std::string> NormaliseCustomColors(const std::vector<std::string>& lines) {
    // Matching ignores case, the last line for a name wins and unknown names are dropped;
    // "colorb=0000FF" comes out as "ColorB=0000FF".
    std::vector<std::string> r;
    for (int i = 0; i < 16; ++i) {
        std::string name = std::string("Color") + static_cast<char>('A' + i);
        std::string value = "FFFFFF";
        for (const auto& line : lines) {
            size_t eq = line.find('=');
            if (eq != std::string::npos && AnsiSameText(line.substr(0, eq), name)) value = line.substr(eq + 1);
        }
        r.push_back(name + "=" + value);
    }
    return r;
}
}  // namespace

bool ColorDialog(TColor& color, std::vector<std::string>& customColors) {
    // Normalised before either path, so even a cancelled call hands back the sixteen canonical
    // lines.
    customColors = NormaliseCustomColors(customColors);
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{"Color", "", "Color", 0, 0, false});
        if (a.Accept) color = a.Color;
        return a.Accept;
    }
    return Windows() && Windows()->Color(color, customColors);
}

TWaitCursor::TWaitCursor() {
    // The override cursor is touched only under a GUI application, so the guard does nothing in a
    // console run.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::restoreOverrideCursor();
}
