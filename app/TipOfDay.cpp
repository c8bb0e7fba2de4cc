/*
 * Shows numbered tip texts in a dialog, one each time it is made and one per Next click.
 * Construction wires the buttons and calls FormCreate, which loads the startup checkbox from the
 * setup manager and shows the first tip. ShowNextTip reads and advances a counter stored in the
 * setup's ini file, so the sequence carries over between runs. The checkbox value goes back to the
 * setup only through OKButtonClick.
 */
#include "TipOfDay.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Artwork.h"
#include "engine/SetupMgr.h"
#include "platform/Win1252.h"
#include "ui_TipOfTheDayDlg.h"

std::string TipString(int id) {
    static const char* const tips[] = {
        "Right-click on an HTML tag to easily add or edit attributes.",
        "If you position the cursor anywhere in a tag and press Ctrl+J, the tag will be selected.",
        "If you select an IMG tag and then click on the Image button, you can edit the tag's attributes.",
        "You can hold down the Shift key when inserting the paragraph <P> and Heading <Hn> tags.",
        "Use Ctrl+Q then [key] for QuickKeys",
        "If you drag a .gif or .jpg onto an editor windowto bring up the insert image dialog.  If you "
        "drag any other file, a link to it is inserted, UNLESS you hold the control key down while "
        "dropping, then the file will be opened in a window.",
        "Use the Cascading Style Sheet Editor to create common style sheets to use on your web site.",
    };
    // Numbers are 1-based: 1 gives the first entry and the array size gives the last; 0, negatives
    // and anything past the end give an empty string.
    if (id < 1 || id > static_cast<int>(std::size(tips))) return std::string();
    return tips[id - 1];
}

TTipOfTheDayDlg::TTipOfTheDayDlg(TSetupManager& setup, QWidget* owner)
    : QDialog(owner), FSetup(setup), ui(std::make_unique<Ui::TipOfTheDayDlg>()) {
    ui->setupUi(this);
    ui->Image1->setPixmap(TipBulbPicture());
    connect(ui->NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(ui->OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    FormCreate();
}

TTipOfTheDayDlg::~TTipOfTheDayDlg() = default;

void TTipOfTheDayDlg::FormCreate() {
    ui->CheckBox1->setChecked(FSetup.ShowTipsAtStartup());
    ShowNextTip();
}

void TTipOfTheDayDlg::ShowNextTip() {
    TRegIniFile& ini = FSetup.IniFile();
    int n = ini.ReadInteger("Tips", "NextTip", 1);
    std::string tip = TipString(n);
    // An empty tip means the stored number is out of range, so the cycle restarts. NextTip 7 shows
    // tip 7 and stores 8; the next call finds 8 empty, shows tip 1 and stores 2.
    if (tip.empty()) {
        n = 1;
        tip = TipString(1);
    }
    ui->TipText->setPlainText(ToQString(tip));
    ini.WriteInteger("Tips", "NextTip", n + 1);
}

void TTipOfTheDayDlg::NextButtonClick() { ShowNextTip(); }

void TTipOfTheDayDlg::OKButtonClick() {
    FSetup.SetShowTipsAtStartup(ui->CheckBox1->isChecked());
    accept();
}

QCheckBox* TTipOfTheDayDlg::CheckBox1() const { return ui->CheckBox1; }
QPushButton* TTipOfTheDayDlg::OKButton() const { return ui->OKButton; }
QPushButton* TTipOfTheDayDlg::NextButton() const { return ui->NextButton; }
QPlainTextEdit* TTipOfTheDayDlg::TipText() const { return ui->TipText; }
