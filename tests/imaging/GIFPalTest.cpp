// The palette picker: grid shapes, the nearest entry, and a choice through the real dialog.

#include "imaging/ui/GIFPal.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "TestUtil.h"
#include "platform/Dialogs.h"
#include "ui_PaletteForm.h"
#include "widgets/KitGrids.h"

namespace {
// Entry i is the grey RGB(i, i, i), so a colour's nearest entry is easy to predict.
std::vector<TColor> Greys(int n) {
    std::vector<TColor> p;
    for (int i = 0; i < n; ++i) p.push_back(RGB(i, i, i));
    return p;
}
}  // namespace

// Up to 16 entries give 8 columns of 31-pixel cells; more give 16 columns of 18, with rows capped
// at 16 even for 300 entries.
TEST(PaletteForm, GridShapeAndStartingCellFollowThePalette) {
    struct Case {
        int entries, cols, rows, cell;
    };
    for (const Case& k : {Case{2, 8, 2, 31}, Case{16, 8, 2, 31}, Case{17, 16, 2, 18}, Case{256, 16, 16, 18},
                          Case{300, 16, 16, 18}}) {
        SCOPED_TRACE(k.entries);
        TPaletteForm f;
        // RGB(1, 1, 2) is off entry 1 by 1 in blue and off entry 2 by 1 in red and green, so index
        // 1 is chosen.
        f.SetPalette(Greys(k.entries), RGB(1, 1, 2));
        const TKitDrawGrid& g = *f.Controls().DrawGrid;
        EXPECT_EQ(g.ColCount(), k.cols);
        EXPECT_EQ(g.RowCount(), k.rows);
        EXPECT_EQ(g.DefaultColWidth(), k.cell);
        EXPECT_EQ(f.SelectedIndex(), 1) << "the nearest entry";
        EXPECT_EQ(f.SelectedColor(), RGB(1, 1, 1));
    }
}

TEST(PaletteForm, WithoutAPaletteOrOnCancelTheColourStays) {
    TDialogScript script;
    // An empty palette gives back the starting colour without opening a dialog.
    EXPECT_EQ(SelectPaletteColor(nullptr, {}, clRed), clRed);
    EXPECT_TRUE(script.Shown.empty()) << "no palette: only a beep";
    script.AnswerButton(mrCancel);
    EXPECT_EQ(SelectPaletteColor(nullptr, Greys(4), clRed), clRed);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Caption, "Palette");
}

TEST(PaletteForm, TheRealDialogGivesTheClickedEntry) {
    TRealDialogs real;
    std::vector<TColor> palette = Greys(40);
    palette[21] = clRed;
    WhenModal([](QWidget* d) {
        auto* grid = d->findChild<TKitDrawGrid*>("DrawGrid");
        ASSERT_NE(grid, nullptr);
        // With 40 entries the grid has 16 columns, so column 5 of row 1 is entry 1 * 16 + 5 = 21.
        const QRect cell = grid->CellRect(5, 1);  // entry 21
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
        grid->grab();  // the cells paint with the selection
        d->findChild<QPushButton*>("OKBtn")->click();
    });
    // The starting grey would select entry 3; the click changes the answer to red.
    EXPECT_EQ(SelectPaletteColor(nullptr, palette, RGB(3, 3, 3)), clRed);
}
