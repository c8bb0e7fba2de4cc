// The draw grid: pick-list height and incremental search (with a test clock), the ellipsis
// button's click on release, Escape and Enter in the editor, fixed cells as buttons, and the
// column widths kept through a placement.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "TestUtil.h"
#include "platform/IniFiles.h"
#include "widgets/AppUtils.h"
#include "widgets/KitGrids.h"

namespace {
// Builds a visible editing grid whose edit style, pick list, cell texts, button clicks and cancels
// all go through callbacks to the fixture's fields. The cells map keyed by (column, row) stands in
// for the grid's data.
struct GridFixture {
    QWidget form;
    TKitDrawGrid* grid;
    TEditStyle style = esSimple;
    int items = 20;
    std::map<std::pair<int, int>, std::string> cells;
    int buttonClicks = 0, cancels = 0;
    GridFixture() {
        form.resize(400, 200);
        grid = new TKitDrawGrid(&form);
        grid->setObjectName("Palette");
        grid->resize(400, 200);
        grid->SetOptions(grid->Options() | goEditing);
        grid->OnGetEditStyle = [this](TObject*, int, int, TEditStyle& s) { s = style; };
        grid->OnGetPicklist = [this](TObject*, int, int, TStringList& list) {
            const char* names[] = {"apple", "avocado", "banana", "berry", "cherry"};
            // The first five entries are fixed names and the rest are "item<n>", up to the items
            // count.
            for (int i = 0; i < items; ++i) list.Add(i < 5 ? names[i] : "item" + std::to_string(i));
        };
        grid->OnGetEditText = [this](TObject*, int c, int r, std::string& v) { v = cells[{c, r}]; };
        grid->OnSetEditText = [this](TObject*, int c, int r, const std::string& v) { cells[{c, r}] = v; };
        grid->OnEditButtonClick = [this](TObject*) { ++buttonClicks; };
        grid->OnCancelEdit = [this](TObject*) { ++cancels; };
        form.show();
        grid->setFocus();
    }
    // Opens the in-place editor on the current cell; the tests expect this to be cell (1, 1).
    TKitInplaceEdit* Edit() {
        grid->ShowEditor();
        return grid->InplaceEditor();
    }
};
}  // namespace

TEST(KitDrawGrid, PickListDropsDownAtMostEightRows) {
    // The height is min(items, 8) rows plus 4: 20 items of 11 pixels give 8 * 11 + 4 = 92, 3 items
    // give 37, and none give 4.
    EXPECT_EQ(KitGrids::PickListHeight(20, 11), 8 * 11 + 4);
    EXPECT_EQ(KitGrids::PickListHeight(3, 11), 3 * 11 + 4);
    EXPECT_EQ(KitGrids::PickListHeight(0, 11), 4);
    for (int items : {20, 3}) {
        SCOPED_TRACE(items);
        GridFixture f;
        f.style = esPickList;
        f.items = items;
        f.cells[{1, 1}] = "BANANA";
        TKitInplaceEdit* edit = f.Edit();
        ASSERT_TRUE(edit && edit->ActiveList());
        // Alt+Down drops the list open.
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(edit->ListVisible());
        TPopupListbox* list = edit->PickList();
        EXPECT_EQ(list->height(), std::min(items, 8) * list->ItemHeight() + 4);
        ASSERT_TRUE(list->currentItem());
        EXPECT_EQ(list->currentItem()->text(), "banana");  // the editor's text, case ignored
        // The list grows wider than the editor only when it has more than 8 items.
        EXPECT_EQ(list->width() > edit->width(), items > 8);
        // Down moves in the list; Enter accepts into the editor.
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->ListVisible());
        // With 20 items, Down moves from banana to berry. With 3 items, banana is the last entry,
        // so it stays selected.
        EXPECT_EQ(edit->text().toStdString(), items > 3 ? "berry" : "banana");
    }
}

TEST(KitDrawGrid, IncrementalSearchRestartsAfterFourSeconds) {
    TPopupListbox list;
    for (const char* s : {"apple", "avocado", "banana", "berry"}) list.addItem(s);
    int64_t now = 10000;
    list.Clock = [&] { return now; };
    struct Step {
        int64_t at;
        char key;
        const char* search;
        const char* selected;
    } steps[] = {{10000, 'a', "a", "apple"}, {10500, 'v', "av", "avocado"}, {15000, 'b', "b", "banana"},
                 {15100, 'e', "be", "berry"}, {19101, 'a', "a", "apple"}};
    for (const Step& s : steps) {
        now = s.at;
        list.SearchKey(0, s.key);
        EXPECT_EQ(list.SearchText(), s.search);
        EXPECT_EQ(list.currentItem()->text(), s.selected);
    }
    // Backspace is passed as a key code with no character; on the one-letter search "a" it leaves
    // the search text empty.
    list.SearchKey(Qt::Key_Backspace, 0);
    EXPECT_EQ(list.SearchText(), "");
    // Forty typed characters leave a search text of 32.
    for (int i = 0; i < 40; ++i) list.SearchKey(0, 'x');
    EXPECT_EQ(list.SearchText().size(), 32u);
}

