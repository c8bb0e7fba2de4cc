#pragma once
// Windows virtual-key codes and shift bits, as the editor's key tables keep them, and the one
// map from Qt key events to them. A character typed through AltGr stays a character: its key
// comes without the Ctrl and Alt bits.

#include <QString>
#include <Qt>
#include <cstdint>

constexpr uint8_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                  VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                  VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                  VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                  VK_F1 = 0x70, VK_F2 = 0x71, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;

// Shift bits of the key tables.
constexpr uint8_t ssShiftBit = 2, ssCtrlBit = 4, ssAltBit = 8;

struct TVirtualKey {
    uint8_t Key = 0;       // 0: no virtual key for this Qt key
    uint8_t Shift = 0;     // 2 Shift, 4 Ctrl, 8 Alt added together
    bool AltGrChar = false;  // a character typed through AltGr (no Ctrl or Alt bits then)
};

// The virtual key of a Qt key code (Qt::Key), 0 when there is none.
uint8_t VirtualKeyFromQtKey(int qtKey);
uint8_t ShiftBitsFromQt(Qt::KeyboardModifiers mods);
// A key event's virtual key and shift bits; text is the event's text.
TVirtualKey VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
