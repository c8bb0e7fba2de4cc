#pragma once
// The palette picker of the GIF animator: a grid of the palette's entries, one chosen with OK.

#include <QDialog>
#include <memory>
#include <vector>

#include "platform/Types.h"

namespace Ui { class PaletteForm; }

class TPaletteForm : public QDialog {
    Q_OBJECT
public:
    explicit TPaletteForm(QWidget* parent = nullptr);
    ~TPaletteForm() override;
    Ui::PaletteForm& Controls() { return *ui; }

    // Fills the grid (at most 256 entries) and fits the window to it: more than 16 entries give
    // 16 columns of 18-pixel cells, else 2 rows of 8 columns of 31-pixel cells. The entry
    // nearest to color is selected.
    void SetPalette(const std::vector<TColor>& palette, TColor color);
    // The entry of the selected cell; clNone for a cell beyond the entries.
    TColor SelectedColor() const;
    int SelectedIndex() const;

private:
    void DrawCell(int col, int row, const QRect& rect, unsigned state);
    std::unique_ptr<Ui::PaletteForm> ui;
    std::vector<TColor> FPalette;
};

// The chosen colour, or color unchanged on Cancel. With no palette it beeps and gives color.
TColor SelectPaletteColor(QWidget* owner, const std::vector<TColor>& palette, TColor color);
