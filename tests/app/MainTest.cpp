/*
 * Exercises the main window end to end on top of the shared fixture. Each test writes settings
 * into the store through Ini() and then calls Start() to build the window. It then checks widgets,
 * menu actions and the dialogs recorded in script.Shown, which stand in for boxes that are never
 * really shown. Destroying the window with form.reset() runs its shutdown, so tests that check
 * what is written back read the store only after that reset. Tests that need real dialogs create a
 * TRealDialogs and register a WhenModal handler that drives the next modal window. Commands are
 * reached by object name through Item, Menu and Button.
 */
#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTest>

#include "AppFixture.h"
#include "app/AuthoringTools.h"
#include "app/StatusLine.h"
#include "app/TipOfDay.h"
#include "app/Childwin.h"
#include "app/NetServices.h"
#include "app/ToolRegistry.h"
#include "ServerProcess.h"
#include "engine/EntTab.h"
#include "engine/VeBase.h"
#include "engine/SetupMgr.h"
#include "engine/elemtab.h"
#include "widgets/MRUList.h"
#include "widgets/SpeedBar.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Messages.h"
#include "platform/Registry.h"

#include <sys/stat.h>

namespace {

using MainForm = AppFixture;

// Collects each action's object name in menu order. A test can then find a named entry, such as
// the tools separator, by position and use the same offset in the action list.
std::vector<std::string> ActionNames(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) out.push_back(a->objectName().toStdString());
    return out;
}

}  // namespace

