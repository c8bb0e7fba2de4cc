/*
 * Shows a project as a tree: the root names the project file, its children are the project's
 * files, and their children are the links and pictures scanned from each file. Each node stores
 * its kind, text and full path as item data, so handlers read them back instead of recomputing
 * them. A named project is loaded from the event loop after construction. Saving rewrites only the
 * file list and keeps the options stored in the file, so editing options and uploading both read
 * the project file from disk and first save a project that has none. Adding or removing files
 * marks the window modified, and closing asks about saving.
 */
#include "pm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "DlgUtil.h"
#include "ProjectFTP.h"
#include "engine/MainServices.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_PMWin.h"
#include "ui_ProjectOptionsDlg.h"

namespace {
// The roles sit above Qt::UserRole, so they never clash with the display text in column 0. Text
// and path are stored as bytes and read back by ItemBytes, so the std::string comes back exactly
// as it was set, whatever the tree shows.
constexpr int kKindRole = Qt::UserRole;      // TProjectNodeKind
constexpr int kTextRole = Qt::UserRole + 1;  // the node's text, as bytes
constexpr int kPathRole = Qt::UserRole + 2;  // the full path it names, as bytes

// A null node, or a role never set, gives "". The root only ever gets kKindRole, so its Text and
// NodePath are both empty.
std::string ItemBytes(const QTreeWidgetItem* node, int role) {
    return node ? node->data(0, role).toByteArray().toStdString() : std::string();
}

// Any value not listed with its own icon, pnFile included, falls through to the plain file icon.
QIcon KindIcon(TProjectNodeKind kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
    case pnRoot: return style->standardIcon(QStyle::SP_DirIcon);
    case pnExternal: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case pnPicture: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case pnAnchor: return style->standardIcon(QStyle::SP_FileLinkIcon);
    case pnFile: break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

TFileDialogOptions SaveProjectDialog() {
    TFileDialogOptions o;
    o.Title = "Save Project";
    o.Filter = "Project files (*.prj)|*.prj|All files (*.*)|*.*|";
    o.DefaultExt = "prj";
    return o;
}

// The setup manager's value wins. Without main services or a setup manager, the ImageViewer entry
// under Settings is read from the registry ini, with "" when it is absent.
std::string ImageViewerSetting() {
    if (TMainServices* services = MainServices())
        if (TSetupManager* setup = services->SetupManager()) return setup->ImageViewer();
    return TRegIniFile(Setup::GetRegistryKeyPath()).ReadString("Settings", "ImageViewer", "");
}

// Null unless the services exist and provide the requested service, so each caller tests a single
// pointer.
TMainServices* Services(TMainService service) {
    TMainServices* services = MainServices();
    return services && services->Provides(service) ? services : nullptr;
}

void ShowError(const std::string& text) { MessageDlg(text, mtError, mbOK); }
}  // namespace

// --- options

TProjectOptionsDlg::TProjectOptionsDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ProjectOptionsDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    // Ticking the box enables the SITE command edit, and unticking disables it.
    connect(ui->CheckBox1, &QCheckBox::toggled, ui->SiteEdit, &QWidget::setEnabled);
}

TProjectOptionsDlg::~TProjectOptionsDlg() = default;

void TProjectOptionsDlg::SetOptions(const TProjectOptions& o) {
    SetFieldText(ui->HostEdit, o.Host);
    SetFieldText(ui->UsernameEdit, o.Username);
    SetFieldText(ui->PasswordEdit, o.Password);
    SetFieldText(ui->DirectoryEdit, o.Directory);
    // An empty stored command shows the default command, unticked and disabled, so ticking the box
    // offers it. Options returns the command only while the box is ticked.
    SetFieldText(ui->SiteEdit, o.SiteCommand.empty() ? std::string(kDefaultSiteCommand) : o.SiteCommand);
    ui->CheckBox1->setChecked(!o.SiteCommand.empty());
    ui->SiteEdit->setEnabled(!o.SiteCommand.empty());
}

