#pragma once
// The element table: the HTML elements the tag tools offer. Loaded from "elements.txt": one row
// per line, TAB-separated fields 1 name, 2 "E" when the element has no closing tag, 3 "D" when
// deprecated, 4 a description; missing fields are empty; at most 256 lines are read. The first
// row with an empty name ends the table. Program-wide; written only when loaded.

#include <array>
#include <string>

#include "attrtab.h"

struct TElementRow {
    std::string Name;
    bool Empty = false;       // no closing tag
    bool Deprecated = false;  // kept, not used
    std::string Description;
};

extern std::array<TElementRow, kTagTableRows> ElementTable;

// Empties the table, then fills it from the file. False (table left empty) when the file cannot
// be read; the caller reports it.
bool LoadElementTable(const std::string& FileName);
// Rows in use (up to the first empty name).
int ElementCount();
// The first row named Name (letter case ignored); nullptr when none.
const TElementRow* FindElement(const std::string& Name);
