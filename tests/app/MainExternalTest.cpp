// Browser preview, the syntax check, RTF import, the Tools menu, multi-file replace and table
// import, run against real programs: recording scripts, the real validator, the real converter.
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>

#include "MarkupFixture.h"
#include "app/AuthoringTools.h"
#include "app/StatusLine.h"
#include "authoring/ui/SyntaxCheck.h"
#include "platform/Classes.h"
#include "platform/EventLoop.h"
#include "widgets/SpeedBar.h"

namespace {

const char* const kValidator = "/usr/bin/onsgmls";
const char* const kDtdDir = "/usr/share/xml/w3c-sgml-lib/schema/dtd";
const char* const kCatalog = "/usr/share/xml/w3c-sgml-lib/schema/dtd/sgml.soc";

// A page with two errors the validator knows: line 4 an unknown element, line 5 an image
// without ALT.
const char* const kTwoErrors =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n"
    "<HTML><HEAD><TITLE>t</TITLE></HEAD>\r\n"
    "<BODY>\r\n"
    "<P><FOO>x</FOO>\r\n"
    "<P><IMG SRC=\"a.gif\">\r\n"
    "</BODY></HTML>\r\n";

// Fixture that adds a folder of recording scripts and helpers for the validator settings, the
// Tools menu and the syntax check list. Constructor and destructor both reset AuthoringTools to a
// default TAuthoringTools, so hooks a test installs never carry over into the next test.
struct External : Markup {
    External() { AuthoringTools() = TAuthoringTools{}; }
    ~External() override { AuthoringTools() = TAuthoringTools{}; }

