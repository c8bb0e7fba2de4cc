// The main window's document road: its services to the lower folders, opening, saving,
// printing and dropping documents, and the tab set.

#include "Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryFile>
#include <QUrl>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "Artwork.h"
#include "authoring/TagBuild.h"
#include "AuthoringTools.h"
#include "Childwin.h"
#include "NetServices.h"
#include "viewer/PreviewRenderer.h"
#include "PrintDialogs.h"
#include "QtText.h"
#include "platform/Registry.h"
#include "NewAbout.h"
#include "NewSplash.h"
#include "StatusLine.h"
#include "TipOfDay.h"
#include "engine/EntTab.h"
#include "engine/VeBase.h"
#include "engine/Setup.h"
#include "engine/attrtab.h"
#include "engine/elemtab.h"
#include "engine/SaveableWindow.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Align.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/KitCtrls.h"
#include "widgets/KitSplit.h"
#include "widgets/MRUList.h"
#include "widgets/SpeedBar.h"

// --- services --------------------------------------------------------------------------------

bool TMainForm::Provides(TMainService service) const {
    // Insert and ActiveEditor are offered only while a document window is active; every other
    // listed service is always offered. Any value the switch does not list falls through to false.
    switch (service) {
    case TMainService::Insert:
        return ActiveDocumentWindow() != nullptr;
    case TMainService::OpenDocument:
        return true;
    case TMainService::ActiveEditor:
        return ActiveDocumentWindow() != nullptr;
    case TMainService::BrowserPreview:
    case TMainService::Help:
    case TMainService::EditorPosition:
        return true;
    }
    return false;
}

// Gives the editor of the active document window, or null when no document window is active, so
// callers must check the result.
TVeHtmlEditor* TMainForm::ActiveEditor() {
    TMDIChild* doc = ActiveDocumentWindow();
    return doc ? doc->Editor : nullptr;
}

// Does nothing when no document window is active; the text goes to that document's caret.
void TMainForm::InsertAtCaret(const std::string& text) {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->InsertText(text);
}

// The opening and closing tags are passed unchanged to the active document; nothing happens
// without one.
void TMainForm::InsertTagPair(const std::string& opening, const std::string& closing) {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->InsertTagPair(opening, closing);
}

// --- documents -------------------------------------------------------------------------------

namespace {

// A document's identity: the canonical path of an existing file, else the absolute name.
std::string CanonicalName(const std::string& name) {
    // canonicalFilePath is empty for a file that does not exist, so only existing files get links
    // and ".." resolved; a missing file falls back to its absolute name.
    const QString canonical = QFileInfo(PathToQ(name)).canonicalFilePath();
    return canonical.isEmpty() ? ExpandFileName(name) : PathFromQ(canonical);
}

// The exact, case-sensitive caption every new document gets; such documents have no folder and are
// kept out of the recent-files list.
bool IsUntitled(const std::string& name) { return name == "Untitled"; }

}  // namespace

