// The document window and the main window's document road: loading and saving with both line
// ends, the close question, Save As, tabs, recent files, drops, the live preview buffer and the
// picture names it asks for, printing, and one end-to-end edit typed through Qt Test.

#include <QAbstractItemView>
#include <cstring>
#include <set>
#include <QAction>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <sys/stat.h>

#include "AppFixture.h"
#include "app/Childwin.h"
#include "viewer/PreviewRenderer.h"
#include "app/StatusLine.h"
#include "app/TagCommands.h"
#include "engine/Setup.h"
#include "engine/VeEditP.h"
#include "platform/Application.h"
#include "widgets/MRUList.h"

namespace {

// A renderer that records what the preview hands it; it can be told to fail like a renderer
// meeting a page it cannot lay out.
struct TRecordingRenderer : TPreviewRenderer {
    // The widget is parented to the preview's host, so the host owns it. The renderer itself only
    // keeps a pointer to it.
    explicit TRecordingRenderer(QWidget* parent) : FWidget(new QWidget(parent)) {}
    QWidget* Widget() override { return FWidget; }
    void SetViewImages(bool show) override { ViewImages = show; }
    // The buffer is recorded before the failure is thrown, so a failed load still shows in Loads.
    void LoadFromBuffer(const std::string& buffer) override {
        Loads.push_back(buffer);
        if (Fail) throw Exception("Too many columns");
    }
    bool PositionTo(const std::string& anchor) override {
        Positions.push_back(anchor);
        return true;
    }
    QWidget* FWidget;
    bool ViewImages = false;
    bool Fail = false;
    std::vector<std::string> Loads, Positions;
};

struct Documents : AppFixture {
    TTempDir docs;

    TMDIChild* Active() { return form->ActiveDocumentWindow(); }
    std::string Open(const std::string& name, const std::string& bytes) {
        docs.Write(name, bytes);
        form->OpenDocument(docs.File(name), false);
        return docs.File(name);
    }
    std::string StatusPanel(int i) { return form->StatusLine()->PanelText(i); }
    int Children() { return static_cast<int>(form->MDIClient()->subWindowList().size()); }
    std::vector<std::string> Tabs() {
        std::vector<std::string> out;
        for (int i = 0; i < form->TabSet1()->count(); ++i) out.push_back(form->TabSet1()->tabText(i).toStdString());
        return out;
    }
    void Type(TMDIChild* doc, const char* text) {
        for (const char* p = text; *p; ++p) doc->Editor->ProcessCommand(ccChar, *p);
    }
};

struct PreviewDocuments : Documents {
    PreviewDocuments() {
        // Each document window gets a recording renderer, and last points at the newest one. The
        // window owns it through the returned unique_ptr.
        PreviewRendererFactory() = [this](QWidget* parent) {
            auto r = std::make_unique<TRecordingRenderer>(parent);
            last = r.get();
            return r;
        };
        // The split view is on, so new windows start with the live preview.
        Ini().WriteBool("Settings", "EWSplitView", true);
    }
    // The real page-viewer factory is put back for the tests that follow.
    ~PreviewDocuments() override { PreviewRendererFactory() = MakePageViewerPreview; }
    TRecordingRenderer* last = nullptr;
};

// Types Prefix into the name field of a real file dialog, waits for its completer to drop
// down, and presses Enter in the completer: the choice is taken and the dialog closes.
void ChooseThroughTheCompleter(QWidget* dialog, const char* prefix) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QAbstractItemView* popup = edit && edit->completer() ? edit->completer()->popup() : nullptr;
    if (!popup) {
        ADD_FAILURE() << "the file dialog has no name field with a completer";
        dialog->close();
        return;
    }
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromLatin1(prefix));
    // Polls for up to 250 × 20 ms, about 5 seconds, for the completer popup.
    for (int i = 0; i < 250 && !popup->isVisible(); ++i) QTest::qWait(20);
    EXPECT_TRUE(popup->isVisible()) << "the completer did not drop down";
    // Enter goes to the popup when it showed, else to the name field itself.
    QTest::keyClick(popup->isVisible() ? static_cast<QWidget*>(popup) : edit, Qt::Key_Return);
    // Enter takes the completion; when the dialog is still open the next Enter accepts it.
    if (dialog->isVisible()) QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "Enter did not close the file dialog";
        dialog->close();
    }
}

}  // namespace

// --- loading and saving -----------------------------------------------------------------------

