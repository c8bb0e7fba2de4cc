/*
 * Implements the colour, tag-text and file helpers declared in Stuff.h. ColorToHtml, LowerCaseTags
 * and LowerCaseTagsPChar call SettingOn on each use, and SettingOn opens the settings key
 * read-only afresh, so nothing is cached and a setting changed elsewhere applies to the next call.
 * ReplaceInFile and BuildFileSearchIndex read whole files through ReadWhole. ReplaceInFile and
 * StripTagsFromFile write their results through WriteFileAtomic. Loading the unit registers
 * ColorToHtml with Setup through a static initializer. ShowHelpContentsHook is left for other code
 * to set.
 */
#include "Stuff.h"

#include "HtmlEscape.h"

#include <QDir>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Setup.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

const THtmlColorName HtmlColorNames[16] = {
    {"aqua", 0xFFFF00},   {"black", 0},        {"blue", 0xFF0000},   {"fuchsia", 0xFF00FF},
    {"gray", 0x808080},   {"green", 0x008000}, {"lime", 0x00FF00},   {"maroon", 0x000080},
    {"navy", 0x800000},   {"olive", 0x008080}, {"purple", 0x800080}, {"red", 0x0000FF},
    {"silver", 0xC0C0C0}, {"teal", 0x808000},  {"white", 0xFFFFFF},  {"yellow", 0x00FFFF},
};

namespace {

// The colour picker writes colours by the same rule as the tag commands.
[[maybe_unused]] const bool kColorRuleInstalled = (Setup::SetColorTextFunction(ColorToHtml), true);

// Opens a new read-only TRegIniFile on the settings key for every call instead of keeping one, so
// a value written elsewhere is seen at once; a missing value gives def.
bool SettingOn(const char* name, bool def) {
    TRegIniFile ini(Setup::GetRegistryKeyPath(), KEY_READ);
    return ini.ReadBool("Settings", name, def);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters From..From+1 (0-based) of S as one hexadecimal byte; 0 when unreadable.
int HexPair(const std::string& s, size_t from) {
    // A start past the end counts 0, and a single digit left at the end is read on its own: for
    // "#abc", HexPair(s, 3) reads only "c" and gives 12.
    if (from >= s.size()) return 0;
    int v = 0;
    for (size_t i = from; i < from + 2 && i < s.size(); ++i) {
        int d = HexDigit(s[i]);
        if (d < 0) return 0;
        v = v * 16 + d;
    }
    return v;
}

// Lowers tag text in place over [p, end). See LowerCaseTags.
void LowerTags(char* p, char* end) {
    // inTag marks text between "<" and ">"; lowering is what actually changes letters. It is
    // switched off inside quoted values and after each ">", so text outside tags is never touched.
    bool inTag = false, lowering = false;
    for (char* c = p; c < end; ++c) {
        if (*c == '<') {
            inTag = true;
            // The "<!" exemption holds only for a "<" at the very start of the range; a "<!"
            // further on is lowered like any other tag. Every "<" restarts lowering, even inside a
            // quoted value.
            lowering = !(c == p && c + 1 < end && c[1] == '!');
        } else if (*c == '>') {
            inTag = lowering = false;
        } else if (*c == '"' && inTag) {
            lowering = !lowering;
        }
        if (lowering && *c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    }
}

void ReportFileError(const std::string& name, const std::string& reason) {
    ShowMessage("Error opening file: " + name + ": " + reason);
}

bool ReadWhole(const std::string& name, std::string& out, int& err) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        err = errno;
        return false;
    }
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool bad = std::ferror(f) != 0;
    err = bad ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    return !bad;
}

// Position of Find in Line from From (letter case per MatchCase; npos when absent).
size_t FindIn(const std::string& line, const std::string& find, size_t from, bool matchCase) {
    if (matchCase) return line.find(find, from);
    if (find.size() > line.size()) return std::string::npos;
    for (size_t i = from; i + find.size() <= line.size(); ++i) {
        size_t k = 0;
        while (k < find.size() &&
               AnsiUpCase(static_cast<unsigned char>(line[i + k])) == AnsiUpCase(static_cast<unsigned char>(find[k])))
            ++k;
        if (k == find.size()) return i;
    }
    return std::string::npos;
}

}  // namespace

