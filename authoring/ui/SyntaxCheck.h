#pragma once
// "Check HTML Syntax": the validator's report, one message a line. A double click on a line
// "line:column: message" puts the checked document's caret there (column + 1, as the
// validator counts columns from 0). The window frees itself when closed.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class TVeHtmlEditor;
namespace Ui { class SyntaxCheckWin; }

class TSyntaxCheckWin : public QWidget {
    Q_OBJECT
public:
    explicit TSyntaxCheckWin(QWidget* owner = nullptr);
    ~TSyntaxCheckWin() override;

    // The editor of the checked document (watched: a closed document is not jumped to).
    void SetEditor(TVeHtmlEditor* editor);
    TVeHtmlEditor* Editor() const;
    void SetLines(const std::vector<std::string>& lines);
    // Jumps to the position a report line names; nothing for any other line.
    void ListBox1DblClick(int row);

    std::unique_ptr<Ui::SyntaxCheckWin> ui;

private:
    QPointer<TVeHtmlEditor> FEditor;
};

// A new window (object name "SyntaxCheckWin") on the checked editor, holding the report lines.
TSyntaxCheckWin* CreateSyntaxCheckWindow(QWidget* owner, TVeHtmlEditor* editor, const std::vector<std::string>& lines);
