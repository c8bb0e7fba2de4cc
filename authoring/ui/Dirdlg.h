#pragma once
// "Select Directory": a folder list to walk ("..", then the sub-folders, in name order); the
// current folder is shown above it. There are no drives on this system: the walk starts at the
// folder handed in and may go up to "/".

#include <QDialog>
#include <memory>
#include <string>

namespace Ui { class DirectoryDialog; }

class TDirectoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDirectoryDialog(QWidget* owner = nullptr);
    ~TDirectoryDialog() override;

    // The folder shown (ending in '/'); a folder that does not exist leaves the list as it was.
    std::string Directory() const { return FDirectory; }
    void SetDirectory(const std::string& dir);

    std::unique_ptr<Ui::DirectoryDialog> ui;

private:
    void Enter(const std::string& name);
    std::string FDirectory;
};

// Shows the dialog on dir; true with the chosen folder on OK.
bool SelectDirectoryDlg(QWidget* owner, std::string& dir);
