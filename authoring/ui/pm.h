#pragma once
// The project manager ("Project Manager", object name "PMWin"): the project as a tree, the
// project at the root, its files below it and, after "Find Links", the links and pictures found
// in each file. Pages open in the editor or the browser, pictures in the image viewer of the
// settings; the project's FTP options are edited here and the whole project is uploaded from
// here. The window reaches the main window only through its services and frees itself on close.

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "authoring/ProjectUpload.h"
#include "engine/SaveableWindow.h"

class QMenu;
class QTreeWidgetItem;
class TProjectFTP;
namespace Ui {
class PMWin;
class ProjectOptionsDlg;
}  // namespace Ui

// "Project Options": host, user name, password, folder and the SITE command. The command is
// sent only while "Send SITE command:" is ticked; unticked, an empty command is stored.
class TProjectOptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TProjectOptionsDlg(QWidget* owner = nullptr);
    ~TProjectOptionsDlg() override;
    void SetOptions(const TProjectOptions& options);
    TProjectOptions Options() const;
    std::unique_ptr<Ui::ProjectOptionsDlg> ui;
};

// Shows the dialog on the options; true (with the new options) on OK.
bool EditProjectOptions(QWidget* owner, TProjectOptions& options);

class TPMWin : public QWidget, public TSaveableWindow {
    Q_OBJECT
public:
    // An empty name makes a new project ("New Project"); a named project is read from the event
    // loop, once the window is up.
    TPMWin(QWidget* owner, const std::string& projectFile);
    ~TPMWin() override;

    const std::string& ProjectFile() const { return FProjectFile; }
    bool Modified() const { return FModified; }
    QTreeWidgetItem* Root() const { return FRoot; }
    // The selected node (the root when none is).
    QTreeWidgetItem* Selected() const;
    static TProjectNodeKind Kind(const QTreeWidgetItem* node);
    static std::string Text(const QTreeWidgetItem* node);
    // The full path a node names (links read against their page's folder); "" for the root and
    // for external links.
    static std::string NodePath(const QTreeWidgetItem* node);

    // Reads the project file: each existing "File=" path becomes a file node; a missing one is
    // reported ("File not found: ") and left out. Links are not scanned.
    void LoadProjectFile();
    // Writes the project file, asking for a name ("Save Project") when it has none; false when
    // nothing was saved (cancelled, or the error has been shown).
    bool Save();
    // "Add to Project...": the files chosen in the open dialog.
    void AddButtonClick();
    // Adds the files (a file already in the project is reported and left out); their links are
    // scanned.
    void AddFiles(const std::vector<std::string>& files);
    void RemButtonClick();
    // Replaces the node's children with the links and pictures found in its file.
    void FindLinks(QTreeWidgetItem* node);
    // Double click: pages open in the editor, external links in the browser, pictures in the
    // image viewer.
    void OpenNode(QTreeWidgetItem* node);
    void OpenInEditorClick();
    void OpenInBrowserClick();
    void PropertiesClick();
    // "Project options": saves a new project first.
    void SpeedButton4Click();
    // "FTP": checks the options, shows the list of files and starts the transfer in its own
    // window (returned; null when nothing was started).
    TProjectFTP* FTPButtonClick();
    // The tree in order, as the upload walks it.
    std::vector<TUploadNode> UploadNodes() const;

    bool SaveWindow() override { return Save(); }
    bool SaveWindowAs() override;
    bool WindowModified() const override { return FModified; }

    std::unique_ptr<Ui::PMWin> ui;
    QMenu* PopupMenu1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& text, TProjectNodeKind kind,
                             const std::string& path);
    void OpenInEditor(QTreeWidgetItem* node, bool quiet);
    void BuildPopupMenu();

    std::string FProjectFile;
    QTreeWidgetItem* FRoot = nullptr;
    bool FModified = false;
    bool FLoaded = false;
};

// TPMWin.CreateWithFile: the project window (object name "PMWin") on a project file.
TPMWin* CreateProjectWindow(QWidget* owner, const std::string& projectFile);
