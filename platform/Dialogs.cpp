#include "Dialogs.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Application.h"
#include "SysUtils.h"
#include "Win1252.h"

namespace {
std::vector<TDialogScript*>& Scripts() {
    static std::vector<TDialogScript*> s;
    return s;
}

QPointer<QWidget>& ParentHolder() {
    static QPointer<QWidget> p;
    return p;
}

struct ButtonInfo {
    unsigned Bit;
    int Result;
    const char* Caption;
    QMessageBox::ButtonRole Role;
};

const ButtonInfo kButtons[] = {
    {mbYes, mrYes, "&Yes", QMessageBox::YesRole},           {mbNo, mrNo, "&No", QMessageBox::NoRole},
    {mbOK, mrOk, "OK", QMessageBox::AcceptRole},            {mbCancel, mrCancel, "Cancel", QMessageBox::RejectRole},
    {mbAbort, mrAbort, "&Abort", QMessageBox::RejectRole},  {mbRetry, mrRetry, "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "&Ignore", QMessageBox::AcceptRole}, {mbAll, mrAll, "&All", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, "N&o to All", QMessageBox::NoRole}, {mbYesToAll, mrYesToAll, "Yes to &All", QMessageBox::YesRole},
    {mbHelp, mrNone, "&Help", QMessageBox::HelpRole},
};

int RunBox(const std::string& text, const std::string& caption, QMessageBox::Icon icon, TMsgDlgButtons buttons) {
    QMessageBox box(icon, ToQString(caption), ToQString(text), QMessageBox::NoButton, DialogParent());
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (const auto& b : kButtons)
        if (buttons & b.Bit) map.emplace_back(box.addButton(QString::fromUtf8(b.Caption), b.Role), b.Result);
    if (map.empty()) map.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [btn, res] : map)
        if (btn == clicked) return res;
    return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
}

QString QtFilter(const std::string& filter, int index, QString* selected) {
    // "Name|mask;mask|Name2|mask" -> "Name (mask mask);;Name2 (mask)"
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : filter) {
        if (ch == '|') {
            parts.push_back(cur);
            cur.clear();
        } else cur += ch;
    }
    if (!cur.empty()) parts.push_back(cur);
    QStringList out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string masks = StringReplaceAll(parts[i + 1], ";", " ");
        if (parts[i].empty() && masks.empty()) continue;
        QString entry = ToQString(parts[i]) + " (" + ToQString(masks) + ")";
        if (static_cast<int>(i / 2) + 1 == index && selected) *selected = entry;
        out << entry;
    }
    return out.join(";;");
}

int FilterIndexOf(const QString& filters, const QString& chosen) {
    QStringList l = filters.split(";;");
    int i = static_cast<int>(l.indexOf(chosen));
    return i < 0 ? 1 : i + 1;
}
}  // namespace

TDialogScript::TDialogScript() { Scripts().push_back(this); }

TDialogScript::~TDialogScript() {
    auto& s = Scripts();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

TDialogScript* TDialogScript::Active() { return Scripts().empty() ? nullptr : Scripts().back(); }

TRealDialogs::TRealDialogs() { Scripts().push_back(nullptr); }

TRealDialogs::~TRealDialogs() {
    auto& s = Scripts();
    const auto last = std::find(s.rbegin(), s.rend(), nullptr);
    if (last != s.rend()) s.erase(std::next(last).base());
}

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

void SetDialogParent(QWidget* parent) { ParentHolder() = parent; }
QWidget* DialogParent() { return ParentHolder().data(); }

int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    static const char* captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    const char* caption = captions[type];
    if (type == mtCustom) caption = "";
    if (TDialogScript* s = TDialogScript::Active())
        return s->Take(TDialogRecord{"MessageDlg", msg, caption, type, buttons, false}).Result;
    static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                              QMessageBox::Question, QMessageBox::NoIcon};
    std::string cap = type == mtCustom ? ApplicationTitle() : caption;
    return RunBox(msg, cap, icons[type], buttons);
}

