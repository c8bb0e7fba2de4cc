/*
 * Fills a list with the lines that TimeDialogLines makes for one moment, the system clock's by
 * default, and returns the line the user picks. The first line starts selected. A double click or
 * activation of a line presses OK, so the line is returned the same way as with the button.
 */
#include "TimeDlg.h"

#include <QDateTime>

#include "DlgUtil.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"
#include "ui_TimeDialog.h"

TDateTimeParts CurrentMoment() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return TDateTimeParts{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

TTimeDialog::TTimeDialog(QWidget* owner) : TTimeDialog(owner, CurrentMoment()) {}

TTimeDialog::TTimeDialog(QWidget* owner, const TDateTimeParts& moment)
    : QDialog(owner), ui(std::make_unique<Ui::TimeDialog>()) {
    ui->setupUi(this);
    for (const std::string& line : TimeDialogLines(moment)) ui->TimeBox->addItem(ToQString(line));
    ui->TimeBox->setCurrentRow(0);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->TimeBox, &QListWidget::itemDoubleClicked, this, [this] { ui->OKBtn->click(); });
    connect(ui->TimeBox, &QListWidget::itemActivated, this, [this] { ui->OKBtn->click(); });
}

TTimeDialog::~TTimeDialog() = default;

std::string TTimeDialog::SelectedLine() const {
    const QListWidgetItem* item = ui->TimeBox->currentItem();
    return item ? FromQString(item->text()) : std::string();
}

bool ChooseDateTime(QWidget* owner, std::string& line) {
    TTimeDialog dlg(owner);
    // An OK with no current line counts as a cancel, so line is left as it was whenever false is
    // returned.
    if (!RunCentered(dlg) || dlg.SelectedLine().empty()) return false;
    line = dlg.SelectedLine();
    return true;
}
