#pragma once
// "Import Table": the CSV or TSV file to turn into an HTML table, its type, whether the first
// row is a header, and the five opening tags (table, odd rows, even rows, header cells, data
// cells). Each tag's button drops a menu of the attributes its element takes; a choice is
// written into the tag. The conversion itself belongs to the caller (authoring/Csv.h, tsv.h).

#include <QDialog>
#include <memory>
#include <string>

namespace Ui { class TableImportDlg; }
class QLineEdit;
class QMenu;
class TKitSpeedButton;

struct TTableImportChoice {
    std::string FileName;
    bool Csv = true;
    bool Header = true;
    // HeaderTag is empty when the first row is no header.
    std::string TableTag, OddRowTag, EvenRowTag, HeaderTag, DataTag;
};

class TTableImportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTableImportDlg(QWidget* owner = nullptr);
    ~TTableImportDlg() override;

    // The open dialog; the chosen file goes to Edit1 and its first line decides the type.
    void Button1Click();
    // Checks the type radio for the file's first line (a tab: TSV, else a comma: CSV); nothing
    // changes when neither is there or the file cannot be read.
    void GuessFileType(const std::string& fileName);
    // OK: a file name and a type are required (error boxes; the dialog stays open).
    void OKBtnClick();
    // Sets the attribute in the edit's tag: an empty quoted value, or the value in quotes.
    static void SetTagAttribute(QLineEdit* edit, const std::string& attr, const std::string& value, bool hasValue);
    // The attribute menu of the edit's tag, as its button drops it.
    QMenu* AttributeMenu(QLineEdit* edit);
    TTableImportChoice Choice() const;

    std::unique_ptr<Ui::TableImportDlg> ui;

private:
    QMenu* FMenu = nullptr;
};

// Shows the dialog; true with the choice on OK.
bool AskTableImport(QWidget* owner, TTableImportChoice& choice);
