#pragma once
// The context menu of one file or folder: Open, Open Containing Folder, Rename, Move to Trash,
// Copy Path, Properties. Files reach other programs only as file:// URLs through the desktop's
// open call, so a name starting with "-" is never taken for an option. Deleting moves to the
// trash; where there is none, it asks before deleting for good.

#include <QDialog>
#include <QMenu>
#include <QPoint>
#include <QUrl>
#include <functional>
#include <string>

// Modes of ShellItemMenu.
constexpr int simPopup = 0, simProperties = 1, simDefault = 2;

// The desktop's open call for a URL; tests replace it (returns whether it was handed on).
extern std::function<bool(const QUrl&)> ShellOpenUrlHook;
bool ShellOpenUrl(const QUrl& url);
// Moves a file or folder to the trash; tests replace it (returns whether it was moved).
extern std::function<bool(const QString&)> MoveToTrashHook;
// Moves a file or folder to the desktop trash, through MoveToTrashHook when one is set; false
// when it was not moved. Where no trash can be had it moves nothing (the library would put the
// entry aside in a folder "files" under the current directory instead of failing).
bool MoveToTrash(const QString& path);

// The menu itself; its actions carry the object names "OpenItem", "OpenFolderItem",
// "RenameItem", "TrashItem", "CopyPathItem" and "PropertiesItem".
class TShellItemMenu : public QMenu {
    Q_OBJECT
public:
    // rename starts the caller's own way of renaming (the tree edits the node in place);
    // without one, Rename asks for the new name in a box.
    TShellItemMenu(const std::string& path, QWidget* owner, std::function<void()> rename = {});
    // Whether the last command chosen succeeded.
    bool Succeeded() const { return FSucceeded; }

    bool OpenItem();
    bool OpenContainingFolder();
    bool RenameItem();
    bool TrashItem();
    bool CopyPath();
    bool ShowProperties();

    // Called with each menu just before it is shown (tests pick an action here).
    static std::function<void(TShellItemMenu&)> OnShow;

private:
    std::string FPath;
    QWidget* FOwner;
    std::function<void()> FRename;
    bool FSucceeded = false;
};

// Properties of an item: name, folder, kind, size, modified, permissions, link target.
class TItemPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TItemPropertiesDialog(const std::string& path, QWidget* parent);
    // The value shown beside a label ("Name", "Location", "Type", "Size", "Modified",
    // "Permissions", "Link to"); empty when not shown.
    QString Value(const QString& label) const;
    // Shows the dialog modally for one item; false when the item does not exist.
    static bool Execute(const std::string& path, QWidget* parent);
};

// Shows the menu (mode 0) at a screen point, or runs Properties (1) or Open (2) directly.
// True when the command ran, or in mode 0 when the menu was shown, even if nothing was chosen.
bool ShellItemMenu(const std::string& path, QWidget* owner, const QPoint& screenPt, int mode,
                   std::function<void()> rename = {});
