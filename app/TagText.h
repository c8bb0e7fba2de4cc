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

struct TIntelliTagOptions;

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

// The value of Attr in a tag text: after the first place where Attr followed by "=" occurs
// (letter case ignored), a value starting with a double quote runs to the next double quote,
// any other to the first blank or, without one, to ">". &quot; in it becomes '"'. Empty when
// the tag has no such attribute.
std::string TagAttributeValue(const std::string& TagText, const std::string& Attr);

// The caption of the context menu's edit item: "Edit " and the tag text, cut to its first 20
// characters and " ..." when it has 21 or more.
std::string EditTagCaption(const std::string& TagText);

// The file name at Col (from 1) of Line: the first run of letters, digits, "-" and "_", a dot
// and another such run whose span Start..Start+Length (Start from 1) holds Col. False when none
// does.
bool FileNameAt(const std::string& Line, int Col, std::string& Name);

// The names of the document's start tags, upper-cased, each once, in the order found; end tags,
// comments and declarations left out.
std::vector<std::string> StartTagNames(const std::vector<std::string>& Lines);

// The intelligent tag insert on one line: false when the line does not match the options'
// rule (starting with, ending with or containing SearchFor; letter case ignored unless
// CaseSensitive); else Out is FirstTag + line (start of line), line + FirstTag (end of line) or
// FirstTag + line + SecondTag (both).
bool IntelliTagLine(const std::string& Line, const TIntelliTagOptions& Options, std::string& Out);

// True when Text is one tag of Element (upper case): it starts with "<", its first ">" outside
// double quotes is its last character, and its element name is Element.
bool IsSingleTagOf(const std::string& Text, const std::string& Element);

// The start tag a dialog built (NewTag) for an edited tag (OldTag), with the attributes of the
// old tag that the dialog does not handle (Known, upper case) carried through unchanged: the old
// tag's attributes keep their order, each one the dialog handles taking the dialog's value (or
// going when the dialog leaves it out); the dialog's attributes the old tag did not have follow
// in the dialog's order.
std::string KeepOtherAttributes(const std::string& OldTag, const std::string& NewTag,
                                const std::vector<std::string>& Known);

// An image map element as the map editor reads it: its name, the picture's DEFAULT link, its
// CIRCLE and RECT areas, and the AREA tags it cannot read (other shapes, coordinates that are no
// numbers), which go back into the map unchanged. Errors: the messages for areas left unread.
struct TMapAreas {
    std::string Name, DefaultUrl;
    struct TArea {
        bool Circle = false;
        std::vector<int> Coords;
        std::string Url, Target;
    };
    std::vector<TArea> Areas;
    std::vector<std::string> Unread;
    std::vector<std::string> Errors;
};
TMapAreas ReadMapElement(const std::string& Element);
// The map editor's lines, each followed by a LF, with the unread AREA tags put back, one a line,
// before the map's end tag.
std::string MapElementText(const std::vector<std::string>& Lines, const std::vector<std::string>& Unread);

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
