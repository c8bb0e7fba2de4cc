#pragma once
// TBrowseFolder: the folder chooser. A folder dialog with a title, a root the user cannot leave,
// a start folder, a status line that shows the selected path shortened to 35 characters, OK
// only while the selection is an existing folder, and an optional extra push button or check
// box below the folder list. The dialog is centred horizontally over the active window, its top
// a quarter of that window's height below the window's top.
//
// The special roots map to folders of this system: foDesktop and foDesktopDirectory to the
// desktop folder, foPersonal to the home folder, foDesktopExpanded to no root (the whole file
// system); every other special root (which this system does not have) to the home folder.
//
// Under an active dialog script the dialog is not shown: the call is recorded as kind "Folder"
// (Caption the title, Text the start folder) and answered from the script.

#include <QObject>
#include <functional>
#include <string>

class QWidget;
class QFileDialog;
class QAbstractButton;

enum TBrowseInfoFlag : unsigned {
    bfFileSysDirsOnly = 0x1,
    bfDontGoBelowDomain = 0x2,
    bfStatusText = 0x4,
    bfFileSysAncestors = 0x8,
    bfBrowseForComputer = 0x1000,
    bfBrowseForPrinter = 0x2000
};
using TBrowseInfoFlagSet = unsigned;

enum TSHFolders {
    foDesktop, foDesktopExpanded, foPrograms, foControlPanel, foPrinters, foPersonal, foFavorites,
    foStartup, foRecent, foSendto, foRecycleBin, foStartMenu, foDesktopDirectory, foMyComputer,
    foNetwork, foNetworkNeighborhood, foFonts, foTemplates
};

enum TCustomButtonType { btPushButton, btCheckBox };

namespace BrowseFolder {
// The path as the status line shows it: longer than MaxLen and made of at least 3 parts
// separated by '/', the second part becomes "..."; while still longer and at least 4 parts
// remain, the part after "..." is removed.
std::string ShortenPath(const std::string& path, size_t maxLen = 35);
// The folder a root stands for; empty for foDesktopExpanded (no root).
std::string RootPath(TSHFolders root);
}  // namespace BrowseFolder

class TBrowseFolder : public QObject {
    Q_OBJECT
public:
    explicit TBrowseFolder(QObject* owner = nullptr);
    ~TBrowseFolder() override;

    std::string Title;
    std::string Directory;  // the start folder in, the chosen folder out
    TBrowseInfoFlagSet Flags = bfFileSysDirsOnly | bfStatusText;
    bool ShowPathInStatusArea = false;
    TSHFolders RootFolder = foDesktopExpanded;
    bool SyncCustomButton = false;
    TCustomButtonType CustomButtonType = btPushButton;
    bool CustomButtonChecked = false;
    bool CustomButtonVisible = false;
    // The window the dialog belongs to (default: the owner when it is a window, else the
    // active window).
    QWidget* OwnerWindow = nullptr;

    bool CustomButtonEnabled() const { return FCustomButtonEnabled; }
    void SetCustomButtonEnabled(bool v);
    const std::string& CustomButtonCaption() const { return FCustomButtonCaption; }
    void SetCustomButtonCaption(const std::string& v);
    int CustomButtonWidth() const { return FCustomButtonWidth; }
    void SetCustomButtonWidth(int v);  // 0 or less sets 75

    // The selection while the dialog is shown.
    const std::string& Selection() const { return FSelection; }
    // The dialog while it is shown (null otherwise), its status line text and extra button.
    QFileDialog* Dialog() const { return FDialog; }
    std::string StatusText() const;
    QAbstractButton* CustomButton() const { return FButton; }

    // True when the user chose a folder; Directory then holds it. Cancel leaves Directory.
    bool Execute();

    std::function<void(TBrowseFolder* Sender, QFileDialog* Dialog)> OnInitialized;
    std::function<void(TBrowseFolder* Sender, QFileDialog* Dialog, const std::string& Path)> OnSelectionChanged;
    std::function<void(TBrowseFolder* Sender, QFileDialog* Dialog)> OnCustomButtonClick;

private:
    void SelectionChanged(const QString& path);

    QFileDialog* FDialog = nullptr;
    QAbstractButton* FButton = nullptr;
    class QLabel* FStatus = nullptr;
    std::string FSelection;
    bool FCustomButtonEnabled = true;
    std::string FCustomButtonCaption;
    int FCustomButtonWidth = 75;
};
