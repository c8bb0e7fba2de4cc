// The sortable report list: smart comparison, header clicks, batched updates and the header arrow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>

#include "TestUtil.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "widgets/ExtListView.h"

namespace {
// Reads one column's texts top to bottom, in the list's current order.
std::vector<std::string> Column(const TExtListView& v, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < v.topLevelItemCount(); ++i) out.push_back(FromQString(v.topLevelItem(i)->text(column)));
    return out;
}

// Adds the rows inside an item update, so any automatic sort runs once at EndItemUpdate rather
// than after every row.
void Fill(TExtListView& v, const std::vector<std::vector<std::string>>& rows) {
    v.BeginItemUpdate();
    for (const auto& r : rows) v.AddItem(r);
    v.EndItemUpdate();
}
}  // namespace

// The expected sign is checked in both argument orders, so each case also tests antisymmetry. The
// values rank by kind first: dates, then numbers, then sizes with a unit written straight after
// the digits, then text. Equal values fall back to comparing the text.
TEST(SmartCompare, KindsAndValues) {
    struct Case {
        const char* name;
        std::string a, b;
        int sign;
    } cases[] = {
        {"numbers by value", "9", "10", -1},
        {"decimals by value", "2.5", "10", -1},
        {"value before text", "10.0", "9", 1},
        {"equal values fall back to the text", "1.0", "1", 1},
        {"sizes by value", "3KB", "12KB", -1},
        {"size unit in lower case", "3kb", "12KB", -1},
        {"blank before the unit is text", "3 KB", "12 KB", 1},
        {"thousands separator is text", "1,200KB", "900KB", 1},
        {"numbers before sizes", "500", "1KB", -1},
        {"sizes before text", "1KB", "abc", -1},
        {"numbers before text", "10", "1a", -1},
        {"dates by value", "2020-02-01", "2020-10-01", -1},
        {"dates before numbers", "2030-01-01", "1", -1},
        {"times by value", "09:30", "10:00", -1},
        {"text", "apple", "banana", -1},
        {"infinity is text", "inf", "1", 1},
        {"empty text is text", "", "1", 1},
    };
    for (const Case& c : cases) {
        const int r = SmartCompareText(c.a, c.b);
        // This maps any comparison result onto -1, 0 or 1. For example, r = -7 gives 0 - 1 = -1,
        // so the comparison's magnitude does not matter.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
        const int back = SmartCompareText(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.name << " (reversed)";
    }
}

TEST(SmartCompare, IsAStrictWeakOrderingOnMixedTexts) {
    // Numbers compare by value and text by collation: without ranking the kind first,
    // 9 < 10 < "1a" < 9 would be a cycle.
    const std::vector<std::string> texts = {"9", "10", "1a", "3KB", "12KB", "x", "", "2020-01-01", "1.5", "-4", "b"};
    // All 11³ = 1331 ordered triples are tried, checking transitivity and that equal texts compare
    // as 0. std::sort needs both.
    for (const auto& a : texts)
        for (const auto& b : texts)
            for (const auto& c : texts) {
                if (SmartCompareText(a, b) < 0 && SmartCompareText(b, c) < 0) {
                    EXPECT_LT(SmartCompareText(a, c), 0) << a << " " << b << " " << c;
                }
                if (a == b) {
                    EXPECT_EQ(SmartCompareText(a, b), 0);
                }
            }
}

TEST(ExtListView, HeaderClicksSortAndToggle) {
    TExtListView v;
    v.setHeaderLabels({"Name", "Size"});
    v.SetAutoColumnSort(acsSortToggle);
    Fill(v, {{"b.htm", "12KB"}, {"a.htm", "3KB"}, {"c.htm"}});
    // Column 1 is sorted ascending on the first click. Each further click on the same column flips
    // the direction under acsSortToggle.
    v.HeaderClicked(1);
    // A missing cell sorts as empty text: after every size.
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    EXPECT_TRUE(v.CurrentSortAscending());
    v.HeaderClicked(1);
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"c.htm", "b.htm", "a.htm"}));
    v.HeaderClicked(1);
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
    // Another column starts in the AutoSortAscending order.
    v.SetAutoSortAscending(false);
    // A click on a different column starts it in the AutoSortAscending direction, here descending,
    // instead of continuing the toggle.
    v.HeaderClicked(0);
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"c.htm", "b.htm", "a.htm"}));
    EXPECT_EQ(v.CurrentSortColumn(), 0);
}

