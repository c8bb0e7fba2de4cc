#pragma once
// The folder tree of the file panel. A "Desktop" root holds the desktop folder, the home
// folder, "/" and the mounted volumes; below them the file system is read lazily, a level when
// it is first expanded, and an expanded folder is watched so that it can refresh itself.
// Nodes are identified by their path: there is no namespace beyond the file system, and the
// "Desktop" root is the only node without one.

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDiscMonitorThread;
class QSocketNotifier;
class QDropEvent;
class TShellTree;

enum TVisOption : unsigned { TF_FOLDERS = 1, TF_NONFOLDERS = 2, TF_HIDDEN = 4 };
using TVisOptions = unsigned;
enum TFileSortType { so_Name, so_Size, so_Type, so_Date };
enum TFileSortOrder { so_Ascending, so_Descending };
enum TPopupMenuMode { pmm_System, pmm_PopupMenu };
// Roots the tree may start at. Those without a folder on this system fall back to the Desktop.
enum TPidls {
    PIDL_DESKTOP, PIDL_PROGRAMS, PIDL_CONTROLS, PIDL_PRINTERS, PIDL_PERSONAL, PIDL_FAVORITES,
    PIDL_STARTUP, PIDL_RECENT, PIDL_SENDTO, PIDL_BITBUCKET, PIDL_STARTMENU, PIDL_DESKTOPDIRECTORY,
    PIDL_DRIVES, PIDL_NETWORK, PIDL_NETHOOD, PIDL_FONTS, PIDL_TEMPLATES, PIDL_USERDEFINED
};

// A path made absolute and cut back to the deepest folder that exists; empty when not even
// the first folder exists or the path is empty. Relative paths count from the current folder.
std::string NormalizeFolderPath(const std::string& path);
// Wildcard match of a file name against one mask ('*' any run, '?' one character), without
// regard to letter case; "*.*" needs a dot in the name.
bool MatchesFileMask(const std::string& name, const std::string& mask);
// Why a typed name cannot be a new name of an entry: empty when it can.
std::string CheckNewName(const std::string& name);
// Renames an entry inside its folder to newName (one checked component) without replacing an
// entry of that name; false with errno set (EEXIST on a clash, EINVAL on a bad name).
bool RenameEntry(const std::string& path, const std::string& newName);
// The message for a rename to newName that failed with error (checked name first).
std::string RenameFailureText(const std::string& newName, int error);

class TShellNode : public QTreeWidgetItem {
public:
    TShellNode();
    ~TShellNode() override;

    // The node's path; empty for the "Desktop" root.
    std::string GetPath() const { return FPath; }
    // The name shown; for a folder its last path component.
    std::string GetDisplayName() const { return FName; }
    bool IsFolder() const { return FFolder; }
    bool IsLink() const { return FLink; }
    bool Populated() const { return FPopulated; }
    TDiscMonitorThread* Monitor() const { return FMonitor.get(); }
    // Renames the entry on disk and the node with it; its place in the tree and its children
    // stay. False (old name kept) when the name is the same, not valid, or taken.
    bool Rename(const std::string& newName);
    bool CanRename() const;
    void UpdateIcons();

private:
    friend class TShellTree;
    TShellTree* Tree() const;
    void SetPath(const std::string& path);   // this node and every node below it

    std::string FPath;      // empty only for a virtual node
    std::string FName;
    bool FFolder = true;
    bool FLink = false;
    bool FMount = false;    // a volume, home or "/": never renamed
    bool FPopulated = false;   // children read since the last invalidation
    bool FSeen = false;        // found again while re-reading the parent
    qint64 FSize = 0;          // files: size and modification time as listed
    qint64 FTime = 0;
    std::unique_ptr<TDiscMonitorThread> FMonitor;
};

