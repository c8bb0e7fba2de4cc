#pragma once
// The entity table (characters to HTML entity texts and back) and the QuickKeys (26 texts bound
// to the letters A..Z, inserted for Ctrl+Q followed by the letter).

#include <array>
#include <string>

struct TEntity {
    unsigned char Code;  // Windows-1252 character
    const char* Text;    // with "&" and ";"
};

// The 101 rows, in their fixed order.
extern const std::array<TEntity, 101> EntityTable;

// The entity text of the first row with Code; empty when there is none.
std::string EntityNameOf(unsigned char Code);
// For "&#" decimal digits ";" the number (0 when the digits are no valid number); otherwise the
// code of the first row whose text equals S exactly (letter case matters); 0 when none. A
// number above 255 is returned as it is: it names no character of this text, so callers leave
// such an entity as written.
int EntityCodeOf(const std::string& S);

struct TQuickKey {
    char Letter;       // 'A'..'Z'
    std::string Text;  // empty by default
};

// Program-wide; loaded by the main window at start-up, changed by its QuickKeys dialog.
extern std::array<TQuickKey, 26> QuickKeys;

// The text of a letter (either case); empty for anything that is no letter.
std::string QuickKeyText(char Letter);
// Reads "A".."Z" of section "QuickKeys" under the settings key (missing values read as empty).
void LoadQuickKeys();
// Writes the 26 texts to "A".."Z" of section "QuickKeys".
void SaveQuickKeys();
