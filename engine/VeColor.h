#pragma once
// A text and background colour pair with defaults (the editor's selection colours).

#include <functional>

#include "platform/Types.h"

class TVeColors {
public:
    TVeColors(TColor DefaultText, TColor DefaultBack)
        : FTextColor(DefaultText), FBackColor(DefaultBack), FDefText(DefaultText), FDefBack(DefaultBack) {}

    TColor TextColor() const { return FTextColor; }
    TColor BackColor() const { return FBackColor; }
    bool UseDefault() const { return FUseDefault; }
    TColor DefaultTextColor() const { return FDefText; }
    TColor DefaultBackColor() const { return FDefBack; }

    // A new value is stored and notified; UseDefault is cleared when it differs from the
    // colour's default.
    void SetTextColor(TColor c);
    void SetBackColor(TColor c);
    // True restores both defaults and notifies; False only clears the flag.
    void SetUseDefault(bool v);
    // Copies both colours (and the flag) from Other, then notifies.
    void Assign(const TVeColors& Other);

    // Called after every change (the owning editor repaints).
    std::function<void()> OnChange;

private:
    void Changed() { if (OnChange) OnChange(); }
    TColor FTextColor, FBackColor;
    TColor FDefText, FDefBack;
    bool FUseDefault = true;
};
