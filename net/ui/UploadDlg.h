#pragma once
// "Save Remote": uploads one local file (the active document) to a stored or typed FTP site in
// one step, with its own FTP client: log in, change to the folder, send, quit. Text files (.htm,
// .html, .css, .txt) go as ASCII, everything else as binary.

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "net/FtpCli.h"

class TSiteList;
namespace Ui { class UploadDlg; }

class TUploadDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUploadDlg(QWidget* owner = nullptr);
    ~TUploadDlg() override;

    void SetLocalFileName(const std::string& name);
    const std::string& LocalFileName() const { return FLocalFileName; }
    void SetRemoteFileName(const std::string& name);
    const std::string& RemoteFileName() const { return FRemoteFileName; }

    // Shows the dialog modally; when it closes the site list is written back.
    int Execute();
    // The upload ("&Upload"); true when the file arrived whole.
    bool UploadClick();

    std::string HostName, UserName, Password, Directory;  // copied from the boxes by an upload
    TFtpClient& FtpClient() { return *FFtpClient; }
    TSiteList& Sites() { return *FSites; }
    Ui::UploadDlg& Controls() { return *ui; }

private:
    std::unique_ptr<Ui::UploadDlg> ui;
    std::unique_ptr<TSiteList> FSites;
    std::unique_ptr<TFtpClient> FFtpClient;
    std::string FLocalFileName, FRemoteFileName;
    std::chrono::steady_clock::time_point FStart;
    int64_t FTotal = 0;
};
