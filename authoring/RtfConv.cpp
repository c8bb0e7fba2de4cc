#include "RtfConv.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "engine/HtmlEscape.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// Where the characters of a group go.
enum class TDest : uint8_t { Text, Skip, FontTable, ColorTable, Info, Title };
enum class TAlign : uint8_t { Left, Center, Right, Justify };

constexpr int kDefaultHalfPoints = 24;  // 12 points, FONT SIZE 3

// Char and Raw compare this struct whole: a change in any field starts a new run.
struct TCharFmt {
    bool Bold = false, Italic = false, Underline = false;
    int Font = -1;  // -1: the document's default font
    int Color = 0;  // index into the colour table; 0 the automatic colour
    int HalfPoints = kDefaultHalfPoints;
    bool operator==(const TCharFmt&) const = default;
};

struct TGroupState {
    TCharFmt Fmt;
    TDest Dest = TDest::Text;
    TAlign Align = TAlign::Left;
    int Uc = 1;  // fallback characters after a \u character
};

struct TRun {
    TCharFmt Fmt;
    std::string Html;  // escaped text; blanks in it are the text's own
};

// Groups whose text is not part of the page.
const char* const kSkipped[] = {
    "stylesheet", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
    "footerf", "footnote", "object", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
    "themedata", "colorschememapping", "latentstyles", "datastore", "revtbl", "filetbl", "fldinst",
    "objdata", "shppict", "nonshppict", "bkmkstart", "bkmkend", "xe", "tc", "txe"};

// Named characters as Windows-1252 bytes.
const std::map<std::string_view, char> kSymbols = {
    {"emdash", '\x97'}, {"endash", '\x96'}, {"lquote", '\x91'}, {"rquote", '\x92'},
    {"ldblquote", '\x93'}, {"rdblquote", '\x94'}, {"bullet", '\x95'}};

// Maps half-points to HTML sizes 1 to 7 by whole points, dropping the half. 24 half-points is 12
// pt and size 3, 21 is 10 pt and size 2, and anything from 28 pt up is 7.
int HtmlFontSize(int halfPoints) {
    const int pt = halfPoints / 2;
    if (pt < 9) return 1;
    if (pt < 11) return 2;
    if (pt < 13) return 3;
    if (pt < 16) return 4;
    if (pt < 20) return 5;
    if (pt < 28) return 6;
    return 7;
}

// Keeps all its state in members and is used once, by RTFToHtml. Page only has something to show
// after Run has returned rtfOk.
class TRtfReader {
public:
    TRtfReader(std::string_view rtf, uint32_t flags) : S(rtf), Flags(flags) {}

    int32_t Run();
    std::string Page(const std::string& title) const;

private:
    void ControlWord(std::string_view word, bool hasParam, int param);
    void Char(char c);
    void Raw(const std::string& html);  // markup into the current paragraph
    void EndParagraph();
    std::string OpenTags(const TCharFmt& f) const;
    std::string CloseTags(const TCharFmt& f) const;

    std::string_view S;
    uint32_t Flags;
    // Read position in S; Run advances it past every character it handles.
    size_t P = 0;
    TGroupState St;
    std::vector<TGroupState> Stack;
    bool StarPending = false;  // "\*" seen: the group's destination is skipped
    int FallbackLeft = 0;      // characters still to drop after a \u character
    // Set from \deff; a run in this font gets no FACE.
    int DefaultFont = -1;
    std::map<int, std::string> Fonts;
    int TableFont = -1;  // the font whose name the font table gives now
    std::string FontName;
    std::vector<int> Colors;  // 0xRRGGBB, -1 for the automatic colour
    // Components of the colour-table entry being read. ColorGiven is set by any of them, and an
    // entry with none is the automatic colour.
    int Red = 0, Green = 0, Blue = 0;
    bool ColorGiven = false;
    std::string DocTitle;
    std::vector<TRun> Runs;  // the paragraph being read
    // The alignment of the last text written into the paragraph, which is what its P tag gets.
    TAlign ParaAlign = TAlign::Left;
    std::vector<std::string> Paragraphs;
};

