#pragma once
// The external tools the main window's Tools menu runs, kept in the settings section "Tools":
// "Count", then "Title" n, "Program" n, "WorkDir" n and "Param" n for n from 0. Param is "" (no
// parameter), "%f" (the current file's name) or "%u" (its URL). A tool without a program is not
// read. TToolsDlg ("Tool Options") edits the list and writes it back when it closes;
// TToolPropDlg ("Tool Properties") edits one tool.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class ToolsDlg;
class ToolPropDlg;
}  // namespace Ui

struct TToolItem {
    std::string Title, Program, WorkDir, Param;
};

// The tools of the section, those without a program left out.
std::vector<TToolItem> ReadToolItems();
// Writes "Count" and the values of each tool under its index; values of higher indexes stay
// in the store, unread.
void WriteToolItems(const std::vector<TToolItem>& tools);

class TToolPropDlg : public QDialog {
    Q_OBJECT
public:
    explicit TToolPropDlg(QWidget* owner = nullptr);
    ~TToolPropDlg() override;
    void SetItem(const TToolItem& item);
    TToolItem Item() const;
    // A file dialog for the program; the chosen file goes to ProgramEdit.
    void BrowseButtonClick();

    std::unique_ptr<Ui::ToolPropDlg> ui;
};

class TToolsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TToolsDlg(QWidget* owner = nullptr);
    ~TToolsDlg() override;

    void AddButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    const std::vector<TToolItem>& Tools() const { return FTools; }
    // Closing in any way writes the list.
    void done(int result) override;

    std::unique_ptr<Ui::ToolsDlg> ui;

private:
    std::vector<TToolItem> FTools;  // one per list item, in list order
};

// Shows the tools dialog modally; its modal result.
int ShowToolsDlg(QWidget* owner);