// With asNew no file is read and fileName becomes the caption as given; otherwise the file must
// exist and is named by its canonical path.
void TMainForm::OpenDocument(const std::string& fileName, bool asNew) {
    std::string name = fileName;
    if (!asNew) {
        if (!FileExists(fileName)) {
            MessageDlg("Cannot find file: " + fileName, mtError, mbOK);
            return;
        }
        // Because the caption is the canonical path, two spellings of one file, such as
        // "site/../site/a.htm" and "site/a.htm", are recognised as the same open document.
        name = CanonicalName(fileName);
        const std::vector<TMDIChild*> docs = DocumentWindows();
        // The question is asked once per open copy, newest first; answering No to any of them
        // cancels the open, so the caller gets no new window.
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            if ((*it)->Caption() == name &&
                MessageDlg(fileName + " is already open. Open another copy?", mtConfirmation, mbYesNo) != mrYes)
                return;
        // A read-only file only causes a warning; it is still opened.
        if (!QFileInfo(PathToQ(name)).isWritable()) MessageDlg("File is read-only.", mtWarning, mbOK);
    }
    // The extension is lowercased, so ".PNG" and ".png" both send the picture to image insertion
    // instead of opening it as text, for new and existing names alike.
    const std::string ext = AnsiLowerCase(ExtractFileExt(name));
    if (ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".png") {
        InsertImageFile(name);
        return;
    }
    // The window is placed in the document area before loading, and WA_DeleteOnClose frees the
    // frame and its document when closed.
    auto* doc = new TMDIChild(this, this);
    doc->SetCaption(name);
    QMdiSubWindow* sub = FMDIClient->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (!asNew) {
        try {
            doc->LoadDocument(name);
        } catch (const Exception&) {
            // On a failed load the window is removed again so no empty document is left behind;
            // the modified flag is cleared before the frame is deleted, and every Exception from
            // loading is reported with the same lock message.
            doc->SetModified(false);
            delete sub;
            MessageBox("File is locked by another application.", "File I/O Error", MB_OK);
            return;
        }
    } else {
        // A new document only takes the name as its file name; nothing is read from disk.
        doc->Editor->SetFileName(name);
    }
    doc->ApplyHighlighting();
    // FSetup may be null; then the window opens at normal size.
    if (FSetup && FSetup->MDIChildMaximize())
        sub->showMaximized();
    else
        sub->show();
    FMDIClient->setActiveSubWindow(sub);
    doc->Editor->setFocus();
    // The main title repeats the active document's window title in brackets.
    setWindowTitle(QStringLiteral("Velmora Pro 3.0 - [") + doc->windowTitle() + QStringLiteral("]"));
    doc->RefreshPreview();
    // The tab shows only the file part of the caption, and its data holds the document number, so
    // tabs are matched to windows by number even when two tabs show the same name.
    const int tab = FTabSet1->addTab(PathToQ(ExtractFileName(doc->Caption())));
    FTabSet1->setTabData(tab, doc->DocumentNumber);
    FTabSet1->setCurrentIndex(tab);
    // Counted only after a window has really been added; failed loads and pictures return before
    // this.
    ++DocumentCounter;
    // Untitled documents are not recorded in the recent-files list.
    if (!IsUntitled(name)) MRUManager1->Add(name, 0);
    // Fills the status line with the caret position of the new document.
    doc->EditorShowStatus(doc->Editor->CaretLine(), doc->Editor->CaretCol());
}

// A missing file keeps the name as given, so it can still match an open document whose caption is
// that name.
void TMainForm::ShowFileAndFind(const std::string& fileName, const std::string& text) {
    const std::string name = FileExists(fileName) ? CanonicalName(fileName) : fileName;
    bool found = false;
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    // Every open copy with that caption is activated in turn, last to first, so the copy earliest
    // in the window list ends up active.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto* doc = qobject_cast<TMDIChild*>((*it)->widget());
        if (!doc || doc->Caption() != name) continue;
        FMDIClient->setActiveSubWindow(*it);
        found = true;
    }
    if (!found) {
        // A file that is neither open nor on disk is not searched at all.
        if (!FileExists(fileName)) return;
        OpenDocument(fileName, false);
        MRUManager1->Add(name, 0);
    }
    TMDIChild* doc = ActiveDocumentWindow();
    // After OpenDocument the new window is the active one, so the search runs in the file just
    // opened.
    if (doc && !text.empty()) doc->Editor->SearchText(text, 9);
}

void TMainForm::InsertImageFile(const std::string& fileName) {
    // ShowInsertImageDialog is a callable that may be empty; the tag it builds is inserted only
    // when it returns true.
    if (!ShowInsertImageDialog) {
        MessageDlg(fileName + " is a picture: pictures are inserted through the insert-image dialog, which this "
                              "version does not have yet.",
                   mtInformation, mbOK);
        return;
    }
    std::string tag;
    if (ShowInsertImageDialog(fileName, tag)) InsertAtCaret(tag);
}