TEST(ExtListView, RealHeaderClickGoesThroughTheHeader) {
    TExtListView v;
    v.setHeaderLabels({"Name"});
    v.SetAutoColumnSort(acsSortToggle);
    Fill(v, {{"b"}, {"a"}});
    v.resize(300, 200);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // The click point lies inside section 0, measured in header-viewport coordinates, because the
    // click is sent to the header's viewport.
    const QPoint centre(v.header()->sectionViewportPosition(0) + 10, v.header()->height() / 2);
    QTest::mouseClick(v.header()->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"a", "b"}));
}

TEST(ExtListView, MixedColumnSortsAndTwoClicksRestoreTheOrder) {
    // A fixed seed makes the 200 rows the same on every run. Column 0 holds the unique row number,
    // and column 1 mixes every kind of value, including "abc" and "ABC".
    std::mt19937 rng(7);
    const std::vector<std::string> pool = {"9", "10", "1a", "3KB", "12KB", "x", "", "2020-01-01", "1.5", "abc", "ABC", "inf"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({std::to_string(i), pool[rng() % pool.size()]});
    TExtListView v;
    v.setHeaderLabels({"N", "Mixed"});
    v.SetAutoColumnSort(acsSortToggle);
    Fill(v, rows);
    v.HeaderClicked(1);
    const auto first = Column(v, 1);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end(),
                               [](const std::string& a, const std::string& b) { return SmartCompareText(a, b) < 0; }));
    v.HeaderClicked(1);
    // Descending and then ascending again must give exactly the first order, including where
    // equal-ranked texts such as "abc" and "ABC" meet.
    v.HeaderClicked(1);
    EXPECT_EQ(Column(v, 1), first);
}

TEST(ExtListView, ItemUpdateSortsOnceAtTheEnd) {
    TExtListView v;
    v.setHeaderLabels({"Name"});
    v.SetAutoColumnSort(acsSort);
    // A click on column 0 sets that column as the sort column, so later insertions have something
    // to be sorted by.
    v.HeaderClicked(0);
    int sorts = 0;
    v.OnSortBegin = [&](TExtListView&, int, bool) { ++sorts; };
    v.BeginItemUpdate();
    for (int i = 50; i > 0; --i) v.AddItem({std::to_string(i)});
    // No sort runs while the update is open, even though 50 rows have been added in reverse order.
    EXPECT_EQ(sorts, 0);
    v.EndItemUpdate();
    EXPECT_EQ(sorts, 1);
    // After the single sort at the end, "1" comes first.
    EXPECT_EQ(Column(v, 0).front(), "1");
    // Outside an update each insertion re-sorts (AutoResort).
    v.AddItem({"0"});
    // AddItem outside an update triggers exactly one more sort.
    EXPECT_EQ(sorts, 2);
    EXPECT_EQ(Column(v, 0).front(), "0");
}

