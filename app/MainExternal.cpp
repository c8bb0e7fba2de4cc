// What the main window hands to programs outside the editor or to many files at once: the page
// in the user's browser, the syntax check through the SGML validator, the RTF import, the
// user's tools of the Tools menu, multi-file replace and the table import. Other programs are
// always started with an argument list, never through a shell.

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>
#include <cctype>

#include "AuthoringTools.h"
#include "Childwin.h"
#include "Main.h"
#include "StatusLine.h"
#include "authoring/RtfConv.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

bool IsUntitled(const std::string& name) { return AnsiSameText(name, "Untitled"); }

// The browser's form of a target: a web address stays as it is, anything else is a local file
// given as "file://" and its absolute path, percent-encoded.
std::string BrowserURL(const std::string& target) {
    static const char* const kSchemes[] = {"http:", "https:", "ftp:", "gopher:", "news:", "mailto:"};
    const std::string trimmed = Trim(target);
    const std::string lower = AnsiLowerCase(trimmed);
    for (const char* scheme : kSchemes)
        if (lower.rfind(scheme, 0) == 0) return trimmed;
    return QUrl::fromLocalFile(PathToQ(ExpandFileName(target))).toEncoded().toStdString();
}

// A validator line that names a place in a file: ":<line>:<column>:" somewhere in it.
bool HasPosition(const std::string& line) {
    // a number followed by ':' at j; j is left on that ':'
    auto number = [&line](size_t& j) {
        const size_t from = j;
        while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        return j > from && j < line.size() && line[j] == ':';
    };
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ':') continue;
        size_t j = i + 1;
        if (number(j) && number(++j)) return true;
    }
    return false;
}

// The syntax-check window's lines from the validator's report. A line about the check file
// gives what follows "<check file>:" (line, column and message); a line without a position is
// the validator's own message ("onsgmls:E: cannot open ...") and is listed whole; lines about
// places in other files are left out. When nothing is listed but the validator wrote something
// or failed, every report line (or the failure) is listed: a failure never reads as a clean page.
std::vector<std::string> SyntaxReportLines(const std::string& reportText, const std::string& checkFile,
                                           const std::string& catalog, bool failed, const std::string& failure) {
    std::vector<std::string> lines{"Using SGML catalog: " + catalog};
    std::vector<std::string> report;
    TStringList parsed;
    parsed.SetText(reportText);
    for (int i = 0; i < parsed.Count(); ++i)
        if (!Trim(parsed[i]).empty()) report.push_back(parsed[i]);
    const std::string lead = checkFile + ":";
    size_t listed = 0;
    for (const std::string& line : report) {
        if (const size_t at = line.find(lead); at != std::string::npos) {
            lines.push_back(line.substr(at + lead.size()));
            ++listed;
            continue;
        }
        // a line without a position is the validator's own message
        if (!HasPosition(line)) {
            lines.push_back(line);
            ++listed;
        }
    }
    if (listed > 0) return lines;
    if (!report.empty()) {
        lines.insert(lines.end(), report.begin(), report.end());
        return lines;
    }
    if (failed)
        lines.push_back(failure);
    else
        lines.push_back("No errors found.");
    return lines;
}

}  // namespace

// --- browser preview ---------------------------------------------------------------------------

std::string TMainForm::WriteCheckCopy(TMDIChild* doc, const std::string& name) {
    const std::string folder = IsUntitled(doc->FileName()) ? Setup::GetWorkingDir() : ExtractFilePath(doc->FileName());
    const std::string file = IncludeTrailingPathDelimiter(folder) + name;
    try {
        // The text as the editor saves it; the document itself keeps its name and modified flag.
        WriteFileAtomic(file, DocumentBytes(doc->Editor->Store(), "\r\n"));
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return std::string();
    }
    TempFiles->Add(file);
    return file;
}

std::string TMainForm::PrepareTestFile() {
    TMDIChild* doc = ActiveDocumentWindow();
    return doc ? WriteCheckCopy(doc, "~test.htm") : std::string();
}

void TMainForm::OpenInBrowser(const std::string& target) {
    const std::string prog = FSetup->ProgPath();
    const std::string upper = AnsiUpperCase(prog);
    // The two browsers the settings may still name are reached through the desktop's browser.
    if (prog.empty() || upper.find("IEXPLORE") != std::string::npos || upper.find("NETSCAPE") != std::string::npos) {
        OpenInSystemBrowser(target);
        return;
    }
    std::string error;
    if (!StartDetached(prog, {BrowserURL(target)}, std::string(), error))
        MessageDlg("Error running " + prog, mtError, mbOK);
}

void TMainForm::OpenInSystemBrowser(const std::string& target) {
    std::string error;
    if (!StartDetached(SystemBrowser, {BrowserURL(target)}, std::string(), error))
        MessageDlg("Error running " + SystemBrowser, mtError, mbOK);
}

