#pragma once
// The editor's only font: it accepts fixed-pitch families only.

#include <QFont>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>

#include "platform/Types.h"


// Names of the screen's fixed-pitch font families, in the order the system gives them; read once.
const QStringList& FixedPitchFamilies();

class TVeFixedFont {
public:
    // The default family: "Courier New" or its stand-in "Liberation Mono" when present, else the
    // first fixed-pitch family; size 10.
    TVeFixedFont();

    const QFont& Font() const { return FFont; }
    TColor Color() const { return FColor; }
    std::string Name() const;
    int Size() const { return FFont.pointSize(); }
    uint8_t Style() const;

    void SetColor(TColor c);
    // Only a fixed-pitch family name is taken (exact, case-sensitive); others are ignored.
    void SetName(const std::string& name);
    void SetSize(int points);
    void SetStyle(uint8_t style);

    void Assign(const TVeFixedFont& Source);
    // A font of a fixed-pitch family is copied; any other raises EInvalidFixedFont.
    void Assign(const QFont& Source);
    // A QFont inside is assigned as above; anything else raises EInvalidFontParam.
    void Assign(const QVariant& Source);

    std::function<void()> OnChange;  // the owning editor recomputes its metrics

private:
    void Changed() { if (OnChange) OnChange(); }
    QFont FFont;
    TColor FColor = clWindowText;
};