TEST(KitDrawGrid, EllipsisClicksOnReleaseOverTheButtonAndOnCtrlEnter) {
    GridFixture f;
    f.style = esEllipsis;
    TKitInplaceEdit* edit = f.Edit();
    QPoint button = edit->ButtonRect().center();
    QTest::mousePress(edit, Qt::LeftButton, {}, button);
    EXPECT_TRUE(edit->Pressed());
    // Moving off the button before release cancels the click.
    QTest::mouseMove(edit, QPoint(2, 2));
    QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(f.buttonClicks, 0);
    QTest::mousePress(edit, Qt::LeftButton, {}, button);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, button);
    EXPECT_EQ(f.buttonClicks, 1);
    // Ctrl+Enter clicks the button as well, and the editor stays open.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.buttonClicks, 2);
    EXPECT_TRUE(f.grid->EditorMode());
}

TEST(KitDrawGrid, EscapeCancelsAChangedEditAndEnterWritesItBack) {
    GridFixture f;
    f.cells[{1, 1}] = "old";
    TKitInplaceEdit* edit = f.Edit();
    QTest::keyClicks(edit, "new");
    // Escape after a change closes the editor and keeps "old", and OnCancelEdit fires once.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(f.grid->EditorMode());
    EXPECT_EQ((f.cells[{1, 1}]), "old");
    EXPECT_EQ(f.cancels, 1);
    // A key the owner refuses does not reach the editor.
    f.grid->OnAcceptEditKey = [](TObject*, char& key, bool& accept) { accept = key != 'x'; };
    edit = f.Edit();
    edit->selectAll();
    QTest::keyClicks(edit, "axb");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ((f.cells[{1, 1}]), "ab");
    EXPECT_EQ(f.cancels, 1);
}

TEST(KitDrawGrid, FixedCellsActAsButtons) {
    GridFixture f;
    f.grid->SetFixedButtons(true);
    std::vector<std::pair<int, int>> clicks;
    f.grid->OnFixedCellClick = [&](TObject*, int c, int r) { clicks.push_back({c, r}); };
    // OnCheckButton turns column 3 off, so the press on (3, 0) is refused.
    f.grid->OnCheckButton = [](TObject*, int c, int, bool& enabled) { enabled = c != 3; };
    auto at = [&](int c, int r) { return f.grid->CellRect(c, r).center(); };
    // A press on a fixed cell shows it pressed, and releasing over the same cell clicks it.
    QTest::mousePress(f.grid, Qt::LeftButton, {}, at(2, 0));
    EXPECT_TRUE(f.grid->FixedPressed());
    QTest::mouseRelease(f.grid, Qt::LeftButton, {}, at(2, 0));
    QTest::mousePress(f.grid, Qt::LeftButton, {}, at(0, 2));
    QTest::mouseMove(f.grid, at(0, 3));
    // Moving to another cell while holding the button releases the pressed look, and the later
    // release there reports no click.
    EXPECT_FALSE(f.grid->FixedPressed());
    QTest::mouseRelease(f.grid, Qt::LeftButton, {}, at(0, 3));  // released elsewhere
    QTest::mouseClick(f.grid, Qt::LeftButton, {}, at(3, 0));   // vetoed
    QTest::mouseClick(f.grid, Qt::LeftButton, {}, at(2, 2));   // not a fixed cell
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_FALSE(f.grid->EditorMode());
}

TEST(KitDrawGrid, ColumnWidthsGoThroughTheLinkedPlacement) {
    TTempDir dir;
    std::string ini = dir.File("grid.ini");
    {
        // This grid has no storage, and nothing it sets reaches the file.
        GridFixture f;  // no storage: nothing saved
        f.grid->SetColWidth(1, 90);
    }
    GridFixture f;
    auto* placement = new TFormPlacement(&f.form);
    placement->SetIniFileName(ini);
    placement->SetIniSection("Main");
    f.grid->SetIniStorage(placement);
    f.grid->SetColCount(3);
    f.grid->SetColWidth(0, 30);
    f.grid->SetColWidth(2, 120);
    // The file is empty here, and restoring from it must keep the widths just set, as the saved
    // values show.
    placement->RestoreFormPlacement();
    placement->SaveFormPlacement();
    std::string section = "Main\\" + AppUtils::GetDefaultSection(f.grid);
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString(section, "Item0", ""), "30");
    // Column 1 was never set and is saved at 64.
    EXPECT_EQ(file.ReadString(section, "Item1", ""), "64");
    EXPECT_EQ(file.ReadString(section, "Item2", ""), "120");
    // Only the three existing columns are written.
    EXPECT_FALSE(file.ValueExists(section, "Item3"));

    GridFixture g;
    auto* again = new TFormPlacement(&g.form);
    again->SetIniFileName(ini);
    again->SetIniSection("Main");
    g.grid->SetIniStorage(again);
    // The grid has four columns here. The stored widths for 0 and 2 come back, and column 3, which
    // has no stored value, keeps 64.
    g.grid->SetColCount(4);
    again->RestoreFormPlacement();
    EXPECT_EQ(g.grid->ColWidth(0), 30);
    EXPECT_EQ(g.grid->ColWidth(2), 120);
    EXPECT_EQ(g.grid->ColWidth(3), 64);
}