void TRtfReader::Char(char c) {
    if (FallbackLeft > 0) {
        --FallbackLeft;
        return;
    }
    switch (St.Dest) {
    case TDest::Text: {
        const std::string html = HtmlEscape(std::string(1, c));
        // A new run starts only when the formatting differs from the last run's, so "a{\b b}c"
        // gives three runs.
        if (Runs.empty() || !(Runs.back().Fmt == St.Fmt)) Runs.push_back({St.Fmt, {}});
        Runs.back().Html += html;
        // Alignment comes from the text actually written, so a \qc after the last character of a
        // paragraph does not change that paragraph's P.
        ParaAlign = St.Align;
        break;
    }
    case TDest::FontTable:
        if (c == ';') {
            // ";" closes one font entry. With TableFont -1, no \f was seen and the name is
            // dropped.
            if (TableFont >= 0) Fonts[TableFont] = Trim(FontName);
            FontName.clear();
        } else {
            FontName += c;
        }
        break;
    case TDest::ColorTable:
        if (c == ';') {
            // ";" closes one colour entry. An entry with no \red, \green or \blue is -1, the
            // automatic colour; \red255\green128\blue0; gives 0xFF8000.
            Colors.push_back(ColorGiven ? (Red << 16 | Green << 8 | Blue) : -1);
            Red = Green = Blue = 0;
            ColorGiven = false;
        }
        break;
    case TDest::Title: DocTitle += c; break;
    case TDest::Skip:
    case TDest::Info: break;
    }
}

void TRtfReader::Raw(const std::string& html) {
    if (St.Dest != TDest::Text) return;
    if (Runs.empty() || !(Runs.back().Fmt == St.Fmt)) Runs.push_back({St.Fmt, {}});
    Runs.back().Html += html;
    ParaAlign = St.Align;
}

// FACE is written only for a non-default font with a non-empty name in the table. COLOR is written
// only for an index inside the table whose entry is not automatic. SIZE is written only when the
// HTML size differs from that of 12 points.
std::string TRtfReader::OpenTags(const TCharFmt& f) const {
    std::string attrs;
    if (!(Flags & rtfNoFontFace) && f.Font >= 0 && f.Font != DefaultFont)
        if (auto it = Fonts.find(f.Font); it != Fonts.end() && !it->second.empty())
            attrs += " FACE=\"" + HtmlEscape(it->second) + "\"";
    if (!(Flags & rtfNoFontColor) && f.Color > 0 && f.Color < static_cast<int>(Colors.size()) && Colors[f.Color] >= 0)
        attrs += " COLOR=\"#" + AnsiLowerCase(IntToHex(static_cast<uint64_t>(Colors[f.Color]), 6)) + "\"";
    if (!(Flags & rtfNoFontSize) && HtmlFontSize(f.HalfPoints) != HtmlFontSize(kDefaultHalfPoints))
        attrs += " SIZE=\"" + IntToStr(HtmlFontSize(f.HalfPoints)) + "\"";
    std::string out;
    if (!attrs.empty()) out += "<FONT" + attrs + ">";
    if (f.Bold) out += "<B>";
    if (f.Italic) out += "<I>";
    if (f.Underline) out += "<U>";
    return out;
}

// Closes in reverse order to OpenTags. Whether a FONT was opened is decided by building the open
// tags again, so the two cannot disagree.
std::string TRtfReader::CloseTags(const TCharFmt& f) const {
    std::string out;
    if (f.Underline) out += "</U>";
    if (f.Italic) out += "</I>";
    if (f.Bold) out += "</B>";
    if (OpenTags(f).rfind("<FONT", 0) == 0) out += "</FONT>";
    return out;
}

// Writes the runs as one P, each run wrapped in its own tags, then starts a new empty paragraph. A
// paragraph with no runs gets "&nbsp;" so its P is not empty.
void TRtfReader::EndParagraph() {
    static const char* const kAlign[] = {"", " ALIGN=\"CENTER\"", " ALIGN=\"RIGHT\"", " ALIGN=\"JUSTIFY\""};
    std::string body;
    for (const TRun& r : Runs) body += OpenTags(r.Fmt) + r.Html + CloseTags(r.Fmt);
    if (Runs.empty()) body = "&nbsp;";
    // Long paragraphs are broken into lines at the text's own blanks.
    std::string p = std::string("<P") + kAlign[static_cast<int>(ParaAlign)] + ">";
    size_t lineStart = 0;
    int tagDepth = 0;  // inside a tag's "<...>": its blanks are kept
    for (char c : body) {
        if (c == '<') ++tagDepth;
        if (c == '>' && tagDepth > 0) --tagDepth;
        // A blank breaks the line once more than 72 characters have been written since the last
        // break, and CR LF takes the blank's place. Blanks inside tags, such as the one in "<FONT
        // FACE=...>", are never break points.
        if (c == ' ' && tagDepth == 0 && p.size() - lineStart > 72) {
            p += "\r\n";
            lineStart = p.size();
            continue;
        }
        p += c;
    }
    p += "</P>";
    Paragraphs.push_back(std::move(p));
    Runs.clear();
    // The next paragraph starts with the alignment now in force.
    ParaAlign = St.Align;
}