TProjectOptions TProjectOptionsDlg::Options() const {
    TProjectOptions o;
    o.Host = Trim(FieldText(ui->HostEdit));
    o.Username = Trim(FieldText(ui->UsernameEdit));
    // The password is the only field not trimmed, so leading or trailing spaces stay part of it.
    o.Password = FieldText(ui->PasswordEdit);
    o.Directory = Trim(FieldText(ui->DirectoryEdit));
    o.SiteCommand = ui->CheckBox1->isChecked() ? Trim(FieldText(ui->SiteEdit)) : std::string();
    return o;
}

bool EditProjectOptions(QWidget* owner, TProjectOptions& options) {
    TProjectOptionsDlg dlg(owner);
    dlg.SetOptions(options);
    // On cancel the caller's options are left untouched.
    if (!RunCentered(dlg)) return false;
    options = dlg.Options();
    return true;
}

// --- the window

TPMWin::TPMWin(QWidget* owner, const std::string& projectFile)
    : QWidget(owner), ui(std::make_unique<Ui::PMWin>()), FProjectFile(projectFile) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("PMWin"));
    // The widget deletes itself once closeEvent accepts the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A top-level item carrying only the kind role, so the accessors read it as pnRoot with no
    // text and no path.
    FRoot = new QTreeWidgetItem(ui->TreeView1);
    FRoot->setText(0, FProjectFile.empty() ? QStringLiteral("New Project") : PathToQ(FProjectFile));
    FRoot->setData(0, kKindRole, int(pnRoot));
    FRoot->setIcon(0, KindIcon(pnRoot));
    FRoot->setExpanded(true);
    QStyle* style = QApplication::style();
    ui->AddButton->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->RemButton->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
    ui->SpeedButton4->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->FTPButton->setIcon(style->standardIcon(QStyle::SP_ArrowUp));
    ui->SaveButton->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    connect(ui->AddButton, &QToolButton::clicked, this, [this] { AddButtonClick(); });
    connect(ui->RemButton, &QToolButton::clicked, this, [this] { RemButtonClick(); });
    connect(ui->SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(ui->FTPButton, &QToolButton::clicked, this, [this] { FTPButtonClick(); });
    connect(ui->SaveButton, &QToolButton::clicked, this, [this] { Save(); });
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenNode(item); });
    BuildPopupMenu();
    // Queued, so loading runs once the event loop turns. FLoaded skips it if LoadProjectFile has
    // already run by then.
    if (!FProjectFile.empty())
        QMetaObject::invokeMethod(this, [this] { if (!FLoaded) LoadProjectFile(); }, Qt::QueuedConnection);
}

TPMWin::~TPMWin() = default;

void TPMWin::BuildPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const char* caption, auto handler) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    add("AddtoProject1", "Add to Project...", [this] { AddButtonClick(); });
    add("RemovefromProject1", "Remove from Project", [this] { RemButtonClick(); });
    add("FindLinks1", "Find Links", [this] {
        if (Selected() != FRoot) FindLinks(Selected());
    });
    PopupMenu1->addSeparator();
    add("OpeninEditor1", "Open in Editor...", [this] { OpenInEditorClick(); });
    add("OpeninWWWBrowser1", "Open in WWW Browser...", [this] { OpenInBrowserClick(); });
    add("Properties1", "Properties", [this] { PropertiesClick(); });
    PopupMenu1->addSeparator();
    add("SaveProject1", "Save Project", [this] { Save(); });
    add("CloseProject1", "Close Project", [this] { close(); });
    connect(ui->TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click on an item makes it current first, so the menu actions, which go through
        // Selected, act on it. On empty space the current item stays as it is, or the root when
        // there is none.
        if (QTreeWidgetItem* item = ui->TreeView1->itemAt(at)) ui->TreeView1->setCurrentItem(item);
        PopupMenu1->popup(ui->TreeView1->viewport()->mapToGlobal(at));
    });
}

QTreeWidgetItem* TPMWin::Selected() const {
    QTreeWidgetItem* item = ui->TreeView1->currentItem();
    return item ? item : FRoot;
}

