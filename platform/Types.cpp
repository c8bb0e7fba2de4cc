/*
 * Rectangle arithmetic on half-open TRect values, and resolution of TColor values to RGB. System
 * colours are read from the Qt application palette when a GUI application exists, and from a fixed
 * table otherwise.
 */
#include "Types.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; rectangles that only touch, such as
    // {0,0,5,5} and {5,0,9,5}, give an empty result and false.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) {
        dst = TRect{};
        return false;
    }
    dst = r;
    return true;
}

TRect UnionRect(const TRect& a, const TRect& b) {
    // An empty rectangle adds nothing, so a zero TRect does not stretch the union to the origin.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

void OffsetRect(TRect& r, int32_t dx, int32_t dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

// Positive dx and dy grow the rectangle on both sides and negative ones shrink it: {10,10,20,20}
// inflated by 2 becomes {8,8,22,22}.
void InflateRect(TRect& r, int32_t dx, int32_t dy) {
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}

namespace {
// Classic desktop colours, used where no application palette exists (no QGuiApplication).
constexpr TColor kFallback[25] = {
    0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF};

TColor FromPalette(int index) {
    if (index < 0 || index > 24) return clBlack;
    // Without a QGuiApplication the palette cannot be read, so the table answers.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return kFallback[index];
    QPalette p = QGuiApplication::palette();
    QColor c;
    switch (index) {
    case 1: case 4: case 15: case 22: c = p.color(QPalette::Button); break;
    case 5: c = p.color(QPalette::Base); break;
    case 7: case 8: c = p.color(QPalette::Text); break;
    case 9: case 14: c = p.color(QPalette::HighlightedText); break;
    case 2: case 13: c = p.color(QPalette::Highlight); break;
    case 16: c = p.color(QPalette::Dark); break;
    case 17: c = p.color(QPalette::Disabled, QPalette::Text); break;
    case 18: c = p.color(QPalette::ButtonText); break;
    case 20: c = p.color(QPalette::Light); break;
    case 21: c = p.color(QPalette::Shadow); break;
    case 23: c = p.color(QPalette::ToolTipText); break;
    case 24: c = p.color(QPalette::ToolTipBase); break;
    case 12: c = p.color(QPalette::Mid); break;
    // Indices with no palette role here keep the table's colour.
    default: return kFallback[index];
    }
    return RGB(c.red(), c.green(), c.blue());
}
}  // namespace

TColor ColorToRGB(TColor c) {
    // A negative value has the system-colour bit set and its low byte is the index. Other values
    // lose their high byte, so clNone becomes 0xFFFFFF and clDefault becomes 0.
    if (c < 0) return FromPalette(c & 0xFF);
    return c & 0x00FFFFFF;
}

QColor ToQColor(TColor c) {
    TColor v = ColorToRGB(c);
    return QColor(GetRValue(v), GetGValue(v), GetBValue(v));
}

TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
