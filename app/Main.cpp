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

namespace {

QString Q(const char* s) { return QString::fromLatin1(s); }

// Commands whose tool or road is not part of this build: they stay disabled whatever the
// state. (The authoring entries are checked separately: they come and go with the tools.)
const char* const kMissingCommands[] = {
    // the external viewer's update
    "UpdateViewer1",
    // browser preview, network, imaging, help window, preferences, editor font
    "TestHTMLDocument1", "OpenRemote1", "SaveAsRemote1", "GIFAnimator1", "ImageTool1",
    "Contents1", "Index1", "SearchforHelpon1", "TopicSearch1", "Preferences1", "Font1",
    // commands of the document window and its tools
    "DocumentProperties1", "InsertCurrentDateTime1", "ColorChooser1", "TableDesigner1",
    "FormDesigner1", "FrameDesigner1", "NewFrameset1", "MapEditor1", "DocumentTree1", "SyntaxCheck1",
    "HTMLTidy1", "EditRightMouseButtonMenu1", "OpenRTFFile1", "ImportTable1", "NewProject1",
    "OpenProject1", "StyleSheet1", "OpenStyleSheet1", "CustomizeStandard1", "CustomizeFormatting1",
    "Heading11", "Heading21", "Heading31", "Heading41", "Heading51", "Heading61", "NewButton1",
    "Modify1",
    // tool-bar buttons (each forwards to a document or tool command above)
    "DocPropButton", "LinkButton", "ImageButton", "PrefsButton", "NSTestButton", "IETestButton",
    "TableButton", "FormButton", "PublishButton", "ImageMapButton", "SpellButton", "FrameButton",
    "UploadButton", "BoldButton", "ItalicButton", "ParagraphButton", "HRButton", "LineBreakButton",
    "FontButton", "LeftJustifyButton", "CenterButton", "RightJustifyButton", "ULButton", "OLButton",
    "DLButton", "HeadingButton", "HTMLElementButton",
};

}  // namespace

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

QAction* TMainForm::AddItem(QMenu* menu, const char* name, const char* caption, const char* shortcut,
                            bool checkable) {
    auto* a = new QAction(Q(caption), this);
    a->setObjectName(Q(name));
    if (shortcut) a->setShortcut(QKeySequence(Q(shortcut)));
    a->setCheckable(checkable);
    QString tip = Q(caption).remove(QLatin1Char('&'));
    if (tip.endsWith(QLatin1String("..."))) tip.chop(3);
    a->setStatusTip(tip);
    menu->addAction(a);
    return a;
}

QMenu* TMainForm::AddMenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* m = parent ? parent->addMenu(Q(caption)) : menuBar()->addMenu(Q(caption));
    m->setObjectName(Q(name));
    m->menuAction()->setObjectName(Q(name) + QStringLiteral("Item"));
    return m;
}

