/*
 * Builds the selector text for the "New Selector" dialog. The constructor connects each mode radio
 * so that only that mode's combo is enabled, and connects every combo change to ComboChange.
 * ComboChange joins the element name in SelectorsCombo to the checked mode's combo text with ".",
 * "#", a blank or ":". It stores the result as SelectorText and shows it in the preview label.
 * SetSelectors fills the class and ID combos from the existing selectors.
 */
#include "cssseldi.h"

#include <QComboBox>
#include <array>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "ui_CSSSelDialog.h"

TCSSSelDialog::TCSSSelDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::CSSSelDialog>()) {
    ui->setupUi(this);
    for (const char* p : {"link", "visited", "active", "first-line", "first-letter"}) ui->PseudoCombo->addItem(ToQString(p));
    // No combo starts with an item chosen, so SelectorText stays empty until the user makes a
    // choice.
    ui->SelectorsCombo->setCurrentIndex(-1);
    ui->ContextualCombo->setCurrentIndex(-1);
    ui->PseudoCombo->setCurrentIndex(-1);
    for (TMode m : {smSimple, smClass, smID, smContextual, smPseudo}) {
        connect(ModeRadio(m), &QRadioButton::toggled, this, [this, m](bool on) {
            if (on) ModeClick(m);
        });
        if (QComboBox* c = ModeCombo(m)) connect(c, &QComboBox::currentTextChanged, this, [this] { ComboChange(); });
    }
    connect(ui->SelectorsCombo, &QComboBox::currentTextChanged, this, [this] { ComboChange(); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ModeClick(smSimple);
}

TCSSSelDialog::~TCSSSelDialog() = default;

QRadioButton* TCSSSelDialog::ModeRadio(TMode m) const {
    // The array is indexed by the enum value, so its order must match smSimple through smPseudo.
    return std::array{ui->SimpleRadio, ui->ClassRadio, ui->IDRadio, ui->ContextualRadio, ui->PseudoRadio}[m];
}
QComboBox* TCSSSelDialog::ModeCombo(TMode m) const {
    // smSimple has no combo, so its entry is null; the constructor tests for that, and ModeClick
    // never asks for it.
    return std::array<QComboBox*, 5>{nullptr, ui->ClassCombo, ui->IDCombo, ui->ContextualCombo, ui->PseudoCombo}[m];
}
QComboBox* TCSSSelDialog::SelectorsCombo() const { return ui->SelectorsCombo; }
QLabel* TCSSSelDialog::PreviewLabel() const { return ui->PreviewLabel; }
QPushButton* TCSSSelDialog::OKBtn() const { return ui->OKBtn; }

void TCSSSelDialog::SetSelectors(const TStringList& selectors) {
    TWaitCursor wait;
    FSelectors.Assign(selectors);
    // From the last selector to the first, as the combos list them.
    for (int i = FSelectors.Count() - 1; i >= 0; --i) {
        const std::string& s = FSelectors[i];
        // Each part runs from just after its mark to the end of the text: "p.note" adds "note" to
        // the class combo, and "h1#main" adds "main" to the ID combo.
        const size_t dot = s.find('.'), hash = s.find('#');
        if (dot != std::string::npos) ui->ClassCombo->addItem(ToQString(s.substr(dot + 1)));
        if (hash != std::string::npos) ui->IDCombo->addItem(ToQString(s.substr(hash + 1)));
    }
    ui->ClassCombo->setCurrentIndex(-1);
    ui->IDCombo->setCurrentIndex(-1);
    // The old text is cleared, so OK without a later combo change returns an empty selector.
    FSelectorText.clear();
}

void TCSSSelDialog::ModeClick(TMode mode) {
    // Choosing Simple disables all four combos, because smSimple is not in this list.
    for (TMode m : {smClass, smID, smContextual, smPseudo}) ModeCombo(m)->setEnabled(m == mode);
}

void TCSSSelDialog::ComboChange() {
    const std::string e = FromQString(ui->SelectorsCombo->currentText());
    auto text = [](QComboBox* c) { return FromQString(c->currentText()); };
    std::string s = e;
    // With element "p", Class checked and class "note", the text is "p.note" and the preview reads
    // "p.note  { ... }"; in Simple mode it stays "p".
    if (ui->ClassRadio->isChecked()) s = e + "." + text(ui->ClassCombo);
    else if (ui->IDRadio->isChecked()) s = e + "#" + text(ui->IDCombo);
    else if (ui->ContextualRadio->isChecked()) s = e + " " + text(ui->ContextualCombo);
    else if (ui->PseudoRadio->isChecked()) s = e + ":" + text(ui->PseudoCombo);
    FSelectorText = s;
    ui->PreviewLabel->setText(ToQString(s + "  { ... }"));
}
