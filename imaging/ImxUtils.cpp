/*
 * Implements THash1, a set of 32-bit values whose slot is picked by the low bits of the value. It
 * holds the first value of a slot inline and chains further ones on the heap. The rest are small
 * helpers for row sizes, bit order, polygon shape, line snapping and area clipping.
 */
#include "ImxUtils.h"

#include <cstdlib>

THash1::THash1(int bits)
    : FMask((uint32_t(1) << bits) - 1), FSlots(size_t(1) << bits, 0), FStates(size_t(1) << bits, 0) {}

THash1::~THash1() {
    for (size_t i = 0; i < FSlots.size(); ++i) {
        // Only slots in state 2 own heap nodes; state 1 slots hold a plain value.
        if (FStates[i] != 2) continue;
        Node* n = reinterpret_cast<Node*>(FSlots[i]);
        while (n) {
            Node* next = n->Next;
            delete n;
            n = next;
        }
    }
}

bool THash1::Insert(uint32_t value) {
    // With 13 bits, 0x2001 and 0x4001 both land in slot 1. The second insert turns the slot into a
    // two-node chain with the old value first.
    const uint32_t slot = value & FMask;
    switch (FStates[slot]) {
    case 0:
        FSlots[slot] = value;
        FStates[slot] = 1;
        break;
    case 1: {
        if (uint32_t(FSlots[slot]) == value) return false;
        Node* second = new Node{value, nullptr};
        // The slot now holds the chain head's address instead of a value, which is why the slots
        // are uintptr_t.
        FSlots[slot] = reinterpret_cast<uintptr_t>(new Node{uint32_t(FSlots[slot]), second});
        FStates[slot] = 2;
        break;
    }
    default: {
        Node* n = reinterpret_cast<Node*>(FSlots[slot]);
        for (;;) {
            if (n->Value == value) return false;
            if (!n->Next) break;
            n = n->Next;
        }
        n->Next = new Node{value, nullptr};
        break;
    }
    }
    // Duplicates returned earlier, so FCount counts distinct values.
    ++FCount;
    return true;
}

int DibRowLength(int width, int bitsPerPixel) {
    // Width 5 at 24 bits: (120 + 31) / 32 = 4 words, so 16 bytes. The 64-bit product keeps large
    // widths from overflowing.
    return int((int64_t(width) * bitsPerPixel + 31) / 32 * 4);
}

int PixelFormatBits(TPixelFormat pf) {
    return BitsOfPixelFormat(pf);
}

void ReverseBits(uint8_t& b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= uint8_t(0x80 >> i);
    b = r;
}

bool IsRectanglePolygon(const TPoint* p, int count) {
    if (count != 4 || !p) return false;
    // Either starting edge is accepted, so the points may begin on a horizontal or a vertical
    // side. Four equal points also pass.
    auto horizontal = [&](int i) { return p[i].Y == p[(i + 1) % 4].Y; };
    auto vertical = [&](int i) { return p[i].X == p[(i + 1) % 4].X; };
    const bool startH = horizontal(0) && vertical(1) && horizontal(2) && vertical(3);
    const bool startV = vertical(0) && horizontal(1) && vertical(2) && horizontal(3);
    return startH || startV;
}

void SnapLineEnd(int x, int y, int& startX, int& startY) {
    const int dx = x - startX, dy = y - startY;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int d = std::abs(adx - ady);
    // When one side exceeds the other by more than 30, the line snaps straight: vertical by taking
    // the end's x, horizontal by taking its y.
    if (ady > adx + 30) {
        startX = x;
        return;
    }
    if (ady < adx - 30) {
        startY = y;
        return;
    }
    // Otherwise the start moves by d along one axis until |dx| equals |dy|. From start (0,0) to
    // (10,14), d is 4 and the line is steep, so startY becomes 4, giving dx = dy = 10.
    const bool steep = ady > adx;
    if (dx < 0 && dy < 0) {
        if (steep) startX += d; else startY += d;
    } else if (dx >= 1 && dy >= 1) {
        if (steep) startY += d; else startX += d;
    } else if (dx < 1 && dy >= 1) {
        if (steep) startX += d; else startY -= d;
    } else if (dx >= 1 && dy < 1) {
        if (steep) startX -= d; else startY += d;
    }
}

TImxArea WholeArea(const TBitmap& b, const TImxProgressEvent& progress, TObject* sender) {
    return TImxArea{0, 0, b.Width() - 1, b.Height() - 1, progress, sender};
}

bool ClipArea(const TBitmap& b, TImxArea& a) {
    // Afterwards, X2 < X1 or Y2 < Y1 means no pixel of the area lies in the bitmap.
    a.X1 = std::max(a.X1, 0);
    a.Y1 = std::max(a.Y1, 0);
    a.X2 = std::min(a.X2, b.Width() - 1);
    a.Y2 = std::min(a.Y2, b.Height() - 1);
    return a.X1 <= a.X2 && a.Y1 <= a.Y2;
}
