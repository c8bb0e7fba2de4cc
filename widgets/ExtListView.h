#pragma once
// The report list with sortable columns: a header click sorts by that column (toggling the
// direction on a second click), a "smart" comparison orders dates, numbers and "nnKB" sizes by
// value, the sorted column's header shows an arrow when there is room, and items added between
// BeginItemUpdate and EndItemUpdate are sorted once, at the end.

#include <QHeaderView>
#include <QTreeWidget>
#include <memory>
#include <functional>
#include <string>
#include <vector>

enum TAutoColumnSort { acsNoSort, acsSort, acsSortToggle };
enum TAutoSortStyle { assSmart, assDefault };
enum TLVStyle { lvStandard, lvOwnerDrawFixed };
// State bits of an owner-drawn item.
enum TLVDrawStateBit : unsigned { lvodSelected = 1, lvodFocus = 0x10 };
using TOwnerDrawState = unsigned;

// The smart comparison of two cell texts: <0, 0 or >0. It is a strict weak ordering: a text
// is first ranked by its kind (date or time < number < "nnKB" size < other text), then
// compared within the kind (by value, or by locale collation for text).
int SmartCompareText(const std::string& a, const std::string& b);
// The plain comparison: locale collation, letter case counts.
int DefaultCompareText(const std::string& a, const std::string& b);

class TExtListView;
class TBitmap;

// Where and what the list keeps between sessions (a registry key of the settings store).
struct TExtLVSaveSettings {
    bool AutoSave = false;        // restore when loaded, store when the list goes
    std::string RegistryKey;
    bool SaveColumnSizes = true;  // "Columns" / "Sizes": the widths joined by ","
    bool SaveCurrentSort = true;  // "Sort" / "Ascending" and "SortCol"
};

// The header: paints captions with an ellipsis when cut and, for the sorted column, an arrow
// placed after the text only where the text and the arrow both fit.
class TExtListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TExtListHeader(TExtListView* owner);
    // Whether the arrow of a section of this width with this caption is shown.
    bool ArrowFits(int logicalIndex) const;
    int ArrowSize() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TExtListView* FOwner;
    int FPressed = -1;   // the section held down by the mouse
};

class TExtListView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoResort READ AutoResort WRITE SetAutoResort)
    Q_PROPERTY(bool AutoSortAscending READ AutoSortAscending WRITE SetAutoSortAscending)
    Q_PROPERTY(bool ShowSortArrows READ ShowSortArrows WRITE SetShowSortArrows)
    Q_PROPERTY(bool ReverseSortArrows READ ReverseSortArrows WRITE SetReverseSortArrows)
    Q_PROPERTY(QString Version READ Version)
