#pragma once
// Message boxes, input boxes and common dialogs, one function each, callable from code without
// windows. Behind them sits a test seam: while a TDialogScript is active, nothing is shown; each
// call is recorded and answered from the script (a call with no scripted answer is recorded and
// gets the cancel answer), so no test ever blocks on a box. Otherwise the windows installed with
// SetDialogWindows answer: the Qt dialogs, which the application object (platform's GUI target)
// installs. With none installed, a call gets the cancel answer and a box's text goes to the
// standard error stream.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Types.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1 << 0, mbNo = 1 << 1, mbOK = 1 << 2, mbCancel = 1 << 3, mbAbort = 1 << 4,
    mbRetry = 1 << 5, mbIgnore = 1 << 6, mbAll = 1 << 7, mbNoToAll = 1 << 8, mbYesToAll = 1 << 9,
    mbHelp = 1 << 10
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbYesNoAll = mbYes | mbNo | mbAll;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// The box: caption from the type ("Warning", "Error", "Information", "Confirm"), returns the
// modal result of the button pressed.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// An information box with OK and the application title as caption.
void ShowMessage(const std::string& msg);
// The system-style box with a caption of its own; flags as MB_ values below. Returns ID values.
constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_ICONERROR = 0x10,
                   MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// True when the user accepted; value holds the text (in and out).
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def);

struct TFileDialogOptions {
    std::string Title;
    std::string Filter;       // "Name|*.a;*.b|Name2|*.c" (a final '|' is allowed)
    int FilterIndex = 1;      // 1-based; set to the chosen one on return
    std::string InitialDir;
    std::string FileName;     // proposed name in, chosen name out
    std::string DefaultExt;   // without the dot
    bool AllowMultiSelect = false;
    // Save dialog only: the dialog asks before the chosen file replaces an existing one.
    bool OverwritePrompt = true;
    std::vector<std::string> Files;  // all chosen files (out)
    // Out: the dialog itself asked about replacing FileName and the user agreed (a scripted
    // answer never asks).
    bool OverwriteConfirmed = false;
    // Called with the folder each time the user moves to another one in the dialog.
    std::function<void(const std::string& folder)> OnFolderChange;
};
bool OpenFileDialog(TFileDialogOptions& options);
bool SaveFileDialog(TFileDialogOptions& options);
// Folder choice; dir in and out.
bool SelectDirectory(const std::string& caption, std::string& dir);
// Colour choice; customColors are "ColorA".."ColorP"=hex lines, in and out.
bool ColorDialog(TColor& color, std::vector<std::string>& customColors);

// What a dialog call looked like, for tests.
struct TDialogRecord {
    std::string Kind;      // "MessageDlg", "ShowMessage", "MessageBox", "InputQuery", "Open", "Save", "Folder", "Color"
    std::string Text;      // message or prompt
    std::string Caption;   // caption or title
    int Type = 0;          // TMsgDlgType for MessageDlg, flags for MessageBox
    unsigned Buttons = 0;
    bool Answered = false;
};

// A scripted answer: a modal result for boxes; Accept plus Text for input and file dialogs
// (several file names separated by '\n' for a multiple choice); Color for the colour dialog.
struct TDialogAnswer {
    int Result = mrCancel;
    bool Accept = false;
    std::string Text;
    TColor Color = 0;
    static TDialogAnswer Button(int result) { return TDialogAnswer{result, result != mrCancel, {}, 0}; }
    static TDialogAnswer Accepted(std::string text) { return TDialogAnswer{mrOk, true, std::move(text), 0}; }
    static TDialogAnswer Cancelled() { return TDialogAnswer{mrCancel, false, {}, 0}; }
};

class TDialogScript {
public:
    TDialogScript();   // becomes the active script (scripts nest; the innermost answers)
    ~TDialogScript();
    TDialogScript(const TDialogScript&) = delete;
    TDialogScript& operator=(const TDialogScript&) = delete;

    void Answer(TDialogAnswer a) { Answers.push_back(std::move(a)); }
    void AnswerButton(int result) { Answer(TDialogAnswer::Button(result)); }
    std::deque<TDialogAnswer> Answers;
    std::vector<TDialogRecord> Shown;

    // The innermost script; null when there is none or a TRealDialogs is innermost.
    static TDialogScript* Active();
    // Records the call and returns the next answer (or a cancel answer when none is left).
    TDialogAnswer Take(TDialogRecord record);
};

// The windows behind the functions above. Box shows text with the icon of the given type
// (mtCustom: none) and returns the modal result of the button pressed; the others return true
// when the user accepted and then fill in the chosen value.
class TDialogWindows {
public:
    virtual ~TDialogWindows() = default;
    virtual int Box(const std::string& text, const std::string& caption, TMsgDlgType icon, TMsgDlgButtons buttons) = 0;
    virtual bool Input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    virtual bool File(TFileDialogOptions& options, bool save) = 0;
    virtual bool Folder(const std::string& caption, std::string& dir) = 0;
    virtual bool Color(TColor& color, std::vector<std::string>& customColors) = 0;
};
// Installs the windows (not owned; null: none).
void SetDialogWindows(TDialogWindows* windows);

// While it lives, the dialogs are the real Qt dialogs again even under an active script (tests
// that drive a real dialog to its end); it nests with the scripts like one of them.
class TRealDialogs {
public:
    TRealDialogs();
    ~TRealDialogs();
    TRealDialogs(const TRealDialogs&) = delete;
    TRealDialogs& operator=(const TRealDialogs&) = delete;
};

// Shows the hour-glass while it lives; guards nest.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