TEST_F(Documents, LineEndsRoundTripThroughSave) {
    struct Row { const char* name; const char* bytes; const char* kind; const char* saved; };
    // The line-end kind comes from the file's line ends. A file with a missing final line end is
    // saved with one added ("a\r\nb" becomes "a\r\nb\r\n"). An empty file counts as Unix and stays
    // empty.
    const Row rows[] = {
        {"unix.htm", "<P>one\ntwo\n", "Unix File", "<P>one\ntwo\n"},
        {"dos.htm", "<P>one\r\ntwo\r\n", "DOS File", "<P>one\r\ntwo\r\n"},
        {"open-end.htm", "a\r\nb", "DOS File", "a\r\nb\r\n"},
        {"empty.htm", "", "Unix File", ""},
    };
    Start();
    for (const Row& r : rows) {
        const std::string path = Open(r.name, r.bytes);
        TMDIChild* doc = Active();
        ASSERT_NE(doc, nullptr) << r.name;
        EXPECT_EQ(StatusPanel(1), r.kind) << r.name;
        doc->SetModified(true);
        EXPECT_TRUE(doc->Save()) << r.name;
        EXPECT_EQ(docs.Read(r.name), r.saved) << r.name;
        EXPECT_FALSE(doc->Modified());
    }
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
}

TEST_F(Documents, LinesSplitOnLoadAreReportedAndTheDocumentIsModified) {
    Start();
    const std::string longLine(40000, 'x');
    const std::string path = Open("long.htm", "<P>\n" + longLine + "\nok\n" + longLine + "\n");
    TMDIChild* doc = Active();
    ASSERT_NE(doc, nullptr);
    // There is one report per file, listing every split line by its line number in the file.
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, path +
                                        ": lines longer than 32767 characters were split into several lines (lines 2, "
                                        "4).  Saving the document writes the split lines.");
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(StatusPanel(0), "Modified");
    EXPECT_EQ(doc->Editor->Store().ParaText(3), longLine.substr(32767));
    // A file without long lines opens quietly and unmodified.
    Open("short.htm", "<P>\n");
    EXPECT_EQ(script.Shown.size(), 1u);
    EXPECT_FALSE(Active()->Modified());
    // Insert File splits and reports as File > Open does, by the inserted file's line numbers.
    docs.Write("part.htm", "a\n" + longLine + "\n");
    // The insert goes into short.htm at its caret. Paragraph 3 again holds the rest of the split
    // line.
    Active()->InsertTextFile(docs.File("part.htm"));
    ASSERT_EQ(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[1].Text, docs.File("part.htm") +
                                        ": lines longer than 32767 characters were split into several lines (line "
                                        "2).  Saving the document writes the split lines.");
    EXPECT_TRUE(Active()->Modified());
    EXPECT_EQ(Active()->Editor->Store().ParaText(3), longLine.substr(32767));
    // a file of short lines is inserted quietly
    docs.Write("plain.htm", "b\n");
    Active()->InsertTextFile(docs.File("plain.htm"));
    EXPECT_EQ(script.Shown.size(), 2u);
}

TEST_F(Documents, ANewDocumentIsSavedTheFirstTimeAsDosThroughSaveAs) {
    Start();
    form->FileNewItemClick();
    TMDIChild* doc = Active();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Caption(), "Untitled");
    EXPECT_EQ(StatusPanel(1), "");
    Type(doc, "ab");
    doc->Editor->ProcessCommand(ccNewLine, 0);
    Type(doc, "c");
    // An Untitled document has no name, so Save goes through Save As. The name "fresh" gets the
    // default ".htm" added, and the first save writes CRLF.
    script.Answer(TDialogAnswer::Accepted(docs.File("fresh")));
    EXPECT_TRUE(doc->Save());
    ASSERT_FALSE(script.Shown.empty());
    EXPECT_EQ(script.Shown.back().Caption, "Save As DOS File");
    EXPECT_EQ(docs.Read("fresh.htm"), "ab\r\nc\r\n");
    EXPECT_EQ(doc->Caption(), docs.File("fresh.htm"));
    EXPECT_EQ(doc->LineEndMode(), lemDos);
    EXPECT_EQ(Tabs(), std::vector<std::string>{"fresh.htm"});
    EXPECT_EQ(form->MRUManager1->Strings().IndexOf(docs.File("fresh.htm")), 0);
}

TEST_F(Documents, SaveAsUnixWritesLfAndTheStatusFollows) {
    Start();
    const std::string path = Open("page.htm", "x\r\ny\r\n");
    // Choosing the document's own name still asks the overwrite question, and Yes lets it write
    // LF.
    script.Answer(TDialogAnswer::Accepted(docs.File("page.htm")));
    script.AnswerButton(mrYes);  // overwrite
    ASSERT_TRUE(Active()->SaveAsUnix());
    EXPECT_EQ(docs.Read("page.htm"), "x\ny\n");
    EXPECT_EQ(StatusPanel(1), "Unix File");
    EXPECT_EQ(script.Shown.back().Text, path + " exists.  Overwrite?");
}