public:
    explicit TExtListView(QWidget* parent = nullptr);

    TAutoColumnSort AutoColumnSort() const { return FAutoColumnSort; }
    void SetAutoColumnSort(TAutoColumnSort v);
    TAutoSortStyle AutoSortStyle() const { return FAutoSortStyle; }
    void SetAutoSortStyle(TAutoSortStyle v);
    bool AutoResort() const { return FAutoResort; }
    void SetAutoResort(bool v) { FAutoResort = v; }
    bool AutoSortAscending() const { return FAutoSortAscending; }
    void SetAutoSortAscending(bool v);
    bool ShowSortArrows() const { return FShowSortArrows; }
    void SetShowSortArrows(bool v);
    bool ReverseSortArrows() const { return FReverseSortArrows; }
    void SetReverseSortArrows(bool v);
    QString Version() const { return QStringLiteral("TExtListView v3.51"); }

    int CurrentSortColumn() const { return FSortColumn; }   // -1: none
    bool CurrentSortAscending() const { return FAscending; }
    void SetCurrentSortAscending(bool v);
    TExtListHeader* Header() const { return FHeader; }

    // Adds a row of cell texts (caption first); re-sorts per AutoResort.
    QTreeWidgetItem* AddItem(const std::vector<std::string>& cells);
    // A cell's text; SubItem -1 is the caption; a missing cell is empty.
    static std::string GetSubItemText(const QTreeWidgetItem* item, int subItem);

    // Sorts by a column in a direction, raising OnSortBegin and OnSortFinished around it.
    virtual void SortItems(int columnIndex, bool ascending);
    // Sorts again by the current column, or marks a sort pending while an item update is open.
    void Resort();
    void BeginItemUpdate();
    void EndItemUpdate();
    // Every column fits its contents (and its caption with useHeaders).
    void AutoSizeColumns(bool useHeaders);
    // Sorts by a column; with acsSortToggle a second call on the same column flips the order.
    void ColumnSort(int column, bool ascending);
    // What a click on a column's header does.
    void HeaderClicked(int column);

    std::function<void(TExtListView&, int sortColumn, bool ascending)> OnSortBegin;
    std::function<void(TExtListView&, int sortColumn, bool ascending)> OnSortFinished;
    std::function<void(TExtListView&, QTreeWidgetItem* a, QTreeWidgetItem* b, int sortColumn,
                       int& compResult)>
        OnSortItems;
    std::function<void(TExtListView&, int column)> OnColumnClick;
    // --- owner drawing (Style lvOwnerDrawFixed; the header whenever OnDrawHeader is set) ---
    TLVStyle Style() const { return FStyle; }
    void SetStyle(TLVStyle v);
    // The height of an owner-drawn row: the text's height + 1, or twice the small images'
    // height when that exceeds it; OnMeasureItem may change it.
    int OwnerDrawItemHeight() const;
    // The whole row first: clear defaultDrawing to draw it all yourself; fullRowSelect paints
    // the selection over the whole row.
    std::function<void(TExtListView&, QPainter&, int index, const QRect& rect, TOwnerDrawState state,
                       bool& defaultDrawing, bool& fullRowSelect)>
        OnDrawItem;
    // Each sub-item of a row drawn by default (subItem 1 is the second column).
    std::function<void(TExtListView&, QPainter&, int index, int subItem, const QRect& rect, TOwnerDrawState state,
                       bool& defaultDrawing)>
        OnDrawSubItem;
    std::function<void(TExtListView&, QPainter&, int index, const QRect& rect, TOwnerDrawState state)>
        OnAfterDefaultDrawItem;
    std::function<void(TExtListView&, unsigned& height)> OnMeasureItem;
    // A header section; the rectangle may be changed for the default drawing that follows.
    std::function<void(TExtListView&, QPainter&, int index, QRect& rect, bool selected, bool& defaultDrawing)>
        OnDrawHeader;

    // An in-place edit of an item's caption was cancelled.
    std::function<void(TExtListView&, QTreeWidgetItem* item)> OnEditCanceled;

    // --- persistence and background ----------------------------------------------------------
    TExtLVSaveSettings SaveSettings;
    // With SaveSettings.AutoSave: the column widths and the sort written to / read from the
    // settings store. RestoreSettings is true when it restored a sort.
    void StoreSettings();
    bool RestoreSettings();
    // The owner has set the list up (columns made): the background applied, the settings
    // restored, and the list sorted by the restored column, else by the first.
    void Loaded();
    // Drawn tiled as the list's background; an empty bitmap gives the plain background.
    const TBitmap& BackgroundImage() const { return *FBackground; }
    void SetBackgroundImage(const TBitmap& v);

    ~TExtListView() override;

protected:
    virtual void DoStoreSettings();
    virtual bool DoRestoreSettings();
    virtual void EditCanceled(QTreeWidgetItem* item);
    void UpdateBkColor();
    using QTreeWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The default drawing of an owner-drawn row: background, selection, images and texts.
    virtual void DefaultDrawItem(QPainter& p, QTreeWidgetItem* item, int index, const QRect& rect,
                                 TOwnerDrawState state, bool fullRowSelect) const;

private:
    int CompareItems(QTreeWidgetItem* a, QTreeWidgetItem* b, int column) const;
    void InvalidateHeader();

    TExtListHeader* FHeader;
    TAutoColumnSort FAutoColumnSort = acsNoSort;
    TAutoSortStyle FAutoSortStyle = assSmart;
    bool FAutoResort = true;
    bool FAutoSortAscending = true;
    bool FShowSortArrows = false;
    bool FReverseSortArrows = false;
    int FSortColumn = -1;       // -1 until the list is first sorted
    bool FAscending = true;
    bool FResortPending = false;
    int FUpdateCount = 0;       // open item updates, never below 0
    std::unique_ptr<TBitmap> FBackground;
    TLVStyle FStyle = lvStandard;
    QPersistentModelIndex FEditing;   // the cell an in-place edit is open on
};
