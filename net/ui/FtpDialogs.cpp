/*
 * Holds the small dialogs of the FTP window: a list widget that reports selection moves, a
 * site-list controller over a set of edit controls, and the connect, preferences, permissions and
 * progress dialogs. TSiteList keeps FSites in step with the list rows. Load fills both from the
 * stored sites, and choosing a row copies that entry into the edit boxes. Save copies the boxes
 * back into the chosen entry, and Store writes the whole vector out. TConnectDlg builds a
 * TSiteList over its own widgets and loads it on construction; Execute runs the dialog, then
 * copies the boxes into its result fields and stores the list. ShowProgress turns a byte count and
 * a start time into bar and label text through ProgressTexts.
 */
#include "FtpDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <array>

#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_ChmodDlg.h"
#include "ui_ConnectDlg.h"
#include "ui_FtpPrefsDialog.h"
#include "ui_ProgressForm.h"

// ---- TMyListBox

TMyListBox::TMyListBox(QWidget* parent) : QListWidget(parent) { setSelectionMode(QAbstractItemView::SingleSelection); }

// Comparing with the last reported row makes OnChange fire once per real move, not on every mouse
// or key release; releases and SelectRow all end up here.
void TMyListBox::CheckChange() {
    if (currentRow() != FLastIndex) {
        FLastIndex = currentRow();
        if (OnChange) OnChange();
    }
}

void TMyListBox::SelectRow(int row) {
    setCurrentRow(row);
    CheckChange();
}

void TMyListBox::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, so the selection has already moved when currentRow is read.
    QListWidget::mouseReleaseEvent(event);
    CheckChange();
}

void TMyListBox::keyReleaseEvent(QKeyEvent* event) {
    QListWidget::keyReleaseEvent(event);
    CheckChange();
}

// ---- the site list

