/*
 * Keeps a vertical bar of user-defined buttons, each with a caption, an opening text and a closing
 * text, plus the dialogs that change them. LoadButtons fills the bar from the buttons file and
 * remembers what it read and what it could not. SaveButtonsConfirmed checks that memory before
 * replacing a file read only in part. A click goes from TCustButton::Click to the bar's
 * ButtonClick, which hands the texts to OnButtonClick or to the main window's insert service. The
 * management dialog maps its list rows to buttons through FItems and rebuilds the list after each
 * change.
 */
#include "CustButtons.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DlgUtil.h"
#include "engine/MainServices.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_CustomButtonEditor.h"
#include "ui_CustomButtonRemoveDlg.h"

namespace {

// Stored texts keep CR LF line ends; the memos and the editor work with LF.
std::string ToLf(const std::string& s) { return StringReplaceAll(s, "\r\n", "\n"); }
// Going through ToLf first keeps existing CR LF pairs from doubling: "a\r\nb" and "a\nb" both come
// out as "a\r\nb".
std::string ToCrLf(const std::string& s) { return StringReplaceAll(ToLf(s), "\n", "\r\n"); }

bool IsListed(const TCustButton* b) {
    const std::string caption = b->Caption();
    // Buttons with no name, hidden ones, and those captioned empty or "-" stay out of the
    // management list, so a list row need not match a place on the bar.
    return !b->objectName().isEmpty() && !b->isHidden() && !caption.empty() && caption != "-";
}

}  // namespace

// --- TCustButton --------------------------------------------------------------------------------

TCustButton::TCustButton(TCustomButtonBar* bar) : TKitSpeedButton(bar), FBar(bar) {}

void TCustButton::SetTexts(const std::string& startTag, const std::string& endTag) {
    FStartTag = startTag;
    FEndTag = endTag;
}

TCustomButtonRecord TCustButton::Record() const { return TCustomButtonRecord{Caption(), FStartTag, FEndTag}; }

bool TCustButton::Edit() {
    TCustomButtonEditor dlg(this, window());
    if (!RunCentered(dlg)) return false;
    dlg.Apply();
    return true;
}

void TCustButton::Click() {
    TKitSpeedButton::Click();
    if (FBar) FBar->ButtonClick(this);
}

// --- TCustomButtonBar ---------------------------------------------------------------------------

TCustomButtonBar::TCustomButtonBar(QWidget* parent) : TCustomPanel(parent) {
    setObjectName(QStringLiteral("CustomButtonBar"));
    resize(kBarWidth, height());
}

std::string TCustomButtonBar::Path() const { return FileName.empty() ? CustomButtonFilePath() : FileName; }

TCustButton* TCustomButtonBar::MakeButton(const std::string& caption) {
    // FCounter counts every button made, removed ones too, so names and default captions are not
    // reused within a run: after three buttons, a fourth with no caption is "Button 4", named
    // "CustomButton4".
    ++FCounter;
    auto* b = new TCustButton(this);
    b->Tag = FCounter;
    b->setGeometry(2, b->y(), kBarWidth - 4, kButtonHeight);
    b->SetCaption(caption.empty() ? "Button " + IntToStr(FCounter) : caption);
    b->show();
    b->setObjectName(QStringLiteral("CustomButton%1").arg(FCounter));
    return b;
}

TCustButton* TCustomButtonBar::AddButton(const std::string& caption) {
    TCustButton* b = MakeButton(caption);
    // A lone first button goes to y 2; once there are more, Restack lays them all out again.
    if (Buttons().size() == 1)
        b->move(2, 2);
    else
        Restack();
    return b;
}

void TCustomButtonBar::LoadButtons() {
    const std::string path = Path();
    TCustomButtonFile file;
    if (!LoadCustomButtonFile(path, file)) return;
    for (const TCustomButtonRecord& r : file.Records) {
        TCustButton* b = MakeButton(r.Caption);
        b->SetTexts(r.StartTag, r.EndTag);
    }
    // FLoaded lets a later save tell whether the user changed anything; FLoadProblem is non-empty
    // when part of the file went unread.
    FLoaded = file.Records;
    FLoadProblem = file.Problem;
    Restack();
    if (file.SaveLoses())
        MessageDlg("The custom buttons file " + path + " could not be read in full: " + file.Problem +
                       ". It is left as it is until you agree to replace it.",
                   file.Damaged ? mtError : mtWarning, mbOK);
}

std::vector<TCustomButtonRecord> TCustomButtonBar::Records() const {
    std::vector<TCustomButtonRecord> out;
    for (const TCustButton* b : Buttons()) out.push_back(b->Record());
    return out;
}

bool TCustomButtonBar::SaveButtons() {
    std::string error;
    const std::vector<TCustomButtonRecord> records = Records();
    if (!SaveCustomButtonFile(Path(), records, error)) {
        MessageDlg("The custom buttons could not be saved: " + error, mtError, mbOK);
        return false;
    }
    FLoaded = records;
    // The written buttons are now the file's whole content, so later saves no longer ask before
    // replacing it.
    FLoadProblem.clear();
    return true;
}

bool TCustomButtonBar::SaveButtonsConfirmed() {
    if (!FLoadProblem.empty()) {
        // Unchanged buttons are not written at all, so the unread part of the file survives; this
        // gives false just as a refusal does.
        if (Records() == FLoaded) return false;
        if (MessageDlg("The custom buttons file " + Path() + " was not read in full (" + FLoadProblem +
                           "). Saving replaces it with the buttons on the bar, and the rest of it is lost. "
                           "Replace the file?",
                       mtConfirmation, mbYesNo) != mrYes)
            return false;
    }
    return SaveButtons();
}