    // A script in a folder whose name holds blanks and quotes; it records its folder and its
    // arguments (one a line, in "<name>.args") and then runs body.
    std::string Script(const std::string& name, const std::string& body = "") {
        // The folder name holds blanks and double quotes, so a command line built by joining
        // strings would split or break; a recorded argument list then shows each argument arrived
        // whole.
        const std::string dir = bin.Path() + "my \"odd\" tools/";
        ForceDirectories(dir);
        const std::string args = dir + name + ".args";
        // The script writes its working directory to "<name>.args.pwd" and its arguments to a .tmp
        // file that it then renames. Recorded polls only for the final name, so it never reads a
        // half-written list. The body runs after the recording, so a body that hangs still leaves
        // its record.
        WriteFileAtomic(dir + name, "#!/bin/sh\npwd > '" + args + ".pwd'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; "
                                    "done > '" + args + ".tmp'\nmv '" + args + ".tmp' '" + args + "'\n" + body);
        // Owner read, write and execute; without the execute bit the app could not start the
        // script.
        QFile::setPermissions(PathToQ(dir + name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return dir + name;
    }
    // What the script recorded; fails the test when it did not run.
    static std::string Recorded(const std::string& script) {
        const std::string args = script + ".args";
        // Polls for up to ten seconds because the program may run after the triggering call has
        // returned.
        EXPECT_TRUE(WaitUntil([&] { return FileExists(args); }, std::chrono::seconds(10))) << script << " did not run";
        // An empty string on timeout makes the caller's comparison fail as well, instead of
        // reading a file that is not there.
        return FileExists(args) ? ReadFileBytes(args) : std::string();
    }
    // A document in a folder whose name holds blanks and quotes.
    TMDIChild* SavedDocument(const std::string& text, const std::string& name = "page.htm") {
        const std::string dir = work.Path() + "my \"quoted\" pages/";
        ForceDirectories(dir);
        WriteFileAtomic(dir + name, text);
        form->OpenDocument(dir + name, false);
        // The document just opened is the active window, so that is the one returned.
        return form->ActiveDocumentWindow();
    }
    static std::string FileURL(const std::string& path) {
        return "file://" + StringReplaceAll(StringReplaceAll(path, " ", "%20"), "\"", "%22");
    }
    // Writes all four SP settings so the check passes its configuration tests. It installs the
    // real window factory in place of the hook, and refreshes the menus so SyntaxCheck1 reflects
    // the new settings.
    void SetValidator(const std::string& validator, const std::string& catalog = kCatalog) {
        TRegIniFile& ini = form->SetupManager()->IniFile();
        ini.WriteBool("SP Settings", "Use SP", true);
        ini.WriteString("SP Settings", "SP Catalog Directory", kDtdDir);
        ini.WriteString("SP Settings", "NSGMLS Path", validator);
        ini.WriteString("SP Settings", "SGML Catalog", catalog);
        AuthoringTools().CreateSyntaxCheckWindow = [](QWidget* owner, TVeHtmlEditor* editor,
                                                      const std::vector<std::string>& lines) -> QWidget* {
            return CreateSyntaxCheckWindow(owner, editor, lines);
        };
        form->UpdateMenuItems();
    }
    // Texts of the items in the ListBox1 list of the syntax check window; empty when there is no
    // window or no such list.
    std::vector<std::string> CheckLines() {
        std::vector<std::string> out;
        QMdiSubWindow* sub = form->SyntaxCheckWindow();
        if (!sub) return out;
        auto* list = sub->widget()->findChild<QListWidget*>(QStringLiteral("ListBox1"));
        for (int i = 0; list && i < list->count(); ++i) out.push_back(FromQString(list->item(i)->text()));
        return out;
    }
    // Count is i + 1, so index 0 gives a menu with exactly this one tool. Clearing and rebuilding
    // the menu is what makes the new settings take effect.
    void AddTool(int i, const std::string& program, const std::string& param, const std::string& workDir = "") {
        TRegIniFile& ini = form->SetupManager()->IniFile();
        ini.WriteInteger("Tools", "Count", i + 1);
        ini.WriteString("Tools", "Title" + IntToStr(i), "Tool " + IntToStr(i));
        ini.WriteString("Tools", "Program" + IntToStr(i), program);
        ini.WriteString("Tools", "Param" + IntToStr(i), param);
        ini.WriteString("Tools", "WorkDir" + IntToStr(i), workDir);
        form->ClearToolsMenu();
        form->BuildToolsMenu();
    }
    // The tool added last is the menu's last action; with no tools that action is the separator.
    void RunLastTool() { form->Menu("ToolsMenu")->actions().back()->trigger(); }

    // Keeps scripts and input files apart from the folders that hold the documents.
    TTempDir bin;
};

}  // namespace

// --- browser preview ---------------------------------------------------------------------------

TEST_F(External, TheBrowserGetsTheTestCopyAsOneFileUrlAndTheDocumentStaysAsItWas) {
    // With no body the script only records its arguments and exits.
    const std::string browser = Script("browser");
    form->SetupManager()->SetProgPath(browser);
    TMDIChild* doc = SavedDocument("<P>saved</P>\r\n");
    const std::string name = doc->FileName();
    // An unsaved edit: the test copy must hold it while the document keeps its name and its
    // modified flag.
    doc->InsertPlain("<B>new</B>");
    ASSERT_TRUE(doc->Modified());
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item("TestHTMLDocument1")->isEnabled());
    form->Item("TestHTMLDocument1")->trigger();