// With nothing in the store, start-up must show no message and keep only the standard bar visible.
// It must also keep the document panel shown with the tabs hidden, and place the window at the
// bounds the setup manager reports.
TEST_F(MainForm, AnEmptyConfigGivesTheDefaultsWithOnlyTheStandardBar) {
    TMainForm& f = Start();
    // Printing Shown() into the failure output names any unexpected dialog when this expectation
    // fails.
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(f.objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Velmora Pro 3.0"));
    EXPECT_EQ(ApplicationTitle(), "Velmora Pro 3.0");
    EXPECT_EQ(f.DocumentCounter, 0);
    EXPECT_EQ(f.LastButton, nullptr);
    EXPECT_FALSE(f.StandardKitBar()->isHidden());
    EXPECT_TRUE(f.FormatKitBar()->isHidden());
    EXPECT_EQ(f.CustomButtonBar, nullptr);
    // The View toggles mirror the bars: checked for the visible standard bar, unchecked for the
    // hidden formatting and custom bars.
    EXPECT_TRUE(f.Item("StandardSpeedBar")->isChecked());
    EXPECT_FALSE(f.Item("CommonSpeedBar")->isChecked());
    EXPECT_FALSE(f.Item("CustomSpeedBar")->isChecked());
    EXPECT_TRUE(f.Item("DocumentManager1")->isChecked());
    EXPECT_FALSE(f.docpanel()->isHidden());
    EXPECT_FALSE(f.Item("TabbedWindows1")->isChecked());
    EXPECT_TRUE(f.TabSet1()->isHidden());
    // HTMLTidy1 exists as an action but is not visible at start-up.
    EXPECT_FALSE(f.Item("HTMLTidy1")->isVisible());
    EXPECT_EQ(f.FileListMask, "*.htm;*.html");
    EXPECT_EQ(Setup::FileDialogFilter, Setup::kDefaultFileDialogFilter);
    EXPECT_EQ(Setup::ImageDlgFilter, Setup::kDefaultImageDlgFilter);
    EXPECT_FALSE(Setup::UseActualCharacters);
    EXPECT_FALSE(f.isMaximized());
    TSetupManager* s = f.SetupManager();
    // Bounds are compared with the setup manager's values rather than fixed numbers, so this holds
    // whatever defaults it reports.
    EXPECT_EQ(f.pos(), QPoint(s->WindowLeft(), s->WindowTop()));
    EXPECT_EQ(f.size(), QSize(s->WindowWidth(), s->WindowHeight()));
    EXPECT_EQ(f.TempFiles->Count(), 0);
    ASSERT_NE(f.MainController, nullptr);
    EXPECT_EQ(f.MainController->objectName(), QStringLiteral("MainController"));
}

// Each Settings key written here must override its default at start-up: both bars swap, the
// document panel hides, tabs show, and the filter and flags reach the Setup globals.
TEST_F(MainForm, SettingsOfTheStartUpAreTakenFromTheSettingsSection) {
    {
        // The inner block destroys the ini object before Start(), so the window reads the store
        // only after the writer is gone.
        TRegIniFile ini = Ini();
        ini.WriteBool("Settings", "DisplayStandardToolBar", false);
        ini.WriteBool("Settings", "DisplayFormatToolBar", true);
        ini.WriteBool("Settings", "ShowDocManager", false);
        ini.WriteBool("Settings", "TabbedWindows", true);
        ini.WriteBool("Settings", "UseActualCharacters", true);
        ini.WriteBool("Settings", "NewlineAfterTitle", true);
        ini.WriteString("Settings", "FileDialogFilter", "Pages|*.htm");
    }
    TMainForm& f = Start();
    EXPECT_TRUE(f.StandardKitBar()->isHidden());
    EXPECT_FALSE(f.FormatKitBar()->isHidden());
    EXPECT_FALSE(f.Item("StandardSpeedBar")->isChecked());
    // CommonSpeedBar is the toggle tied to the formatting bar, so it is checked when
    // DisplayFormatToolBar is true.
    EXPECT_TRUE(f.Item("CommonSpeedBar")->isChecked());
    EXPECT_TRUE(f.docpanel()->isHidden());
    EXPECT_FALSE(f.TabSet1()->isHidden());
    EXPECT_TRUE(Setup::UseActualCharacters);
    EXPECT_TRUE(Setup::NewlineAfterTitle);
    EXPECT_EQ(Setup::FileDialogFilter, "Pages|*.htm");
}

// Position keys are applied at start-up and written back at shutdown. After a move to (12,14) and
// a resize to 640x480, destroying the window stores Left 12, Top 14, Width 640 and Height 480, and
// Maximize 0 because the window was never maximised.
TEST_F(MainForm, BoundsRoundTripThroughTheSettings) {
    {
        TRegIniFile ini = Ini();
        ini.WriteInteger("Position", "Top", 40);
        ini.WriteInteger("Position", "Left", 30);
        ini.WriteInteger("Position", "Width", 700);
        ini.WriteInteger("Position", "Height", 500);
    }
    TMainForm& f = Start();
    EXPECT_EQ(f.pos(), QPoint(30, 40));
    EXPECT_EQ(f.size(), QSize(700, 500));
    f.move(12, 14);
    f.resize(640, 480);
    // Destroying the window is what saves its bounds; reading the store before this would still
    // show 30/40/700/500.
    form.reset();
    TRegIniFile ini = Ini();
    // The values are read as strings to check the exact stored text, for example "14".
    EXPECT_EQ(ini.ReadString("Position", "Top", ""), "14");
    EXPECT_EQ(ini.ReadString("Position", "Left", ""), "12");
    EXPECT_EQ(ini.ReadString("Position", "Width", ""), "640");
    EXPECT_EQ(ini.ReadString("Position", "Height", ""), "480");
    EXPECT_EQ(ini.ReadString("Settings", "Maximize", ""), "0");
}

// With Maximize set, the saved 333x222 is not used. On exit Maximize stays 1, and Width and Height
// take the maximised size rather than the old saved values.
TEST_F(MainForm, MaximizeIgnoresTheSavedBoundsAndIsWrittenBackOnExit) {
    {
        TRegIniFile ini = Ini();
        ini.WriteBool("Settings", "Maximize", true);
        ini.WriteInteger("Position", "Width", 333);
        ini.WriteInteger("Position", "Height", 222);
    }
    TMainForm& f = Start();
    EXPECT_TRUE(f.isMaximized());
    f.show();
    // The window must be shown and its events processed before size() reports the maximised
    // geometry.
    ProcessMessages();
    const QSize maximised = f.size();
    EXPECT_NE(maximised, QSize(333, 222));
    form.reset();
    TRegIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Settings", "Maximize", ""), "1");
    EXPECT_EQ(ini.ReadInteger("Position", "Width", 0), maximised.width());
    EXPECT_EQ(ini.ReadInteger("Position", "Height", 0), maximised.height());
}

// Tag tables that exist only in the program folder must produce no message at start-up.
TEST_F(MainForm, TagTablesInTheProgramFolderOnlyStartSilently) {
    // no "Config Dir": the configuration folder is the program's, which lacks them
    Start();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
}

// Empty attribute and element tables placed only in the configuration folder, with the program
// folder's copies deleted, must also start silently. An empty table still counts as found.
TEST_F(MainForm, TagTablesInTheConfigurationFolderOnlyStartSilently) {
    TTempDir config;
    config.Write("attributes.txt", "");
    config.Write("elements.txt", "");
    DeleteFile(program.File("attributes.txt"));
    DeleteFile(program.File("elements.txt"));
    Ini().WriteString("Settings", "Config Dir", config.Path());
    Start();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
}

// Deleting only attributes.txt must give exactly one ShowMessage, carrying the table's full path
// in the program folder.
TEST_F(MainForm, AMissingTagTableIsReportedOnceWithItsFullPath) {
    DeleteFile(program.File("attributes.txt"));
    Start();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ShowMessage: File not found: " + program.File("attributes.txt")}));
}

// Every path setting points under a folder that does not exist, and the program's js folder is
// removed. Start-up must warn about each one in a fixed order: dictionary, custom dictionary
// folder, image editor, working dir, config dir, JavaScript dir. It then reports the working
// directory once more.
TEST_F(MainForm, MissingCompanionFilesAreWarnedInOrder) {
    TTempDir gone;
    // missing ends in a slash, so the custom dictionary message, which names the folder of
    // custom.vtc, shows missing itself.
    const std::string missing = gone.Path() + "nothing/";
    {
        TRegIniFile ini = Ini();
        ini.WriteString("Settings", "Dictionary", missing + "american.vtd");
        ini.WriteString("Settings", "UserDictionary", missing + "custom.vtc");
        ini.WriteString("Settings", "ImageViewer", missing + "paint");
        ini.WriteString("Settings", "WorkDir", missing + "work");
        ini.WriteString("Settings", "Config Dir", missing + "config");
    }
    QDir(PathToQ(program.Path() + "js")).removeRecursively();
    Start();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "MessageDlg: Main dictionary file " + missing + "american.vtd could not be found.",
                           "MessageDlg: Custom dictionary directory " + missing + " could not be found.",
                           "MessageDlg: Image Editor: " + missing + "paint could not be found.",
                           "MessageDlg: Working directory " + missing + "work could not be found.",
                           "MessageDlg: Config directory " + missing + "config could not be found.",
                           "MessageDlg: JavaScript directory " + program.Path() + "js/ could not be found.",
                           "MessageDlg: Working Directory does not exist: " + missing + "work",
                       }));
    // The first six messages are warnings; only the last, the working directory check, is an
    // error.
    EXPECT_EQ(script.Shown[0].Type, mtWarning);
    EXPECT_EQ(script.Shown[6].Type, mtError);
}

