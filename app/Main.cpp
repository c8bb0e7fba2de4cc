/*
 * Builds and runs the main window that holds the document windows. The constructor shows the
 * splash and creates the widgets; FormCreate then loads the settings into FSetup, checks the
 * startup files and restores the bars, menus and recent files. On the first showEvent, opening the
 * command-line files and showing the tip are deferred to the event loop. Document windows are
 * TMDIChild widgets inside FMDIClient's sub windows, and the tab bar, status line and menus are
 * kept current from signals and posted messages. FormDestroy saves geometry, bar layouts and
 * recent files and resets FSetup; code that reads FSetup after that checks it first.
 */
#include "Main.h"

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
#include <QTabBar>

#include "Artwork.h"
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
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Align.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/Messages.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "Testbox.h"
#include "widgets/KitSplit.h"
#include "widgets/MRUList.h"
#include "widgets/SpeedBar.h"

TMainForm::TMainForm(const std::string& programDir) {
    // Constructor: the splash first, then the window's components, then FormCreate.
    SplashBox = new TNewSplashBox(this);
    SplashBox->ShowAndPaint();
    FillingFileList = false;
    // An empty programDir falls back to Setup::GetProgramDir; a given one gets a trailing
    // delimiter.
    ProgramDir = programDir.empty() ? Setup::GetProgramDir() : IncludeTrailingPathDelimiter(programDir);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora Pro"));
    CreateComponents();
    ShowInsertImageDialog = [this](const std::string& name, std::string& tag) { return ShowInsertImageBox(this, name, tag); };
    // The services and the dialog parent are registered before FormCreate, so they are in place
    // for everything FormCreate calls.
    SetMainServices(this);
    SetDialogParent(this);
    FormCreate();
}

TMainForm::~TMainForm() {
    // Children that are still open go while the main window they report to is whole.
    disconnect(FMDIClient, nullptr, this, nullptr);
    disconnect(FTabSet1, nullptr, this, nullptr);
    // Each sub window is deleted outright; unlike in closeEvent, no child can refuse here.
    for (QMdiSubWindow* w : FMDIClient->subWindowList()) delete w;
    FormDestroy();
    // A global registration is cleared only while it still names this window, so one set by
    // another window stays.
    if (MainServices() == this) SetMainServices(nullptr);
    if (DialogParent() == this) SetDialogParent(nullptr);
}

// --- components ------------------------------------------------------------------------------

void TMainForm::CreateComponents() {
    // The client area: bars on top, the tab set at the bottom, the file panel and its splitter
    // on the left, the custom button bar (when there is one) on the right, the MDI area filling
    // the rest.
    auto* central = new QWidget(this);
    CreateCommands(central);
    FTabSet1 = new QTabBar(central);
    FTabSet1->setObjectName(QStringLiteral("TabSet1"));
    FTabSet1->setShape(QTabBar::RoundedSouth);
    FTabSet1->setExpanding(false);
    // The tab bar's height is its size hint, or 24 pixels while the hint has no height.
    FTabSet1->resize(FTabSet1->width(), FTabSet1->sizeHint().height() > 0 ? FTabSet1->sizeHint().height() : 24);
    SetAlign(FTabSet1, alBottom);
    FDocPanel = new QWidget(central);
    FDocPanel->setObjectName(QStringLiteral("docpanel"));
    FDocPanel->resize(200, FDocPanel->height());
    CreateFilePanel();
    SetAlign(FDocPanel, alLeft);
    FSplitter = new TKitSplitter(central);
    FSplitter->setObjectName(QStringLiteral("KitSplitter1"));
    // The splitter sizes the file panel against the MDI area.
    FSplitter->SetControlFirst(FDocPanel);
    FSplitter->SetAlign(alLeft);
    FMDIClient = new QMdiArea(central);
    FMDIClient->setObjectName(QStringLiteral("MDIClient"));
    SetAlign(FMDIClient, alClient);
    FSplitter->SetControlSecond(FMDIClient);
    setCentralWidget(central);

    FStatusLine = new TStatusLine(this);
    FStatusLine->setObjectName(QStringLiteral("StatusLine"));
    setStatusBar(FStatusLine);

    MainController = CreateMainController(this);
    MainController->setObjectName(QStringLiteral("MainController"));

    MRUManager1 = new TMRUManager(this);
    MRUManager1->setObjectName(QStringLiteral("MRUManager1"));
    MRUManager1->SetRecentMenu(FRecentMenu);
    MRUManager1->OnClick = [this](TObject*, const std::string& name, const std::string&, intptr_t) {
        MRUManager1Click(name);
    };

    FMessages = new TMessageTarget(this);
    FMessages->OnMessage = [this](TMessage& m) { HandleMessage(m); };

    connect(FTabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
    // w is null when no sub window is active any more; the menus are updated in both cases.
    connect(FMDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w)
            if (auto* doc = qobject_cast<TMDIChild*>(w->widget())) doc->FormActivate();
        UpdateMenuItems();
    });
}

