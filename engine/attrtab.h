#pragma once
// The attribute table: which attributes the tag tools offer for which elements, and the values
// each attribute takes. Loaded from "attributes.txt": one row per line, TAB-separated fields
//   1 name, 2 "+" when the element list is inclusive, 3 element names separated by blanks,
//   4 value type (an entity such as "%CAlign;", a list "(a|b|c)", or a word such as "NUMBER"),
//   5 extra, 6 "D" when deprecated, 7 a code character, 8 a description;
// missing fields are empty; at most 256 lines are read. The first row with an empty name ends
// the table. Program-wide; written only when loaded.

#include <array>
#include <string>
#include <vector>

#include "platform/Classes.h"

struct TAttributeRow {
    std::string Name;
    bool Inclusive = false;   // Elements lists the elements admitted (else those refused)
    std::string Elements;     // " " + field 3 + " "
    std::string ValueType;
    std::string Extra;        // kept, not used
    bool Deprecated = false;  // kept, not used
    char Code = 0;            // kept, not used
    std::string Description;  // kept, not used
};

constexpr int kTagTableRows = 256;
extern std::array<TAttributeRow, kTagTableRows> AttributeTable;

// Empties the table, then fills it from the file. False (table left empty) when the file cannot
// be read; the caller reports it.
bool LoadAttributeTable(const std::string& FileName);

// Whether the row admits Element: " " + Element + " " is searched in Elements (letter case
// ignored, whole names only); an inclusive row admits what it finds, any other row what it
// does not find.
bool RowAdmits(const TAttributeRow& Row, const std::string& Element);
// True when some row named Attr (letter case ignored) admits Element.
bool AttributeAppliesTo(const std::string& Attr, const std::string& Element);
// ValueType of the first row named Attr that admits Element; empty when none.
std::string GetAttributeType(const std::string& Attr, const std::string& Element);
// Adds, in table order, the name of every row that admits Element (a name may come twice).
void ListAttributes(const std::string& Element, TStrings& Strings);

// The values offered for Attr of Element, in order: the value list of its type (an entity type
// replaced by its list; "SIZE" of "FONT" and "BASEFONT" always the font sizes), each value
// made of the characters + - . / 0-9 A-Z _ a-z of the list between the "|"s. Screen fonts for
// "FACE" are not included (the menu adds them).
std::vector<std::string> AttributeValues(const std::string& Attr, const std::string& Element);
// The value list text of an entity type ("%TAlign;" gives "(left|center|right)"); empty when
// Type is no known entity.
std::string EntityValueList(const std::string& Type);
// True for "FACE" of "FONT" or "BASEFONT": the screen fonts are offered too.
bool OffersScreenFonts(const std::string& Attr, const std::string& Element);

// Splits a line at TAB characters (a line end is not part of the line).
std::vector<std::string> SplitTabFields(const std::string& Line);
// The first lines (at most kTagTableRows) of a file without their line ends; false when the
// file cannot be read.
bool ReadTableLines(const std::string& FileName, std::vector<std::string>& Lines);