TProjectNodeKind TPMWin::Kind(const QTreeWidgetItem* node) {
    // A null node reads as pnRoot, which every handler ignores.
    return node ? static_cast<TProjectNodeKind>(node->data(0, kKindRole).toInt()) : pnRoot;
}
std::string TPMWin::Text(const QTreeWidgetItem* node) { return ItemBytes(node, kTextRole); }
std::string TPMWin::NodePath(const QTreeWidgetItem* node) { return ItemBytes(node, kPathRole); }

QTreeWidgetItem* TPMWin::AddNode(QTreeWidgetItem* parent, const std::string& text, TProjectNodeKind kind,
                                 const std::string& path) {
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, PathToQ(text));
    node->setIcon(0, KindIcon(kind));
    node->setData(0, kKindRole, int(kind));
    node->setData(0, kTextRole, QByteArray::fromStdString(text));
    node->setData(0, kPathRole, QByteArray::fromStdString(path));
    return node;
}

void TPMWin::LoadProjectFile() {
    // Set before reading, so a failed load still counts as done and the queued call never retries
    // it.
    FLoaded = true;
    TWaitCursor wait;
    TProjectData data;
    try {
        data = LoadProject(FProjectFile);
    } catch (const Exception& e) {
        ShowError(e.Message);
        return;
    }
    // Relative entries resolve against the project file's folder. For example, the project
    // /p/site.prj and the entry "a/index.htm" give /p/a/index.htm, while an entry starting with
    // "/" is expanded on its own.
    const std::string folder = ExtractFilePath(ExpandFileName(FProjectFile));
    for (const std::string& file : data.Files) {
        const std::string path = !file.empty() && file[0] == '/' ? ExpandFileName(file) : ExpandFileName(folder + file);
        if (file.empty() || !FileExists(path)) {
            ShowError("File not found: " + file);
            continue;
        }
        // The node's text is the entry as written and its path is the resolved one. Save writes
        // the text back, so relative entries stay relative.
        AddNode(FRoot, file, pnFile, path);
    }
    FRoot->setExpanded(true);
}

bool TPMWin::Save() {
    std::string name = FProjectFile;
    if (name.empty()) {
        TFileDialogOptions o = SaveProjectDialog();
        if (!SaveFileDialog(o) || o.FileName.empty()) return false;
        name = o.FileName;
    }
    TProjectData data;
    try {
        // The existing file is read so its options survive; only the file list is replaced. A new
        // file gets default-constructed options.
        if (FileExists(name)) data = LoadProject(name);  // the options stay as they are
        data.Files.clear();
        // Only the root's direct file children are written; scanned links below them are never
        // saved.
        for (int i = 0; i < FRoot->childCount(); ++i)
            if (Kind(FRoot->child(i)) == pnFile) data.Files.push_back(Text(FRoot->child(i)));
        SaveProject(name, data);
    } catch (const Exception& e) {
        ShowError(e.Message);
        return false;
    }
    // The project takes the name only after a successful write, and the root then shows it.
    FProjectFile = name;
    FRoot->setText(0, PathToQ(name));
    FModified = false;
    return true;
}

bool TPMWin::SaveWindowAs() {
    TFileDialogOptions o = SaveProjectDialog();
    if (!SaveFileDialog(o) || o.FileName.empty()) return false;
    // The options move to the new name only when it differs from an existing project file. The
    // file list is written by Save afterwards, which reloads the new file and keeps these options.
    if (o.FileName != FProjectFile && !FProjectFile.empty() && FileExists(FProjectFile)) {
        // the options (and the password) go with the project to its new name
        try {
            TProjectData data;
            data.Options = LoadProject(FProjectFile).Options;
            SaveProject(o.FileName, data);
        } catch (const Exception& e) {
            ShowError(e.Message);
            return false;
        }
    }
    // Set before Save, so Save writes under the chosen name without asking again.
    FProjectFile = o.FileName;
    return Save();
}

