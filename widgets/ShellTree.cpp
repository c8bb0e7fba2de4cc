/*
 * A folder tree over the local file system, built on QTreeWidget with one TShellNode per entry.
 * InitRoot makes a single top-level node: either a "Desktop" with no path, whose children are the
 * desktop folder, Home, "/" and user volumes, or a real folder. Children are read lazily by
 * ReadChildren on expansion; a re-read reuses nodes by name through the FSeen mark, deletes the
 * unseen ones and re-sorts. A folder left with children after a read gets its own disc monitor,
 * and a notifier on /proc/self/mounts re-reads the Desktop's volumes. FFilling is set around every
 * programmatic change so the expand, collapse, edit and current-item handlers ignore it.
 */
#include "ShellTree.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QCollator>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileIconProvider>
#include <QPainter>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <tuple>
#include <cstring>

#include "DiscMonitor.h"
#include "ItemProp220.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

namespace {

// Avoids a double slash at the root: ("/", "etc") gives "/etc", ("/usr", "lib") gives "/usr/lib".
std::string JoinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// "/usr/lib" gives "lib"; "/" stays "/"; a path with no slash is returned whole.
std::string LastComponent(const std::string& path) {
    if (path == "/") return "/";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True for the folder itself or anything below it on a component boundary: "/usr/lib" is under
// "/usr" but "/usrx" is not, because the character after the prefix must be '/'. Under "/", every
// absolute path counts.
bool IsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

bool IsFolder(const std::string& path) { return QFileInfo(PathToQ(path)).isDir(); }

// One provider, made on first use and shared by all trees.
QFileIconProvider& IconProvider() {
    static QFileIconProvider provider;
    return provider;
}

// A small arrow in the lower left corner marks a symbolic link.
QIcon WithLinkOverlay(const QIcon& icon) {
    // Draws on a 16x16 copy of the icon; an icon with no pixmap gets a transparent canvas, so the
    // link mark still shows.
    QPixmap pm = icon.pixmap(16, 16);
    if (pm.isNull()) {
        pm = QPixmap(16, 16);
        pm.fill(Qt::transparent);
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(0, 9, 6, 6);
    p.drawLine(1, 14, 5, 10);
    p.drawLine(3, 10, 5, 10);
    p.drawLine(5, 10, 5, 12);
    return QIcon(pm);
}

// Built once: names compare without regard to case.
QCollator& Collator() {
    static QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Ties left by the case-insensitive collator are broken by byte order, so "a" and "A" still get a
// fixed order and 0 means the strings are identical.
int CompareNames(const std::string& a, const std::string& b) {
    const int r = Collator().compare(PathToQ(a), PathToQ(b));
    if (r != 0) return r;
    return a < b ? -1 : a > b ? 1 : 0;
}

// Mount points of removable and extra volumes (not the root file system itself).
std::vector<std::pair<std::string, std::string>> Volumes() {
    // Keeps only valid, ready volumes whose device is under /dev/ and whose mount point is /media,
    // /mnt, /run/media or below them. Each pair is (mount path, display name), with the mount path
    // standing in for an empty display name.
    std::vector<std::pair<std::string, std::string>> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        const std::string root = PathFromQ(s.rootPath());
        const bool userMount = IsUnder(root, "/media") || IsUnder(root, "/mnt") || IsUnder(root, "/run/media");
        if (root == "/" || !userMount || !s.device().startsWith("/dev/")) continue;
        const QString name = s.displayName().isEmpty() ? s.rootPath() : s.displayName();
        out.emplace_back(root, PathFromQ(name));
    }
    return out;
}

}  // namespace

// A relative path is resolved against the current directory and cleaned, then cut back one
// component at a time until it names a folder: "/home/u/gone/x" becomes "/home/u" when only that
// exists. Empty input, or no folder found even at "/", gives an empty string.
std::string NormalizeFolderPath(const std::string& path) {
    if (path.empty()) return {};
    std::string p = PathFromQ(QDir::cleanPath(QDir::current().absoluteFilePath(PathToQ(path))));
    while (!IsFolder(p)) {
        if (p == "/") return {};
        const size_t slash = p.rfind('/');
        if (slash == std::string::npos) return {};
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
    return p;
}

// Case-insensitive. Worked case: "report.txt" against "*.txt": the star first takes nothing, '.'
// fails against 'r', so the star takes one more character each time until ni reaches the '.',
// after which ".txt" matches. A name with no dot never matches "*.*", because the literal '.' is
// never consumed.
bool MatchesFileMask(const std::string& name, const std::string& mask) {
    const QString n = PathToQ(name).toLower(), m = PathToQ(mask).toLower();
    // '*' matches any run, '?' one character; on a mismatch the last '*' takes one more.
    qsizetype ni = 0, mi = 0, starM = -1, starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starN = ni;
        } else if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (starM >= 0) {
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

// An empty result means the name is acceptable; otherwise it is the message to show.
std::string CheckNewName(const std::string& name) {
    if (name.empty()) return "The name is empty.";
    if (name == "." || name == "..") return "The name \"" + name + "\" is reserved.";
    if (name.find('/') != std::string::npos) return "A name cannot contain \"/\".";
    if (name.find('\0') != std::string::npos) return "A name cannot contain a NUL character.";
    return {};
}

// A problem with the name itself is reported in preference to errno; EEXIST, which renameat2 sets
// under RENAME_NOREPLACE when the target exists, gets its own wording.
std::string RenameFailureText(const std::string& newName, int error) {
    std::string why = CheckNewName(newName);
    if (why.empty()) why = error == EEXIST ? "An entry with that name already exists." : std::strerror(error);
    return "Cannot rename to \"" + FromQString(PathToQ(newName)) + "\": " + why;
}

// Renames within the same folder and never overwrites: RENAME_NOREPLACE makes an existing target
// fail with EEXIST. On failure the result is false and errno says why; a bad name, an empty path
// or "/" give EINVAL. A path with no slash is taken relative to ".", one like "/x" to "/".
bool RenameEntry(const std::string& path, const std::string& newName) {
    if (!CheckNewName(newName).empty() || path.empty() || path == "/") {
        errno = EINVAL;
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string target = JoinPath(dir, newName);
    return renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

// ---------------------------------------------------------------------------------------------

TShellNode::TShellNode() = default;
TShellNode::~TShellNode() = default;

TShellTree* TShellNode::Tree() const { return qobject_cast<TShellTree*>(treeWidget()); }

// The Desktop (no path), mount entries and the top-level node, which has no parent item, cannot be
// renamed.
bool TShellNode::CanRename() const { return !FPath.empty() && !FMount && parent() != nullptr; }

// Recurses so that every loaded descendant and its monitor follow a renamed folder: "/a/old/x"
// becomes "/a/new/x".
void TShellNode::SetPath(const std::string& path) {
    FPath = path;
    if (FMonitor) FMonitor->SetDirectory(path);
    for (int i = 0; i < childCount(); ++i) {
        auto* c = static_cast<TShellNode*>(child(i));
        c->SetPath(JoinPath(path, c->FName));
    }
}

// Icons are cleared when the tree hides them. A mount entry that is not "/" and does not contain
// the home folder gets the drive icon: "/media/usb" does, while "/home/u" when home is "/home/u"
// gets its ordinary folder icon.
void TShellNode::UpdateIcons() {
    TShellTree* tree = Tree();
    if (!tree || !tree->ShowIcons()) {
        setIcon(0, QIcon());
        return;
    }
    QIcon icon;
    if (FPath.empty()) icon = IconProvider().icon(QAbstractFileIconProvider::Desktop);
    else if (FMount && FPath != "/" && !IsUnder(QDir::homePath().toStdString(), FPath))
        icon = IconProvider().icon(QAbstractFileIconProvider::Drive);
    else icon = IconProvider().icon(QFileInfo(PathToQ(FPath)));
    if (FLink && tree->ShowLinkOverlay()) icon = WithLinkOverlay(icon);
    setIcon(0, icon);
}

// Keeping the same name, or trying a node that cannot be renamed, returns false with no message.
// Disk failures are reported through the tree with errno.
bool TShellNode::Rename(const std::string& newName) {
    TShellTree* tree = Tree();
    if (newName == FName || !CanRename()) return false;
    if (!RenameEntry(FPath, newName)) {
        if (tree) tree->ReportRenameFailure(newName, errno);
        return false;
    }
    const size_t slash = FPath.rfind('/');
    const std::string dir = slash == 0 ? "/" : FPath.substr(0, slash);
    FName = newName;
    SetPath(JoinPath(dir, newName));
    if (!tree) return true;
    // The text change and re-sort run under FFilling so they do not come back through ItemEdited
    // or the current-item handler; OnChange then fires once for the renamed node.
    const bool filling = tree->FFilling;
    tree->FFilling = true;
    setText(0, PathToQ(newName));
    tree->SortChildren(parent());
    tree->FFilling = filling;
    if (tree->OnChange) tree->OnChange(this);
    return true;
}

// ---------------------------------------------------------------------------------------------

TShellTree::TShellTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    // Editing starts from the edit key or a click on an already selected item; drops default to
    // copying.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    resize(170, 270);
    connect(this, &QTreeWidget::itemExpanded, this, &TShellTree::ItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TShellTree::ItemCollapsed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    connect(this, &QTreeWidget::itemChanged, this, &TShellTree::ItemEdited);
    // Only current-item changes the user makes reach OnChange; those made while FFilling is set
    // are dropped.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (!FFilling && OnChange) OnChange(static_cast<TShellNode*>(item));
    });
    // The kernel flags the mount table as changed through poll(); re-reading it clears the flag.
    FMountsFd = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (FMountsFd >= 0) {
        // The Exception notifier fires on the mount-table flag; MountsChanged re-reads the file so
        // the next change can fire again.
        FMountsNotifier = new QSocketNotifier(FMountsFd, QSocketNotifier::Exception, this);
        connect(FMountsNotifier, &QSocketNotifier::activated, this, [this] { MountsChanged(); });
    }
    // The tree has its root and first level from construction on.
    Rebuild(false);
}

TShellTree::~TShellTree() {
    // The notifier goes before its descriptor is closed.
    delete FMountsNotifier;
    if (FMountsFd >= 0) ::close(FMountsFd);
    // Nodes stop their monitors as they go; no events while the tree is taken down.
    OnChange = nullptr;
    FFilling = true;
    clear();
}

TShellNode* TShellTree::RootNode() const { return static_cast<TShellNode*>(topLevelItem(0)); }
TShellNode* TShellTree::Selected() const { return static_cast<TShellNode*>(currentItem()); }

// Empty when nothing is selected or when the Desktop node is.
std::string TShellTree::Path() const {
    TShellNode* n = Selected();
    return n ? n->GetPath() : std::string();
}

// A path that normalises to nothing selects the root; asking for the folder already selected does
// nothing. Locate may stop at the deepest ancestor it can find, and that node is the one selected.
void TShellTree::SetPath(const std::string& path) {
    if (!RootNode()) return;
    const std::string target = NormalizeFolderPath(path);
    if (!target.empty() && target == Path()) return;
    TShellNode* node = target.empty() ? RootNode() : Locate(target);
    if (!node) return;
    node->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
}

// Reads folders on demand along the way and returns the deepest node reached, or null when the
// target is not under a real-folder root. From a Desktop root, the child whose path is the longest
// prefix of the target is chosen first: for "/home/u/docs" with children "/" and "/home/u", the
// walk starts at "/home/u".
TShellNode* TShellTree::Locate(const std::string& target) {
    TShellNode* node = RootNode();
    if (!node) return nullptr;
    // Expanding under FFilling keeps ItemExpanded from reading the folder a second time.
    auto ensureRead = [this](TShellNode* n) {
        if (!n->FPopulated) {
            ReadChildren(n, false);
            n->FPopulated = true;
        }
        const bool filling = FFilling;
        FFilling = true;
        n->setExpanded(true);
        FFilling = filling;
    };
    if (node->FPath.empty()) {
        ensureRead(node);
        TShellNode* best = nullptr;
        for (int i = 0; i < node->childCount(); ++i) {
            auto* c = static_cast<TShellNode*>(node->child(i));
            if (!c->FPath.empty() && IsUnder(target, c->FPath) && (!best || c->FPath.size() > best->FPath.size()))
                best = c;
        }
        if (!best) return node;
        node = best;
    } else if (!IsUnder(target, node->FPath)) {
        return nullptr;
    }
    // Walk down one component at a time below the matched node.
    size_t pos = node->FPath == "/" ? 1 : node->FPath.size() + 1;
    while (pos < target.size() + 1 && pos <= target.size()) {
        const size_t end = std::min(target.find('/', pos), target.size());
        const std::string comp = target.substr(pos, end - pos);
        pos = end + 1;
        // Doubled slashes give empty components, which are skipped.
        if (comp.empty()) continue;
        const bool wasRead = node->FPopulated;
        ensureRead(node);
        const auto child = [node, &comp]() -> TShellNode* {
            for (int i = 0; i < node->childCount(); ++i)
                if (auto* c = static_cast<TShellNode*>(node->child(i)); c->FName == comp) return c;
            return nullptr;
        };
        TShellNode* next = child();
        // A folder made since the node was read: read it again before giving up.
        if (!next && wasRead) {
            ReadChildren(node, false);
            next = child();
        }
        // A component not found on disk ends the walk at its parent.
        if (!next) break;
        node = next;
    }
    return node;
}

// Searches only nodes already loaded and never reads the disk; it goes into the Desktop and into
// nodes whose path contains the one sought, so unrelated branches are skipped.
TShellNode* TShellTree::FindNode(const std::string& path) const {
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < topLevelItemCount(); ++i) todo.push_back(topLevelItem(i));
    while (!todo.empty()) {
        auto* n = static_cast<TShellNode*>(todo.back());
        todo.pop_back();
        if (n->FPath == path) return n;
        if (n->FPath.empty() || IsUnder(path, n->FPath))
            for (int i = 0; i < n->childCount(); ++i) todo.push_back(n->child(i));
    }
    return nullptr;
}

// Re-reads from the root with painting off; expanded folders are read again, and collapsed ones
// are marked unread so their next expansion reads them.
void TShellTree::RefreshNodes() {
    if (TShellNode* root = RootNode()) {
        setUpdatesEnabled(false);
        ReadChildren(root, true);
        setUpdatesEnabled(true);
    }
}

void TShellTree::Rebuild(bool keepPath) {
    // The selected path is taken before InitRoot clears the tree, and restored only when keepPath
    // is set.
    const std::string path = Path();
    setUpdatesEnabled(false);
    InitRoot();
    if (keepPath && !path.empty()) SetPath(path);
    setUpdatesEnabled(true);
}

// FReady stays false until the root exists; ItemExpanded uses it as the default answer.
void TShellTree::InitRoot() {
    FReady = false;
    const bool filling = FFilling;
    FFilling = true;
    clear();
    std::string rootPath;
    if (FRootUsePIDL) {
        auto loc = [](QStandardPaths::StandardLocation l) { return PathFromQ(QStandardPaths::writableLocation(l)); };
        switch (FRootPIDL) {
        case PIDL_PERSONAL: rootPath = loc(QStandardPaths::DocumentsLocation); break;
        case PIDL_DESKTOPDIRECTORY: rootPath = loc(QStandardPaths::DesktopLocation); break;
        case PIDL_FONTS: rootPath = loc(QStandardPaths::FontsLocation); break;
        case PIDL_PROGRAMS:
        case PIDL_STARTMENU: rootPath = loc(QStandardPaths::ApplicationsLocation); break;
        case PIDL_DRIVES: rootPath = "/"; break;
        case PIDL_USERDEFINED: rootPath = FUserRoot; break;
        // Locations with no mapping here leave the path empty, which makes the root the Desktop.
        default: break;   // the Desktop, and folders this system does not have
        }
        // A standard location that is not an existing folder also falls back to the Desktop.
        if (!rootPath.empty() && !IsFolder(rootPath)) rootPath.clear();
    } else {
        rootPath = NormalizeFolderPath(FRootDir);
        if (rootPath.empty()) rootPath = "/";
        // The normalised folder, or "/" when none was found, is stored back so later comparisons
        // in SetRootDir use it.
        FRootDir = rootPath;
    }
    auto* root = new TShellNode;
    if (rootPath.empty()) {
        root->FName = "Desktop";
    } else {
        root->FPath = rootPath;
        root->FName = LastComponent(rootPath);
        // Marked as a mount so it takes mount rules for icons and renaming.
        root->FMount = true;
    }
    root->setText(0, PathToQ(root->FName));
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    addTopLevelItem(root);
    root->UpdateIcons();
    FReady = true;
    ReadChildren(root, false);
    root->FPopulated = true;
    root->setExpanded(true);
    setCurrentItem(root);
    FFilling = filling;
}

// Lists, in order, the desktop folder when it exists and differs from home, Home, "/" and then
// each user volume. Nodes are reused by path, new ones are inserted at their place in that list,
// and FMounts records the volume paths for MountsChanged to compare against.
void TShellTree::FillRootChildren(TShellNode* root) {
    std::vector<std::tuple<std::string, std::string, bool>> entries;   // path, name, link
    const std::string home = PathFromQ(QDir::homePath());
    const std::string desktop = PathFromQ(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (!desktop.empty() && desktop != home && IsFolder(desktop)) entries.emplace_back(desktop, LastComponent(desktop), false);
    if (IsFolder(home)) entries.emplace_back(home, "Home", false);
    entries.emplace_back("/", "/", false);
    FMounts.clear();
    for (const auto& [path, name] : Volumes()) {
        entries.emplace_back(path, name, false);
        FMounts.push_back(path);
    }
    for (int i = 0; i < root->childCount(); ++i) static_cast<TShellNode*>(root->child(i))->FSeen = false;
    int place = 0;
    for (const auto& [path, name, link] : entries) {
        TShellNode* node = nullptr;
        for (int i = 0; i < root->childCount() && !node; ++i) {
            auto* c = static_cast<TShellNode*>(root->child(i));
            // Requiring an unseen node means two entries with the same path get two separate
            // nodes.
            if (c->FPath == path && !c->FSeen) node = c;
        }
        if (!node) {
            node = new TShellNode;
            root->insertChild(std::min(place, root->childCount()), node);
            node->FPath = path;
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        ++place;
        node->FName = name;
        node->FMount = true;
        node->FSeen = true;
        node->setText(0, PathToQ(name));
        node->UpdateIcons();
    }
    // Entries no longer listed, such as unmounted volumes, are deleted.
    for (int i = root->childCount() - 1; i >= 0; --i)
        if (!static_cast<TShellNode*>(root->child(i))->FSeen) delete root->child(i);
}

// Runs under FFilling so the node changes it makes fire no handlers. Non-folders pass the masks
// when these are in use, then OnFileAdd may veto each one. Existing children are matched by name
// and updated in place; new names are appended. Sorting follows the read, unseen children are
// deleted, and a folder left with children gets a monitor if it has none.
void TShellTree::ReadChildren(TShellNode* node, bool recursive) {
    if (!node) return;
    const bool filling = FFilling;
    FFilling = true;
    TWaitCursor wait;
    if (node->FPath.empty()) {
        FillRootChildren(node);
    } else {
        for (int i = 0; i < node->childCount(); ++i) static_cast<TShellNode*>(node->child(i))->FSeen = false;
        QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
        if (FOptions & TF_NONFOLDERS) filters |= QDir::Files;
        if (FOptions & TF_HIDDEN) filters |= QDir::Hidden | QDir::System;
        // Unsorted because SortChildren orders the children afterwards.
        const QFileInfoList list = QDir(PathToQ(node->FPath)).entryInfoList(filters, QDir::Unsorted);
        for (const QFileInfo& fi : list) {
            const std::string name = PathFromQ(fi.fileName());
            const std::string path = JoinPath(node->FPath, name);
            const bool folder = fi.isDir();
            if (!folder) {
                if (FFileMaskUse && !FMasks.empty() &&
                    std::none_of(FMasks.begin(), FMasks.end(), [&](const std::string& m) { return MatchesFileMask(name, m); }))
                    continue;
                bool allow = true;
                if (OnFileAdd) OnFileAdd(path, uint32_t(fi.permissions()), allow);
                if (!allow) continue;
            }
            TShellNode* child = nullptr;
            for (int i = 0; i < node->childCount() && !child; ++i) {
                auto* c = static_cast<TShellNode*>(node->child(i));
                if (!c->FSeen && c->FName == name) child = c;
            }
            if (!child) {
                child = new TShellNode;
                child->FName = name;
                child->FPath = path;
                node->addChild(child);
            }
            child->FSeen = true;
            child->FFolder = folder;
            child->FLink = fi.isSymLink();
            child->FSize = fi.size();
            child->FTime = fi.lastModified().toMSecsSinceEpoch();
            child->setText(0, PathToQ(name));
            // Sets the editable flag only when the node can be renamed.
            if (child->CanRename()) child->setFlags(child->flags() | Qt::ItemIsEditable);
            bool hasChildren = false;
            if (folder) {
                QDir::Filters sub = filters;
                // Only asks whether any entry passes the same filters; masks and OnFileAdd are not
                // applied, so a folder holding only files that would be left out still shows the
                // expand button.
                hasChildren = QDirIterator(PathToQ(path), sub).hasNext();
            }
            // A folder now empty on disk drops any children loaded earlier and will be read
            // afresh.
            if (!hasChildren) {
                child->FPopulated = false;
                qDeleteAll(child->takeChildren());
            }
            child->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
            child->UpdateIcons();
        }
        SortChildren(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            if (!static_cast<TShellNode*>(node->child(i))->FSeen) delete node->child(i);
        // A folder whose entries were all left out keeps its expand button.
        node->setChildIndicatorPolicy(list.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                     : QTreeWidgetItem::ShowIndicator);
        if (node->childCount() > 0 && !node->FMonitor) StartMonitor(node);
    }
    // In a recursive read, expanded children that can expand are read in turn; the rest are marked
    // unread so their next expansion reads them.
    for (int i = 0; i < node->childCount(); ++i) {
        auto* c = static_cast<TShellNode*>(node->child(i));
        if (!recursive) continue;
        if (c->isExpanded() && c->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) ReadChildren(c, true);
        else c->FPopulated = false;
    }
    FFilling = filling;
}

void TShellTree::StartMonitor(TShellNode* node) {
    // The node owns its monitor, so the monitor and its callback, which holds the raw node
    // pointer, end with the node.
    node->FMonitor = std::make_unique<TDiscMonitorThread>();
    // Each expanded folder has a monitor of its own, so one level is watched per node: watching
    // whole subtrees from "/" or the home folder would take a watch for every folder below.
    node->FMonitor->SetSubTree(false);
    node->FMonitor->SetFilters(MonitorFilter);
    // A change re-reads only one level, and only while the node is expanded and UpdAutoThread is
    // set.
    node->FMonitor->OnChange = [this, node](TDiscMonitorThread&) {
        if (node->isExpanded() && UpdAutoThread) ReadChildren(node, false);
    };
    node->FMonitor->SetDirectory(node->FPath);
    node->FMonitor->Resume();
}

// Folders always come first, in ascending name order whatever the sort order. Files compare by the
// chosen key, ties fall back to the name, and descending reverses the result: sizes 10 and 20 give
// r = -1, so descending puts 20 first.
bool TShellTree::Less(const TShellNode* a, const TShellNode* b) const {
    if (a->FFolder != b->FFolder) return a->FFolder;
    if (a->FFolder) return CompareNames(a->FName, b->FName) < 0;
    int r = 0;
    switch (FFileSortType) {
    case so_Size: r = a->FSize < b->FSize ? -1 : a->FSize > b->FSize ? 1 : 0; break;
    case so_Date: r = a->FTime < b->FTime ? -1 : a->FTime > b->FTime ? 1 : 0; break;
    case so_Type:
        r = CompareNames(PathFromQ(QFileInfo(PathToQ(a->FName)).suffix()), PathFromQ(QFileInfo(PathToQ(b->FName)).suffix()));
        break;
    case so_Name: break;
    }
    if (r == 0) r = CompareNames(a->FName, b->FName);
    return FFileSortOrder == so_Descending ? r > 0 : r < 0;
}

void TShellTree::SortChildren(QTreeWidgetItem* parent) {
    // Stable sort keeps equal nodes in their read order.
    if (!parent || static_cast<TShellNode*>(parent)->FPath.empty()) return;   // the Desktop keeps its order
    std::vector<TShellNode*> kids;
    for (int i = 0; i < parent->childCount(); ++i) kids.push_back(static_cast<TShellNode*>(parent->child(i)));
    std::vector<TShellNode*> sorted = kids;
    std::stable_sort(sorted.begin(), sorted.end(), [this](TShellNode* a, TShellNode* b) { return Less(a, b); });
    // When the order is unchanged, the take-and-re-add below is skipped entirely.
    if (sorted == kids) return;
    // Taking items out forgets their expansion and the current item: note and restore them.
    std::vector<QTreeWidgetItem*> expanded, todo(kids.begin(), kids.end());
    while (!todo.empty()) {
        QTreeWidgetItem* it = todo.back();
        todo.pop_back();
        if (it->isExpanded()) expanded.push_back(it);
        for (int i = 0; i < it->childCount(); ++i) todo.push_back(it->child(i));
    }
    QTreeWidgetItem* current = currentItem();
    const bool filling = FFilling;
    FFilling = true;
    // Re-adding under FFilling keeps the expand and current-item signals from reading or reporting
    // anything.
    parent->takeChildren();
    for (TShellNode* n : sorted) parent->addChild(n);
    for (QTreeWidgetItem* it : expanded) it->setExpanded(true);
    if (current) setCurrentItem(current);
    FFilling = filling;
}

// Re-sorts every loaded level; nothing is read from disk.
void TShellTree::ResortAll(QTreeWidgetItem* parent) {
    SortChildren(parent);
    for (int i = 0; i < parent->childCount(); ++i) ResortAll(parent->child(i));
}

void TShellTree::RefreshAll() {
    if (RootNode()) Rebuild(true);
}

// FReady is the default answer and OnExpanding may veto. An already read node is read again only
// when UpdAuto is set, and UpdAutoRec decides whether expanded subfolders are read as well.
void TShellTree::ItemExpanded(QTreeWidgetItem* item) {
    if (FFilling) return;
    auto* node = static_cast<TShellNode*>(item);
    bool allow = FReady;
    if (OnExpanding) OnExpanding(node, allow);
    if (!allow) {
        // shut again before anything is read or painted
        FFilling = true;
        item->setExpanded(false);
        FFilling = false;
        return;
    }
    if (node->FPopulated && !UpdAuto) return;
    ReadChildren(node, UpdAutoRec);
    node->FPopulated = true;
}

void TShellTree::ItemCollapsed(QTreeWidgetItem* item) {
    // A vetoed collapse is expanded again under FFilling, so ItemExpanded does not read the
    // folder.
    if (FFilling || !OnCollapsing) return;
    bool allow = true;
    OnCollapsing(static_cast<TShellNode*>(item), allow);
    if (allow) return;
    FFilling = true;
    item->setExpanded(true);
    FFilling = false;
}

// The typed text is taken first, then the item is put back to the real name under FFilling; Rename
// sets the new text only once the disk rename succeeds.
void TShellTree::ItemEdited(QTreeWidgetItem* item, int column) {
    if (FFilling || column != 0) return;
    auto* node = static_cast<TShellNode*>(item);
    const std::string typed = PathFromQ(item->text(0));
    {
        // The node shows its real name until the rename has succeeded.
        const bool filling = FFilling;
        FFilling = true;
        item->setText(0, PathToQ(node->FName));
        FFilling = filling;
    }
    if (typed != node->FName) node->Rename(typed);
}

void TShellTree::ReportRenameFailure(const std::string& name, int error) {
    // With ShowMessages off, a failure is only seen in Rename's false result.
    if (!ShowMessages) return;
    MessageDlg(RenameFailureText(name, error), mtError, mbOK);
}

void TShellTree::MountsChanged() {
    // The file is read to its end from the start; without this the notifier would keep firing.
    char buf[4096];
    lseek(FMountsFd, 0, SEEK_SET);
    while (read(FMountsFd, buf, sizeof buf) > 0) {
    }
    TShellNode* root = RootNode();
    // Only a Desktop root shows volumes.
    if (!root || !root->FPath.empty()) return;
    std::vector<std::string> now;
    for (const auto& v : Volumes()) now.push_back(v.first);
    // Only a change in the ordered list of user volumes re-reads the Desktop, so other mount
    // changes leave the tree alone.
    if (now != FMounts) ReadChildren(root, false);
}

// No node, no menu; otherwise OnPopupMenu may veto.
bool TShellTree::DoPopupMenu(TShellNode* node) {
    bool allow = node != nullptr;
    if (node && OnPopupMenu) OnPopupMenu(node, allow);
    return allow;
}

void TShellTree::contextMenuEvent(QContextMenuEvent* e) {
    TShellNode* node = nullptr;
    QPoint global = e->globalPos();
    // From the mouse, the node under the pointer, possibly none; from the keyboard, the selected
    // node, with the menu placed at the centre of its row. The event is accepted even when no menu
    // shows.
    if (e->reason() == QContextMenuEvent::Mouse) {
        node = static_cast<TShellNode*>(itemAt(viewport()->mapFromGlobal(e->globalPos())));
    } else if ((node = Selected())) {
        global = viewport()->mapToGlobal(visualItemRect(node).center());
    }
    if (node) ShowContextMenu(node, global);
    e->accept();
}

// The node is current while its menu is open, and the earlier current index is restored
// afterwards. In shell-menu mode the Desktop node gets no menu.
void TShellTree::ShowContextMenu(TShellNode* node, const QPoint& globalPos) {
    if (!node || !DoPopupMenu(node)) return;
    const QPersistentModelIndex previous = currentIndex();
    setCurrentItem(node);
    if (PopupMenuMode == pmm_PopupMenu) {
        if (PopupMenu) PopupMenu->exec(globalPos);
    } else if (!node->FPath.empty()) {
        const std::string path = node->FPath;
        QPointer<TShellTree> self(this);
        // Deferred and looked up again by path, because the node may have been replaced by a
        // re-read while the menu was open; the QPointer covers the tree itself being destroyed.
        auto rename = [self, path] {
            // After the menu has closed and the selection is back.
            QTimer::singleShot(0, self, [self, path] {
                if (TShellNode* n = self ? self->FindNode(path) : nullptr; n && n->CanRename()) {
                    self->setCurrentItem(n);
                    self->editItem(n, 0);
                }
            });
        };
        ShellItemMenu(path, this, globalPos, simPopup, node->CanRename() ? rename : std::function<void()>());
    }
    if (previous.isValid()) setCurrentIndex(previous);
}

// Switching between a location root and a folder root rebuilds from scratch, dropping the
// selection.
void TShellTree::SetRootUsePIDL(bool v) {
    if (FRootUsePIDL == v) return;
    FRootUsePIDL = v;
    Rebuild(false);
}

void TShellTree::SetRootPIDL(TPidls v) {
    if (FRootPIDL == v) return;
    FRootPIDL = v;
    if (FRootUsePIDL) Rebuild(false);
}

// Stored normalised; a missing folder is stored as empty. The tree is rebuilt only when this root
// is the one in use.
void TShellTree::SetUserDefinedRoot(const std::string& path) {
    const std::string dir = NormalizeFolderPath(path);
    if (dir == FUserRoot) return;
    FUserRoot = dir;
    if (FRootUsePIDL && FRootPIDL == PIDL_USERDEFINED) Rebuild(false);
}

// A path that normalises to nothing is ignored; the rebuild keeps the selected path.
void TShellTree::SetRootDir(const std::string& v) {
    const std::string dir = NormalizeFolderPath(v);
    if (dir.empty() || dir == FRootDir) return;
    FRootDir = dir;
    if (!FRootUsePIDL) Rebuild(true);
}

// Changing what is listed rebuilds the tree and keeps the selected path.
void TShellTree::SetOptions(TVisOptions v) {
    if (FOptions == v) return;
    FOptions = v;
    RefreshAll();
}

void TShellTree::SetShowLinkOverlay(bool v) {
    if (FShowLinkOverlay == v) return;
    FShowLinkOverlay = v;
    RefreshAll();
}

// Only icons change, so every loaded node is updated in place with no disk reads.
void TShellTree::SetShowIcons(bool v) {
    if (FShowIcons == v) return;
    FShowIcons = v;
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < topLevelItemCount(); ++i) todo.push_back(topLevelItem(i));
    while (!todo.empty()) {
        auto* n = static_cast<TShellNode*>(todo.back());
        todo.pop_back();
        n->UpdateIcons();
        for (int i = 0; i < n->childCount(); ++i) todo.push_back(n->child(i));
    }
}

// Joins the masks with ';', the form SetFileMask splits.
std::string TShellTree::FileMask() const {
    std::string out;
    for (const auto& m : FMasks) out += (out.empty() ? "" : ";") + m;
    return out;
}

// Splits on ';', trims spaces and tabs and drops blank pieces: " *.txt ; ;*.md" gives "*.txt" and
// "*.md". No pieces at all give "*.*". The tree refreshes only when files are shown, even if the
// masks are unchanged.
void TShellTree::SetFileMask(const std::string& v) {
    FMasks.clear();
    size_t start = 0;
    while (start <= v.size()) {
        const size_t end = std::min(v.find(';', start), v.size());
        std::string piece = v.substr(start, end - start);
        const size_t b = piece.find_first_not_of(" \t"), e = piece.find_last_not_of(" \t");
        if (b != std::string::npos) FMasks.push_back(piece.substr(b, e - b + 1));
        start = end + 1;
    }
    if (FMasks.empty()) FMasks.push_back("*.*");
    if (FOptions & TF_NONFOLDERS) RefreshAll();
}

void TShellTree::SetFileMaskUse(bool v) {
    if (FFileMaskUse == v) return;
    FFileMaskUse = v;
    if (FOptions & TF_NONFOLDERS) RefreshAll();
}

// Re-sorts loaded nodes without reading the disk.
void TShellTree::SetFileSortType(TFileSortType v) {
    if (FFileSortType == v) return;
    FFileSortType = v;
    if (RootNode()) ResortAll(RootNode());
}

void TShellTree::SetFileSortOrder(TFileSortOrder v) {
    if (FFileSortOrder == v) return;
    FFileSortOrder = v;
    if (RootNode()) ResortAll(RootNode());
}

// ---------------------------------------------------------------------------------------------
// Dragging

QStringList TShellTree::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// The Desktop node has no path and is left out; a selection of only that node yields no drag data.
QMimeData* TShellTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    QList<QUrl> urls;
    for (QTreeWidgetItem* it : items)
        if (const std::string& p = static_cast<TShellNode*>(it)->FPath; !p.empty()) urls.push_back(QUrl::fromLocalFile(PathToQ(p)));
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

// The target is null over empty space; without an OnDragOver handler every drag is refused.
bool TShellTree::DragAccepted(QDropEvent& e, TShellNode*& target) {
    target = static_cast<TShellNode*>(itemAt(e.position().toPoint()));
    bool accept = false;
    if (OnDragOver) OnDragOver(e, target, accept);
    return accept;
}

void TShellTree::dragEnterEvent(QDragEnterEvent* e) {
    // the move events that follow decide; until then the view scrolls and shows where it is
    e->acceptProposedAction();
}

void TShellTree::dragMoveEvent(QDragMoveEvent* e) {
    // The base call runs first for auto-scroll and the drop indicator, then acceptance is
    // overridden.
    QTreeWidget::dragMoveEvent(e);
    TShellNode* target;
    if (DragAccepted(*e, target))
        e->acceptProposedAction();
    else
        e->ignore();
}

// The base drop handler is never called, so OnDragDrop does the work and the view's auto-scroll
// and drag state are ended here.
void TShellTree::dropEvent(QDropEvent* e) {
    TShellNode* target;
    if (!DragAccepted(*e, target)) {
        e->ignore();
        return;
    }
    if (OnDragDrop) OnDragDrop(*e, target);
    e->acceptProposedAction();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
