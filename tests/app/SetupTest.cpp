// The preferences dialog on a main window with open documents: every control to its setting and
// back, the extension list, the default extension, the live word wrap and bold tags undone by
// Cancel, the working folder check before anything is stored, the tab width applied only when
// changed, the browse buttons, the validator of this system, and the real dialog through
// Options > Preferences.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>
#include <sys/stat.h>

#include "AppFixture.h"
#include "app/Childwin.h"
#include "app/Setup.h"
#include "engine/EntTab.h"
#include "engine/SetupMgr.h"
#include "platform/EventLoop.h"
#include "widgets/KitCtrls.h"

namespace {

// Fixture for the preferences dialog. Each Dlg() builds a fresh dialog on the running window's
// setup manager and replaces the previous one. C finds a control in that dialog by object name.
struct Preferences : AppFixture {
    TTempDir docs;
    std::unique_ptr<TTabbedNotebookDlg> dlg;

    Preferences() { Start(); }
    TSetupManager& S() { return *form->SetupManager(); }
    TMDIChild* Open(const std::string& name) {
        docs.Write(name, "<P>one two three four five six seven eight nine ten eleven twelve</P>\n");
        form->OpenDocument(docs.File(name), false);
        return form->ActiveDocumentWindow();
    }
    TTabbedNotebookDlg& Dlg() {
        // The old dialog is destroyed here, so controls found earlier must not be used after
        // another Dlg().
        dlg = std::make_unique<TTabbedNotebookDlg>(S(), form.get());
        return *dlg;
    }
    template <class T>
    T* C(const char* name) {
        T* w = dlg->findChild<T*>(QString::fromLatin1(name));
        // EXPECT is used because gtest's ASSERT macros need a void function; a missing control
        // fails the test and null is returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QCheckBox* Box(const char* name) { return C<QCheckBox>(name); }
    QLineEdit* Edit(const char* name) { return C<QLineEdit>(name); }
    TKitCheckListBox* Extensions() { return C<TKitCheckListBox>("SHExtCheckListBox"); }
    void Ok() { C<QPushButton>("OKBtn")->click(); }
    void Cancel() { C<QPushButton>("CancelButton")->click(); }
    std::vector<std::string> StoredExtensions() {
        TStringList lines;
        // The section holds one name=value line per extension, for example .htm=1 for a checked
        // entry.
        Ini().ReadSectionValues("Syntax Highlighting\\Extensions", lines);
        return lines.ToVector();
    }
};

}  // namespace

// Every check box of the table is loaded from its setting and stored back to it, the style-sheet
// prompt included.
TEST_F(Preferences, EveryCheckBoxReachesItsSetting) {
    // Each row pairs a check box with a reader of its stored value. For the two Setup flags, both
    // the ini value and the global must agree.
    struct Row {
        const char* control;
        std::function<bool(Preferences&)> stored;
    } rows[] = {
        {"WordWrap", [](Preferences& p) { return p.S().WordWrap(); }},
        {"NewlineAfterTitle", [](Preferences& p) { return p.Ini().ReadBool("Settings", "NewlineAfterTitle", false) && Setup::NewlineAfterTitle; }},
        {"UseAcualCharacters", [](Preferences& p) { return p.Ini().ReadBool("Settings", "UseActualCharacters", false) && Setup::UseActualCharacters; }},
        {"LowerCaseTags", [](Preferences& p) { return p.S().LowerCaseTags(); }},
        {"ForceHTMLExtCheck", [](Preferences& p) { return p.S().ForceHTMLExt(); }},
        {"MaximizeCheck", [](Preferences& p) { return p.S().MDIChildMaximize(); }},
        {"UseLogicalStyles", [](Preferences& p) { return p.S().UseLogicalStyles(); }},
        {"UseColorNamesCheck", [](Preferences& p) { return p.S().UseColorNames(); }},
        {"SplitView", [](Preferences& p) { return p.S().EWSplitView(); }},
        {"BoldTags", [](Preferences& p) { return p.S().BoldTags(); }},
        {"DocProps", [](Preferences& p) { return p.S().DocProps(); }},
        {"TabbedWindows", [](Preferences& p) { return p.S().TabbedWindows(); }},
        {"DisplayImages", [](Preferences& p) { return p.S().DisplayImages(); }},
        {"DocManager", [](Preferences& p) { return p.S().ShowDocManager(); }},
        {"NoAutoSelect", [](Preferences& p) { return p.S().NoAutoSelect(); }},
        {"PromptForStyleSheetCheck", [](Preferences& p) { return p.S().PromptForStyleSheet(); }},
        {"ShowTagEditorMenus", [](Preferences& p) { return p.S().ShowTagEditorMenus(); }},
        {"SyncShellTreePathCheck", [](Preferences& p) { return p.S().SyncShellTreePath(); }},
        {"SyntaxHighlighting", [](Preferences& p) { return p.S().SyntaxHighlighting(); }},
        {"smartarrows", [](Preferences& p) { return p.S().SmartArrows(); }},
        {"SmartCR", [](Preferences& p) { return p.S().SmartCR(); }},
        {"SmartDel", [](Preferences& p) { return p.S().SmartDEL(); }},
        {"UseSPCheck", [](Preferences& p) { return p.Ini().ReadBool("SP Settings", "Use SP", false); }},
    };
    // Two rounds, all boxes true and then all false. Each box opens showing what the previous
    // round stored, so every setting is seen both loaded and stored in both states.
    for (bool round : {true, false}) {
        Dlg();
        for (const Row& r : rows) {
            EXPECT_EQ(Box(r.control)->isChecked(), r.stored(*this)) << r.control;
            Box(r.control)->setChecked(round);
        }
        Ok();
        // The dialog closes as Accepted only when its own checks pass.
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        for (const Row& r : rows) EXPECT_EQ(r.stored(*this), round) << r.control;
    }
    // The main window's panels follow what was stored.
    EXPECT_TRUE(form->docpanel()->isHidden());
    EXPECT_TRUE(form->TabSet1()->isHidden());
}

// The browser choice, a quick key, a filter and the colours go through OK to the setup manager,
// the QuickKeys section and the open document.
TEST_F(Preferences, EditsBrowserFiltersQuickKeysAndColoursGoToTheStore) {
    TMDIChild* doc = Open("colours.htm");
    S().SetProgPath("IExplore");
    QuickKeys[0].Text = "alpha";
    SaveQuickKeys();
    Dlg();
    // The stored program path selects its radio button and leaves the custom program edit
    // disabled.
    EXPECT_TRUE(C<QRadioButton>("UseIExploreRadio")->isChecked());
    EXPECT_FALSE(Edit("TestProgEdit")->isEnabled());
    // The grid has one row per letter, A in row 0 through Z in row 25, with the key in column 0
    // and its text in column 1.
    EXPECT_EQ(C<QTableWidget>("StringGrid1")->item(0, 0)->text(), QStringLiteral("Ctrl+Q A"));
    EXPECT_EQ(C<QTableWidget>("StringGrid1")->item(0, 1)->text(), QStringLiteral("alpha"));
    EXPECT_EQ(C<QTableWidget>("StringGrid1")->item(25, 0)->text(), QStringLiteral("Ctrl+Q Z"));
    // Six notebook pages, the last being Syntax Checking.
    EXPECT_EQ(C<QTabWidget>("SetupNoteBook")->count(), 6);
    EXPECT_EQ(C<QTabWidget>("SetupNoteBook")->tabText(5), QStringLiteral("Syntax Checking"));

    C<QRadioButton>("UseOtherRadio")->click();
    EXPECT_TRUE(Edit("TestProgEdit")->isEnabled());
    Edit("TestProgEdit")->setText(QStringLiteral("/opt/Browsers/MyBrowser"));
    // Row 1 is the B key, checked below through QuickKeyText('B').
    C<QTableWidget>("StringGrid1")->item(1, 1)->setText(QStringLiteral("<B>bravo</B>"));
    Edit("N1")->setText(QStringLiteral("Pages"));
    Edit("F1")->setText(QStringLiteral("*.shtml"));
    // The colour dialog's answer carries mrOk and a colour value; pressing TagsButton sets the
    // element colour to that value.
    script.Answer(TDialogAnswer{mrOk, true, {}, 0x123456});
    C<QPushButton>("TagsButton")->click();
    script.Answer(TDialogAnswer::Cancelled());
    C<QPushButton>("NormalButton")->click();  // cancelled: the colour stays
    Ok();
    EXPECT_EQ(S().ProgPath(), "/opt/Browsers/MyBrowser");
    EXPECT_EQ(QuickKeyText('B'), "<B>bravo</B>");
    EXPECT_EQ(Ini().ReadString("QuickKeys", "B", ""), "<B>bravo</B>");
    EXPECT_EQ(S().GetFilterMask(1), "*.shtml");
    // Filter numbers start at 1, so filter 1 leads FilterString as "Pages|*.shtml|".
    EXPECT_EQ(S().FilterString().substr(0, 14), "Pages|*.shtml|");
    EXPECT_EQ(S().ElementColor(), TColor(0x123456));
    EXPECT_EQ(S().TextColor(), TColor(0));
    EXPECT_EQ(doc->Editor->ElementColor(), TColor(0x123456));  // the open document's colouring follows

    Dlg();
    // Choosing the other built-in browser stores its name, not a file path, as the program path.
    C<QRadioButton>("UseNetscapeRadio")->click();
    Ok();
    EXPECT_EQ(S().ProgPath(), "Netscape");
}

// The five default extensions are written on the first OK. Then php is added unchecked and an
// empty answer adds nothing. .css at index 2 is removed and .htm unchecked. The rewritten section
// keeps list order, with new entries last.
TEST_F(Preferences, TheExtensionListStartsWithTheDefaultsAndIsRewrittenOnOk) {
    Dlg();
    ASSERT_EQ(Extensions()->count(), 5);
    Ok();
    EXPECT_EQ(StoredExtensions(),
              (std::vector<std::string>{".htm=1", ".html=1", ".css=0", ".asp=1", ".txt=0"}));

    Dlg();
    script.Answer(TDialogAnswer::Accepted("php"));
    C<QPushButton>("SHExtAddButton")->click();
    script.Answer(TDialogAnswer::Accepted(""));  // an empty answer adds nothing
    C<QPushButton>("SHExtAddButton")->click();
    // Index 2 is .css, the entry missing from the stored list below.
    Extensions()->SetItemIndex(2);
    C<QPushButton>("SHExtRemoveButton")->click();
    Extensions()->SetChecked(0, false);
    Ok();
    EXPECT_EQ(StoredExtensions(), (std::vector<std::string>{".htm=0", ".html=1", ".asp=1", ".txt=0", ".php=0"}));
    Dlg();
    EXPECT_EQ(Extensions()->Items().ToVector(), (std::vector<std::string>{".htm", ".html", ".asp", ".txt", ".php"}));
    EXPECT_TRUE(Extensions()->Checked(1));
    EXPECT_FALSE(Extensions()->Checked(0));
}

// A leading dot is dropped while inner dots stay, as in my.htm; an empty entry stores an empty
// extension.
TEST_F(Preferences, TheDefaultExtensionIsStoredWithoutItsLeadingDot) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"htm", "htm"}, {".htm", "htm"}, {".html", "html"}, {"my.htm", "my.htm"}, {"", ""}};
    for (const Case& c : cases) {
        Dlg();
        Edit("DefFileExtEdit")->setText(QString::fromLatin1(c.typed));
        Ok();
        EXPECT_EQ(S().DefFileExt(), c.stored) << c.typed;
    }
}