// 0 is also the value of black, so a caller cannot tell "black" from an unknown name by this
// result alone.
TColor ColorFromName(const std::string& Name) {
    const std::string lower = LowerCase(Name);
    for (const THtmlColorName& c : HtmlColorNames)
        if (lower == c.Name) return c.Value;
    return 0;
}

std::string ColorToHtmlName(TColor Color) {
    for (const THtmlColorName& c : HtmlColorNames)
        if (c.Value == Color) return c.Name;
    return std::string();
}

// The name test uses Color as given, while the hexadecimal form uses ColorToRGB(Color). With red
// in the low byte, 0x0000FF gives "#ff0000", or "red" when UseColorNames is on.
std::string ColorToHtml(TColor Color) {
    if (SettingOn("UseColorNames", false)) {
        std::string name = ColorToHtmlName(Color);
        if (!name.empty()) return name;
    }
    const TColor v = ColorToRGB(Color);
    return Fmt("#%.2x%.2x%.2x", GetRValue(v), GetGValue(v), GetBValue(v));
}

TColor HtmlToColor(const std::string& S) {
    TColor c = ColorFromName(S);
    // "black" falls through to the hexadecimal reading and still comes out as 0: the pairs "la"
    // and "ck" hold non-hex letters and count 0, and position 5 is past the end.
    if (c != 0) return c;
    return RGB(HexPair(S, 1), HexPair(S, 3), HexPair(S, 5));
}

std::string LowerCaseTags(const std::string& S) {
    if (!SettingOn("LowerCaseTags", false)) return S;
    std::string r = S;
    LowerTags(r.data(), r.data() + r.size());
    return r;
}

char* LowerCaseTagsPChar(char* P) {
    if (P && SettingOn("LowerCaseTags", false)) LowerTags(P, P + std::strlen(P));
    return P;
}

std::string StripTags(const std::string& S) {
    std::string r;
    bool inTag = false;
    for (char c : S) {
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else {
            r += c;
        }
    }
    return r;
}

std::string GetTagName(const std::string& TagText) {
    size_t i = TagText.find('<');
    if (i == std::string::npos) i = 0;
    std::string name;
    for (; i < TagText.size(); ++i) {
        const char c = TagText[i];
        // Characters other than letters and "/" are skipped rather than ending the name, so "<H1>"
        // gives "H" and "</P>" gives "/P".
        if (static_cast<unsigned char>(c) <= ' ' || c == '>') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/') name += c;
    }
    return UpperCase(name);
}

