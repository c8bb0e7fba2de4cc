#pragma once
// The tag model: one HTML tag parsed into a name and an ordered list of attributes, changed
// and written back as text; and the HTML scanner it rests on, with NextWord, which walks a
// whole HTML text item by item.
//
// The scanner's state (quote mode and the kind of the last item) belongs to one walk: each
// parse starts from the same known state, and a text that ends inside quotes leaves nothing
// behind for the next caller. The scanner never writes into the caller's text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of scanner items.
enum THTMLItemKind : uint8_t {
    hkOther = 0,
    hkText = 1,          // a word of text
    hkTagName = 2,       // a word after "<"
    hkAttrName = 3,      // a word after a tag name, attribute name or value
    hkAmp = 4,           // "&"
    hkEntityName = 5,    // a word after "&"
    hkSemicolon = 6,     // ";"
    hkAttrValue = 7,     // a word after "="
    hkTagOpen = 8,       // "<"
    hkTagClose = 9,      // ">"
    hkEquals = 10,       // "="
    hkBang = 11,         // "!" right after "<"
    hkDeclWord = 12,     // a word other than "--" after "<!"
    hkCommentText = 13,  // words inside a comment
    hkCommentOpen = 14,  // "--" after "<!" or after a closing "--"
    hkCommentClose = 15  // "--" after comment text
};

// One walk's scanner state. A fresh state reads as if a tag had just closed: a leading word is
// text.
struct THTMLScanState {
    bool InQuotes = false;          // a double quote switched into quote mode
    uint8_t LastKind = hkTagClose;  // kind of the item returned last
};

// Reads the next item of Text from Pos (0-based), which it advances. Line feeds, carriage
// returns and tabs count as blanks. Outside quotes blanks separate items and "!", "&", ";", "<",
// "=", ">" are items by themselves; inside quotes nothing separates and "<", ">" are items by
// themselves. A double quote switches the mode and belongs to the item being read, so a quoted
// value with blanks is one item with its quotes. An item still open when the text ends is
// returned as it stands. Returns false (Item empty) when nothing is left.
bool ScanHTMLItem(std::string_view Text, size_t& Pos, THTMLScanState& State, std::string& Item,
                  uint8_t& Kind);

struct THTMLAttr {
    std::string Name;
    std::string Value;  // empty when the attribute has no value; keeps the quotes it has
};

// Attributes in order of appearance or addition.
class THTMLAttrList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const THTMLAttr& operator[](int i) const { return FItems.at(static_cast<size_t>(i)); }
    THTMLAttr& operator[](int i) { return FItems.at(static_cast<size_t>(i)); }
    THTMLAttr& Add(const std::string& name, const std::string& value = std::string());
    void Delete(int i);
    void Clear() { FItems.clear(); }

private:
    std::vector<THTMLAttr> FItems;
};

class THTMLTag {
public:
    // Text beginning with "<" is parsed; any other text becomes the upper-cased name with no
    // attributes. Parsing keeps the name as written; a value is stored as SetAttrValue stores it;
    // a tag without its ">" ends at the end of the text.
    explicit THTMLTag(const std::string& TagText = std::string());

    std::string Name;
    THTMLAttrList Attributes;

    // "<" + Name, then " name" or " name=value" per attribute, then ">".
    std::string GetText() const;
    // The value of the last attribute named Attr (letter case ignored), with the blanks,
    // control characters and double quotes around it removed; empty when there is none.
    std::string GetAttrValue(const std::string& Attr) const;
    // Gives Value to every attribute named Attr (letter case ignored), or appends the attribute
    // when there is none. The value is stored as QuoteAttrValue makes it.
    void SetAttrValue(const std::string& Attr, const std::string& Value);
    // Name and value by position; empty when Index is outside the list.
    std::string AttrName(int Index) const;
    std::string AttrValue(int Index) const;

private:
    void Parse(const std::string& TagText);
};

// How an attribute value is written in a tag. A value wrapped in double quotes stays wrapped
// (a value that opens a quote and never closes it is closed); a value that would break the tag
// unquoted (blanks, control characters, quotes, "<", ">", "=", "`") is wrapped; an empty value
// stays empty. A double quote inside the value is written as &quot;.
std::string QuoteAttrValue(const std::string& Value);

// The next item of a whole HTML text from Pos (0-based), built from scanner items: a tag from
// "<" to ">" with its names upper-cased and its values in double quotes (Kind 1), a word
// (Kind 2), or an entity from "&" to ";" (Kind 3). A valueless attribute keeps a blank after
// its name. State carries the scanner between calls of one walk (start with a fresh one).
// Returns false when the text holds no further item; an item still open at the end of the
// text is returned completed.
bool NextWord(std::string_view Text, int& Pos, std::string& Item, uint8_t& Kind, THTMLScanState& State);