// --- life cycle ------------------------------------------------------------------------------

void TMainForm::FormCreate() {
    DocumentCounter = 0;
    const QIcon VelmoraProIcon = VelmoraIcon();
    QApplication::setWindowIcon(VelmoraProIcon);
    setWindowIcon(VelmoraProIcon);
    Item(QStringLiteral("HTMLTidy1"))->setVisible(false);

    Setup::SetWorkingDir(GetCurrentDir());
    // FSetup must exist before CheckStartupFiles, which reads the dictionary, image viewer and
    // other paths from it.
    FSetup = std::make_unique<TSetupManager>(Setup::GetRegistryKeyPath());
    // A settings file that could not be read was kept aside and the defaults apply: say so.
    if (const std::string& why = TRegistryStore::Instance().LoadMessage(); !why.empty()) MessageDlg(why, mtWarning, mbOK);
    CheckStartupFiles();

    // The stored position and size apply only to a window that was not maximized.
    if (!FSetup->Maximize()) {
        move(FSetup->WindowLeft(), FSetup->WindowTop());
        resize(FSetup->WindowWidth(), FSetup->WindowHeight());
    } else {
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    Item(QStringLiteral("DocumentManager1"))->setChecked(FSetup->ShowDocManager());
    FDocPanel->setVisible(FSetup->ShowDocManager());
    Item(QStringLiteral("TabbedWindows1"))->setChecked(FSetup->TabbedWindows());
    FTabSet1->setVisible(FSetup->TabbedWindows());

    TempFiles = std::make_unique<TStringList>();
    // This ensures the trailing delimiter whichever branch of the constructor set ProgramDir.
    ProgramDir = IncludeTrailingPathDelimiter(ProgramDir);

    TRegIniFile& ini = FSetup->IniFile();
    const std::string workDir = ini.ReadString("Settings", "WorkDir", "");
    // The working directory from the settings replaces the current directory set above, but only
    // when that folder exists.
    if (!workDir.empty()) {
        if (!DirectoryExists(workDir))
            MessageDlg("Working Directory does not exist: " + workDir, mtError, mbOK);
        else
            Setup::SetWorkingDir(workDir);
    }

    InitFilePanel();

    SetApplicationTitle("Velmora Pro 3.0");
    // The help file is the program's own path with its extension changed to .HLP.
    HelpFile = ChangeFileExt(PathFromQ(QCoreApplication::applicationFilePath()), ".HLP");

    // Hints go to the status line (event()); the active form's changes update the menus. The
    // update comes from the event loop: a focus change also fires while a dialog (a child of this
    // window) is being destroyed, when its half-freed children must not be looked at.
    FFocusHook = connect(qApp, &QApplication::focusChanged, this, [this] { PostMenuUpdate(); });

    Setup::UseActualCharacters = ini.ReadBool("Settings", "UseActualCharacters", false);
    Setup::NewlineAfterTitle = ini.ReadBool("Settings", "NewlineAfterTitle", false);
    Setup::FileDialogFilter = ini.ReadString("Settings", "FileDialogFilter", "");
    // An empty stored filter falls back to the built-in default, so a blank value never leaves the
    // file dialogs without a filter.
    if (Setup::FileDialogFilter.empty()) Setup::FileDialogFilter = Setup::kDefaultFileDialogFilter;
    Setup::ImageDlgFilter = ini.ReadString("Settings", "ImageDlgFilter", "");
    if (Setup::ImageDlgFilter.empty()) Setup::ImageDlgFilter = Setup::kDefaultImageDlgFilter;

    // Without stored values, the standard bar shows and the format bar stays hidden.
    FStandardKitBar->setVisible(ini.ReadBool("Settings", "DisplayStandardToolBar", true));
    FFormatKitBar->setVisible(ini.ReadBool("Settings", "DisplayFormatToolBar", false));
    // The bars as the user last customised them; a layout is kept when customising ends.
    LoadBarLayouts();
    // Each handler captures its own bar, so customising one bar saves only that bar's layout.
    for (TSpeedBar* bar : {FStandardKitBar, FFormatKitBar})
        bar->OnCustomize = [this, bar](TObject*) { SaveBarLayout(bar); };

    // The custom bar exists only when the authoring tools offer a factory and that factory returns
    // a bar. It is then placed on the right of the client area and starts hidden unless the
    // settings say otherwise.
    if (AuthoringTools().CreateCustomButtonBar) {
        CustomButtonBar = AuthoringTools().CreateCustomButtonBar(this);
        if (CustomButtonBar) {
            CustomButtonBar->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(CustomButtonBar, &QWidget::customContextMenuRequested, this,
                    [this](const QPoint& p) { FCustomButtonPopupMenu->popup(CustomButtonBar->mapToGlobal(p)); });
            CustomButtonBar->setParent(centralWidget());
            SetAlign(CustomButtonBar, alRight);
            CustomButtonBar->setVisible(ini.ReadBool("Settings", "DisplayCustomToolBar", false));
        }
    }

    {
        // The recent files are read through their own settings object, scoped so that it is
        // released right after loading.
        TRegIniFile mru(Setup::GetRegistryKeyPath());
        MRUManager1->LoadFromIni(TIniObject(&mru), "MRU");
    }

    // The check marks follow the bars' real visibility; with no custom bar, its item stays
    // unchecked.
    Item(QStringLiteral("StandardSpeedBar"))->setChecked(!FStandardKitBar->isHidden());
    Item(QStringLiteral("CommonSpeedBar"))->setChecked(!FFormatKitBar->isHidden());
    Item(QStringLiteral("CustomSpeedBar"))->setChecked(CustomButtonBar && !CustomButtonBar->isHidden());

    LoadQuickKeys();

    LastButton = nullptr;
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Velmora Pro 3.0"));
    // The Tools items are appended to the menu as it has been built so far.
    BuildToolsMenu();
    UpdateMenuItems();
}

void TMainForm::WarnMissing(const std::string& lead, const std::string& path) {
    MessageDlg(lead + path + " could not be found.", mtWarning, mbOK);
}

void TMainForm::CheckStartupFiles() {
    const std::string configDir = Setup::GetConfigDir();
    const std::string programDir = IncludeTrailingPathDelimiter(ProgramDir);
    // Each table is looked for in the config folder, then in the program folder. For example, with
    // attributes.txt only in the program folder, that copy is loaded; with it in neither folder,
    // the message names the program-folder path.
    for (const char* table : {"attributes.txt", "elements.txt"}) {
        std::string path = configDir + table;
        if (!FileExists(path)) path = programDir + table;
        if (FileExists(path)) {
            // The first letter picks the loader: 'a' for attributes.txt, otherwise the element
            // table.
            const bool loaded = table[0] == 'a' ? LoadAttributeTable(path) : LoadElementTable(path);
            if (!loaded) ShowMessage("Cannot read file: " + path);
        } else {
            // The message names the file that is missing, not only the folder looked in.
            ShowMessage("File not found: " + path);
        }
    }

    const std::string dict = FSetup->Dictionary();
    // Only a dictionary path with a folder part is checked; a bare file name draws no warning.
    if (!ExtractFilePath(dict).empty() && !FileExists(dict)) WarnMissing("Main dictionary file ", dict);
    const std::string userDictDir = ExtractFilePath(FSetup->UserDictionary());
    if (!userDictDir.empty() && !DirectoryExists(userDictDir)) WarnMissing("Custom dictionary directory ", userDictDir);
    const std::string viewer = FSetup->ImageViewer();
    if (!viewer.empty() && !FileExists(viewer)) WarnMissing("Image Editor: ", viewer);

    TRegIniFile& ini = FSetup->IniFile();
    const std::string workDir = ini.ReadString("Settings", "WorkDir", "");
    if (!workDir.empty() && !DirectoryExists(workDir)) WarnMissing("Working directory ", workDir);

    // The SP paths are checked only while SP is turned on. An empty value is skipped, and the
    // folder flag chooses between a folder test and a file test.
    if (ini.ReadBool("SP Settings", "Use SP", false)) {
        struct Check { const char* value; const char* lead; bool folder; };
        static const Check checks[] = {{"SP Directory", "SP directory ", true},
                                       {"SP Catalog Directory", "SP Catalog directory ", true},
                                       {"NSGMLS Path", "NSGMLS ", false},
                                       {"SGML Catalog", "SGML Catalog ", false}};
        for (const Check& c : checks) {
            const std::string v = ini.ReadString("SP Settings", c.value, "");
            if (v.empty()) continue;
            if (c.folder ? !DirectoryExists(v) : !FileExists(v)) WarnMissing(c.lead, v);
        }
    }

    const std::string cfg = ini.ReadString("Settings", "Config Dir", "");
    if (!cfg.empty() && !DirectoryExists(cfg)) WarnMissing("Config directory ", cfg);

    // The help and script folders are expected inside the program folder.
    if (!DirectoryExists(programDir + "help/")) WarnMissing("Help directory ", programDir + "help/");
    if (!DirectoryExists(programDir + "js/")) WarnMissing("JavaScript directory ", programDir + "js/");
}

void TMainForm::FormShow() { FTabSet1->setVisible(FSetup->TabbedWindows()); }

void TMainForm::DoShow() {
    // The splash goes before any document opens, so it cannot cover a box that a failing file
    // shows.
    delete SplashBox;
    SplashBox = nullptr;
    // Command-line names are expanded to full paths before they are opened.
    for (const std::string& arg : CommandLineFiles) OpenDocument(ExpandFileName(arg), false);
    // The tip is posted rather than shown here, so it comes after the documents are open.
    FMessages->Post(WM_SHOWTIP);
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // showEvent runs again after a hide or a restore; FShown limits the start-up work to the first
    // showing.
    if (FShown) return;
    FShown = true;
    FormShow();
    // The rest runs once the window is on the screen, so that a box it shows (a command-line
    // file that cannot be opened) stands over the painted window.
    PostToUiThread([this] { DoShow(); }, this);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Every child is asked first; one refusal keeps the whole window open.
    FMDIClient->closeAllSubWindows();
    // closeAllSubWindows leaves open any child that refused to close, and a remaining child
    // cancels the close.
    if (!FMDIClient->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TMainForm::FormDestroy() {
    // The flag makes a second call do nothing; without FSetup there is nothing to save.
    if (FDestroyed || !FSetup) return;
    FDestroyed = true;
    disconnect(FFocusHook);
    // The help window, when the program has one, is closed with the other children.
    FSetup->SetMaximize(isMaximized());
    FSetup->SetWindowTop(y());
    FSetup->SetWindowLeft(x());
    FSetup->SetWindowWidth(width());
    FSetup->SetWindowHeight(height());
    // After this reset FSetup is null, which WMShowTip checks for.
    FSetup.reset();
    SaveBarLayouts();
    // A setup window still open must not report to a window that is going.
    for (TSpeedBar* bar : {FStandardKitBar, FFormatKitBar}) bar->OnCustomize = nullptr;
    {
        TRegIniFile mru(Setup::GetRegistryKeyPath());
        MRUManager1->SaveToIni(TIniObject(&mru), "MRU");
    }
    if (TempFiles) {
        // Every temporary file named in TempFiles is deleted before the list is freed.
        for (int i = 0; i < TempFiles->Count(); ++i) DeleteFile((*TempFiles)[i]);
        TempFiles.reset();
    }
    delete CustomButtonBar;
    // Clearing the pointer makes later tests of CustomButtonBar see no bar.
    CustomButtonBar = nullptr;
}

void TMainForm::HandleMessage(TMessage& m) {
    // Any other message is ignored.
    if (m.Msg == WM_SHOWTIP)
        WMShowTip();
    else if (m.Msg == WM_PROGRESS)
        WMProgress(m.LParam);
}

void TMainForm::WMShowTip() {
    // FSetup is checked because it is null once FormDestroy has run.
    if (FSetup && FSetup->ShowTipsAtStartup()) TipOftheDay1Click();
}

// Progress goes to status panel 1 as a percentage; for example, 40 shows "40%".
void TMainForm::WMProgress(intptr_t percent) { FStatusLine->SetPanelText(1, IntToStr(percent) + "%"); }

void TMainForm::ShowHint(const std::string& hint) { FStatusLine->SetSimpleText(hint); }

bool TMainForm::event(QEvent* e) {
    // Status tips of menu items and buttons are taken here and shown as the hint; returning true
    // stops QMainWindow from handling them as well.
    if (e->type() == QEvent::StatusTip) {
        ShowHint(FromQString(static_cast<QStatusTipEvent*>(e)->tip()));
        return true;
    }
    return QMainWindow::event(e);
}

TMDIChild* TMainForm::ActiveDocumentWindow() const {
    QMdiSubWindow* w = FMDIClient->currentSubWindow();
    // The result is null when no sub window is current or when its widget is not a document
    // window.
    return w ? qobject_cast<TMDIChild*>(w->widget()) : nullptr;
}

std::vector<TMDIChild*> TMainForm::DocumentWindows() const {
    std::vector<TMDIChild*> out;
    for (QMdiSubWindow* w : FMDIClient->subWindowList())
        if (auto* doc = qobject_cast<TMDIChild*>(w->widget())) out.push_back(doc);
    return out;
}

// --- the Tools menu --------------------------------------------------------------------------

void TMainForm::BuildToolsMenu() {
    TRegIniFile& ini = FSetup->IniFile();
    // The section holds Count and one TitleN per tool, with N from 0 to Count - 1. A missing title
    // gives an empty caption, and a Count of 0 adds nothing.
    const int count = ini.ReadInteger("Tools", "Count", 0);
    for (int i = 0; i < count; ++i) {
        auto* a = new QAction(ToQString(ini.ReadString("Tools", "Title" + IntToStr(i), "")), this);
        a->setData(i);  // the item's Tag: the tool's index
        // Capturing the action lets RunTool tell which tool was picked.
        connect(a, &QAction::triggered, this, [this, a] { RunTool(a); });
        FToolsMenu->addAction(a);
    }
}

void TMainForm::ClearToolsMenu() {
    const QList<QAction*> items = FToolsMenu->actions();
    // If there is more than one separator named ToolsSeparator, the last one counts; with none,
    // nothing is removed.
    int sep = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->objectName() == QLatin1String("ToolsSeparator")) sep = i;
    if (sep < 0) return;
    // Items are removed from the end back to just after the separator; for example, with the
    // separator at index 2 of 5 items, items 4 and 3 go. Each removed item is also deleted.
    for (int i = static_cast<int>(items.size()) - 1; i > sep; --i) {
        FToolsMenu->removeAction(items[i]);
        delete items[i];
    }
}