// Word wrap and bold tags reach the open documents while the dialog is still open. Cancel must
// restore every document, the setting and the store, while OK keeps the change.
TEST_F(Preferences, CancelPutsBackTheLiveWrapAndBoldTags) {
    S().SetWordWrap(true);
    S().SetBoldTags(true);
    TMDIChild* a = Open("a.htm");
    TMDIChild* b = Open("b.htm");
    ASSERT_TRUE(a && b && a->Editor->WordWrap() && b->Editor->BoldTags());
    Dlg();
    Box("WordWrap")->click();
    Box("BoldTags")->click();
    // The documents follow at once.
    EXPECT_FALSE(a->Editor->WordWrap());
    EXPECT_FALSE(b->Editor->WordWrap());
    EXPECT_FALSE(a->Editor->BoldTags());
    Cancel();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(a->Editor->WordWrap());
    EXPECT_TRUE(b->Editor->WordWrap());
    EXPECT_TRUE(b->Editor->BoldTags());
    EXPECT_TRUE(S().WordWrap());
    EXPECT_TRUE(Ini().ReadBool("Settings", "WordWrap", false));

    // With OK the change stays and is stored.
    Dlg();
    Box("WordWrap")->click();
    Ok();
    EXPECT_FALSE(a->Editor->WordWrap());
    EXPECT_FALSE(S().WordWrap());
}