void TMainForm::CreateMenus() {
    QMenu* file = AddMenu(nullptr, "FileMenu", "&File");
    QMenu* fileNew = AddMenu(file, "New1", "&New");
    AddItem(fileNew, "FileNewItem", "Document");
    AddItem(fileNew, "NewwithDocumentTemplate1", "Document with Template");
    AddItem(fileNew, "NewFrameset1", "Frameset");
    AddItem(fileNew, "NewProject1", "Project");
    AddItem(fileNew, "StyleSheet1", "Style Sheet");
    AddItem(file, "FileOpenItem", "Open");
    AddItem(file, "OpenURL1", "URL");
    AddItem(file, "OpenProject1", "Open Project");
    AddItem(file, "OpenStyleSheet1", "Open Style Sheet");
    AddItem(file, "OpenRemote1", "FTP...");
    file->addSeparator();
    AddItem(file, "InsertFile1", "Insert File");
    QMenu* import = AddMenu(file, "Import1", "Import");
    AddItem(import, "OpenRTFFile1", "RTF");
    AddItem(import, "ImportTable1", "Table");
    file->addSeparator();
    AddItem(file, "FileSaveItem", "Save");
    QMenu* saveAs = AddMenu(file, "SaveAs1", "Save As");
    AddItem(saveAs, "FileSaveAsItem", "DOS File");
    AddItem(saveAs, "SaveAsUnix1", "Unix File");
    AddItem(saveAs, "SaveWithoutHTMLTags1", "Without HTML Tags");
    AddItem(saveAs, "SaveAsRemote1", "Remote");
    AddItem(file, "SaveAll1", "Save All");
    AddItem(file, "FileCloseItem", "Close");
    AddItem(file, "CloseAll1", "Close All");
    file->addSeparator();
    AddItem(file, "TestHTMLDocument1", "Test HTML Document", "F9");
    AddItem(file, "UpdateViewer1", "Update Viewer", "F8");
    AddItem(file, "FileSearch1", "Multi-File Search and Replace");
    file->addSeparator();
    AddItem(file, "Print1", "&Print...");
    AddItem(file, "PrintSetup1", "Print Setup");
    file->addSeparator();
    FRecentMenu = AddMenu(file, "RecentFiles1", "Recent Files");
    file->addSeparator();
    AddItem(file, "FileExitItem", "Exit");

    QMenu* view = AddMenu(nullptr, "ViewMenu", "&View");
    AddItem(view, "Realtimepreview1", "&Preview window", nullptr, true);
    AddItem(view, "Viewimages1", "View images", nullptr, true);
    view->addSeparator();
    AddItem(view, "DocumentManager1", "Document Manager", nullptr, true);
    AddItem(view, "TabbedWindows1", "Tabbed Windows", nullptr, true);
    view->addSeparator();
    AddItem(view, "StandardSpeedBar", "Standard Tool Bar", nullptr, true);
    AddItem(view, "CommonSpeedBar", "Formatting Tool Bar", nullptr, true);
    AddItem(view, "CustomSpeedBar", "Custom Tool Bar", nullptr, true);
    QMenu* customize = AddMenu(view, "CustomizeToolbars1", "Customize Toolbars");
    AddItem(customize, "CustomizeStandard1", "Standard...");
    AddItem(customize, "CustomizeFormatting1", "Formatting...");

    QMenu* tools = AddMenu(nullptr, "ToolsMenu", "&Tools");
    FToolsMenu = tools;
    AddItem(tools, "DocumentProperties1", "Document Properties");
    AddItem(tools, "InsertCurrentDateTime1", "Insert Current Date && Time");
    AddItem(tools, "ColorChooser1", "Color Chooser");
    tools->addSeparator();
    AddItem(tools, "TableDesigner1", "Table Designer");
    AddItem(tools, "FormDesigner1", "Form Designer");
    AddItem(tools, "FrameDesigner1", "Frame Designer");
    AddItem(tools, "MapEditor1", "ImageMap Editor");
    tools->addSeparator();
    AddItem(tools, "PageBuilder1", "HTML Page Builder");
    AddItem(tools, "GIFAnimator1", "GIF Animator");
    AddItem(tools, "ImageTool1", "Image Tool");
    tools->addSeparator();
    AddItem(tools, "DocumentTree1", "Document Tree");
    AddItem(tools, "SyntaxCheck1", "Syntax Check");
    AddItem(tools, "HTMLTidy1", "HTML Tidy");
    tools->addSeparator();
    AddItem(tools, "Tools2", "Tools...");
    tools->addSeparator()->setObjectName(QStringLiteral("ToolsSeparator"));

    QMenu* options = AddMenu(nullptr, "OptionsMenu", "&Options");
    AddItem(options, "Preferences1", "Preferences");
    AddItem(options, "Font1", "Editor Font...");
    AddItem(options, "CustomButtons1", "Custom Buttons...");
    AddItem(options, "EditRightMouseButtonMenu1", "Right Mouse Button Menu...");

    QMenu* window = AddMenu(nullptr, "WindowMenu", "&Window");
    AddItem(window, "WindowCascadeItem", "Cascade", "Shift+F5");
    AddItem(window, "WindowTileItem", "Tile Vertically", "Shift+F4");
    AddItem(window, "TileHorizontally1", "Tile Horizontally");
    window->addSeparator();
    AddItem(window, "Minimize1", "Minimize");
    AddItem(window, "Maximize1", "Maximize", "Ctrl+F10");
    AddItem(window, "Restore1", "Restore", "Ctrl+F5");
    window->addSeparator();
    AddItem(window, "WindowArrangeItem", "Arrange Icons");
    AddItem(window, "WindowMinimizeItem", "Minimize All");

    QMenu* help = AddMenu(nullptr, "HelpMenu", "&Help");
    AddItem(help, "Contents1", "Contents", "F1");
    AddItem(help, "Index1", "Index");
    AddItem(help, "SearchforHelpon1", "Search for Help on");
    AddItem(help, "TopicSearch1", "Topic Search", "Ctrl+F1");
    help->addSeparator();
    AddItem(help, "TipOftheDay1", "Tip Of the Day");
    AddItem(help, "HelpAboutItem", "About");

    // The Options, Window and Help menus bring the items up to date as they open.
    for (QMenu* m : {options, window, help})
        connect(m, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });

    FHeadingsPopup = new QMenu(this);
    FHeadingsPopup->setObjectName(QStringLiteral("HeadingsPopup"));
    static const char* const headings[][2] = {{"Heading11", "Heading 1"}, {"Heading21", "Heading 2"},
                                              {"Heading31", "Heading 3"}, {"Heading41", "Heading 4"},
                                              {"Heading51", "Heading 5"}, {"Heading61", "Heading 6"}};
    for (const auto& h : headings) AddItem(FHeadingsPopup, h[0], h[1]);

    FCustomButtonPopupMenu = new QMenu(this);
    FCustomButtonPopupMenu->setObjectName(QStringLiteral("CustomButtonPopupMenu"));
    AddItem(FCustomButtonPopupMenu, "NewButton1", "New Button");
    AddItem(FCustomButtonPopupMenu, "Modify1", "Modify...");
}

