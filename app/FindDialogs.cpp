/*
 * Connects the replace dialog's generated form to the OnFind and OnReplace callbacks. Each button
 * click builds a fresh TFindRequest from the controls as they stand at that moment, so the dialog
 * keeps no search state of its own.
 */
#include "FindDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Win1252.h"
#include "ui_ReplaceDialog.h"

// The callbacks are tested on every click, so they may be assigned after construction; a button
// whose callback is empty does nothing. Cancel only rejects the dialog.
TReplaceDialog::TReplaceDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ReplaceDialog>()) {
    ui->setupUi(this);
    connect(ui->FindNextButton, &QPushButton::clicked, this, [this] {
        if (OnFind) OnFind(Request(false));
    });
    connect(ui->ReplaceButton, &QPushButton::clicked, this, [this] {
        if (OnReplace) OnReplace(Request(false));
    });
    connect(ui->ReplaceAllButton, &QPushButton::clicked, this, [this] {
        if (OnReplace) OnReplace(Request(true));
    });
    connect(ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TReplaceDialog::~TReplaceDialog() = default;

TFindRequest TReplaceDialog::Request(bool replaceAll) const {
    TFindRequest r;
    r.FindText = FromQString(ui->FindEdit->text());
    r.ReplaceText = FromQString(ui->ReplaceEdit->text());
    // Up is implied whenever the Down radio is unchecked; FromReplace is set on every request
    // built here.
    r.Down = ui->DownRadio->isChecked();
    r.MatchCase = ui->MatchCaseCheck->isChecked();
    r.WholeWord = ui->WholeWordCheck->isChecked();
    r.ReplaceAll = replaceAll;
    r.FromReplace = true;
    return r;
}

// The accessors hand out widgets that setupUi made children of this dialog, so they live as long
// as the dialog.
QLineEdit* TReplaceDialog::FindEdit() const { return ui->FindEdit; }
QLineEdit* TReplaceDialog::ReplaceEdit() const { return ui->ReplaceEdit; }
QCheckBox* TReplaceDialog::MatchCaseCheck() const { return ui->MatchCaseCheck; }
QCheckBox* TReplaceDialog::WholeWordCheck() const { return ui->WholeWordCheck; }
QRadioButton* TReplaceDialog::DownRadio() const { return ui->DownRadio; }
QRadioButton* TReplaceDialog::UpRadio() const { return ui->UpRadio; }
QPushButton* TReplaceDialog::FindNextButton() const { return ui->FindNextButton; }
QPushButton* TReplaceDialog::ReplaceButton() const { return ui->ReplaceButton; }
QPushButton* TReplaceDialog::ReplaceAllButton() const { return ui->ReplaceAllButton; }
