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
#include <QProcess>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "Artwork.h"
#include "AuthoringTools.h"
#include "Childwin.h"
#include "NetServices.h"
#include "PreviewRenderer.h"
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
#include "platform/Messages.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/KitSplit.h"
#include "widgets/MRUList.h"
#include "widgets/SpeedBar.h"

TMainForm::TMainForm(const std::string& programDir) {
    // Constructor: the splash first, then the window's components, then FormCreate.
    SplashBox = new TNewSplashBox(this);
    SplashBox->ShowAndPaint();
    FillingFileList = false;
    ProgramDir = programDir.empty() ? Setup::GetProgramDir() : IncludeTrailingPathDelimiter(programDir);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora Pro"));
    CreateComponents();
    SetMainServices(this);
    SetDialogParent(this);
    FormCreate();
}

TMainForm::~TMainForm() {
    // Children that are still open go while the main window they report to is whole.
    disconnect(FMDIClient, nullptr, this, nullptr);
    disconnect(FTabSet1, nullptr, this, nullptr);
    for (QMdiSubWindow* w : FMDIClient->subWindowList()) delete w;
    FormDestroy();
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
    FTabSet1->resize(FTabSet1->width(), FTabSet1->sizeHint().height() > 0 ? FTabSet1->sizeHint().height() : 24);
    SetAlign(FTabSet1, alBottom);
    FDocPanel = new QWidget(central);
    FDocPanel->setObjectName(QStringLiteral("docpanel"));
    FDocPanel->resize(200, FDocPanel->height());
    auto* panelLayout = new QVBoxLayout(FDocPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    FPathPanel = new QLabel(FDocPanel);
    FPathPanel->setObjectName(QStringLiteral("PathPanel"));
    FPathPanel->setFrameShape(QFrame::Panel);
    FPathPanel->setFrameShadow(QFrame::Sunken);
    panelLayout->addWidget(FPathPanel);
    panelLayout->addStretch(1);
    SetAlign(FDocPanel, alLeft);
    FSplitter = new TKitSplitter(central);
    FSplitter->setObjectName(QStringLiteral("KitSplitter1"));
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
    FSetup = std::make_unique<TSetupManager>(Setup::GetRegistryKeyPath());
    // A settings file that could not be read was kept aside and the defaults apply: say so.
    if (const std::string& why = TRegistryStore::Instance().LoadMessage(); !why.empty()) MessageDlg(why, mtWarning, mbOK);
    CheckStartupFiles();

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
    ProgramDir = IncludeTrailingPathDelimiter(ProgramDir);

    TRegIniFile& ini = FSetup->IniFile();
    const std::string workDir = ini.ReadString("Settings", "WorkDir", "");
    if (!workDir.empty()) {
        if (!DirectoryExists(workDir))
            MessageDlg("Working Directory does not exist: " + workDir, mtError, mbOK);
        else
            Setup::SetWorkingDir(workDir);
    }

    InitFilePanel();

    SetApplicationTitle("Velmora Pro 3.0");
    HelpFile = ChangeFileExt(PathFromQ(QCoreApplication::applicationFilePath()), ".HLP");

    // Hints go to the status line (event()); the active form's changes update the menus. The
    // update comes from the event loop: a focus change also fires while a dialog (a child of this
    // window) is being destroyed, when its half-freed children must not be looked at.
    FFocusHook = connect(qApp, &QApplication::focusChanged, this, [this] { PostMenuUpdate(); });

    Setup::UseActualCharacters = ini.ReadBool("Settings", "UseActualCharacters", false);
    Setup::NewlineAfterTitle = ini.ReadBool("Settings", "NewlineAfterTitle", false);
    Setup::FileDialogFilter = ini.ReadString("Settings", "FileDialogFilter", "");
    if (Setup::FileDialogFilter.empty()) Setup::FileDialogFilter = Setup::kDefaultFileDialogFilter;
    Setup::ImageDlgFilter = ini.ReadString("Settings", "ImageDlgFilter", "");
    if (Setup::ImageDlgFilter.empty()) Setup::ImageDlgFilter = Setup::kDefaultImageDlgFilter;

    FStandardKitBar->setVisible(ini.ReadBool("Settings", "DisplayStandardToolBar", true));
    FFormatKitBar->setVisible(ini.ReadBool("Settings", "DisplayFormatToolBar", false));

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
        TRegIniFile mru(Setup::GetRegistryKeyPath());
        MRUManager1->LoadFromIni(TIniObject(&mru), "MRU");
    }

    Item(QStringLiteral("StandardSpeedBar"))->setChecked(!FStandardKitBar->isHidden());
    Item(QStringLiteral("CommonSpeedBar"))->setChecked(!FFormatKitBar->isHidden());
    Item(QStringLiteral("CustomSpeedBar"))->setChecked(CustomButtonBar && !CustomButtonBar->isHidden());

    LoadQuickKeys();

    LastButton = nullptr;
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Velmora Pro 3.0"));
    BuildToolsMenu();
    UpdateMenuItems();
}