    // The copy is written beside the document under the fixed name "~test.htm".
    const std::string copy = ExtractFilePath(name) + "~test.htm";
    EXPECT_EQ(Recorded(browser), FileURL(copy) + "\n");  // one argument, blanks and quotes encoded
    // The copy is the editor's current text with CRLF line ends, not the file on disk.
    EXPECT_EQ(ReadFileBytes(copy), DocumentBytes(doc->Editor->Store(), "\r\n"));
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(doc->FileName(), name);
    // Listing the copy in TempFiles is what gets it deleted when the form goes.
    EXPECT_GE(form->TempFiles->IndexOf(copy), 0);
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
}

// The browser road is recorded by pointing SystemBrowser at a script.
TEST_F(External, AnUntitledDocumentIsTestedFromTheWorkingDirectoryAndKeepsItsModifiedFlag) {
    form->SystemBrowser = Script("desktop");
    TMDIChild* doc = NewDocument("<P>draft</P>");
    // The flag is cleared first, so a flag found set afterwards could only come from writing the
    // copy.
    doc->SetModified(false);
    form->UpdateMenuItems();
    TSpeedItem* button = form->Button("IETestButton");
    ASSERT_TRUE(button->Enabled());
    button->ButtonClick();  // the browser button needs no browser setting
    // An untitled document has no folder, so its copy goes into the working directory.
    EXPECT_EQ(Recorded(form->SystemBrowser), FileURL(work.File("~test.htm")) + "\n");
    EXPECT_EQ(work.Read("~test.htm"), "<P>draft</P>\r\n");
    EXPECT_FALSE(doc->Modified());
    EXPECT_EQ(doc->FileName(), "Untitled");
    // testing twice lists the copy twice; both deletions at exit are harmless
    DeleteFile(form->SystemBrowser + ".args");
    form->Button("NSTestButton")->ButtonClick();
    Recorded(form->SystemBrowser);
    // The same path listed twice: TempFiles keeps duplicates.
    EXPECT_EQ(form->TempFiles->Count(), 2);
    // Destroying the form deletes the listed copies; the second deletion of the same path finds
    // nothing and must not fail.
    form.reset();
    EXPECT_FALSE(FileExists(work.File("~test.htm")));
}

TEST_F(External, TheBrowserSettingChoosesTheRoad) {
    form->SystemBrowser = Script("desktop");
    NewDocument("x");
    // nothing configured: the user is told where to set it, nothing runs
    form->SetupManager()->SetProgPath("");
    // With an empty setting the user gets a message, and no copy is written or listed.
    form->TestHTMLDocument1Click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "MessageDlg: Test program not configured.  Choose Options|Preferences|Directories..."}));
    EXPECT_EQ(form->TempFiles->Count(), 0);
    // a setting that names one of the old browsers, in any letter case: the desktop's browser
    script.Shown.clear();
    // Mixed letter case shows the match ignores case; the copy goes to SystemBrowser, not to the
    // path named.
    form->SetupManager()->SetProgPath("C:/Program Files/Internet Explorer/iExplore.EXE");
    form->TestHTMLDocument1Click();
    EXPECT_EQ(Recorded(form->SystemBrowser), FileURL(work.File("~test.htm")) + "\n");
    // a web address stays as it is, shell characters and all, as one argument
    const std::string browser = Script("browser");
    form->SetupManager()->SetProgPath(browser);
    // The blank, "&", "$(id)" and ";" would be read as shell syntax if the address went through a
    // shell. Recording them unchanged as one line shows the program got them as a single argument.
    form->OpenInBrowser("http://example.invalid/a b?x=1&y=$(id);z");
    EXPECT_EQ(Recorded(browser), "http://example.invalid/a b?x=1&y=$(id);z\n");
    EXPECT_TRUE(form->Provides(TMainService::BrowserPreview));
    // a browser that cannot start is reported
    form->SetupManager()->SetProgPath(bin.File("no-browser"));
    form->OpenInBrowser("http://example.invalid/");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: Error running " + bin.File("no-browser")}));
}

// --- syntax check ------------------------------------------------------------------------------

TEST_F(External, EachMissingValidatorSettingStopsTheCheckWithItsMessage) {
    SetValidator(kValidator);
    TMDIChild* doc = SavedDocument(kTwoErrors);
    const std::string folder = ExtractFilePath(doc->FileName());
    TRegIniFile& ini = form->SetupManager()->IniFile();
    const std::string gone = bin.File("gone");
    // The rows are applied one after another and the ini writes stay, so every earlier row is
    // still broken when a later one runs. Each message then shows the order of the checks: Use SP
    // first, then the catalog directory, the NSGMLS path and the catalog file.
    struct Row { const char* value; std::string setting; std::string message; };
    // each row breaks one more setting, from the last checked to the first
    const Row rows[] = {
        {"SGML Catalog", gone, "SGML Catalog File not found: " + gone},
        {"NSGMLS Path", gone, "NSGMLS.EXE not found: " + gone},
        {"SP Catalog Directory", gone, "SP Catalog directory not found: " + gone},
        {"Use SP", "0", "Velmora Pro is not configured for syntax checking with SP."},
    };
    for (const Row& r : rows) {
        ini.WriteString("SP Settings", r.value, r.setting);
        script.Shown.clear();
        form->Item("SyntaxCheck1")->trigger();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: " + r.message})) << r.value;
        EXPECT_EQ(form->SyntaxCheckWindow(), nullptr) << r.value;
        // No check file "~sc.htm" is written while any setting fails.
        EXPECT_FALSE(FileExists(folder + "~sc.htm")) << r.value;
    }
}

