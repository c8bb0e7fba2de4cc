#pragma once
// The report list with sortable columns: a header click sorts by that column (toggling the
// direction on a second click), a "smart" comparison orders dates, numbers and "nnKB" sizes by
// value, the sorted column's header shows an arrow when there is room, and items added between
// BeginItemUpdate and EndItemUpdate are sorted once, at the end.

#include <QHeaderView>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

enum TAutoColumnSort { acsNoSort, acsSort, acsSortToggle };
enum TAutoSortStyle { assSmart, assDefault };

// The smart comparison of two cell texts: <0, 0 or >0. It is a strict weak ordering: a text
// is first ranked by its kind (date or time < number < "nnKB" size < other text), then
// compared within the kind (by value, or by locale collation for text).
int SmartCompareText(const std::string& a, const std::string& b);
// The plain comparison: locale collation, letter case counts.
int DefaultCompareText(const std::string& a, const std::string& b);

class TExtListView;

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

private:
    TExtListView* FOwner;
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
};