TSiteList::TSiteList(QWidget* owner, const TSiteControls& controls) : QObject(owner), FOwner(owner), C(controls) {
    // OnChange is a plain callback, and the list calls it only from CheckChange, so a row change
    // reaches ListChange only after a click, a key release or SelectRow.
    C.List->OnChange = [this] { ListChange(); };
    // textEdited comes only from typing, not from setText, so Show filling the boxes does not
    // enable Save but any user edit does.
    for (QLineEdit* e : {C.Host, C.User, C.Password, C.Directory})
        connect(e, &QLineEdit::textEdited, this, [this] { C.Save->setEnabled(true); });
    connect(C.New, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(C.Delete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(C.Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(C.Anon, &QCheckBox::clicked, this, [this] { AnonClick(); });
    C.Save->setEnabled(false);
}

void TSiteList::Load() {
    FSites = LoadFtpSites();
    C.List->clear();
    for (const TConfigEntry& e : FSites) C.List->addItem(ToQString(e.Entry));
    // With zero or one stored site no row is selected, so the boxes keep whatever they held.
    if (FSites.size() >= 2) C.List->SelectRow(0);
}

void TSiteList::Store() const { SaveFtpSites(FSites); }

void TSiteList::ListChange() {
    const int row = C.List->currentRow();
    // Row -1 (nothing selected, as after a delete) or a row past the vector leaves the boxes
    // untouched.
    if (row < 0 || row >= static_cast<int>(FSites.size())) return;
    Show(FSites[static_cast<size_t>(row)]);
    C.Save->setEnabled(false);
}

void TSiteList::Show(const TConfigEntry& e) {
    C.Host->setText(ToQString(e.HostName));
    C.User->setText(ToQString(e.UserName));
    C.Password->setText(ToQString(e.Password));
    C.Directory->setText(ToQString(e.Directory));
    C.Anon->setChecked(e.Anonymous);
    // The user and password fields and their labels are greyed while the entry is anonymous, the
    // same rule AnonClick applies.
    for (QWidget* w : std::initializer_list<QWidget*>{C.User, C.Password, C.UserLabel, C.PasswordLabel})
        w->setEnabled(!e.Anonymous);
}

void TSiteList::CopyInto(TConfigEntry& e) const {
    e.HostName = FromQString(C.Host->text());
    e.UserName = FromQString(C.User->text());
    e.Password = FromQString(C.Password->text());
    e.Directory = FromQString(C.Directory->text());
    e.Anonymous = C.Anon->isChecked();
}

void TSiteList::SaveClick() {
    const int row = C.List->currentRow();
    // With no row selected the typed values are stored nowhere; Save only disables itself.
    if (row >= 0 && row < static_cast<int>(FSites.size())) CopyInto(FSites[static_cast<size_t>(row)]);
    C.Save->setEnabled(false);
}

void TSiteList::NewClick() {
    // With nothing selected, the host box seeds the proposed name and the typed boxes become the
    // new entry. With a row selected, the name starts empty and the entry keeps TConfigEntry's
    // defaults. An empty name or a cancelled query adds nothing.
    const bool none = C.List->currentRow() < 0;
    std::string name = none ? FromQString(C.Host->text()) : std::string();
    if (!InputQuery("New Item", "Name:", name) || name.empty()) return;
    TConfigEntry e;
    e.Entry = name;
    // The boxes are copied before push_back so the stored entry carries them.
    if (none) CopyInto(e);
    FSites.push_back(e);
    C.List->addItem(ToQString(name));
    // Selecting the new last row goes through CheckChange to ListChange, which shows FSites.back()
    // and disables Save.
    C.List->SelectRow(static_cast<int>(FSites.size()) - 1);
    Show(e);
}

void TSiteList::DeleteClick() {
    const int row = C.List->currentRow();
    if (row < 0 || row >= static_cast<int>(FSites.size())) return;
    if (MessageDlg("Delete the site \"" + FSites[static_cast<size_t>(row)].Entry + "\"?", mtConfirmation, mbYesNo) != mrYes)
        return;
    // The vector and the list are erased at the same index, so entry i stays on row i.
    FSites.erase(FSites.begin() + row);
    delete C.List->takeItem(row);
    // setCurrentRow(-1) clears the selection. SelectRow(-1) then records -1 and reports the
    // change, and ListChange ignores -1, so the boxes keep the deleted site's values.
    C.List->setCurrentRow(-1);
    C.List->SelectRow(-1);
}

void TSiteList::AnonClick() {
    const bool anon = C.Anon->isChecked();
    if (anon) {
        // Checking the box fills in "anonymous" and the stored e-mail preference as password;
        // unchecking leaves both texts and only re-enables them.
        C.User->setText("anonymous");
        C.Password->setText(ToQString(ReadFtpPref("E-Mail Address")));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{C.User, C.Password, C.UserLabel, C.PasswordLabel})
        w->setEnabled(!anon);
    // The texts were set with setText, which raises no textEdited, so Save is enabled here
    // directly.
    C.Save->setEnabled(true);
}

// ---- TConnectDlg

TConnectDlg::TConnectDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ConnectDlg>()) {
    ui->setupUi(this);
    FSites = std::make_unique<TSiteList>(
        this, TSiteControls{ui->ListBox1, ui->HostEdit, ui->UsernameEdit, ui->PasswordEdit, ui->DirectoryEdit, ui->AnonCheck,
                            ui->UsernameLabel, ui->PasswordLabel, ui->NewButton, ui->DeleteButton, ui->SaveButton});
    connect(ui->ConnectButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // Load runs after the controls are wired, so the first selection fills the boxes through
    // ListChange.
    FSites->Load();
}

TConnectDlg::~TConnectDlg() = default;

// The result fields are filled and the list is stored whatever the result, so sites saved in the
// list persist even when Close is pressed.
int TConnectDlg::Execute() {
    const int result = ShowModal(*this);
    HostName = FromQString(ui->HostEdit->text());
    UserName = FromQString(ui->UsernameEdit->text());
    Password = FromQString(ui->PasswordEdit->text());
    Directory = FromQString(ui->DirectoryEdit->text());
    FSites->Store();
    return result;
}

// ---- TPrefsDialog

TPrefsDialog::TPrefsDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FtpPrefsDialog>()) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ui->DownloadEdit->setText(ToQString(ReadFtpPref("Download Folder")));
    ui->EMailAddressEdit->setText(ToQString(ReadFtpPref("E-Mail Address")));
}

TPrefsDialog::~TPrefsDialog() = default;

// Overriding done catches every accept path; returning without calling QDialog::done keeps the
// dialog open. An empty folder also asks, since the empty string is tested first.
void TPrefsDialog::done(int result) {
    if (result == Accepted) {
        const std::string folder = FromQString(ui->DownloadEdit->text());
        if ((folder.empty() || !DirectoryExists(folder)) &&
            MessageDlg("Warning!  Download Folder " + folder + " does not exist.  Continue?", mtWarning, mbYesNo) != mrYes)
            return;
    }
    QDialog::done(result);
}

int TPrefsDialog::Execute() {
    const int result = ShowModal(*this);
    // Only an mrOk result writes the two preferences; any other result leaves the stored values as
    // they were.
    if (result == mrOk) {
        WriteFtpPref("Download Folder", FromQString(ui->DownloadEdit->text()));
        WriteFtpPref("E-Mail Address", FromQString(ui->EMailAddressEdit->text()));
    }
    return result;
}

// ---- TChmodDlg

TChmodDlg::TChmodDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ChmodDlg>()) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TChmodDlg::~TChmodDlg() = default;