// The SP Settings paths are checked only when Use SP is true. The first start with four bad paths
// is silent; after Use SP is set, the same four paths are reported in order.
TEST_F(MainForm, ValidatorFilesAreCheckedOnlyWithUseSP) {
    TTempDir gone;
    const std::string m = gone.Path() + "sp/";
    {
        TRegIniFile ini = Ini();
        ini.WriteString("SP Settings", "SP Directory", m + "dir");
        ini.WriteString("SP Settings", "SP Catalog Directory", m + "catdir");
        ini.WriteString("SP Settings", "NSGMLS Path", m + "onsgmls");
        ini.WriteString("SP Settings", "SGML Catalog", m + "catalog");
    }
    Start();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
    // The window is destroyed and the log cleared so the second Start() is judged on its own
    // messages.
    form.reset();
    script.Shown.clear();
    Ini().WriteBool("SP Settings", "Use SP", true);
    Start();
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "MessageDlg: SP directory " + m + "dir could not be found.",
                           "MessageDlg: SP Catalog directory " + m + "catdir could not be found.",
                           "MessageDlg: NSGMLS " + m + "onsgmls could not be found.",
                           "MessageDlg: SGML Catalog " + m + "catalog could not be found.",
                       }));
}

// An existing WorkDir becomes both the setup's working dir and the process's current directory,
// with no message shown.
TEST_F(MainForm, AnExistingWorkDirBecomesTheWorkingDirectory) {
    TTempDir work;
    Ini().WriteString("Settings", "WorkDir", work.Path());
    Start();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Setup::GetWorkingDir(), work.Path());
    // work.Path() ends with a delimiter, as the paths built by appending to it show, so the
    // current directory is compared in that form.
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), work.Path());
}

// The first show does the deferred start-up work, and nothing happens inside show() itself.
// Afterwards the splash is freed, the command-line files are opened in argument order, and the tip
// dialog comes last.
TEST_F(MainForm, FirstShowFreesTheSplashOpensTheArgumentsAndThenShowsTheTip) {
    TMainForm& f = Start();
    ASSERT_NE(f.SplashBox, nullptr);
    // One absolute name in the program folder and one bare name. Each open records a message that
    // contains the path it resolved to.
    f.CommandLineFiles = {program.File("a.htm"), "b.htm"};
    f.show();
    EXPECT_TRUE(script.Shown.empty());  // nothing before the window is on the screen
    // The work runs after show() returns, so the test waits up to five seconds for three recorded
    // dialogs.
    ASSERT_TRUE(WaitUntil([&] { return script.Shown.size() >= 3; }, std::chrono::seconds(5)));
    EXPECT_EQ(f.SplashBox, nullptr);
    // the documents in argument order, then the tip from its message
    EXPECT_NE(script.Shown[0].Text.find(program.File("a.htm")), std::string::npos);
    // The bare name b.htm is resolved against the current directory.
    EXPECT_NE(script.Shown[1].Text.find(IncludeTrailingPathDelimiter(GetCurrentDir()) + "b.htm"),
              std::string::npos);
    // Exactly three: two documents and the tip, with nothing else shown at first show.
    ASSERT_EQ(script.Shown.size(), 3u);
    EXPECT_EQ(script.Shown[2].Kind, "ShowModal");
    EXPECT_EQ(script.Shown[2].Text, "TipOfTheDayDlg");
    EXPECT_EQ(script.Shown[2].Caption, "Today's Tip");
}

