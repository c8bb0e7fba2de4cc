#pragma once
// A list of same-sized images drawn by index (the class library's image list). Images are kept
// with an alpha channel; a mask colour given when adding becomes see-through.

#include <QImage>
#include <QObject>
#include <vector>

#include "platform/Types.h"

class QPainter;

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Changing the size clears the list.
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds the image cut into cells of the list's width (an image narrower than one cell adds
    // one cell); the mask colour (clNone for none) becomes see-through. Returns the first index.
    int Add(const QImage& image, TColor maskColor = clNone);
    void Replace(int index, const QImage& image, TColor maskColor = clNone);
    void Delete(int index);
    void Clear();
    // The image at index; a null image when out of range.
    QImage Image(int index) const;
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    // Draws the image; out-of-range indexes draw nothing.
    void Draw(QPainter& p, int x, int y, int index) const;

signals:
    void Changed();

private:
    QImage Prepare(const QImage& image, TColor maskColor) const;
    int FWidth, FHeight;
    std::vector<QImage> FImages;
};
