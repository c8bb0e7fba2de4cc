#pragma once
// Multi-file search and replace: TMFSRDlg ("Multi-File Search and Replace") collects a folder,
// the files chosen in it through a mask, the text to find, its replacement (which may be empty)
// and Match case; TMFSRResultsDlg ("Search and Replace Results") lists one line per file,
// count + " replacements: " + path, and opens the file of a chosen line. The caller does the
// replacing.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class MFSRDlg;
class MFSRResultsDlg;
}  // namespace Ui

struct TMFSRChoice {
    std::vector<std::string> Files;  // full paths, in list order
    std::string Find, Replace;
    bool MatchCase = false;
};

// The path of a file of the folder: a '/' between them unless the folder ends in one.
std::string MFSRFilePath(const std::string& dir, const std::string& name);
// A result line: count + " replacements: " + path (also for a count of 0).
std::string MFSRResultLine(int count, const std::string& path);
// The path of a result line: the text after "replacements: "; false when the line has none.
bool MFSRLinePath(const std::string& line, std::string& path);

class TMFSRDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMFSRDlg(QWidget* owner = nullptr);
    ~TMFSRDlg() override;

    // The folder the list shows (DirLabel follows it).
    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(const std::string& dir);
    // The list's mask: patterns separated by ';', letter case ignored; "*.*" is every file.
    void SetMask(const std::string& mask);
    void BrowseButtonClick();
    void SelectAllButtonClick();
    // "No files selected." or "Nothing to find." keep the dialog open.
    void OKBtnClick();
    TMFSRChoice Choice() const;

    std::unique_ptr<Ui::MFSRDlg> ui;

private:
    void FillFiles();
    std::string FDirectory;
    std::string FMask;
};

class TMFSRResultsDlg : public QDialog {
    Q_OBJECT
public:
    TMFSRResultsDlg(const std::vector<std::string>& lines, std::function<void(const std::string&)> openFile,
                    QWidget* owner = nullptr);
    ~TMFSRResultsDlg() override;
    // Hands the selected line's path to the open function; nothing for a line without one.
    void Button2Click();

    std::unique_ptr<Ui::MFSRResultsDlg> ui;

private:
    std::function<void(const std::string&)> FOpenFile;
};

// Shows the search dialog; true with the choice on OK.
bool AskMultiFileReplace(QWidget* owner, TMFSRChoice& choice);
// Shows the results modally.
void ShowMultiFileResults(QWidget* owner, const std::vector<std::string>& lines,
                          const std::function<void(const std::string&)>& openFile);