TEST(ExtListView, OwnComparisonAndPlainStyle) {
    TExtListView v;
    v.setHeaderLabels({"Name"});
    v.SetAutoColumnSort(acsSort);
    Fill(v, {{"10"}, {"9"}});
    // The plain style compares the texts directly, so "10" sorts before "9". The smart style would
    // reverse them.
    v.SetAutoSortStyle(assDefault);
    v.HeaderClicked(0);
    EXPECT_EQ(Column(v, 0), (std::vector<std::string>{"10", "9"}));
    // A comparison that answers inconsistently must not break the sort.
    int calls = 0;
    // The handler answers -1, 0, 1 in turn regardless of the items. The sort must still finish and
    // keep every item: the 2 earlier rows plus 5 new ones make 7.
    v.OnSortItems = [&](TExtListView&, QTreeWidgetItem*, QTreeWidgetItem*, int, int& r) { r = (calls++ % 3) - 1; };
    Fill(v, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    v.SortItems(0, true);
    EXPECT_EQ(v.topLevelItemCount(), 7);
}

TEST(ExtListView, ArrowOnlyWhereCaptionAndArrowFit) {
    TExtListView v;
    v.setHeaderLabels({"Modified", "S"});
    v.SetAutoColumnSort(acsSortToggle);
    v.SetShowSortArrows(true);
    v.resize(400, 200);
    v.setColumnWidth(0, 200);
    // A 200-pixel column has room for the caption and the sort arrow.
    EXPECT_TRUE(v.Header()->ArrowFits(0));
    // A width equal to the caption's own advance leaves no room for the arrow.
    v.setColumnWidth(0, v.Header()->fontMetrics().horizontalAdvance("Modified"));
    EXPECT_FALSE(v.Header()->ArrowFits(0));
    // Painting a narrow sorted section draws an ellipsis and does not fail.
    v.HeaderClicked(0);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // Grabbing the header forces a paint of the narrow sorted section.
    v.header()->grab();
    v.AutoSizeColumns(true);
    // Auto-sizing with true widens the column until the caption and the arrow fit again.
    EXPECT_TRUE(v.Header()->ArrowFits(0));
}

// Column widths and the sort go to the settings store when the list goes and come back when the
// next one is set up; a width that is no number leaves that column as it is, a stored column
// beyond the list is clamped.
TEST(ExtListView, SettingsKeepWidthsAndSortBetweenSessions) {
    // Each test starts from an empty settings store, so a fresh list finds nothing stored.
    TFreshConfig config;
    const std::string key = "Software\\Velmora\\TestList";
    // Each call builds a new list with the same three columns, rows, key and automatic saving.
    // Loaded() must be called for stored settings to be applied.
    auto make = [&] {
        auto v = std::make_unique<TExtListView>();
        v->setColumnCount(3);
        v->SaveSettings.AutoSave = true;
        v->SaveSettings.RegistryKey = key;
        v->SetAutoColumnSort(acsSortToggle);
        Fill(*v, {{"b", "2", "x"}, {"a", "10", "y"}, {"c", "1", "z"}});
        return v;
    };
    {
        auto v = make();
        // With nothing stored, Loaded() sorts ascending on the first column.
        v->Loaded();
        EXPECT_EQ(Column(*v, 0), (std::vector<std::string>{"a", "b", "c"}));  // nothing stored: the first column
        v->setColumnWidth(0, 111);
        v->setColumnWidth(1, 44);
        v->setColumnWidth(2, 33);
        v->HeaderClicked(1);
        v->HeaderClicked(1);  // descending
    }
    TRegIniFile ini(key);
    // Widths are stored as one comma-separated list in column order, and the sort is stored as its
    // column and direction.
    EXPECT_EQ(ini.ReadString("Columns", "Sizes", ""), "111,44,33");
    EXPECT_FALSE(ini.ReadBool("Sort", "Ascending", true));
    EXPECT_EQ(ini.ReadInteger("Sort", "SortCol", -1), 1);
    {
        auto v = make();
        v->Loaded();
        EXPECT_EQ(v->columnWidth(0), 111);
        EXPECT_EQ(v->columnWidth(2), 33);
        EXPECT_EQ(v->CurrentSortColumn(), 1);
        EXPECT_FALSE(v->CurrentSortAscending());
        // Column 1 is restored descending and sorted by value: 10, 2, 1, not text order.
        EXPECT_EQ(Column(*v, 1), (std::vector<std::string>{"10", "2", "1"}));
        v->SaveSettings.AutoSave = false;  // nothing written this time
        v->setColumnWidth(0, 5);
    }
    // With AutoSave turned off, destroying the list wrote nothing, so the stored widths are
    // unchanged.
    EXPECT_EQ(ini.ReadString("Columns", "Sizes", ""), "111,44,33");
    // The stored values are tampered with: "wide" is not a number and the third width is empty.
    // Column 9 is beyond the list's three columns.
    ini.WriteString("Columns", "Sizes", "70,wide,");
    ini.WriteInteger("Sort", "SortCol", 9);
    auto v = make();
    const int second = v->columnWidth(1);
    v->Loaded();
    // The valid first width is applied, while column 1 keeps the width it had before Loaded().
    EXPECT_EQ(v->columnWidth(0), 70);
    EXPECT_EQ(v->columnWidth(1), second);
    // The out-of-range sort column 9 is clamped to the last column, index 2.
    EXPECT_EQ(v->CurrentSortColumn(), 2);
}

TEST(ExtListView, ACancelledEditIsReportedAndABackgroundImageFillsTheList) {
    TExtListView v;
    v.setColumnCount(1);
    Fill(v, {{"one"}, {"two"}});
    v.resize(200, 120);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QTreeWidgetItem* item = v.topLevelItem(1);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    std::vector<QTreeWidgetItem*> cancelled;
    v.OnEditCanceled = [&](TExtListView&, QTreeWidgetItem* i) { cancelled.push_back(i); };
    const QModelIndex at = v.indexFromItem(item, 0);
    v.editItem(item, 0);
    QWidget* editor = v.indexWidget(at);
    ASSERT_NE(editor, nullptr);
    // Escape closes the editor without committing, which is reported once with the edited item.
    // The text stays "two".
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(cancelled, std::vector<QTreeWidgetItem*>{item});
    EXPECT_EQ(item->text(0), "two");
    // Pending events are handled so that the closed editor is finished with before the next edit
    // opens one at the same index.
    QCoreApplication::processEvents();
    // an edit that ends with Enter is no cancel
    v.editItem(item, 0);
    editor = v.indexWidget(at);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "zz");
    QTest::keyClick(editor, Qt::Key_Return);
    // An edit committed with Return does not count as a cancel, so the list still has one entry.
    EXPECT_EQ(cancelled.size(), 1u);

    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.fill(qRgb(0, 200, 0));
    const TBitmap tile = TBitmap::FromQImage(pattern);
    v.SetBackgroundImage(tile);
    const QImage shown = v.viewport()->grab().toImage();
    // The pixel 3 pixels in from the bottom-right corner is green, so the 2×2 tile fills the whole
    // viewport and not just its first cell.
    EXPECT_EQ(shown.pixel(shown.width() - 3, shown.height() - 3), qRgb(0, 200, 0));
    v.SetBackgroundImage(TBitmap());
    // An empty bitmap removes the background image.
    EXPECT_NE(v.viewport()->grab().toImage().pixel(shown.width() - 3, shown.height() - 3), qRgb(0, 200, 0));
}

