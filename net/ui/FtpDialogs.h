#pragma once
// The small forms around the FTP window: the connect dialog with the stored site list, the FTP
// preferences, the permissions dialog and the transfer progress window; and TMyListBox, the list
// box with a selection-change event that the site lists use.

#include <QDialog>
#include <QListWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/FtpSites.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Ui {
class ConnectDlg;
class FtpPrefsDialog;
class ChmodDlg;
class ProgressForm;
}  // namespace Ui

// A list box that tells when a click moved its selection to another item.
class TMyListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TMyListBox(QWidget* parent = nullptr);
    std::function<void()> OnChange;
    // The index last told through OnChange (-1 at first).
    int LastIndex() const { return FLastIndex; }
    // Selects row and tells OnChange when that changed the index (as a click does).
    void SelectRow(int row);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void CheckChange();
    int FLastIndex = -1;
};

// The controls of a site list (the connect dialog and the upload dialog have the same ones) and
// what they do: opening reads the stored list, a chosen site fills the boxes, New/Delete/Save edit
// the list, the anonymous box fills in the e-mail address, and Close writes the list back.
struct TSiteControls {
    TMyListBox* List;
    QLineEdit *Host, *User, *Password, *Directory;
    QCheckBox* Anon;
    QLabel *UserLabel, *PasswordLabel;
    QPushButton *New, *Delete, *Save;
};

class TSiteList : public QObject {
    Q_OBJECT
public:
    TSiteList(QWidget* owner, const TSiteControls& controls);
    // Reads the stored sites; with two or more, the first is chosen and shown.
    void Load();
    // Writes every site back (sections "1" to n).
    void Store() const;
    const std::vector<TConfigEntry>& Sites() const { return FSites; }

    void NewClick();
    void DeleteClick();
    void SaveClick();
    void AnonClick();

private:
    void ListChange();
    void Show(const TConfigEntry& e);
    void CopyInto(TConfigEntry& e) const;
    QWidget* FOwner;
    TSiteControls C;
    std::vector<TConfigEntry> FSites;  // entry i is shown by list row i
};

class TConnectDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConnectDlg(QWidget* owner = nullptr);
    ~TConnectDlg() override;
    // Shows the dialog modally; whatever the result, the boxes are copied into the result
    // fields and the site list is written back. mrOk for "Connect".
    int Execute();

    std::string HostName, UserName, Password, Directory;  // results
    TSiteList& Sites() { return *FSites; }
    Ui::ConnectDlg& Controls() { return *ui; }

private:
    std::unique_ptr<Ui::ConnectDlg> ui;
    std::unique_ptr<TSiteList> FSites;
};

class TPrefsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPrefsDialog(QWidget* owner = nullptr);
    ~TPrefsDialog() override;
    // Modal; OK writes both values (after asking about a missing download folder).
    int Execute();
    Ui::FtpPrefsDialog& Controls() { return *ui; }

    void done(int result) override;

private:
    std::unique_ptr<Ui::FtpPrefsDialog> ui;
};

class TChmodDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChmodDlg(QWidget* owner = nullptr);
    ~TChmodDlg() override;
    // In: the nine permission characters (anything else leaves every box clear).
    void SetPermissions(const std::string& perm);
    // Out: three digits, owner, group, other ("755").
    std::string Mode() const;
    QCheckBox* Box(int index) const;  // 0..8: owner read, write, execute, group ..., other ...
    Ui::ChmodDlg& Controls() { return *ui; }

private:
    std::unique_ptr<Ui::ChmodDlg> ui;
};

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* owner = nullptr);
    ~TProgressForm() override;
    void SetRemoteFile(const std::string& name);
    void SetLocalFile(const std::string& name);
    void SetStart(std::chrono::steady_clock::time_point start) { FStart = start; }
    void SetTotal(int64_t total) { FTotal = total; }
    // Count bytes of the total are done.
    void Update(int64_t count);
    Ui::ProgressForm& Controls() { return *ui; }

private:
    std::unique_ptr<Ui::ProgressForm> ui;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    int64_t FTotal = 0;
};

// Shows the progress of count bytes of total since start on a bar and two labels (the progress
// window and the upload dialog).
void ShowProgress(QProgressBar* bar, QLabel* status, QLabel* timeRemaining, int64_t count, int64_t total,
                  std::chrono::steady_clock::time_point start);