// Cancel still changes to an existing folder typed in WorkDirEdit but leaves the stored WorkDir
// unchanged. The edit holds the folder without its trailing delimiter, and the working dir comes
// back with it added.
TEST_F(Preferences, CancelStillMakesAnExistingWorkingFolderTheWorkingDirectory) {
    TTempDir work;
    const std::string before = Ini().ReadString("Settings", "WorkDir", "");
    Dlg();
    Edit("WorkDirEdit")->setText(PathToQ(ExcludeTrailingPathDelimiter(work.Path())));
    Cancel();
    EXPECT_EQ(Setup::GetWorkingDir(), work.Path());
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), work.Path());
    EXPECT_EQ(Ini().ReadString("Settings", "WorkDir", ""), before);
}

// OK with a missing working folder shows one error, leaves the dialog open with result 0 and
// stores none of the other edits. Cancel is refused as well; once the folder exists, OK stores all
// of them.
TEST_F(Preferences, AMissingWorkingFolderKeepsTheDialogOpenAndStoresNothing) {
    const bool lower = S().LowerCaseTags();
    const std::string missing = docs.Path() + "no-such-folder";
    Dlg();
    Box("LowerCaseTags")->setChecked(!lower);
    Edit("WorkDirEdit")->setText(PathToQ(missing));
    Edit("DefFileExtEdit")->setText(QStringLiteral("txt"));
    Ok();
    EXPECT_EQ(dlg->result(), 0);  // still open
    EXPECT_EQ(Shown(), (std::vector<std::string>{"MessageDlg: Working Directory does not exist: " + missing}));
    EXPECT_EQ(script.Shown.back().Type, mtError);
    EXPECT_EQ(S().LowerCaseTags(), lower);
    EXPECT_EQ(S().DefFileExt(), "htm");
    // The default "unset" coming back shows the key was never written.
    EXPECT_EQ(Ini().ReadString("Settings", "WorkDir", "unset"), "unset");
    Cancel();  // refused too
    EXPECT_EQ(dlg->result(), 0);
    // Once the folder exists, OK stores everything.
    ForceDirectories(missing);
    Ok();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(S().LowerCaseTags(), !lower);
    EXPECT_EQ(Ini().ReadString("Settings", "WorkDir", ""), missing);
}