TEST_F(External, TheValidatorFindsBothErrorsAndADoubleClickGoesToTheLine) {
    SetValidator(kValidator);
    // The message tells how to install the real validator and catalog.
    ASSERT_TRUE(FileExists(kValidator) && FileExists(kCatalog)) << "scripts/install-deps installs opensp and w3c-sgml-lib";
    TMDIChild* doc = NewDocument(kTwoErrors);
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item("SyntaxCheck1")->isEnabled());
    form->Item("SyntaxCheck1")->trigger();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
    // The first line names the catalog in use. Each error line is line:column:type: text, with the
    // validator's and the check file's names cut off.
    EXPECT_EQ(CheckLines(), (std::vector<std::string>{"Using SGML catalog: " + std::string(kCatalog),
                                                      "4:7:E: element \"FOO\" undefined",
                                                      "5:19:E: required attribute \"ALT\" not specified"}));
    EXPECT_TRUE(FileExists(work.File("~sc.htm")));  // an untitled document is checked in the working directory
    EXPECT_TRUE(doc->Modified());

    auto* list = form->SyntaxCheckWindow()->widget()->findChild<QListWidget*>(QStringLiteral("ListBox1"));
    emit list->itemDoubleClicked(list->item(2));
    int32_t col = 0;
    // The caret lands at column 20 for the reported column 19: the column is shifted by one on its
    // way to the editor.
    EXPECT_EQ(doc->Editor->GetCaretPosition(col), 5);
    EXPECT_EQ(col, 20);
    EXPECT_EQ(doc->Editor->MarkedLine, 5);

    // a second check replaces the window; after a fix the page is clean
    doc->Editor->SelectAll(false);
    doc->InsertPlain(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY><P>ok</BODY></HTML>");
    form->Item("SyntaxCheck1")->trigger();
    EXPECT_EQ(CheckLines(),
              (std::vector<std::string>{"Using SGML catalog: " + std::string(kCatalog), "No errors found."}));
    // Counts windows named SyntaxCheckWin: a second check must replace the first window, leaving
    // exactly one.
    int windows = 0;
    for (QMdiSubWindow* w : form->MDIClient()->subWindowList()) windows += w->widget()->objectName() == "SyntaxCheckWin";
    EXPECT_EQ(windows, 1);
}

TEST_F(External, ABrokenCatalogIsReportedNotPassed) {
    // The catalog names files that do not exist, so the validator itself fails to load the
    // declaration.
    bin.Write("broken.cat", "PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"/nonexistent/strict.dtd\"\n"
                            "SGMLDECL \"/nonexistent/sgml.dcl\"\n");
    SetValidator(kValidator, bin.File("broken.cat"));
    NewDocument("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<TITLE>t</TITLE><P>x\r\n");
    form->SyntaxCheck1Click();
    const std::vector<std::string> lines = CheckLines();
    ASSERT_GE(lines.size(), 2u);
    // lines[1] is the first line after the catalog line.
    EXPECT_NE(lines[1].find("cannot open \"/nonexistent/sgml.dcl\""), std::string::npos) << lines[1];
    for (const std::string& l : lines) EXPECT_NE(l, "No errors found.");
}