std::string ExtractAttrValue(const std::string& TagText, const std::string& Attr) {
    if (Attr.empty()) return std::string();
    // This is a plain substring search on upper-cased copies, so Attr can also match inside a
    // longer attribute name or inside a value. For <IMG SRC="a.gif"> and "src", Attr is found at
    // 5, "=" at 8 and the quotes at 9 and 15, giving "a.gif".
    const size_t at = UpperCase(TagText).find(UpperCase(Attr));
    if (at == std::string::npos) return std::string();
    const size_t eq = TagText.find('=', at + Attr.size());
    if (eq == std::string::npos) return std::string();
    const size_t open = TagText.find('"', eq + 1);
    if (open == std::string::npos) return std::string();
    const size_t close = TagText.find('"', open + 1);
    return TagText.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string FileNameToUrl(const std::string& S) {
    // The scheme test is a substring search, so "notes/mailto:list.txt" is also returned
    // unchanged.
    for (const char* scheme : {"http:", "https:", "ftp:", "gopher:", "news:", "mailto:"})
        if (S.find(scheme) != std::string::npos) return S;
    if (S.empty()) return S;
    const QByteArray url = QUrl::fromLocalFile(PathToQ(ExpandFileName(S))).toEncoded();
    return std::string(url.constData(), static_cast<size_t>(url.size()));
}

int64_t GetFileSizeOf(const std::string& FileName) {
    TFileStream f(FileName, fmOpenRead);
    return f.Size();
}

void CreateEmptyFile(const std::string& FileName) { TFileStream f(FileName, fmCreate); }

void StripTagsFromFile(const std::string& Source, const std::string& Dest) {
    WriteFileAtomic(Dest, StripTags(ReadFileBytes(Source)));
}

void ReplaceInFile(const std::string& FileName, const std::string& Find, const std::string& Replace,
                   int& Count, bool MatchCase) {
    if (Find.empty() || Replace.empty()) return;
    std::string text;
    int err = 0;
    if (!ReadWhole(FileName, text, err)) {
        ReportFileError(FileName, IntToStr(err));
        return;
    }
    // the line end of the first line that has one stands in for a last line without one
    std::string fileEol = "\r\n";
    // The "\r\n" default applies only to a file with no "\n" at all. For "a\nb", fileEol is "\n",
    // so a "\n" marker in Replace on the last line "b" becomes "\n".
    if (size_t lf = text.find('\n'); lf != std::string::npos) fileEol = lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";

    std::string out;
    out.reserve(text.size());
    int replaced = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t lineEnd = lf == std::string::npos ? text.size() : lf;
        std::string eol;
        if (lf != std::string::npos) eol = "\n";
        // A "\r" is taken as part of the line end only when a "\n" follows it. A final "\r" with
        // no "\n" after it stays in the line text.
        if (lineEnd > start && text[lineEnd - 1] == '\r' && !eol.empty()) {
            --lineEnd;
            eol = "\r\n";
        }
        std::string line = text.substr(start, lineEnd - start);
        // This is built per line because each line may end differently, so in a mixed file each
        // replacement gets the line end of its own line.
        const std::string rep = StringReplaceAll(Replace, "\\n", eol.empty() ? fileEol : eol);
        size_t from = 0;
        for (size_t at; (at = FindIn(line, Find, from, MatchCase)) != std::string::npos;) {
            line.replace(at, Find.size(), rep);
            // Searching on after the inserted text keeps Replace from being rescanned: Find "a"
            // and Replace "aa" on the line "aa" give "aaaa" and count 2.
            from = at + rep.size();
            ++replaced;
        }
        out += line;
        out += eol;
        start = lf == std::string::npos ? text.size() : lf + 1;
    }
    if (replaced == 0) return;
    try {
        WriteFileAtomic(FileName, out);
    } catch (const Exception& e) {
        ReportFileError(FileName, e.Message);
        return;
    }
    Count += replaced;
}

void BuildFileSearchIndex(const std::string& Mask, const std::string& Text, TStrings& Strings) {
    const std::string folder = ExtractFilePath(Mask);
    const int before = Strings.Count();
    QDir dir(PathToQ(folder.empty() ? std::string(".") : folder));
    const QStringList names =
        dir.entryList(QStringList{PathToQ(ExtractFileName(Mask))}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& qname : names) {
        const std::string name = PathFromQ(qname);
        std::string text;
        int err = 0;
        if (!ReadWhole(folder + name, text, err)) continue;
        std::string title;
        bool haveTitle = false, marked = false;
        size_t start = 0;
        while (start < text.size() && !(haveTitle && marked)) {
            size_t lf = text.find('\n', start);
            std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            start = lf == std::string::npos ? text.size() : lf + 1;
            if (!haveTitle) {
                const std::string upper = UpperCase(line);
                size_t open = upper.find("<TITLE>");
                if (open != std::string::npos) {
                    // The first line holding "<TITLE>" ends the title search even when "</TITLE>"
                    // is not on that line; the title then stays empty.
                    haveTitle = true;
                    size_t close = upper.find("</TITLE>", open + 7);
                    if (close != std::string::npos) title = line.substr(open + 7, close - open - 7);
                }
            }
            // Text is matched within single lines and with its exact letter case, so a Text that
            // spans a line break is not found.
            if (!marked && line.find(Text) != std::string::npos) marked = true;
        }
        if (marked) Strings.Add("<A HREF=\"" + HtmlEscape(folder + name) + "\">" + title + "</A><BR>");
    }
    // The count is compared with the count on entry, so entries already in Strings do not hide
    // "Not found".
    if (Strings.Count() == before) Strings.Add("Not found");
}

std::unique_ptr<TStringList> SplitCommaList(const std::string& S) {
    auto list = std::make_unique<TStringList>();
    size_t start = 0;
    // A comma right after the previous one adds nothing: "a,,b,c" gives "a" and "b".
    for (size_t comma; (comma = S.find(',', start)) != std::string::npos; start = comma + 1)
        if (comma > start) list->Add(S.substr(start, comma - start));
    return list;
}

std::function<void()> ShowHelpContentsHook;

void ShowHelpContents() {
    if (ShowHelpContentsHook) ShowHelpContentsHook();
}
