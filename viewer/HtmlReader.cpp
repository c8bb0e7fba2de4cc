/*
 * Turns HTML source text into a stream of symbols: tags with their attributes, entities and text
 * runs, plus the lookup tables for tags, attributes, named characters and color names. A source
 * (file, buffer, string list, stream, or an include buffer spliced in) feeds ReadSourceChar.
 * NextChar normalizes line ends and tabs, NextCharSkipComments hides comments and runs the include
 * hook, and NextSymbol sets Sy, LCToken, Value and Attributes for the parser. A UTF-8 page is
 * detected and decoded once into a single-byte copy, so all later reading sees one byte per
 * character. Start must be called after a source is set and before the first NextSymbol.
 */
#include "HtmlReader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- tables -------------------------------------------------------------------------------

std::string SymbolName(TSymb s) {
    // The X-macros expand one case per symbol. End forms get a leading "/" and attributes a
    // trailing "=", so the end form of a tag named "B" prints as "/B".
    switch (s) {
    case NoSy: return "None";
    case TextSy: return "Text";
    case EofSy: return "EOF";
    case UnknownTagSy: return "UnknownTag";
    case OtherCharSy: return "OtherChar";
    case UnknownAttrSy: return "UnknownAttr";
    case LineEndSy: return "LineEnd";
#define VELMORA_X(id, name) case id##Sy: return name;
        VELMORA_END_TAGS(VELMORA_X)
        VELMORA_SINGLE_TAGS(VELMORA_X)
#undef VELMORA_X
#define VELMORA_X(id, name) case id##EndSy: return "/" name;
        VELMORA_END_TAGS(VELMORA_X)
#undef VELMORA_X
#define VELMORA_X(id, name) case id##AttrSy: return name "=";
        VELMORA_ATTRIBUTES(VELMORA_X)
#undef VELMORA_X
    case SymbolCount: break;
    }
    // Reached for SymbolCount and for any value outside the enumeration.
    return "?";
}

