/*
 * Holds the document window's fixed-text insert commands as one constant table, with a lookup by
 * menu object name. It also builds HTML lists from a block of selected lines. The list builders
 * split the selection into lines and add a start tag line. They put a marker chosen by a per-kind
 * rule before each non-empty line and close with an end tag line, every output line ended by CR
 * LF.
 */
#include "TagCommands.h"

#include <cstring>
#include <vector>

#include "engine/Stuff.h"
#include "platform/Win1252.h"

namespace {

// Rows are searched in order, so a Name must be unique to be found. Captions may repeat, as with
// the two "Disc" rows, because the LI and UL forms are told apart only by Name. The entity rows
// near the end insert the entity text itself, not the character it stands for.
const TTagCommand kTagCommands[] = {
    {"EM1", "&Emphasis", "Ctrl+E", "<EM>", "</EM>"},
    {"STRONG1", "&Strong", "Ctrl+G", "<STRONG>", "</STRONG>"},
    {"Underline1", "Un&derline", nullptr, "<U>", "</U>"},
    {"FixedWidth1", "Fi&xed-Width", nullptr, "<TT>", "</TT>"},
    {"Strikethrough1", "Stri&kethrough", nullptr, "<STRIKE>", "</STRIKE>"},
    {"Big1", "Bi&g", nullptr, "<BIG>", "</BIG>"},
    {"Small1", "&Small", nullptr, "<SMALL>", "</SMALL>"},
    {"Subscript1", "S&ubscript", nullptr, "<SUB>", "</SUB>"},
    {"Superscript1", "Su&perscript", nullptr, "<SUP>", "</SUP>"},
    {"CODE1", "&CODE", nullptr, "<CODE>", "</CODE>"},
    {"CITE1", "CI&TE", nullptr, "<CITE>", "</CITE>"},
    {"SAMP1", "S&AMP", nullptr, "<SAMP>", "</SAMP>"},
    {"KBD1", "&KBD", nullptr, "<KBD>", "</KBD>"},
    {"VAR1", "&VAR", nullptr, "<VAR>", "</VAR>"},
    {"DFN1", "&DFN", nullptr, "<DFN>", "</DFN>"},
    {"BLINK1", "&BLINK", nullptr, "<BLINK>", "</BLINK>"},
    {"Q1", "Q", nullptr, "<Q>", "</Q>"},
    {"AU1", "A&U", nullptr, "<AU>", "</AU>"},
    {"PERSON1", "PE&RSON", nullptr, "<PERSON>", "</PERSON>"},
    {"ACRONYM1", "ACRON&YM", nullptr, "<ACRONYM>", "</ACRONYM>"},
    {"ABBREV1", "ABBREV", nullptr, "<ABBREV>", "</ABBREV>"},
    {"INS1", "I&NS", nullptr, "<INS>", "</INS>"},
    {"DEL1", "DE&L", nullptr, "<DEL>", "</DEL>"},
    {"Style11", "Style &1", nullptr, "<H1>", "</H1>"},
    {"Style21", "Style &2", nullptr, "<H2>", "</H2>"},
    {"Style31", "Style &3", nullptr, "<H3>", "</H3>"},
    {"Style41", "Style &4", nullptr, "<H4>", "</H4>"},
    {"Style51", "Style &5", nullptr, "<H5>", "</H5>"},
    {"Style61", "Style &6", nullptr, "<H6>", "</H6>"},
    {"BlockQuote1", "Block &Quote", nullptr, "<BLOCKQUOTE>", "</BLOCKQUOTE>"},
    {"Preformatted1", "&Preformatted", nullptr, "<PRE>", "</PRE>"},
    {"Plaintext1", "Plain&text", nullptr, "<PLAINTEXT>", "</PLAINTEXT>"},
    {"Address1", "&Address", nullptr, "<ADDRESS>", "</ADDRESS>"},
    {"Banner1", "Banner", nullptr, "<BANNER>", "</BANNER>"},
    {"Comment1", "&Comment", nullptr, "<!-- ", " -->"},
    {"MarkasHEAD1", "H&EAD", nullptr, "<HEAD>", "</HEAD>"},
    {"MarkasBODY1", "B&ODY", nullptr, "<BODY>", "</BODY>"},
    {"MarkasHTML1", "HTM&L", nullptr, "<HTML>", "</HTML>"},
    {"Center1", "&Center", "Ctrl+U", "<CENTER>", "</CENTER>"},
    {"LeftJustify1", "Left Justify", nullptr, "<P ALIGN=\"left\">", "</P>"},
    {"RightJustify1", "Right Justify", nullptr, "<P ALIGN=\"right\">", "</P>"},
    {"NoBreak1", "&No Break <NOBR>", nullptr, "<NOBR>", "</NOBR>"},
    {"ListItem1", "&List Item <LI> ... </LI>", "Ctrl+L", "<LI>", "</LI>"},
    {"Row1", "Row", nullptr, "<TR>", "</TR>"},
    {"Heading2", "Heading", nullptr, "<TH>", "</TH>"},
    {"Data1", "Data", nullptr, "<TD>", "</TD>"},
    {"HardRule1", "Horizontal &Rule <HR>", "Ctrl+H", "<HR>", nullptr},
    {"LineBreak1", "Line &Break <BR>", "Ctrl+Return", "<BR>", nullptr},
    {"WordBreak1", "&Word Break <WBR>", nullptr, "<WBR>", nullptr},
    {"EndParagraphP1", "End Paragraph </P>", nullptr, "</P>", nullptr},
    {"EndAnchorA1", "End Anchor </A>", nullptr, "</A>", nullptr},
    {"DefinitionTermDT1", "Definition Term <DT>", nullptr, "<DT>", nullptr},
    {"DefinitionItemDD1", "Definition Item <DD>", "Ctrl+D", "<DD>", nullptr},
    {"Disc1", "Disc", nullptr, "<LI TYPE=\"disc\">", nullptr},
    {"Circle1", "Circle", nullptr, "<LI TYPE=\"circle\">", nullptr},
    {"Square1", "Square", nullptr, "<LI TYPE=\"square\">", nullptr},
    {"Disc2", "Disc", nullptr, "<UL TYPE=\"disc\">", nullptr},
    {"Circle2", "Circle", nullptr, "<UL TYPE=\"circle\">", nullptr},
    {"Square2", "Square", nullptr, "<UL TYPE=\"square\">", nullptr},
    {"ABC1", "A, B, C, ...", nullptr, "<OL TYPE=\"A\">", nullptr},
    {"abc2", "a, b, c, ...", nullptr, "<OL TYPE=\"a\">", nullptr},
    {"IIIII1", "I, II, III, ...", nullptr, "<OL TYPE=\"I\">", nullptr},
    {"iiiiii1", "i, ii, iii, ...", nullptr, "<OL TYPE=\"i\">", nullptr},
    {"N1231", "1, 2, 3, ...", nullptr, "<OL TYPE=\"1\">", nullptr},
    {"LessThanSymbol1", "&Less Than Symbol", nullptr, "&lt;", nullptr},
    {"GreaterThanSymbol1", "&Greater Than Symbol", nullptr, "&gt;", nullptr},
    {"AmpersandSymbol1", "&Ampersand Symbol", nullptr, "&amp;", nullptr},
    {"DoublequoteSymbol1", "&Double-quote Symbol", nullptr, "&quot;", nullptr},
    {"NonbreakingSpace1", "&Non-breaking Space", nullptr, "&nbsp;", nullptr},
    {"SoftHyphen1", "Soft &Hyphen", nullptr, "&shy;", nullptr},
    {"Copyright1", "&Copyright \xA9", nullptr, "&copy;", nullptr},
    {"Registered1", "&Registered \xAE", nullptr, "&reg;", nullptr},
    {"TradeMark1", "&Trade Mark", nullptr, "&#153;", nullptr},
};

}  // namespace

