// The text file editor: loading and saving DOS text with an optional backup.

#include <QSaveFile>

#include "VeEdit.h"
#include "engine/VeExcpt.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// Only one trailing dot goes, and only from names longer than one character: "notes." becomes
// "notes", while "." stays.
std::string WithoutTrailingDot(std::string s) {
    if (s.size() > 1 && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

TVeCustomTextFileEditor::TVeCustomTextFileEditor(QWidget* Parent) : TVeCustomEditor(Parent) {}

// At most the first three characters of the extension are kept.
void TVeCustomTextFileEditor::SetBackupExt(const std::string& v) { FBackupExt = v.substr(0, 3); }

// A new name only marks the editor as not open; the text stays. Setting the same name again does
// nothing.
void TVeCustomTextFileEditor::SetFileName(const std::string& v) {
    if (v == FFileName) return;
    FIsOpen = false;
    FFileName = WithoutTrailingDot(v);
}

QString TVeCustomTextFileEditor::FileNameQ() const { return PathToQ(FFileName); }
void TVeCustomTextFileEditor::SetFileNameQ(const QString& v) { SetFileName(PathFromQ(v)); }

// Without a file name, or when the state does not change, nothing happens. Opening loads the file;
// LoadText sets FIsOpen once loading is done.
void TVeCustomTextFileEditor::SetIsOpen(bool v) {
    if (v == FIsOpen || FFileName.empty()) return;
    if (v) {
        LoadFromFile(FFileName);
    } else {
        FIsOpen = false;
        Clear(true);
    }
}

void TVeCustomTextFileEditor::Attach(TVeCustomEditor* Other) {
    TVeCustomEditor::Attach(Other);
    // The file name is copied only when the other editor is a file editor as well.
    if (auto* f = dynamic_cast<TVeCustomTextFileEditor*>(Other)) SetFileName(f->FileName());
}

std::string TVeCustomTextFileEditor::BackupName(const std::string& Name) const {
    // With FBackupExt "bak", "a.txt" becomes "a.bak".
    return ChangeFileExt(Name, "." + FBackupExt);
}

// --- loading ---------------------------------------------------------------------------------

void TVeCustomTextFileEditor::LoadFailed() {
    // The name is forgotten as well as the open flag, so a failed load leaves no file name.
    FFileName.clear();
    FIsOpen = false;
}

// Cuts just after the last blank or tab at or before Limit, so the blank stays with the first
// piece. For "aaa bbbb" with Limit 6, the cut is 4, giving "aaa " and "bbbb". Without a blank, the
// cut is Limit itself.
size_t TVeCustomTextFileEditor::SplitPoint(std::string_view Line, size_t Limit) {
    for (size_t i = std::min(Limit, Line.size()); i > 0; --i)
        if (Line[i - 1] == ' ' || Line[i - 1] == '\t') return i;
    return Limit;
}

uint16_t TVeCustomTextFileEditor::AppendLine(std::string_view Line) {
    TParaList& s = Store();
    // The limit is at least 1 and every cut is at least 1, so the loop always shortens Line and
    // ends.
    const size_t limit = static_cast<size_t>(std::max<int32_t>(1, s.ParaLengthLimit()));
    while (Line.size() > limit) {
        const size_t cut = SplitPoint(Line, limit);
        // Pieces before the last are appended untrimmed. Only the final piece gets the
        // TrimWhiteSpace flag.
        if (uint16_t e = s.AppendPara(Line.data(), static_cast<int32_t>(cut), false)) return e;
        Line.remove_prefix(cut);
    }
    return s.AppendPara(Line.data(), static_cast<int32_t>(Line.size()), TrimWhiteSpace);
}

void TVeCustomTextFileEditor::LoadText(std::string_view Data, bool UnixText) {
    TWaitCursor wait;
    // a Ctrl-Z that ends a DOS file is its end mark; one followed by text is kept as a character
    if (!UnixText && !Data.empty() && Data.back() == '\x1A') Data.remove_suffix(1);
    Clear(false);
    viewport()->repaint();
    // FSplitLines collects the 1-based numbers of file lines longer than the paragraph limit,
    // which AppendLine splits into several paragraphs.
    FSplitLines.clear();
    const size_t limit = static_cast<size_t>(std::max<int32_t>(1, Store().ParaLengthLimit()));
    size_t at = 0;
    int32_t line = 0;
    bool shown = false;
    while (at < Data.size()) {
        size_t end = at;
        // DOS text ends lines at CR and skips one LF after it, so a lone LF stays in the text.
        // Unix text ends lines at LF. A final line end adds no empty paragraph, because the loop
        // stops when the data runs out.
        const char stop = UnixText ? '\n' : '\r';
        while (end < Data.size() && Data[end] != stop) ++end;
        ++line;
        if (end - at > limit) FSplitLines.push_back(line);
        if (uint16_t e = AppendLine(Data.substr(at, end - at))) {
            LoadFailed();
            StoreReformatted();
            // What was loaded so far is reformatted before throwing. Any error code other than
            // these three is reported as out of memory.
            throw EEditorError::FromCode(e == veErrTooManyParas || e == veErrTextTooLarge || e == veErrParaTooLong
                                             ? e
                                             : veErrOutOfMemory);
        }
        at = end;
        if (at < Data.size()) {
            ++at;
            if (!UnixText && at < Data.size() && Data[at] == '\n') ++at;
        }
        if (!shown && Store().LineCount() > VisibleRows()) {
            // the first screen is shown while the rest loads
            shown = true;
            StoreReformatted();
            viewport()->repaint();
        }
    }
    StoreReformatted();
    // The loaded text starts unmodified.
    Store().SetModified(false);
    InvalidateAll();
    FIsOpen = true;
}

void TVeCustomTextFileEditor::LoadFromFile(const std::string& Name) {
    FFileName = WithoutTrailingDot(Name);
    FIsOpen = false;
    std::string data;
    try {
        // The name is set before reading, so a read failure must clear it again and rethrow. Files
        // are always read as DOS text.
        data = ReadFileBytes(FFileName);
    } catch (...) {
        LoadFailed();
        throw;
    }
    LoadText(data, false);
}

// --- saving ----------------------------------------------------------------------------------

std::string TVeCustomTextFileEditor::TextForSave(std::string_view LineEnd) {
    TParaList& s = Store();
    std::string out;
    // The reserve is only a capacity hint: the characters plus one line end.
    out.reserve(static_cast<size_t>(s.CharCount()) + 2);
    for (TParaNode* n = s.Head(); n; n = n->Next) {
        if (!n->Next && n->Len == 0) break;  // an empty last paragraph adds no line
        out.append(n->View());
        out.append(LineEnd);
    }
    return out;
}

void TVeCustomTextFileEditor::WriteFile(const std::string& Name, std::string_view Bytes) {
    TWaitCursor wait;
    const QString qname = PathToQ(Name);
    // QSaveFile writes to a temporary file and replaces the target only at commit. With the
    // direct-write fallback off, it fails rather than write into the target itself.
    QSaveFile f(qname);
    f.setDirectWriteFallback(false);
    // Unbuffered, so that a write cut short (a full disk, a size limit) is seen here: a buffered
    // one would be cut short when the buffer is flushed at commit, and the short file committed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError("Cannot create file " + Name + ". " + FromQString(f.errorString()));
    // write may take only part of the bytes, so the rest is written in turn. A result of 0 or less
    // is a failure: cancelWriting drops the temporary file, and the old file stays as it was.
    for (size_t done = 0; done < Bytes.size();) {
        const qint64 n = f.write(Bytes.data() + done, static_cast<qint64>(Bytes.size() - done));
        if (n <= 0) {
            const std::string why = FromQString(f.errorString());
            f.cancelWriting();
            throw EWriteError("Cannot write file " + Name + ". " + why);
        }
        done += static_cast<size_t>(n);
    }
    // the new text is written in full: now the old file moves to the backup name
    std::string backup;
    // A backup is made only when MakeBackup is set and the file exists. When the backup name
    // equals the name, no backup is made. If the rename fails the save still goes on, just without
    // a backup.
    if (MakeBackup && FileExists(Name)) {
        backup = BackupName(Name);
        if (backup != Name) {
            if (FileExists(backup)) DeleteFile(backup);
            if (!RenameFile(Name, backup)) backup.clear();
        } else {
            backup.clear();
        }
    }
    if (!f.commit()) {
        // the old file goes back under its name
        if (!backup.empty()) RenameFile(backup, Name);
        throw EWriteError("Cannot write file " + Name + ". " + FromQString(f.errorString()));
    }
    // The modified flag is cleared only after a successful commit.
    SetModified(false);
}

void TVeCustomTextFileEditor::SaveToFile(const std::string& Name) {
    // An empty name is ignored. Saving always writes CR LF line ends.
    if (Name.empty()) return;
    WriteFile(Name, TextForSave("\r\n"));
}