// With ShowTipsAtStartup false, showing the window shows no tip. Once the setting is true, a
// WM_SHOWTIP message shows it, so the handler checks the setting each time it runs.
TEST_F(MainForm, TheTipIsShownOnlyWhenShowTipsAtStartupIsSet) {
    Ini().WriteBool("Settings", "ShowTipsAtStartup", false);
    TMainForm& f = Start();
    f.show();
    ProcessMessages();
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
    f.SetupManager()->SetShowTipsAtStartup(true);
    // Send is expected to act at once, since the recorded dialog is checked on the next line.
    f.Messages()->Send(WM_SHOWTIP);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "TipOfTheDayDlg");
}

// Files listed in TempFiles are deleted when the window is destroyed; a duplicate entry and a
// never-written file are included. MainServices must also be cleared, so nothing reaches the freed
// window through it.
TEST_F(MainForm, ShutdownDeletesTheTemporaryFilesAndWritesNothingAfterTheStoreIsFreed) {
    TTempDir docs;
    docs.Write("~test.htm", "x");
    docs.Write("~sc.htm", "y");
    TMainForm& f = Start();
    f.TempFiles->Add(docs.File("~test.htm"));
    f.TempFiles->Add(docs.File("~sc.htm"));
    f.TempFiles->Add(docs.File("~test.htm"));  // listed twice: the second deletion is harmless
    f.TempFiles->Add(docs.File("never-written.htm"));
    // While the window lives, MainServices points at it.
    EXPECT_EQ(MainServices(), &f);
    form.reset();
    EXPECT_FALSE(FileExists(docs.File("~test.htm")));
    EXPECT_FALSE(FileExists(docs.File("~sc.htm")));
    EXPECT_EQ(MainServices(), nullptr);
}

// Stubborn ignores its close event until allow is set. The main window's close must return false
// and stay visible while that MDI child refuses, then succeed once it accepts.
TEST_F(MainForm, ClosingIsRefusedWhileAChildRefusesToClose) {
    struct Stubborn : QWidget {
        bool allow = false;
        void closeEvent(QCloseEvent* e) override { allow ? e->accept() : e->ignore(); }
    };
    TMainForm& f = Start();
    f.show();
    auto* child = new Stubborn;
    f.MDIClient()->addSubWindow(child)->show();
    // close() returns false because the child's ignored event vetoes the whole close.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    child->allow = true;
    EXPECT_TRUE(f.close());
}

