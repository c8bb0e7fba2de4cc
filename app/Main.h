#pragma once
// The main frame window: an MDI frame holding the menus, the two tool bars, the file panel
// ("docpanel"), the document tab set "TabSet1" and the status bar "StatusLine". It builds itself
// from the settings store at start-up (FormCreate), opens the command-line files when first
// shown (DoShow), and hands its geometry back to the settings when it is destroyed
// (FormDestroy). It is also the program's TMainServices.
//
// Components are found by their names (objectName): menu items are QActions named as the
// commands ("FileOpenItem", "WindowCascadeItem" ...), tool-bar buttons are TSpeedItems named as theirs ("SpeedItem1",
// "SaveBtn" ...). A command whose tool or road does not exist in this build stays disabled.

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "DocumentHost.h"
#include "FindDialogs.h"
#include "engine/MainServices.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class TMessageTarget;
class TNewSplashBox;
class TSpeedBar;
class TSpeedItem;
class TSaveableWindow;
class TExtListView;
class TShellNode;
class TShellTree;
class TSetupManager;
class TStatusLine;
class TKitSplitter;
class TMRUManager;
class TMDIChild;
class QPrinter;
class TStringList;
class TVeController;
struct TMessage;

class TMainForm : public QMainWindow, public TMainServices, public TDocumentHost {
    Q_OBJECT
public:
    // programDir: the folder the program's companion files are looked for in; empty means the
    // folder of the running program.
    explicit TMainForm(const std::string& programDir = std::string());
    ~TMainForm() override;

    // Files named on the command line; DoShow opens them in order when the window first shows.
    std::vector<std::string> CommandLineFiles;

    // --- life cycle -------------------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void DoShow();
    void FormDestroy();
    void CheckStartupFiles();
    void WMShowTip();
    void WMProgress(intptr_t percent);
    void ShowHint(const std::string& hint) override;
    void UpdateMenuItems() override;
    // UpdateMenuItems from the event loop, once however often it is asked for before it runs.
    void PostMenuUpdate();

    // --- the Tools menu ---------------------------------------------------------------------
    void BuildToolsMenu();
    void ClearToolsMenu();
    void RunTool(QAction* sender);

    // --- commands ---------------------------------------------------------------------------
    void FileExitItemClick();
    void DocumentManager1Click();
    void TabbedWindows1Click();
    void StandardSpeedBarClick();
    void CommonSpeedBarClick();
    void CustomSpeedBarClick();
    void TipOftheDay1Click();
    void HelpAboutItemClick();
    void Tools2Click();
    void MFFR1Click();
    void PageBuilder1Click();
    void FrameDesigner1Click();
    void GIFAnimator1Click();
    void ImageTool1Click();
    void CustomButtons1Click();
    void MRUManager1Click(const std::string& name);
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void TileHorizontally1Click();
    void Minimize1Click();
    void Maximize1Click();
    void Restore1Click();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    // The edit buttons of the standard bar run the active document's commands.
    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void UndoButtonClick();
    // Check Spelling and Tidy of the active document (the Tidy item is hidden: the document
    // window's Edit menu has it).
    void SpellButtonClick();
    void HTMLTidy1Click();
    // Help > Contents, Index and Search for Help on: the help window; Tools > Document Tree.
    void Contents1Click();
    void Index1Click();
    void SearchforHelpon1Click();
    void DocumentTree1Click();

