#include "ToolRegistry.h"

#include "AuthoringTools.h"
#include "NetServices.h"
#include "authoring/ui/BgBox.h"
#include "authoring/ui/CustButtons.h"
#include "authoring/ui/MFSRDlg.h"
#include "authoring/ui/MenuEdit.h"
#include "authoring/ui/TableImport.h"
#include "authoring/ui/ToolsDlg.h"
#include "authoring/ui/Dirdlg.h"
#include "authoring/ui/FormDesigner.h"
#include "authoring/ui/OpenURL.h"
#include "authoring/ui/RTFImport.h"
#include "authoring/ui/SyntaxCheck.h"
#include "authoring/ui/TableDlg.h"
#include "authoring/ui/TagDlgs.h"
#include "authoring/ui/TimeDlg.h"
#include "authoring/ui/MapEdit.h"
#include "authoring/ui/Pagewiz.h"
#include "authoring/ui/framedes.h"
#include "authoring/ui/pm.h"
#include "authoring/Csv.h"
#include "authoring/krvcss.h"
#include "authoring/tsv.h"
#include "authoring/ui/cssform.h"
#include "imaging/ui/GIFMain.h"
#include "imaging/ui/Previews.h"
#include "net/HttpProt.h"
#include "net/ui/FtpForm.h"
#include "net/ui/UploadDlg.h"
#include "SpellDlg.h"
#include "engine/pickers/StuffWidgets.h"
#include "imaging/ui/imgtool.h"
#include "platform/ShowModal.h"

