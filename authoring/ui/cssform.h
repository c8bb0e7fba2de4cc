#pragma once
// The style sheet editor: the selectors of one style sheet on the left; choosing one fills four
// pages of combo boxes from its declarations, and changing a combo rewrites its declaration at
// once. The main window finds it by its object name "CSSEditor", asks it to save and reads its
// model. A closed editor is freed.

#include <QWidget>
#include <memory>
#include <string>

#include "engine/SaveableWindow.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QPushButton;
class TCSS;
class TCSSRuleset;
namespace Ui { class CSSEditor; }

class TCSSEditor : public QWidget, public TSaveableWindow {
    Q_OBJECT
public:
    explicit TCSSEditor(QWidget* owner = nullptr);
    ~TCSSEditor() override;

    TCSS* CSS() const { return FCSS.get(); }
    const std::string& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }

    // Reads the file into a new model (read errors propagate and leave the editor as it was)
    // and chooses the first selector.
    void LoadFromFile(const std::string& fileName);
    // Saves to the file name, asking for one when there is none; false when the user cancelled
    // or the file could not be written (the error is shown).
    bool SaveButtonClick();
    // Saves under a name the user chooses; the old name stays when the user cancels.
    bool SaveAs();

    // The main window's File > Save, Save As and Save All.
    bool SaveWindow() override { return SaveButtonClick(); }
    bool SaveWindowAs() override { return SaveAs(); }
    bool WindowModified() const override { return FModified; }

    void NewSelectorClick();
    // Adds a selector the user built: a word, or words separated by single blanks (a contextual
    // selector); "Invalid selector" or "Selector already exists" otherwise.
    void AddSelector(const std::string& selector);
    void ViewSourceClick();
    void CopyClick();
    void BrowseClick();
    void ColorButtonClick(QComboBox* combo);

    // The combo of a property ("font-size"), and the units combo of a pair.
    QComboBox* Combo(const std::string& property) const;
    QComboBox* UnitsCombo(const std::string& property) const;
    QComboBox* BgPosCombo(bool y, bool units) const;
    QCheckBox* ShorthandBox(const std::string& shorthand) const;  // "font", "background" ...
    QListWidget* ListBox1() const;
    QPlainTextEdit* Memo2() const;
    QTabWidget* PageControl1() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ListBox1Click();
    void ShowRuleset(const TCSSRuleset& rs);
    void SingleChange(const std::string& property);
    void PairChange(const std::string& property);
    void BgPosChange();
    // Sets the property to the values (none: the declaration goes) in the chosen ruleset.
    void WriteProperty(const std::string& property, const std::vector<std::string>& values);
    TCSSRuleset* Current() const;
    void RefreshMemo();
    void FillSelectorList();
    void SetModified(bool modified);
    void UpdateCaption();
    bool WriteFile(const std::string& fileName);

    std::unique_ptr<Ui::CSSEditor> ui;
    std::unique_ptr<TCSS> FCSS;
    std::string FFileName;
    bool FModified = false;
    int FIndex = -1;       // the selector last chosen
    bool FFilling = false;  // set while the combos are filled from the model
};