// OK applies the tab width to open documents only when the spin box value differs from the stored
// one. A document's own width of 3 survives an unchanged OK and is replaced by 4 after a change to
// 4.
TEST_F(Preferences, TheTabWidthReachesTheDocumentsOnlyWhenChanged) {
    TMDIChild* doc = Open("t.htm");
    ASSERT_EQ(doc->Editor->TabSize(), 8);
    doc->Editor->SetTabSize(3);  // a width of the document's own
    Dlg();
    EXPECT_EQ(C<QSpinBox>("TabSpaces")->value(), 8);
    Ok();
    EXPECT_EQ(doc->Editor->TabSize(), 3);
    Dlg();
    C<QSpinBox>("TabSpaces")->setValue(4);
    Ok();
    EXPECT_EQ(doc->Editor->TabSize(), 4);
    EXPECT_EQ(S().TabSpace(), 4);
    EXPECT_EQ(Ini().ReadInteger("Settings", "TabSpace", 0), 4);
}

// Each browse button puts the chosen path into its edit exactly as answered, mixed case kept, and
// titles its file dialog as listed. The work folder button uses the folder chooser instead.
TEST_F(Preferences, BrowseButtonsKeepTheCaseOfTheChosenNames) {
    Dlg();
    struct Case {
        const char* button;
        const char* edit;
        const char* title;
    } cases[] = {{"TestProgBrowseBtn", "TestProgEdit", "Specify Test Program"},
                 {"ImageEditorBrowseButton", "ImageEditorEdit", "Specify Image Viewer"},
                 {"CustomDictButton", "UserDictPathEdit", "Cuntom Dictionary"},
                 {"NSGMLSPathButton", "NSGMLSPathEdit", "NSGMLS.EXE Path"},
                 {"SGMLCatalogButton", "SGMLCatalogEdit", "SGML Catalog"}};
    // UseOtherRadio and UseSPCheck enable the edits these buttons fill.
    C<QRadioButton>("UseOtherRadio")->click();
    Box("UseSPCheck")->click();
    for (const Case& c : cases) {
        const std::string chosen = docs.Path() + "Mixed/Case" + c.edit;
        script.Answer(TDialogAnswer::Accepted(chosen));
        C<QPushButton>(c.button)->click();
        EXPECT_EQ(PathFromQ(Edit(c.edit)->text()), chosen) << c.button;
        EXPECT_EQ(script.Shown.back().Caption, c.title);
    }
    // Folders come from the folder chooser.
    script.Answer(TDialogAnswer::Accepted(docs.Path() + "Work"));
    C<QPushButton>("WorkDirButton")->click();
    EXPECT_EQ(script.Shown.back().Kind, "Folder");
    EXPECT_EQ(PathFromQ(Edit("WorkDirEdit")->text()), docs.Path() + "Work");
}

