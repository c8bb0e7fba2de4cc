#pragma once
// "Today's Tip": shows one tip each time it is made and on "Next Tip"; the tips cycle through
// the seven texts, the next one's number kept in "NextTip" of section "Tips". "Show tips at
// startup" is written back only when the dialog is closed with OK.

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TSetupManager;
namespace Ui { class TipOfTheDayDlg; }

// The tip with the given number (1..7); empty for any other number.
std::string TipString(int id);

class TTipOfTheDayDlg : public QDialog {
    Q_OBJECT
public:
    TTipOfTheDayDlg(TSetupManager& setup, QWidget* owner = nullptr);
    ~TTipOfTheDayDlg() override;

    void FormCreate();
    void ShowNextTip();
    void NextButtonClick();
    void OKButtonClick();

    QCheckBox* CheckBox1() const;
    QPushButton* OKButton() const;
    QPushButton* NextButton() const;
    QPlainTextEdit* TipText() const;

private:
    TSetupManager& FSetup;
    std::unique_ptr<Ui::TipOfTheDayDlg> ui;
};
