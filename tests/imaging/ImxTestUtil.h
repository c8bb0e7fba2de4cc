#pragma once
// Small pictures made in code for the imaging tests.

#include <vector>

#include "platform/Graphics.h"

// A 24-bit picture whose pixel (x, y) has colour f(x, y).
template <class F>
TBitmap MakePicture(int w, int h, F f) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, f(x, y));
    return b;
}

inline TBitmap Filled(int w, int h, TColor c) {
    return MakePicture(w, h, [c](int, int) { return c; });
}

// A different colour at every pixel of a small picture.
inline TBitmap Gradient(int w, int h) {
    return MakePicture(w, h, [](int x, int y) { return RGB(x * 16 + 3, y * 16 + 5, (x + y) * 7 + 1); });
}

// Rows of the bitmap's bytes (row padding left out), for comparing pixels exactly.
inline std::vector<std::vector<uint8_t>> Rows(const TBitmap& b) {
    std::vector<std::vector<uint8_t>> rows;
    const int len = (b.Width() * BitsOfPixelFormat(b.PixelFormat()) + 7) / 8;
    for (int y = 0; y < b.Height(); ++y) rows.emplace_back(b.ScanLine(y), b.ScanLine(y) + len);
    return rows;
}
