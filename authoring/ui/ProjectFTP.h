#pragma once
// The project upload: the list of files shown before anything is sent, and the log window
// ("Transferring Files") that runs the transfer through a synchronous FTP client and shows the
// FTP dialogue with the password masked.
//
// The log window is a window of its own (no owner), so that closing the project window cannot
// free it under a waiting transfer. Closing it during a run only asks the transfer to stop: the
// waiting call fails, the run ends without another question, and the window frees itself after.

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "authoring/ProjectUpload.h"

class TFtpClient;
namespace Ui {
class ProjectFTP;
class ProjectUploadDlg;
}  // namespace Ui

// The files of an upload and the host they go to, each file ticked or not; files outside the
// project's folder start unticked.
class TProjectUploadDlg : public QDialog {
    Q_OBJECT
public:
    TProjectUploadDlg(QWidget* owner, const std::string& host, const std::vector<TUploadItem>& items);
    ~TProjectUploadDlg() override;
    // The items with Send as ticked.
    std::vector<TUploadItem> Items() const;
    std::unique_ptr<Ui::ProjectUploadDlg> ui;

private:
    std::vector<TUploadItem> FItems;
};

// Shows the list modally; on "Send" the items carry the ticks. False when cancelled.
bool ConfirmProjectUpload(QWidget* owner, const std::string& host, std::vector<TUploadItem>& items);

// What a run did.
struct TProjectUploadResult {
    bool Connected = false;
    bool Stopped = false;            // "No" after a failed folder change, or the window closed
    std::vector<std::string> Sent;   // remote names, in order
    std::vector<std::string> Failed;
};

class TProjectFTP : public QWidget {
    Q_OBJECT
public:
    explicit TProjectFTP(QWidget* owner = nullptr);
    ~TProjectFTP() override;

    // Connects, changes to the folder (asking whether to go on when that fails), sends each
    // ticked item in binary after creating its remote folders, follows each sent file with
    // "SITE " + command + " " + its remote name when the command is not empty, and quits. Each
    // failure is reported in its own box; the window stays open with its log.
    TProjectUploadResult Run(const TProjectOptions& options, const std::vector<TUploadItem>& items);
    // Starts Run from the event loop.
    void Start(const TProjectOptions& options, const std::vector<TUploadItem>& items);
    bool Running() const { return FRunning; }
    TFtpClient& FtpClient() { return *FFtpClient; }
    std::vector<std::string> LogLines() const;

    std::unique_ptr<Ui::ProjectFTP> ui;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Display(const std::string& msg);

    std::unique_ptr<TFtpClient> FFtpClient;
    bool FRunning = false;
    bool FAbortRequested = false;  // the window was closed during the run
};