// Checks captions and shortcuts for a sample of menu items, then the exact order and visibility of
// every button on both speed bars.
TEST_F(MainForm, MenusCarryTheirItemsCaptionsAndShortcuts) {
    TMainForm& f = Start();
    struct Row { const char* name; const char* caption; const char* shortcut; };
    const Row rows[] = {
        {"TestHTMLDocument1", "Test HTML Document", "F9"}, {"UpdateViewer1", "Update Viewer", "F8"},
        {"Print1", "&Print...", ""},                       {"OpenRemote1", "FTP...", ""},
        {"FileSearch1", "Multi-File Search and Replace", ""}, {"Realtimepreview1", "&Preview window", ""},
        {"WindowCascadeItem", "Cascade", "Shift+F5"},      {"WindowTileItem", "Tile Vertically", "Shift+F4"},
        {"Maximize1", "Maximize", "Ctrl+F10"},             {"Restore1", "Restore", "Ctrl+F5"},
        {"Contents1", "Contents", "F1"},                   {"TopicSearch1", "Topic Search", "Ctrl+F1"},
        {"TipOftheDay1", "Tip Of the Day", ""},            {"HelpAboutItem", "About", ""},
        {"Font1", "Editor Font...", ""},                   {"CustomButtons1", "Custom Buttons...", ""},
        {"Heading61", "Heading 6", ""},                    {"NewButton1", "New Button", ""},
    };
    for (const Row& r : rows) {
        QAction* a = f.Item(QString::fromLatin1(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(r.caption)) << r.name;
        // An empty shortcut string builds an empty QKeySequence, so items listed with "" must
        // carry no shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut))) << r.name;
    }
    // A doubled ampersand shows a literal & in the caption instead of marking a mnemonic letter.
    EXPECT_EQ(f.Item("InsertCurrentDateTime1")->text(), QStringLiteral("Insert Current Date && Time"));
    struct Bar { const char* bar; const char* section; std::vector<const char*> buttons; };
    const Bar bars[] = {
        {"StandardKitBar", "Standard",
         {"SpeedItem1", "SpeedItem2", "SaveBtn", "CutButton", "CopyButton", "PasteButton", "UndoButton",
          "DocPropButton", "LinkButton", "ImageButton", "PrefsButton", "NSTestButton", "IETestButton", "TableButton",
          "FormButton", "PublishButton", "ImageMapButton", "SpellButton", "FrameButton", "UploadButton"}},
        {"FormatKitBar", "Formatting",
         {"BoldButton", "ItalicButton", "ParagraphButton", "HRButton", "LineBreakButton", "FontButton",
          "LeftJustifyButton", "CenterButton", "RightJustifyButton", "ULButton", "OLButton", "DLButton",
          "HeadingButton", "HTMLElementButton"}},
    };
    for (const Bar& b : bars) {
        TSpeedBar* bar = f.findChild<TSpeedBar*>(QString::fromLatin1(b.bar));
        ASSERT_NE(bar, nullptr) << b.bar;
        // Each bar has one section, so all buttons are looked up in section 0, in the listed
        // order.
        ASSERT_EQ(bar->SectionCount(), 1);
        EXPECT_EQ(bar->Sections(0)->Caption(), b.section);
        ASSERT_EQ(bar->ItemsCount(0), static_cast<int>(b.buttons.size())) << b.bar;
        for (size_t i = 0; i < b.buttons.size(); ++i) {
            EXPECT_EQ(bar->Items(0, static_cast<int>(i))->objectName().toStdString(), b.buttons[i]);
            EXPECT_TRUE(bar->Items(0, static_cast<int>(i))->Visible()) << b.buttons[i];
        }
    }
}

// With no document open and no tools linked in, the document, tool and window commands start
// disabled. The preferences button and the application-level items stay enabled.
TEST_F(MainForm, CommandsWithoutTheirToolStayDisabled) {
    TMainForm& f = Start();
    for (const char* name : {"FileSaveItem", "ImageTool1", "TestHTMLDocument1", "Tools2",
                             "FileSearch1", "PageBuilder1", "CustomButtons1", "CustomSpeedBar", "WindowCascadeItem",
                             "FileCloseItem", "OpenURL1", "Realtimepreview1"})
        EXPECT_FALSE(f.Item(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"SaveBtn", "DocPropButton", "BoldButton", "HTMLElementButton"})
        EXPECT_FALSE(f.Button(QString::fromLatin1(name))->Enabled()) << name;
    EXPECT_TRUE(f.Button(QStringLiteral("PrefsButton"))->Enabled());
    for (const char* name : {"FileExitItem", "TipOftheDay1", "HelpAboutItem", "Contents1", "DocumentManager1",
                             "TabbedWindows1", "StandardSpeedBar", "CommonSpeedBar", "FileOpenItem", "FileNewItem",
                             "Preferences1", "Font1"})
        EXPECT_TRUE(f.Item(QString::fromLatin1(name))->isEnabled()) << name;
    // The active editor and insert services need a document, while preview, opening documents and
    // help are provided by the window alone.
    for (TMainService s : {TMainService::ActiveEditor, TMainService::Insert})
        EXPECT_FALSE(f.Provides(s));
    EXPECT_TRUE(f.Provides(TMainService::BrowserPreview));
    EXPECT_TRUE(f.Provides(TMainService::OpenDocument));
    EXPECT_TRUE(f.Provides(TMainService::Help));
}

// ShowToolsDlg is replaced by a lambda that writes one tool into the Tools section and returns 1.
// Triggering Tools2 must call it exactly once and then rebuild the tools menu, so its last entry
// is that tool's title.
TEST_F(MainForm, AToolThatIsLinkedInEnablesItsCommand) {
    int shown = 0;
    AuthoringTools().ShowToolsDlg = [&](QWidget*) {
        ++shown;
        TRegIniFile ini = Ini();
        ini.WriteInteger("Tools", "Count", 1);
        ini.WriteString("Tools", "Title0", "Lint");
        return 1;
    };
    TMainForm& f = Start();
    ASSERT_TRUE(f.Item("Tools2")->isEnabled());
    f.Item("Tools2")->trigger();
    EXPECT_EQ(shown, 1);
    QMenu* tools = f.Menu("ToolsMenu");
    EXPECT_EQ(tools->actions().back()->text(), QStringLiteral("Lint"));
    // The global tools object is reset so the replaced dialog does not reach later tests.
    AuthoringTools() = TAuthoringTools{};
}

// The Tools section lists Count entries named Title0 to TitleN-1. They are appended after
// ToolsSeparator in index order, and each action's data holds its index, for example 1 for Image
// Editor.
TEST_F(MainForm, TheToolsMenuIsBuiltFromTheToolsSection) {
    {
        TRegIniFile ini = Ini();
        ini.WriteInteger("Tools", "Count", 2);
        ini.WriteString("Tools", "Title0", "Validator");
        ini.WriteString("Tools", "Title1", "Image Editor");
    }
    TMainForm& f = Start();
    std::vector<std::string> names = ActionNames(f.Menu("ToolsMenu"));
    auto sep = std::find(names.begin(), names.end(), "ToolsSeparator");
    ASSERT_NE(sep, names.end());
    QList<QAction*> items = f.Menu("ToolsMenu")->actions();
    const int at = static_cast<int>(sep - names.begin());
    // Exactly two actions follow the separator, so with the separator at index at, the list ends
    // at at+2.
    ASSERT_EQ(items.size(), at + 3);
    EXPECT_EQ(items[at + 1]->text(), QStringLiteral("Validator"));
    EXPECT_EQ(items[at + 2]->text(), QStringLiteral("Image Editor"));
    EXPECT_EQ(items[at + 2]->data().toInt(), 1);
    // ClearToolsMenu removes the tool entries and leaves the separator as the last action.
    f.ClearToolsMenu();
    EXPECT_EQ(f.Menu("ToolsMenu")->actions().back()->objectName(), QStringLiteral("ToolsSeparator"));
}

// A tool whose Program0 does not exist must report exactly one message, starting with "Error
// running", the program path, a colon and a space.
TEST_F(MainForm, AToolThatCannotStartIsReported) {
    TTempDir gone;
    {
        TRegIniFile ini = Ini();
        ini.WriteInteger("Tools", "Count", 1);
        ini.WriteString("Tools", "Title0", "Broken");
        ini.WriteString("Tools", "Program0", gone.File("no-such-program"));
    }
    TMainForm& f = Start();
    f.Menu("ToolsMenu")->actions().back()->trigger();
    ASSERT_EQ(script.Shown.size(), 1u);
    // rfind from position 0 can only match at the start, so this checks a prefix and leaves the
    // rest of the text free.
    EXPECT_EQ(script.Shown[0].Text.rfind("Error running " + gone.File("no-such-program") + ": ", 0), 0u);
}

// Each toggle flips its panel or bar away from the default and writes the new state to Settings at
// once, before the window is destroyed.
TEST_F(MainForm, ViewTogglesShowThePanelsAndWriteTheSettings) {
    TMainForm& f = Start();
    f.Item("DocumentManager1")->trigger();
    EXPECT_TRUE(f.docpanel()->isHidden());
    f.Item("TabbedWindows1")->trigger();
    EXPECT_FALSE(f.TabSet1()->isHidden());
    f.Item("StandardSpeedBar")->trigger();
    EXPECT_TRUE(f.StandardKitBar()->isHidden());
    f.Item("CommonSpeedBar")->trigger();
    EXPECT_FALSE(f.FormatKitBar()->isHidden());
    TRegIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("Settings", "ShowDocManager", ""), "0");
    EXPECT_EQ(ini.ReadString("Settings", "TabbedWindows", ""), "1");
    EXPECT_EQ(ini.ReadString("Settings", "DisplayStandardToolBar", ""), "0");
    EXPECT_EQ(ini.ReadString("Settings", "DisplayFormatToolBar", ""), "1");
}