void TMainForm::WarnMissing(const std::string& lead, const std::string& path) {
    MessageDlg(lead + path + " could not be found.", mtWarning, mbOK);
}

void TMainForm::CheckStartupFiles() {
    const std::string configDir = Setup::GetConfigDir();
    const std::string programDir = IncludeTrailingPathDelimiter(ProgramDir);
    for (const char* table : {"attributes.txt", "elements.txt"}) {
        std::string path = configDir + table;
        if (!FileExists(path)) path = programDir + table;
        if (FileExists(path)) {
            const bool loaded = table[0] == 'a' ? LoadAttributeTable(path) : LoadElementTable(path);
            if (!loaded) ShowMessage("Cannot read file: " + path);
        } else {
            // The message names the file that is missing, not only the folder looked in.
            ShowMessage("File not found: " + path);
        }
    }

    const std::string dict = FSetup->Dictionary();
    if (!ExtractFilePath(dict).empty() && !FileExists(dict)) WarnMissing("Main dictionary file ", dict);
    const std::string userDictDir = ExtractFilePath(FSetup->UserDictionary());
    if (!userDictDir.empty() && !DirectoryExists(userDictDir)) WarnMissing("Custom dictionary directory ", userDictDir);
    const std::string viewer = FSetup->ImageViewer();
    if (!viewer.empty() && !FileExists(viewer)) WarnMissing("Image Editor: ", viewer);

    TRegIniFile& ini = FSetup->IniFile();
    const std::string workDir = ini.ReadString("Settings", "WorkDir", "");
    if (!workDir.empty() && !DirectoryExists(workDir)) WarnMissing("Working directory ", workDir);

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

    if (!DirectoryExists(programDir + "help/")) WarnMissing("Help directory ", programDir + "help/");
    if (!DirectoryExists(programDir + "js/")) WarnMissing("JavaScript directory ", programDir + "js/");
}

void TMainForm::InitFilePanel() {
    const std::string path = GetCurrentDir();
    FPathPanel->setText(PathToQ(" " + path));
    FileListMask = FSetup->DocManagerFileListMask();
}

void TMainForm::FormShow() { FTabSet1->setVisible(FSetup->TabbedWindows()); }