// The array order fixes the index layout: 0 to 2 owner, 3 to 5 group, 6 to 8 other, each as read,
// write, execute. The index is not range-checked.
QCheckBox* TChmodDlg::Box(int index) const {
    const std::array<QCheckBox*, 9> boxes{ui->OwnerRead, ui->OwnerWrite, ui->OwnerExec, ui->GroupRead, ui->GroupWrite,
                                          ui->GroupExec, ui->OtherRead, ui->OtherWrite, ui->OtherExec};
    return boxes[static_cast<size_t>(index)];
}

void TChmodDlg::SetPermissions(const std::string& perm) {
    // Box i is checked when character i equals "rwx"[i % 3]. For example, "rwxr-x---" checks boxes
    // 0, 1, 2, 3 and 5. Any other character in a slot, or a string whose length is not nine,
    // leaves that box clear.
    for (int i = 0; i < 9; ++i) Box(i)->setChecked(perm.size() == 9 && perm[static_cast<size_t>(i)] == "rwx"[i % 3]);
}

std::string TChmodDlg::Mode() const {
    std::string mode;
    // Each group adds read 4, write 2 and execute 1 into one octal digit. With boxes 0, 1, 2, 3
    // and 5 checked, owner 7, group 4 + 1 = 5 and other 0 give "750".
    for (int g = 0; g < 3; ++g)
        mode += static_cast<char>('0' + (Box(g * 3)->isChecked() ? 4 : 0) + (Box(g * 3 + 1)->isChecked() ? 2 : 0) +
                                  (Box(g * 3 + 2)->isChecked() ? 1 : 0));
    return mode;
}

// ---- TProgressForm

void ShowProgress(QProgressBar* bar, QLabel* status, QLabel* timeRemaining, int64_t count, int64_t total,
                  std::chrono::steady_clock::time_point start) {
    // The elapsed time in milliseconds goes to ProgressTexts, which derives the percent and both
    // texts from count and total.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const TProgressTexts t = ProgressTexts(count, total, elapsed);
    bar->setValue(t.Percent);
    status->setText(ToQString(t.Status));
    timeRemaining->setText(ToQString(t.TimeRemaining));
    // repaint draws at once instead of queueing as update would, so the values show even when
    // progress calls follow each other without a pass through the event loop.
    bar->repaint();
    status->repaint();
    timeRemaining->repaint();
}

TProgressForm::TProgressForm(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ProgressForm>()) {
    ui->setupUi(this);
    // The range 0 to 100 matches the percent that ShowProgress sets.
    ui->ProgressBar1->setRange(0, 100);
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::SetRemoteFile(const std::string& name) { ui->RemoteFile->setText(ToQString(name)); }
void TProgressForm::SetLocalFile(const std::string& name) {
    ui->LocalFile->setText(PathToQ(name));
}

// FTotal and FStart come from SetTotal and SetStart, so call those before the first Update;
// otherwise the total is 0 and the start is the construction time.
void TProgressForm::Update(int64_t count) { ShowProgress(ui->ProgressBar1, ui->Status, ui->TimeRemaining, count, FTotal, FStart); }