void RegisterTools() {
    TAuthoringTools& tools = AuthoringTools();
    TNetServices& net = NetServices();
    // Each tool that is part of the build sets its entry here; an entry left empty keeps the
    // commands that need it disabled.
    tools.CreateCSSEditor = [](QWidget* owner, const std::string& fileName) -> QWidget* {
        auto* editor = new TCSSEditor(owner);
        if (!fileName.empty()) editor->LoadFromFile(fileName);
        return editor;
    };
    net.HttpGet = [](const std::string& url, TStream& body, THttpAnswer& answer) {
        THttpCli http;
        http.URL = url;
        http.RcvdStream = &body;
        try {
            http.Get();
        } catch (...) {
            answer.StatusCode = http.StatusCode;
            answer.ReasonPhrase = http.ReasonPhrase;
            throw;
        }
        answer.StatusCode = http.StatusCode;
        answer.ReasonPhrase = http.ReasonPhrase;
    };
    // FTP: the FTP window and the upload dialog.
    net.CreateFtpWindow = [](QWidget*) -> QWidget* {
        auto* ftp = new TFTPForm(nullptr);  // a window of its own, freed when closed
        ftp->show();
        return ftp;
    };
    net.SaveRemote = [](QWidget* owner, const std::string& fileName) {
        TUploadDlg dlg(owner);
        dlg.SetLocalFileName(fileName);
        return dlg.Execute();
    };
    // The file panel: entries dragged from an FTP window's remote list download into the folder
    // they are dropped on, without asking for names (the window's Get command).
    auto remoteListOwner = [](QObject* source) -> TFTPForm* {
        for (QObject* o = source; o; o = o->parent())
            if (auto* ftp = qobject_cast<TFTPForm*>(o)) return ftp->FTPDirListBox() == source ? ftp : nullptr;
        return nullptr;
    };
    net.IsRemoteListDrag = [remoteListOwner](QObject* source) { return remoteListOwner(source) != nullptr; };
    net.DownloadDragged = [remoteListOwner](QObject* source, const std::string& folder) {
        if (TFTPForm* ftp = remoteListOwner(source)) {
            ftp->ShowStatus(folder);
            ftp->Action("Get1")->trigger();
        }
    };
    // Projects: the project window (its upload window is its own affair).
    tools.CreateProjectWindow = [](QWidget* owner, const std::string& projectFile) -> QWidget* {
        return ::CreateProjectWindow(owner, projectFile);
    };
    // The small authoring dialogs the main window opens.
    tools.AskURL = [](QWidget* owner, std::string& url) { return AskOpenURL(owner, url); };
    tools.ChooseDateTime = [](QWidget* owner, std::string& line) { return ::ChooseDateTime(owner, line); };
    tools.ChooseDirectory = [](QWidget* owner, std::string& dir) { return SelectDirectoryDlg(owner, dir); };
    tools.CreateSyntaxCheckWindow = [](QWidget* owner, TVeHtmlEditor* editor, const std::vector<std::string>& lines) {
        return static_cast<QWidget*>(::CreateSyntaxCheckWindow(owner, editor, lines));
    };
    tools.AskRTFImport = [](QWidget* owner, std::vector<std::string>& files, bool& noFace, bool& noColor,
                            bool& noSize) {
        TRTFImportChoice c;
        if (!::AskRTFImport(owner, c)) return false;
        files = c.Files;
        noFace = c.NoFontFace;
        noColor = c.NoFontColor;
        noSize = c.NoFontSize;
        return true;
    };
    tools.EditDocumentProperties = [](QWidget* owner, const TDocumentProperties& in, TDocumentProperties& out) {
        TDocPropsResult r;
        if (!::EditDocumentProperties(owner, in.Frameset, in.DocType, in.Head, in.BodyTag, r)) return false;
        out = in;
        out.DocType = r.DocType;
        out.Title = r.Title;
        out.StyleSheet = r.StyleSheet;
        out.Keywords = r.Keywords;
        out.Description = r.Description;
        out.Author = r.Author;
        out.Owner = r.Owner;
        out.BGSoundTag = r.BGSoundTag;
        out.BodyTag = r.BodyTag;
        return true;
    };
    // The style sheet of the open style sheet editor, for the document windows' commands.
    tools.FindStyleSheet = [](QWidget* main) -> TCSS* {
        const QList<TCSSEditor*> editors = main ? main->findChildren<TCSSEditor*>() : QList<TCSSEditor*>();
        return editors.isEmpty() ? nullptr : editors.last()->CSS();
    };
    // The dialogs of the document windows' style-sheet commands.
    tools.ChooseStyleElement = [](QWidget* owner, TCSS& css, std::string& startTag, std::string& element) {
        TStringList selectors;
        css.GetSelectorList(selectors);
        TTagDialogResult chosen;
        if (!ChooseStyleSheetElement(owner, selectors.ToVector(), chosen)) return false;
        startTag = chosen.Text;
        // The end tag is "</element>".
        element = chosen.EndText.substr(2, chosen.EndText.size() - 3);
        return true;
    };
    tools.ChooseStyleSheetText = [](QWidget* owner, TCSS* css, std::vector<std::string>& lines, bool& intoHead) {
        TStringList sheet;
        if (css) css->SaveToStrings(sheet);
        return AskInsertStyleSheet(owner, sheet.ToVector(), lines, intoHead);
    };
    tools.SelectFromList = [](QWidget*, const std::string& caption, const std::string& prompt,
                              const std::vector<std::string>& items, std::string& choice) {
        return InputQueryCombo(caption, prompt, items, choice);
    };
    // The frame designer, the image-map editor and the home page wizard.
    tools.DesignFrameset = [](QWidget* owner, std::vector<std::string>& lines) { return ::DesignFrameset(owner, lines); };
    tools.EditImageMap = [](QWidget* owner, const TImageMapRequest& request, std::vector<std::string>& lines) {
        TMapEditor editor(owner);
        editor.Preload(request.PictureFile, request.MapName, request.DefaultUrl);
        for (const TImageMapArea& a : request.Areas) {
            if (a.Circle) editor.DrawCircle(a.X1, a.Y1, a.R, a.Url, a.Target);
            else editor.DrawRectangle(a.X1, a.Y1, a.X2, a.Y2, a.Url, a.Target);
        }
        return editor.Execute(lines);
    };
    tools.ShowPageWizard = [](QWidget* owner) { return ::ShowPageWizard(owner); };
    // Custom buttons, external tools, the right-button menu, multi-file replace, table import.
    tools.CreateCustomButtonBar = [](QWidget* owner) -> QWidget* { return ::CreateCustomButtonBar(owner); };
    tools.ShowCustomButtonDialog = [](QWidget* owner) { return ::ShowCustomButtonDialog(owner); };
    // New Button of the custom bar's popup: "Button " + its number.
    tools.AddCustomButton = [](QWidget* bar) {
        if (auto* b = qobject_cast<TCustomButtonBar*>(bar)) b->AddButton("");
    };
    tools.ShowToolsDlg = [](QWidget* owner) { return ::ShowToolsDlg(owner); };
    tools.EditCustomMenuItems = [](QWidget* owner) { return ::EditCustomMenuItems(owner); };
    tools.AskMultiFileReplace = [](QWidget* owner, TMultiFileReplace& request) {
        TMFSRChoice c;
        if (!::AskMultiFileReplace(owner, c)) return false;
        request = TMultiFileReplace{c.Files, c.Find, c.Replace, c.MatchCase};
        return true;
    };
    tools.ShowMultiFileResults = [](QWidget* owner, const std::vector<std::string>& lines,
                                    const std::function<void(const std::string&)>& openFile) {
        ::ShowMultiFileResults(owner, lines, openFile);
    };
    tools.AskTableImport = [](QWidget* owner, TTableImport& request) {
        TTableImportChoice c;
        if (!::AskTableImport(owner, c)) return false;
        request = TTableImport{c.FileName,  c.Csv,        c.Header,    c.TableTag,
                               c.OddRowTag, c.EvenRowTag, c.HeaderTag, c.DataTag};
        return true;
    };
    tools.ConvertTable = [](const TTableImport& r, const std::string& outFile) {
        (r.Csv ? Csv::CsvFileToHtmlTable : tsv::TsvFileToHtmlTable)(r.FileName, outFile, r.TableTag, r.OddRowTag,
                                                                   r.EvenRowTag, r.HeaderTag, r.DataTag);
    };
    // Imaging: the GIF animator window.
    tools.CreateGIFAnimator = [](QWidget* owner) -> QWidget* { return ::CreateGIFAnimator(owner); };
    // The table and form designers.
    tools.DesignTable = [](QWidget* owner, const std::string& tableText, std::string& result) {
        return ::DesignTable(owner, tableText, result);
    };
    tools.DesignForm = [](QWidget* owner, std::vector<std::string>& lines) { return ::DesignForm(owner, lines); };
    // The image tool's Effects command: the processing preview window.
    SetImageEffectsWindow(DoPreviews);
    // The spell check's correction dialog.
    SetSpellDialog(RunSpellDlg);
    // --- imaging: the image tool, centred over the main window when dialogs are centred.
    tools.ShowImageTool = [](QWidget* owner) {
        TImageToolForm form(owner);
        CenterDialogOver(&form, owner);
        return ShowModal(form);
    };
}
