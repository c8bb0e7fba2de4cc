#pragma once
// The FTP window: connect to a stored or typed site, browse remote folders (listings are cached
// for the window's life), download and upload singly, by selection, from a queue or by dropping
// files on the remote list, rename, delete, make and remove folders, change permissions, and open
// a remote file in the editor. It drives one asynchronous FTP client through its events.
//
// Every command that starts a request sets the busy flag; the request's completion always clears
// it, and acts (lists, caches, opens, goes on with a queue) only when the request succeeded.
// Downloads go to a temporary file beside the target and replace it only when complete; a remote
// name becomes a local name only as one plain component, and an existing file is replaced only
// after asking.

#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpCli.h"
#include "net/FtpListing.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TProgressForm;
namespace Ui { class FTPForm; }

// The column header over the remote list (name, permissions, owner, group, size, date).
class TListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TListHeader(QWidget* parent = nullptr);
};

// The remote list: one raw listing line per item, drawn in the header's columns. Local files
// dropped on it (text/uri-list) are handed to OnFilesDropped; selected entries dragged out carry
// their names as kRemoteEntriesMime.
class TFtpDirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFtpDirListBox(QWidget* parent = nullptr);
    std::function<void(const std::vector<std::string>& files)> OnFilesDropped;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    // Remote entries are only ever copied out: a drop never takes them off the list.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The busy bar of the status bar's first panel: a block moving back and forth while on.
class TBusyBar : public QWidget {
    Q_OBJECT
public:
    explicit TBusyBar(QWidget* parent = nullptr);
    void Step();    // one timer tick
    void Reset();
    int Left() const { return FLeft; }
    int Right() const { return FRight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FLeft = 3, FRight = 3;
    bool FGoingRight = true;
};

class TFTPForm : public QMainWindow {
    Q_OBJECT
public:
    // The MIME type of remote entries dragged out of the window (their names, one a line).
    static const char* const kRemoteEntriesMime;

    explicit TFTPForm(QWidget* parent = nullptr);
    ~TFTPForm() override;

    // Panel 2 of the status bar: the local folder downloads go to.
    void ShowStatus(const std::string& text);
    std::string LocalFolder() const { return FLocalDir; }
    // Downloads the selected entries. From the download button with one entry selected, the
    // local name is asked for; otherwise the entries go to the local folder.
    void Get1Click(QObject* sender);

    TFtpClient& FtpClient() { return *FFtpClient; }
    TCacheManager& Cache() { return FCache; }
    bool Busy() const { return FBusy; }
    QAction* Action(const char* objectName) const;
    QListWidget* FTPDirListBox() const;
    QListWidget* LogListBox() const;
    QListWidget* QueueListBox() const;
    std::string StatusText(int panel) const;
    // The entry of a list row (parsed); false when the line is no entry.
    bool EntryAt(int row, TUNIXFileInfo& info) const;
    // Selects the row whose entry has that name; false when none has it.
    bool SelectEntry(const std::string& name);

    // Commands (also reachable through the menu, the tool bar and the popup menu).
    void Connect1Click();
    void Disconnect1Click();
    void Refresh1Click();
    void Put1Click();
    void UploadFiles(const std::vector<std::string>& files, bool modeByExtension);
    void OpenInEditorClick();
    void ChangeDirClick();
    void ParentDirClick();
    void MakeDirClick();
    void RemoveDirClick();
    void RenameFileClick();
    void RenameDirClick();
    void DeleteFileClick();
    void ChmodClick();
    void FileInfoClick();
    void EntryDoubleClick(int row);
    void AbortTransferClick();
    void AbortSessionClick();
    void PreferencesClick();
    void QueueForUploadClick();
    void UploadQueuedClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildCommands();
    QAction* AddAction(QMenu* menu, const char* name, const char* caption, void (TFTPForm::*handler)());
    // The misuse checks; false (after the box) when the command may not run now.
    bool CheckReady();
    bool SelectedEntry(TUNIXFileInfo& info);
    // Ready, with one selected entry that is a folder (directory) or a file or link.
    bool ReadyWithEntry(TUNIXFileInfo& info, bool directory);
    void StartRequest(TFtpRequest rq);
    // Starts the request with call; false (and the window idle again) when the client refused.
    bool Run(TFtpRequest rq, void (TCustomFtpCli::*call)());
    void RenameEntry(bool directory);
    // Delete File and Remove Directory: after the user's yes.
    void RemoveEntry(bool directory);
    void Idle();
    void Refresh();
    void ForceRefresh();
    void StartNextDownload();
    void StartDownload(const TUNIXFileInfo& info, const std::string& localName);
    void StartNextUpload();
    void DropDownloadTemp();
    void RequestDone(TFtpRequest rq, uint16_t error);
    void Display(std::string& msg);
    void DisplayFile(std::string& msg);
    void AddListingLine(const std::string& line);
    void Progress(int64_t count, bool& abort);
    void StateChange();
    void SetBinaryMode(bool binary);
    void SetCaption(const std::string& text);
    bool ShowProgressWindow(const char* caption, const std::string& local, const std::string& remote, int64_t size);
    void ClosePopupProgress();
    void CheckDownloadFolder();

    std::unique_ptr<Ui::FTPForm> ui;
    std::unique_ptr<TFtpClient> FFtpClient;
    TCacheManager FCache;
    QTimer* Timer1 = nullptr;
    TBusyBar* FBusyBar = nullptr;
    QLabel* FPanels[4] = {};
    QMenu* FPopup = nullptr;

    bool FBusy = false;
    bool FAbortRequest = true;
    bool FCloseAfterQuit = false;
    bool FForceRefresh = false;
    bool FOpenInEditor = false;
    bool FShown = false;                  // the download folder is checked on the first showing
    bool FExpectClose = false;            // a close of the session that the window asked for
    TFtpRequest FWaiting = ftpNone;       // the request the window started and waits for
    std::deque<TUNIXFileInfo> FDownloadQueue;
    std::deque<std::string> FUploadQueue;
    bool FAskName = false;                // the next download asks for its local name
    bool FModeByExtension = false;        // the uploads under way choose ASCII or binary by name
    std::string FDownloadTemp, FDownloadTarget;
    std::string FListingDir;              // the folder being listed
    std::string FFragment;                // a listing line cut in two by the log
    std::string FLocalDir;
    std::string FLastDir;                 // the last answer of "Change Directory"
    int64_t FTransferSize = 0;
    std::unique_ptr<TProgressForm> FProgress;
};