// The fake validators are called as "<script> -s -f <report> ... <check file>": $3 is the report
// file, $8 the check file and $0 the script's own path.
TEST_F(External, ReportLinesAreTakenAfterTheCheckFilesNameOrListedWholeWhenNothingElseIs) {
    // fake validators: each writes its report to the file after -f and ends with a status; the
    // check file is the last argument
    struct Row { const char* name; std::string write; int status; std::vector<std::string> lines; };
    const Row rows[] = {
        {"lines of another file are left out, the validator's own kept",
         "printf 'onsgmls:/dtd/loose.dtd:3:1:W: other file\\n%s:%s:2:4:E: mine\\n"
         "/usr/bin/onsgmls:E: own message\\n' \"$0\" \"$8\" > \"$3\"",
         1, {"2:4:E: mine", "/usr/bin/onsgmls:E: own message"}},
        {"the validator's name may be anything: the check file's name is looked for",
         "printf 'a:b:c:%s:7:0:E: x\\n' \"$8\" > \"$3\"", 1, {"7:0:E: x"}},
        {"nothing matched: the whole report", "printf 'v:/dtd/loose.dtd:1:1:E: bad\\n' > \"$3\"", 1,
         {"v:/dtd/loose.dtd:1:1:E: bad"}},
        {"a failure without a report", ": > \"$3\"", 2, {"The validator ended with status 2: "}},
        {"a clean page", ": > \"$3\"", 0, {"No errors found."}},
    };
    NewDocument("x");
    for (const Row& r : rows) {
        // Each row rewrites the same script with a new body and exit status, then points the
        // settings at it again.
        SetValidator(Script("fake", r.write + "\nexit " + IntToStr(r.status) + "\n"));
        script.Shown.clear();
        form->SyntaxCheck1Click();
        std::vector<std::string> lines = CheckLines();
        ASSERT_FALSE(lines.empty()) << r.name;
        // Drops the leading catalog line, which every row shares.
        lines.erase(lines.begin());
        ASSERT_EQ(lines.size(), r.lines.size()) << r.name << ": " << ::testing::PrintToString(lines);
        // rfind(x, 0) == 0 is a prefix test, so "The validator ended with status 2: " matches
        // whatever follows it.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(r.lines[i], 0), 0u) << r.name << ": " << lines[i];
        EXPECT_TRUE(script.Shown.empty()) << r.name;
    }
}

TEST_F(External, AHungValidatorIsCancelledFromTheRealProgressDialogOrStoppedAtTheTimeOut) {
    // exec replaces the shell with sleep, so stopping the process stops the sleep itself.
    const std::string hung = Script("hung", "exec sleep 60\n");
    SetValidator(hung);
    NewDocument("x");
    bool cancelled = false;
    // The handler gets the modal dialog the check opens, checks that it is the syntax check
    // progress dialog, and presses its Cancel button.
    WhenModal([&](QWidget* dialog) {
        auto* progress = qobject_cast<QProgressDialog*>(dialog);
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->objectName(), QStringLiteral("SyntaxCheckProgress"));
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("Syntax Check"));
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        cancelled = true;
    });
    form->SyntaxCheck1Click();
    EXPECT_TRUE(cancelled);
    // After a cancel there is no result window and no message.
    EXPECT_EQ(form->SyntaxCheckWindow(), nullptr);
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());

    // With a short timeout the check gives up without a click and reports it.
    form->ValidatorTimeout = std::chrono::milliseconds(300);
    form->SyntaxCheck1Click();
    ASSERT_EQ(script.Shown.size(), 1u);
    // The time is given in whole seconds: a 300 ms timeout reads "1 seconds".
    EXPECT_EQ(script.Shown[0].Text.rfind("The validator did not finish within 1 seconds and was stopped: ", 0), 0u)
        << script.Shown[0].Text;
    EXPECT_EQ(form->SyntaxCheckWindow(), nullptr);
}

TEST_F(External, AValidatorThatCannotStartIsReportedAndTheWindowOpensEmpty) {
    // a file that exists but cannot be run
    bin.Write("not-a-program", "text");
    SetValidator(bin.File("not-a-program"));
    NewDocument("x");
    form->SyntaxCheck1Click();
    ASSERT_EQ(script.Shown.size(), 1u);
    // The message holds the full command line, starting with the program and "-s -f".
    EXPECT_EQ(script.Shown[0].Text.rfind("Error running NSGLMS: " + bin.File("not-a-program") + " -s -f ", 0), 0u)
        << script.Shown[0].Text;
    // The window still opens, with an empty list.
    EXPECT_NE(form->SyntaxCheckWindow(), nullptr);
    EXPECT_TRUE(CheckLines().empty());
}

// --- RTF import --------------------------------------------------------------------------------

