#pragma once
// The element dialogs: one modal dialog per element, and one entry per dialog that takes the
// selected text and gives back what to insert. When the selected text is a start tag of the
// dialog's element, the dialog opens with that tag's values and the result replaces it;
// otherwise the dialog starts empty and the result goes around the selection (EndText) or at the
// caret. Values are written and read back through TagBuild, so a quote or an ampersand survives
// any number of edits.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class HRBox;
class PBox;
class FontDlg;
class RowColDialog;
class MarqueeDlg;
class MultiColDlg;
class SpacerDlg;
class VideoDlg;
class AppletDlg;
class FormInputDlg;
class TextAreaDlg;
class Select;
class ScriptBox;
class IntelliTagDlg;
class InputQueryCombo;
class CSSElementDlg;
class InsertStyleSheetDlg;
}  // namespace Ui

// What an element dialog gives back: Text replaces the selection (or goes in at the caret); when
// EndText is not empty the pair Text, EndText wraps the selection instead.
struct TTagDialogResult {
    std::string Text;
    std::string EndText;
};

class THRBox : public QDialog {
    Q_OBJECT
public:
    explicit THRBox(QWidget* owner = nullptr);
    ~THRBox() override;
    std::unique_ptr<Ui::HRBox> ui;
};

class TPBox : public QDialog {
    Q_OBJECT
public:
    explicit TPBox(QWidget* owner = nullptr);
    ~TPBox() override;
    // The element the dialog stands for: its end tag is the container box's caption.
    void SetElement(const std::string& element);
    std::unique_ptr<Ui::PBox> ui;
};

class TFontDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFontDlg(QWidget* owner = nullptr);
    ~TFontDlg() override;
    // The chosen faces in list order; FACE takes the first three.
    std::vector<std::string> SelectedFaces() const;
    // Selects every face that the FACE value names.
    void SelectFaces(const std::string& faceValue);
    // The size field: false when it is empty.
    bool Size(int& size) const;
    void SetSize(int size);
    void ClearSize();
    // The size field's lowest value follows the absolute box: 1 with it, -7 without.
    void AbsoluteCheckClick();
    void ChooseButtonClick();
    void SetColorText(const std::string& text);
    std::unique_ptr<Ui::FontDlg> ui;
};

class TRowColDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRowColDialog(QWidget* owner = nullptr);
    ~TRowColDialog() override;
    void BGColorButtonClick();
    void SetColorText(const std::string& text);
    std::unique_ptr<Ui::RowColDialog> ui;
};

class TMarqueeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMarqueeDlg(QWidget* owner = nullptr);
    ~TMarqueeDlg() override;
    // The colour chosen with "Choose..." (empty: none).
    std::string BgColor;
    void ColorButtonClick();
    void SetColorText(const std::string& text);
    // The tag the fields make.
    std::string BuildTag() const;
    std::unique_ptr<Ui::MarqueeDlg> ui;
};

class TMultiColDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMultiColDlg(QWidget* owner = nullptr);
    ~TMultiColDlg() override;
    std::unique_ptr<Ui::MultiColDlg> ui;
};

class TSpacerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSpacerDlg(QWidget* owner = nullptr);
    ~TSpacerDlg() override;
    std::unique_ptr<Ui::SpacerDlg> ui;
};

class TVideoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVideoDlg(QWidget* owner = nullptr);
    ~TVideoDlg() override;
    void BrowseButtonClick();
    // "Infinite Loop" disables both loop edits.
    void InfiniteCheckBoxClick();
    std::unique_ptr<Ui::VideoDlg> ui;
};

class TAppletDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAppletDlg(QWidget* owner = nullptr);
    ~TAppletDlg() override;
    std::unique_ptr<Ui::AppletDlg> ui;
};

class TFormInputDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputDlg(QWidget* owner = nullptr);
    ~TFormInputDlg() override;
    std::unique_ptr<Ui::FormInputDlg> ui;
};

class TTextAreaDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTextAreaDlg(QWidget* owner = nullptr);
    ~TTextAreaDlg() override;
    std::unique_ptr<Ui::TextAreaDlg> ui;
};

class TSelect : public QDialog {
    Q_OBJECT
public:
    explicit TSelect(QWidget* owner = nullptr);
    ~TSelect() override;
    std::unique_ptr<Ui::Select> ui;
};

class TScriptBox : public QDialog {
    Q_OBJECT
public:
    explicit TScriptBox(QWidget* owner = nullptr);
    ~TScriptBox() override;
    std::unique_ptr<Ui::ScriptBox> ui;
};

class TIntelliTagDlg : public QDialog {
    Q_OBJECT
public:
    explicit TIntelliTagDlg(QWidget* owner = nullptr);
    ~TIntelliTagDlg() override;
    std::unique_ptr<Ui::IntelliTagDlg> ui;
};

