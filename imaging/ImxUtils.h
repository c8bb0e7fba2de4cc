#pragma once
// Small helpers shared by the imaging operations: the open hash set used to count colours, DIB
// row lengths, bit reversal, the rectangle test of a selection polygon and the snapping of a
// line end while a selection is drawn.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Types.h"

// An open hash set of 32-bit values. The first value of a slot lives in the slot itself; a chain
// is made only when a second value falls into the same slot.
class THash1 {
public:
    explicit THash1(int bits);
    ~THash1();
    THash1(const THash1&) = delete;
    THash1& operator=(const THash1&) = delete;

    // True when the value was not yet present.
    bool Insert(uint32_t value);
    int Count() const { return FCount; }

private:
    struct Node {
        uint32_t Value;
        Node* Next;
    };
    uint32_t FMask;
    std::vector<uintptr_t> FSlots;   // a value (state 1) or a chain's first node (state 2)
    std::vector<uint8_t> FStates;    // 0 empty, 1 one value, 2 chain
    int FCount = 0;
};

// Bytes of one device-independent row: ((width * bits + 31) div 32) * 4.
int DibRowLength(int width, int bitsPerPixel);
// Bits of a pixel format (the device format counts 0).
int PixelFormatBits(TPixelFormat pf);
// Bit i moves to bit 7 - i.
void ReverseBits(uint8_t& b);
// True only for four points whose edges alternate between horizontal and vertical.
bool IsRectanglePolygon(const TPoint* points, int count);
// Moves the start of a line drawn to (x, y) so that the line becomes horizontal, vertical or
// diagonal, whichever is nearest.
void SnapLineEnd(int x, int y, int& startX, int& startY);

// Progress of an image operation: the percentage done (it may pass 100 on the last row).
using TImxProgressEvent = std::function<void(TObject* Sender, int Percent)>;

// The rectangle an operation works on (inclusive on both ends) and where it reports progress.
struct TImxArea {
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    TImxProgressEvent OnProgress;
    TObject* Sender = nullptr;
};

// The whole bitmap as an area.
TImxArea WholeArea(const TBitmap& b, const TImxProgressEvent& progress = {}, TObject* sender = nullptr);

// Cuts the area to the bitmap; false when nothing of it is left.
bool ClipArea(const TBitmap& b, TImxArea& a);

// Calls row(line, y) for every row of the area cut to the bitmap, top to bottom, reporting
// progress after each row with 100 / ((Y2 - Y1) + 0.5) per row.
template <class F>
void ForEachAreaRow(TBitmap& b, TImxArea a, F&& row) {
    if (!ClipArea(b, a)) return;
    const double step = 100.0 / ((a.Y2 - a.Y1) + 0.5);
    for (int y = a.Y1; y <= a.Y2; ++y) {
        row(b.ScanLine(y), y, a);
        if (a.OnProgress) a.OnProgress(a.Sender, int((y - a.Y1 + 1) * step));
    }
}

inline uint8_t ClampByte(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }
