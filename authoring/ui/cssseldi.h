#pragma once
// "New Selector": builds a selector from an element name and a class, ID, context element or
// pseudo-class. The editor hands in the existing selectors (their classes and IDs are offered)
// and reads SelectorText after OK; it is empty until a combo has changed.

#include <QDialog>
#include <memory>
#include <string>

#include "platform/Classes.h"

class QComboBox;
class QRadioButton;
class QLabel;
class QPushButton;
namespace Ui { class CSSSelDialog; }

class TCSSSelDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCSSSelDialog(QWidget* owner = nullptr);
    ~TCSSSelDialog() override;

    // The existing selector texts; their classes and IDs fill the class and ID combos.
    void SetSelectors(const TStringList& selectors);
    const std::string& SelectorText() const { return FSelectorText; }

    enum TMode { smSimple, smClass, smID, smContextual, smPseudo };
    QRadioButton* ModeRadio(TMode mode) const;
    QComboBox* ModeCombo(TMode mode) const;  // null for smSimple
    QComboBox* SelectorsCombo() const;
    QLabel* PreviewLabel() const;
    QPushButton* OKBtn() const;

private:
    void ModeClick(TMode mode);
    void ComboChange();

    std::unique_ptr<Ui::CSSSelDialog> ui;
    TStringList FSelectors;
    std::string FSelectorText;
};
