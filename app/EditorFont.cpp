/*
 * Reads and writes the editor font in section "Font". ReadEditorFont builds the editor's own font
 * and StoredEditorFont a QFont, both from the same four keys and defaults. WriteEditorFont turns a
 * QFont back into those keys, so a font picked in a dialog that started from StoredEditorFont
 * comes back through the two height conversions.
 */
#include "EditorFont.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/editor/VeFont.h"
#include "platform/Types.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {
constexpr char kSection[] = "Font";
}

// With MulDiv's rounding, a height of -16 gives 16 * 72 / 96 = 12 points; abs makes a positive
// cell height count the same as a negative one.
int FontHeightToPoints(int height) { return MulDiv(std::abs(height), 72, 96); }

// The negative result marks a character height: 12 points gives -(12 * 96 / 72) = -16.
int PointsToFontHeight(int points) { return -MulDiv(points, 96, 72); }

TVeFixedFont ReadEditorFont(const TRegIniFile& ini) {
    TVeFixedFont font;
    font.SetName(ini.ReadString(kSection, "Name", "Courier New"));
    font.SetSize(FontHeightToPoints(ini.ReadInteger(kSection, "Size", -12)));
    uint8_t style = 0;
    if (ini.ReadBool(kSection, "Bold", false)) style = fsBold;
    if (ini.ReadBool(kSection, "Italic", false)) style |= fsItalic;
    font.SetStyle(style);
    return font;
}

QFont StoredEditorFont(const TRegIniFile& ini) {
    QFont font(ToQString(ini.ReadString(kSection, "Name", "Courier New")));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A stored height of 0 gives 0 points; the floor of 1 keeps the point size at a usable value.
    font.setPointSize(std::max(1, FontHeightToPoints(ini.ReadInteger(kSection, "Size", -12))));
    font.setBold(ini.ReadBool(kSection, "Bold", false));
    font.setItalic(ini.ReadBool(kSection, "Italic", false));
    return font;
}

void WriteEditorFont(TRegIniFile& ini, const QFont& font) {
    // A font sized in pixels keeps its pixel size as the character height.
    const int height = font.pointSizeF() > 0 ? PointsToFontHeight(static_cast<int>(std::lround(font.pointSizeF())))
                                             : -std::max(1, font.pixelSize());
    ini.WriteString(kSection, "Name", FromQString(font.family()));
    ini.WriteInteger(kSection, "Size", height);
    ini.WriteBool(kSection, "Bold", font.bold());
    ini.WriteBool(kSection, "Italic", font.italic());
}
