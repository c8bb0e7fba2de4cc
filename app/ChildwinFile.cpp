// The document window's files: loading, inserting and saving.

#include "Childwin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QUrl>

#include "DocumentHost.h"
#include "PreviewPicture.h"
#include "viewer/PreviewRenderer.h"
#include "QtText.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "engine/VeCmd.h"
#include "engine/VeEditP.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/KitSplit.h"

// --- loading -----------------------------------------------------------------------------------

void TMDIChild::LoadDocument(const std::string& name) {
    Editor->LoadFromFile(name);
    // The order matters. SetModified(false) comes first so that ReportSplitLines can mark the
    // document modified again when lines were split.
    SetModified(false);
    Editor->MoveCaret(1, 1, true, false, true);
    ReportSplitLines(name);
}

void TMDIChild::ReportSplitLines(const std::string& name) {
    // SplitLines lists the line numbers the editor broke up while reading. It is empty when every
    // line fit within ParaLengthLimit.
    const std::vector<int32_t>& lines = Editor->SplitLines();
    if (lines.empty()) return;
    // The text in the editor is no longer the file's: a save writes the pieces as lines.
    SetModified(true);
    // At most 20 numbers are listed. With 25 split lines the message names the first 20 and adds
    // "and 5 more".
    constexpr size_t kListed = 20;
    std::string list;
    for (size_t i = 0; i < lines.size() && i < kListed; ++i) list += (i ? ", " : "") + IntToStr(lines[i]);
    if (lines.size() > kListed) list += " and " + IntToStr(static_cast<int>(lines.size() - kListed)) + " more";
    MessageDlg(name + ": lines longer than " + IntToStr(Editor->ParaLengthLimit()) +
                   " characters were split into several lines (" + (lines.size() == 1 ? "line " : "lines ") + list +
                   ").  Saving the document writes the split lines.",
               mtWarning, mbOK);
}

void TMDIChild::InsertTextFile(const std::string& name) {
    if (name.empty()) return;
    // Painting is off during the insert and is switched back on both on success and before an
    // exception is rethrown.
    Editor->setUpdatesEnabled(false);
    try {
        Editor->InsertFile(name);
    } catch (...) {
        Editor->setUpdatesEnabled(true);
        throw;
    }
    Editor->setUpdatesEnabled(true);
    Editor->viewport()->update();
    SetModified(true);
    ReportSplitLines(name);
}

void TMDIChild::LoadConvertedFile(const std::string& name) {
    // The document keeps its own file name after loading the converted file, so a save writes the
    // document's file, not the converted one.
    const std::string own = FileName();
    Editor->LoadFromFile(name);
    Editor->SetFileName(own);
    ReportSplitLines(own);
    SetModified(true);
    if (RealTimePreview) RefreshPreview();
    if (Editor->WordWrap()) {
        UpdateWrapColumn();
        Editor->viewport()->update();
    }
}

void TMDIChild::ApplyHighlighting() {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    if (setup && setup->SyntaxHighlighting()) {
        // The value is named by the extension as the file name spells it (".HTM" is not ".htm").
        TRegIniFile ini(Setup::GetRegistryKeyPath());
        // A missing value reads as "1", which keeps full highlighting.
        const std::string value = ini.ReadString("Syntax Highlighting\\Extensions", ExtractFileExt(FileName()), "1");
        // Any other value switches highlighting off by painting all four kinds in the text colour.
        // An "Untitled" document always keeps the full colours.
        if (value != "1" && FileName() != "Untitled") {
            const TColor t = setup->TextColor();
            Editor->SetSyntaxColors(t, t, t, t);
        } else {
            Editor->SetSyntaxColors(setup->TextColor(), setup->ElementColor(), setup->EntityColor(),
                                    setup->QuoteColor());
        }
    }
    Editor->viewport()->update();
}

void TMDIChild::SetWordWrap(bool v) {
    Editor->SetWordWrap(v);
    // A wrapped text needs only a vertical scroll bar.
    Editor->SetScrollBars(v ? ssVertical : ssBoth);
    UpdateWrapColumn();
}

void TMDIChild::SetBoldTags(bool v) { Editor->SetBoldTags(v); }