void ShowMessage(const std::string& msg) {
    if (TDialogScript* s = TDialogScript::Active()) {
        s->Take(TDialogRecord{"ShowMessage", msg, ApplicationTitle(), mtInformation, mbOK, false});
        return;
    }
    RunBox(msg, ApplicationTitle(), QMessageBox::NoIcon, mbOK);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TMsgDlgButtons buttons = mbOK;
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
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (flags & 0xF0) {
        case MB_ICONERROR: icon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case MB_ICONWARNING: icon = QMessageBox::Warning; break;
        case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
        default: break;
        }
        r = RunBox(text, caption, icon, buttons);
    }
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
    bool ok = false;
    QString r = QInputDialog::getText(DialogParent(), ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                      ToQString(value), &ok);
    if (ok) value = FromQString(r);
    return ok;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) {
    std::string v = def;
    return InputQuery(caption, prompt, v) ? v : def;
}

namespace {
bool FileDialog(TFileDialogOptions& o, bool save) {
    o.OverwriteConfirmed = false;
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{save ? "Save" : "Open", o.Title, o.Title, 0, 0, false});
        if (!a.Accept) return false;
        o.Files.clear();
        size_t i = 0;
        while (i <= a.Text.size()) {
            size_t nl = a.Text.find('\n', i);
            if (nl == std::string::npos) nl = a.Text.size();
            if (nl > i) o.Files.push_back(a.Text.substr(i, nl - i));
            i = nl + 1;
        }
        o.FileName = o.Files.empty() ? std::string() : o.Files.front();
        return !o.Files.empty();
    }
    QFileDialog dlg(DialogParent(), ToQString(o.Title));
    QString selected;
    QString filters = QtFilter(o.Filter, o.FilterIndex, &selected);
    if (!filters.isEmpty()) dlg.setNameFilter(filters);
    if (!selected.isEmpty()) dlg.selectNameFilter(selected);
    if (!o.InitialDir.empty()) dlg.setDirectory(PathToQ(o.InitialDir));
    if (!o.DefaultExt.empty()) dlg.setDefaultSuffix(PathToQ(o.DefaultExt));
    if (!o.FileName.empty()) dlg.selectFile(PathToQ(o.FileName));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : (o.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    if (save && !o.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted) return false;
    o.Files.clear();
    for (const QString& f : dlg.selectedFiles()) o.Files.push_back(PathFromQ(f));
    o.FilterIndex = FilterIndexOf(filters, dlg.selectedNameFilter());
    o.FileName = o.Files.empty() ? std::string() : o.Files.front();
    o.OverwriteConfirmed = save && o.OverwritePrompt && !o.FileName.empty() && FileExists(o.FileName);
    return !o.Files.empty();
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
    QString r = QFileDialog::getExistingDirectory(DialogParent(), ToQString(caption), PathToQ(dir));
    if (r.isEmpty()) return false;
    dir = PathFromQ(r);
    return true;
}

namespace {
// The sixteen custom-colour slots "ColorA".."ColorP", each as "ColorX=BBGGRR" (hex); slots not
// given are white.
std::vector<std::string> NormaliseCustomColors(const std::vector<std::string>& lines) {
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
    customColors = NormaliseCustomColors(customColors);
    if (TDialogScript* s = TDialogScript::Active()) {
        TDialogAnswer a = s->Take(TDialogRecord{"Color", "", "Color", 0, 0, false});
        if (a.Accept) color = a.Color;
        return a.Accept;
    }
    // custom colours: "ColorA".."ColorP" = six hex digits BBGGRR
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        const std::string& line = customColors[static_cast<size_t>(i)];
        QColorDialog::setCustomColor(i, ToQColor(StrToIntDef("$" + line.substr(line.find('=') + 1), 0xFFFFFF)));
    }
    QColor c = QColorDialog::getColor(ToQColor(color), DialogParent());
    if (!c.isValid()) return false;
    color = FromQColor(c);
    customColors.clear();
    for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
        customColors.push_back(std::string("Color") + static_cast<char>('A' + i) + "=" +
                               IntToHex(static_cast<uint32_t>(FromQColor(QColorDialog::customColor(i))), 6));
    return true;
}

TWaitCursor::TWaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}