void TMainForm::CreateToolBars(QWidget* parent) {
    struct Button { const char* name; const char* hint; };
    auto makeBar = [this, parent](const char* name, const char* section, std::initializer_list<Button> buttons) {
        auto* bar = new TSpeedBar(parent);
        bar->setObjectName(Q(name));
        bar->SetOptions(sbAllowDrag | sbFlatBtns | sbGrayedBtns);
        auto* sec = new TSpeedbarSection(bar);
        sec->SetCaption(section);
        bar->AddSection(sec);
        int left = bar->BtnOffsetHorz();
        for (const Button& b : buttons) {
            auto* item = new TSpeedItem(this);
            item->SetName(b.name);
            item->SetCaption(b.hint);
            item->SetHint(std::string(b.hint) + "|" + b.hint);
            item->SetGlyph(ToolGlyph(Q(b.name)).pixmap(20, 20).toImage());
            bar->AddItem(0, item);
            item->SetLeft(left);
            item->SetTop(bar->BtnOffsetVert());
            item->SetVisible(true);
            left += bar->BtnWidth();
        }
        return bar;
    };
    FStandardKitBar = makeBar("StandardKitBar", "Standard",
                              {{"SpeedItem1", "New File"}, {"SpeedItem2", "Open File"}, {"SaveBtn", "Save File"},
                               {"CutButton", "Cut"}, {"CopyButton", "Copy"}, {"PasteButton", "Paste"},
                               {"UndoButton", "Undo"}, {"DocPropButton", "Document Properties"},
                               {"LinkButton", "Link"}, {"ImageButton", "Image"}, {"PrefsButton", "Preferences"},
                               {"NSTestButton", "Test in Netscape"}, {"IETestButton", "Test in Internet Explorer"},
                               {"TableButton", "Table Designer"}, {"FormButton", "Form Designer"},
                               {"PublishButton", "Project Manager"}, {"ImageMapButton", "ImageMap Editor"},
                               {"SpellButton", "Check Spelling"}, {"FrameButton", "Frame Designer"},
                               {"UploadButton", "Save Remote"}});
    FFormatKitBar = makeBar("FormatKitBar", "Formatting",
                            {{"BoldButton", "Bold"}, {"ItalicButton", "Italic"}, {"ParagraphButton", "Paragraph"},
                             {"HRButton", "Horizontal Rule"}, {"LineBreakButton", "Line Break"},
                             {"FontButton", "Font"}, {"LeftJustifyButton", "Align Left"},
                             {"CenterButton", "Align Center"}, {"RightJustifyButton", "Align Right"},
                             {"ULButton", "Bulleted List"}, {"OLButton", "Ordered List"},
                             {"DLButton", "Definition List"}, {"HeadingButton", "Heading Styles"},
                             {"HTMLElementButton", "HTML Element"}});
}