void TMainForm::TestHTMLDocument1Click() {
    if (FSetup->ProgPath().empty()) {
        MessageDlg("Test program not configured.  Choose Options|Preferences|Directories...", mtError, mbOK);
        return;
    }
    if (!ActiveDocumentWindow()) return;
    const std::string target = PrepareTestFile();
    if (!target.empty()) OpenInBrowser(target);
}

void TMainForm::IETestButtonClick() {
    if (!ActiveDocumentWindow()) return;
    const std::string target = PrepareTestFile();
    if (!target.empty()) OpenInSystemBrowser(target);
}

void TMainForm::NSTestButtonClick() { IETestButtonClick(); }

// --- syntax check ------------------------------------------------------------------------------

void TMainForm::SyntaxCheck1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc || !AuthoringTools().CreateSyntaxCheckWindow) return;
    TRegIniFile& ini = FSetup->IniFile();
    const std::string catalogDir = ini.ReadString("SP Settings", "SP Catalog Directory", "");
    const std::string validator = ini.ReadString("SP Settings", "NSGMLS Path", "");
    const std::string catalog = ini.ReadString("SP Settings", "SGML Catalog", "");
    if (!ini.ReadBool("SP Settings", "Use SP", false)) {
        MessageDlg("Velmora Pro is not configured for syntax checking with SP.", mtError, mbOK);
        return;
    }
    if (!DirectoryExists(catalogDir)) {
        MessageDlg("SP Catalog directory not found: " + catalogDir, mtError, mbOK);
        return;
    }
    if (!FileExists(validator)) {
        MessageDlg("NSGMLS.EXE not found: " + validator, mtError, mbOK);
        return;
    }
    if (!FileExists(catalog)) {
        MessageDlg("SGML Catalog File not found: " + catalog, mtError, mbOK);
        return;
    }
    QPointer<TMDIChild> checked(doc);
    const std::string checkFile = WriteCheckCopy(doc, "~sc.htm");
    if (checkFile.empty()) return;
    const std::string report = ChangeFileExt(checkFile, ".ERR");
    DeleteFile(report);
    TempFiles->Add(report);
    const std::vector<std::string> args{"-s", "-f", report, "-c", catalog, "-D", catalogDir, checkFile};
    std::vector<std::string> shown{validator};
    shown.insert(shown.end(), args.begin(), args.end());
    const std::string commandLine = JoinCommandLine(shown);

    // The validator runs while the window stays live; Cancel or the time-out stops it.
    TRunResult run;
    {
        QProgressDialog progress(QStringLiteral("Checking the document's syntax..."), QStringLiteral("Cancel"), 0, 0, this);
        progress.setObjectName(QStringLiteral("SyntaxCheckProgress"));
        progress.setWindowTitle(QStringLiteral("Syntax Check"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(0);
        progress.show();
        run = RunAndWait(validator, args, ValidatorTimeout, [&progress] { return progress.wasCanceled(); });
    }
    if (run.End == TRunEnd::Cancelled) return;
    if (run.End == TRunEnd::TimedOut) {
        MessageDlg("The validator did not finish within " + IntToStr((ValidatorTimeout.count() + 999) / 1000) +
                       " seconds and was stopped: " + commandLine,
                   mtError, mbOK);
        return;
    }
    if (run.End == TRunEnd::FailedToStart) MessageDlg("Error running NSGLMS: " + commandLine, mtError, mbOK);

    if (QMdiSubWindow* old = SyntaxCheckWindow()) delete old;
    std::vector<std::string> lines;
    const bool failed = run.End == TRunEnd::Crashed || (run.End == TRunEnd::Exited && run.ExitCode != 0);
    if (run.End != TRunEnd::FailedToStart && (FileExists(report) || failed)) {
        std::string text;
        try {
            if (FileExists(report)) text = ReadFileBytes(report);
        } catch (const Exception& e) {
            text = e.Message;
        }
        lines = SyntaxReportLines(text, checkFile, catalog, failed,
                                  (run.End == TRunEnd::Crashed ? "The validator crashed: "
                                                               : "The validator ended with status " + IntToStr(run.ExitCode) + ": ") +
                                      commandLine);
    }
    QWidget* win = AuthoringTools().CreateSyntaxCheckWindow(this, checked ? checked->Editor : nullptr, lines);
    if (!win) return;
    QMdiSubWindow* sub = FMDIClient->addSubWindow(win);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    constexpr int kHeight = 150;
    const int tabs = FTabSet1->isHidden() ? 0 : FTabSet1->height();
    const int top = height() - (FStatusLine->height() + kHeight + tabs + 110);
    sub->setGeometry(4, std::max(0, top), std::max(100, width() - 16), kHeight);
    sub->show();
}

QMdiSubWindow* TMainForm::SyntaxCheckWindow() const {
    for (QMdiSubWindow* w : FMDIClient->subWindowList())
        if (w->widget() && w->widget()->objectName() == QLatin1String("SyntaxCheckWin")) return w;
    return nullptr;
}

// --- RTF import --------------------------------------------------------------------------------

void TMainForm::OpenRTFFile1Click() {
    if (!AuthoringTools().AskRTFImport) return;
    std::vector<std::string> files;
    bool noFace = false, noColor = false, noSize = false;
    if (!AuthoringTools().AskRTFImport(this, files, noFace, noColor, noSize)) return;
    const uint32_t flags =
        rtfWholePage | (noFace ? rtfNoFontFace : 0) | (noColor ? rtfNoFontColor : 0) | (noSize ? rtfNoFontSize : 0);
    // The converted page goes to a private folder of its own.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/rtfXXXXXX"));
    if (!temp.isValid()) {
        MessageDlg("Cannot create a temporary folder: " + FromQString(temp.errorString()), mtError, mbOK);
        return;
    }
    const std::string dest = PathFromQ(temp.path()) + "/import.htm";
    for (const std::string& file : files) {
        FStatusLine->SetSimpleText("Converting " + file + "...");
        FStatusLine->repaint();
        int32_t result;
        {
            TWaitCursor wait;
            result = RTFConvert(file, dest, flags);
        }
        if (result == rtfOk) {
            OpenConvertedFile(dest);
            DeleteFile(dest);
        } else {
            MessageDlg("RTF parse error: " + IntToStr(result), mtInformation, mbOK);
        }
        FStatusLine->SetSimpleText("");
        FStatusLine->SetPanelText(1, "");
    }
}

// --- the Tools menu ----------------------------------------------------------------------------

void TMainForm::RunTool(QAction* sender) {
    const std::string i = IntToStr(sender->data().toInt());
    TRegIniFile& ini = FSetup->IniFile();
    const std::string program = ini.ReadString("Tools", "Program" + i, "");
    const std::string workDir = ini.ReadString("Tools", "WorkDir" + i, "");
    const std::string param = Trim(ini.ReadString("Tools", "Param" + i, ""));
    if (program.empty()) return;
    // The program field is a command line: its words, then the document as one more word.
    std::vector<std::string> words;
    if (!SplitCommandLine(program, words)) {
        MessageDlg("Error running " + program + ": a quote is not closed", mtError, mbOK);
        return;
    }
    if (words.empty()) return;
    // An untitled document has no file to name: the program runs bare, as without a document.
    TMDIChild* doc = ActiveDocumentWindow();
    if (doc && !IsUntitled(doc->FileName())) {
        if (param == "%f")
            words.push_back(doc->FileName());
        else if (param == "%u")
            words.push_back(BrowserURL(doc->FileName()));
    }
    const std::string exe = words.front();
    words.erase(words.begin());
    std::string error;
    if (!StartDetached(exe, words, workDir, error)) MessageDlg("Error running " + program + ": " + error, mtError, mbOK);
}

void TMainForm::Tools2Click() {
    if (!AuthoringTools().ShowToolsDlg) return;
    AuthoringTools().ShowToolsDlg(this);
    ClearToolsMenu();
    BuildToolsMenu();
}

// --- multi-file replace and table import -------------------------------------------------------

void TMainForm::MFFR1Click() {
    TAuthoringTools& tools = AuthoringTools();
    if (!tools.AskMultiFileReplace) return;
    TMultiFileReplace request;
    if (!tools.AskMultiFileReplace(this, request) || request.Find.empty()) return;
    std::vector<std::string> lines;
    {
        TWaitCursor wait;
        for (const std::string& file : request.Files) {
            int count = 0;
            ReplaceInFile(file, request.Find, request.Replace, count, request.MatchCase);
            lines.push_back(IntToStr(count) + " replacements: " + file);
        }
    }
    if (tools.ShowMultiFileResults)
        tools.ShowMultiFileResults(this, lines, [this](const std::string& path) { OpenDocument(path, false); });
}

void TMainForm::ImportTable1Click() {
    TAuthoringTools& tools = AuthoringTools();
    if (!tools.AskTableImport || !tools.ConvertTable) return;
    TTableImport request;
    if (!tools.AskTableImport(this, request)) return;
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    if (!request.Header) request.HeaderTag.clear();
    // The table is written into a private folder, never beside the user's files.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/htmXXXXXX"));
    if (!temp.isValid()) {
        MessageDlg("Cannot create a temporary folder: " + FromQString(temp.errorString()), mtError, mbOK);
        return;
    }
    const std::string table = PathFromQ(temp.path()) + "/table.$$$";
    try {
        TWaitCursor wait;
        tools.ConvertTable(request, table);
        doc->InsertTextFile(table);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    doc->UpdateWrapColumn();
    doc->RefreshPreview();
}