void TMainForm::OpenProjectFile(const std::string& fileName) {
    // The project file is recorded in the recent list only when its window was created.
    if (!AuthoringTools().CreateProjectWindow) {
        MessageDlg("Cannot open the project " + fileName + ": this version has no project window yet.", mtError, mbOK);
        return;
    }
    if (ShowProjectWindow(fileName)) MRUManager1->Add(fileName, 0);
}

bool TMainForm::ShowProjectWindow(const std::string& fileName) {
    if (!AuthoringTools().CreateProjectWindow) return false;
    // Only one project window exists at a time, found by its object name; if it sits in an MDI
    // frame, closing the frame closes it too.
    if (QWidget* old = findChild<QWidget*>(QStringLiteral("PMWin"))) {
        auto* frame = qobject_cast<QMdiSubWindow*>(old->parentWidget());
        // If the old window refuses to close, no new project window is made.
        if (!(frame ? frame->close() : old->close())) return false;
        // Clearing the name keeps the closing window from being found again as the project window
        // while it waits to be freed.
        old->setObjectName(QString());  // freed later; it is no longer the project window
    }
    QWidget* w = AuthoringTools().CreateProjectWindow(this, fileName);
    // The factory may return null; then no frame is added.
    if (!w) return false;
    FMDIClient->addSubWindow(w)->show();
    return true;
}

// An empty file name asks the factory for a new, unnamed project.
void TMainForm::NewProject1Click() { ShowProjectWindow(std::string()); }

void TMainForm::OpenProject1Click() {
    TFileDialogOptions o;
    o.Title = "Open Project";
    // Filters are "description|pattern|" pairs.
    o.Filter = "Project Files(*.prj)|*.prj|All files (*.*)|*.*|";
    if (OpenFileDialog(o) && !o.FileName.empty()) OpenProjectFile(o.FileName);
}

// Returns false both when the file is missing and when no style-sheet editor exists; the caller
// reports both as file not found. The wait cursor lasts until the function returns.
bool TMainForm::OpenStyleSheetFile(const std::string& fileName, bool minimised) {
    if (!FileExists(fileName) || !AuthoringTools().CreateCSSEditor) return false;
    TWaitCursor wait;
    QWidget* w = AuthoringTools().CreateCSSEditor(this, fileName);
    if (!w) return false;
    QMdiSubWindow* sub = FMDIClient->addSubWindow(w);
    // Minimised windows are used for sheets opened alongside a document, so the document stays in
    // front.
    minimised ? sub->showMinimized() : sub->show();
    MRUManager1->Add(fileName, 0);
    return true;
}

// dynamic_cast finds windows that also implement TSaveableWindow; null when no window is active or
// the active one cannot save.
TSaveableWindow* TMainForm::ActiveSaveableWindow() const {
    QMdiSubWindow* w = FMDIClient->currentSubWindow();
    return w ? dynamic_cast<TSaveableWindow*>(w->widget()) : nullptr;
}

bool TMainForm::AnySaveableWindow() const {
    for (QMdiSubWindow* w : FMDIClient->subWindowList())
        if (qobject_cast<TMDIChild*>(w->widget()) || dynamic_cast<TSaveableWindow*>(w->widget())) return true;
    return false;
}

void TMainForm::StyleSheet1Click() {
    if (!AuthoringTools().CreateCSSEditor) return;
    QWidget* w = nullptr;
    {
        // The wait cursor is scoped to the creation only, so it is back to normal before the
        // window is shown.
        TWaitCursor wait;
        w = AuthoringTools().CreateCSSEditor(this, std::string());
    }
    if (!w) return;
    QMdiSubWindow* sub = FMDIClient->addSubWindow(w);
    sub->show();
    FMDIClient->setActiveSubWindow(sub);
    // Menu items are refreshed after the new window has become active.
    UpdateMenuItems();
}