TEST_F(Documents, AnsweringNoToOverwriteChangesNothing) {
    Start();
    docs.Write("other.htm", "keep");
    const std::string path = Open("page.htm", "x\n");
    script.Answer(TDialogAnswer::Accepted(docs.File("other.htm")));
    script.AnswerButton(mrNo);
    TMDIChild* doc = Active();
    doc->SetModified(true);
    // Refusing the overwrite leaves everything as it was: the name, the Unix mode, the modified
    // flag and the other file.
    EXPECT_FALSE(doc->SaveAsDOS());
    EXPECT_EQ(doc->Caption(), path);
    EXPECT_EQ(doc->LineEndMode(), lemUnix);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(docs.Read("other.htm"), "keep");
}

// The real file dialog, closed with Enter while its completer is open: the dialog goes while
// the focus moves back to the main window, and the document opens (or is inserted).
TEST_F(Documents, OpenAndInsertThroughTheRealFileDialogWithItsCompleterOpen) {
    // Tips are turned off, so no tip window appears at startup.
    Ini().WriteBool("Settings", "ShowTipsAtStartup", false);
    Start();
    form->show();
    docs.Write("page.htm", "<P>real\n");
    docs.Write("part.htm", "inserted");
    Setup::WorkingDir = docs.Path();
    // For this scope, real file dialogs run instead of scripted answers. WhenModal drives each one
    // as it opens.
    TRealDialogs real;
    WhenModal([](QWidget* dialog) { ChooseThroughTheCompleter(dialog, "page.htm"); });
    form->Item(QStringLiteral("FileOpenItem"))->trigger();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Caption(), docs.File("page.htm"));
    // Pending events are let run, so the closed dialog and the focus change settle before the next
    // command.
    QCoreApplication::processEvents();

    WhenModal([](QWidget* dialog) { ChooseThroughTheCompleter(dialog, "part.htm"); });
    form->Item(QStringLiteral("InsertFile1"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Active()->Editor->Store().ParaText(1), "inserted");
    EXPECT_TRUE(Active()->Modified());
}

TEST_F(Documents, ExtensionRuleOfTheSaveDialog) {
    // The filter holds pairs of "description|mask", and the index counts the pairs from 1. Index 2
    // picks "*.css", so ".css" is added. A mask of "*.*" or an index past the end falls back to
    // the default "htm".
    const std::string filter = "HTML files (*.htm, *.html)|*.html;*.htm|CSS files (*.css)|*.css|All files (*.*)|*.*|";
    struct Row { const char* name; int index; const char* expected; };
    const Row rows[] = {
        {"/d/page", 1, "/d/page.htm"},        // first filter: the default extension
        {"/d/style", 2, "/d/style.css"},      // n-th filter: its mask without the star
        {"/d/any", 3, "/d/any.htm"},          // "*.*" names no extension
        {"/d/far", 9, "/d/far.htm"},          // no such filter
        {"/d/page.txt", 2, "/d/page.txt"},    // a name with a dot keeps it
        {"/d.x/page", 2, "/d.x/page.css"},    // only the file part counts
    };
    for (const Row& r : rows) EXPECT_EQ(ApplySaveExtension(r.name, filter, r.index, "htm"), r.expected) << r.name;
}

TEST_F(Documents, AFileThatCannotBeCreatedIsReportedAndTheDocumentStaysModified) {
    Start();
    ASSERT_TRUE(QDir().mkpath(PathToQ(docs.File("gone"))));
    docs.Write("gone/page.htm", "old\n");
    form->OpenDocument(docs.File("gone/page.htm"), false);
    TMDIChild* doc = Active();
    ASSERT_NE(doc, nullptr);
    Type(doc, "new ");
    ASSERT_TRUE(QDir(PathToQ(docs.File("gone"))).removeRecursively());
    EXPECT_FALSE(doc->Save());
    EXPECT_TRUE(doc->Modified());
    ASSERT_FALSE(script.Shown.empty());
    EXPECT_EQ(script.Shown.back().Kind, "MessageDlg");
    // Events are processed so the status bar catches up before it is read.
    ProcessMessages();
    EXPECT_EQ(StatusPanel(0), "Modified");
}