// Owner drawing: rows as high as the list (or OnMeasureItem) says, each row offered to OnDrawItem
// and each sub-item of a default-drawn row to OnDrawSubItem; the header to OnDrawHeader.
TEST(ExtListView, OwnerDrawnRowsAndHeaderGoThroughTheEvents) {
    TExtListView v;
    v.setColumnCount(2);
    Fill(v, {{"first", "1"}, {"second", "2"}});
    // In the owner-drawn style, every row takes the height given by this handler, here 30 pixels.
    v.OnMeasureItem = [](TExtListView&, unsigned& h) { h = 30; };
    std::vector<int> rows, subItems, after, headers;
    v.OnDrawItem = [&](TExtListView&, QPainter& p, int index, const QRect& r, TOwnerDrawState, bool& def, bool&) {
        rows.push_back(index);
        // Clearing def stops default drawing for row 1. The row then gets no OnDrawSubItem calls
        // and no OnAfterDefaultDrawItem call, which the checks below rely on.
        if (index == 1) {   // the second row draws itself
            p.fillRect(r, Qt::red);
            def = false;
        }
    };
    v.OnDrawSubItem = [&](TExtListView&, QPainter&, int index, int subItem, const QRect&, TOwnerDrawState, bool&) {
        // Each entry is encoded as row × 10 + sub-item. For example, row 0 sub-item 1 gives 1, and
        // row 1 sub-item 1 gives 11.
        subItems.push_back(index * 10 + subItem);
    };
    v.OnAfterDefaultDrawItem = [&](TExtListView&, QPainter&, int index, const QRect&, TOwnerDrawState) {
        after.push_back(index);
    };
    v.OnDrawHeader = [&](TExtListView&, QPainter& p, int index, QRect& r, bool, bool& def) {
        headers.push_back(index);
        if (index == 1) {
            p.fillRect(r, Qt::blue);
            def = false;
        }
    };
    v.SetStyle(lvOwnerDrawFixed);
    v.resize(300, 200);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_EQ(v.visualItemRect(v.topLevelItem(0)).height(), 30);
    const QImage shown = v.grab().toImage();
    const QRect second = v.visualItemRect(v.topLevelItem(1));
    // The row rectangle is in viewport coordinates, but the grab covers the whole list, so the
    // point is mapped into list coordinates.
    const QPoint inSecond = v.viewport()->mapTo(&v, second.center());
    EXPECT_EQ(shown.pixel(inSecond), qRgb(255, 0, 0));
    const QRect section(v.Header()->sectionViewportPosition(1), 0, v.Header()->sectionSize(1), v.Header()->height());
    EXPECT_EQ(shown.pixel(v.Header()->mapTo(&v, section.center())), qRgb(0, 0, 255));
    EXPECT_NE(std::find(rows.begin(), rows.end(), 0), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), 1), rows.end());
    EXPECT_NE(std::find(subItems.begin(), subItems.end(), 1), subItems.end());   // row 0, sub-item 1
    EXPECT_EQ(std::find(subItems.begin(), subItems.end(), 11), subItems.end());  // row 1 drew itself
    EXPECT_EQ(std::find(after.begin(), after.end(), 1), after.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), 0), headers.end());
    // back to standard rows
    v.SetStyle(lvStandard);
    // Going back to the standard style drops the measured 30-pixel height.
    EXPECT_NE(v.visualItemRect(v.topLevelItem(0)).height(), 30);
}
