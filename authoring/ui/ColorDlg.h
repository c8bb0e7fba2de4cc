#pragma once
// The style sheet colour dialog: one CSS colour edited with three bars (red, green, blue) and
// offered in the four CSS notations; OK hands back the text of the checked notation.

#include <QDialog>
#include <memory>
#include <string>

#include "platform/Types.h"

class QScrollBar;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QPushButton;
namespace Ui { class CSSColorDlg; }

class TCSSColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCSSColorDlg(QWidget* owner = nullptr);
    ~TCSSColorDlg() override;

    // Hands in the colour text and its value: the bars take the value and the notation the
    // text's form ("#rgb", "#rrggbb", "rgb(a, b, c)", "rgb(%, %, %)"; anything else "#rrggbb").
    void SetColor(const std::string& text, TColor color);
    // The text of the edit whose notation is checked.
    std::string ColorText() const;

    QScrollBar* Bar(int index) const;  // 0 red, 1 green, 2 blue
    QLineEdit* NumberEdit(int index) const;
    QRadioButton* NotationRadio(int index) const;  // 0 "#rgb" .. 3 "rgb(%, %, %)"
    QLineEdit* NotationEdit(int index) const;
    QCheckBox* LockBox() const;
    QPushButton* OKBtn() const;

private:
    void ScrollBarChange(int index, int value);
    void NotationClick(int index);
    void UpdateNotations();

    std::unique_ptr<Ui::CSSColorDlg> ui;
    int FValue[3] = {0, 0, 0};  // the bytes the bars stand at
    bool FMovingOthers = false;  // set while Lock moves the other bars
};

// Opens the colour dialog on Text; true and Result set to the dialog's text on OK.
bool EditCSSColor(const std::string& text, std::string& result);