TEST_F(Documents, AFailedSaveLeavesTheOriginalWhole) {
    // File permissions do not stop root, so the read-only folder would not make the save fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    Start();
    Open("locked.htm", "old\n");
    TMDIChild* doc = Active();
    doc->Editor->MakeBackup = true;
    Type(doc, "new ");
    ::chmod(docs.Path().c_str(), 0555);
    const bool saved = doc->Save();
    ::chmod(docs.Path().c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(docs.Read("locked.htm"), "old\n");
}

TEST_F(Documents, TheBackupKeepsTheOldTextAndTheNewTextReplacesTheFile) {
    Start();
    Open("page.htm", "old\n");
    TMDIChild* doc = Active();
    doc->Editor->MakeBackup = true;
    Type(doc, "new ");
    ASSERT_TRUE(doc->Save());
    // The backup takes the document's base name with the extension BAK, and holds the text as it
    // was before the edit.
    EXPECT_EQ(docs.Read("page.BAK"), "old\n");
    EXPECT_EQ(docs.Read("page.htm"), "new old\n");
}

// --- the close question -------------------------------------------------------------------

TEST_F(Documents, TheCloseQuestionsThreeAnswers) {
    struct Row { int answer; bool closes; const char* file; };
    // Yes saves the typed text before closing, No closes and drops it, and Cancel keeps the window
    // open and the file untouched.
    const Row rows[] = {{mrYes, true, "typed old\n"}, {mrNo, true, "old\n"}, {mrCancel, false, "old\n"}};
    Start();
    for (const Row& r : rows) {
        const std::string path = Open("q.htm", "old\n");
        TMDIChild* doc = Active();
        Type(doc, "typed ");
        script.AnswerButton(r.answer);
        const size_t before = script.Shown.size();
        form->FileCloseItemClick();
        ProcessMessages();
        ASSERT_EQ(script.Shown.size(), before + 1);
        EXPECT_EQ(script.Shown[before].Text, "\"" + path + "\" has changed.  Save this file?");
        EXPECT_EQ(Children(), r.closes ? 0 : 1) << r.answer;
        EXPECT_EQ(docs.Read("q.htm"), r.file) << r.answer;
        if (!r.closes) {
            // The flag is cleared so that this second close happens without a question, leaving no
            // window for the next row.
            Active()->SetModified(false);
            form->FileCloseItemClick();
            ProcessMessages();
        }
        EXPECT_EQ(form->TabSet1()->count(), 0);
    }
}

TEST_F(Documents, YesWithACancelledSaveAsKeepsTheUntitledWindowOpen) {
    Start();
    form->FileNewItemClick();
    Type(Active(), "precious");
    script.AnswerButton(mrYes);
    // Yes starts a Save As for the Untitled document. Cancelling it must abort the close and keep
    // the text.
    script.Answer(TDialogAnswer::Cancelled());
    form->FileCloseItemClick();
    ProcessMessages();
    EXPECT_EQ(Children(), 1);
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(Active()->Modified());
    EXPECT_EQ(script.Shown.back().Caption, "Save As DOS File");
}

TEST_F(Documents, ClosingDeletesOnlyACompanionFileTheProgramWrote) {
    Start();
    // This companion file was made outside the program and never registered, so closing must leave
    // it.
    docs.Write("index.$$$", "the user's");
    Open("index.htm", "x\n");
    form->FileCloseItemClick();
    ProcessMessages();
    EXPECT_TRUE(FileExists(docs.File("index.$$$")));
    Open("index.htm", "x\n");
    docs.Write("ours.$$$", "ours");
    // Only a file registered with SetCompanionFile is deleted when the window closes.
    Active()->SetCompanionFile(docs.File("ours.$$$"));
    form->FileCloseItemClick();
    ProcessMessages();
    EXPECT_FALSE(FileExists(docs.File("ours.$$$")));
}

// --- status -------------------------------------------------------------------------------

TEST_F(Documents, StatusPanelsShowCaretModifiedAndFileKind) {
    Start();
    Open("s.htm", "a\nb\nccc\n");
    TMDIChild* doc = Active();
    // The arguments give column, then line. The status panel shows line:column, so this reads
    // "3:1".
    doc->Editor->MoveCaret(1, 3, true, false, true);
    ProcessMessages();
    EXPECT_EQ(StatusPanel(3), "3:1");
    EXPECT_EQ(StatusPanel(0), "");
    EXPECT_EQ(StatusPanel(1), "Unix File");
    // Save is enabled only while the document is modified.
    EXPECT_FALSE(form->Item("FileSaveItem")->isEnabled());
    Type(doc, "x");
    ProcessMessages();
    EXPECT_EQ(StatusPanel(3), "3:2");
    EXPECT_EQ(StatusPanel(0), "Modified");
    EXPECT_TRUE(form->Item("FileSaveItem")->isEnabled());
}

TEST_F(Documents, SettingsOfANewWindowUndoAndColouringByExtension) {
    {
        // The ini object lives only inside this block, so its writes are done before Start reads
        // the settings.
        TRegIniFile ini = Ini();
        ini.WriteBool("Debug", "NoUndo", true);
        ini.WriteString("Syntax Highlighting\\Extensions", ".htm", "0");
        ini.WriteInteger("Syntax Highlighting", "TextColor", 0x123456);
    }
    Start();
    Open("lower.htm", "<P>x\n");
    TMDIChild* lower = Active();
    EXPECT_FALSE(lower->Item("Undo1")->isEnabled());
    EXPECT_FALSE(lower->Item("Redo1")->isEnabled());
    EXPECT_EQ(lower->Editor->UndoBufferSize(), 0);
    // The value "0" for ".htm" turns colouring off, so elements take the plain text colour. A .txt
    // file has no entry, so it is coloured.
    EXPECT_EQ(lower->Editor->ElementColor(), TColor(0x123456));  // ".htm" says uncoloured
    Open("other.txt", "<P>x\n");
    EXPECT_NE(Active()->Editor->ElementColor(), TColor(0x123456));  // no value: coloured
}

TEST_F(Documents, MoveAfterBodyPutsTheCaretOnTheLineAfterTheBodyTag) {
    Start();
    Open("b.htm", "<HTML>\n<body bgcolor=white>\n<P>\n");
    Active()->MoveAfterBody();
    EXPECT_EQ(Active()->Editor->CaretPara(), 3);
    EXPECT_EQ(Active()->Editor->CaretPos(), 1);
}

// --- opening ------------------------------------------------------------------------------

TEST_F(Documents, OpeningReportsMissingFilesAndAsksBeforeASecondCopy) {
    Start();
    // No file is named Untitled in the working folder, so the open only reports the missing file.
    form->OpenDocument("Untitled", false);
    EXPECT_EQ(Shown(), std::vector<std::string>{"MessageDlg: Cannot find file: Untitled"});
    const std::string path = Open("two.htm", "x\n");
    script.AnswerButton(mrNo);
    form->OpenDocument(path, false);
    EXPECT_EQ(Children(), 1);
    EXPECT_EQ(script.Shown.back().Text, path + " is already open. Open another copy?");
    script.AnswerButton(mrYes);
    // "./" spells the same file another way, yet it is still found as already open.
    form->OpenDocument(docs.Path() + "./two.htm", false);  // the same file under another spelling
    ASSERT_EQ(Children(), 2);
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"two.htm", "two.htm"}));
    std::vector<TMDIChild*> windows = form->DocumentWindows();
    // Each copy gets its own document number. The second copy's caption is the plain path, and the
    // recent list keeps a single entry.
    EXPECT_NE(windows[0]->DocumentNumber, windows[1]->DocumentNumber);
    EXPECT_EQ(windows[1]->Caption(), path);
    EXPECT_EQ(form->DocumentCounter, 2);
    EXPECT_EQ(form->MRUManager1->Strings().Count(), 1);
}