// FindSgmlValidator takes onsgmls from PATH and the catalog from the first listed folder that
// holds sgml.soc. A missing folder is skipped, and with no folders the catalog is empty.
TEST_F(Preferences, TheValidatorIsOnsgmlsOnThePathWithTheSystemCatalog) {
    TTempDir bin, data;
    bin.Write("onsgmls", "#!/bin/sh\n");
    ::chmod(bin.File("onsgmls").c_str(), 0755);
    data.Write("sgml.soc", "-- catalog --\n");
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (ExcludeTrailingPathDelimiter(bin.Path()) + ":" + path).c_str(), 1);
    TValidatorPaths v = FindSgmlValidator({docs.Path() + "missing", ExcludeTrailingPathDelimiter(data.Path())});
    EXPECT_EQ(v.Program, bin.File("onsgmls"));
    EXPECT_EQ(v.CatalogDir, ExcludeTrailingPathDelimiter(data.Path()));
    EXPECT_EQ(v.Catalog, data.File("sgml.soc"));
    EXPECT_EQ(FindSgmlValidator({}).Catalog, "");

    // The SP folder button fills the program and the chosen folder's catalog.
    Dlg();
    EXPECT_FALSE(Edit("SPDirEdit")->isEnabled());
    Box("UseSPCheck")->click();
    EXPECT_TRUE(Edit("SPDirEdit")->isEnabled());
    script.Answer(TDialogAnswer::Accepted(ExcludeTrailingPathDelimiter(data.Path())));
    // The SP folder button runs the same search on the chosen folder and fills three edits from
    // it.
    C<QPushButton>("SPDirButton")->click();
    EXPECT_EQ(PathFromQ(Edit("NSGMLSPathEdit")->text()), bin.File("onsgmls"));
    EXPECT_EQ(PathFromQ(Edit("SPCatalogDirEdit")->text()), ExcludeTrailingPathDelimiter(data.Path()));
    EXPECT_EQ(PathFromQ(Edit("SGMLCatalogEdit")->text()), data.File("sgml.soc"));
    Ok();
    EXPECT_EQ(Ini().ReadString("SP Settings", "NSGMLS Path", ""), bin.File("onsgmls"));
    EXPECT_EQ(Ini().ReadString("SP Settings", "SGML Catalog", ""), data.File("sgml.soc"));
    EXPECT_TRUE(Ini().ReadBool("SP Settings", "Use SP", false));

    // Without onsgmls on the path the user is told, and the edit keeps its text.
    ::setenv("PATH", ExcludeTrailingPathDelimiter(docs.Path()).c_str(), 1);
    Dlg();
    script.Answer(TDialogAnswer::Accepted(ExcludeTrailingPathDelimiter(data.Path())));
    C<QPushButton>("SPDirButton")->click();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(Shown().back(), "MessageDlg: onsgmls not found");
    // The edit keeps the value the earlier OK stored, which this new dialog loaded.
    EXPECT_EQ(PathFromQ(Edit("NSGMLSPathEdit")->text()), bin.File("onsgmls"));
}

