/*
 * Builds the search dialog, the results dialog and the helpers that format and parse result lines.
 * The search dialog keeps a folder and a mask, and changing either refills the file list from
 * disk. OK accepts only with a selection and something to find, after which Choice turns the
 * selected names into paths under the folder. The results dialog lists lines made by
 * MFSRResultLine and hands the path that MFSRLinePath reads back to a function supplied by the
 * caller.
 */
#include "MFSRDlg.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "DlgUtil.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_MFSRDlg.h"
#include "ui_MFSRResultsDlg.h"

namespace {
constexpr char kReplacements[] = "replacements: ";
}

std::string MFSRFilePath(const std::string& dir, const std::string& name) {
    // "/docs" and "a.htm" give "/docs/a.htm", "/docs/" gives the same, and an empty folder gives
    // "a.htm".
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string MFSRResultLine(int count, const std::string& path) {
    // A count of 3 and "/docs/a.htm" give "3 replacements: /docs/a.htm".
    return IntToStr(count) + " " + kReplacements + path;
}

bool MFSRLinePath(const std::string& line, std::string& path) {
    const size_t at = line.find(kReplacements);
    if (at == std::string::npos) return false;
    // The array's size minus its terminating null is the marker's length, so the path starts just
    // after its space; the count comes first, so the first match is the marker.
    path = line.substr(at + sizeof(kReplacements) - 1);
    return true;
}

// --- TMFSRDlg -----------------------------------------------------------------------------------

TMFSRDlg::TMFSRDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::MFSRDlg>()) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(ui->SelectAllButton, &QPushButton::clicked, this, [this] { SelectAllButtonClick(); });
    // Every edit of the mask text refills the list.
    connect(ui->Mask, &QComboBox::editTextChanged, this, [this](const QString& t) { SetMask(FromQString(t)); });
    // FDirectory is still empty here, so any refill the mask change triggers returns at once; the
    // SetDirectory call then fills the list.
    FMask = FromQString(ui->Mask->itemText(0));
    ui->Mask->setEditText(ui->Mask->itemText(0));
    SetDirectory(GetCurrentDir());
}

TMFSRDlg::~TMFSRDlg() = default;

void TMFSRDlg::SetDirectory(const std::string& dir) {
    FDirectory = dir;
    ui->DirLabel->setText(PathToQ(dir));
    FillFiles();
}

void TMFSRDlg::SetMask(const std::string& mask) {
    FMask = mask;
    FillFiles();
}

void TMFSRDlg::FillFiles() {
    ui->FileListBox1->clear();
    QStringList patterns;
    // "*.htm; *.html;" yields "*.htm" and "*.html"; "*.*" becomes "*" because the wildcard "*.*"
    // would skip names without a dot.
    for (const QString& p : ToQString(FMask).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
    }
    // An empty mask or no folder leaves the list empty.
    if (patterns.isEmpty() || FDirectory.empty()) return;
    QDir dir(PathToQ(FDirectory));
    dir.setNameFilters(patterns);
    // Only files are listed, hidden ones included, sorted by name ignoring letter case.
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& name : dir.entryList()) ui->FileListBox1->addItem(name);
}

void TMFSRDlg::BrowseButtonClick() {
    std::string dir = FDirectory;
    // A cancelled or empty choice keeps the current folder.
    if (SelectDirectory("Select a folder", dir) && !dir.empty()) SetDirectory(dir);
}

void TMFSRDlg::SelectAllButtonClick() { ui->FileListBox1->selectAll(); }

void TMFSRDlg::OKBtnClick() {
    if (ui->FileListBox1->selectedItems().isEmpty()) {
        MessageDlg("No files selected.", mtInformation, mbOK);
        return;
    }
    if (FieldText(ui->FindEdit).empty()) {
        MessageDlg("Nothing to find.", mtInformation, mbOK);
        return;
    }
    accept();
}

TMFSRChoice TMFSRDlg::Choice() const {
    TMFSRChoice c;
    // Walking the items in order keeps Files in the list's name order.
    for (int i = 0; i < ui->FileListBox1->count(); ++i)
        if (ui->FileListBox1->item(i)->isSelected())
            c.Files.push_back(MFSRFilePath(FDirectory, PathFromQ(ui->FileListBox1->item(i)->text())));
    c.Find = FieldText(ui->FindEdit);
    c.Replace = FieldText(ui->ReplaceEdit);
    c.MatchCase = ui->MatchCase->isChecked();
    return c;
}

// --- TMFSRResultsDlg ----------------------------------------------------------------------------

TMFSRResultsDlg::TMFSRResultsDlg(const std::vector<std::string>& lines,
                                 std::function<void(const std::string&)> openFile, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::MFSRResultsDlg>()), FOpenFile(std::move(openFile)) {
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    for (const std::string& l : lines) ui->ListBox1->addItem(ToQString(l));
}

TMFSRResultsDlg::~TMFSRResultsDlg() = default;

void TMFSRResultsDlg::Button2Click() {
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    std::string path;
    // The current item must also be selected, and a line without the marker does nothing.
    if (!item || !item->isSelected() || !MFSRLinePath(FromQString(item->text()), path)) return;
    // Without an open function a chosen line is ignored.
    if (FOpenFile) FOpenFile(path);
}

bool AskMultiFileReplace(QWidget* owner, TMFSRChoice& choice) {
    TMFSRDlg dlg(owner);
    if (!RunCentered(dlg)) return false;
    choice = dlg.Choice();
    return true;
}

void ShowMultiFileResults(QWidget* owner, const std::vector<std::string>& lines,
                          const std::function<void(const std::string&)>& openFile) {
    TMFSRResultsDlg dlg(lines, openFile, owner);
    CenterOverMainWindow(&dlg);
    ShowModal(dlg);
}
