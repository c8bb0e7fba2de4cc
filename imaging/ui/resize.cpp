/*
 * Runs the resize dialog. Each time it is shown, the two edits are filled from StartWidth and
 * StartHeight and the filter box is reset. While the aspect-ratio box is ticked, a change to one
 * edit rewrites the other, scaled by the starting ratio. FUpdating is raised around every
 * programmatic setText, so the textChanged handler of the edit being written returns at once and
 * does not rescale back. The chosen values are read straight from the edits.
 */
#include "resize.h"

#include "platform/SysUtils.h"
#include "ui_fResize.h"

namespace {
// The text is trimmed first, so " 120 " reads as 120.
int EditValue(const QLineEdit* e) { return StrToIntDef(e->text().trimmed().toStdString(), 0); }
}  // namespace

TfResize::TfResize(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::fResize>()) {
    ui->setupUi(this);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ui->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
}

TfResize::~TfResize() = default;

QLineEdit* TfResize::Edit1() const { return ui->Edit1; }
QLineEdit* TfResize::Edit2() const { return ui->Edit2; }
QCheckBox* TfResize::CheckBox1() const { return ui->CheckBox1; }
QComboBox* TfResize::ComboBox1() const { return ui->ComboBox1; }

void TfResize::showEvent(QShowEvent* e) {
    FormActivate();
    QDialog::showEvent(e);
}

void TfResize::FormActivate() {
    FUpdating = true;
    ui->Edit1->setText(QString::number(StartWidth));
    ui->Edit2->setText(QString::number(StartHeight));
    FUpdating = false;
    ui->ComboBox1->setCurrentIndex(0);
}

void TfResize::Edit1Change() {
    // Example: a start size of 400 x 300 with 200 typed in Edit1 sets Edit2 to Round(200 * 300 /
    // 400) = 150. A starting width of 0 leaves Edit2 alone rather than dividing by zero.
    if (!ui->CheckBox1->isChecked() || FUpdating || StartWidth == 0) return;
    FUpdating = true;
    ui->Edit2->setText(QString::number(Round(EditValue(ui->Edit1) * double(StartHeight) / StartWidth)));
    FUpdating = false;
}

void TfResize::Edit2Change() {
    if (!ui->CheckBox1->isChecked() || FUpdating || StartHeight == 0) return;
    FUpdating = true;
    ui->Edit1->setText(QString::number(Round(EditValue(ui->Edit2) * double(StartWidth) / StartHeight)));
    FUpdating = false;
}

int TfResize::ChosenWidth() const { return EditValue(ui->Edit1); }
int TfResize::ChosenHeight() const { return EditValue(ui->Edit2); }
// A current index of -1 (nothing selected) is clamped to the first filter.
TResampleFilter TfResize::ChosenFilter() const { return TResampleFilter(std::max(ui->ComboBox1->currentIndex(), 0)); }