void TMainForm::DoShow() {
    delete SplashBox;
    SplashBox = nullptr;
    for (const std::string& arg : CommandLineFiles) OpenDocument(ExpandFileName(arg), false);
    FMessages->Post(WM_SHOWTIP);
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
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
    if (!FMDIClient->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TMainForm::FormDestroy() {
    if (FDestroyed || !FSetup) return;
    FDestroyed = true;
    disconnect(FFocusHook);
    // The help window, when the program has one, is closed with the other children.
    FSetup->SetMaximize(isMaximized());
    FSetup->SetWindowTop(y());
    FSetup->SetWindowLeft(x());
    FSetup->SetWindowWidth(width());
    FSetup->SetWindowHeight(height());
    FSetup.reset();
    {
        TRegIniFile mru(Setup::GetRegistryKeyPath());
        MRUManager1->SaveToIni(TIniObject(&mru), "MRU");
    }
    if (TempFiles) {
        for (int i = 0; i < TempFiles->Count(); ++i) DeleteFile((*TempFiles)[i]);
        TempFiles.reset();
    }
    delete CustomButtonBar;
    CustomButtonBar = nullptr;
}

void TMainForm::HandleMessage(TMessage& m) {
    if (m.Msg == WM_SHOWTIP)
        WMShowTip();
    else if (m.Msg == WM_PROGRESS)
        WMProgress(m.LParam);
}

void TMainForm::WMShowTip() {
    if (FSetup && FSetup->ShowTipsAtStartup()) TipOftheDay1Click();
}

void TMainForm::WMProgress(intptr_t percent) { FStatusLine->SetPanelText(1, IntToStr(percent) + "%"); }

void TMainForm::ShowHint(const std::string& hint) { FStatusLine->SetSimpleText(hint); }

bool TMainForm::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        ShowHint(FromQString(static_cast<QStatusTipEvent*>(e)->tip()));
        return true;
    }
    return QMainWindow::event(e);
}

TMDIChild* TMainForm::ActiveDocumentWindow() const {
    QMdiSubWindow* w = FMDIClient->currentSubWindow();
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
    const int count = ini.ReadInteger("Tools", "Count", 0);
    for (int i = 0; i < count; ++i) {
        auto* a = new QAction(ToQString(ini.ReadString("Tools", "Title" + IntToStr(i), "")), this);
        a->setData(i);  // the item's Tag: the tool's index
        connect(a, &QAction::triggered, this, [this, a] { RunTool(a); });
        FToolsMenu->addAction(a);
    }
}

void TMainForm::ClearToolsMenu() {
    const QList<QAction*> items = FToolsMenu->actions();
    int sep = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->objectName() == QLatin1String("ToolsSeparator")) sep = i;
    if (sep < 0) return;
    for (int i = static_cast<int>(items.size()) - 1; i > sep; --i) {
        FToolsMenu->removeAction(items[i]);
        delete items[i];
    }
}

void TMainForm::RunTool(QAction* sender) {
    const std::string i = IntToStr(sender->data().toInt());
    TRegIniFile& ini = FSetup->IniFile();
    const std::string program = ini.ReadString("Tools", "Program" + i, "");
    const std::string workDir = ini.ReadString("Tools", "WorkDir" + i, "");
    if (program.empty()) return;
    // "%f" and "%u" name the active document; without one the program runs bare.
    QStringList args = QProcess::splitCommand(ToQString(program));
    if (args.isEmpty()) return;
    QProcess process;
    process.setProgram(args.takeFirst());
    process.setArguments(args);
    if (!workDir.empty()) process.setWorkingDirectory(PathToQ(workDir));
    if (!process.startDetached())
        MessageDlg("Error running " + program + ": " + FromQString(process.errorString()), mtError, mbOK);
}

// --- commands --------------------------------------------------------------------------------

void TMainForm::FileExitItemClick() { close(); }

void TMainForm::DocumentManager1Click() {
    QAction* item = Item(QStringLiteral("DocumentManager1"));
    FDocPanel->setVisible(item->isChecked());
    FSetup->SetShowDocManager(item->isChecked());
}

void TMainForm::TabbedWindows1Click() {
    QAction* item = Item(QStringLiteral("TabbedWindows1"));
    FTabSet1->setVisible(item->isChecked());
    FSetup->SetTabbedWindows(item->isChecked());
}

void TMainForm::SetBarVisible(QWidget* bar, const char* itemName, const char* value) {
    QAction* item = Item(Q(itemName));
    if (!bar) return;
    bar->setVisible(item->isChecked());
    FSetup->IniFile().WriteBool("Settings", value, item->isChecked());
}