// WM_PROGRESS carries the percentage in its last argument and shows it in status panel 1, so 42
// appears as "42%".
TEST_F(MainForm, ProgressAndHintsGoToTheStatusLine) {
    TMainForm& f = Start();
    f.Messages()->Send(WM_PROGRESS, 0, 42);
    EXPECT_EQ(f.StatusLine()->PanelText(1), "42%");
    // The hint for an action goes to the status line's simple text; here it is the item's caption,
    // About.
    f.Item("HelpAboutItem")->showStatusText(&f);
    EXPECT_EQ(f.StatusLine()->SimpleText(), "About");
}

// With dialogs only recorded, the About and Tip commands each show one modal dialog, identified by
// its object name.
TEST_F(MainForm, AboutAndTipCommandsShowTheirDialogs) {
    TMainForm& f = Start();
    f.Item("HelpAboutItem")->trigger();
    f.Item("TipOftheDay1")->trigger();
    ASSERT_EQ(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[0].Text, "NewAboutBox");
    EXPECT_EQ(script.Shown[1].Text, "TipOfTheDayDlg");
}

// The start-up tip and the about box as real dialogs: the tip closes with OK after Next Tip
// (with the focus inside it while it is freed), the about box with a click.
TEST_F(MainForm, TheRealTipAndAboutBoxesCloseAsTheUserClosesThem) {
    // With real dialogs, the handler puts focus inside the tip text, clicks Next Tip, reads the
    // text, unchecks the box and presses OK. Unchecking must clear ShowTipsAtStartup.
    TMainForm& f = Start();
    TRealDialogs real;
    std::string tip;
    WhenModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TTipOfTheDayDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->TipText()->setFocus();
        dlg->NextButton()->click();
        tip = dlg->TipText()->toPlainText().toStdString();
        dlg->CheckBox1()->setChecked(false);
        dlg->OKButton()->click();
    });
    f.show();
    // The tip is shown after the window is on screen, so the test waits until the handler has read
    // a tip.
    ASSERT_TRUE(WaitUntil([&] { return !tip.empty(); }, std::chrono::seconds(10)));
    // After one press of Next, the text must equal TipString(2).
    EXPECT_EQ(tip, TipString(2));
    EXPECT_FALSE(f.SetupManager()->ShowTipsAtStartup());
    // A single click on the Version label must close the about box, leaving no modal widget once
    // events are processed.
    WhenModal([](QWidget* d) { QTest::mouseClick(d->findChild<QWidget*>(QStringLiteral("Version")), Qt::LeftButton); });
    f.Item("HelpAboutItem")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Element tables are read from the configuration folder first. ZZCONFIG is found and the program