    // --- documents --------------------------------------------------------------------------
    void FileNewItemClick();
    void NewwithDocumentTemplate1Click();
    void FileOpenItemClick();
    void InsertFile1Click();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void SaveAsUnix1Click();
    void SavewithoutHTMLTags1Click();
    void SaveAll1Click();
    void FileCloseItemClick();
    void CloseAll1Click();
    void Print1Click();
    void PrintSetup1Click();
    void OpenURL1Click();
    // --- FTP: the FTP window (File > FTP...) and Save As > Remote (the active document, saved
    // first, uploaded in one step)
    void OpenRemote1Click();
    void SaveAsRemote1Click();
    void Realtimepreview1Click();
    void Viewimages1Click();
    void TabSet1Change(int index);
    // Brings the document of that name to the front, or opens it; then searches Text in it.
    void ShowFileAndFind(const std::string& fileName, const std::string& text) override;
    // Hands a picture to the insert-image dialog; the tag it builds goes to the caret.
    void InsertImageFile(const std::string& fileName);
    // Projects: the one project window on a project file ("" for a new project). An open
    // project window is closed first, through its own question about unsaved changes; when the
    // user keeps it, nothing else opens.
    void OpenProjectFile(const std::string& fileName);
    bool ShowProjectWindow(const std::string& fileName);
    void NewProject1Click();
    void OpenProject1Click();
    bool OpenStyleSheetFile(const std::string& fileName, bool minimised);
    // New > Style Sheet and Open Style Sheet: the style sheet editor, empty or on a file.
    void StyleSheet1Click();
    void OpenStyleSheet1Click();
    // The active child when it is a window with a file of its own other than a document (a
    // style sheet editor); null otherwise. Save, Save As and Save All reach such windows.
    TSaveableWindow* ActiveSaveableWindow() const;
    // Some document or other window with a file of its own is open.
    bool AnySaveableWindow() const;
    void CheckLinkedStyleSheet();
    // A dropped file: pictures to the insert-image road, with Ctrl a link around the
    // selection, otherwise opened as a document.
    void DropFile(const std::string& fileName, bool ctrlHeld);
    // The active child when it is a document window; null otherwise.
    TMDIChild* ActiveDocumentWindow() const;
    // Every document window, in the MDI area's order.
    std::vector<TMDIChild*> DocumentWindows() const;

    // The insert-image dialog (file name in; the tag to insert out; false when cancelled);
    // TInsertImageBox unless a test puts another in. Empty: pictures are reported, not opened.
    std::function<bool(const std::string& fileName, std::string& tag)> ShowInsertImageDialog;

    // --- TMainServices ----------------------------------------------------------------------
    bool Provides(TMainService service) const override;
    TSetupManager* SetupManager() override { return FSetup.get(); }
    TVeHtmlEditor* ActiveEditor() override;
    void InsertAtCaret(const std::string& text) override;
    void InsertTagPair(const std::string& opening, const std::string& closing) override;
    // Opening documents arrives with the document windows; until then each file is reported as
    // not opened.
    void OpenDocument(const std::string& fileName, bool asNew) override;
    void OpenInBrowser(const std::string& target) override;
    void ShowHelpTopic(const std::string& topic) override;
    // Only for editors of open document windows (MainAuthoring.cpp).
    void GotoEditorPosition(TVeHtmlEditor* editor, int para, int pos) override;
    // Tools > Insert Current Date & Time: the chosen line of the date and time dialog goes to
    // the caret (MainAuthoring.cpp).
    void InsertCurrentDateTime1Click();

    // --- browser preview and external programs (MainExternal.cpp) ----------------------------
    // File > Test HTML Document (F9): the active document's test copy in the configured browser;
    // an empty setting is reported.
    void TestHTMLDocument1Click();
    // The two browser buttons: the test copy in the desktop's browser, whatever the setting.
    void IETestButtonClick();
    void NSTestButtonClick();
    // Writes the active document's text to "~test.htm" beside it (an untitled one: in the
    // working directory), keeping its modified flag, and lists the copy in TempFiles; "" when
    // there is no document window or the copy cannot be written (reported).
    std::string PrepareTestFile();
    // The target in the desktop's browser (SystemBrowser).
    void OpenInSystemBrowser(const std::string& target);
    // Tools > Syntax Check: the validator on the active document's copy "~sc.htm"; the report
    // in the syntax-check window.
    void SyntaxCheck1Click();
    // File > Import > RTF: each chosen file converted into a new untitled document.
    void OpenRTFFile1Click();
    // File > Import > Table: the chosen CSV or TSV file as an HTML table at the caret.
    void ImportTable1Click();
    // The open syntax-check window's frame; null when there is none.
    QMdiSubWindow* SyntaxCheckWindow() const;
    // The program that shows pages in the desktop's browser.
    std::string SystemBrowser = "xdg-open";
    // How long the validator may run before it is stopped.
    std::chrono::milliseconds ValidatorTimeout{60000};

    // --- preferences (MainSettings.cpp) --------------------------------------------------------
    // Options > Preferences: the preferences dialog, centred, modal.
    void Preferences1Click();
    void ApplyDocumentSetting(TDocumentSetting setting, int value) override;
    // The document panel and tab set follow the settings; every document re-applies its colouring.
    void SettingsChanged() override;

