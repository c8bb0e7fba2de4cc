#pragma once
// The element picker: lists the elements of the element table, builds an opening tag in an
// edit field (attributes added from the attribute menu) and gives the opening tag and, for
// elements that have one, the closing tag. The caller inserts StartTag and EndTag around the
// selection when EndTag is not empty, else StartTag alone, after the dialog ends with OK.

#include <QDialog>
#include <memory>
#include <string>

class QMenu;
namespace Ui {
class TElementPicker;
}

class TElementPicker : public QDialog {
    Q_OBJECT
public:
    explicit TElementPicker(QWidget* parent = nullptr);
    ~TElementPicker() override;

    std::string StartTag;  // the opening tag built (the edit field's text once closed)
    std::string EndTag;    // "</name>"; empty for an element without a closing tag

    // Handlers.
    void ElementListClick();       // an element was selected
    void AttributesButtonClick();  // builds the attribute menu and drops it down
    void AttrClick(const std::string& Attr);
    void ValueClick(const std::string& Attr, const std::string& Value);

    QMenu* AttributeMenu() const { return FMenu; }
    std::string TagText() const;
    void SetTagText(const std::string& text);
    void SelectElement(int Index);

    void done(int r) override;

private:
    std::string SelectedName() const;
    void BuildMenu();
    std::unique_ptr<Ui::TElementPicker> ui;
    QMenu* FMenu;
};
