/*
 * Sets up the preview so its image box sizes itself to the picture and centres it; each time the
 * dialog is shown, FormShow fixes the window size from the picture before the base show runs.
 */
#include "imagepre.h"

#include "ImageBox.h"
#include "ui_ImagePreview.h"

TImagePreview::TImagePreview(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ImagePreview>()) {
    ui->setupUi(this);
    ui->Image1->SetAutoSize(true);
    ui->Image1->SetCenter(true);
}

TImagePreview::~TImagePreview() = default;

TImageBox* TImagePreview::Image1() const { return ui->Image1; }

void TImagePreview::SetPicture(const TGraphic& graphic) { ui->Image1->Picture().SetGraphic(&graphic); }

void TImagePreview::FormShow() {
    int w = ui->Image1->Picture().Width() + 40, h = ui->Image1->Picture().Height() + 40;
    if (w > 400) w = 500;
    if (h > 400) h = 400;
    setFixedSize(w, h);
}

// FormShow runs before the base show, so the fixed size is set when the window first appears.
void TImagePreview::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}
