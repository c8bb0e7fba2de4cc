/*
 * Uploads one local file to an FTP site picked from the stored list or typed in, with a private
 * client used for that upload only. The site list is loaded when the dialog is built and stored
 * when Execute returns. UploadClick copies the typed fields into the client, fixes the total and
 * start time used by the progress callback, then transmits and reports the result in the status
 * line.
 */
#include "UploadDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "FtpDialogs.h"
#include "net/FtpSites.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_UploadDlg.h"

TUploadDlg::TUploadDlg(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::UploadDlg>()), FFtpClient(std::make_unique<TFtpClient>()) {
    ui->setupUi(this);
    ui->ProgressBar1->setRange(0, 100);
    FSites = std::make_unique<TSiteList>(
        this, TSiteControls{ui->ListBox1, ui->HostEdit, ui->UsernameEdit, ui->PasswordEdit, ui->DirectoryEdit, ui->AnonCheck,
                            ui->UsernameLabel, ui->PasswordLabel, ui->NewButton, ui->DeleteButton, ui->SaveButton});
    connect(ui->UploadButton, &QPushButton::clicked, this, [this] { UploadClick(); });
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // FTotal and FStart are set in UploadClick before Transmit, so every callback sees the current
    // upload's figures; the abort flag is never set.
    FFtpClient->OnProgress = [this](TCustomFtpCli*, int64_t count, bool&) {
        ShowProgress(ui->ProgressBar1, ui->Status, ui->TimeRemaining, count, FTotal, FStart);
    };
    FSites->Load();
}

// The callback refers to this dialog's widgets, so it is cleared before the members are destroyed.
TUploadDlg::~TUploadDlg() { FFtpClient->OnProgress = nullptr; }

void TUploadDlg::SetLocalFileName(const std::string& name) {
    FLocalFileName = name;
    ui->LocalFile->setText(PathToQ(name));
}

void TUploadDlg::SetRemoteFileName(const std::string& name) {
    FRemoteFileName = name;
    ui->RemoteFile->setText(ToQString(name));
}

int TUploadDlg::Execute() {
    const int result = ShowModal(*this);
    FSites->Store();
    return result;
}

bool TUploadDlg::UploadClick() {
    TFtpClient& c = *FFtpClient;
    HostName = FromQString(ui->HostEdit->text());
    UserName = FromQString(ui->UsernameEdit->text());
    Password = FromQString(ui->PasswordEdit->text());
    Directory = FromQString(ui->DirectoryEdit->text());
    std::string host, port;
    // The typed host may carry a port; it is split into the client's separate host and port
    // fields.
    SplitFtpHost(HostName, host, port);
    c.HostName = host;
    c.Port = port;
    c.UserName = UserName;
    c.PassWord = Password;
    c.HostDirName = Directory;
    c.Passive = true;
    TWaitCursor wait;
    const std::string file = ExtractFileName(FLocalFileName);
    c.LocalFileName = FLocalFileName;
    c.HostFileName = file;
    c.DisplayFileFlag = false;
    // Names judged as text go in ASCII mode, all others in binary.
    c.SetBinary(!IsTextTransferName(file));
    SetRemoteFileName("ftp://" + HostName + "/" + Directory + "/" + file);
    FStart = std::chrono::steady_clock::now();
    FTotal = QFileInfo(PathToQ(FLocalFileName)).size();
    ShowProgress(ui->ProgressBar1, ui->Status, ui->TimeRemaining, 0, FTotal, FStart);
    // An empty name, as from a path ending in a separator, fails without contacting the server.
    const bool ok = !file.empty() && c.Transmit();
    if (!ok && c.Connected()) c.AbortAsync();  // each upload has a session of its own
    ui->ProgressBar1->setValue(0);
    if (ok) {
        ui->Status->setText(ui->Status->text() + " - Transfer Complete");
    } else {
        const std::string why = file.empty() ? "no file to send" : c.ErrorMessage();
        ui->Status->setText(ToQString("Upload failed: " + why));
    }
    ui->CloseButton->setFocus();
    return ok;
}