void TMainForm::CreateComponents() {
    CreateMenus();

    // The client area: bars on top, the tab set at the bottom, the file panel and its splitter
    // on the left, the custom button bar (when there is one) on the right, the MDI area filling
    // the rest.
    auto* central = new QWidget(this);
    CreateToolBars(central);  // the bars align themselves to the top, in order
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

    for (const char* name : kMissingCommands) MarkMissing(Q(name));

    Wire("FileExitItem", &TMainForm::FileExitItemClick);
    Wire("DocumentManager1", &TMainForm::DocumentManager1Click);
    Wire("TabbedWindows1", &TMainForm::TabbedWindows1Click);
    Wire("StandardSpeedBar", &TMainForm::StandardSpeedBarClick);
    Wire("CommonSpeedBar", &TMainForm::CommonSpeedBarClick);
    Wire("CustomSpeedBar", &TMainForm::CustomSpeedBarClick);
    Wire("TipOftheDay1", &TMainForm::TipOftheDay1Click);
    Wire("HelpAboutItem", &TMainForm::HelpAboutItemClick);
    Wire("Tools2", &TMainForm::Tools2Click);
    Wire("PageBuilder1", &TMainForm::PageBuilder1Click);
    Wire("CustomButtons1", &TMainForm::CustomButtons1Click);
    Wire("WindowCascadeItem", &TMainForm::WindowCascadeItemClick);
    Wire("WindowTileItem", &TMainForm::WindowTileItemClick);
    Wire("TileHorizontally1", &TMainForm::TileHorizontally1Click);
    Wire("Minimize1", &TMainForm::Minimize1Click);
    Wire("Maximize1", &TMainForm::Maximize1Click);
    Wire("Restore1", &TMainForm::Restore1Click);
    Wire("WindowArrangeItem", &TMainForm::WindowArrangeItemClick);
    Wire("WindowMinimizeItem", &TMainForm::WindowMinimizeItemClick);
    Wire("FileNewItem", &TMainForm::FileNewItemClick);
    Wire("NewwithDocumentTemplate1", &TMainForm::NewwithDocumentTemplate1Click);
    Wire("FileOpenItem", &TMainForm::FileOpenItemClick);
    Wire("InsertFile1", &TMainForm::InsertFile1Click);
    Wire("FileSaveItem", &TMainForm::FileSaveItemClick);
    Wire("FileSaveAsItem", &TMainForm::FileSaveAsItemClick);
    Wire("SaveAsUnix1", &TMainForm::SaveAsUnix1Click);
    Wire("SaveWithoutHTMLTags1", &TMainForm::SavewithoutHTMLTags1Click);
    Wire("SaveAll1", &TMainForm::SaveAll1Click);
    Wire("FileCloseItem", &TMainForm::FileCloseItemClick);
    Wire("CloseAll1", &TMainForm::CloseAll1Click);
    Wire("Print1", &TMainForm::Print1Click);
    Wire("PrintSetup1", &TMainForm::PrintSetup1Click);
    Wire("OpenURL1", &TMainForm::OpenURL1Click);
    Wire("Realtimepreview1", &TMainForm::Realtimepreview1Click);
    Wire("Viewimages1", &TMainForm::Viewimages1Click);
    // The tool buttons forward to the same commands.
    struct Forward { const char* button; void (TMainForm::*handler)(); };
    static const Forward forwards[] = {{"SpeedItem1", &TMainForm::FileNewItemClick},
                                       {"SpeedItem2", &TMainForm::FileOpenItemClick},
                                       {"SaveBtn", &TMainForm::FileSaveItemClick}};
    for (const Forward& fw : forwards)
        if (TSpeedItem* b = Button(Q(fw.button))) {
            auto handler = fw.handler;
            b->SetOnClick([this, handler](TObject*) { (this->*handler)(); });
        }
    struct EditForward { const char* button; void (TMDIChild::*handler)(); };
    static const EditForward edits[] = {{"CutButton", &TMDIChild::Cut1Click},
                                        {"CopyButton", &TMDIChild::Copy1Click},
                                        {"PasteButton", &TMDIChild::Paste1Click},
                                        {"UndoButton", &TMDIChild::Undo1Click}};
    for (const EditForward& fw : edits)
        if (TSpeedItem* b = Button(Q(fw.button))) {
            auto handler = fw.handler;
            b->SetOnClick([this, handler](TObject*) { ForDocument(handler); });
        }
    connect(FTabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
    connect(FMDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (w)
            if (auto* doc = qobject_cast<TMDIChild*>(w->widget())) doc->FormActivate();
        UpdateMenuItems();
    });
}

void TMainForm::Wire(const char* name, void (TMainForm::*handler)()) {
    if (QAction* a = Item(Q(name))) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
}

QAction* TMainForm::Item(const QString& name) const { return findChild<QAction*>(name); }
QMenu* TMainForm::Menu(const QString& name) const { return findChild<QMenu*>(name); }
TSpeedItem* TMainForm::Button(const QString& name) const { return findChild<TSpeedItem*>(name); }

void TMainForm::MarkMissing(const QString& name) {
    FMissing.insert(name);
    EnableCommand(name, false);
}

void TMainForm::EnableCommand(const QString& name, bool cond) {
    const bool on = cond && !FMissing.contains(name);
    if (QAction* a = Item(name)) a->setEnabled(on);
    if (TSpeedItem* b = Button(name)) b->SetEnabled(on);
}

