/*
 * Loads the external tool list from the settings store, lets the user add, edit and delete
 * entries, and stores the list again when the dialog ends. TToolsDlg keeps FTools parallel to
 * ListBox1, one entry per row in the same order, and each change updates both. TToolPropDlg
 * converts one TToolItem to and from its fields, keeping the parameter as one of three radio
 * choices. WriteToolItems rewrites indexes from 0, so stored indexes always match list positions
 * after a save.
 */
#include "ToolsDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "DlgUtil.h"
#include "engine/Setup.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_ToolPropDlg.h"
#include "ui_ToolsDlg.h"

std::vector<TToolItem> ReadToolItems() {
    TRegIniFile ini(Setup::GetRegistryKeyPath(), KEY_READ);
    std::vector<TToolItem> tools;
    // Indexes run from 0 to Count-1; a missing Count gives 0 and so an empty list.
    const int count = ini.ReadInteger("Tools", "Count", 0);
    for (int n = 0; n < count; ++n) {
        const std::string i = IntToStr(n);
        TToolItem t{ini.ReadString("Tools", "Title" + i, ""), ini.ReadString("Tools", "Program" + i, ""),
                    ini.ReadString("Tools", "WorkDir" + i, ""), ini.ReadString("Tools", "Param" + i, "")};
        // Skipping tools with no program shifts later tools down. For example, if stored tool 1
        // has no program, stored tool 2 becomes list item 1 and is written back as index 1.
        if (!t.Program.empty()) tools.push_back(std::move(t));
    }
    return tools;
}

void WriteToolItems(const std::vector<TToolItem>& tools) {
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    // Count is written first, and only indexes below it are rewritten. After a delete, the old
    // last index keeps its values but falls outside Count.
    ini.WriteInteger("Tools", "Count", static_cast<int32_t>(tools.size()));
    for (size_t n = 0; n < tools.size(); ++n) {
        const std::string i = IntToStr(static_cast<int64_t>(n));
        ini.WriteString("Tools", "Title" + i, tools[n].Title);
        ini.WriteString("Tools", "Program" + i, tools[n].Program);
        ini.WriteString("Tools", "WorkDir" + i, tools[n].WorkDir);
        ini.WriteString("Tools", "Param" + i, tools[n].Param);
    }
}

// --- TToolPropDlg -------------------------------------------------------------------------------

TToolPropDlg::TToolPropDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ToolPropDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
}

TToolPropDlg::~TToolPropDlg() = default;

void TToolPropDlg::SetItem(const TToolItem& item) {
    SetFieldText(ui->TitleEdit, item.Title);
    SetFieldText(ui->ProgramEdit, item.Program);
    SetFieldText(ui->WorkDirEdit, item.WorkDir);
    // Any Param other than "%f" or "%u" shows as no parameter, so Item() gives it back as "".
    if (item.Param == "%f")
        ui->CurrentFileRadio->setChecked(true);
    else if (item.Param == "%u")
        ui->CurrentFileURLRadio->setChecked(true);
    else
        ui->NoParamsRadio->setChecked(true);
}

TToolItem TToolPropDlg::Item() const {
    TToolItem t{FieldText(ui->TitleEdit), FieldText(ui->ProgramEdit), FieldText(ui->WorkDirEdit), ""};
    if (ui->CurrentFileRadio->isChecked()) t.Param = "%f";
    if (ui->CurrentFileURLRadio->isChecked()) t.Param = "%u";
    return t;
}

void TToolPropDlg::BrowseButtonClick() {
    // Programs here have no extension of their own: the first filter shows every file.
    std::string name;
    if (BrowseForFile("Program", "Programs (*)|*|All files (*.*)|*", ExtractFilePath(FieldText(ui->ProgramEdit)),
                      name))
        SetFieldText(ui->ProgramEdit, name);
}

// --- TToolsDlg ----------------------------------------------------------------------------------

TToolsDlg::TToolsDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ToolsDlg>()) {
    ui->setupUi(this);
    connect(ui->AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ui->EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
    connect(ui->DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The list is read once here, and each row is built from FTools in the same order; Edit and
    // Delete depend on that when they use the row as an index into FTools.
    FTools = ReadToolItems();
    for (const TToolItem& t : FTools) ui->ListBox1->addItem(ToQString(t.Title));
}

TToolsDlg::~TToolsDlg() = default;

void TToolsDlg::AddButtonClick() {
    TToolPropDlg dlg(this);
    if (ShowModal(dlg) != mrOk) return;
    FTools.push_back(dlg.Item());
    ui->ListBox1->addItem(ToQString(FTools.back().Title));
}

void TToolsDlg::EditButtonClick() {
    const int i = ui->ListBox1->currentRow();
    // No current row (-1), or a row outside FTools, does nothing.
    if (i < 0 || i >= static_cast<int>(FTools.size())) return;
    TToolPropDlg dlg(this);
    dlg.SetItem(FTools[static_cast<size_t>(i)]);
    if (ShowModal(dlg) != mrOk) return;
    FTools[static_cast<size_t>(i)] = dlg.Item();
    ui->ListBox1->item(i)->setText(ToQString(FTools[static_cast<size_t>(i)].Title));
}

void TToolsDlg::DeleteButtonClick() {
    const int i = ui->ListBox1->currentRow();
    if (i < 0 || i >= static_cast<int>(FTools.size())) return;
    // The vector entry and the list row are removed at the same index so the two stay aligned.
    // takeItem hands the item's ownership back, which is why it is deleted.
    FTools.erase(FTools.begin() + i);
    delete ui->ListBox1->takeItem(i);
}

void TToolsDlg::done(int result) {
    // Runs on every way of closing, Cancel and the window's close button included, because QDialog
    // routes accept, reject and close through done.
    WriteToolItems(FTools);
    QDialog::done(result);
}

int ShowToolsDlg(QWidget* owner) {
    TToolsDlg dlg(owner);
    CenterOverMainWindow(&dlg);
    return ShowModal(dlg);
}
