/*
 * Setters of a two-colour pair with defaults: each stores a changed value and calls Changed, which
 * runs OnChange when set; choosing a colour other than its default clears UseDefault, and Assign
 * copies all three fields.
 */
#include "VeColor.h"

void TVeColors::SetTextColor(TColor c) {
    if (c == FTextColor) return;
    if (c != FDefText) FUseDefault = false;
    FTextColor = c;
    Changed();
}

void TVeColors::SetBackColor(TColor c) {
    if (c == FBackColor) return;
    if (c != FDefBack) FUseDefault = false;
    FBackColor = c;
    Changed();
}

void TVeColors::SetUseDefault(bool v) {
    FUseDefault = v;
    if (!v) return;
    FTextColor = FDefText;
    FBackColor = FDefBack;
    Changed();
}

void TVeColors::Assign(const TVeColors& Other) {
    FTextColor = Other.FTextColor;
    FBackColor = Other.FBackColor;
    FUseDefault = Other.FUseDefault;
    Changed();
}
