/*
 * Runs a rotation preview in the image view. Showing the dialog resets the angle and the antialias
 * box and keeps the picture as its undo copy. Each later change turns that copy afresh and refits
 * it.
 */
#include "Rotate.h"

#include "Imx.h"
#include "ui_fRotate.h"

TfRotate::TfRotate(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::fRotate>()) {
    ui->setupUi(this);
    // Corners uncovered by the turn are white.
    ui->Imx1->SetBackground(clWhite);
    ui->Imx1->SetCenter(true);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Edit1, &QSpinBox::valueChanged, this, [this] { Edit1Change(); });
    connect(ui->CheckBox1, &QCheckBox::clicked, this, [this] { Edit1Change(); });
}

TfRotate::~TfRotate() = default;

TImx* TfRotate::Imx1() const { return ui->Imx1; }
QSpinBox* TfRotate::Edit1() const { return ui->Edit1; }
QCheckBox* TfRotate::CheckBox1() const { return ui->CheckBox1; }

void TfRotate::showEvent(QShowEvent* e) {
    FormActivate();
    QDialog::showEvent(e);
}

void TfRotate::FormActivate() {
    // Keeps Edit1Change out while the controls are reset, because the undo copy is only taken
    // afterwards.
    FActivating = true;
    ui->Edit1->setValue(0);
    ui->CheckBox1->setChecked(false);
    FActivating = false;
    ui->Imx1->SaveUndo();
    ui->Imx1->Fit();
}

void TfRotate::Edit1Change() {
    if (FActivating) return;
    // Starting from the undo copy each time means 30 entered after 20 gives a 30-degree turn, not
    // 50.
    ui->Imx1->Undo();
    ui->Imx1->Rotate(ui->Edit1->value(), ui->CheckBox1->isChecked());
    ui->Imx1->Fit();
}