// The span covers the whole static table, so it stays valid for the program's whole run.
std::span<const TTagCommand> TagCommands() { return kTagCommands; }

// Linear scan comparing Name exactly, letter case included, returning the first matching row. For
// example "Disc2" gives the UL row, not the LI row of "Disc1".
const TTagCommand* FindTagCommand(const char* name) {
    for (const TTagCommand& c : kTagCommands)
        if (std::strcmp(c.Name, name) == 0) return &c;
    return nullptr;
}

// --- lists from lines ---------------------------------------------------------------------------

namespace {

// Splits at LF and drops one CR right before it, so CR LF and bare LF both work. Empty text gives
// no lines, and a final line break adds no empty line because the loop stops once start reaches
// the end. So "a\r\nb\r\n" gives "a" and "b", while "a\r\n\r\nb" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        size_t end = nl;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}

// Marker is called only for non-empty lines, and its result goes in front of the line; empty lines
// stay bare CR LF. Only the two tags this adds go through LowerCaseTags, so the lines' own text
// keeps its case.
template <class Marker>
std::string Wrap(const std::string& text, const std::string& tag, Marker marker) {
    std::string out = LowerCaseTags("<" + tag + ">") + "\r\n";
    for (const std::string& line : SplitLines(text)) {
        if (!line.empty()) out += marker(line);
        out += line + "\r\n";
    }
    return out + LowerCaseTags("</" + tag + ">") + "\r\n";
}

}  // namespace

std::string ListFromLines(const std::string& Text, const std::string& Tag) {
    return Wrap(Text, Tag, [](const std::string& line) {
        // The test runs on an upper-cased copy, so a line already holding "<li>" gets nothing
        // added. A line "apple" becomes "<LI>apple", with the tag in the configured case.
        return AnsiUpperCase(line).find("<LI>") == std::string::npos ? LowerCaseTags("<LI>") : std::string();
    });
}

std::string DefinitionListFromLines(const std::string& Text) {
    return Wrap(Text, "DL", [](const std::string& line) {
        // Reading line[0] is always in range because Wrap never calls the marker for an empty
        // line. An indented "  term" gets DD in front of it, indent kept, and "term" gets DT.
        return LowerCaseTags(line[0] == ' ' || line[0] == '\t' ? "<DD>" : "<DT>");
    });
}

// Uses bare LF line ends, unlike the CR LF of the list builders.
const char* const kStandardOutline = "<HTML>\n<HEAD>\n\n</HEAD>\n\n<BODY>\n\n</BODY>\n</HTML>\n";