    // --- TDocumentHost: what the document windows ask of this window -------------------------
    int32_t NextDocumentNumber() const override { return DocumentCounter; }
    TVeController* KeyController() const override { return MainController; }
    QSize DocumentArea() const override;
    void CheckPreviewItems(bool preview, bool images) override;
    void UncheckPreviewItem() override;
    void SelectDocumentTab(int32_t number) override;
    void RenameDocumentTab(int32_t number, const std::string& fileName) override;
    void RemoveDocumentTab(int32_t number) override;
    void ShowDocumentStatus(const std::string& position, const std::string& modified,
                            const std::string& kind) override;
    void RepaintStatus() override;
    void ClearHint() override;
    void DocumentSavedAs(const std::string& fileName) override;
    void MarkupCommandRan(const std::string& name) override { LastMarkupItem = name; }
    std::string LastMarkupCommand() const override { return LastMarkupItem; }
    TFindRequest ShowReplaceDialog() override;
    std::string& FindDialogText() override { return FindDialog1.FindText; }
    bool FindCommand(TCommandPlace place, const std::string& name, std::string& caption, QIcon& icon) override;
    bool ClickCommand(TCommandPlace place, const std::string& name) override;
    void SearchHelp(const std::string& word) override;
    // The find and replace dialogs; the replace dialog is made when it is first shown.
    TFindDialog FindDialog1;
    TReplaceDialog* ReplaceDialog1 = nullptr;

    // --- markup commands of the formatting bar and the headings popup -----------------------
    // Runs the active document's command of that name (nothing without a document window).
    template <const char* Name>
    void ForwardToDocument();
    void HeadingButtonClick();
    // Tools > Document Properties: the document's command, then a linked style sheet is offered.
    void DocumentProperties1Click();
    // HTML Element: the element picker's tag into the active document.
    void HTMLElementButtonClick();
    // Tools > Color Chooser: the active document's colour command.
    void ColorChooser1Click();
    void TopicSearch1Click();
    void EditRightMouseButtonMenu1Click();

    // --- bars, custom buttons and the editor font (MainHandlers.cpp, MainSettings.cpp) --------
    // File > Update Viewer (F8): saves the active document.
    void UpdateViewer1Click();
    // View > Customize Toolbars: the bar's setup window; the layout is kept when it closes.
    void CustomizeStandard1Click();
    void CustomizeFormatting1Click();
    // New Button of the custom bar's popup: a button with the default caption.
    void NewButton1Click();
    // Options > Editor Font...: a fixed-pitch font dialog on section "Font"; on OK the settings
    // and the active document's editor take the font.
    void Font1Click();
    // The bars' layouts under the settings key + "\Standard Toolbar" / "\Format Toolbar".
    void SaveBarLayout(TSpeedBar* bar);
    void SaveBarLayouts();
    void LoadBarLayouts();
    // The rows of the command table, for those who walk every command.
    static std::vector<TCommandInfo> CommandTable();

    // --- components -------------------------------------------------------------------------
    QAction* Item(const QString& name) const;      // a menu item by name; null if none
    TSpeedItem* Button(const QString& name) const;  // a tool-bar button by name; null if none
    QMenu* Menu(const QString& name) const;
    QMdiArea* MDIClient() const { return FMDIClient; }
    TStatusLine* StatusLine() const { return FStatusLine; }
    QTabBar* TabSet1() const { return FTabSet1; }
    QWidget* docpanel() const { return FDocPanel; }
    QLabel* PathPanel() const { return FPathPanel; }
    TSpeedBar* StandardKitBar() const { return FStandardKitBar; }
    TSpeedBar* FormatKitBar() const { return FFormatKitBar; }
    QMenu* HeadingsPopup() const { return FHeadingsPopup; }
    QMenu* CustomButtonPopupMenu() const { return FCustomButtonPopupMenu; }
    TMessageTarget* Messages() const { return FMessages; }

    // --- state of the main window ----------------------------------------------------------
    TNewSplashBox* SplashBox = nullptr;  // alive from the constructor until the first show
    int32_t DocumentCounter = 0;         // running number of document windows and their tabs
    std::unique_ptr<TStringList> TempFiles;  // deleted at exit, first to last
    QWidget* CustomButtonBar = nullptr;  // the custom button bar, when the tool exists
    QObject* LastButton = nullptr;       // the tool button or menu item whose command ran last
    std::string LastMarkupItem;          // the document command Repeat Last Markup runs again
    std::string FileListMask;            // file mask of the file panel's list
    bool FillingFileList = false;        // set while the file panel's list is being filled
    TVeController* MainController = nullptr;  // key-command controller shared by all editors
    TMRUManager* MRUManager1 = nullptr;  // the recent-files list (section "MRU")
    std::string ProgramDir;              // folder of the companion files, ends in '/'
    std::string HelpFile;                // the program file name with extension ".HLP"

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateComponents();
    // The menus, popups, tool bars (on barParent) and their commands, from the command table.
    void CreateCommands(QWidget* barParent);
    void WarnMissing(const std::string& lead, const std::string& path);
    void HandleMessage(TMessage& m);
    void TileChildren(bool sideBySide);
    void SetBarVisible(QWidget* bar, const char* itemName, const char* value);
    void MergeChildMenus();
    // A new untitled document holding the file's text (a converted or downloaded page); a file
    // that cannot be read is reported.
    void OpenConvertedFile(const std::string& fileName);
    // A copy of the document's text named name beside it (or in the working directory), listed
    // in TempFiles; "" when it cannot be written (reported).
    std::string WriteCheckCopy(TMDIChild* doc, const std::string& name);
    // Runs a document command on the active document window, if there is one.
    void ForDocument(void (TMDIChild::*handler)());