void TMainForm::StandardSpeedBarClick() { SetBarVisible(FStandardKitBar, "StandardSpeedBar", "DisplayStandardToolBar"); }
void TMainForm::CommonSpeedBarClick() { SetBarVisible(FFormatKitBar, "CommonSpeedBar", "DisplayFormatToolBar"); }
void TMainForm::CustomSpeedBarClick() { SetBarVisible(CustomButtonBar, "CustomSpeedBar", "DisplayCustomToolBar"); }

void TMainForm::TipOftheDay1Click() {
    TTipOfTheDayDlg dlg(*FSetup, this);
    ShowModal(dlg);
}

void TMainForm::HelpAboutItemClick() {
    TNewAboutBox box(this);
    ShowModal(box);
}

void TMainForm::Tools2Click() {
    if (!AuthoringTools().ShowToolsDlg) return;
    AuthoringTools().ShowToolsDlg(this);
    ClearToolsMenu();
    BuildToolsMenu();
}

void TMainForm::MFFR1Click() {
    if (AuthoringTools().RunMultiFileSearch) AuthoringTools().RunMultiFileSearch(this);
}

void TMainForm::PageBuilder1Click() {
    if (AuthoringTools().ShowPageWizard) AuthoringTools().ShowPageWizard(this);
}

void TMainForm::CustomButtons1Click() {
    if (AuthoringTools().ShowCustomButtonDialog) AuthoringTools().ShowCustomButtonDialog(this);
}

void TMainForm::MRUManager1Click(const std::string& name) {
    if (!FileExists(name)) {
        MessageDlg("File not found: " + name, mtError, mbOK);
        return;
    }
    const std::string ext = AnsiUpperCase(ExtractFileExt(name));
    if (ext == ".CSS")
        OpenStyleSheetFile(name, false);
    else if (ext == ".PRJ")
        OpenProjectFile(name);
    else {
        OpenDocument(name, false);
        CheckLinkedStyleSheet();
    }
}

void TMainForm::WindowCascadeItemClick() { FMDIClient->cascadeSubWindows(); }
void TMainForm::WindowTileItemClick() { TileChildren(true); }
void TMainForm::TileHorizontally1Click() { TileChildren(false); }

void TMainForm::TileChildren(bool sideBySide) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : FMDIClient->subWindowList())
        if (!w->isMinimized() && w->isVisible()) shown.append(w);
    if (shown.isEmpty()) return;
    const QRect area = FMDIClient->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        if (sideBySide)
            shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        else
            shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
    }
}

void TMainForm::Minimize1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showMinimized();
}
void TMainForm::Maximize1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showMaximized();
}
void TMainForm::Restore1Click() {
    if (QMdiSubWindow* w = FMDIClient->activeSubWindow()) w->showNormal();
}

