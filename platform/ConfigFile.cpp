/*
 * Reads and writes the sectioned name=value text in two forms. Parse splits text into lines and
 * builds Sections, Serialize walks them back into text, and LoadConfigFile reads a file and hands
 * its bytes to Parse. Escape, Unescape and the hex helpers convert the escaped form so every byte
 * survives. The plain form instead keeps comment lines, section headers and untouched value lines
 * verbatim, in IsComment entries, Header and Raw, so an unchanged file is written back as it was
 * read. Lookups are linear, case-free scans that return the first match.
 */
#include "ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SysUtils.h"
#include "Win1252.h"

// Skips kept comment lines, whose Name holds a whole raw line, so a comment is never found as a
// value; returns the first match, which for a plain file with a repeated name is the one that is
// read.
const TConfigValue* TConfigSection::Find(std::string_view name) const {
    for (const auto& v : Values)
        if (!v.IsComment && AnsiSameText(v.Name, name)) return &v;
    return nullptr;
}

// Shares the const lookup; the cast is sound because this object is non-const here.
TConfigValue* TConfigSection::Find(std::string_view name) {
    return const_cast<TConfigValue*>(static_cast<const TConfigSection*>(this)->Find(name));
}

void TConfigSection::Write(std::string_view name, std::string_view data) {
    // An unchanged value keeps its Raw, so a plain file still writes the original line; a changed
    // value clears Raw, so Serialize rebuilds it as name=data and the original spacing is dropped.
    if (TConfigValue* v = Find(name)) {
        if (v->Data != data) {
            v->Data = std::string(data);
            v->Raw.clear();
        }
        return;
    }
    // Steps back over trailing blank lines so they stay between this section and the next; e.g.
    // values a=1, blank, blank put the new value at index 1.
    auto at = Values.end();
    while (at != Values.begin() && std::prev(at)->IsBlank()) --at;
    Values.insert(at, TConfigValue{std::string(name), std::string(data)});
}

TConfigSection* TConfigData::FindSection(std::string_view name) {
    for (auto& s : Sections)
        if (AnsiSameText(s.Name, name)) return &s;
    return nullptr;
}

const TConfigSection* TConfigData::FindSection(std::string_view name) const {
    for (const auto& s : Sections)
        if (AnsiSameText(s.Name, name)) return &s;
    return nullptr;
}

// Never makes a second section with a case-free equal name; Parse relies on this to merge a
// repeated header into the first section of that name.
TConfigSection& TConfigData::AddSection(std::string_view name) {
    if (TConfigSection* s = FindSection(name)) return *s;
    Sections.push_back(TConfigSection{std::string(name), {}});
    return Sections.back();
}

// Removes only the first matching section and reports whether one was found.
bool TConfigData::EraseSection(std::string_view name) {
    for (auto it = Sections.begin(); it != Sections.end(); ++it)
        if (AnsiSameText(it->Name, name)) {
            Sections.erase(it);
            return true;
        }
    return false;
}

std::string TConfigData::Escape(std::string_view s, bool isName) {
    static const char* hex = "0123456789abcdef";
    std::string r;
    r.reserve(s.size());
    // Names also escape '=', ':', '[' and ']', which the parser would take as separator, type
    // marker or header; a backslash is escaped only when an 'x' follows, since only then could
    // Unescape misread it, so a\xb becomes a\x5cxb and decodes back to a backslash then xb.
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool esc = c < 0x20 || c == 0x7F || (c == '\\' && i + 1 < s.size() && s[i + 1] == 'x') ||
                   (isName && (c == '=' || c == ':' || c == '[' || c == ']'));
        if (esc) {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        } else r += static_cast<char>(c);
    }
    // blanks at either end would be lost to trimming
    if (!r.empty() && r.back() == ' ') r.replace(r.size() - 1, 1, "\\x20");
    // The back is replaced first, so a one-space string becomes \x20 once, not twice, because its
    // front is then a backslash.
    if (!r.empty() && r.front() == ' ') r.replace(0, 1, "\\x20");
    // a name must not read as a comment
    if (isName && !r.empty() && (r.front() == ';' || r.front() == '#')) r.replace(0, 1, r.front() == ';' ? "\\x3b" : "\\x23");
    return r;
}

// "\x" and two hex digits is a byte; any other backslash stands for itself.
bool TConfigData::Unescape(std::string_view in, std::string& out) {
    std::string s(in);  // in may alias out
    out.clear();
    auto hv = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        // Both hex digits must be present and valid, upper or lower case, so a trailing \x, \x4 or
        // \xzz is copied literally; e.g. \x3Dq gives '=' then q.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hv(s[i + 2]) >= 0 && hv(s[i + 3]) >= 0) {
            out += static_cast<char>(hv(s[i + 2]) * 16 + hv(s[i + 3]));
            i += 3;
        } else out += s[i];
    }
    return true;
}

namespace {
// Two lowercase digits per byte, high nibble first: bytes 0x0a and 0xff give 0aff.
std::string HexOf(std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    std::string r;
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        r += hex[c >> 4];
        r += hex[c & 15];
    }
    return r;
}

// s may alias out.
bool FromHex(std::string_view s, std::string& out) {
    // An odd length or any non-hex digit fails and leaves out unchanged, because the result is
    // built in r and moved in only at the end; this is what lets Parse pass data as both
    // arguments.
    if (s.size() % 2) return false;
    std::string r;
    for (size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = s[i + static_cast<size_t>(k)];
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        r += static_cast<char>(v);
    }
    out = std::move(r);
    return true;
}
}  // namespace

