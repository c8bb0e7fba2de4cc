/*
 * A home page wizard. Prev and Next step through the pages of Notebook1, and Answers gathers the
 * fields into a THomePage. Finish requires a file name and a title, asks before replacing an
 * existing file unless the save dialog already confirmed that same name, writes HomePageText,
 * opens the file when the main window offers that service, and closes.
 */
#include "Pagewiz.h"

#include "DlgUtil.h"
#include "engine/MainServices.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_PageWizDlg.h"

TPageWizDlg::TPageWizDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::PageWizDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, nullptr, ui->CancelButton, ui->BitBtn1, "page_builder");
    connect(ui->NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(ui->PrevButton, &QPushButton::clicked, this, [this] { PrevButtonClick(); });
    connect(ui->FinishButton, &QPushButton::clicked, this, [this] { FinishButtonClick(); });
    connect(ui->ImageBrowseButton, &QPushButton::clicked, this, [this] { ImageBrowseClick(); });
    connect(ui->SaveBrowseButton, &QPushButton::clicked, this, [this] { SaveBrowseClick(); });
    ui->Notebook1->setCurrentIndex(0);
    UpdateButtons();
}

TPageWizDlg::~TPageWizDlg() = default;

void TPageWizDlg::showEvent(QShowEvent* e) {
    // Refreshed again on show, in case the page changed after construction.
    UpdateButtons();
    QDialog::showEvent(e);
}

void TPageWizDlg::UpdateButtons() {
    // For example, with 4 pages on the first one, Prev is disabled, Next is enabled and the label
    // reads "1 of 4".
    const int page = ui->Notebook1->currentIndex(), count = ui->Notebook1->count();
    ui->PrevButton->setEnabled(page > 0);
    ui->NextButton->setEnabled(page < count - 1);
    ui->PageNumLabel->setText(QString("%1 of %2").arg(page + 1).arg(count));
}

void TPageWizDlg::NextButtonClick() {
    // Clamped so that Next on the last page stays there.
    ui->Notebook1->setCurrentIndex(std::min(ui->Notebook1->currentIndex() + 1, ui->Notebook1->count() - 1));
    UpdateButtons();
}

void TPageWizDlg::PrevButtonClick() {
    ui->Notebook1->setCurrentIndex(std::max(ui->Notebook1->currentIndex() - 1, 0));
    UpdateButtons();
}

void TPageWizDlg::ImageBrowseClick() {
    std::string name;
    if (BrowseForFile("Select Image", "GIF Files (*.gif)|*.gif|JPEG Files (*.jpg)|*.jpg|All files (*.*)|*.*", "",
                      name))
        SetFieldText(ui->ImageFileNameEdit, name);
}

void TPageWizDlg::SaveBrowseClick() {
    TFileDialogOptions o;
    o.Title = "Home Page Filename";
    o.FileName = "HOMEPAGE.HTM";
    if (!SaveFileDialog(o) || o.FileName.empty()) return;
    SetFieldText(ui->SaveBrowseEdit, o.FileName);
    // The name is kept only when the save dialog confirmed the overwrite; if the field is later
    // edited to another name, Finish asks again.
    FConfirmed = o.OverwriteConfirmed ? o.FileName : std::string();
}

THomePage TPageWizDlg::Answers() const {
    THomePage page;
    page.Title = FieldText(ui->TitleEdit);
    page.SubHeading = FieldText(ui->SubHeadingEdit);
    page.RuleAfterHeadings = ui->HRAfterHeadingsCheck->isChecked();
    page.CenterHeadings = ui->CenterCheck->isChecked();
    page.ImageFile = FieldText(ui->ImageFileNameEdit);
    page.CenterImage = ui->CenterImageCheck->isChecked();
    page.Paragraph = FromQString(ui->ParagraphMemo->toPlainText());
    page.CenterParagraph = ui->CenterParagraphCheck->isChecked();
    const QLineEdit* texts[] = {ui->LinkDesc1Edit, ui->LinkDesc2Edit, ui->LinkDesc3Edit};
    const QLineEdit* urls[] = {ui->LinkURL1Edit, ui->LinkURL2Edit, ui->LinkURL3Edit};
    // Three fixed link rows, each a description and a URL.
    for (int i = 0; i < 3; ++i) page.Links[i] = {FieldText(texts[i]), FieldText(urls[i])};
    return page;
}

void TPageWizDlg::FinishButtonClick() {
    const std::string file = FieldText(ui->SaveBrowseEdit);
    if (file.empty()) {
        MessageDlg("You must specify a file name.", mtInformation, mbOK);
        return;
    }
    const THomePage page = Answers();
    if (page.Title.empty()) {
        MessageDlg("You must specify a title.", mtInformation, mbOK);
        return;
    }
    // Answering No returns with the dialog still open and nothing written.
    if (FileExists(file) && file != FConfirmed &&
        MessageDlg("The file " + file + " already exists.  Do you want to replace it?", mtConfirmation, mbYesNo) !=
            mrYes)
        return;
    try {
        // Write errors are reported, and the dialog stays open so the user can choose another
        // file.
        WriteFileAtomic(file, HomePageText(page));
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return;
    }
    MessageDlg("Your Home Page has been saved in the file " + file, mtInformation, mbOK);
    if (TMainServices* s = MainServices(); s && s->Provides(TMainService::OpenDocument)) s->OpenDocument(file, false);
    accept();
}

int ShowPageWizard(QWidget* owner) {
    TPageWizDlg dlg(owner);
    // Centred over the main window, then shown modally; the modal result is returned.
    CenterOverMainWindow(&dlg);
    return ShowModal(dlg);
}