void TCustomButtonBar::Restack() {
    const std::vector<TCustButton*> buttons = Buttons();
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->move(2, kStackStep * static_cast<int>(i));
}

std::vector<TCustButton*> TCustomButtonBar::Buttons() const {
    std::vector<TCustButton*> out;
    // Children keep the order they were added in, so this is creation order; a deleted button
    // drops out because deleting a QObject removes it from its parent's children.
    for (QObject* o : children())
        if (auto* b = qobject_cast<TCustButton*>(o)) out.push_back(b);
    return out;
}

void TCustomButtonBar::ButtonClick(TCustButton* button) {
    if (OnButtonClick) {
        OnButtonClick(button);
        return;
    }
    TMainServices* s = MainServices();
    if (!s || !s->Provides(TMainService::Insert)) return;
    // A closing text wraps the selection in a tag pair; otherwise the opening text goes in at the
    // caret, and when both are empty nothing happens. Stored CR LF becomes LF first.
    if (!button->GetEndTag().empty())
        s->InsertTagPair(ToLf(button->GetStartTag()), ToLf(button->GetEndTag()));
    else if (!button->GetStartTag().empty())
        s->InsertAtCaret(ToLf(button->GetStartTag()));
}

// --- TCustomButtonEditor ------------------------------------------------------------------------

TCustomButtonEditor::TCustomButtonEditor(TCustButton* button, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::CustomButtonEditor>()), FButton(button) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn, ui->Button3, "custom_buttons");
    setWindowTitle(ToQString("Edit Custom Button: " + button->Caption()));
    SetFieldText(ui->CaptionEdit, button->Caption());
    // The memos show LF line ends; Apply turns them back into CR LF.
    ui->Memo->setPlainText(ToQString(ToLf(button->GetStartTag())));
    ui->Memo2->setPlainText(ToQString(ToLf(button->GetEndTag())));
}

TCustomButtonEditor::~TCustomButtonEditor() = default;

void TCustomButtonEditor::Apply() {
    FButton->SetCaption(FieldText(ui->CaptionEdit));
    FButton->SetTexts(ToCrLf(FromQString(ui->Memo->toPlainText())), ToCrLf(FromQString(ui->Memo2->toPlainText())));
}

// --- TCustomButtonRemoveDlg ---------------------------------------------------------------------

TCustomButtonRemoveDlg::TCustomButtonRemoveDlg(TCustomButtonBar* bar, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::CustomButtonRemoveDlg>()), FBar(bar) {
    ui->setupUi(this);
    connect(ui->CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connect(ui->NewButton, &QPushButton::clicked, this, [this] { NewButtonClick(); });
    connect(ui->EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
    FillList();
}

TCustomButtonRemoveDlg::~TCustomButtonRemoveDlg() = default;

void TCustomButtonRemoveDlg::FillList() {
    ui->ListBox1->clear();
    // FItems is rebuilt along with the list, so row i and FItems[i] always name the same button.
    FItems.clear();
    for (TCustButton* b : FBar->Buttons()) {
        if (!IsListed(b)) continue;
        ui->ListBox1->addItem(ToQString(b->Caption()));
        FItems.push_back(b);
    }
}

TCustButton* TCustomButtonRemoveDlg::ItemButton(int index) const {
    return index >= 0 && index < static_cast<int>(FItems.size()) ? FItems[static_cast<size_t>(index)] : nullptr;
}

void TCustomButtonRemoveDlg::RemoveButtonClick() {
    const int index = ui->ListBox1->currentRow();
    TCustButton* b = ItemButton(index);
    if (!b) return;
    delete b;
    FillList();
    FBar->Restack();
    const int count = ui->ListBox1->count();
    // The same row stays selected, or the last one when the removed row was last: removing row 2
    // of 3 leaves 2 rows and selects row 1.
    if (count > 0) ui->ListBox1->setCurrentRow(index < count ? index : count - 1);
}

void TCustomButtonRemoveDlg::NewButtonClick() {
    std::string caption;
    if (!InputQuery("New Custom Button", "Button Text:", caption)) return;
    FBar->AddButton(caption);
    FillList();
    // The new button is the bar's last child, so it is the last row whenever it is listed; an
    // empty caption becomes "Button N".
    ui->ListBox1->setCurrentRow(ui->ListBox1->count() - 1);
}

void TCustomButtonRemoveDlg::EditButtonClick() {
    const int index = ui->ListBox1->currentRow();
    TCustButton* b = ItemButton(index);
    if (!b || !b->Edit()) return;
    // The edit may change the caption, even to one that drops the button from the list, so the
    // list is rebuilt and the row is reselected only while it still exists.
    FillList();
    if (index < ui->ListBox1->count()) ui->ListBox1->setCurrentRow(index);
}

// --- entries ------------------------------------------------------------------------------------

TCustomButtonBar* CreateCustomButtonBar(QWidget* owner) {
    auto* bar = new TCustomButtonBar(owner);
    bar->LoadButtons();
    return bar;
}

int ShowCustomButtonDialog(QWidget* owner) {
    TCustomButtonBar* bar = owner ? owner->findChild<TCustomButtonBar*>() : nullptr;
    if (!bar) return mrCancel;
    TCustomButtonRemoveDlg dlg(bar, owner);
    CenterOverMainWindow(&dlg);
    const int result = ShowModal(dlg);
    // The file is saved however the dialog closed, so New, Edit and Remove are kept; the save's
    // outcome is not returned.
    bar->SaveButtonsConfirmed();
    return result;
}
