#pragma once
// "View Source": a plain window that shows generated text in a read-only memo. Its user fills
// the lines and shows it modally; "Close" ends it.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class TStringList;
namespace Ui { class VSrcForm; }

class TVSrcForm : public QDialog {
    Q_OBJECT
public:
    explicit TVSrcForm(QWidget* owner = nullptr);
    ~TVSrcForm() override;

    // Replaces the memo's text: one line per entry (Windows-1252 text).
    void SetLines(const TStringList& lines);
    void SetLines(const std::vector<std::string>& lines);
    // The memo's lines as Windows-1252 text.
    std::vector<std::string> Lines() const;

    QPlainTextEdit* Memo1() const;
    QPushButton* Button1() const;

    void Button1Click();

private:
    std::unique_ptr<Ui::VSrcForm> ui;
};
