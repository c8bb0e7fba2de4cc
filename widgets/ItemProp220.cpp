/*
 * Provides the shell actions for one path: open, open the containing folder, rename, trash or
 * delete, copy the path, and show properties. ShellOpenUrl and MoveToTrash go through hooks when
 * these are set, and otherwise through the desktop services. TShellItemMenu builds one action per
 * command, and each action stores its member's result in FSucceeded. ShellItemMenu either runs
 * Properties or Open directly or shows the menu and reports that result. TItemPropertiesDialog
 * lays out one labelled read-only value per property, and each value can be found again by its
 * label.
 */
#include "ItemProp220.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "ShellTree.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/Win1252.h"

std::function<bool(const QUrl&)> ShellOpenUrlHook;
std::function<bool(const QString&)> MoveToTrashHook;
std::function<void(TShellItemMenu&)> TShellItemMenu::OnShow;

bool ShellOpenUrl(const QUrl& url) {
    if (ShellOpenUrlHook) return ShellOpenUrlHook(url);
    return QDesktopServices::openUrl(url);
}

namespace {
// Whether the desktop trash can take an entry: the user's data folder exists or can be made,
// and holds no "Trash" that is not a writable folder.
bool TrashAvailable() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Fails when there is no absolute data folder and it cannot be created.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome) || !QDir().mkpath(dataHome)) return false;
    const QFileInfo trash(QDir(dataHome).filePath(QStringLiteral("Trash")));
    // An existing "Trash" must be a writable folder; if there is none, the data folder must be
    // writable so that one can be created there.
    return trash.exists() ? trash.isDir() && trash.isWritable() : QFileInfo(dataHome).isWritable();
}
}  // namespace

bool MoveToTrash(const QString& path) {
    if (MoveToTrashHook) return MoveToTrashHook(path);
    // Checked first, so nothing is moved when no trash is available.
    return TrashAvailable() && QFile::moveToTrash(path);
}