    std::unique_ptr<TSetupManager> FSetup;
    TMessageTarget* FMessages = nullptr;
    QMdiArea* FMDIClient = nullptr;
    TStatusLine* FStatusLine = nullptr;
    QTabBar* FTabSet1 = nullptr;
    QWidget* FDocPanel = nullptr;
    QLabel* FPathPanel = nullptr;
    TKitSplitter* FSplitter = nullptr;
    TSpeedBar* FStandardKitBar = nullptr;
    TSpeedBar* FFormatKitBar = nullptr;
    QMenu* FHeadingsPopup = nullptr;
    QMenu* FCustomButtonPopupMenu = nullptr;
    QMenu* FToolsMenu = nullptr;
    QMenu* FRecentMenu = nullptr;
    TCommandSet FCommands;  // the menus, items and buttons of the command table
    bool FShown = false;
    bool FDestroyed = false;
    bool FMenuUpdatePosted = false;
    QMetaObject::Connection FFocusHook;
    std::vector<QPointer<QMenu>> FMergedMenus;  // the active document's menus, shown in the menu bar
    std::unique_ptr<QPrinter> FPrinter;  // the printer chosen by Print and Print Setup
    std::string FOpenDialogName;       // the open dialog's last name
    std::string FStyleSheetFile;       // the style sheet last opened for a linking document

    // --- the file panel (MainFilePanel.cpp): the folder tree "ShellTree1" above a splitter, the
    // folder's name in "PathPanel" and its files matching FileListMask in "ListView1" ------------
public:
    // Start-up: the mask from the settings, the popup's check marks, the tree on the current
    // folder and the list filled.
    void InitFilePanel();
    // Refills the list from the tree's folder: nothing while docpanel is hidden; a call made while
    // a fill runs is done again after it.
    void FillFileList();
    // Whether the list shows FileName: Mask holds "*.*", or one of its ';'-separated parts has
    // the extension ".*" or the file's extension (letter case ignored).
    static bool MatchesFileMask(const std::string& mask, const std::string& fileName);
    TShellTree* ShellTree1() const { return FShellTree1; }
    TExtListView* ListView1() const { return FListView1; }
    QMenu* FileListPopup() const { return FFileListPopup; }
    // The selected file of the list with its folder; "" when none is selected.
    std::string SelectedListFile() const;
    // The popup's commands.
    void ListView1DblClick();
    void FileListInsertLink1Click();
    void AllFiles1Click();
    void HTMLFiles1Click();
    void ImageFiles1Click();
    void CSSFiles1Click();
    void ASPFiles1Click();
    void SetAsDefault1Click();
    void FileListRefresh1Click();
    void FileListDelete1Click();
    // Drags onto the list or a folder of the tree: only the FTP window's remote list is
    // accepted; a drop downloads its selection into the list's folder or the node's folder.
    bool ListView1DragOver(QObject* source) const;
    void ListView1DragDrop(QObject* source);
    void ShellTree1DragDrop(QObject* source, TShellNode* target);
    // The open and save dialogs moved to another folder: the tree follows when the settings ask
    // for it ("Synchronize File Manager").
    void FileDialogFolderChanged(const std::string& folder) override;

private:
    void CreateFilePanel();
    void FileListMaskClick(const char* itemName);
    // The popup's check marks and column 0's caption from FileListMask.
    void ShowFileListMask();
    void DownloadDropped(QObject* source, const std::string& folder);
    TShellTree* FShellTree1 = nullptr;
    TExtListView* FListView1 = nullptr;
    TKitSplitter* FFileSplitter = nullptr;
    QMenu* FFileListPopup = nullptr;
    bool FFileListRefill = false;  // a fill was asked for while one ran
};
