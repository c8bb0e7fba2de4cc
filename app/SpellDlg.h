#pragma once
// The correction dialog of the spell check: the unknown word shown in its context, a "Change
// to" field (the first suggestion, or the word itself), the suggestions, and Replace, Replace
// All, Ignore, Ignore All, Add and Cancel. Its modal result is the chosen action (TSpellAction);
// Replace and Replace All take the "Change to" text.

#include <QDialog>
#include <memory>
#include <string>

#include "engine/vspell.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
namespace Ui { class SpellDlg; }

class TSpellDlg : public QDialog {
    Q_OBJECT
public:
    TSpellDlg(const TSpellQuery& query, QWidget* owner = nullptr);
    ~TSpellDlg() override;

    // The text the word is to become.
    std::string ChangeTo() const;

    QTextBrowser* ContextView() const;
    QLineEdit* ChangeToEdit() const;
    QListWidget* SuggestionsList() const;
    QPushButton* Button(TSpellAction action) const;

private:
    std::unique_ptr<Ui::SpellDlg> ui;
};

// Shows the dialog modally over the active window and gives the user's answer; the installed
// correction dialog of the program (SetSpellDialog).
TSpellAnswer RunSpellDlg(const TSpellQuery& query);
