#pragma once
// One way for every component of the kit to name and reach a settings store: default names,
// reading and writing through either kind of ini object, and a window's placement per screen
// size.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/IniFiles.h"
#include "platform/Registry.h"

// An ini object of either kind; an empty one stands for "some other object": it reads every
// value as its default and writes nothing.
struct TIniObject {
    TIniObject() = default;
    TIniObject(std::nullptr_t) {}
    TIniObject(TIniFile* ini) : Ini(ini) {}
    TIniObject(TRegIniFile* reg) : Reg(reg) {}
    bool Valid() const { return Ini || Reg; }
    TIniFile* Ini = nullptr;
    TRegIniFile* Reg = nullptr;
};

namespace AppUtils {

// The default registry key uses the application title when set.
extern bool RegUseAppTitle;
// Inserted into the default registry key when not empty.
extern std::string DefCompanyName;
// Supplies the default settings-file name when set.
extern std::function<std::string()> OnGetDefaultIniName;

// "" for none; a form gives its class name; a control its form's class name followed by its
// name; any other component "<owner form class>.<name>", or its name alone.
std::string GetDefaultSection(const QObject* component);
std::string GetDefaultIniName();
std::string GetDefaultIniRegKey();

std::string IniReadString(TIniObject ini, std::string_view section, std::string_view ident, std::string_view def);
int32_t IniReadInteger(TIniObject ini, std::string_view section, std::string_view ident, int32_t def);
void IniWriteString(TIniObject ini, std::string_view section, std::string_view ident, std::string_view value);
void IniWriteInteger(TIniObject ini, std::string_view section, std::string_view ident, int32_t value);
void IniEraseSection(TIniObject ini, std::string_view section);
void IniDeleteKey(TIniObject ini, std::string_view section, std::string_view ident);

// Show commands as the placement values store them.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3;

// "Flags", "ShowCmd", "PixelsPerInch", then "MinMaxPos" and "NormPos" each twice: plain and
// followed by the screen size "(<width>x<height>)". NormPos is the normal (restored) client
// rectangle: left, top, right, bottom.
void WriteFormPlacement(QWidget* form, TIniObject ini, std::string_view section);
// Restores what the flags ask for; the screen-size value is preferred to the plain one. Stored
// positions of another pixel density are ignored; a window that would lie off every screen is
// brought onto the available desktop. A form that cannot be resized keeps its own size.
void ReadFormPlacement(QWidget* form, TIniObject ini, std::string_view section, bool loadState, bool loadPosition);
// The "(<width>x<height>)" suffix of the form's screen.
std::string ScreenSizeSuffix(const QWidget* form);
// A rectangle brought onto the available desktop when no screen holds its top-left corner.
QRect ClampToDesktop(const QRect& r);

// A grid's column widths as integers "Item0", "Item1", .. in the section; restoring keeps a
// column's present width where no value is stored.
void SaveGridLayout(const std::vector<int>& colWidths, TIniObject ini, std::string_view section);
void RestoreGridLayout(std::vector<int>& colWidths, TIniObject ini, std::string_view section);

}  // namespace AppUtils