void TRtfReader::ControlWord(std::string_view w, bool hasParam, int param) {
    const bool on = !hasParam || param != 0;
    if (StarPending) {
        // "\*" and a destination: the group is left out (the destinations read here have no "\*").
        StarPending = false;
        St.Dest = TDest::Skip;
        return;
    }
    if (FallbackLeft > 0 && w != "u") {
        --FallbackLeft;
        return;
    }
    if (St.Dest == TDest::Skip) return;
    if (St.Dest == TDest::Info) {
        if (w == "title") St.Dest = TDest::Title;
        return;
    }
    if (w == "fonttbl") {
        St.Dest = TDest::FontTable;
    } else if (w == "colortbl") {
        St.Dest = TDest::ColorTable;
    } else if (w == "info") {
        St.Dest = TDest::Info;
    } else if (std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped)) {
        St.Dest = TDest::Skip;
    } else if (w == "deff") {
        DefaultFont = param;
    } else if (w == "f") {
        // Inside the font table, \fN starts the entry that the next ";" closes; elsewhere it
        // selects font N for the text.
        if (St.Dest == TDest::FontTable) {
            TableFont = param;
            FontName.clear();
        } else {
            St.Fmt.Font = param;
        }
    } else if (St.Dest == TDest::ColorTable) {
        if (w == "red") Red = std::clamp(param, 0, 255), ColorGiven = true;
        if (w == "green") Green = std::clamp(param, 0, 255), ColorGiven = true;
        if (w == "blue") Blue = std::clamp(param, 0, 255), ColorGiven = true;
    } else if (w == "b") {
        St.Fmt.Bold = on;
    } else if (w == "i") {
        St.Fmt.Italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
        St.Fmt.Underline = on;
    } else if (w == "ulnone") {
        St.Fmt.Underline = false;
    } else if (w == "plain") {
        // \plain resets all character formatting, including the font, back to -1.
        St.Fmt = TCharFmt{};
    } else if (w == "fs") {
        // \fs without a positive parameter is ignored.
        if (hasParam && param > 0) St.Fmt.HalfPoints = param;
    } else if (w == "cf") {
        // A negative index becomes 0, the automatic colour.
        St.Fmt.Color = std::max(param, 0);
    } else if (w == "par" || w == "sect" || w == "page" || w == "row") {
        // Section, page and row ends also close the paragraph.
        if (St.Dest == TDest::Text) EndParagraph();
    } else if (w == "line") {
        Raw("<BR>");
    } else if (w == "tab") {
        Char('\t');
    } else if (w == "cell") {
        // A cell end becomes a blank between the cells' texts.
        Char(' ');
    } else if (w == "pard") {
        St.Align = TAlign::Left;
    } else if (w == "ql") {
        St.Align = TAlign::Left;
    } else if (w == "qc") {
        St.Align = TAlign::Center;
    } else if (w == "qr") {
        St.Align = TAlign::Right;
    } else if (w == "qj") {
        St.Align = TAlign::Justify;
    } else if (w == "uc") {
        // The fallback count is capped at 16.
        St.Uc = std::clamp(param, 0, 16);
    } else if (w == "u") {
        char32_t cp = static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
        unsigned char b = 0;
        // A character that has a Windows-1252 byte goes through Char like any text; any other
        // becomes "&#N;" markup.
        if (UnicodeToWin1252(cp, b))
            Char(static_cast<char>(b));
        else
            Raw("&#" + IntToStr(cp) + ";");
        // The next St.Uc characters or control words are the fallback text and are dropped.
        FallbackLeft = St.Uc;
    } else if (auto it = kSymbols.find(w); it != kSymbols.end()) {
        Char(it->second);
    }
}