TEST_F(Documents, AReadOnlyFileIsOpenedAfterAWarning) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write any file";
    Start();
    docs.Write("ro.htm", "x\n");
    ::chmod(docs.File("ro.htm").c_str(), 0444);
    form->OpenDocument(docs.File("ro.htm"), false);
    EXPECT_EQ(Shown(), std::vector<std::string>{"MessageDlg: File is read-only."});
    EXPECT_EQ(Children(), 1);
}

TEST_F(Documents, ThreeCommandLineFilesOpenInOrderWithTheLastActive) {
    for (const char* n : {"a.htm", "b.htm", "c.htm"}) docs.Write(n, n);
    Start();
    form->CommandLineFiles = {docs.File("a.htm"), docs.File("b.htm"), docs.File("c.htm")};
    // DoShow opens the command-line files in their order and leaves the last one active, with its
    // tab selected and its name in the title.
    form->DoShow();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Caption(), docs.File("c.htm"));
    EXPECT_EQ(form->TabSet1()->currentIndex(), 2);
    EXPECT_EQ(form->windowTitle().toStdString(), "Velmora Pro 3.0 - [" + docs.File("c.htm") + "]");
}

TEST_F(Documents, SelectingATabBringsItsDocumentToTheFront) {
    Start();
    Open("a.htm", "a");
    Open("b.htm", "b");
    form->TabSet1()->setCurrentIndex(0);
    EXPECT_EQ(Active()->Caption(), docs.File("a.htm"));
    // Activating a document puts its own Edit menu into the main menu bar.
    ASSERT_NE(form->menuBar()->actions().indexOf(Active()->EditMenu()->menuAction()), -1);
}

TEST_F(Documents, SaveAllNamesTheTabOfTheDocumentItSavesAs) {
    Start();
    Open("a.htm", "a\n");
    form->FileNewItemClick();
    Type(Active(), "new");
    form->TabSet1()->setCurrentIndex(0);  // the first document is the selected tab
    script.Answer(TDialogAnswer::Accepted(docs.File("named.htm")));
    // The Untitled document gets its name from the Save As answer, and its own tab is renamed even
    // though another tab is selected.
    form->SaveAll1Click();
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"a.htm", "named.htm"}));
    EXPECT_EQ(docs.Read("named.htm"), "new\r\n");
}

TEST_F(Documents, SaveWithoutTagsWritesTheTextAndOpensIt) {
    Start();
    Open("t.htm", "a<b>c</b>");
    script.Answer(TDialogAnswer::Accepted(docs.File("plain")));
    // The name "plain" gets ".txt", the tags are stripped, and a line end is added. The result is
    // then opened as the active document.
    form->SavewithoutHTMLTags1Click();
    EXPECT_EQ(docs.Read("plain.txt"), "ac\n");
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Caption(), docs.File("plain.txt"));
}

TEST_F(Documents, SaveWithoutTagsAsksBeforeReplacingAndNeverWritesOverAnOpenDocument) {
    Start();
    docs.Write("plain.txt", "keep");
    Open("other.htm", "<I>other</I>");
    const std::string own = Open("t.htm", "a<b>c</b>");
    // An existing file: the question comes, and No keeps the file.
    script.Answer(TDialogAnswer::Accepted(docs.File("plain")));
    script.AnswerButton(mrNo);
    form->SavewithoutHTMLTags1Click();
    EXPECT_EQ(script.Shown.back().Text, docs.File("plain.txt") + " exists.  Overwrite?");
    EXPECT_EQ(docs.Read("plain.txt"), "keep");
    EXPECT_EQ(Children(), 2);
    // The file of an open document (its own or another's) is refused with a message.
    for (const char* name : {"t.htm", "other.htm"}) {
        script.Answer(TDialogAnswer::Accepted(docs.File(name)));
        form->SavewithoutHTMLTags1Click();
        EXPECT_EQ(script.Shown.back().Kind, "MessageDlg") << name;
        EXPECT_NE(script.Shown.back().Text.find("open in the editor"), std::string::npos) << name;
        EXPECT_EQ(Children(), 2) << name;
    }
    // The command first saves the document itself, which adds the missing final "\n".
    EXPECT_EQ(docs.Read("t.htm"), "a<b>c</b>\n");  // saved first, as the command does
    EXPECT_EQ(docs.Read("other.htm"), "<I>other</I>");
    EXPECT_EQ(Active()->Caption(), own);
    // A name the dialog has already asked about is not asked again.
    TFileDialogOptions asked;
    asked.FileName = docs.File("plain.txt");
    // When the dialog has already confirmed this exact name, ConfirmOverwrite returns true without
    // asking again.
    asked.OverwriteConfirmed = true;
    const size_t before = script.Shown.size();
    EXPECT_TRUE(ConfirmOverwrite(asked, docs.File("plain.txt")));
    EXPECT_EQ(script.Shown.size(), before);
}

TEST_F(Documents, DroppedFilesOpenAndCtrlWrapsTheSelectionInALink) {
    Start();
    docs.Write("Other Page.HTM", "o");
    form->DropFile(docs.File("Other Page.HTM"), false);
    ASSERT_EQ(Children(), 1);
    TMDIChild* doc = Active();
    // This selects column 1 up to column 2, which is "o".
    doc->Editor->SelectParaRange(TParaPos{1, 1}, TParaPos{1, 2}, true);
    // A drop with Ctrl wraps the selection in a link to the file's name, relative to the
    // document's folder. No window opens.
    form->DropFile(docs.File("Other Page.HTM"), true);
    // The link keeps the name's letter case: on this system names differ by case.
    EXPECT_EQ(doc->Editor->Store().ParaText(1), "<A HREF=\"Other Page.HTM\">o</A>");
    EXPECT_EQ(Children(), 1);
}

TEST_F(Documents, PicturesGoToTheInsertImageRoadNotToADocument) {
    Start();
    docs.Write("pic.png", "not really");
    // A picture file is not opened as a document.
    form->OpenDocument(docs.File("pic.png"), false);
    EXPECT_EQ(Children(), 0);
    std::string asked;
    form->ShowInsertImageDialog = [&](const std::string& name, std::string& tag) {
        asked = name;
        tag = "<IMG SRC=\"pic.png\">";
        return true;
    };
    Open("page.htm", "\n");
    // A ".gif" name is dropped that was never written. It still goes to the insert image dialog,
    // and the tag the dialog returns is inserted at the caret.
    form->DropFile(docs.File("pic.png").substr(0, docs.File("pic.png").size() - 4) + ".gif", false);
    EXPECT_EQ(asked, docs.File("pic.gif"));
    EXPECT_EQ(Active()->Editor->Store().ParaText(1), "<IMG SRC=\"pic.png\">");
}

TEST_F(Documents, InsertTagPairLeavesTheCaretBetweenTheTags) {
    Start();
    form->FileNewItemClick();
    form->InsertTagPair("<B>", "</B>");
    Type(Active(), "x");
    EXPECT_EQ(Active()->Editor->Store().ParaText(1), "<B>x</B>");
    // The caret sits after "x", before "</B>", so the text lands between the two tags.
    form->InsertAtCaret("<BR>");
    EXPECT_EQ(Active()->Editor->Store().ParaText(1), "<B>x<BR></B>");
}

