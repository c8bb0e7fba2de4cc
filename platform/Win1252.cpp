/*
 * Converts between 8-bit Windows-1252 text and Qt's UTF-16 strings, and gives case folding and
 * comparison over those bytes without consulting any locale. Win1252ToUnicode and UnicodeToWin1252
 * share the kHigh table, so each byte maps out and back again. Bytes outside 0x80..0x9F equal
 * their own code point, and the string converters call the two one unit or byte at a time. The
 * case functions read two 256-entry tables that are built once, on first use. The comparisons
 * differ only in the fold they hand to one shared loop, and paths bypass all of this through Qt's
 * file-name encoding.
 */
#include "Win1252.h"

#include <QFile>

namespace {

// Unicode code points of bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Both tables start as the identity, so a byte with no partner maps to itself; pair writes the two
// directions together.
struct CaseTables {
    unsigned char upper[256];
    unsigned char lower[256];
    CaseTables() {
        for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
        auto pair = [this](int lo, int up) {
            upper[lo] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(lo);
        };
        for (int c = 'a'; c <= 'z'; ++c) pair(c, c - 32);
        pair(0x9A, 0x8A);  // š Š
        pair(0x9C, 0x8C);  // œ Œ
        pair(0x9E, 0x8E);  // ž Ž
        // Ÿ sits at 0x9F rather than 32 below 0xFF, so ÿ needs a pair of its own.
        pair(0xFF, 0x9F);  // ÿ Ÿ
        // Each letter from 0xE0 to 0xFE has its capital 32 lower: é 0xE9 pairs with É 0xC9. 0xF7
        // is the division sign and has no capital.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7) pair(c, c - 32);  // à..þ except ÷
    }
};

// Built on the first call and shared by every later call.
const CaseTables& Tables() {
    static const CaseTables t;
    return t;
}

}  // namespace

char32_t Win1252ToUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
    return b;
}

// Only 0x80..0x9F need a search, a linear scan of 32 entries. Because undefined bytes keep their
// own value in kHigh, U+0081 is found at index 1 and gives back 0x81.
bool UnicodeToWin1252(char32_t cp, unsigned char& out) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

// The string is resized first and then written through data(). Each byte yields exactly one UTF-16
// unit, and every table value fits in char16_t.
QString ToQString(std::string_view text) {
    QString r;
    r.resize(static_cast<qsizetype>(text.size()));
    QChar* d = r.data();
    for (size_t i = 0; i < text.size(); ++i)
        d[i] = QChar(static_cast<char16_t>(Win1252ToUnicode(static_cast<unsigned char>(text[i]))));
    return r;
}

std::string FromQString(const QString& text) {
    std::string r;
    r.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text[i].unicode();
        // A surrogate pair is one character and becomes a single '?'. A lone surrogate falls
        // through to UnicodeToWin1252, which has no byte for it, so it also becomes '?'.
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // a character outside the BMP has no byte
            r.push_back('?');
            continue;
        }
        unsigned char b;
        r.push_back(UnicodeToWin1252(cp, b) ? static_cast<char>(b) : '?');
    }
    return r;
}

unsigned char AnsiUpCase(unsigned char c) { return Tables().upper[c]; }
unsigned char AnsiLowCase(unsigned char c) { return Tables().lower[c]; }

std::string AnsiUpperCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r) ch = static_cast<char>(AnsiUpCase(static_cast<unsigned char>(ch)));
    return r;
}

std::string AnsiLowerCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r) ch = static_cast<char>(AnsiLowCase(static_cast<unsigned char>(ch)));
    return r;
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& ch : r)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return r;
}

namespace {
template <typename Fold>
int CompareFolded(std::string_view a, std::string_view b, Fold fold) {
    // Folded bytes are compared up to the shorter length, and the first difference is returned as
    // a difference of folded values. If that prefix matches, the shorter string sorts first: "ab"
    // against "ABC" under AnsiUpCase gives -1.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int x = fold(static_cast<unsigned char>(a[i]));
        int y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
unsigned char AsciiUp(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
unsigned char Same(unsigned char c) { return c; }
}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) { return CompareFolded(a, b, AnsiUpCase); }
bool AnsiSameText(std::string_view a, std::string_view b) {
    // Unequal lengths return false before any byte is folded.
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}
int CompareText(std::string_view a, std::string_view b) { return CompareFolded(a, b, AsciiUp); }
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }
int CompareStr(std::string_view a, std::string_view b) { return CompareFolded(a, b, Same); }

// The bytes go through QFile's local 8-bit file-name encoding, not Windows-1252, so a path keeps
// its system bytes.
QString PathToQ(const std::string& path) { return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))); }

std::string PathFromQ(const QString& path) {
    QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
