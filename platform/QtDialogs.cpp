/*
 * Puts Qt dialogs behind the program's dialog interface: message boxes, text input, file and
 * folder choosers and the colour picker. TQtDialogs turns each call's strings and option records
 * into Qt dialog settings, runs the dialog modally, and copies the user's choice back into the
 * caller's arguments. Every dialog opens over DialogParent(). InstallQtDialogs has to run before
 * the dialog functions are used; the parent can be changed at any time.
 */
#include "QtDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Dialogs.h"
#include "SysUtils.h"
#include "Win1252.h"

namespace {
// A function-local static, so it exists on first use. QPointer clears itself when the widget is
// deleted, so DialogParent then gives null rather than a deleted window.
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

// Buttons are added in this table's order, whatever the order of the bits, so Yes comes before No
// and OK before Cancel. Help has no result of its own and gives mrNone.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, "&Yes", QMessageBox::YesRole},           {mbNo, mrNo, "&No", QMessageBox::NoRole},
    {mbOK, mrOk, "OK", QMessageBox::AcceptRole},            {mbCancel, mrCancel, "Cancel", QMessageBox::RejectRole},
    {mbAbort, mrAbort, "&Abort", QMessageBox::RejectRole},  {mbRetry, mrRetry, "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "&Ignore", QMessageBox::AcceptRole}, {mbAll, mrAll, "&All", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, "N&o to All", QMessageBox::NoRole}, {mbYesToAll, mrYesToAll, "Yes to &All", QMessageBox::YesRole},
    {mbHelp, mrNone, "&Help", QMessageBox::HelpRole},
};

// Maps the clicked button back to its result through the pairs in map. With no known bit set it
// still shows one OK button, so the box can always be closed.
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
    // The box was closed without any mapped button: Cancel when it was offered, else No, else
    // mrCancel.
    return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
}

// Name and mask parts alternate, e.g. "Text|*.txt;*.log|All|*" gives "Text (*.txt *.log);;All
// (*)". A trailing name without a mask is dropped, as is a pair whose parts are both empty. index
// counts input pairs from 1, and the entry of that pair goes to selected.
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

// Position from 1 of the chosen entry; 1 when it is not among the filters, e.g. when there were
// none.
int FilterIndexOf(const QString& filters, const QString& chosen) {
    QStringList l = filters.split(";;");
    int i = static_cast<int>(l.indexOf(chosen));
    return i < 0 ? 1 : i + 1;
}

class TQtDialogs final : public TDialogWindows {
public:
    int Box(const std::string& text, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons) override {
        // Picked by the numeric value of type, so the order of TMsgDlgType must match this array.
        static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                                  QMessageBox::Question, QMessageBox::NoIcon};
        return RunBox(text, caption, icons[type], buttons);
    }

    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override {
        bool ok = false;
        QString r = QInputDialog::getText(DialogParent(), ToQString(caption), ToQString(prompt), QLineEdit::Normal,
                                          ToQString(value), &ok);
        if (ok) value = FromQString(r);
        return ok;
    }

    bool File(TFileDialogOptions& o, bool save) override {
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
        // The folder the user moved to: as it is entered, and, for the ways of moving that the
        // dialog does not announce (a folder typed as the name), once more when it closes.
        QString reported = dlg.directory().absolutePath();
        // Calls OnFolderChange only for a folder different from the last one reported, so the call
        // after exec does not repeat the last folder entered.
        const auto report = [&o, &reported](const QString& folder) {
            if (!o.OnFolderChange || folder == reported) return;
            reported = folder;
            o.OnFolderChange(PathFromQ(folder));
        };
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, report);
        const int result = dlg.exec();
        // Runs even when the dialog was cancelled, so the caller learns the last folder visited
        // either way.
        report(dlg.directory().absolutePath());
        if (result != QDialog::Accepted) return false;
        o.Files.clear();
        for (const QString& f : dlg.selectedFiles()) o.Files.push_back(PathFromQ(f));
        o.FilterIndex = FilterIndexOf(filters, dlg.selectedNameFilter());
        o.FileName = o.Files.empty() ? std::string() : o.Files.front();
        // When the dialog itself asked about overwriting and the file exists, the user has already
        // agreed, so the caller need not ask again.
        o.OverwriteConfirmed = save && o.OverwritePrompt && !o.FileName.empty() && FileExists(o.FileName);
        // An accepted dialog with no file selected still counts as a failure.
        return !o.Files.empty();
    }

    bool Folder(const std::string& caption, std::string& dir) override {
        QString r = QFileDialog::getExistingDirectory(DialogParent(), ToQString(caption), PathToQ(dir));
        // An empty result means the user cancelled; dir keeps its value.
        if (r.isEmpty()) return false;
        dir = PathFromQ(r);
        return true;
    }

    bool Color(TColor& color, std::vector<std::string>& customColors) override {
        // custom colours: "ColorA".."ColorP" = six hex digits BBGGRR
        for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
            // The text after '=' is read as hex; a line without '=' is read whole (npos + 1 is 0),
            // and text that is no number gives white, 0xFFFFFF.
            const std::string& line = customColors[static_cast<size_t>(i)];
            QColorDialog::setCustomColor(i, ToQColor(StrToIntDef("$" + line.substr(line.find('=') + 1), 0xFFFFFF)));
        }
        QColor c = QColorDialog::getColor(ToQColor(color), DialogParent());
        // On cancel the caller's list stays as it was, though Qt's custom colours were already set
        // from it.
        if (!c.isValid()) return false;
        color = FromQColor(c);
        customColors.clear();
        for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i)
            customColors.push_back(std::string("Color") + static_cast<char>('A' + i) + "=" +
                                   IntToHex(static_cast<uint32_t>(FromQColor(QColorDialog::customColor(i))), 6));
        return true;
    }
};
}  // namespace

void InstallQtDialogs() {
    // Static, so the pointer handed to SetDialogWindows stays valid for the rest of the program.
    static TQtDialogs dialogs;
    SetDialogWindows(&dialogs);
}

void SetDialogParent(QWidget* parent) { ParentHolder() = parent; }
QWidget* DialogParent() { return ParentHolder().data(); }
