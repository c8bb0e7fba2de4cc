/*
 * Keeps the program-wide attribute table and answers lookups against it. Loading reads at most
 * kTagTableRows lines through ReadTableLines, splits each at TABs and fills one row per line,
 * padding short lines with empty fields. AttributeAppliesTo, GetAttributeType and ListAttributes
 * scan the rows in order, stop at the first empty name and filter each row through RowAdmits.
 * AttributeValues chains GetAttributeType, the entity lists below and a font-size override, then
 * cuts the resulting parenthesised text into separate values.
 */
#include "attrtab.h"

#include <cerrno>
#include <cstdio>

#include "platform/Win1252.h"

// A row whose Name is empty ends every scan below, so the default rows left after the loaded lines
// act as the terminator.
std::array<TAttributeRow, kTagTableRows> AttributeTable;

namespace {

// Maps an entity type name, as written in field 4, to the literal list text that AttributeValues
// splits.
struct TEntityList {
    const char* Type;
    const char* Values;
};

// Shared by %Pixels;, %Length; and NUMBER: a fixed set of suggested numbers, not a range check.
const char* const kNumbers = "(0|1|2|3|4|5|6|7|8|9|10|20|30|40|50|100|200|300|400)";
// Replaces whatever type the table gives for SIZE of FONT or BASEFONT; the signed entries keep
// their + or - because IsValueChar accepts both.
const char* const kFontSizes = "(-7|-6|-5|-4|-3|-2|-1|1|2|3|4|5|6|7|+1|+2|+3|+4|+5|+6|+7)";

// Matched by exact, case-sensitive comparison in EntityValueList, so a type written in other
// letter case finds no list.
const TEntityList kEntityLists[] = {
    {"%CAlign;", "(top|bottom|left|right)"},
    {"%IAlign;", "(top|middle|bottom|left|right)"},
    {"%LAlign;", "(top|bottom|left|right)"},
    {"%TAlign;", "(left|center|right)"},
    {"%Color;", "(aqua|black|blue|fuchsia|gray|green|lime|maroon|navy|olive|purple|red|silver|teal|white|yellow)"},
    {"%TFrame;", "(void|above|below|hsides|lhs|rhs|vsides|box|border)"},
    {"%TRules;", "(none|groups|rows|cols|all)"},
    {"%Shape;", "(rect|circle|poly|default)"},
    {"%InputType;", "(TEXT|PASSWORD|CHECKBOX|RADIO|SUBMIT|RESET|FILE|HIDDEN|IMAGE|BUTTON)"},
    {"%Scope;", "(row|col|rowgroup|colgroup)"},
    {"%Pixels;", kNumbers},
    {"%Length;", kNumbers},
    {"NUMBER", kNumbers},
    {"%MediaDesc;", "(screen|tty|tv|projection|handheld|print|braille|aural|all)"},
    {"%ContentType;", "(text/css|text/html|text/plain|application/x-www-form-urlencoded)"},
    {"%FrameTarget;", "(_blank|_self|_parent|_top)"},
    {"%LinkTypes;",
     "(alternate|stylesheet|start|next|prev|contents|index|glossary|copyright|chapter|section|subsection|"
     "appendix|help|bookmark)"},
    {"%Charset;",
     "(ISO-8859-1|ISO-8859-2|windows-1250|shift_jis|euc-jp|big5|euc-tw|gb2312|KO18-R|ISO-8859-5|"
     "windows-1251|ISO-8859-7|windows-1253|ISO-8859-9|UTF-16|UTF-8|UTF-7)"},
    {"%LanguageCode;", "(ar|de|el|en|es|fi|fr|he|hi|it|ja|ko|nl|no|pl|pt|ru|sv|zh)"},
};

bool IsFontElement(const std::string& Element) { return SameText(Element, "FONT") || SameText(Element, "BASEFONT"); }

// Characters kept inside a value; anything else, such as blanks or the parentheses, is dropped
// rather than ending the value.
bool IsValueChar(char c) {
    return c == '+' || c == '-' || c == '.' || c == '/' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Every TAB is a field boundary, so n TABs give n+1 fields with empty strings between adjacent
// TABs; e.g. "a\t\tb" gives "a", "", "b", and an empty line gives one empty field.
std::vector<std::string> SplitTabFields(const std::string& Line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = Line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(Line.substr(start, tab - start));
    fields.push_back(Line.substr(start));
    return fields;
}

// Reads byte by byte so that LF and CRLF line ends both work; a CR inside a line stays part of it.
bool ReadTableLines(const std::string& FileName, std::vector<std::string>& Lines) {
    Lines.clear();
    std::FILE* f = std::fopen(FileName.c_str(), "rb");
    if (!f) return false;
    std::string line;
    bool ok = true;
    // Stops once kTagTableRows lines are collected and leaves the rest of the file unread, so
    // LoadAttributeTable can index AttributeTable by line number without going past its end.
    for (int c; static_cast<int>(Lines.size()) < kTagTableRows;) {
        c = std::fgetc(f);
        if (c == EOF) {
            if (std::ferror(f)) ok = false;
            if (!line.empty() && line.back() == '\r') line.pop_back();  // a last line ended by CR alone
            // A file not ending in LF still yields its last line, but nothing after the final LF
            // adds a row.
            if (!line.empty()) Lines.push_back(line);
            break;
        }
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    std::fclose(f);
    // On a read error no partial result is returned, so the loader leaves the table empty.
    if (!ok) Lines.clear();
    return ok;
}

bool LoadAttributeTable(const std::string& FileName) {
    // Cleared before reading, so a failed load leaves an empty table rather than rows of an
    // earlier file.
    for (TAttributeRow& r : AttributeTable) r = TAttributeRow();
    std::vector<std::string> lines;
    if (!ReadTableLines(FileName, lines)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = SplitTabFields(lines[i]);
        // Pads to eight fields so the reads below never index past the end; fields beyond the
        // eighth are ignored.
        f.resize(8);
        TAttributeRow& r = AttributeTable[i];
        r.Name = f[0];
        r.Inclusive = f[1] == "+";
        // The blank on each side lets RowAdmits find whole names by searching for " NAME "; e.g.
        // "TD TH" becomes " TD TH ", in which " T " is not found.
        r.Elements = " " + f[2] + " ";
        r.ValueType = f[3];
        r.Extra = f[4];
        r.Deprecated = f[5] == "D";
        // Only the first character of field 7 is kept; an empty field gives 0.
        r.Code = f[6].empty() ? 0 : f[6][0];
        r.Description = f[7];
    }
    return true;
}

bool RowAdmits(const TAttributeRow& Row, const std::string& Element) {
    const bool found = UpperCase(Row.Elements).find(" " + UpperCase(Element) + " ") != std::string::npos;
    // For a row without "+" the list names the refused elements, so such a row with an empty list
    // admits every element.
    return Row.Inclusive ? found : !found;
}

bool AttributeAppliesTo(const std::string& Attr, const std::string& Element) {
    for (const TAttributeRow& r : AttributeTable) {
        // Rows after the first empty name are never reached, even if they hold data.
        if (r.Name.empty()) break;
        if (SameText(r.Name, Attr) && RowAdmits(r, Element)) return true;
    }
    return false;
}

std::string GetAttributeType(const std::string& Attr, const std::string& Element) {
    for (const TAttributeRow& r : AttributeTable) {
        if (r.Name.empty()) break;
        // Several rows may share a name with different element lists; the first row that admits
        // Element decides the type.
        if (SameText(r.Name, Attr) && RowAdmits(r, Element)) return r.ValueType;
    }
    return std::string();
}

void ListAttributes(const std::string& Element, TStrings& Strings) {
    for (const TAttributeRow& r : AttributeTable) {
        if (r.Name.empty()) break;
        if (RowAdmits(r, Element)) Strings.Add(r.Name);
    }
}

std::string EntityValueList(const std::string& Type) {
    for (const TEntityList& e : kEntityLists)
        if (Type == e.Type) return e.Values;
    return std::string();
}

bool OffersScreenFonts(const std::string& Attr, const std::string& Element) {
    return IsFontElement(Element) && SameText(Attr, "FACE");
}

std::vector<std::string> AttributeValues(const std::string& Attr, const std::string& Element) {
    std::string type = GetAttributeType(Attr, Element);
    // An entity type is swapped for its list; a type already written as "(a|b)" has no entry and
    // passes through unchanged.
    if (std::string list = EntityValueList(type); !list.empty()) type = list;
    if (IsFontElement(Element) && SameText(Attr, "SIZE")) type = kFontSizes;
    std::vector<std::string> values;
    // A plain word type with no entity list, or an attribute no row admits, yields no values.
    if (type.empty() || type[0] != '(') return values;
    std::string value;
    // Values end only at '|'; e.g. "(left|center|right)" gives left, center, right, since the
    // parentheses are not value characters. Two bars in a row push an empty value.
    for (char c : type) {
        if (c == '|') {
            values.push_back(value);
            value.clear();
        } else if (IsValueChar(c)) {
            value += c;
        }
    }
    // The last value has no bar after it, so it is pushed here; a list ending in "|)" adds no
    // empty value at the end.
    if (!value.empty()) values.push_back(value);
    return values;
}