// --- life cycle ------------------------------------------------------------------------------

void TMainForm::FormCreate() {
    DocumentCounter = 0;
    const QIcon VelmoraProIcon = VelmoraIcon();
    QApplication::setWindowIcon(VelmoraProIcon);
    setWindowIcon(VelmoraProIcon);
    Item(QStringLiteral("HTMLTidy1"))->setVisible(false);
    Wire("FileSearch1", &TMainForm::MFFR1Click);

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
    if (!CustomButtonBar) MarkMissing(QStringLiteral("CustomSpeedBar"));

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

void TMainForm::MergeChildMenus() {
    TMDIChild* doc = ActiveDocumentWindow();
    QMenu* wanted = doc ? doc->EditMenu() : nullptr;
    if (FMergedMenu == wanted) return;
    if (FMergedMenu) menuBar()->removeAction(FMergedMenu->menuAction());
    FMergedMenu = wanted;
    if (wanted) {
        QMenu* view = Menu(QStringLiteral("ViewMenu"));
        menuBar()->insertMenu(view ? view->menuAction() : nullptr, wanted);
    }
}

void TMainForm::PostMenuUpdate() {
    if (FMenuUpdatePosted) return;
    FMenuUpdatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FMenuUpdatePosted = false;
            UpdateMenuItems();
        },
        Qt::QueuedConnection);
}

void TMainForm::UpdateMenuItems() {
    if (!FSetup) return;
    TMDIChild* doc = ActiveDocumentWindow();
    const bool D = doc != nullptr;
    const bool anyChild = !FMDIClient->subWindowList().isEmpty();
    QMdiSubWindow* active = FMDIClient->currentSubWindow();
    if (D && active && !active->isMaximized())
        setWindowTitle(QStringLiteral("Velmora Pro 3.0 - [") + doc->windowTitle() + QStringLiteral("]"));
    else
        setWindowTitle(QStringLiteral("Velmora Pro 3.0"));
    MergeChildMenus();
    EnableCommand(QStringLiteral("FileSaveItem"), D && doc->Modified());
    EnableCommand(QStringLiteral("SaveBtn"), D && doc->Modified());
    for (const char* name : {"FileSaveAsItem", "SaveAsUnix1", "SaveAll1", "CutButton", "CopyButton", "PasteButton",
                             "UndoButton"})
        EnableCommand(Q(name), D);
    const bool preview = bool(PreviewRendererFactory());
    EnableCommand(QStringLiteral("OpenURL1"), bool(NetServices().HttpGet) && bool(AuthoringTools().AskURL));
    EnableCommand(QStringLiteral("FileCloseItem"), anyChild);
    for (const char* name : {"SaveWithoutHTMLTags1", "InsertFile1", "TestHTMLDocument1", "DocumentProperties1",
                             "FormDesigner1", "FrameDesigner1", "TableDesigner1", "MapEditor1",
                             "InsertCurrentDateTime1", "ColorChooser1", "EditRightMouseButtonMenu1", "CloseAll1"})
        EnableCommand(Q(name), D);
    EnableCommand(QStringLiteral("Print1"), D);
    for (const char* name : {"WindowCascadeItem", "WindowTileItem", "TileHorizontally1", "Minimize1", "Maximize1",
                             "Restore1", "WindowArrangeItem", "WindowMinimizeItem"})
        EnableCommand(Q(name), anyChild);
    // The preview commands need the page renderer.
    EnableCommand(QStringLiteral("Realtimepreview1"), anyChild && preview);
    EnableCommand(QStringLiteral("Viewimages1"), preview && Item(QStringLiteral("Realtimepreview1"))->isChecked());
    Item(QStringLiteral("StandardSpeedBar"))->setChecked(!FStandardKitBar->isHidden());
    Item(QStringLiteral("CommonSpeedBar"))->setChecked(!FFormatKitBar->isHidden());
    // Commands of the authoring tools follow the tools that exist.
    const TAuthoringTools& tools = AuthoringTools();
    EnableCommand(QStringLiteral("Tools2"), bool(tools.ShowToolsDlg));
    EnableCommand(QStringLiteral("FileSearch1"), bool(tools.RunMultiFileSearch));
    EnableCommand(QStringLiteral("PageBuilder1"), bool(tools.ShowPageWizard));
    EnableCommand(QStringLiteral("CustomButtons1"), bool(tools.ShowCustomButtonDialog));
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

void TMainForm::ForDocument(void (TMDIChild::*handler)()) {
    if (TMDIChild* doc = ActiveDocumentWindow()) (doc->*handler)();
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
