#include "HtmlReader.h"

#include <cstring>
#include <unordered_map>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- tables -------------------------------------------------------------------------------

std::string SymbolName(TSymb s) {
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
    return "?";
}

namespace {

struct TTables {
    std::unordered_map<std::string_view, TSymb> Tags, Attrs;
    std::unordered_map<std::string_view, int> Entities;
    TTables() {
#define VELMORA_X(id, name) Tags.emplace(name, id##Sy);
        VELMORA_END_TAGS(VELMORA_X)
        VELMORA_SINGLE_TAGS(VELMORA_X)
#undef VELMORA_X
        Tags.emplace("SELECTED", SelectedAttrSy);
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
        Entities.emplace("amp", '&');
        Entities.emplace("lt", '<');
        Entities.emplace("gt", '>');
        Entities.emplace("quot", '"');
        for (int i = 0; i < 96; ++i) Entities.emplace(latin1[i], 160 + i);
    }
};

const TTables& Tables() {
    static const TTables t;
    return t;
}

// Start symbols whose tags refill the attribute list.
bool KeepsAttributes(TSymb s) {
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
    out = static_cast<int>(neg ? -v : v);
    return true;
}

}  // namespace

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

int LookupEntity(std::string_view name) {
    const auto& t = Tables().Entities;
    auto it = t.find(name);
    return it == t.end() ? -1 : it->second;
}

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
        rgb = v & 0xFFFFFF;
    }
    color = static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

// ---- sources ------------------------------------------------------------------------------

THtmlReader::THtmlReader() = default;

THtmlReader::~THtmlReader() { CloseFile(); }

void THtmlReader::CloseFile() {
    if (FFile) std::fclose(FFile);
    FFile = nullptr;
}

void THtmlReader::SetSourceFile(const std::string& fileName) {
    CloseFile();
    FFile = std::fopen(fileName.c_str(), "rb");
    if (!FFile) throw EFOpenError("Cannot open file " + fileName);
    FFilePos = FFileLen = 0;
    FKind = skFile;
}

void THtmlReader::SetSourceBuffer(const char* buffer, int length) {
    FBuff = reinterpret_cast<const unsigned char*>(buffer);
    FBuffEnd = FBuff + (buffer ? std::max(0, length) : 0);
    FKind = skBuffer;
}

void THtmlReader::SetSourceStrings(const TStringList& strings) {
    FStrings = &strings;
    FLineIndex = 0;
    FLine.clear();
    FLinePos = 0;
    FEnded = false;
    FKind = skStrings;
}

void THtmlReader::SetSourceStream(TStream& stream) {
    FStream = &stream;
    FStream->SetPosition(0);
    FLine.clear();
    FLinePos = 0;
    FEnded = false;
    FKind = skStream;
}

void THtmlReader::Start() {
    FLookAhead = -1;
    InScript = InPre = NoPSpace = FInComment = false;
    Sy = NoSy;
    LCToken.clear();
    NextCharSkipComments();
}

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
            const int64_t got = FEnded ? 0 : FStream->Read(FLine.data(), 250);
            FLine.resize(static_cast<size_t>(std::max<int64_t>(0, got)));
            if (FLine.size() < 250) {
                FLine.push_back(static_cast<char>(EofChar));
                FEnded = true;
            }
        }
        return static_cast<unsigned char>(FLine[FLinePos++]);
    case skInclude:
        if (FIncPtr < FIncEnd) return *FIncPtr++;
        FKind = FSavedKind;
        return ReadSourceChar();
    }
    return EofChar;
}

// ---- characters ---------------------------------------------------------------------------

void THtmlReader::NextChar() {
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
    if (Ch == EofChar && FInComment) throw EParseError("Open Comment at End of HTML File");
}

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
                    if (IncludeEvent && Ch == '#' && FKind != skInclude)
                        DoInclude();
                    else
                        SkipCommentBody();
                    continue;
                }
            }
            while (Ch != '>') NextChar();  // a declaration or other "<!" construct
        }
    } while (FInComment);
}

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
    const TSymb found = LookupTag(name);
    if (found != UnknownTagSy) {
        if (!endTag)
            Sy = found;
        else if (HasEndForm(found))
            Sy = EndSymbol(found);
    }
    SkipBlanks();
    Value = 0;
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
    if (pct != std::string::npos && pct + 1 == digits.size()) digits.pop_back();
    if (!DecimalValue(digits, number)) number = 0;
    Sy = savedSy;
    LCToken = savedToken;
    return true;
}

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

void THtmlReader::ReadPlainValue(std::string& text) {
    while (Ch != 9 && Ch != 13 && Ch != EofChar && Ch != ' ' && Ch != '>') {
        text.push_back(static_cast<char>(Ch));
        NextCharSkipComments();
    }
}

bool THtmlReader::ReadEntity() {
    if (Ch != '&') return false;
    Sy = TextSy;
    NextCharSkipComments();
    if (Ch == '#') {
        NextCharSkipComments();
        std::string digits;
        while (IsDigit(Ch) && digits.size() < 5) {
            digits.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        if (IsDigit(Ch)) {  // a sixth digit: the reference is text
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
        const int code = digits.empty() ? -1 : std::stoi(digits);
        if (code == 9)
            LCToken = " ";
        else if (code == 10 || (code >= 32 && code <= 255))
            LCToken.assign(1, static_cast<char>(code));
        else
            LCToken = "&#" + digits + (semi ? ";" : "");
        return true;
    }
    if (IsLetter(Ch) || IsDigit(Ch)) {
        std::string name;
        while ((IsLetter(Ch) || IsDigit(Ch)) && name.size() < 6) {
            name.push_back(static_cast<char>(Ch));
            NextCharSkipComments();
        }
        if (IsLetter(Ch) || IsDigit(Ch)) {  // a seventh character: the reference is text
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
        const int code = LookupEntity(name);
        if (code >= 0)
            LCToken.assign(1, static_cast<char>(code));
        else
            LCToken = "&" + name + (semi ? ";" : "");
        return true;
    }
    LCToken = "&";
    return true;
}

static inline bool IsTextChar(unsigned char c) {
    return c == 13 || (c >= 32 && c != '&' && c != '<' && c != '>');
}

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

void THtmlReader::ReadScript(const TScriptEvent* event) {
    if (!event || !*event) {
        TSymb s;
        do s = ScriptSymbol();
        while (s != ScriptEndSy && s != EofSy);
        return;
    }
    const TAttribute* lang = Attributes.Find(LanguageAttrSy);
    const std::string language = lang ? lang->Name : std::string();
    std::string script;
    InScript = true;
    try {
        for (;;) {
            const TSymb s = ScriptSymbol();
            if (s == ScriptEndSy || s == EofSy) break;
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