void TMainForm::WindowArrangeItemClick() {
    int x = 0;
    const int bottom = FMDIClient->viewport()->height();
    for (QMdiSubWindow* w : FMDIClient->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void TMainForm::WindowMinimizeItemClick() {
    const QList<QMdiSubWindow*> children = FMDIClient->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->showMinimized();
}

// --- services --------------------------------------------------------------------------------

bool TMainForm::Provides(TMainService service) const {
    switch (service) {
    case TMainService::Insert:
        return ActiveDocumentWindow() != nullptr;
    case TMainService::OpenDocument:
        return true;
    case TMainService::ActiveEditor:
        return ActiveDocumentWindow() != nullptr;
    case TMainService::BrowserPreview:
    case TMainService::Help:
        return false;
    }
    return false;
}

TVeHtmlEditor* TMainForm::ActiveEditor() {
    TMDIChild* doc = ActiveDocumentWindow();
    return doc ? doc->Editor : nullptr;
}

void TMainForm::InsertAtCaret(const std::string& text) {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->InsertText(text);
}

void TMainForm::InsertTagPair(const std::string& opening, const std::string& closing) {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->InsertTagPair(opening, closing);
}

// --- documents -------------------------------------------------------------------------------

namespace {

// A document's identity: the canonical path of an existing file, else the absolute name.
std::string CanonicalName(const std::string& name) {
    const QString canonical = QFileInfo(PathToQ(name)).canonicalFilePath();
    return canonical.isEmpty() ? ExpandFileName(name) : PathFromQ(canonical);
}

bool IsUntitled(const std::string& name) { return name == "Untitled"; }

}  // namespace

void TMainForm::OpenDocument(const std::string& fileName, bool asNew) {
    std::string name = fileName;
    if (!asNew) {
        if (!FileExists(fileName)) {
            MessageDlg("Cannot find file: " + fileName, mtError, mbOK);
            return;
        }
        name = CanonicalName(fileName);
        const std::vector<TMDIChild*> docs = DocumentWindows();
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            if ((*it)->Caption() == name &&
                MessageDlg(fileName + " is already open. Open another copy?", mtConfirmation, mbYesNo) != mrYes)
                return;
        if (!QFileInfo(PathToQ(name)).isWritable()) MessageDlg("File is read-only.", mtWarning, mbOK);
    }
    const std::string ext = AnsiLowerCase(ExtractFileExt(name));
    if (ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".png") {
        InsertImageFile(name);
        return;
    }
    auto* doc = new TMDIChild(this);
    doc->SetCaption(name);
    QMdiSubWindow* sub = FMDIClient->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (!asNew) {
        try {
            doc->LoadDocument(name);
        } catch (const Exception&) {
            doc->SetModified(false);
            delete sub;
            MessageBox("File is locked by another application.", "File I/O Error", MB_OK);
            return;
        }
    } else {
        doc->Editor->SetFileName(name);
    }
    doc->ApplyHighlighting();
    if (FSetup && FSetup->MDIChildMaximize())
        sub->showMaximized();
    else
        sub->show();
    FMDIClient->setActiveSubWindow(sub);
    doc->Editor->setFocus();
    setWindowTitle(QStringLiteral("Velmora Pro 3.0 - [") + doc->windowTitle() + QStringLiteral("]"));
    doc->RefreshPreview();
    const int tab = FTabSet1->addTab(PathToQ(ExtractFileName(doc->Caption())));
    FTabSet1->setTabData(tab, doc->DocumentNumber);
    FTabSet1->setCurrentIndex(tab);
    ++DocumentCounter;
    if (!IsUntitled(name)) MRUManager1->Add(name, 0);
    doc->EditorShowStatus(doc->Editor->CaretLine(), doc->Editor->CaretCol());
}

void TMainForm::ShowFileAndFind(const std::string& fileName, const std::string& text) {
    const std::string name = FileExists(fileName) ? CanonicalName(fileName) : fileName;
    bool found = false;
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto* doc = qobject_cast<TMDIChild*>((*it)->widget());
        if (!doc || doc->Caption() != name) continue;
        FMDIClient->setActiveSubWindow(*it);
        found = true;
    }
    if (!found) {
        if (!FileExists(fileName)) return;
        OpenDocument(fileName, false);
        MRUManager1->Add(name, 0);
    }
    TMDIChild* doc = ActiveDocumentWindow();
    if (doc && !text.empty()) doc->Editor->SearchText(text, 9);
}

void TMainForm::InsertImageFile(const std::string& fileName) {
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
    if (!AuthoringTools().CreateProjectWindow) {
        MessageDlg("Cannot open the project " + fileName + ": this version has no project window yet.", mtError, mbOK);
        return;
    }
    if (QWidget* old = findChild<QWidget*>(QStringLiteral("PMWin"))) delete old;
    if (QWidget* w = AuthoringTools().CreateProjectWindow(this, fileName)) {
        FMDIClient->addSubWindow(w)->show();
        MRUManager1->Add(fileName, 0);
    }
}

bool TMainForm::OpenStyleSheetFile(const std::string& fileName, bool minimised) {
    if (!FileExists(fileName) || !AuthoringTools().CreateCSSEditor) return false;
    TWaitCursor wait;
    QWidget* w = AuthoringTools().CreateCSSEditor(this, fileName);
    if (!w) return false;
    QMdiSubWindow* sub = FMDIClient->addSubWindow(w);
    minimised ? sub->showMinimized() : sub->show();
    MRUManager1->Add(fileName, 0);
    return true;
}

void TMainForm::CheckLinkedStyleSheet() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc || !FSetup || !FSetup->PromptForStyleSheet()) return;
    // The first LINK tag naming a style sheet, with or without quotes around its relation.
    if (AuthoringTools().CreateCSSEditor) {
        const std::string text = doc->Editor->Store().Text();
        const std::string upper = AnsiUpperCase(text);
        size_t at = upper.find("<LINK REL=STYLESHEET");
        if (at == std::string::npos) at = upper.find("<LINK REL=\"STYLESHEET\"");
        if (at != std::string::npos) {
            const size_t end = text.find('>', at);
            const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
            std::string href = ExtractAttrValue(tag, "HREF");
            if (!href.empty() && href[0] != '/' && !IsUntitled(doc->Caption()))
                href = ExtractFilePath(doc->Caption()) + href;
            if (!href.empty() && href != FStyleSheetFile &&
                MessageDlg("This file uses a style sheet.  Open it?", mtConfirmation, mbYesNo) == mrYes) {
                if (OpenStyleSheetFile(href, true))
                    FStyleSheetFile = href;
                else
                    MessageDlg("File not found: " + href, mtError, mbOK);
            }
        }
    }
    doc->MoveAfterBody();
}