// Help topics are looked up by page index, and the last two pages have none. The Help button opens
// a help child on the main window.
TEST_F(Preferences, HelpTopicsAndTheHelpButton) {
    const char* topics[] = {"setup_options", "setup_paths", "setup_colors", "setup_quickkeys", "", ""};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(TTabbedNotebookDlg::HelpTopic(i), topics[i]);
    Dlg();
    ASSERT_TRUE(C<QPushButton>("HelpButton")->isEnabled());
    C<QPushButton>("HelpButton")->click();
    EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("HelpChild")), nullptr);
}

// Options > Preferences as the user meets it: the real dialog, a real file dialog for the
// browser program, and OK.
TEST_F(Preferences, TheRealDialogFromTheOptionsMenu) {
    // The real preferences dialog is reached from the Options item. Its handler sets two boxes,
    // picks the other-program radio and registers a handler for the file dialog the browse button
    // raises. It then presses OK.
    TTempDir progs;
    progs.Write("MyBrowser", "#!/bin/sh\n");
    // Tips are turned off so showing the window raises no modal tip that the handler would receive
    // first.
    S().SetShowTipsAtStartup(false);
    form->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->Item("Preferences1")->isEnabled());
    TRealDialogs real;
    std::string title;
    WhenModal([&](QWidget* d) {
        auto* prefs = qobject_cast<TTabbedNotebookDlg*>(d);
        ASSERT_NE(prefs, nullptr);
        title = FromQString(prefs->windowTitle());
        prefs->findChild<QCheckBox*>(QStringLiteral("TabbedWindows"))->setChecked(true);
        prefs->findChild<QCheckBox*>(QStringLiteral("DocManager"))->setChecked(false);
        prefs->findChild<QRadioButton*>(QStringLiteral("UseOtherRadio"))->click();
        WhenModal(
            [&](QWidget* f) {
                auto* files = qobject_cast<QFileDialog*>(f);
                ASSERT_NE(files, nullptr);
                files->setDirectory(PathToQ(progs.Path()));
                files->selectFile(PathToQ(progs.File("MyBrowser")));
                // accept is queued so it runs once the file dialog's own event loop is running.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            },
            prefs);
        prefs->findChild<QPushButton*>(QStringLiteral("TestProgBrowseBtn"))->click();
        prefs->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    form->Item("Preferences1")->trigger();
    EXPECT_EQ(title, "Preferences");
    EXPECT_EQ(S().ProgPath(), progs.File("MyBrowser"));
    EXPECT_TRUE(S().TabbedWindows());
    EXPECT_FALSE(S().ShowDocManager());
    EXPECT_FALSE(form->TabSet1()->isHidden());
    EXPECT_TRUE(form->docpanel()->isHidden());
    // No modal widget remains once trigger returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