void TPMWin::AddButtonClick() {
    TFileDialogOptions o;
    o.Title = "Add to Project";
    o.Filter = Setup::FileDialogFilter.empty() ? std::string(Setup::kDefaultFileDialogFilter) : Setup::FileDialogFilter;
    o.AllowMultiSelect = true;
    if (!OpenFileDialog(o)) return;
    // A single pick may leave Files empty, in which case FileName holds the choice.
    AddFiles(o.Files.empty() ? std::vector<std::string>{o.FileName} : o.Files);
}

void TPMWin::AddFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        const std::string path = ExpandFileName(file);
        const std::string canonical = CanonicalPath(path);
        bool present = false;
        for (int i = 0; i < FRoot->childCount() && !present; ++i) {
            const QTreeWidgetItem* node = FRoot->child(i);
            if (Kind(node) != pnFile) continue;
            const std::string other = CanonicalPath(NodePath(node));
            // Files compare by canonical path. When canonicalisation gives "", the expanded paths
            // must match exactly. For example, "./a.htm" and "/p/a.htm" in /p share one canonical
            // path, so the second is reported.
            present = canonical.empty() ? NodePath(node) == path : other == canonical;
        }
        if (present) {
            MessageDlg(file + " is already in the project", mtInformation, mbOK);
            continue;
        }
        // Added files use the absolute path as their text, so Save writes them as absolute
        // entries, unlike entries loaded from the project.
        FindLinks(AddNode(FRoot, path, pnFile, path));
        FModified = true;
    }
    FRoot->setExpanded(true);
}

void TPMWin::RemButtonClick() {
    QTreeWidgetItem* node = Selected();
    if (node == FRoot) return;
    // Deleting the item also removes it from the tree and deletes its scanned children.
    delete node;
    FModified = true;
}

void TPMWin::FindLinks(QTreeWidgetItem* node) {
    if (!node || node == FRoot) return;
    // Old children are deleted before the rescan, so repeated Find Links replaces the links rather
    // than appending to them.
    qDeleteAll(node->takeChildren());
    const std::string page = NodePath(node);
    // External links and files that no longer exist are left with no children.
    if (Kind(node) == pnExternal || !FileExists(page)) return;
    TWaitCursor wait;
    std::string html;
    try {
        html = ReadFileBytes(page);
    } catch (const Exception& e) {
        ShowError(e.Message);
        return;
    }
    // Tree updates are off while many nodes are added. The label is repainted directly because the
    // event loop does not run during the scan.
    ui->TreeView1->setUpdatesEnabled(false);
    for (const TProjectLink& link : ScanLinks(html)) {
        // External links keep an empty path; other links are resolved against the page they were
        // found in.
        AddNode(node, link.Text, link.Kind, link.Kind == pnExternal ? std::string() : ResolveLink(page, link.Text));
        ui->Label1->setText(ToQString(link.Text) + QStringLiteral(": ") + PathToQ(page));
        ui->Label1->repaint();
    }
    ui->Label1->clear();
    ui->TreeView1->setUpdatesEnabled(true);
}

void TPMWin::OpenInEditor(QTreeWidgetItem* node, bool quiet) {
    const TProjectNodeKind kind = Kind(node);
    if (kind == pnFile) {
        if (TMainServices* s = Services(TMainService::OpenDocument)) s->OpenDocument(NodePath(node), false);
    } else if (kind == pnAnchor) {
        // the file before the "#" (the page itself when there is none), then the anchor searched
        const std::string text = Text(node);
        if (TMainServices* s = Services(TMainService::OpenDocument))
            s->ShowFileAndFind(NodePath(node), text.substr(text.find('#')));
    } else if (!quiet) {
        ShowError("This item can not be opened in the editor.");
    }
}

void TPMWin::OpenNode(QTreeWidgetItem* node) {
    switch (Kind(node)) {
    case pnRoot: return;
    case pnFile:
    case pnAnchor: OpenInEditor(node, true); return;
    case pnExternal:
        if (TMainServices* s = Services(TMainService::BrowserPreview)) s->OpenInBrowser(Text(node));
        return;
    case pnPicture: break;
    }
    // Picture nodes are the only kind that reaches this point.
    const std::string viewer = ImageViewerSetting();
    if (viewer.empty()) {
        ShowError("Image Viewer not configured.  Use Options|Preferences to confgiure.");
        return;
    }
    // the picture's path is one argument of the viewer: no shell reads it
    std::string error;
    // The viewer is started detached with no working directory, so it runs on after this window
    // closes.
    if (!StartDetached(viewer, {NodePath(node)}, "", error)) ShowError("Error running: " + viewer);
}

