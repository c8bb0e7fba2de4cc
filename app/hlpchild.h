#pragma once
// The help window: the program's help pages (HTML in the help folder beside the program) in a
// frame viewer, with back and forward, the contents, the index and the search pages, and,
// when the settings ask for them, the buttons that regenerate the index and the colour table
// and open a page for editing. The index and the colour table are written into the help folder;
// when the installed one cannot be written, the pages are copied once to a folder of the user's
// own and shown from there. Search results are temporary pages, deleted with the window.

#include <QWidget>
#include <string>
#include <vector>

#include "platform/Classes.h"

class QPushButton;
class TFrameViewer;
class TSetupManager;

class THelpChild : public QWidget {
    Q_OBJECT
public:
    // programDir ends in '/'; setup may be null (the editing buttons stay hidden).
    THelpChild(const std::string& programDir, TSetupManager* setup, QWidget* parent = nullptr);
    ~THelpChild() override;

    TFrameViewer* Viewer;
    std::string HelpDir;           // ends in '/'
    TStringList TempFiles;         // search result pages

    QPushButton* Button(const char* name) const;

    void ShowContents();
    void ContentsButtonClick() { ShowContents(); }
    void IndexButtonClick();
    void SearchButtonClick();
    void BackButtonClick();
    void FwdButtonClick();
    void ReloadButtonClick();
    void EditButtonClick();
    void IndexGenButtonClick();
    void ColorGenButtonClick();
    void ViewerHotSpotTargetClick(const std::string& Target, const std::string& URL, bool& Handled);
    // Shows the page listing the help pages that hold Text.
    void SearchFor(const std::string& text);
    void ViewerFormSubmit(const std::string& Action, const std::string& Target, const std::string& EncType,
                          const std::string& Method, const TStringList& Results);

    // The help folder to show: the installed one when it can be written, else the user's copy
    // (made from the installed one when missing). Ends in '/'.
    static std::string WritableHelpDir(const std::string& installed);

private:
    void UpdateButtons();
    void Load(const std::string& file);
};

// The text between <TITLE> and </TITLE> of a page; Title is left alone when the file cannot be read.
void GetHtmlTitle(const std::string& FileName, std::string& Title);
// The lines of the generated pages.
void BuildHelpIndex(const std::string& helpDir, TStringList& lines);
void BuildColorTable(TStringList& lines);
void BuildSearchPage(const std::string& helpDir, const std::string& text, TStringList& lines);