void TMDIChild::SetBusy(bool v) {
    if (!v)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TMDIChild::MoveAfterBody() {
    TParaList& store = Editor->Store();
    int32_t para = 1;
    // The caret goes to the start of the line after the first line holding "<BODY" in any case, or
    // stays on that line if it is the last. With no such line the caret does not move.
    for (TParaNode* n = store.Head(); n; n = n->Next, ++para) {
        if (AnsiUpperCase(std::string(n->View())).find("<BODY") == std::string::npos) continue;
        Editor->MoveCaretToPara(n->Next ? para + 1 : para, 1, false, true);
        return;
    }
}

// --- saving ------------------------------------------------------------------------------------

void TMDIChild::SaveToFileDos(const std::string& name) {
    if (name.empty()) return;
    Editor->SaveToFile(name);
}

void TMDIChild::SaveToFileUnix(const std::string& name) {
    // Nothing is written while the window is being destroyed.
    if (FDestroying || name.empty()) return;
    Editor->SaveToFileUnix(name);
}

bool TMDIChild::TryWrite(const std::string& name, uint8_t mode) {
    try {
        // Any mode other than lemDos is written with UNIX line ends.
        if (mode == lemDos)
            SaveToFileDos(name);
        else
            SaveToFileUnix(name);
    } catch (const Exception& e) {
        // Only an Exception is caught here; it is shown to the user and reported as false.
        MessageDlg(e.Message, mtError, mbOK);
        return false;
    }
    if (Host()) EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    return true;
}

bool TMDIChild::Save() {
    // A document still named "Untitled" has no file yet, so saving asks for a name and writes DOS
    // line ends.
    if (AnsiSameText(FileName(), "Untitled")) return SaveAsDOS();
    return TryWrite(Caption(), LineEndMode());
}

bool TMDIChild::ExecuteSaveDialog(const std::string& title) {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    TFileDialogOptions o;
    o.Title = title;
    o.Filter = Setup::FileDialogFilter + (setup ? setup->FilterString() : std::string());
    // The filter index chosen last time is offered again, and it is remembered only after the
    // dialog is confirmed.
    o.FilterIndex = FSaveFilterIndex;
    o.FileName = ExtractFileName(FSaveDialogName);
    o.InitialDir = Setup::GetWorkingDir();
    if (TDocumentHost* host = Host())
        o.OnFolderChange = [host](const std::string& folder) { host->FileDialogFolderChanged(folder); };
    if (!SaveFileDialog(o)) return false;
    FSaveFilterIndex = o.FilterIndex;
    // Without setup the default extension is "htm".
    const std::string name =
        ApplySaveExtension(o.FileName, o.Filter, o.FilterIndex, setup ? setup->DefFileExt() : std::string("htm"));
    FSaveDialogName = name;
    // If the user declines to overwrite, no name is changed.
    if (!ConfirmOverwrite(o, name)) return false;
    // The file name and caption are changed before the write. SaveAs puts them back when the write
    // fails.
    Editor->SetFileName(name);
    SetCaption(name);
    return true;
}

void TMDIChild::AfterSaveAs(const std::string& name) {
    TDocumentHost* host = Host();
    if (!host) return;
    // The tab of this document, found by its number (not the tab that happens to be selected).
    host->RenameDocumentTab(DocumentNumber, name);
    host->DocumentSavedAs(name);
    host->UpdateMenuItems();
}

bool TMDIChild::SaveAsDOS() { return SaveAs("Save As DOS File", lemDos); }
bool TMDIChild::SaveAsUnix() { return SaveAs("Save As UNIX File", lemUnix); }

bool TMDIChild::SaveAs(const std::string& title, uint8_t mode) {
    // The old file name and caption are kept so that a failed write leaves the document as it was.
    const std::string oldName = FileName(), oldCaption = Caption();
    if (!ExecuteSaveDialog(title)) return false;
    if (!TryWrite(FileName(), mode)) {
        Editor->SetFileName(oldName);
        SetCaption(oldCaption);
        return false;
    }
    // The line-end mode changes only once the file is written, so a failed UNIX save keeps the old
    // mode.
    Editor->LineEndMode = mode;
    AfterSaveAs(FileName());
    EditorShowStatus(Editor->CaretLine(), Editor->CaretCol());
    return true;
}