void TMainForm::OpenStyleSheet1Click() {
    TFileDialogOptions o;
    o.Title = "Open Style Sheet";
    o.Filter = "CSS Files (*.css)|*.css|All files (*.*)|*.*|";
    if (!OpenFileDialog(o)) return;
    bool opened = false;
    // An Exception from opening is shown with its own message; a plain false result is reported as
    // a missing file.
    try {
        opened = OpenStyleSheetFile(o.FileName, false);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    if (!opened) MessageDlg("File not found: " + o.FileName, mtError, mbOK);
}

void TMainForm::CheckLinkedStyleSheet() {
    TMDIChild* doc = ActiveDocumentWindow();
    // Runs only with an active document, an existing setup and the prompt option switched on;
    // otherwise even the cursor move below is skipped.
    if (!doc || !FSetup || !FSetup->PromptForStyleSheet()) return;
    // The first LINK tag naming a style sheet, with or without quotes around its relation.
    if (AuthoringTools().CreateCSSEditor) {
        const std::string text = doc->Editor->Store().Text();
        // The upper-case copy is searched so "<link rel=stylesheet" in any case is found, while
        // the tag is cut from the original text and the HREF keeps its case.
        const std::string upper = AnsiUpperCase(text);
        size_t at = upper.find("<LINK REL=STYLESHEET");
        if (at == std::string::npos) at = upper.find("<LINK REL=\"STYLESHEET\"");
        if (at != std::string::npos) {
            const size_t end = text.find('>', at);
            // The tag runs through its '>' inclusive; with no '>' the rest of the text is taken.
            // For "<link rel=stylesheet href=a.css>" at position 10 with '>' at 40, 31 characters
            // are taken.
            const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            std::string href = ExtractAttrValue(tag, "HREF");
            // A relative HREF is joined to the document's folder: "main.css" in a document
            // captioned "C:\site\index.htm" becomes "C:\site\main.css". Names starting with '/'
            // and untitled documents keep the HREF as written.
            if (!href.empty() && href[0] != '/' && !IsUntitled(doc->Caption()))
                href = ExtractFilePath(doc->Caption()) + href;
            // FStyleSheetFile remembers the last sheet opened this way, so the same sheet is not
            // offered again; it changes only when opening succeeds.
            if (!href.empty() && href != FStyleSheetFile &&
                MessageDlg("This file uses a style sheet.  Open it?", mtConfirmation, mbYesNo) == mrYes) {
                if (OpenStyleSheetFile(href, true))
                    FStyleSheetFile = href;
                else
                    MessageDlg("File not found: " + href, mtError, mbOK);
            }
        }
    }
    // Reached whenever the prompt option is on, whether or not a sheet was found or opened.
    doc->MoveAfterBody();
}

void TMainForm::FileNewItemClick() {
    // The document just added is the active window, so the calls below work on it.
    OpenDocument("Untitled", true);
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    // Document Properties follows once its dialog exists (Setup.DocProps).
    CheckLinkedStyleSheet();
    doc->UpdateWrapColumn();
}

void TMainForm::NewwithDocumentTemplate1Click() {
    TFileDialogOptions o;
    o.Title = "Document Template";
    o.Filter = "Velmora Pro Templates (*.htt)|*.htt|All files (*.*)|*.*";
    if (!OpenFileDialog(o)) return;
    // The template's text goes into a new untitled document; the template file itself is not
    // opened as a document.
    OpenDocument("Untitled", true);
    if (TMDIChild* doc = ActiveDocumentWindow()) {
        try {
            doc->InsertTextFile(o.FileName);
        } catch (const Exception& e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
        // The preview is refreshed even when inserting the template failed.
        doc->RefreshPreview();
    }
}

void TMainForm::FileOpenItemClick() {
    // FSetup is used without a null check here, unlike in OpenDocument.
    TRegIniFile& ini = FSetup->IniFile();
    TFileDialogOptions o;
    o.Title = "Open File";
    o.Filter = Setup::FileDialogFilter + FSetup->FilterString();
    // The filter chosen last time is read from the settings and written back after a confirmed
    // dialog; a cancelled dialog leaves it unchanged.
    o.FilterIndex = ini.ReadInteger("Settings", "OpenFileDialogFilterIndex", 1);
    // FOpenDialogName remembers the last selection so its file name is offered again.
    o.FileName = ExtractFileName(FOpenDialogName);
    o.InitialDir = Setup::GetWorkingDir();
    o.AllowMultiSelect = true;
    o.OnFolderChange = [this](const std::string& folder) { FileDialogFolderChanged(folder); };
    if (!OpenFileDialog(o)) return;
    FOpenDialogName = o.FileName;
    for (const std::string& name : o.Files) {
        // ".prj" in any letter case opens the project window; every other file opens as a document
        // and is checked for a style sheet at once, while it is still the active window.
        if (AnsiUpperCase(ExtractFileExt(name)) == ".PRJ") {
            OpenProjectFile(name);
        } else {
            OpenDocument(name, false);
            CheckLinkedStyleSheet();
        }
    }
    ini.WriteInteger("Settings", "OpenFileDialogFilterIndex", o.FilterIndex);
}

void TMainForm::InsertFile1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    // Without an active document the dialog is not shown.
    if (!doc) return;
    TFileDialogOptions o;
    o.Title = "Insert File";
    o.Filter = Setup::FileDialogFilter;
    if (!OpenFileDialog(o)) return;
    try {
        doc->InsertTextFile(o.FileName);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
    // Wrap column and preview are updated even when inserting failed.
    doc->UpdateWrapColumn();
    doc->RefreshPreview();
}

void TMainForm::FileSaveItemClick() {
    // A document window takes precedence; otherwise any other active window that can save is
    // saved. Menus are refreshed afterwards because the saved state changes.
    if (TMDIChild* doc = ActiveDocumentWindow())
        doc->Save();
    else if (TSaveableWindow* w = ActiveSaveableWindow())
        w->SaveWindow();
    UpdateMenuItems();
}

void TMainForm::FileSaveAsItemClick() {
    // Save As on a document uses its SaveAsDOS; SaveAsUnix1Click is the document-only counterpart
    // using SaveAsUnix.
    if (TMDIChild* doc = ActiveDocumentWindow())
        doc->SaveAsDOS();
    else if (TSaveableWindow* w = ActiveSaveableWindow())
        w->SaveWindowAs();
    UpdateMenuItems();
}

void TMainForm::SaveAsUnix1Click() {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->SaveAsUnix();
    UpdateMenuItems();
}

void TMainForm::SavewithoutHTMLTags1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    // The document is saved first, because the stripped text is made from its file on disk; if
    // saving fails or is cancelled nothing else happens.
    if (!doc || !doc->Save()) return;
    TFileDialogOptions o;
    o.Title = "Save Without HTML Tags";
    o.DefaultExt = "txt";
    o.Filter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*";
    if (!SaveFileDialog(o)) return;
    // The target is the chosen name passed through ApplySaveExtension with the selected filter and
    // "txt" as default.
    const std::string target = ApplySaveExtension(o.FileName, o.Filter, o.FilterIndex, "txt");
    // The text without tags never replaces the file of an open document: closing that
    // document would lose its HTML.
    if (FileExists(target)) {
        // Canonical names are compared, so another spelling of an open document's path is caught
        // too, including the document being stripped.
        const std::string identity = CanonicalName(target);
        for (TMDIChild* open : DocumentWindows())
            if (!IsUntitled(open->Caption()) && CanonicalName(open->Caption()) == identity) {
                MessageDlg("Cannot save the text without HTML tags as " + target +
                               ": that file is open in the editor.  Choose another name.",
                           mtError, mbOK);
                return;
            }
    }
    // Overwrite is confirmed only after the open-document check has passed.
    if (!ConfirmOverwrite(o, target)) return;
    try {
        TWaitCursor wait;
        StripTagsFromFile(doc->Caption(), target);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    // The stripped result is opened as a document of its own.
    OpenDocument(target, false);
}

void TMainForm::SaveAll1Click() {
    // Every document and every other window with a file of its own (style sheets), last first.
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // Documents save through Save, other windows through SaveWindow; windows that can do
        // neither are passed over.
        if (auto* doc = qobject_cast<TMDIChild*>((*it)->widget()))
            doc->Save();
        else if (auto* w = dynamic_cast<TSaveableWindow*>((*it)->widget()))
            w->SaveWindow();
    }
    UpdateMenuItems();
}

void TMainForm::FileCloseItemClick() {
    // Closing goes through the window's own close, which may refuse, for example to keep unsaved
    // work.
    if (QMdiSubWindow* w = FMDIClient->currentSubWindow()) w->close();
    UpdateMenuItems();
}

void TMainForm::CloseAll1Click() {
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    // Each window is closed independently, last first; a refusal by one does not stop the others.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->close();
    UpdateMenuItems();
}

void TMainForm::Print1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    // The printer is made once and kept, so settings chosen in Print Setup carry over to later
    // prints.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>();
    if (!ExecutePrintDialog(*FPrinter)) return;
    // The job is named after the document's window title, set only once the print dialog was
    // accepted.
    FPrinter->setDocName(doc->windowTitle());
    try {
        doc->PrintDocument(*FPrinter);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    }
}

