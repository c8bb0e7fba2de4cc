/*
 * Reads the live Shift, Ctrl and Alt state from Qt and packs it into the vss bits.
 */
#include "VeMisc.h"

#include <QGuiApplication>

uint8_t VeGetShiftState() {
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    uint8_t s = 0;
    if (m & Qt::ShiftModifier) s |= vssShift;
    if (m & Qt::ControlModifier) s |= vssCtrl;
    if (m & Qt::AltModifier) s |= vssAlt;
    return s;
}
