#pragma once
// The tag builders of the element dialogs: how a dialog's field values become a start tag, and
// how an existing tag's values are read back into the fields.
//
// Values are written inside double quotes, so a double quote inside a value is written as
// &quot; (the only entity the writer makes). Reading a value back decodes exactly that entity,
// nothing else: a value edited twice comes back as it was typed ("&" stays "&", a quote stays a
// quote).

#include <string>
#include <vector>

// How one attribute is written.
enum TAttrForm {
    afQuoted,    // NAME="value"
    afPlain,     // NAME=value (HR's SIZE and WIDTH)
    afBare       // NAME alone when the value is not empty (NOSHADE, CHECKED ...)
};

struct TTagAttr {
    std::string Name;
    std::string Value;          // empty: the attribute is left out
    TAttrForm Form = afQuoted;
};

// A value as written between the quotes of an attribute: '"' becomes &quot;.
std::string EncodeAttrValue(const std::string& value);
// The reverse of EncodeAttrValue: &quot; becomes '"' (letter case ignored); nothing else changes.
std::string DecodeAttrValue(const std::string& value);

// "<" + element, then for each attribute with a value, in order: a blank and the attribute in
// its form; then ">" (or nothing more when close is false: the caller goes on writing).
std::string BuildStartTag(const std::string& element, const std::vector<TTagAttr>& attrs, bool close = true);

// The element name of a tag text, upper-cased ("" for text that is not a tag).
std::string TagElement(const std::string& tagText);
// True when tagText is a start tag of element (letter case ignored).
bool IsTagOf(const std::string& tagText, const std::string& element);
// The decoded value of an attribute of a tag text; empty when absent or valueless.
std::string ReadAttr(const std::string& tagText, const std::string& attr);
// True when the tag holds the attribute, with or without a value.
bool HasAttr(const std::string& tagText, const std::string& attr);

// The link dialog's address: type + host + "/" + file with a host, else type + file.
std::string BuildURL(const std::string& type, const std::string& host, const std::string& file);

// A syntax-check result line "12:5: message": true with line 12 and column 5 when the line starts
// with a digit and both numbers stand before the first and second ':'.
bool ParseSyntaxLine(const std::string& line, int& lineNo, int& column);

// The marquee dialog's fields, in the order they are written.
struct TMarqueeFields {
    std::string Align, Behavior, Direction, ScrollAmount, ScrollDelay, Loop, Height, Width, VSpace, HSpace;
    std::string BgColor;  // the chosen colour's text; empty when none was chosen
};
// "<MARQUEE", each non-empty field as NAME="value", BGCOLOR last, ">".
std::string BuildMarqueeTag(const TMarqueeFields& f);

// The font dialog's FACE value: at most the first three faces, joined by ",".
std::string JoinFontFaces(const std::vector<std::string>& faces);
// The SIZE value: absolute gives the number without sign; otherwise below 1 as it is and from 1
// up with a "+".
std::string FontSizeValue(int size, bool absolute);
// A SIZE value read back: the number (a minus kept, a plus dropped); absolute is false for a
// signed value and true otherwise. False when the text holds no number.
bool ReadFontSize(const std::string& value, int& size, bool& absolute);
// Whether a face belongs to a FACE value ("Arial,Verdana"), letter case ignored.
bool FaceListHolds(const std::string& faceValue, const std::string& face);