void TMainForm::PrintSetup1Click() {
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>();
    ExecutePrintSetupDialog(*FPrinter);
}

void TMainForm::OpenURL1Click() {
    // Without both a download service and a URL dialog the command does nothing.
    if (!NetServices().HttpGet || !AuthoringTools().AskURL) return;
    // The temporary file is created before the URL is asked for, so a failure shows before the
    // user types anything; it is removed when this function returns, after the converted copy has
    // been read.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/urlXXXXXX"));
    if (!temp.open()) {
        MessageDlg("Cannot create a temporary file: " + FromQString(temp.errorString()), mtError, mbOK);
        return;
    }
    const std::string tempName = PathFromQ(temp.fileName());
    std::string url;
    // A cancelled URL dialog returns silently.
    if (!AuthoringTools().AskURL(this, url)) return;
    bool received = false;
    {
        TWaitCursor wait;
        THttpAnswer answer;
        try {
            // The body is written through a second stream opened by the temporary file's name.
            TFileStream body(tempName, fmOpenWrite);
            NetServices().HttpGet(url, body, answer);
            received = true;
        } catch (const Exception&) {
            // Any Exception during the download is reported with the answer's reason phrase and
            // status code.
            MessageDlg("Failed : " + answer.ReasonPhrase + " " + IntToStr(answer.StatusCode), mtError, mbOK);
        }
    }
    if (received) OpenConvertedFile(tempName);
}