// folder's ZZPROGRAM is not, so the program folder's file is not merged in.
TEST_F(MainForm, TheTagTablesAreLoadedFromTheConfigurationFolderFirst) {
    TTempDir config;
    // Lines are tab separated with CRLF endings, with the element name in the first field.
    config.Write("elements.txt", "ZZCONFIG\t\t\tfrom the configuration folder\r\n");
    config.Write("attributes.txt", "");
    program.Write("elements.txt", "ZZPROGRAM\t\t\tfrom the program folder\r\n");
    Ini().WriteString("Settings", "Config Dir", config.Path());
    Start();
    EXPECT_NE(FindElement("ZZCONFIG"), nullptr);
    EXPECT_EQ(FindElement("ZZPROGRAM"), nullptr);
}

// A QuickKeys entry keyed by a letter is loaded at start-up, so QuickKeyText('B') returns its
// text.
TEST_F(MainForm, QuickKeysAreLoadedAtStartUp) {
    Ini().WriteString("QuickKeys", "B", "<BLOCKQUOTE>");
    Start();
    EXPECT_EQ(QuickKeyText('B'), "<BLOCKQUOTE>");
}

// MRU Item_0 is loaded into the recent list and enables its menu. A file added at index 0 goes to
// the top; clicking it when the file does not exist reports "File not found". The list, with the
// newest entry first, is still written back at shutdown.
TEST_F(MainForm, TheRecentFilesListIsLoadedAndSavedInSectionMRU) {
    TTempDir docs;
    docs.Write("old.htm", "x");
    Ini().WriteString("MRU", "Item_0", docs.File("old.htm"));
    TMainForm& f = Start();
    ASSERT_EQ(f.MRUManager1->Strings().Count(), 1);
    EXPECT_TRUE(f.Menu("RecentFiles1")->isEnabled());
    // new.htm is never written, so the click below finds it missing.
    f.MRUManager1->Add(docs.File("new.htm"), 0);
    // a listed file that has gone is reported by its name
    f.MRUManager1->ItemClick(f.MRUManager1->MenuItems().front());
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "File not found: " + docs.File("new.htm"));
    form.reset();
    TRegIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("MRU", "Item_0", ""), docs.File("new.htm"));
    EXPECT_EQ(ini.ReadString("MRU", "Item_1", ""), docs.File("old.htm"));
}

// A store file holding a line that is not a setting must raise a warning at start-up. The damaged
// file is kept beside the store with a .damaged suffix.
TEST_F(MainForm, ADamagedSettingsFileIsReportedAndKeptAside) {
    ::mkdir(cfg.ConfigDir().c_str(), 0700);
    cfg.FDir.Write("velmora/registry", "[HKEY_CURRENT_USER\\Software]\nnot a setting\n");
    // Reset makes the store load again from the file just written rather than from earlier state.
    TRegistryStore::Reset();
    Start();
    ASSERT_FALSE(script.Shown.empty());
    EXPECT_EQ(script.Shown[0].Type, mtWarning);
    EXPECT_NE(script.Shown[0].Text.find("The settings file is damaged"), std::string::npos);
    EXPECT_TRUE(FileExists(cfg.StoreFile() + ".damaged"));
}

