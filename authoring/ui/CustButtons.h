#pragma once
// The custom tag buttons: a vertical bar of buttons the user defines, each with a caption, an
// opening text and an optional closing text, kept in "CUSTOM.HTB" (authoring/CustomHtb.h). A
// click wraps the active document's selection in the two texts, or inserts the opening text
// when there is no closing text. The editor dialog changes one button; the management dialog
// adds, edits and removes buttons, and the file is saved when it closes.
//
// A file that could not be read in full (damaged, or holding more buttons than a load takes) is
// reported when it is loaded and is not replaced until the user agrees: saving would lose the
// part that was not read.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/CustomHtb.h"
#include "widgets/CustomPanel.h"
#include "widgets/KitCtrls.h"

namespace Ui {
class CustomButtonEditor;
class CustomButtonRemoveDlg;
}  // namespace Ui

class TCustomButtonBar;

class TCustButton : public TKitSpeedButton {
    Q_OBJECT
public:
    explicit TCustButton(TCustomButtonBar* bar);

    // The two texts as stored (line breaks as CR LF); empty when not set.
    const std::string& GetStartTag() const { return FStartTag; }
    const std::string& GetEndTag() const { return FEndTag; }
    void SetTexts(const std::string& startTag, const std::string& endTag);
    TCustomButtonRecord Record() const;
    // Runs the editor dialog on the button; true on OK.
    bool Edit();
    // The bar's click action (see TCustomButtonBar::OnButtonClick).
    void Click() override;

private:
    TCustomButtonBar* FBar;
    std::string FStartTag, FEndTag;
};

class TCustomButtonBar : public TCustomPanel {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 100;
    static constexpr int kButtonHeight = 21;
    static constexpr int kStackStep = 23;

    explicit TCustomButtonBar(QWidget* parent = nullptr);

    // The file read and written; the configuration folder's "CUSTOM.HTB" unless set.
    std::string FileName;
    // Runs for a button's click; when empty, the texts go to the active document through the
    // main window's services.
    std::function<void(TCustButton*)> OnButtonClick;

    // A new button named "CustomButton" + its number, with the caption or, for an empty one,
    // "Button " + its number; numbers count every button made in this run.
    TCustButton* AddButton(const std::string& caption);
    // Adds the buttons of the file (at most 50); a missing file adds none. A file not read in
    // full is reported.
    void LoadButtons();
    // Replaces the file with the bar's buttons; a failure is reported and gives false.
    bool SaveButtons();
    // SaveButtons, except that a file not read in full is replaced only when the user agrees,
    // and only when the buttons changed since it was read. True when the file was written.
    bool SaveButtonsConfirmed();
    // Each button's top: 23 times its place on the bar.
    void Restack();
    // The bar's buttons in order.
    std::vector<TCustButton*> Buttons() const;
    int Counter() const { return FCounter; }
    // What the last load could not read ("" when it read the whole file).
    const std::string& LoadProblem() const { return FLoadProblem; }

    void ButtonClick(TCustButton* button);

private:
    TCustButton* MakeButton(const std::string& caption);
    std::string Path() const;
    std::vector<TCustomButtonRecord> Records() const;

    int FCounter = 0;  // buttons made so far; never decreases
    std::string FLoadProblem;
    std::vector<TCustomButtonRecord> FLoaded;  // what the last load read
};

// "Edit Custom Button: " + caption: the caption and the two texts of one button.
class TCustomButtonEditor : public QDialog {
    Q_OBJECT
public:
    explicit TCustomButtonEditor(TCustButton* button, QWidget* owner = nullptr);
    ~TCustomButtonEditor() override;
    // Puts the fields into the button.
    void Apply();

    std::unique_ptr<Ui::CustomButtonEditor> ui;

private:
    TCustButton* FButton;
};

// "Custom Buttons": the list of the bar's buttons with New, Edit and Remove.
class TCustomButtonRemoveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCustomButtonRemoveDlg(TCustomButtonBar* bar, QWidget* owner = nullptr);
    ~TCustomButtonRemoveDlg() override;

    void FillList();
    void RemoveButtonClick();
    void NewButtonClick();
    void EditButtonClick();
    // The button of a list item.
    TCustButton* ItemButton(int index) const;

    std::unique_ptr<Ui::CustomButtonRemoveDlg> ui;

private:
    TCustomButtonBar* FBar;
    std::vector<TCustButton*> FItems;  // the button of each list item
};

// The bar with the file's buttons, 100 pixels wide; the caller places it.
TCustomButtonBar* CreateCustomButtonBar(QWidget* owner);
// The management dialog on the bar found among owner's children; saves the file when it closes.
// mrCancel when there is no bar.
int ShowCustomButtonDialog(QWidget* owner);
