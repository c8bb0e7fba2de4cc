#include "PagePaths.h"

#include <QUrl>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// Value of one hexadecimal digit in either case; -1 for any other character, which leaves that
// escape undecoded.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void DecodePercent(std::string& s) {
    if (s.empty() || s[0] == '%' || s.find('%') == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two characters after the '%', so a trailing "%4" is copied as written.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0 && (hi | lo) != 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    s.swap(out);
}

std::string HTMLToDos(std::string_view fileName) {
    std::string s(fileName);
    DecodePercent(s);
    if (s.find('/') == std::string::npos) return s;
    const std::string lower = LowerCase(s);
    size_t at;
    if ((at = lower.find("file://localhost/")) != std::string::npos)
        s.erase(at, 16);
    else if ((at = lower.find("file://")) != std::string::npos)
        s.erase(at, 7);
    return s;
}

std::string HTMLServerToDos(std::string_view fileName, std::string_view root) {
    std::string s = HTMLToDos(fileName);
    // ExcludeTrailingPathDelimiter keeps the slash from doubling: root "/srv/" and "/a" give
    // "/srv/a".
    if (!s.empty() && s[0] == '/') s = ExcludeTrailingPathDelimiter(root) + s;
    return s;
}

std::string PathToFileURL(const std::string& path) {
    return QUrl::fromLocalFile(PathToQ(path)).toEncoded().toStdString();
}

std::string FileURLToPath(const std::string& url) {
    const QUrl u = QUrl::fromEncoded(QByteArray::fromStdString(url));
    // A non-file URL gives an empty string rather than a path.
    if (!u.isLocalFile()) return std::string();
    return PathFromQ(u.toLocalFile());
}

std::string JoinPath(std::string_view base, std::string_view name) {
    std::string full;
    if (!name.empty() && name[0] == '/')
        full = std::string(name);
    else
        full = IncludeTrailingPathDelimiter(base) + std::string(name);
    const bool absolute = !full.empty() && full[0] == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    // The test uses "<=" so that the component after the last '/' is read too; an empty component
    // (from "//" or a trailing '/') is skipped.
    while (i <= full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string part = full.substr(i, j - i);
        // ".." removes the previous component. For a relative path with nothing left to remove it
        // is kept, so base "a" and "../../b" give "../b". For an absolute path it is dropped, so
        // "/../b" gives "/b".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    // A trailing '/' in the joined text is kept: "/a/" and "b/" give "/a/b/".
    if (full.size() > 1 && full.back() == '/' && !parts.empty()) out += '/';
    return out;
}
