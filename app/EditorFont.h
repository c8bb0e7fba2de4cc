#pragma once
// The documents' editor font, kept in section "Font" of the settings: "Name" (default
// "Courier New"), "Size" as a font height (default -12), "Bold" and "Italic" (default false).
// A font height is a size in pixels at 96 pixels per inch: a negative one is the character
// height, a positive one the cell height, which is taken for the character height as well
// (what is written back is always negative). In points a height is |height| * 72 / 96, rounded
// half away from zero, so -12 is 9 points and 9 points is written as -12 again.

class QFont;
class TRegIniFile;
class TVeFixedFont;

int FontHeightToPoints(int height);
int PointsToFontHeight(int points);

// The stored font; a name that is no fixed-pitch family keeps the editor's default family.
TVeFixedFont ReadEditorFont(const TRegIniFile& ini);
// The stored values as a font to start a font dialog from.
QFont StoredEditorFont(const TRegIniFile& ini);
// Writes the four values for the font: its family, its size as a height, bold and italic.
void WriteEditorFont(TRegIniFile& ini, const QFont& font);
