/*
 * Asks for RTF files and three font switches for a converter. Browsing keeps the chosen names as a
 * list and also shows them in Edit1 joined by blanks. Files returns the kept list only while Edit1
 * still shows that exact text; otherwise it splits Edit1's text at whitespace. AskRTFImport
 * gathers everything into a TRTFImportChoice.
 */
#include "RTFImport.h"

#include <sstream>

#include "DlgUtil.h"
#include "platform/Dialogs.h"
#include "ui_RTFImportDlg.h"

TRTFImportDlg::TRTFImportDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::RTFImportDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
}

TRTFImportDlg::~TRTFImportDlg() = default;

void TRTFImportDlg::BrowseButtonClick() {
    TFileDialogOptions o;
    o.Title = "Import RTF Files";
    o.Filter = "RTF Files (*.rtf)|*.rtf|All files (*.*)|*.*";
    o.AllowMultiSelect = true;
    if (!OpenFileDialog(o)) return;
    // When the multi-select dialog reports no Files but does report a FileName, that single name
    // becomes the list.
    FFiles = o.Files.empty() && !o.FileName.empty() ? std::vector<std::string>{o.FileName} : o.Files;
    FShown.clear();
    for (const std::string& f : FFiles) FShown += f + " ";
    SetFieldText(ui->Edit1, FShown);
}

std::vector<std::string> TRTFImportDlg::Files() const {
    const std::string shown = FieldText(ui->Edit1);
    // Only the browsed list keeps names that contain blanks; once the text is edited, "C:\My
    // Docs\a.rtf" would split into "C:\My" and "Docs\a.rtf".
    if (shown == FShown) return FFiles;
    std::vector<std::string> out;
    std::istringstream in(shown);
    for (std::string name; in >> name;) out.push_back(name);
    return out;
}

TRTFImportChoice TRTFImportDlg::Choice() const {
    return TRTFImportChoice{Files(), ui->NoFontFace->isChecked(), ui->NoFontColor->isChecked(),
                            ui->NoFontSize->isChecked()};
}

bool AskRTFImport(QWidget* owner, TRTFImportChoice& choice) {
    TRTFImportDlg dlg(owner);
    if (!RunCentered(dlg)) return false;
    choice = dlg.Choice();
    // On OK with no files, the choice is still filled in, but the result is false.
    return !choice.Files.empty();
}
