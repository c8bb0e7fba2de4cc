/*
 * Edits one CSS colour as three byte values kept in FValue. A bar's change reaches
 * ScrollBarChange, which mirrors it into the number edit, may shift the other bars when Lock is
 * checked, and rewrites the four notation edits and colour panels through UpdateNotations. Bars,
 * number edits and notation radios are wired by index. The constructor ends with SetColor so every
 * part starts out set. Callers hand in a colour with SetColor before showing the dialog and read
 * ColorText after OK.
 */
#include "ColorDlg.h"

#include <QCheckBox>
#include <array>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "authoring/krvcss.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_CSSColorDlg.h"

namespace {
void Paint(QFrame* panel, int r, int g, int b) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(r, g, b));
    panel->setPalette(p);
}
}  // namespace

TCSSColorDlg::TCSSColorDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::CSSColorDlg>()) {
    ui->setupUi(this);
    for (int i = 0; i < 3; ++i) {
        connect(Bar(i), &QScrollBar::valueChanged, this, [this, i](int v) { ScrollBarChange(i, v); });
        // Text that is not a number after trimming falls back to the bar's current value, so the
        // bar stays put. A number is clamped by the bar to its range and reaches ScrollBarChange
        // through valueChanged when it differs.
        connect(NumberEdit(i), &QLineEdit::editingFinished, this,
                [this, i] { Bar(i)->setValue(StrToIntDef(Trim(FromQString(NumberEdit(i)->text())), Bar(i)->value())); });
    }
    for (int i = 0; i < 4; ++i)
        connect(NotationRadio(i), &QRadioButton::clicked, this, [this, i] { NotationClick(i); });
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    SetColor("", 0);
}

TCSSColorDlg::~TCSSColorDlg() = default;

QScrollBar* TCSSColorDlg::Bar(int i) const { return std::array{ui->RBar, ui->GBar, ui->BBar}[i]; }
QLineEdit* TCSSColorDlg::NumberEdit(int i) const { return std::array{ui->REdit, ui->GEdit, ui->BEdit}[i]; }
QRadioButton* TCSSColorDlg::NotationRadio(int i) const {
    return std::array{ui->RGB3Radio, ui->RGB6Radio, ui->RGBDecRadio, ui->RGBPctRadio}[i];
}
QLineEdit* TCSSColorDlg::NotationEdit(int i) const {
    return std::array{ui->RGB3Edit, ui->RGB6Edit, ui->RGBDecEdit, ui->RGBPctEdit}[i];
}
QCheckBox* TCSSColorDlg::LockBox() const { return ui->LockBox; }
QPushButton* TCSSColorDlg::OKBtn() const { return ui->OKBtn; }

void TCSSColorDlg::SetColor(const std::string& text, TColor color) {
    const int v[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    FMovingOthers = true;  // handing in is no move of the user's
    for (int i = 0; i < 3; ++i) {
        // setValue signals only a real change, so ScrollBarChange is also called directly to
        // refresh FValue and the edits when the bar already stands at the value; FMovingOthers
        // keeps Lock from shifting the other bars meanwhile.
        Bar(i)->setValue(v[i]);
        ScrollBarChange(i, v[i]);
    }
    FMovingOthers = false;
    int notation = 1;
    // "#abc" gives 0 and "#aabbcc" gives 1; text starting with "rgb" gives 2, or 3 when it holds a
    // '%' anywhere; anything else, empty text included, keeps 1.
    if (!text.empty() && text[0] == '#' && text.size() == 4) notation = 0;
    else if (!text.empty() && text[0] == '#' && text.size() == 7) notation = 1;
    else if (text.rfind("rgb", 0) == 0) notation = text.find('%') == std::string::npos ? 2 : 3;
    NotationRadio(notation)->setChecked(true);
    NotationClick(notation);
}

std::string TCSSColorDlg::ColorText() const {
    for (int i = 0; i < 4; ++i)
        if (NotationRadio(i)->isChecked()) return FromQString(NotationEdit(i)->text());
    return std::string();
}

void TCSSColorDlg::ScrollBarChange(int index, int value) {
    const int delta = value - FValue[index];
    FValue[index] = value;
    NumberEdit(index)->setText(ToQString(Fmt("%d", value)));
    if (ui->LockBox->isChecked() && !FMovingOthers && delta != 0) {
        // The other bars move by as much, each only while it stays strictly inside its range.
        FMovingOthers = true;
        for (int i = 0; i < 3; ++i) {
            if (i == index) continue;
            // Example with bars running 0 to 255 and Lock on: red going from 100 to 120 moves blue
            // from 50 to 70 but leaves green at 240, since 260 is out of range; each bar moved
            // here runs ScrollBarChange for itself.
            const int np = Bar(i)->value() + delta;
            if (np > Bar(i)->minimum() && np < Bar(i)->maximum()) Bar(i)->setValue(np);
        }
        FMovingOthers = false;
    }
    UpdateNotations();
}

void TCSSColorDlg::NotationClick(int index) {
    for (int i = 0; i < 3; ++i) {
        // "#rgb" shows only the high four bits of each byte, so its arrow step is 16, one visible
        // digit; the other notations step by 1.
        Bar(i)->setSingleStep(index == 0 ? 16 : 1);
        Bar(i)->setPageStep(16);
    }
}

void TCSSColorDlg::UpdateNotations() {
    const int r = FValue[0], g = FValue[1], b = FValue[2];
    // Bytes 0xAB, 0x12, 0xFF give "#a1f" here and "#ab12ff" below; percentages round down, so 128
    // gives 128*100/255 = 50.
    NotationEdit(0)->setText(ToQString(Fmt("#%x%x%x", r >> 4, g >> 4, b >> 4)));
    NotationEdit(1)->setText(ToQString(Fmt("#%2.2x%2.2x%2.2x", r, g, b)));
    NotationEdit(2)->setText(ToQString(Fmt("rgb(%d, %d, %d)", r, g, b)));
    NotationEdit(3)->setText(ToQString(Fmt("rgb(%d%%, %d%%, %d%%)", r * 100 / 255, g * 100 / 255, b * 100 / 255)));
    Paint(ui->RPanel, r, 0, 0);
    Paint(ui->GPanel, 0, g, 0);
    Paint(ui->BPanel, 0, 0, b);
    Paint(ui->MixPanel, r, g, b);
}

bool EditCSSColor(const std::string& text, std::string& result) {
    TCSSColorDlg dlg(DialogParent());
    dlg.SetColor(text, CSSToColor(text));
    if (ShowModal(dlg) != mrOk) return false;
    result = dlg.ColorText();
    return true;
}