namespace {

// Built once, on first use. The string_view keys point at string literals and static arrays, so
// they stay valid for the life of the program.
struct TTables {
    std::unordered_map<std::string_view, TSymb> Tags, Attrs;
    std::unordered_map<std::string_view, int> Entities;
    TTables() {
#define VELMORA_X(id, name) Tags.emplace(name, id##Sy);
        VELMORA_END_TAGS(VELMORA_X)
        VELMORA_SINGLE_TAGS(VELMORA_X)
#undef VELMORA_X
        Tags.emplace("SELECTED", SelectedAttrSy);
        // These two names go into the tag table, so a tag spelled SELECTED or WRAP yields the
        // attribute symbol as Sy. KeepsAttributes lists WrapAttrSy, so such a WRAP tag also
        // refills Attributes.
        Tags.emplace("WRAP", WrapAttrSy);
#define VELMORA_X(id, name) Attrs.emplace(name, id##AttrSy);
        VELMORA_ATTRIBUTES(VELMORA_X)
#undef VELMORA_X
        static const char* const latin1[96] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
            "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
            "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
            "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
            "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
            "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
            "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        // Entry i is code point 160 + i; for example "copy" at index 9 maps to 169.
        for (int i = 0; i < 96; ++i) Entities.emplace(latin1[i], 160 + i);
        // The other named characters of HTML 4, by their code points.
        static const std::pair<const char*, int> others[] = {
            {"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}, {"OElig", 338}, {"oelig", 339}, {"Scaron", 352},
            {"scaron", 353}, {"Yuml", 376}, {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195},
            {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
            {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221},
            {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240}, {"lsaquo", 8249},
            {"rsaquo", 8250}, {"euro", 8364}, {"fnof", 402}, {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915},
            {"Delta", 916}, {"Epsilon", 917}, {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921},
            {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927}, {"Pi", 928},
            {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933}, {"Phi", 934}, {"Chi", 935}, {"Psi", 936},
            {"Omega", 937}, {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
            {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954}, {"lambda", 955},
            {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959}, {"pi", 960}, {"rho", 961}, {"sigmaf", 962},
            {"sigma", 963}, {"tau", 964}, {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968},
            {"omega", 969}, {"thetasym", 977}, {"upsih", 978}, {"piv", 982}, {"bull", 8226}, {"hellip", 8230},
            {"prime", 8242}, {"Prime", 8243}, {"oline", 8254}, {"frasl", 8260}, {"weierp", 8472}, {"image", 8465},
            {"real", 8476}, {"trade", 8482}, {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594},
            {"darr", 8595}, {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658},
            {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707}, {"empty", 8709},
            {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715}, {"prod", 8719}, {"sum", 8721},
            {"minus", 8722}, {"lowast", 8727}, {"radic", 8730}, {"prop", 8733}, {"infin", 8734}, {"ang", 8736},
            {"and", 8743}, {"or", 8744}, {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756},
            {"sim", 8764}, {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804},
            {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838}, {"supe", 8839},
            {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901}, {"lceil", 8968}, {"rceil", 8969},
            {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001}, {"rang", 9002}, {"loz", 9674}, {"spades", 9824},
            {"clubs", 9827}, {"hearts", 9829}, {"diams", 9830}};
        // Entity names are case-sensitive keys, so "Scaron" and "scaron" are separate entries.
        for (const auto& [name, code] : others) Entities.emplace(name, code);
    }
};

// A function-local static: initialized on the first lookup, and C++ guarantees that initialization
// runs only once.
const TTables& Tables() {
    static const TTables t;
    return t;
}

// Start symbols whose tags refill the attribute list.
bool KeepsAttributes(TSymb s) {
    // For any other start tag, ReadTag still reads the attributes but discards them, so Attributes
    // keeps the previous listed tag's values. End tags never refill.
    switch (s) {
    case BodySy: case PSy: case BRSy: case HSy: case HRSy: case BaseSy: case OLSy: case ULSy: case ImageSy:
    case ASy: case TableSy: case TDSy: case TRSy: case THSy: case CaptionSy: case InputSy: case FormSy:
    case TextAreaSy: case SelectSy: case OptionSy: case FontSy: case BaseFontSy: case MapSy: case AreaSy:
    case FrameSetSy: case FrameSy: case ScriptSy: case DivSy: case BgSoundSy: case MetaSy: case WrapAttrSy:
        return true;
    default:
        return false;
    }
}

// ASCII only: bytes of 128 and above are neither letters nor digits, and AsciiUp returns them
// unchanged.
inline bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline unsigned char AsciiUp(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Optional sign and decimal digits only; false for anything else.
bool DecimalValue(const std::string& s, int& out) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
        if (v > 0x7FFFFFFF) return false;
    }
    out = ClampPageNumber(neg ? -v : v);
    return true;
}

}  // namespace

// The name must already be upper case; ReadTag builds it from UpCh.
TSymb LookupTag(std::string_view upperName) {
    const auto& t = Tables().Tags;
    auto it = t.find(upperName);
    return it == t.end() ? UnknownTagSy : it->second;
}

TSymb LookupAttribute(std::string_view upperName) {
    const auto& t = Tables().Attrs;
    auto it = t.find(upperName);
    return it == t.end() ? UnknownAttrSy : it->second;
}

// Code points below 256, other than 0x80 to 0x9F, are their own byte: 0xE9 stays 0xE9. Everything
// else goes through the Windows-1252 table, so 8364 maps to its 1252 byte, and anything with no
// 1252 form becomes ReplacementChar.
unsigned char CharacterFor(char32_t code) {
    if (code < 256 && !(code >= 0x80 && code < 0xA0)) return static_cast<unsigned char>(code);
    unsigned char c = 0;
    return UnicodeToWin1252(code, c) ? c : ReplacementChar;
}

// Returns -1 for an unknown name; the caller then keeps the reference as text.
int LookupEntity(std::string_view name) {
    const auto& t = Tables().Entities;
    auto it = t.find(name);
    return it == t.end() ? -1 : it->second;
}

// Tries the 16 color names first, compared in upper case. Otherwise it reads hexadecimal after
// removing the first '#'. The RGB value is stored with red in the low byte: "#FF8000" gives
// 0xFF8000, stored as 0x0080FF, and "RED" is stored as 0x0000FF.
bool ColorFromString(std::string_view s, TColor& color) {
    static const struct {
        const char* Name;
        uint32_t RGB;
    } names[16] = {{"BLACK", 0x000000}, {"MAROON", 0x800000}, {"GREEN", 0x008000}, {"OLIVE", 0x808000},
                   {"NAVY", 0x000080},  {"PURPLE", 0x800080}, {"TEAL", 0x008080},  {"GRAY", 0x808080},
                   {"SILVER", 0xC0C0C0}, {"RED", 0xFF0000},   {"LIME", 0x00FF00},  {"YELLOW", 0xFFFF00},
                   {"BLUE", 0x0000FF},  {"FUCHSIA", 0xFF00FF}, {"AQUA", 0x00FFFF}, {"WHITE", 0xFFFFFF}};
    if (s.empty()) return false;
    const std::string up = UpperCase(s.substr(0, 10));
    uint32_t rgb = 0;
    bool found = false;
    for (const auto& n : names)
        if (up == n.Name) {
            rgb = n.RGB;
            found = true;
            break;
        }
    if (!found) {
        std::string hex(s);
        const size_t hash = hex.find('#');
        if (hash != std::string::npos) hex.erase(hash, 1);
        // At most eight digits, so v fits in 32 bits. An empty string, or just "#", returns false.
        if (hex.empty() || hex.size() > 8) return false;
        uint32_t v = 0;
        for (char c : hex) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // Only the low 24 bits count: "12345678" gives 0x345678.
        rgb = v & 0xFFFFFF;
    }
    color = static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

// ---- sources ------------------------------------------------------------------------------

namespace {

// The length of the UTF-8 sequence at p (2 to 4) and its code point; 0 when there is none.
int Utf8Sequence(std::string_view s, size_t p, char32_t& cp) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(p);
    int n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || p + static_cast<size_t>(n) > s.size()) return 0;
    cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int k = 1; k < n; ++k) {
        const unsigned char t = b(p + static_cast<size_t>(k));
        if ((t & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

// The order is: a byte-order mark, then a declared charset in the first 1024 bytes, then a scan of
// the whole text.
bool PageIsUtf8(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return true;
    // A declared character set near the top.
    const std::string head = LowerCase(text.substr(0, 1024));
    for (size_t p = head.find("charset"); p != std::string::npos; p = head.find("charset", p + 1)) {
        size_t q = p + 7;
        while (q < head.size() && (head[q] == ' ' || head[q] == '=' || head[q] == '"' || head[q] == '\'')) ++q;
        // Quotes, spaces and '=' after "charset" are skipped, so charset="UTF-8" and charset=utf8
        // both match.
        if (head.compare(q, 5, "utf-8") == 0 || head.compare(q, 4, "utf8") == 0) return true;
        // An '=' among the skipped characters makes this a real declaration of some other set:
        // "charset=iso-8859-1" returns false here. The bare word "charset" in running text is
        // skipped over instead.
        if (head.find('=', p + 7) < q) return false;   // another character set is declared
    }
    // Otherwise: valid UTF-8 with at least one sequence of more than one byte.
    bool multi = false;
    for (size_t p = 0; p < text.size();) {
        if (static_cast<unsigned char>(text[p]) < 0x80) {
            ++p;
            continue;
        }
        char32_t cp = 0;
        const int n = Utf8Sequence(text, p, cp);
        // One malformed sequence anywhere means the page is not UTF-8.
        if (n == 0) return false;
        multi = true;
        p += static_cast<size_t>(n);
    }
    // Pure ASCII returns false, so it is read byte by byte like any other page.
    return multi;
}

// Each valid sequence becomes one byte through CharacterFor: C3 A9 gives 0xE9. Invalid bytes pass
// through unchanged, and a leading byte-order mark is dropped.
std::string DecodeUtf8Page(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string out;
    out.reserve(text.size());
    for (size_t p = 0; p < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        char32_t cp = 0;
        const int n = c < 0x80 ? 0 : Utf8Sequence(text, p, cp);
        if (n == 0) {
            out.push_back(static_cast<char>(c));   // not UTF-8: the byte as it stands
            ++p;
        } else {
            out.push_back(static_cast<char>(CharacterFor(cp)));
            p += static_cast<size_t>(n);
        }
    }
    return out;
}

THtmlReader::THtmlReader() = default;

// Closes the file only for the file source; other sources own nothing here.
THtmlReader::~THtmlReader() { CloseFile(); }

void THtmlReader::CloseFile() {
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
}

// Throws EFOpenError when the file cannot be opened. The whole file is read once to test it. A
// UTF-8 file is then closed and decoded into memory; any other file is rewound. FFilePos and
// FFileLen are set to zero so the first ReadSourceChar refills from the start.
void THtmlReader::SetSourceFile(const std::string& fileName) {
    CloseFile();
    FFile = std::fopen(fileName.c_str(), "rb");
    if (!FFile) throw EFOpenError("Cannot open file " + fileName);
    FFilePos = FFileLen = 0;
    FKind = skFile;
    // A UTF-8 page is read whole and decoded; any other is read as it comes.
    std::string all;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, FFile)) > 0;) all.append(chunk, n);
    if (PageIsUtf8(all)) {
        CloseFile();
        UseDecoded(all);
    } else {
        std::rewind(FFile);
    }
}

// FBuff points into FDecoded, which this reader owns, so it stays valid until the next decode.
void THtmlReader::UseDecoded(std::string_view utf8) {
    FDecoded = DecodeUtf8Page(utf8);
    FBuff = reinterpret_cast<const unsigned char*>(FDecoded.data());
    FBuffEnd = FBuff + FDecoded.size();
    FKind = skBuffer;
}

// A null buffer or a negative length gives an empty source. A non-UTF-8 buffer is read in place
// through FBuff, so it must outlive the reading.
void THtmlReader::SetSourceBuffer(const char* buffer, int length) {
    const std::string_view text(buffer ? buffer : "", buffer ? static_cast<size_t>(std::max(0, length)) : 0);
    if (PageIsUtf8(text)) return UseDecoded(text);
    FBuff = reinterpret_cast<const unsigned char*>(text.data());
    FBuffEnd = FBuff + text.size();
    FKind = skBuffer;
}

// Lines are fetched one at a time from the caller's list, which must stay alive while the reader
// uses it.
void THtmlReader::SetSourceStrings(const TStringList& strings) {
    FStrings = &strings;
    FLineIndex = 0;
    FLine.clear();
    FLinePos = 0;
    FEnded = false;
    FKind = skStrings;
}

// The whole stream is read to test for UTF-8. If it is not UTF-8, the stream is rewound to 0 and
// later read 250 bytes at a time.
void THtmlReader::SetSourceStream(TStream& stream) {
    FStream = &stream;
    FStream->SetPosition(0);
    FLine.clear();
    FLinePos = 0;
    FEnded = false;
    FKind = skStream;
    // A UTF-8 page is read whole and decoded; any other is read as it comes.
    const std::string all = stream.ReadString(stream.Size());
    if (PageIsUtf8(all)) return UseDecoded(all);
    FStream->SetPosition(0);
}

// Clears the per-document state and reads the first character, so Ch is valid before the first
// NextSymbol.
void THtmlReader::Start() {
    FLookAhead = -1;
    InScript = InPre = NoPSpace = FInComment = false;
    Sy = NoSy;
    LCToken.clear();
    NextCharSkipComments();
}

// Returns one raw byte, or EofChar at the end.
int THtmlReader::ReadSourceChar() {
    switch (FKind) {
    case skBuffer:
        return FBuff < FBuffEnd ? *FBuff++ : EofChar;
    case skFile:
        if (FFilePos >= FFileLen) {
            FFileLen = FFile ? std::fread(FFileBuf, 1, sizeof FFileBuf, FFile) : 0;
            FFilePos = 0;
            if (FFileLen == 0) return EofChar;
        }
        return static_cast<unsigned char>(FFileBuf[FFilePos++]);
    case skStrings:
        if (FLinePos >= FLine.size()) {
            FLinePos = 0;
            // Each line gets a '\r' appended so line ends reach NextChar. After the last line,
            // every call yields a one-byte line holding EofChar.
            if (FStrings && FLineIndex < FStrings->Count())
                FLine = (*FStrings)[FLineIndex++] + '\r';
            else
                FLine.assign(1, static_cast<char>(EofChar));
        }
        return static_cast<unsigned char>(FLine[FLinePos++]);
    case skStream:
        if (FLinePos >= FLine.size()) {
            FLinePos = 0;
            FLine.resize(250);
            // A short read marks the end. EofChar is appended, and every later call yields a fresh
            // line holding only EofChar.
            const int64_t got = FEnded ? 0 : FStream->Read(FLine.data(), 250);
            FLine.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
            if (FLine.size() < 250) {
                FLine.push_back(static_cast<char>(EofChar));
                FEnded = true;
            }
        }
        return static_cast<unsigned char>(FLine[FLinePos++]);
    case skInclude:
        // Once the include buffer is used up, reading resumes from the source that was
        // interrupted.
        if (FIncPtr < FIncEnd) return *FIncPtr++;
        FKind = FSavedKind;
        return ReadSourceChar();
    }
    return EofChar;
}

// ---- characters ---------------------------------------------------------------------------

void THtmlReader::NextChar() {
    // FLookAhead holds one pushed-back byte. LF, CR, CR LF and LF CR each become a single 13:
    // "a\r\nb" reads as 'a', 13, 'b'. A tab becomes a space.
    int c;
    if (FLookAhead >= 0) {
        c = FLookAhead;
        FLookAhead = -1;
    } else {
        c = ReadSourceChar();
    }
    if (c == 10) {
        const int n = ReadSourceChar();
        if (n != 13) FLookAhead = n;
        c = 13;
    } else if (c == 13) {
        const int n = ReadSourceChar();
        if (n != 10) FLookAhead = n;
    } else if (c == 9) {
        c = ' ';
    }
    Ch = static_cast<unsigned char>(c);
    UpCh = AsciiUp(Ch);
    // Hitting the end while inside a comment raises EParseError.
    if (Ch == EofChar && FInComment) throw EParseError("Open Comment at End of HTML File");
}

// On '<' the next raw byte is peeked. If it is not '!', it is pushed back and '<' is returned as
// is. Inside a script (InScript) "<!" is left as text.
void THtmlReader::NextCharSkipComments() {
    do {
        FInComment = false;
        NextChar();
        if (UpCh == '<' && !InScript) {
            const int c = ReadSourceChar();
            if (c != '!') {
                FLookAhead = c;
                break;
            }
            FInComment = true;
            NextChar();
            if (Ch == '-') {
                NextChar();
                if (Ch == '-') {
                    NextChar();
                    // "<!--#" runs the include hook, but not from inside an include buffer, so
                    // includes do not nest. Other "<!--" comments are skipped.
                    if (IncludeEvent && Ch == '#' && FKind != skInclude)
                        DoInclude();
                    else
                        SkipCommentBody();
                    // Ch is now the comment's closing '>', and the loop reads the character after
                    // it, or the first character of the include text.
                    continue;
                }
            }
            while (Ch != '>') NextChar();  // a declaration or other "<!" construct
        }
    } while (FInComment);
}

// The comment ends at two or more dashes, then optional blanks or line ends, then '>': "-- >" ends
// it, but "--x" does not. Ch is left on the '>'.
void THtmlReader::SkipCommentBody() {
    FInComment = true;
    for (;;) {
        if (Ch == '-') {
            NextChar();
            if (Ch != '-') continue;
            while (Ch == '-') NextChar();
            while (Ch == ' ' || Ch == 13) NextChar();
            if (Ch == '>') return;
            continue;
        }
        NextChar();
    }
}

// Reads the command letters after '#', then NAME=value pairs stored as NAME="value". It closes the
// comment, then hands the command and parameters to IncludeEvent.
void THtmlReader::DoInclude() {
    // Ch is the '#'.
    NextChar();
    std::string command;
    while (IsLetter(Ch)) {
        if (command.size() < MaxTokenLength) command.push_back(static_cast<char>(Ch));
        NextChar();
    }
    auto params = std::make_unique<TStringList>();
    TSymb sym;
    std::string text;
    int number;
    // Attributes are read with comment recognition off, as the comment is still open.
    const bool savedScript = InScript;
    InScript = true;
    try {
        for (;;) {
            if (!ReadAttribute(sym, text, number)) break;
            params->Add(FAttrName + "=\"" + text + "\"");
        }
    } catch (...) {
        InScript = savedScript;
        throw;
    }
    InScript = savedScript;
    SkipCommentBody();
    const char* buffer = nullptr;
    int length = 0;
    IncludeEvent(CallingObject, command, std::move(params), buffer, length);
    // The returned text is read in place through FIncPtr, so the hook's buffer must stay valid
    // until it has been read. A length of zero leaves the source unchanged.
    if (length > 0 && buffer) {
        FSavedKind = FKind;
        FKind = skInclude;
        FIncPtr = reinterpret_cast<const unsigned char*>(buffer);
        FIncEnd = FIncPtr + length;
    }
}

void THtmlReader::SkipBlanks() {
    while (Ch == ' ' || Ch == 13 || Ch == 9) NextCharSkipComments();
}

// ---- symbols ------------------------------------------------------------------------------

void THtmlReader::NextSymbol() {
    LCToken.clear();
    if (Ch == EofChar) {
        Sy = EofSy;
    } else if (!ReadTag() && !ReadEntity() && !ReadTextRun()) {
        Sy = OtherCharSy;
        LCToken.assign(1, static_cast<char>(Ch));
        NextCharSkipComments();
    }
    // NoPSpace stays set until visible content arrives; only the symbols listed clear it.
    if (NoPSpace) {
        switch (Sy) {
        case BRSy: case HSy: case HRSy: case ImageSy: case TextSy: case TableSy: case InputSy: case TextAreaSy:
        case SelectSy:
            NoPSpace = false;
            break;
        default:
            break;
        }
    }
}

bool THtmlReader::ReadTag() {
    if (UpCh != '<') return false;
    NextCharSkipComments();
    bool endTag = false;
    if (Ch == '/') {
        endTag = true;
        NextCharSkipComments();
    } else if (!(UpCh >= 'A' && UpCh <= 'Z')) {
        Sy = TextSy;
        LCToken = "<";
        return true;
    }
    Sy = UnknownTagSy;
    std::string name;
    while (UpCh >= 'A' && UpCh <= 'Z') {
        if (name.size() < MaxTokenLength) name.push_back(static_cast<char>(UpCh));
        NextCharSkipComments();
    }
    // An unknown name stays UnknownTagSy, and so does the end tag of a known tag that has no end
    // form.
    const TSymb found = LookupTag(name);
    if (found != UnknownTagSy) {
        if (!endTag)
            Sy = found;
        else if (HasEndForm(found))
            Sy = EndSymbol(found);
    }
    SkipBlanks();
    Value = 0;
    // "<H2>" reads the name "H" because digits stop the loop, then Value becomes 2. Other tags get
    // Value 0.
    if ((Sy == HSy || Sy == HEndSy) && UpCh >= '1' && UpCh <= '6') {
        Value = UpCh - '0';
        NextCharSkipComments();
    }
    const bool keep = !endTag && KeepsAttributes(Sy);
    if (keep) Attributes.Clear();
    TSymb sym;
    std::string text;
    int number;
    while (ReadAttribute(sym, text, number))
        if (keep) Attributes.Add(std::make_unique<TAttribute>(TAttribute{sym, number, text}));
    while (Ch != '>' && Ch != EofChar) NextCharSkipComments();
    if (Ch == '>') NextCharSkipComments();
    return true;
}

// Returns false when no letter starts a name, which ends the tag's attributes. A name may hold
// letters and '-'. A bare BORDER gets number 1, so "<TABLE BORDER>" counts as border 1.
bool THtmlReader::ReadAttribute(TSymb& sym, std::string& valueText, int& number) {
    sym = UnknownAttrSy;
    SkipBlanks();
    FAttrName.clear();
    valueText.clear();
    number = 0;
    if (!IsLetter(UpCh)) return false;
    FAttrName.push_back(static_cast<char>(UpCh));
    NextCharSkipComments();
    while (IsLetter(UpCh) || UpCh == '-') {
        if (FAttrName.size() < MaxTokenLength) FAttrName.push_back(static_cast<char>(UpCh));
        NextCharSkipComments();
    }
    sym = LookupAttribute(FAttrName);
    SkipBlanks();
    number = sym == BorderAttrSy ? 1 : 0;
    if (Ch == '=') {
        NextCharSkipComments();
        SkipBlanks();
        if (!ReadQuotedValue(valueText, number) && !ReadNumberValue(valueText, number)) ReadPlainValue(valueText);
    }
    return true;
}

// ReadEntity overwrites Sy and LCToken, so they are saved and restored to keep the tag's symbol.
// Line ends inside the quotes are dropped. An unclosed quote reads to the end of the text.
bool THtmlReader::ReadQuotedValue(std::string& text, int& number) {
    if (Ch != '"' && Ch != '\'') return false;
    const TSymb savedSy = Sy;
    const std::string savedToken = LCToken;
    const unsigned char quote = Ch;
    NextCharSkipComments();
    while (Ch != quote && Ch != EofChar) {
        if (Ch == 13) {
            NextCharSkipComments();
        } else if (Ch == '&') {
            ReadEntity();
            text += LCToken;
        } else {
            text.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
    }
    if (Ch == quote) NextCharSkipComments();
    text = Trim(text);
    std::string digits = text;
    const size_t pct = digits.find('%');
    // One trailing '%' is removed before the number is read: "50%" gives 50, while "12px" gives 0.
    if (pct != std::string::npos && pct + 1 == digits.size()) digits.pop_back();
    if (!DecimalValue(digits, number)) number = 0;
    Sy = savedSy;
    LCToken = savedToken;
    return true;
}

// Starts on a sign or digit and keeps the text in upper case. "80%" gives text "80%" and number
// 80. "00FF00" keeps its text but gets number 0, because it is not decimal.
bool THtmlReader::ReadNumberValue(std::string& text, int& number) {
    if (!(UpCh == '+' || UpCh == '-' || IsDigit(UpCh))) return false;
    text.assign(1, static_cast<char>(UpCh));
    NextCharSkipComments();
    while (Ch != 9 && Ch != 13 && Ch != EofChar && Ch != ' ' && Ch != '%' && Ch != '>') {
        text.push_back(static_cast<char>(UpCh));
        NextCharSkipComments();
    }
    SkipBlanks();
    if (!DecimalValue(text, number)) number = 0;
    if (Ch == '%') {
        text.push_back('%');
        NextCharSkipComments();
    }
    return true;
}

// Takes everything up to a blank, line end or '>', so "HREF=a/b.htm" keeps its slash.
void THtmlReader::ReadPlainValue(std::string& text) {
    while (Ch != 9 && Ch != 13 && Ch != EofChar && Ch != ' ' && Ch != '>') {
        text.push_back(static_cast<char>(Ch));
        NextCharSkipComments();
    }
}

// Decodes a character reference into LCToken as TextSy. A malformed or unknown reference is kept
// as its own text.
bool THtmlReader::ReadEntity() {
    if (Ch != '&') return false;
    Sy = TextSy;
    NextCharSkipComments();
    if (Ch == '#') {
        NextCharSkipComments();
        const bool hex = Ch == 'x' || Ch == 'X';
        std::string digits;
        if (hex) {
            digits.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        // A decimal reference takes at most five digits and a hexadecimal one at most six. One
        // more digit makes the whole reference text: "&#123456" stays "&#123456".
        const size_t most = hex ? 7 : 5;   // the "x" and six hexadecimal digits, or five decimal ones
        auto isDigit = [&](unsigned char c) { return hex ? std::isxdigit(c) != 0 : IsDigit(c); };
        while (isDigit(Ch) && digits.size() < most) {
            digits.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        if (isDigit(Ch)) {  // one digit more: the reference is text
            digits.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
            LCToken = "&#" + digits;
            return true;
        }
        bool semi = false;
        if (Ch == ';') {
            semi = true;
            NextCharSkipComments();
        }
        const size_t first = hex ? 1 : 0;
        // "&#;" and "&#x;" have no digits and stay as written.
        if (digits.size() <= first) {
            LCToken = "&#" + digits + (semi ? ";" : "");
            return true;
        }
        // The value cannot overflow long: six hexadecimal digits are at most 0xFFFFFF. Examples:
        // "&#233;" gives byte 0xE9, "&#x20AC;" goes through CharacterFor, and "&#9;" gives a
        // space.
        const long code = std::strtol(digits.c_str() + first, nullptr, hex ? 16 : 10);
        if (code == 9 || code == 13)
            LCToken = " ";
        else if (code == 10 || (code >= 32 && code <= 255))
            LCToken.assign(1, static_cast<char>(code));   // 128..159 are the page's own characters
        else if (code >= 256)
            LCToken.assign(1, static_cast<char>(CharacterFor(static_cast<char32_t>(code))));
        else   // a control character stays as written
            LCToken = "&#" + digits + (semi ? ";" : "");
        return true;
    }
    if (IsLetter(Ch) || IsDigit(Ch)) {
        std::string name;
        while ((IsLetter(Ch) || IsDigit(Ch)) && name.size() < MaxEntityName) {
            name.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        if (IsLetter(Ch) || IsDigit(Ch)) {  // a name longer than any: the reference is text
            name.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
            LCToken = "&" + name;
            return true;
        }
        bool semi = false;
        if (Ch == ';') {
            semi = true;
            NextCharSkipComments();
        }
        // "&amp;" gives '&'. An unknown name such as "&foo;" keeps its ';' as text. The ';' is
        // optional either way.
        const int code = LookupEntity(name);
        if (code >= 0)
            LCToken.assign(1, static_cast<char>(CharacterFor(static_cast<char32_t>(code))));
        else
            LCToken = "&" + name + (semi ? ";" : "");
        return true;
    }
    // A lone '&' not followed by '#', a letter or a digit is text.
    LCToken = "&";
    return true;
}

// Line ends, printable ASCII other than '&' and '<', and every byte of 128 or more count as text.
static inline bool IsTextChar(unsigned char c) {
    return c == 13 || (c >= 32 && c != '&' && c != '<');
}

// Limited to MaxTextRun bytes; longer text comes out as several TextSy symbols. Outside PRE, each
// run of blanks and line ends collapses to one space: "a \r  b" gives "a b". In PRE they are kept,
// line ends as 13.
bool THtmlReader::ReadTextRun() {
    if (!IsTextChar(Ch)) return false;
    while (LCToken.size() < MaxTextRun && IsTextChar(Ch)) {
        if (!InPre && (Ch == ' ' || Ch == 13)) {
            LCToken.push_back(' ');
            SkipBlanks();
        } else {
            LCToken.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
    }
    Sy = TextSy;
    return true;
}

// ---- scripts ------------------------------------------------------------------------------

TSymb THtmlReader::ScriptSymbol() {
    LCToken.clear();
    if (Ch == EofChar) return EofSy;
    if (Ch == 13) {
        NextCharSkipComments();
        return LineEndSy;
    }
    if (Ch == '<') {
        LCToken = "<";
        NextCharSkipComments();
        while (LCToken.size() < 8 && (Ch == '/' || IsLetter(Ch))) {
            LCToken.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        if (Ch == '>') {
            LCToken.push_back('>');
            NextCharSkipComments();
        }
        return SameText(LCToken, "</script>") ? ScriptEndSy : UnknownTagSy;
    }
    while (LCToken.size() < MaxTextRun && Ch != 13 && Ch != EofChar && Ch != '<') {
        LCToken.push_back(static_cast<char>(Ch));
        NextCharSkipComments();
    }
    return TextSy;
}

// With no event, the script is only skipped; InScript stays false then, so "<!--" inside it is
// still handled as a comment. With an event, InScript is set so comments stay in the text, and the
// script is collected, tag text included.
void THtmlReader::ReadScript(const TScriptEvent* event) {
    if (!event || !*event) {
        TSymb s;
        do s = ScriptSymbol();
        while (s != ScriptEndSy && s != EofSy);
        return;
    }
    // LANGUAGE comes from the SCRIPT tag's attributes, which ReadTag refilled for ScriptSy.
    const TAttribute* lang = Attributes.Find(LanguageAttrSy);
    const std::string language = lang ? lang->Name : std::string();
    std::string script;
    InScript = true;
    try {
        for (;;) {
            const TSymb s = ScriptSymbol();
            if (s == ScriptEndSy || s == EofSy) break;
            // Lines are joined with CR LF. The event runs only after "</script>" or the end of the
            // text has been read.
            if (s == LineEndSy)
                script += "\r\n";
            else
                script += LCToken;
        }
    } catch (...) {
        InScript = false;
        throw;
    }
    InScript = false;
    (*event)(CallingObject, language, script);
}

// Reads from the start of the current source, skipping scripts without running them. FRAMESET
// returns true. Any body-level start tag or the end of the text returns false, while text and
// other tags are passed over. The source is consumed, and any exception gives false.
bool THtmlReader::IsFrameSetDocument() {
    try {
        Start();
        NextSymbol();
        for (;;) {
            switch (Sy) {
            case FrameSetSy:
                return true;
            case ScriptSy:
                ReadScript(nullptr);
                break;
            case BodySy: case PSy: case HSy: case HRSy: case OLSy: case ULSy: case DirSy: case MenuSy: case DLSy:
            case AddressSy: case BlockQuoteSy: case PreSy: case ImageSy: case TableSy: case FormSy: case EofSy:
                return false;
            default:
                break;
            }
            NextSymbol();
        }
    } catch (...) {
        return false;
    }
}
