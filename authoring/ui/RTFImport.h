#pragma once
// "Import RTF Files": the files to convert and three switches for the converter. The conversion
// itself belongs to the caller.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui { class RTFImportDlg; }

struct TRTFImportChoice {
    std::vector<std::string> Files;
    bool NoFontFace = false, NoFontColor = false, NoFontSize = false;
};

class TRTFImportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRTFImportDlg(QWidget* owner = nullptr);
    ~TRTFImportDlg() override;

    // The open dialog: the chosen files go to Edit1, each followed by one blank.
    void BrowseButtonClick();
    // The files browsed for; names typed into Edit1 instead are taken apart at blanks.
    std::vector<std::string> Files() const;
    TRTFImportChoice Choice() const;

    std::unique_ptr<Ui::RTFImportDlg> ui;

private:
    std::vector<std::string> FFiles;  // the browsed files while Edit1 shows them unchanged
    std::string FShown;               // Edit1's text as the browse left it
};

// Shows the dialog; true with the choice on OK when at least one file is named.
bool AskRTFImport(QWidget* owner, TRTFImportChoice& choice);