TEST_F(External, ThreeRtfFilesWithABadOneInTheMiddleGiveTwoDocumentsAndOneError) {
    bin.Write("one.rtf", "{\\rtf1 first \\b bold\\b0\\par}");
    // The braces are never closed, so this file fails to parse.
    bin.Write("two.rtf", "{\\rtf1 cut off {\\b");
    bin.Write("three.rtf", "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}\\f1\\fs32 third\\par}");
    std::vector<std::string> asked;
    // The hook stands in for the dialog. noSize true drops font sizes, so the \fs32 in three.rtf
    // gives no SIZE attribute.
    AuthoringTools().AskRTFImport = [&](QWidget*, std::vector<std::string>& files, bool& noFace, bool& noColor,
                                        bool& noSize) {
        files = {bin.File("one.rtf"), bin.File("two.rtf"), bin.File("three.rtf")};
        noFace = false;
        noColor = false;
        noSize = true;
        return true;
    };
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item("OpenRTFFile1")->isEnabled());
    form->Item("OpenRTFFile1")->trigger();
    // The bad file produces one information message and no document, while the files on either
    // side of it are still imported.
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "RTF parse error: 3");
    EXPECT_EQ(script.Shown[0].Type, mtInformation);
    const std::vector<TMDIChild*> docs = form->DocumentWindows();
    ASSERT_EQ(docs.size(), 2u);
    // The title comes from the file name without its extension.
    EXPECT_NE(Text(docs[0]).find("<TITLE>one</TITLE>"), std::string::npos);
    EXPECT_NE(Text(docs[0]).find("<P>first <B>bold</B></P>"), std::string::npos);
    EXPECT_NE(Text(docs[1]).find("<P><FONT FACE=\"Arial\">third</FONT></P>"), std::string::npos);  // no SIZE
    for (TMDIChild* d : docs) {
        EXPECT_EQ(d->FileName(), "Untitled");
        EXPECT_TRUE(d->Modified());
    }
    // The status line is empty again after the import.
    EXPECT_EQ(form->StatusLine()->SimpleText(), "");
}

// --- the Tools menu ----------------------------------------------------------------------------

TEST_F(External, ToolsRunWithTheirCommandLineWordsAndTheDocumentAsOneMoreArgument) {
    // no tools: the menu ends with its separator
    EXPECT_EQ(form->Menu("ToolsMenu")->actions().back()->objectName(), QStringLiteral("ToolsSeparator"));

    const std::string tool = Script("tool");
    TTempDir run;
    // The program field is a command line: single quotes keep the path's blanks and quotes
    // together, and "two words" stays a single word. The tool runs in the folder run.
    AddTool(0, "'" + tool + "' --flag \"two words\"", "%f", run.Path());
    // "%f" without a document: the bare command line
    RunLastTool();
    EXPECT_EQ(Recorded(tool), "--flag\ntwo words\n");
    // The recorded working directory is the WorkDir setting, without its trailing delimiter.
    EXPECT_EQ(Trim(ReadFileBytes(tool + ".args.pwd")), ExcludeTrailingPathDelimiter(run.Path()));
    // with a document: its file name, blanks and quotes and all, as one argument
    TMDIChild* doc = SavedDocument("x", "a b.htm");
    DeleteFile(tool + ".args");
    RunLastTool();
    // The file name, blank included, arrives as one more argument.
    EXPECT_EQ(Recorded(tool), "--flag\ntwo words\n" + doc->FileName() + "\n");
    // "%u": its URL
    AddTool(0, "'" + tool + "'", "%u");
    DeleteFile(tool + ".args");
    RunLastTool();
    // "%u" passes the file URL, encoded as FileURL encodes it.
    EXPECT_EQ(Recorded(tool), FileURL(doc->FileName()) + "\n");
    // an untitled document names no file
    NewDocument("y");
    DeleteFile(tool + ".args");
    RunLastTool();
    // An untitled document adds no argument at all, so the record is empty, not a blank line.
    EXPECT_EQ(Recorded(tool), "");
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());

    // An unclosed quote is reported as an error and nothing runs.
    AddTool(0, "'" + tool + " --open", "%f");
    RunLastTool();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: Error running '" + tool + " --open: a quote is not closed"}));
}

// --- multi-file replace and table import -------------------------------------------------------