void TMainForm::OpenConvertedFile(const std::string& fileName) {
    // The downloaded file is loaded into a new untitled document, so the temporary name never
    // becomes a document's name.
    OpenDocument("Untitled", true);
    if (TMDIChild* doc = ActiveDocumentWindow()) {
        try {
            doc->LoadConvertedFile(fileName);
        } catch (const Exception& e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
    }
}

void TMainForm::Realtimepreview1Click() {
    QAction* item = Item(QStringLiteral("Realtimepreview1"));
    // The menu item's check state is passed to the active document; with no document only the
    // menus are refreshed.
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->SetPreview(item->isChecked());
    UpdateMenuItems();
}

void TMainForm::Viewimages1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    // Needs a document that has a page viewer; the setting is stored on the document and also
    // handed to its viewer before the preview is redrawn.
    if (!doc || !doc->PageViewer1()) return;
    doc->ShowImages = Item(QStringLiteral("Viewimages1"))->isChecked();
    doc->PageViewer1()->SetViewImages(doc->ShowImages);
    doc->RefreshPreview();
}

void TMainForm::TabSet1Change(int index) {
    // The index is -1 when no tab is selected, for example once the last tab is gone.
    if (index < 0) return;
    const int number = FTabSet1->tabData(index).toInt();
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto* doc = qobject_cast<TMDIChild*>((*it)->widget());
        // Tabs map to windows by document number, not by position or name.
        if (!doc || doc->DocumentNumber != number) continue;
        if ((*it)->isMinimized()) (*it)->showNormal();
        // Activation happens only when the window is not current already, so choosing the current
        // tab changes nothing.
        if (FMDIClient->currentSubWindow() != *it) FMDIClient->setActiveSubWindow(*it);
        return;
    }
}

