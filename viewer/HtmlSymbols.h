#pragma once
// The symbols of the HTML reader: one per tag name (start and, for the first 48 names, end form),
// one per attribute name, and the few symbols that are not tags.

#include <cstdint>
#include <string>

// Tag names that have an end form, in table order.
#define VELMORA_END_TAGS(X)                                                                              \
    X(Html, "HTML") X(Title, "TITLE") X(Body, "BODY") X(Head, "HEAD") X(B, "B") X(I, "I") X(H, "H")      \
    X(Em, "EM") X(Strong, "STRONG") X(U, "U") X(Cite, "CITE") X(Var, "VAR") X(TT, "TT") X(Code, "CODE")  \
    X(Kbd, "KBD") X(Samp, "SAMP") X(OL, "OL") X(UL, "UL") X(Dir, "DIR") X(Menu, "MENU") X(DL, "DL")     \
    X(A, "A") X(Address, "ADDRESS") X(BlockQuote, "BLOCKQUOTE") X(Pre, "PRE") X(Center, "CENTER")       \
    X(Table, "TABLE") X(TD, "TD") X(TH, "TH") X(Caption, "CAPTION") X(Form, "FORM")                     \
    X(TextArea, "TEXTAREA") X(Select, "SELECT") X(Option, "OPTION") X(Font, "FONT") X(Sub, "SUB")       \
    X(Sup, "SUP") X(Big, "BIG") X(Small, "SMALL") X(P, "P") X(Map, "MAP") X(FrameSet, "FRAMESET")       \
    X(NoFrames, "NOFRAMES") X(Script, "SCRIPT") X(Div, "DIV") X(S, "S") X(Strike, "STRIKE") X(TR, "TR")

// Tag names without an end form (SELECTED and WRAP, also in this table, yield their attribute
// symbols and are not listed here).
#define VELMORA_SINGLE_TAGS(X)                                                                           \
    X(LI, "LI") X(BR, "BR") X(HR, "HR") X(DD, "DD") X(DT, "DT") X(Image, "IMG") X(Base, "BASE")        \
    X(Button, "BUTTON") X(Input, "INPUT") X(BaseFont, "BASEFONT") X(Area, "AREA") X(Frame, "FRAME")    \
    X(Page, "PAGE") X(BgSound, "BGSOUND") X(Meta, "META")

// Attribute names, one symbol each (the table's second VALUE row shares the symbol).
#define VELMORA_ATTRIBUTES(X)                                                                            \
    X(Href, "HREF") X(Name, "NAME") X(Src, "SRC") X(Alt, "ALT") X(Align, "ALIGN") X(Text, "TEXT")       \
    X(BgColor, "BGCOLOR") X(Link, "LINK") X(Background, "BACKGROUND") X(ColSpan, "COLSPAN")             \
    X(RowSpan, "ROWSPAN") X(Border, "BORDER") X(CellPadding, "CELLPADDING")                             \
    X(CellSpacing, "CELLSPACING") X(VAlign, "VALIGN") X(Width, "WIDTH") X(Start, "START")               \
    X(Value, "VALUE") X(Type, "TYPE") X(CheckBox, "CHECKBOX") X(Radio, "RADIO") X(Method, "METHOD")     \
    X(Action, "ACTION") X(Checked, "CHECKED") X(Size, "SIZE") X(MaxLength, "MAXLENGTH")                 \
    X(Cols, "COLS") X(Rows, "ROWS") X(Multiple, "MULTIPLE") X(Selected, "SELECTED") X(Face, "FACE")     \
    X(Color, "COLOR") X(Transp, "TRANSP") X(Clear, "CLEAR") X(IsMap, "ISMAP")                           \
    X(BorderColor, "BORDERCOLOR") X(UseMap, "USEMAP") X(Shape, "SHAPE") X(Coords, "COORDS")             \
    X(NoHref, "NOHREF") X(Height, "HEIGHT") X(Plain, "PLAIN") X(Target, "TARGET")                       \
    X(NoResize, "NORESIZE") X(Scrolling, "SCROLLING") X(HSpace, "HSPACE") X(Language, "LANGUAGE")       \
    X(FrameBorder, "FRAMEBORDER") X(MarginWidth, "MARGINWIDTH") X(MarginHeight, "MARGINHEIGHT")         \
    X(Loop, "LOOP") X(OnClick, "ONCLICK") X(Wrap, "WRAP") X(NoShade, "NOSHADE")                         \
    X(HttpEqv, "HTTP-EQUIV") X(Content, "CONTENT") X(EncType, "ENCTYPE")

enum TSymb : uint16_t {
    NoSy = 0,
    TextSy,          // a text run or one decoded entity (token text)
    EofSy,           // end of input
    UnknownTagSy,    // a tag name not in the table, or the end form of one without it
    OtherCharSy,     // a single character that starts no other symbol (token text)
    UnknownAttrSy,
    // (the script reader's end symbol is the end form of SCRIPT, ScriptEndSy)
    LineEndSy,       // script reading only
#define VELMORA_X(id, name) id##Sy,
    VELMORA_END_TAGS(VELMORA_X)
#undef VELMORA_X
#define VELMORA_X(id, name) id##EndSy,
    VELMORA_END_TAGS(VELMORA_X)
#undef VELMORA_X
#define VELMORA_X(id, name) id##Sy,
    VELMORA_SINGLE_TAGS(VELMORA_X)
#undef VELMORA_X
#define VELMORA_X(id, name) id##AttrSy,
    VELMORA_ATTRIBUTES(VELMORA_X)
#undef VELMORA_X
    SymbolCount
};

// The end form of a start symbol that has one.
constexpr TSymb EndSymbol(TSymb start) { return static_cast<TSymb>(start - HtmlSy + HtmlEndSy); }
constexpr bool HasEndForm(TSymb s) { return s >= HtmlSy && s <= TRSy; }

// A readable name: "B", "/B", "HREF=", "Text", ... for dumps and tests.
std::string SymbolName(TSymb s);