void TMainForm::FileNewItemClick() {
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
    OpenDocument("Untitled", true);
    if (TMDIChild* doc = ActiveDocumentWindow()) {
        try {
            doc->InsertTextFile(o.FileName);
        } catch (const Exception& e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
        doc->RefreshPreview();
    }
}

void TMainForm::FileOpenItemClick() {
    TRegIniFile& ini = FSetup->IniFile();
    TFileDialogOptions o;
    o.Title = "Open File";
    o.Filter = Setup::FileDialogFilter + FSetup->FilterString();
    o.FilterIndex = ini.ReadInteger("Settings", "OpenFileDialogFilterIndex", 1);
    o.FileName = ExtractFileName(FOpenDialogName);
    o.InitialDir = Setup::GetWorkingDir();
    o.AllowMultiSelect = true;
    if (!OpenFileDialog(o)) return;
    FOpenDialogName = o.FileName;
    for (const std::string& name : o.Files) {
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
    doc->UpdateWrapColumn();
    doc->RefreshPreview();
}

void TMainForm::FileSaveItemClick() {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->Save();
    UpdateMenuItems();
}

void TMainForm::FileSaveAsItemClick() {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->SaveAsDOS();
    UpdateMenuItems();
}

void TMainForm::SaveAsUnix1Click() {
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->SaveAsUnix();
    UpdateMenuItems();
}

void TMainForm::SavewithoutHTMLTags1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc || !doc->Save()) return;
    TFileDialogOptions o;
    o.Title = "Save Without HTML Tags";
    o.DefaultExt = "txt";
    o.Filter = "Text Files (*.txt)|*.txt|All files (*.*)|*.*";
    if (!SaveFileDialog(o)) return;
    const std::string target = ApplySaveExtension(o.FileName, o.Filter, o.FilterIndex, "txt");
    // The text without tags never replaces the file of an open document: closing that
    // document would lose its HTML.
    if (FileExists(target)) {
        const std::string identity = CanonicalName(target);
        for (TMDIChild* open : DocumentWindows())
            if (!IsUntitled(open->Caption()) && CanonicalName(open->Caption()) == identity) {
                MessageDlg("Cannot save the text without HTML tags as " + target +
                               ": that file is open in the editor.  Choose another name.",
                           mtError, mbOK);
                return;
            }
    }
    if (!ConfirmOverwrite(o, target)) return;
    try {
        TWaitCursor wait;
        StripTagsFromFile(doc->Caption(), target);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    OpenDocument(target, false);
}

void TMainForm::SaveAll1Click() {
    const std::vector<TMDIChild*> docs = DocumentWindows();
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) (*it)->Save();
    UpdateMenuItems();
}

