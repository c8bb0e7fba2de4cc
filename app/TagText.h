#pragma once
// Text rules of the document window's conversions and tag aids, free of any window: removing
// the tags of one element, finding entities and the characters they stand for, reading a tag
// (its element name, attributes, and where it lies around a position), and an editor's text
// as one string for searches that cross lines.

#include <string>
#include <string_view>
#include <vector>

#include "engine/VeEditP.h"
#include "engine/VeView.h"

// Text without every tag that starts with "<" + Name (compared character by character, case as
// given, so "B" also takes "<BR>" but never "</B>"): from that "<" through the next ">".
std::string RemoveTagsNamed(std::string_view Text, std::string_view Name);

// The next entity of Line at or after From: the last "&" before the first ";" that follows an
// "&". Start is at the "&", End one past the ";". False when there is none.
bool FindNextEntity(std::string_view Line, size_t From, size_t& Start, size_t& End);

// What an entity ("&eacute;", "&#233;") becomes: a character code 1..255; 0 for an unknown
// entity; -1 for one left as written: the markup entities of "<", ">", "&" and '"' (named or
// numeric, which would turn text into live markup) and numbers with no Windows-1252 character.
// "&nbsp;" gives 0xA0 and "&shy;" 0xAD; numbers above 255 give their Windows-1252 character.
int EntityCharacter(const std::string& Entity);

// The element name of a tag text: the last character taken as a blank, the text from the
// second character up to the first blank, upper-cased ("<a href=x>" gives "A").
std::string TagElementName(const std::string& TagText);
// The tag text, upper-cased, holds a blank followed by Attr (upper case).
bool TagHasAttribute(const std::string& TagText, const std::string& Attr);

// The tag around a selection of Text (SelStart..SelEnd, offsets; equal for a caret): "<"
// searched backward from SelEnd, ">" forward from SelStart. TagStart is at the "<", TagEnd one
// past the ">"; an end that is not found stays at its starting point.
void TagAround(std::string_view Text, size_t SelStart, size_t SelEnd, size_t& TagStart, size_t& TagEnd);

// An editor's text as one string, each paragraph followed by one LF, with the way between
// offsets in it and paragraph positions.
struct TDocumentText {
    explicit TDocumentText(TParaList& store);
    TParaPos At(size_t offset) const;
    size_t Offset(TParaPos pos) const;
    // The next start tag of Element (upper case) at or after From: "<" + Element followed by
    // a blank, a line break or ">".
    size_t FindStartTag(const std::string& element, size_t from) const;
    std::string Text, Upper;  // Upper: Text upper-cased
    std::vector<size_t> Starts;  // offset of each paragraph's first character
};
