/*
 * The palette picker keeps a copy of at most 256 colours and lays them out in a draw grid, row by
 * row. SetPalette sizes the grid from the entry count and selects the cell nearest the given
 * colour. The grid's draw hook sends each cell to DrawCell, which paints it as a sunken swatch.
 * SelectedIndex and SelectedColor map the grid's current cell back to an entry through the same
 * row * columns + column index. SelectPaletteColor runs the form modally and keeps the given
 * colour on an empty palette, on Cancel, or when a cell beyond the entries is chosen.
 */
#include "GIFPal.h"

#include <QApplication>
#include <QPainter>
#include <limits>

#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "ui_PaletteForm.h"
#include "widgets/KitGrids.h"

namespace {

int Columns(size_t count) { return count > 16 ? 16 : 8; }

// The entry with the smallest squared distance in RGB; the first of equals.
int NearestIndex(const std::vector<TColor>& palette, TColor color) {
    const TColor c = ColorToRGB(color);
    int best = -1;
    // Starting from the largest long, the first entry always wins, so -1 comes back only for an
    // empty palette; the largest distance, 3 * 255 * 255, fits easily.
    long bestDistance = std::numeric_limits<long>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = GetRValue(palette[i]) - GetRValue(c);
        const long dg = GetGValue(palette[i]) - GetGValue(c);
        const long db = GetBValue(palette[i]) - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

}  // namespace

TPaletteForm::TPaletteForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::PaletteForm>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    ui->DrawGrid->OnDrawCell = [this](TObject*, int col, int row, const QRect& rect, TGridDrawState state) {
        DrawCell(col, row, rect, state);
    };
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPaletteForm::~TPaletteForm() = default;

void TPaletteForm::SetPalette(const std::vector<TColor>& palette, TColor color) {
    FPalette.assign(palette.begin(), palette.begin() + std::ptrdiff_t(std::min<size_t>(palette.size(), 256)));
    TKitDrawGrid& grid = *ui->DrawGrid;
    const size_t n = FPalette.size();
    const int cols = Columns(n);
    // Rows are rounded up, so 20 entries give 2 rows and 256 give 16; 16 or fewer always give 2
    // rows of 8, and the cells past the entries are painted grey.
    const int rows = n > 16 ? int(n / 16 + (n % 16 ? 1 : 0)) : 2;
    const int cell = n > 16 ? 18 : 31;
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetDefaultColWidth(cell);
    grid.SetDefaultRowHeight(cell);
    // Each cell takes its width plus one grid line, plus 2 pixels for the border; with a 1-pixel
    // line, 8 columns of 31 pixels give 8 * 32 + 2 = 258.
    grid.setFixedSize(cols * (cell + grid.GridLineWidth()) + 2, rows * (cell + grid.GridLineWidth()) + 2);
    const int i = NearestIndex(FPalette, color);
    // The cell index uses the same row-major order as DrawCell and SelectedIndex; only an empty
    // palette's -1 fails the check, and then no cell is selected.
    if (i >= 0 && i < cols * rows) grid.SetCell(i % cols, i / cols);
    adjustSize();
}

int TPaletteForm::SelectedIndex() const {
    const TKitDrawGrid& grid = *ui->DrawGrid;
    return grid.Row() * grid.ColCount() + grid.Col();
}

TColor TPaletteForm::SelectedColor() const {
    const int i = SelectedIndex();
    return i >= 0 && size_t(i) < FPalette.size() ? FPalette[size_t(i)] : clNone;
}

void TPaletteForm::DrawCell(int col, int row, const QRect& rect, unsigned state) {
    if (!ui->DrawGrid->Canvas()) return;
    QPainter& p = *ui->DrawGrid->Canvas();
    const QPalette& pal = ui->DrawGrid->palette();
    // Cells past the entries get an index at or beyond FPalette.size() and fall to the grey fill
    // below.
    const size_t i = size_t(row) * size_t(ui->DrawGrid->ColCount()) + size_t(col);
    p.setPen(pal.color(QPalette::Button));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    // A sunken frame of two pixels.
    QRect r = rect.adjusted(1, 1, -1, -1);
    // Each pass draws dark top and left edges and light bottom and right edges, then moves one
    // pixel inward, which gives the two-pixel sunken look.
    for (int k = 0; k < 2; ++k) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    }
    const QColor fill = i < FPalette.size() ? ToQColor(FPalette[i]) : QColor(128, 128, 128);
    p.fillRect(r.adjusted(0, 0, 1, 1), fill);
    // The selected cell gets a solid base-colour rectangle with a dotted text-colour rectangle
    // inside it, both within the swatch.
    if (state & gdSelected) {
        p.setPen(pal.color(QPalette::Base));
        p.drawRect(r.adjusted(1, 1, -1, -1));
        p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

TColor SelectPaletteColor(QWidget* owner, const std::vector<TColor>& palette, TColor color) {
    if (palette.empty()) {
        QApplication::beep();
        return color;
    }
    TPaletteForm form(owner);
    form.SetPalette(palette, color);
    // Any result other than OK, including closing the window, leaves the colour as it was.
    if (ShowModal(form) != mrOk) return color;
    const TColor chosen = form.SelectedColor();
    return chosen == clNone ? color : chosen;
}