TEST_F(External, MultiFileReplaceReplacesInEachFileAndListsTheCounts) {
    // "cat CAT" gives two matches only when case is ignored; b.htm has none.
    bin.Write("a.htm", "cat CAT\r\nno\r\n");
    bin.Write("b.htm", "dog\r\n");
    std::vector<std::string> results;
    AuthoringTools().AskMultiFileReplace = [&](QWidget*, TMultiFileReplace& r) {
        r.Files = {bin.File("a.htm"), bin.File("b.htm")};
        r.Find = "cat";
        r.Replace = "bird";
        r.MatchCase = false;
        return true;
    };
    AuthoringTools().ShowMultiFileResults = [&](QWidget*, const std::vector<std::string>& lines,
                                                const std::function<void(const std::string&)>& open) {
        // The hook keeps the lines and calls open, to check that it brings a.htm up in the editor.
        results = lines;
        open(bin.File("a.htm"));
    };
    form->UpdateMenuItems();
    form->Item("FileSearch1")->trigger();
    EXPECT_EQ(results, (std::vector<std::string>{"2 replacements: " + bin.File("a.htm"),
                                                 "0 replacements: " + bin.File("b.htm")}));
    // Both matches are replaced, the CRLF ends are kept, and a file with no match is left as it
    // was.
    EXPECT_EQ(bin.Read("a.htm"), "bird bird\r\nno\r\n");
    EXPECT_EQ(bin.Read("b.htm"), "dog\r\n");
    ASSERT_NE(form->ActiveDocumentWindow(), nullptr);
    EXPECT_EQ(form->ActiveDocumentWindow()->FileName(), bin.File("a.htm"));

    // nothing to find: no results
    results.clear();
    // This hook fills only Files, so Find keeps its default, and no results list is shown.
    AuthoringTools().AskMultiFileReplace = [&](QWidget*, TMultiFileReplace& r) {
        r.Files = {bin.File("a.htm")};
        return true;
    };
    form->MFFR1Click();
    EXPECT_TRUE(results.empty());
}

TEST_F(External, ATableIsImportedThroughAPrivateFileAndInsertedAtTheCaret) {
    TTableImport seen;
    std::string written;
    AuthoringTools().AskTableImport = [&](QWidget*, TTableImport& r) {
        r.FileName = bin.File("data.csv");
        r.Csv = false;
        r.Header = false;
        r.TableTag = "<TABLE BORDER=1>";
        r.HeaderTag = "<TH>";
        r.DataTag = "<TD>";
        return true;
    };
    // The hook records the request and the output path, then writes a fixed table where the real
    // converter would write.
    AuthoringTools().ConvertTable = [&](const TTableImport& r, const std::string& out) {
        seen = r;
        written = out;
        WriteFileAtomic(out, "<TABLE BORDER=1>\r\n<TR><TD>1</TD></TR>\r\n</TABLE>\r\n");
    };
    form->UpdateMenuItems();
    EXPECT_FALSE(form->Item("ImportTable1")->isEnabled());  // no document
    // A file named table.$$$ in the working directory must survive, because the import writes into
    // a private folder instead.
    work.Write("table.$$$", "the user's own file");
    TMDIChild* doc = NewDocument("<BODY>");
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Item("ImportTable1")->isEnabled());
    form->Item("ImportTable1")->trigger();
    EXPECT_EQ(seen.FileName, bin.File("data.csv"));
    EXPECT_FALSE(seen.Csv);
    // With Header false the request's HeaderTag is cleared before conversion, even though the
    // dialog set "<TH>".
    EXPECT_EQ(seen.HeaderTag, "");  // no header row: no header tag
    EXPECT_EQ(seen.DataTag, "<TD>");
    EXPECT_NE(Text(doc).find("<TR><TD>1</TD></TR>"), std::string::npos);
    // The output path is not in the working directory.
    EXPECT_NE(ExtractFilePath(written), work.Path());
    EXPECT_FALSE(FileExists(written));  // the private folder is gone
    EXPECT_EQ(work.Read("table.$$$"), "the user's own file");

    // a converter failure is reported and changes nothing
    const std::string before = Text(doc);
    // The converter throws; its message is shown, and the document text stays exactly as before.
    AuthoringTools().ConvertTable = [](const TTableImport&, const std::string&) { throw EFOpenError("Cannot open file x"); };
    form->ImportTable1Click();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: Cannot open file x"}));
    EXPECT_EQ(Text(doc), before);
}