// File > URL with the registered HTTP client against a real web server: the page becomes a new
// "Untitled" document; a missing page opens nothing. The download's temporary file is gone
// afterwards either way, as it is after Cancel.
TEST_F(MainForm, OpenURLLoadsThePageIntoANewDocumentAndLeavesNoTemporaryFile) {
    // site serves the page over HTTP; temp becomes TMPDIR, so any temporary file the download
    // leaves can be counted.
    TTempDir site, temp;
    site.Write("page.htm", "<HTML>\r\n<BODY>fetched</BODY>\r\n");
    // The server runs Python's http.server bound to the loopback address; {PORT} stands for the
    // port it gets, read back with PortText().
    TServerProcess server;
    ASSERT_TRUE(server.Start("/usr/bin/python3",
                             {"-m", "http.server", "{PORT}", "--bind", "127.0.0.1", "--directory", site.Path()}))
        << server.Error();
    SetEnv("TMPDIR", temp.Path());
    // Without registered tools OpenURL1 stays disabled, as the disabled-commands test shows.
    RegisterTools();
    TMainForm& f = Start();
    // The dialog's history is kept in the working folder: start without an earlier run's.
    QFile::remove(PathToQ(Setup::GetWorkingDir() + "URLS.HIS"));
    ASSERT_TRUE(f.Item("OpenURL1")->isEnabled());
    const auto children = [&] { return f.MDIClient()->subWindowList().size(); };
    // Hidden files are counted as well, so a dot-named temporary file would not be missed.
    const auto tempFiles = [&] { return QDir(PathToQ(temp.Path())).entryList(QDir::Files | QDir::Hidden).size(); };
    const std::string base = "http://127.0.0.1:" + server.PortText() + "/";

    // The address is asked for with the open-URL dialog; a cancelled one opens nothing.
    script.Answer(TDialogAnswer::Cancelled());
    f.Item("OpenURL1")->trigger();
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(tempFiles(), 0);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "ShowModal");
    EXPECT_EQ(script.Shown[0].Caption, "Open URL");

    // The real dialog takes the addresses from here on: a missing page shows the failure box.
    const auto typeURL = [](QWidget* dialog, const std::string& url) {
        dialog->findChild<QComboBox*>(QStringLiteral("URLCombo"))->setEditText(QString::fromStdString(url));
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    };
    std::string failure;
    {
        TRealDialogs real;
        // The outer handler drives the URL dialog. First it registers an inner handler, with
        // dialog as its parent, for the message box that a failed fetch raises. Then it types the
        // address and presses OK.
        WhenModal([&](QWidget* dialog) {
            WhenModal(
                [&failure](QWidget* box) {
                    auto* message = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(message, nullptr);
                    failure = message->text().toStdString();
                    message->accept();
                },
                dialog);
            typeURL(dialog, base + "missing.htm");
        });
        f.Item("OpenURL1")->trigger();
    }
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(tempFiles(), 0);
    // The failure text starts with "Failed : " and includes the HTTP status 404.
    EXPECT_EQ(failure.rfind("Failed : ", 0), 0u) << failure;
    EXPECT_NE(failure.find(" 404"), std::string::npos) << failure;

    {
        TRealDialogs real;
        WhenModal([&](QWidget* dialog) { typeURL(dialog, base + "page.htm"); });
        f.Item("OpenURL1")->trigger();
    }
    ASSERT_EQ(children(), 1);
    TMDIChild* doc = f.ActiveDocumentWindow();
    ASSERT_NE(doc, nullptr);
    // A fetched page opens as an unsaved Untitled document, its CRLF lines split into paragraphs
    // numbered from 1.
    EXPECT_EQ(doc->Caption(), "Untitled");
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "<HTML>");
    EXPECT_EQ(doc->Editor->Store().ParaText(2), "<BODY>fetched</BODY>");
    EXPECT_EQ(tempFiles(), 0);
    // Both addresses went to the dialog's history in the working folder.
    EXPECT_EQ(ReadFileBytes(Setup::GetWorkingDir() + "URLS.HIS"),
              base + "missing.htm\r\n" + base + "page.htm\r\n");
    QFile::remove(PathToQ(Setup::GetWorkingDir() + "URLS.HIS"));

    // The global network and tool services are reset so later tests start without the registered
    // client.
    NetServices() = TNetServices{};
    AuthoringTools() = TAuthoringTools{};
}