void TMainForm::DropFile(const std::string& fileName, bool ctrlHeld) {
    const std::string ext = AnsiLowerCase(ExtractFileExt(fileName));
    // Dropped .gif, .jpg and .jpeg files go to image insertion; with Ctrl held other files become
    // a link around the caret or selection, using only the file name: "C:\site\page.htm" gives <A
    // HREF="page.htm"> and </A>.
    if (ext == ".gif" || ext == ".jpg" || ext == ".jpeg")
        InsertImageFile(fileName);
    else if (ctrlHeld)
        InsertTagPair("<A HREF=\"" + EncodeAttrValue(ExtractFileName(fileName)) + "\">", "</A>");
    else
        OpenDocument(fileName, false);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
    // Only drags carrying URLs are accepted; non-local ones are skipped at drop time.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        // Ctrl is read from the keyboard at the moment each file is handled, not from the drop
        // event's modifiers.
        DropFile(PathFromQ(url.toLocalFile()),
                 (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0);
    }
}

// Every topic opens the help window at its contents.
void TMainForm::ShowHelpTopic(const std::string&) { Contents1Click(); }

// --- what the document windows ask -------------------------------------------------------------

namespace {

// A command of the main window or of its custom button bar, found by name (letter case
// ignored): a menu item, a tool-bar button or a button of the bar.
struct TFoundCommand {
    // At most one member is set, matching the kind of object found; all null means nothing was
    // found.
    QAction* Action = nullptr;
    TSpeedItem* Item = nullptr;
    TKitSpeedButton* KitButton = nullptr;
    QAbstractButton* Button = nullptr;
};

bool Inside(const QObject* o, const QObject* area) {
    // The object itself counts as inside; a null area never matches.
    for (; o; o = o->parent())
        if (o == area) return true;
    return false;
}

// The windows inside Skip (the documents' own commands) are not looked at.
TFoundCommand FindNamed(QObject* root, const std::string& name, bool menuItems, const QObject* skip) {
    // The first matching object in findChildren order wins; an object with the name but none of
    // the four kinds is passed over and the search goes on.
    TFoundCommand f;
    if (!root || name.empty()) return f;
    const QString n = PathToQ(name);
    for (QObject* o : root->findChildren<QObject*>()) {
        // The name compare ignores letter case, and everything under skip is ignored.
        if (o->objectName().compare(n, Qt::CaseInsensitive) != 0 || Inside(o, skip)) continue;
        // Actions count only when menu items are wanted, and actions that open a submenu are never
        // returned.
        if (auto* a = qobject_cast<QAction*>(o); a && menuItems && !a->menu()) f.Action = a;
        else if (auto* i = qobject_cast<TSpeedItem*>(o)) f.Item = i;
        else if (auto* k = qobject_cast<TKitSpeedButton*>(o)) f.KitButton = k;
        else if (auto* b = qobject_cast<QAbstractButton*>(o)) f.Button = b;
        else continue;
        return f;
    }
    return f;
}

}  // namespace