void TPMWin::OpenInEditorClick() { OpenInEditor(Selected(), false); }

void TPMWin::OpenInBrowserClick() {
    QTreeWidgetItem* node = Selected();
    TMainServices* s = Services(TMainService::BrowserPreview);
    if (node == FRoot || !s) return;
    // External links open by their text, and every other node by its resolved path.
    s->OpenInBrowser(Kind(node) == pnExternal ? Text(node) : NodePath(node));
}

void TPMWin::PropertiesClick() {
    const std::string path = NodePath(Selected());
    // The root and external links have no path, so nothing is shown for them.
    if (path.empty() || !FileExists(path)) return;
    MessageDlg(path + ": " + IntToStr(GetFileSizeOf(path)) + " bytes", mtInformation, mbOK);
}

void TPMWin::SpeedButton4Click() {
    // The options live in the project file, so a new or vanished project is saved first;
    // cancelling that save cancels the edit.
    if ((FProjectFile.empty() || !FileExists(FProjectFile)) && !Save()) return;
    try {
        TProjectData data = LoadProject(FProjectFile);
        if (!EditProjectOptions(this, data.Options)) return;
        // The whole loaded data is written back, so the file list on disk is kept.
        SaveProject(FProjectFile, data);
    } catch (const Exception& e) {
        ShowError(e.Message);
    }
}

std::vector<TUploadNode> TPMWin::UploadNodes() const {
    std::vector<TUploadNode> nodes;
    // Depth-first pre-order, with children pushed in reverse so child 0 is popped first. A root
    // with file A (links a1, a2) and file B gives root, A, a1, a2, B; the root's path is "".
    std::vector<const QTreeWidgetItem*> stack{FRoot};
    while (!stack.empty()) {
        const QTreeWidgetItem* node = stack.back();
        stack.pop_back();
        nodes.push_back({NodePath(node), Kind(node)});
        for (int i = node->childCount() - 1; i >= 0; --i) stack.push_back(node->child(i));
    }
    return nodes;
}

TProjectFTP* TPMWin::FTPButtonClick() {
    // Only an unnamed project is saved here. The nodes come from the tree as it stands, while the
    // options come from the file on disk.
    if (FProjectFile.empty() && !Save()) return nullptr;
    TProjectData data;
    try {
        data = LoadProject(FProjectFile);
    } catch (const Exception& e) {
        ShowError(e.Message);
        return nullptr;
    }
    const TProjectOptions& o = data.Options;
    // Host, user name and password are required; the directory and the SITE command may be empty.
    if (o.Host.empty() || o.Username.empty() || o.Password.empty()) {
        ShowError("FTP server options not configured.");
        return nullptr;
    }
    std::vector<TUploadItem> items = PlanUpload(FProjectFile, UploadNodes());
    if (!ConfirmProjectUpload(this, o.Host, items)) return nullptr;
    // Nothing here keeps or deletes the transfer window; the pointer goes to the caller.
    auto* ftp = new TProjectFTP(nullptr);  // a window of its own: it outlives this one if need be
    ftp->show();
    ftp->Start(o, items);
    return ftp;
}

void TPMWin::closeEvent(QCloseEvent* event) {
    // a cancelled or failed save keeps the window and the project
    if (FModified && !MayCloseAfterSaveQuestion("Project not saved.  Save before closing?", [this] { return Save(); })) {
        event->ignore();
        return;
    }
    // Accepting lets the window delete itself through WA_DeleteOnClose.
    event->accept();
}

// The window owns itself after this: it is freed when it closes, not by the caller.
TPMWin* CreateProjectWindow(QWidget* owner, const std::string& projectFile) { return new TPMWin(owner, projectFile); }