class TInputQueryCombo : public QDialog {
    Q_OBJECT
public:
    explicit TInputQueryCombo(QWidget* owner = nullptr);
    ~TInputQueryCombo() override;
    std::unique_ptr<Ui::InputQueryCombo> ui;
};

class TCSSElementDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCSSElementDlg(QWidget* owner = nullptr);
    ~TCSSElementDlg() override;
    void SetSelectors(const std::vector<std::string>& selectors);
    // A chosen "element.class" entry sets the start tag to <element CLASS="class">.
    void ElementListBoxClick(int row);
    std::unique_ptr<Ui::CSSElementDlg> ui;
};

class TInsertStyleSheetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInsertStyleSheetDlg(QWidget* owner = nullptr);
    ~TInsertStyleSheetDlg() override;
    // The style sheet editor's lines; without them only a file can be chosen.
    void SetEditorLines(const std::vector<std::string>& lines);
    void BrowseButtonClick();
    // The lines to embed (read from the file when "From file" is chosen); false with a message
    // shown when the file cannot be read.
    bool StyleLines(std::vector<std::string>& lines) const;

private:
    std::vector<std::string> FEditorLines;
public:
    std::unique_ptr<Ui::InsertStyleSheetDlg> ui;
};

// HR: ALIGN, CLEAR, SIZE and WIDTH unquoted, NOSHADE bare; a text.
bool EditHRTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// P, DIV, SPAN or H1..H6 under the given caption: ALIGN, CLASS (offered from classes), CLEAR,
// NOWRAP bare; a pair when the container box is checked (hidden and off when a P or DIV tag is
// edited).
bool EditParagraphTag(QWidget* owner, const std::string& element, const std::string& caption,
                      const std::vector<std::string>& classes, const std::string& tag, TTagDialogResult& out);
// FONT or BASEFONT: SIZE, COLOR, FACE; a pair unless editing.
bool EditFontTag(QWidget* owner, const std::string& element, const std::string& tag, TTagDialogResult& out);
// A table cell's TD tag: WIDTH, HEIGHT, COLSPAN, BGCOLOR; a text.
bool EditCellTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// MARQUEE as the dialog builds it; a pair with "</MARQUEE>" unless editing.
bool EditMarqueeTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// SPACER: TYPE, SIZE, ALIGN, WIDTH, HEIGHT; a text.
bool EditSpacerTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// MULTICOL: COLS, GUTTER, WIDTH; a pair with "</MULTICOL>" unless editing.
bool EditMultiColTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// IMG with DYNSRC: DYNSRC, START, CONTROLS bare, then LOOP="infinite" or LOOP and LOOPDELAY; a text.
bool EditVideoTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// APPLET with its PARAM lines and end tag; a text.
bool EditAppletTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// INPUT: TYPE, NAME, SIZE, VALUE, MAXLENGTH, CHECKED bare; a text.
bool EditInputTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// TEXTAREA with ROWS and COLS and a line break; a pair closed by a line break and "</TEXTAREA>".
bool EditTextAreaTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);
// A SELECT block with one OPTION line per non-empty option; a text.
bool EditSelectBlock(QWidget* owner, TTagDialogResult& out);
// SCRIPT with LANGUAGE: an edited SCRIPT tag is replaced by the start tag alone; otherwise the
// whole block (with the hiding comment for JavaScript). An empty language gives nothing.
bool EditScriptTag(QWidget* owner, const std::string& tag, TTagDialogResult& out);

// The intelligent tag insert's choices.
struct TIntelliTagOptions {
    enum TMatch { StartingWith, Containing, EndingWith } Match = StartingWith;
    enum TWhere { StartOfLine, EndOfLine, Both } Where = StartOfLine;
    std::string SearchFor, FirstTag, SecondTag;
    bool CaseSensitive = false, RequireConfirmation = false;
};
bool AskIntelliTag(QWidget* owner, TIntelliTagOptions& options);

// "Select Tag" style choice: the dialog with the caption, prompt and list; true and the combo's
// text on OK.
bool InputQueryCombo(const std::string& caption, const std::string& prompt, const std::vector<std::string>& items,
                     std::string& value);

// "Element From Style Sheet": the chosen selector's start tag and the element's end tag.
bool ChooseStyleSheetElement(QWidget* owner, const std::vector<std::string>& selectors, TTagDialogResult& out);

// "Insert Style Sheet": the style lines (from the editor's lines or a file) and whether they go
// into the document head.
bool AskInsertStyleSheet(QWidget* owner, const std::vector<std::string>& editorLines,
                         std::vector<std::string>& lines, bool& inHead);