TEST_F(Documents, FixedTextTagCommandsInsertTheirPairOrText) {
    Start();
    struct Case { const char* command; const char* typed; const char* selected; const char* line; };
    const Case cases[] = {
        {"EM1", "x", "", "<EM>x</EM>"},                  // the caret stands between the pair
        {"Comment1", "", "note", "<!-- note -->"},       // a pair wraps the selection, blanks kept
        {"LeftJustify1", "", "", "<P ALIGN=\"left\"></P>"},
        {"HardRule1", "x", "", "<HR>x"},                 // a text leaves the caret after it
        {"TradeMark1", "", "", "&#153;"},
    };
    for (const Case& c : cases) {
        form->FileNewItemClick();
        TMDIChild* doc = Active();
        Type(doc, c.selected);
        // The typed text is selected from column 1 to just past its last character, such as 1 to 5
        // for "note".
        if (*c.selected) doc->Editor->SelectParaRange(TParaPos{1, 1}, TParaPos{1, 1 + static_cast<int32_t>(std::strlen(c.selected))}, true);
        const TTagCommand* command = FindTagCommand(c.command);
        ASSERT_NE(command, nullptr) << c.command;
        doc->RunTagCommand(*command);
        Type(doc, c.typed);
        EXPECT_EQ(doc->Editor->Store().ParaText(1), c.line) << c.command;
        // Each window is left unmodified, so no save question is left pending for it.
        doc->SetModified(false);
    }
    // Names are unique: a command is found by its name.
    std::set<std::string> names;
    for (const TTagCommand& c : TagCommands()) EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
    EXPECT_EQ(FindTagCommand("NoSuchCommand"), nullptr);
}

TEST_F(Documents, PrintingToPdfWritesTheDocument) {
    Start();
    Open("p.htm", "<P>printed\n");
    script.Answer(TDialogAnswer::Accepted(docs.File("out.pdf")));
    form->Print1Click();
    ASSERT_TRUE(FileExists(docs.File("out.pdf")));
    // A PDF file starts with the bytes "%PDF".
    EXPECT_EQ(docs.Read("out.pdf").substr(0, 4), "%PDF");
}

// --- live preview -------------------------------------------------------------------------

TEST(PreviewBuffer, MarkerStandsAtTheCaretAndParagraphsEndInLineBreaks) {
    // The marker goes in at the given line and column. Every paragraph ends in "\n", and the
    // store's final empty paragraph adds one more.
    TParaList store(nullptr, false, 0);
    for (const char* line : {"<P>ab", "cd"}) store.AppendPara(line, static_cast<int32_t>(strlen(line)), false);
    const std::string m = kPreviewMarker;
    struct Row { int line, col; std::string expected; };
    const Row rows[] = {
        {2, 1, "<P>ab\n" + m + "cd\n\n"},     // column 1
        {1, 3, "<P" + m + ">ab\ncd\n\n"},     // mid-line, inside a tag
        {2, 9, "<P>ab\ncd" + m + "\n\n"},     // past the end of the line
        {3, 1, "<P>ab\ncd\n" + m + "\n"},     // the last, empty paragraph
    };
    for (const Row& r : rows) EXPECT_EQ(BuildPreviewBuffer(store, r.line, r.col), r.expected) << r.line << ":" << r.col;
}

TEST(PreviewBuffer, WrappedLinesOfAParagraphAreJoinedAsTheyStand) {
    TParaList store(nullptr, true, 0);
    store.SetWrapColumn(6);
    const std::string text = "one two three";
    store.AppendPara(text.data(), static_cast<int32_t>(text.size()), false);
    ASSERT_GT(store.LineCount(), 2);
    int32_t offset = 0;
    store.LineToPara(2, offset);
    const std::string out = BuildPreviewBuffer(store, 2, 1);
    EXPECT_EQ(out, text.substr(0, static_cast<size_t>(offset)) + kPreviewMarker + text.substr(static_cast<size_t>(offset)) +
                       "\n\n");
}