bool TMainForm::FindCommand(TCommandPlace place, const std::string& name, std::string& caption, QIcon& icon) {
    // The window place searches the whole main window, menus included, but not the document area;
    // the other place searches only the custom button bar, where actions are not matched.
    const bool window = place == TCommandPlace::Window;
    const TFoundCommand f = FindNamed(window ? static_cast<QObject*>(this) : CustomButtonBar, name, window, FMDIClient);
    if (f.Action) {
        caption = FromQString(f.Action->text());
        icon = f.Action->icon();
    } else if (f.Item) {
        caption = f.Item->Caption();
        // Caption and icon are written only on success, and the icon is left as it was when the
        // item has no glyph.
        if (!f.Item->Glyph().isNull()) icon = QIcon(QPixmap::fromImage(f.Item->Glyph()));
    } else if (f.KitButton) {
        caption = f.KitButton->Caption();
        if (!f.KitButton->Glyph().isNull()) icon = QIcon(QPixmap::fromImage(f.KitButton->Glyph()));
    } else if (f.Button) {
        caption = FromQString(f.Button->text());
        icon = f.Button->icon();
    } else {
        return false;
    }
    return true;
}

bool TMainForm::ClickCommand(TCommandPlace place, const std::string& name) {
    const bool window = place == TCommandPlace::Window;
    // Uses the same search as FindCommand and runs whatever kind of command was found.
    const TFoundCommand f = FindNamed(window ? static_cast<QObject*>(this) : CustomButtonBar, name, window, FMDIClient);
    if (f.Action) f.Action->trigger();
    else if (f.Item) f.Item->ButtonClick();
    else if (f.KitButton) f.KitButton->Click();
    else if (f.Button) f.Button->click();
    else return false;
    return true;
}

// The size of the MDI area that holds the document windows.
QSize TMainForm::DocumentArea() const { return FMDIClient->size(); }

void TMainForm::CheckPreviewItems(bool preview, bool images) {
    // Only the check marks are set here; the handlers that read them are not called.
    Item(QStringLiteral("Realtimepreview1"))->setChecked(preview);
    Item(QStringLiteral("Viewimages1"))->setChecked(images);
}

void TMainForm::UncheckPreviewItem() { Item(QStringLiteral("Realtimepreview1"))->setChecked(false); }

namespace {

// Linear search over tab data; -1 when no tab carries the number.
int TabOfDocument(const QTabBar* tabs, int32_t number) {
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toInt() == number) return i;
    return -1;
}

}  // namespace

void TMainForm::SelectDocumentTab(int32_t number) {
    // Does nothing when the document has no tab.
    if (const int i = TabOfDocument(FTabSet1, number); i >= 0) FTabSet1->setCurrentIndex(i);
}

void TMainForm::RenameDocumentTab(int32_t number, const std::string& fileName) {
    // The tab shows only the file part of the new name.
    if (const int i = TabOfDocument(FTabSet1, number); i >= 0) FTabSet1->setTabText(i, PathToQ(ExtractFileName(fileName)));
}

void TMainForm::RemoveDocumentTab(int32_t number) {
    const int i = TabOfDocument(FTabSet1, number);
    if (i < 0) return;
    // The document is going: no tab change may bring it (or look for it) again.
    const QSignalBlocker quiet(FTabSet1);
    // Removing the tab could otherwise report a tab change that TabSet1Change would act on while
    // the document is going away.
    FTabSet1->removeTab(i);
}

void TMainForm::ShowDocumentStatus(const std::string& position, const std::string& modified,
                                   const std::string& kind) {
    // Panel 3 holds the caret position, panel 0 the modified state and panel 1 the document kind;
    // repaint draws them at once rather than waiting for the event loop.
    FStatusLine->SetPanelText(3, position);
    FStatusLine->SetPanelText(0, modified);
    FStatusLine->SetPanelText(1, kind);
    FStatusLine->repaint();
}

void TMainForm::RepaintStatus() { FStatusLine->repaint(); }

void TMainForm::ClearHint() {
    // The simple text is reset only when there is some, avoiding a needless change.
    if (!FStatusLine->SimpleText().empty()) FStatusLine->SetSimpleText("");
}

// A document saved under a new name is added to the recent-files list.
void TMainForm::DocumentSavedAs(const std::string& fileName) { MRUManager1->Add(fileName, 0); }
