#pragma once
// TKitDrawGrid: an owner-drawn grid of ColCount x RowCount cells (the first FixedCols columns
// and FixedRows rows fixed) whose cells are edited in place. The owner decides per cell
// whether the editor shows, its alignment and its style: a plain edit, an ellipsis button or a
// drop-down pick list (at most 8 rows high, with incremental search that starts afresh after
// 4 seconds without a key). Escape cancels a changed edit; Ctrl+Enter clicks the ellipsis.
// Fixed cells can act as push buttons, and the column widths can be saved through a
// TFormPlacement.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Placemnt.h"
#include "platform/Align.h"
#include "platform/Classes.h"

class QPainter;
class TKitDrawGrid;

enum TEditStyle { esSimple, esEllipsis, esPickList };
enum TGridDrawStateBit : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
enum TGridOption : unsigned {
    goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8, goDrawFocusSelected = 16,
    goColSizing = 32, goEditing = 64, goAlwaysShowEditor = 128
};
using TGridOptions = unsigned;

namespace KitGrids {
constexpr int MaxPickRows = 8;
constexpr int64_t SearchResetMs = 4000;
constexpr int MaxSearchLength = 32;
// The drop-down list's height: up to 8 rows, plus 4 for the frame.
int PickListHeight(int itemCount, int itemHeight);
}  // namespace KitGrids

// The drop-down list of a pick-list cell; it keeps a search text for incremental search.
class TPopupListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TPopupListbox(QWidget* parent = nullptr);
    // Monotonic milliseconds; tests replace it.
    std::function<int64_t()> Clock;
    const std::string& SearchText() const { return FSearchText; }
    // A typed character: extends the search (or starts a new one after 4 s) and selects the
    // first item that starts with it; Backspace and Escape clear it.
    void SearchKey(int key, char ch);
    int ItemHeight() const { return FItemHeight; }
    std::function<void(bool accept)> OnCloseUp;

protected:
    void keyPressEvent(QKeyEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::string FSearchText;
    int64_t FLastKey = 0;
    int FItemHeight = 11;
};

class TKitInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKitInplaceEdit(TKitDrawGrid* grid);
    ~TKitInplaceEdit() override;

    TEditStyle EditStyle() const { return FEditStyle; }
    TAlignment Alignment() const { return FAlignment; }
    int ButtonWidth() const { return FButtonWidth; }
    QRect ButtonRect() const;
    TPopupListbox* PickList() const { return FPickList; }
    TPopupListbox* ActiveList() const { return FEditStyle == esPickList ? FPickList : nullptr; }
    bool ListVisible() const { return FListVisible; }
    bool Pressed() const { return FPressed; }

    // Asks the grid for the cell's alignment and style and takes the cell's text.
    void UpdateContents();
    void DropDown();
    void CloseUp(bool accept);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void SetEditStyle(TEditStyle s);
    void StopTracking();
    TKitDrawGrid* FGrid;
    TEditStyle FEditStyle = esSimple;
    TAlignment FAlignment = taLeftJustify;
    int FButtonWidth;
    TPopupListbox* FPickList = nullptr;
    bool FListVisible = false, FTracking = false, FPressed = false;
};

class TKitDrawGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(bool FixedButtons READ FixedButtons WRITE SetFixedButtons)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
public:
    explicit TKitDrawGrid(QWidget* parent = nullptr);
    ~TKitDrawGrid() override;

    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int v);
    int RowCount() const { return static_cast<int>(FRowHeights.size()); }
    void SetRowCount(int v);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int v);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int v);
    int ColWidth(int c) const { return FColWidths.at(static_cast<size_t>(c)); }
    void SetColWidth(int c, int w);
    int RowHeight(int r) const { return FRowHeights.at(static_cast<size_t>(r)); }
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int v);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int v);
    // The width of the lines between cells (default 1).
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int v);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions v);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool v);
    bool FixedButtons() const { return FFixedButtons; }
    void SetFixedButtons(bool v);
    TFormPlacement* IniStorage() const { return FIniLink->Storage(); }
    void SetIniStorage(TFormPlacement* p) { FIniLink->SetStorage(p); }

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCell(int col, int row);
    QRect CellRect(int col, int row) const;
    // The cell at a point; false outside the cells.
    bool MouseToCell(const QPoint& p, int& col, int& row) const;
    bool EditorMode() const;
    void ShowEditor();
    // Writes the editor's text back (unless cancelled) and hides it.
    void HideEditor();
    TKitInplaceEdit* InplaceEditor() const { return FEditor; }
    bool CanEditModify() const { return true; }
    // The pressed fixed cell, -1 when none.
    int PressedCol() const { return FPressCol; }
    int PressedRow() const { return FPressRow; }
    bool FixedPressed() const { return FPressed; }

    std::function<void(TObject* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;
    // Asked before a cell becomes the current one (by mouse, key or SetCell); may refuse.
    std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    // Mouse events after the grid's own handling, in grid coordinates.
    std::function<void(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
    std::function<void(TObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseMove;
    std::function<void(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
    // The grid's painter while OnDrawCell runs (clipped to the cell); null otherwise.
    QPainter* Canvas() const { return FCanvas; }
    std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)> OnGetEditText;
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)> OnSetEditText;
    std::function<void(TObject* Sender, char& Key, bool& Accept)> OnAcceptEditKey;
    TNotifyEvent OnCancelEdit;
    std::function<void(TObject* Sender, int ACol, int ARow, bool& Enabled)> OnCheckButton;
    std::function<void(TObject* Sender, int ACol, int ARow)> OnFixedCellClick;
    TNotifyEvent OnChangeFocus;
    TNotifyEvent OnColumnSized;
    TNotifyEvent OnRowSized;
    std::function<void(TObject* Sender, int& MaxLength)> OnGetEditLimit;
    TNotifyEvent OnEditChange;
    std::function<void(TObject* Sender, int ACol, int ARow, bool& AllowEdit)> OnShowEditor;
    std::function<void(TObject* Sender, int ACol, int ARow, TAlignment& Alignment)> OnGetEditAlign;
    std::function<void(TObject* Sender, int ACol, int ARow, TEditStyle& Style)> OnGetEditStyle;
    std::function<void(TObject* Sender, int ACol, int ARow, TStringList& PickList)> OnGetPicklist;
    TNotifyEvent OnEditButtonClick;

    // The grid's answers to its editor (each fires the event of the same meaning).
    virtual bool CanEditAcceptKey(char key);
    virtual int GetEditLimit();
    virtual void EditChanged();
    virtual TAlignment GetEditAlign(int col, int row);
    virtual TEditStyle GetEditStyle(int col, int row);
    virtual void GetPicklist(int col, int row, TStringList& list);
    virtual void EditButtonClick();
    virtual std::string GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const std::string& value);
    // Escape in the editor after a change: the text is not written back.
    void CancelEdit();

protected:
    virtual bool SelectCell(int col, int row);
    virtual bool CanEditShow();
    virtual bool CheckButton(int col, int row);
    virtual void FixedCellClick(int col, int row);

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void GridMouseDown(QMouseEvent* e);
    void GridMouseMove(QMouseEvent* e);
    void GridMouseUp(QMouseEvent* e);
    void SaveLayout();
    void LoadLayout();
    std::string LayoutSection() const;

    std::vector<int> FColWidths, FRowHeights;
    int FFixedCols = 1, FFixedRows = 1, FDefaultColWidth = 64, FDefaultRowHeight = 18, FGridLineWidth = 1;
    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected | goColSizing;
    bool FDefaultDrawing = true, FFixedButtons = false;
    int FCol = 1, FRow = 1;
    TKitInplaceEdit* FEditor = nullptr;
    bool FCancelling = false;
    int FPressCol = -1, FPressRow = -1;
    bool FPressed = false;
    int FSizingCol = -1, FSizingStart = 0;
    std::unique_ptr<TIniLink> FIniLink;
    QPainter* FCanvas = nullptr;
};