// Whitespace may come before "{\rtf". The loop then ends when the outermost group closes, so text
// after it is ignored.
int32_t TRtfReader::Run() {
    while (P < S.size() && std::isspace(static_cast<unsigned char>(S[P]))) ++P;
    if (S.substr(P, 5) != "{\\rtf") return rtfNotRtf;
    bool started = false;
    while (P < S.size()) {
        const char c = S[P++];
        if (c == '{') {
            // Depth is checked before the push, so at most kRtfMaxDepth states are ever stacked.
            if (Stack.size() >= static_cast<size_t>(kRtfMaxDepth)) return rtfTooDeep;
            Stack.push_back(St);
            FallbackLeft = 0;
            started = true;
        } else if (c == '}') {
            if (Stack.empty()) return rtfUnbalanced;
            // A font entry that its group ends without a ";" is still kept, as in "{\f0 Arial}".
            if (St.Dest == TDest::FontTable && TableFont >= 0 && !Trim(FontName).empty()) {
                Fonts[TableFont] = Trim(FontName);
                FontName.clear();
            }
            St = Stack.back();
            Stack.pop_back();
            StarPending = false;
            FallbackLeft = 0;
            if (Stack.empty()) break;  // the document's group has ended
        } else if (c == '\\') {
            if (P >= S.size()) return rtfUnbalanced;
            const char n = S[P];
            if (std::isalpha(static_cast<unsigned char>(n))) {
                const size_t start = P;
                while (P < S.size() && P - start < 32 && std::isalpha(static_cast<unsigned char>(S[P]))) ++P;
                const std::string_view word = S.substr(start, P - start);
                bool negative = false, hasParam = false;
                int64_t value = 0;
                if (P < S.size() && S[P] == '-') negative = true, ++P;
                const size_t digits = P;
                while (P < S.size() && P - digits < 10 && std::isdigit(static_cast<unsigned char>(S[P])))
                    value = value * 10 + (S[P++] - '0'), hasParam = true;
                if (P < S.size() && S[P] == ' ') ++P;  // the delimiter belongs to the word
                const int param =
                    static_cast<int>(std::clamp<int64_t>(negative ? -value : value, -2147483647LL, 2147483647LL));
                if (word == "bin") {
                    // \binN skips N raw bytes unread, but only when that many remain after the
                    // word.
                    if (!hasParam || param < 0 || static_cast<size_t>(param) > S.size() - P) return rtfBadBinary;
                    P += static_cast<size_t>(param);
                    continue;
                }
                ControlWord(word, hasParam, param);
            } else {
                ++P;
                switch (n) {
                case '\\': case '{': case '}': Char(n); break;
                case '~': Raw("&nbsp;"); break;
                case '_': Char('-'); break;
                case '*': StarPending = true; break;
                case '\'': {
                    // \'hh takes up to two hex digits; with fewer the escape yields nothing. \'e9
                    // gives byte 0xE9 and \'e gives none.
                    int v = 0, got = 0;
                    while (got < 2 && P < S.size() && std::isxdigit(static_cast<unsigned char>(S[P]))) {
                        const char h = S[P++];
                        v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                        ++got;
                    }
                    if (got == 2) Char(static_cast<char>(v));
                    break;
                }
                case '\r': case '\n': ControlWord("par", false, 0); break;  // "\" before a line end is \par
                default: break;                               // \- and unknown symbols
                }
            }
        } else if (c == '\r' || c == '\n') {
            // line ends of the RTF text carry nothing
        } else if (c == '\t') {
            Char('\t');
        } else if (static_cast<unsigned char>(c) >= 0x20 || c < 0) {
            Char(c);
        }
    }
    // Reaching the end with groups still open, or without ever opening one, is unbalanced. A last
    // paragraph without \par is still written.
    if (!started || !Stack.empty()) return rtfUnbalanced;
    if (!Runs.empty()) EndParagraph();
    return rtfOk;
}

// The document's own title wins over the caller's when it is non-blank after trimming; either is
// escaped.
std::string TRtfReader::Page(const std::string& title) const {
    std::string out;
    const bool whole = (Flags & rtfWholePage) != 0;
    if (whole) {
        const std::string t = Trim(DocTitle).empty() ? title : Trim(DocTitle);
        out += "<HTML>\r\n<HEAD>\r\n<TITLE>" + HtmlEscape(t) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
    }
    for (const std::string& p : Paragraphs) out += p + "\r\n";
    if (whole) out += "</BODY>\r\n</HTML>\r\n";
    return out;
}

}  // namespace

// Html is assigned only for rtfOk, so a failed conversion leaves the caller's string as it was.
int32_t RTFToHtml(std::string_view Rtf, uint32_t Flags, const std::string& Title, std::string& Html) {
    TRtfReader reader(Rtf, Flags);
    const int32_t r = reader.Run();
    if (r == rtfOk) Html = reader.Page(Title);
    return r;
}

// A read failure maps to rtfCannotRead and a write failure to rtfCannotWrite. A conversion error
// returns before Dest is touched.
int32_t RTFConvert(const std::string& Source, const std::string& Dest, uint32_t Flags) {
    std::string rtf;
    try {
        rtf = ReadFileBytes(Source);
    } catch (const Exception&) {
        return rtfCannotRead;
    }
    std::string html;
    const std::string name = ExtractFileName(Source);
    // The title is the file name without its extension: "notes.rtf" gives "notes".
    const int32_t r = RTFToHtml(rtf, Flags, name.substr(0, name.size() - ExtractFileExt(name).size()), html);
    if (r != rtfOk) return r;
    try {
        WriteFileAtomic(Dest, html);
    } catch (const Exception&) {
        return rtfCannotWrite;
    }
    return rtfOk;
}
