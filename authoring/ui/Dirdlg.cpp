/*
 * A modal folder picker that lists "..", then the sub-folders of the current folder by name.
 * Activating an entry enters it, and SetDirectory refills the list and the label. It opens on the
 * process's current folder unless SelectDirectoryDlg hands one in.
 */
#include "Dirdlg.h"

#include <QDir>

#include "DlgUtil.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_DirectoryDialog.h"

TDirectoryDialog::TDirectoryDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::DirectoryDialog>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->DirectoryListBox1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Enter(PathFromQ(item->text())); });
    SetDirectory(GetCurrentDir());
}

TDirectoryDialog::~TDirectoryDialog() = default;

void TDirectoryDialog::SetDirectory(const std::string& dir) {
    // The stored folder is absolute and ends in '/', so FDirectory + name in Enter forms the
    // sub-folder's path.
    const std::string full = IncludeTrailingPathDelimiter(ExpandFileName(dir));
    if (!DirectoryExists(full)) return;
    FDirectory = full;
    ui->DirectoryListBox1->clear();
    if (FDirectory != "/") ui->DirectoryListBox1->addItem(QStringLiteral(".."));
    const QStringList subs = QDir(PathToQ(FDirectory)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ui->DirectoryListBox1->addItems(subs);
    ui->DirectoryLabel->setText(PathToQ(ExcludeTrailingPathDelimiter(FDirectory)));
}

void TDirectoryDialog::Enter(const std::string& name) {
    if (name == "..") {
        // "/x/y/" loses its trailing '/' and then its last part, giving "/x/"; names holding '/'
        // are ignored.
        SetDirectory(ExtractFilePath(ExcludeTrailingPathDelimiter(FDirectory)));
    } else if (name.find('/') == std::string::npos) {
        SetDirectory(FDirectory + name);
    }
}

bool SelectDirectoryDlg(QWidget* owner, std::string& dir) {
    TDirectoryDialog dlg(owner);
    if (!dir.empty()) dlg.SetDirectory(dir);
    if (ShowModal(dlg) != mrOk) return false;
    dir = dlg.Directory();
    return true;
}