void TMainForm::FileCloseItemClick() {
    if (QMdiSubWindow* w = FMDIClient->currentSubWindow()) w->close();
    UpdateMenuItems();
}

void TMainForm::CloseAll1Click() {
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->close();
    UpdateMenuItems();
}

void TMainForm::Print1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>();
    if (!ExecutePrintDialog(*FPrinter)) return;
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
    if (!NetServices().HttpGet || !AuthoringTools().AskURL) return;
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/urlXXXXXX"));
    if (!temp.open()) {
        MessageDlg("Cannot create a temporary file: " + FromQString(temp.errorString()), mtError, mbOK);
        return;
    }
    const std::string tempName = PathFromQ(temp.fileName());
    std::string url;
    if (!AuthoringTools().AskURL(this, url)) return;
    bool received = false;
    {
        TWaitCursor wait;
        THttpAnswer answer;
        try {
            TFileStream body(tempName, fmOpenWrite);
            NetServices().HttpGet(url, body, answer);
            received = true;
        } catch (const Exception&) {
            MessageDlg("Failed : " + answer.ReasonPhrase + " " + IntToStr(answer.StatusCode), mtError, mbOK);
        }
    }
    if (!received) return;
    OpenDocument("Untitled", true);
    if (TMDIChild* doc = ActiveDocumentWindow()) {
        try {
            doc->LoadConvertedFile(tempName);
        } catch (const Exception& e) {
            MessageDlg(e.Message, mtError, mbOK);
        }
    }
}

void TMainForm::Realtimepreview1Click() {
    QAction* item = Item(QStringLiteral("Realtimepreview1"));
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->SetPreview(item->isChecked());
    UpdateMenuItems();
}

void TMainForm::Viewimages1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc || !doc->PageViewer1()) return;
    doc->ShowImages = Item(QStringLiteral("Viewimages1"))->isChecked();
    doc->PageViewer1()->SetViewImages(doc->ShowImages);
    doc->RefreshPreview();
}

void TMainForm::TabSet1Change(int index) {
    if (index < 0) return;
    const int number = FTabSet1->tabData(index).toInt();
    const QList<QMdiSubWindow*> subs = FMDIClient->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto* doc = qobject_cast<TMDIChild*>((*it)->widget());
        if (!doc || doc->DocumentNumber != number) continue;
        if ((*it)->isMinimized()) (*it)->showNormal();
        if (FMDIClient->currentSubWindow() != *it) FMDIClient->setActiveSubWindow(*it);
        return;
    }
}

void TMainForm::DropFile(const std::string& fileName, bool ctrlHeld) {
    const std::string ext = AnsiLowerCase(ExtractFileExt(fileName));
    if (ext == ".gif" || ext == ".jpg" || ext == ".jpeg")
        InsertImageFile(fileName);
    else if (ctrlHeld)
        InsertTagPair("<A HREF=\"" + AnsiLowerCase(ExtractFileName(fileName)) + "\">", "</A>");
    else
        OpenDocument(fileName, false);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        DropFile(PathFromQ(url.toLocalFile()),
                 (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0);
    }
}

void TMainForm::OpenInBrowser(const std::string& target) {
    MessageDlg("Cannot show " + target + ": this version has no browser preview yet.", mtError, mbOK);
}

void TMainForm::ShowHelpTopic(const std::string& topic) {
    MessageDlg("Cannot show help on " + topic + ": this version has no help window yet.", mtError, mbOK);
}
