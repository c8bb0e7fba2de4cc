/*
 * Translates a Qt key event into the program's virtual-key form: a one-byte key code, a byte of
 * Shift, Ctrl and Alt bits, and a flag for characters typed with AltGr. VirtualKeyFromQt combines
 * the key and modifier lookups, then adjusts the modifier bits when AltGr produced a character.
 */
#include "VirtualKeys.h"

uint8_t VirtualKeyFromQtKey(int k) {
    // Letters and digits map to their uppercase ASCII codes because Qt's key codes are consecutive
    // in each range; F1 to F24 likewise map onto consecutive codes from VK_F1.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<uint8_t>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<uint8_t>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<uint8_t>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Both characters on a punctuation key share one code, so the shifted and unshifted presses
    // give the same key.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    // Keys with no mapping give 0.
    default: return 0;
    }
}

uint8_t ShiftBitsFromQt(Qt::KeyboardModifiers mods) {
    uint8_t s = 0;
    // Only these three modifiers are carried; Meta and keypad state are dropped.
    if (mods & Qt::ShiftModifier) s |= ssShiftBit;
    if (mods & Qt::ControlModifier) s |= ssCtrlBit;
    if (mods & Qt::AltModifier) s |= ssAltBit;
    return s;
}

TVirtualKey VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    TVirtualKey v;
    v.Key = VirtualKeyFromQtKey(qtKey);
    v.Shift = ShiftBitsFromQt(mods);
    const bool printable = text.size() == 1 && text.at(0).isPrint();
    // Ctrl and Alt held together count as AltGr, as does the group-switch modifier.
    const bool altGr = (mods & Qt::GroupSwitchModifier) ||
                       ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier));
    // A single printable character typed with AltGr keeps only its Shift bit, so it is handled as
    // text and not as a Ctrl or Alt shortcut; a non-printable key keeps all its bits.
    if (printable && altGr) {
        v.AltGrChar = true;
        v.Shift &= static_cast<uint8_t>(~(ssCtrlBit | ssAltBit));
    }
    return v;
}