namespace {
std::string ParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    // Trace: "notes" has no slash and gives "."; "/etc" gives "/"; "a/b/c" gives "a/b".
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A trailing slash yields an empty name, e.g. "a/b/" gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString PermissionText(QFile::Permissions p) {
    QString s;
    const std::pair<QFile::Permission, char> bits[] = {
        {QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
        {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
        {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'}};
    // Owner rw plus group and other read gives "rw-r--r--".
    for (const auto& [bit, c] : bits) s += (p & bit) ? QChar(c) : QChar('-');
    return s;
}
}  // namespace

TShellItemMenu::TShellItemMenu(const std::string& path, QWidget* owner, std::function<void()> rename)
    : QMenu(owner), FPath(path), FOwner(owner), FRename(std::move(rename)) {
    // A dangling symlink counts as existing, so its commands stay enabled.
    const bool exists = QFileInfo::exists(PathToQ(path)) || QFileInfo(PathToQ(path)).isSymLink();
    auto add = [this, exists](const char* name, const char* caption, bool (TShellItemMenu::*run)()) {
        QAction* a = addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(exists);
        // Succeeded() reads this after exec returns.
        connect(a, &QAction::triggered, this, [this, run] { FSucceeded = (this->*run)(); });
        return a;
    };
    setDefaultAction(add("OpenItem", "&Open", &TShellItemMenu::OpenItem));
    add("OpenFolderItem", "Open Containing &Folder", &TShellItemMenu::OpenContainingFolder);
    addSeparator();
    // The root folder can be neither renamed nor trashed.
    add("RenameItem", "Re&name", &TShellItemMenu::RenameItem)->setEnabled(exists && path != "/");
    add("TrashItem", "Move to &Trash", &TShellItemMenu::TrashItem)->setEnabled(exists && path != "/");
    add("CopyPathItem", "&Copy Path", &TShellItemMenu::CopyPath);
    addSeparator();
    add("PropertiesItem", "P&roperties", &TShellItemMenu::ShowProperties);
}

bool TShellItemMenu::OpenItem() { return ShellOpenUrl(QUrl::fromLocalFile(PathToQ(FPath))); }

bool TShellItemMenu::OpenContainingFolder() {
    return ShellOpenUrl(QUrl::fromLocalFile(PathToQ(ParentFolder(FPath))));
}

bool TShellItemMenu::RenameItem() {
    if (FRename) {
        FRename();
        return true;
    }
    // The box edits text; the name on disk is the system's bytes.
    std::string text = FromQString(PathToQ(BaseName(FPath)));
    if (!InputQuery("Rename", "New name:", text)) return false;
    const std::string name = PathFromQ(ToQString(text));
    // Keeping the same name counts as no change and reports failure without touching the disk.
    if (name == BaseName(FPath)) return false;
    if (RenameEntry(FPath, name)) return true;
    // Uses errno as RenameEntry left it.
    MessageDlg(RenameFailureText(name, errno), mtError, mbOK);
    return false;
}

bool TShellItemMenu::TrashItem() {
    QString file = PathToQ(FPath);
    if (MoveToTrash(file)) return true;
    // No trash on this volume: delete for good only when the user says so.
    if (MessageDlg("\"" + FPath + "\" cannot be moved to the trash.  Delete it permanently?", mtConfirmation,
                   mbYesNo) != mrYes)
        return false;
    const QFileInfo fi(file);
    // Only a real folder is removed recursively; a symlink to a folder is removed as a link, and
    // its target stays.
    const bool ok = fi.isDir() && !fi.isSymLink() ? QDir(file).removeRecursively() : QFile::remove(file);
    if (!ok) MessageDlg("Cannot delete \"" + FPath + "\".", mtError, mbOK);
    return ok;
}

bool TShellItemMenu::CopyPath() {
    QApplication::clipboard()->setText(PathToQ(FPath));
    return true;
}

bool TShellItemMenu::ShowProperties() { return TItemPropertiesDialog::Execute(FPath, FOwner); }

// ---------------------------------------------------------------------------------------------

TItemPropertiesDialog::TItemPropertiesDialog(const std::string& path, QWidget* parent) : QDialog(parent) {
    const QFileInfo fi(PathToQ(path));
    setObjectName("ItemPropertiesDialog");
    // "/" has an empty file name, so the title falls back to "Properties".
    setWindowTitle(fi.fileName().isEmpty() ? "Properties" : fi.fileName() + " Properties");
    auto* form = new QFormLayout;
    auto row = [&](const QString& label, const QString& value) {
        auto* v = new QLabel(value);
        // Value() finds the label by this object name.
        v->setObjectName(label);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label + ":", v);
    };
    row("Name", fi.fileName().isEmpty() ? PathToQ(path) : fi.fileName());
    row("Location", PathToQ(ParentFolder(path)));
    // A link is reported as a link even when it points to a folder; only plain files get a MIME
    // description.
    QString type = fi.isSymLink() ? "Link" : fi.isDir() ? "Folder" : QMimeDatabase().mimeTypeForFile(fi).comment();
    row("Type", type);
    // Folders get no "Size" row, so Value("Size") is empty for them.
    if (!fi.isDir()) row("Size", QLocale().toString(fi.size()) + " bytes");
    row("Modified", QLocale().toString(fi.lastModified(), QLocale::ShortFormat));
    row("Permissions", PermissionText(fi.permissions()));
    if (fi.isSymLink()) row("Link to", fi.symLinkTarget());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->setObjectName("Buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString TItemPropertiesDialog::Value(const QString& label) const {
    auto* l = findChild<QLabel*>(label);
    return l ? l->text() : QString();
}

bool TItemPropertiesDialog::Execute(const std::string& path, QWidget* parent) {
    const QFileInfo fi(PathToQ(path));
    // Dangling links still get a dialog.
    if (!fi.exists() && !fi.isSymLink()) return false;
    // Falls back to DialogParent() when no parent is given.
    TItemPropertiesDialog dlg(path, parent ? parent : DialogParent());
    dlg.exec();
    return true;
}

bool ShellItemMenu(const std::string& path, QWidget* owner, const QPoint& screenPt, int mode,
                   std::function<void()> rename) {
    TShellItemMenu menu(path, owner, std::move(rename));
    switch (mode) {
    case simProperties: return menu.ShowProperties();
    case simDefault: {
        TWaitCursor wait;
        // exists() follows links, so a dangling link is never handed to the desktop.
        return QFileInfo(PathToQ(path)).exists() && menu.OpenItem();
    }
    default: break;
    }
    // Runs before exec so a hook can choose an action.
    if (TShellItemMenu::OnShow) TShellItemMenu::OnShow(menu);
    QAction* chosen = menu.exec(screenPt);
    // Closing the menu without a choice counts as success.
    return !chosen || menu.Succeeded();
}