class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TShellTree(QWidget* parent = nullptr);
    ~TShellTree() override;

    std::string Path() const;
    void SetPath(const std::string& path);
    void RefreshNodes();

    bool RootUsePIDL() const { return FRootUsePIDL; }
    void SetRootUsePIDL(bool v);
    TPidls RootPIDL() const { return FRootPIDL; }
    void SetRootPIDL(TPidls v);
    // The folder PIDL_USERDEFINED stands for (normalised as Path is); without one, or when it
    // does not exist, that root falls back to the Desktop.
    std::string UserDefinedRoot() const { return FUserRoot; }
    void SetUserDefinedRoot(const std::string& path);
    std::string RootDir() const { return FRootDir; }
    void SetRootDir(const std::string& v);
    TVisOptions Options() const { return FOptions; }
    void SetOptions(TVisOptions v);
    bool UpdAuto = true;         // re-read on every expansion, not only the first
    bool UpdAutoRec = false;     // such re-reading includes expanded descendants
    bool UpdAutoThread = true;   // a change on disk re-reads the expanded folder
    bool ShowMessages = true;    // failed renames are reported in a box
    bool ShowLinkOverlay() const { return FShowLinkOverlay; }
    void SetShowLinkOverlay(bool v);
    bool ShowIcons() const { return FShowIcons; }
    void SetShowIcons(bool v);
    std::string FileMask() const;
    void SetFileMask(const std::string& v);
    bool FileMaskUse() const { return FFileMaskUse; }
    void SetFileMaskUse(bool v);
    TFileSortType FileSortType() const { return FFileSortType; }
    void SetFileSortType(TFileSortType v);
    TFileSortOrder FileSortOrder() const { return FFileSortOrder; }
    void SetFileSortOrder(TFileSortOrder v);
    TPopupMenuMode PopupMenuMode = pmm_System;
    QPointer<QMenu> PopupMenu;
    uint32_t MonitorFilter = 3;   // change filter handed to the folder monitors

    TShellNode* RootNode() const;
    TShellNode* Selected() const;
    // The node of a path if it is in the tree now (nothing is read).
    TShellNode* FindNode(const std::string& path) const;
    // Reads a node's children again (and those of its expanded descendants with recursive).
    void ReadChildren(TShellNode* node, bool recursive);
    // Shows the context menu of a node at a screen point, as a right click does.
    void ShowContextMenu(TShellNode* node, const QPoint& globalPos);

    // Per file about to be listed: full path, mode bits; clear allow to leave it out.
    std::function<void(const std::string& fileName, uint32_t attributes, bool& allow)> OnFileAdd;
    std::function<void(TShellNode* node, bool& allow)> OnPopupMenu;
    std::function<void(TShellNode* node)> OnChange;
    // Before a node the user opens or closes is read or closed: clear allow to keep it as it was.
    std::function<void(TShellNode* node, bool& allow)> OnExpanding;
    std::function<void(TShellNode* node, bool& allow)> OnCollapsing;
    // Dragging: nodes leave as file URLs (text/uri-list). Something dragged over the tree is
    // accepted only when OnDragOver says so (target: the node under the point, or null); a drop
    // then goes to OnDragDrop. The tree never moves its own nodes.
    std::function<void(QDropEvent& event, TShellNode* target, bool& accept)> OnDragOver;
    std::function<void(QDropEvent& event, TShellNode* target)> OnDragDrop;
    // What a drag of items carries: the file URLs of their folders.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

protected:
    friend class TShellNode;
    virtual bool DoPopupMenu(TShellNode* node);
    virtual void InitRoot();
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void Rebuild(bool keepPath);
    void ItemExpanded(QTreeWidgetItem* item);
    void ItemCollapsed(QTreeWidgetItem* item);
    void ItemEdited(QTreeWidgetItem* item, int column);
    void SortChildren(QTreeWidgetItem* parent);
    bool Less(const TShellNode* a, const TShellNode* b) const;
    void FillRootChildren(TShellNode* root);
    void StartMonitor(TShellNode* node);
    void MountsChanged();
    TShellNode* Locate(const std::string& path);
    bool DragAccepted(QDropEvent& e, TShellNode*& target);
    void RefreshAll();
    void ResortAll(QTreeWidgetItem* parent);
    void ReportRenameFailure(const std::string& name, int error);

    bool FRootUsePIDL = true;
    TPidls FRootPIDL = PIDL_DESKTOP;
    std::string FUserRoot;
    std::string FRootDir = "/";
    TVisOptions FOptions = TF_FOLDERS;
    bool FShowLinkOverlay = true;
    bool FShowIcons = true;
    std::vector<std::string> FMasks{"*.*"};
    bool FFileMaskUse = false;
    TFileSortType FFileSortType = so_Name;
    TFileSortOrder FFileSortOrder = so_Ascending;
    bool FReady = false;          // root built: until then nothing expands
    bool FFilling = false;        // nodes are being changed by the tree itself
    std::vector<std::string> FMounts;   // mount points the root was built with
    int FMountsFd = -1;
    QSocketNotifier* FMountsNotifier = nullptr;
};
