#pragma once
// The main window's find and replace dialogs. TReplaceDialog is a window that stays open
// while the user works: its Find Next button fires OnFind, Replace and Replace All fire
// OnReplace, each with the dialog's find text, replace text and options. TFindDialog keeps the
// text of the last search, which Find Next (F3) repeats.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui { class ReplaceDialog; }
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A search as a dialog hands it over.
struct TFindRequest {
    std::string FindText;
    std::string ReplaceText;
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;
    bool ReplaceAll = false;     // Replace All pressed
    bool FromReplace = false;    // the replace dialog asked (not the find dialog)
};

struct TFindDialog {
    std::string FindText;
};

class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget* owner = nullptr);
    ~TReplaceDialog() override;

    std::function<void(const TFindRequest&)> OnFind;
    std::function<void(const TFindRequest&)> OnReplace;

    TFindRequest Request(bool replaceAll) const;

    QLineEdit* FindEdit() const;
    QLineEdit* ReplaceEdit() const;
    QCheckBox* MatchCaseCheck() const;
    QCheckBox* WholeWordCheck() const;
    QRadioButton* DownRadio() const;
    QRadioButton* UpRadio() const;
    QPushButton* FindNextButton() const;
    QPushButton* ReplaceButton() const;
    QPushButton* ReplaceAllButton() const;

private:
    std::unique_ptr<Ui::ReplaceDialog> ui;
};
