#pragma once
// "HTML Page Builder": six pages of questions (Intro, Title, Image, Text, Links, Save); Finish
// writes the home page (HomePageGen) to the chosen file and opens it as a document.

#include <QDialog>
#include <memory>
#include <string>

#include "authoring/HomePageGen.h"

namespace Ui { class PageWizDlg; }

class TPageWizDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPageWizDlg(QWidget* owner = nullptr);
    ~TPageWizDlg() override;

    void NextButtonClick();
    void PrevButtonClick();
    void ImageBrowseClick();
    void SaveBrowseClick();
    // Checks the answers, asks before replacing an existing file, writes the page (replacing
    // the file whole or not at all), tells where it went and opens it; the dialog then closes.
    void FinishButtonClick();

    THomePage Answers() const;

    std::unique_ptr<Ui::PageWizDlg> ui;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateButtons();

    std::string FConfirmed;  // a name whose replacement the save dialog already agreed to
};

// Shows the wizard modally; its modal result.
int ShowPageWizard(QWidget* owner);
