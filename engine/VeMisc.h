#pragma once
// Keyboard helpers of the editor classes.

#include <cstdint>

// Shift-state bits as the command tables keep them.
constexpr uint8_t vssShift = 2;
constexpr uint8_t vssCtrl = 4;
constexpr uint8_t vssAlt = 8;

// The present state of the Shift, Ctrl and Alt keys as 2, 4 and 8 added together.
uint8_t VeGetShiftState();
