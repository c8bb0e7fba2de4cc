/*
 * Stores images as equally sized ARGB cells that are drawn or fetched by index. Each added image
 * is cut into cells of the list's width, its mask colour made see-through, and painted onto a
 * transparent cell. Every change emits Changed.
 */
#include "ImgList.h"

#include <QPainter>

#include "VCLUtils.h"

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), FWidth(std::max(1, width)), FHeight(std::max(1, height)) {}

void TImageList::SetSize(int width, int height) {
    FWidth = std::max(1, width);
    FHeight = std::max(1, height);
    // Old cells have the old size, so they are dropped rather than rescaled.
    FImages.clear();
    emit Changed();
}

QImage TImageList::Prepare(const QImage& image, TColor maskColor) const {
    // The cell is always FWidth×FHeight. A larger image is clipped at its top-left corner and a
    // smaller one leaves transparent margins. Replace passes its image uncut, so only its first
    // cell's area shows.
    QImage cell(FWidth, FHeight, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    p.drawImage(0, 0, VCLUtils::MakeTransparent(image, maskColor));
    p.end();
    return cell;
}

int TImageList::Add(const QImage& image, TColor maskColor) {
    int first = Count();
    // A 48-pixel strip with width 16 gives 3 cells. A 40-pixel strip gives 2, and its last 8
    // columns are dropped.
    int cells = std::max(1, image.width() / FWidth);
    for (int i = 0; i < cells; ++i) FImages.push_back(Prepare(image.copy(i * FWidth, 0, FWidth, FHeight), maskColor));
    emit Changed();
    return first;
}

void TImageList::Replace(int index, const QImage& image, TColor maskColor) {
    if (!ValidIndex(index)) return;
    FImages[static_cast<size_t>(index)] = Prepare(image, maskColor);
    emit Changed();
}

void TImageList::Delete(int index) {
    if (!ValidIndex(index)) return;
    FImages.erase(FImages.begin() + index);
    emit Changed();
}

void TImageList::Clear() {
    // Changed is emitted only when something was removed.
    if (FImages.empty()) return;
    FImages.clear();
    emit Changed();
}

QImage TImageList::Image(int index) const { return ValidIndex(index) ? FImages[static_cast<size_t>(index)] : QImage(); }

void TImageList::Draw(QPainter& p, int x, int y, int index) const {
    if (ValidIndex(index)) p.drawImage(x, y, FImages[static_cast<size_t>(index)]);
}