// Works line by line, tracking the current section and the line number for messages. The escaped
// form rejects anything malformed with Damaged, keeping the sections read so far; the plain form
// keeps unknown lines as comments and always returns Ok.
TConfigStatus TConfigData::Parse(std::string_view text, bool escaped, std::string& error) {
    Sections.clear();
    error.clear();
    TConfigSection* current = nullptr;
    size_t i = 0;
    int lineNo = 0;
    auto damaged = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return TConfigStatus::Damaged;
    };
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
        std::string_view raw = text.substr(start, i - start);
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        ++lineNo;
        std::string line = Trim(raw);
        // In the plain form a line that is not a value is kept as it stands; lines before the
        // first section belong to the unnamed one, which is written without a header.
        auto keepLine = [&]() {
            // The untrimmed line goes into Name with IsComment set, so Serialize writes it back
            // byte for byte.
            if (!current) current = &AddSection("");
            current->Values.push_back(TConfigValue{std::string(raw), "", TValueType::String, true});
        };
        // The escaped form drops blank and comment lines, so they do not survive a round trip
        // there.
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            if (!escaped) keepLine();
            continue;
        }
        if (line[0] == '[') {
            // The name runs to the last ']', so [a]b] names a]b; a plain header without ']' takes
            // the rest of the line.
            size_t close = line.rfind(']');
            if (close == std::string::npos) {
                if (escaped) return damaged("a section header without ']'");
                close = line.size();
            }
            std::string name = line.substr(1, close - 1);
            if (escaped && !Unescape(name, name)) return damaged("a bad escape in a section name");
            // A repeated header joins the first section of that name and leaves its Header alone,
            // so only the first header line is written back.
            bool known = FindSection(name) != nullptr;
            current = &AddSection(name);
            if (!escaped && !known) current->Header = std::string(raw);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (escaped) return damaged("a line that is neither a section nor a value");
            keepLine();
            continue;
        }
        if (!current) {
            if (escaped) return damaged("a value before the first section");
            current = &AddSection("");
        }
        // Trimmed only beside '='; the outer ends were trimmed with the whole line.
        std::string name = TrimRight(line.substr(0, eq));
        std::string data = TrimLeft(std::string_view(line).substr(eq + 1));
        TConfigValue v;
        if (escaped) {
            // The type is split off before unescaping, so an escaped colon (\x3a) stays part of
            // the name.
            size_t colon = name.find(':');
            if (colon != std::string::npos) {
                std::string type = name.substr(colon + 1);
                name.resize(colon);
                // A dword is only checked as a 32-bit number; Data keeps its decimal text.
                if (type == "dword") {
                    int32_t n;
                    if (!TryStrToInt(data, n)) return damaged("a dword value that is not a number");
                    v.Type = TValueType::DWord;
                } else if (type == "hex") {
                    v.Type = TValueType::Binary;
                    if (!FromHex(data, data)) return damaged("a hex value with a bad digit");
                } else return damaged("an unknown value type '" + type + "'");
            }
            // Hex data is already raw bytes and is not unescaped again.
            if (!Unescape(name, name) || (v.Type != TValueType::Binary && !Unescape(data, data)))
                return damaged("a bad escape");
        }
        v.Name = name;
        v.Data = data;
        if (!escaped) v.Raw = std::string(raw);
        if (TConfigValue* old = current->Find(v.Name)) {
            if (escaped) *old = v;  // the later line wins
            else current->Values.push_back(v);  // INI files may repeat a name; the first is read
        } else current->Values.push_back(v);
    }
    return TConfigStatus::Ok;
}

// Escaped output uses LF and writes every section header, "[]" for the unnamed one; plain output
// uses CR LF, reuses a read Header verbatim, and writes no header for an unnamed section that was
// not read with one.
std::string TConfigData::Serialize(bool escaped) const {
    std::string r;
    const char* eol = escaped ? "\n" : "\r\n";
    for (const auto& s : Sections) {
        if (!escaped && !s.Header.empty()) {
            r += s.Header;
            r += eol;
        } else if (escaped || !s.Name.empty()) {
            // a blank line before a section the program added, unless one is there already
            if (!r.empty() && (escaped || r.size() < 4 || r.compare(r.size() - 4, 4, "\r\n\r\n") != 0)) r += eol;
            r += '[';
            r += escaped ? Escape(s.Name, true) : s.Name;
            r += ']';
            r += eol;
        }
        for (const auto& v : s.Values) {
            if (v.IsComment) {
                r += v.Name;
            } else if (escaped) {
                r += Escape(v.Name, true);
                // The type suffix follows the escaped name, whose own colons are escaped, so the
                // parser sees only this one.
                if (v.Type == TValueType::DWord) r += ":dword";
                if (v.Type == TValueType::Binary) r += ":hex";
                r += '=';
                r += v.Type == TValueType::Binary ? HexOf(v.Data) : Escape(v.Data, false);
            } else if (!v.Raw.empty()) {
                r += v.Raw;
            } else {
                r += v.Name;
                r += '=';
                r += v.Data;
            }
            r += eol;
        }
    }
    return r;
}

TConfigStatus LoadConfigFile(const std::string& path, bool escaped, TConfigData& data, std::string& error) {
    // Cleared first so Missing and Unreadable leave no sections behind.
    data.Sections.clear();
    // Opened only to tell a missing file (ENOENT, reported as Missing) from one that fails to
    // open, whose system message becomes error; the descriptor is closed and ReadFileBytes does
    // the reading.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return TConfigStatus::Missing;
        error = std::strerror(errno);
        return TConfigStatus::Unreadable;
    }
    ::close(fd);
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const Exception& e) {
        error = e.Message;
        return TConfigStatus::Unreadable;
    }
    return data.Parse(bytes, escaped, error);
}
