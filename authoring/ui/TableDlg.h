#pragma once
// The table designer: the table's source in an HTML editor under a live preview that marks the
// caret, with buttons that wrap the selection in tags, set table and cell properties and move
// between cells. The caller takes the editor's text on OK; the designer never touches a
// document. Also its companion dialogs: the table size, the table properties, a source preview
// and a page preview (the form designer shows its output in the last two).

#include <QDialog>
#include <memory>
#include <string>

#include "authoring/TableText.h"
#include "viewer/PageView.h"

namespace Ui {
class TableDlg;
class TableSize;
class TableProps;
class TablePreview;
class PageViewerDlg;
}  // namespace Ui

class QMenu;
class TMultiImage;
class TVeHtmlEditor;

// The designer's preview: a page viewer whose pictures come from local files.
class THTMLTable : public TPageViewer {
    Q_OBJECT
public:
    explicit THTMLTable(QWidget* parent = nullptr);
    ~THTMLTable() override;

private:
    // Pictures are read through a hidden picture control; a picture it cannot read shows none.
    void BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color);
    std::unique_ptr<TMultiImage> FImage;
};

class TTableSize : public QDialog {
    Q_OBJECT
public:
    explicit TTableSize(QWidget* owner = nullptr);
    ~TTableSize() override;
    std::unique_ptr<Ui::TableSize> ui;
};

class TTableProps : public QDialog {
    Q_OBJECT
public:
    explicit TTableProps(QWidget* owner = nullptr);
    ~TTableProps() override;
    std::unique_ptr<Ui::TableProps> ui;
};

class TTablePreview : public QDialog {
    Q_OBJECT
public:
    explicit TTablePreview(QWidget* owner = nullptr);
    ~TTablePreview() override;
    std::unique_ptr<Ui::TablePreview> ui;
};

class TPageViewerDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPageViewerDlg(QWidget* owner = nullptr);
    ~TPageViewerDlg() override;
    std::unique_ptr<Ui::PageViewerDlg> ui;
};

class TTableDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTableDlg(QWidget* owner = nullptr);
    ~TTableDlg() override;

    TVeHtmlEditor* Editor() const;
    THTMLTable* Preview() const;
    // The editor's text, lines joined by LF; setting it puts the caret at the first cell.
    std::string TableText() const;
    void SetTableText(const std::string& text);

    // Asks for the size of a new table and starts it; false when cancelled.
    bool FormShow();
    // Rows x cols cells at the caret (or as the whole text when clear), with the caret then in
    // the first cell.
    void NewTableText(int rows, int cols, bool clear, bool firstRowHeadings, bool firstColHeadings);
    // Reloads the preview with the caret marker.
    void DrawTable();
    // Inserts a tag (lower-cased when the settings ask for it) at the caret.
    void InsertTag(const std::string& tag);
    // Wraps the selection in open and close, or puts both at the caret with the caret between.
    void WrapSelection(const std::string& open, const std::string& close);

    void TableButtonClick();
    void DocPropButtonClick();
    void CellPropButtonClick();
    void RowPropButtonClick();
    void FontButtonClick();
    void LinkButtonClick();
    void ImageButtonClick();
    void HeadingClick(int level);
    void NextCellClick();
    void PrevCellClick();
    void CellUpClick();
    void CellDownClick();

    std::unique_ptr<Ui::TableDlg> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    // The editor's caret as an offset in TableText().
    size_t CaretOffset() const;
    // Puts the caret at an offset of TableText() (nothing for npos); true when it moved.
    bool MoveCaretTo(size_t offset);
    // Replaces the editor's text by text in one undo step (only the changed middle is
    // rewritten) and puts the caret at caret.
    void ReplaceText(const std::string& text, size_t caret);
    // The cell dialog on the cell (or row) the caret is in.
    void EditCellOrRow(bool row);
    // Runs a navigation on the text; true when the caret moved.
    bool Navigate(size_t (*move)(const std::string&, size_t));

    std::string FIndent;
    QMenu* FHeadingsPopup = nullptr;
};

// The designer on a table's text ("" for a new table: the size is asked first); the whole text
// on OK.
bool DesignTable(QWidget* owner, const std::string& tableText, std::string& result);