TEST(PreviewPictures, NamesBecomeLocalPaths) {
    struct Row { const char* src; const char* expected; };
    // A file: URL loses its scheme, in any letter case, and has %20 decoded. A relative name is
    // joined to the base folder and an absolute path stays as it is. An http name yields an empty
    // path.
    const Row rows[] = {
        {"file:///img/a.gif", "/img/a.gif"},
        {"FILE:///img/My%20Pic.gif", "/img/My Pic.gif"},
        {"pics/b.png", "/site/pics/b.png"},
        {"/abs/c.jpg", "/abs/c.jpg"},
        {"http://example.invalid/d.gif", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(PicturePathOfSrc(r.src, "/site/"), r.expected) << r.src;
}

TEST_F(PreviewDocuments, KeyReleasesRebuildThePreviewAndScrollToTheMarker) {
    Start();
    Open("p.htm", "<P>ab\ncd\n");
    TMDIChild* doc = Active();
    ASSERT_TRUE(doc->RealTimePreview);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->Loads.size(), 1u);
    // Opening loads the buffer once and scrolls to the marker's anchor, which the renderer is
    // asked for by the name "tyrkq".
    EXPECT_EQ(last->Positions.back(), "tyrkq");
    doc->Editor->MoveCaret(1, 2, true, false, true);
    QTest::keyClick(doc->Editor, Qt::Key_X);
    ASSERT_EQ(last->Loads.size(), 2u);
    EXPECT_EQ(last->Loads.back(), std::string("<P>ab\nx") + kPreviewMarker + "cd\n\n");
}

TEST_F(PreviewDocuments, WithThePreviewOffKeysDoNotTouchTheViewerAndOnRebuildsAtOnce) {
    Start();
    Open("p.htm", "x\n");
    TMDIChild* doc = Active();
    doc->SetPreview(false);
    const size_t loads = last->Loads.size();
    QTest::keyClick(doc->Editor, Qt::Key_Y);
    // With the preview off, a key loads nothing and the viewer widget is hidden. Turning the
    // preview back on loads exactly once.
    EXPECT_EQ(last->Loads.size(), loads);
    EXPECT_TRUE(doc->PageViewer1()->Widget()->isHidden());
    doc->SetPreview(true);
    EXPECT_EQ(last->Loads.size(), loads + 1);
}

TEST_F(PreviewDocuments, ARendererErrorWhileTypingGoesQuietlyToTheStatusBar) {
    Start();
    Open("p.htm", "<!-- open\n");
    last->Fail = true;
    script.Shown.clear();
    QTest::keyClick(Active()->Editor, Qt::Key_Z);
    EXPECT_TRUE(script.Shown.empty());
    // A renderer exception while typing produces no dialog, only the status text "Preview: "
    // followed by its message.
    EXPECT_EQ(form->StatusLine()->SimpleText(), "Preview: Too many columns");
}

TEST_F(PreviewDocuments, LinkHoverShowsTheTargetAndTheEditorMouseClearsIt) {
    Start();
    Open("p.htm", "x\n");
    last->OnHotSpotCovered("next.htm");
    EXPECT_EQ(form->StatusLine()->SimpleText(), "next.htm");
    // Moving the mouse over the editor clears the hovered link's target from the status bar.
    Active()->EditorMouseMove();
    EXPECT_EQ(form->StatusLine()->SimpleText(), "");
}

TEST_F(PreviewDocuments, PicturesLoadRelativeToTheDocumentAndMissingOnesGiveNone) {
    Start();
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(PathToQ(docs.File("dot.bmp")), "BMP"));
    Open("p.htm", "x\n");
    // A relative picture name is read from the document's folder. A missing file gives a null
    // image.
    const QImage got = last->OnBitmapRequest("dot.bmp");
    EXPECT_EQ(got.size(), QSize(3, 2));
    EXPECT_TRUE(last->OnBitmapRequest("missing.gif").isNull());
}

TEST_F(Documents, ThePagePreviewFollowsTheCaretDownALongPage) {
    Ini().WriteBool("Settings", "EWSplitView", true);
    Start();
    // This test uses the real viewer, sized and shown so that its scroll bar has a real range.
    form->resize(900, 700);
    form->show();
    std::string page;
    for (int i = 0; i < 300; ++i) page += "<P>Paragraph " + std::to_string(i) + "\n";
    Open("long.htm", page);
    TMDIChild* doc = Active();
    ASSERT_TRUE(doc->RealTimePreview);
    auto* viewer = doc->findChild<QAbstractScrollArea*>(QStringLiteral("PageViewer1"));
    ASSERT_NE(viewer, nullptr);
    const int top = viewer->verticalScrollBar()->value();  // the marker's block at the top
    doc->Editor->MoveCaret(1, 290, true, false, true);
    QTest::keyClick(doc->Editor, Qt::Key_X);
    EXPECT_GT(viewer->verticalScrollBar()->value(), top + 1000);
    EXPECT_NE(doc->PreviewBuffer().find("<P>Paragraph 288\nx|<A NAME=\"tyrkq\"></A><P>Paragraph 289"), std::string::npos);
}

// --- end to end ---------------------------------------------------------------------------

TEST_F(Documents, EndToEndTypeIntoARealFileAndSave) {
    Start();
    form->show();
    docs.Write("site.htm", "<HTML>\n<BODY>\n</BODY>\n</HTML>\n");
    form->OpenDocument(docs.File("site.htm"), false);
    TMDIChild* doc = Active();
    ASSERT_NE(doc, nullptr);
    doc->Editor->MoveCaret(7, 2, true, false, true);  // after "<BODY>"
    QTest::keyClicks(doc->Editor, "Hi");
    QTest::keyClick(doc->Editor, Qt::Key_Return);
    QTest::keyClicks(doc->Editor, "there");
    ProcessMessages();
    EXPECT_EQ(StatusPanel(0), "Modified");
    form->Item("FileSaveItem")->trigger();
    // The file is Unix, so the save keeps LF line ends. No dialog may appear along the way.
    EXPECT_EQ(docs.Read("site.htm"), "<HTML>\n<BODY>Hi\nthere\n</BODY>\n</HTML>\n");
    EXPECT_FALSE(doc->Modified());
    EXPECT_TRUE(script.Shown.empty()) << ::testing::PrintToString(Shown());
}
