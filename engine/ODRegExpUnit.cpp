/*
 * Compiles a pattern into a code string of tagged items and matches that code by backtracking.
 * CompilePattern scans the pattern once, adding items and putting a '*' in front of the last item
 * added. FindMatch decodes the code into items, builds a TMatcher over the text and tries each
 * start position in turn until one matches. Code that cannot be decoded raises ERegExpError from
 * Decode. The matcher remembers each pair of repeated item and position that has already failed,
 * so backtracking into the same state returns at once.
 */
#include "ODRegExpUnit.h"

#include <vector>

namespace {

// Covers only ASCII letters and digits; it decides whether a "-" inside a class forms a range.
bool IsAlnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

unsigned char Up(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// Items of compiled code, read once before matching.
struct TItem {
    char Tag;        // '.', '^', '$', '@', '[', '!'
    bool Repeat;     // preceded by '*'
    std::string Set; // the character of '@', the members of '[' and '!'
    // This is -1 for items without '*' and counts from 0 in code order, so it picks the item's row
    // in TMatcher's memo.
    int StarIndex;   // ordinal among repeated items, for the failure memo
};

// Reads items in code order, and a '*' prefix marks the next item as repeated. Example: "*@a"
// followed by "[", a length byte 2 and "xy" gives a repeated '@' item for "a" with StarIndex 0,
// then a class with the members "xy".
std::vector<TItem> Decode(const std::string& code) {
    std::vector<TItem> items;
    size_t p = 0;
    int stars = 0;
    auto bad = [] { throw ERegExpError("Invalid regular expression code"); };
    while (p < code.size()) {
        TItem it{0, false, std::string(), -1};
        if (code[p] == '*') {
            it.Repeat = true;
            it.StarIndex = stars++;
            ++p;
            // A '*' at the end of the code with no item after it is invalid.
            if (p >= code.size()) bad();
        }
        it.Tag = code[p++];
        switch (it.Tag) {
        case '.': break;
        case '^':
        case '$':
            if (it.Repeat) bad();
            break;
        case '@':
            if (p >= code.size()) bad();
            it.Set = code.substr(p, 1);
            p += 1;
            break;
        case '[':
        case '!': {
            if (p >= code.size()) bad();
            // The length byte is read as unsigned, so counts from 128 to 255 are not taken as
            // negative.
            const size_t n = static_cast<unsigned char>(code[p++]);
            if (p + n > code.size()) bad();
            it.Set = code.substr(p, n);
            p += n;
            break;
        }
        default: bad();
        }
        items.push_back(std::move(it));
    }
    return items;
}

// Keeps a reference to the text, so the matcher must not outlive the string it was built on.
class TMatcher {
public:
    TMatcher(const std::string& text, std::vector<TItem> items, bool matchCase)
        : FText(text), FItems(std::move(items)), FMatchCase(matchCase) {
        int stars = 0;
        for (const TItem& it : FItems)
            if (it.Repeat) ++stars;
        // Each repeated item gets a row of length+2 flags, because positions run from 1 to
        // length+1 and index 0 is unused. Example: a 3-character text with 2 repeated items gives
        // 2*5 = 10 flags.
        FFailed.assign(static_cast<size_t>(stars) * (FText.size() + 2), 0);
    }

    // End position (1-based, one past the match) of a match of items [from..] at Pos; 0 if none.
    int MatchHere(size_t from, int pos) {
        for (size_t i = from; i < FItems.size(); ++i) {
            const TItem& it = FItems[i];
            if (it.Repeat) return MatchStar(i, pos);
            if (it.Tag == '^') {
                if (pos != 1) return 0;
            } else if (it.Tag == '$') {
                // '$' holds only just past the last character.
                if (pos != Length() + 1) return 0;
            } else {
                if (!One(it, pos)) return 0;
                ++pos;
            }
        }
        return pos;
    }

private:
    int Length() const { return static_cast<int>(FText.size()); }

    bool One(const TItem& it, int pos) const {
        // Nothing matches past the end, which also stops the greedy loop in MatchStar.
        if (pos > Length()) return false;
        const unsigned char c = static_cast<unsigned char>(FText[static_cast<size_t>(pos - 1)]);
        switch (it.Tag) {
        case '.': return true;
        case '@': return Same(c, static_cast<unsigned char>(it.Set[0]));
        case '[':
        case '!': {
            bool in = false;
            for (char m : it.Set)
                if (Same(c, static_cast<unsigned char>(m))) {
                    in = true;
                    break;
                }
            // '!' matches any character not among the members, but it still needs a character to
            // be present.
            return it.Tag == '[' ? in : !in;
        }
        default: return false;
        }
    }

    bool Same(unsigned char a, unsigned char b) const { return FMatchCase ? a == b : Up(a) == Up(b); }

    // Greedy: consumes as many characters matching item i as it can, then tries the rest from the
    // longest run down to an empty one. Example: "*@a" then "@b" on "aab" from 1: end reaches 3,
    // MatchHere(i+1, 3) sees 'b' and returns 4. The outcome depends only on i and pos, so a
    // recorded failure can be reused.
    int MatchStar(size_t i, int pos) {
        uint8_t& failed = FFailed[static_cast<size_t>(FItems[i].StarIndex) * (FText.size() + 2) + static_cast<size_t>(pos)];
        if (failed) return 0;  // the same rest at the same position failed before
        int end = pos;
        while (One(FItems[i], end)) ++end;
        for (; end >= pos; --end)
            if (int r = MatchHere(i + 1, end)) return r;
        failed = 1;
        return 0;
    }

    const std::string& FText;
    std::vector<TItem> FItems;
    bool FMatchCase;
    std::vector<uint8_t> FFailed;  // per repeated item and position: no match from there
};

}  // namespace

// Start values below 1 count as 1. The code is built in a local string and copied to Code only at
// the end, so every early return leaves Code empty. lastItem lets a following '*' be put in front
// of the item just added.
void CompilePattern(const std::string& Pattern, int Start, std::string& Code) {
    Code.clear();
    if (Start < 1) Start = 1;
    const size_t first = static_cast<size_t>(Start - 1);
    const size_t n = Pattern.size();
    std::string code;
    size_t lastItem = std::string::npos;  // where the last item added begins in code
    auto add = [&](const std::string& item) {
        lastItem = code.size();
        code += item;
    };
    for (size_t i = first; i < n; ++i) {
        const char c = Pattern[i];
        if (c == '.') {
            add(".");
        } else if (c == '^' && i == first) {
            add("^");
        } else if (c == '$' && i == n - 1) {
            add("$");
        } else if (c == '[') {
            char tag = '[';
            size_t j = i + 1;
            // A '^' right after '[' negates the class and makes its tag '!'.
            if (j < n && Pattern[j] == '^') {
                tag = '!';
                ++j;
            }
            std::string members;
            bool closed = false;
            for (; j < n; ++j) {
                char m = Pattern[j];
                if (m == ']') {
                    closed = true;
                    break;
                }
                // An escape adds the next character as a member, even ']' or '-'. A backslash with
                // nothing after it is added as itself below.
                if (m == '\\' && j + 1 < n) {
                    m = Pattern[++j];
                    if (m == 't') m = '\t';
                    members += m;
                    continue;
                }
                // Both ends must be ASCII letters or digits with lo <= hi; otherwise the '-' is
                // kept as a member. lo is already stored, so the loop adds lo+1 through hi.
                // Example: "a-d" adds a, then b, c and d.
                if (m == '-' && !members.empty() && j + 1 < n && Pattern[j + 1] != ']') {
                    const unsigned char lo = static_cast<unsigned char>(members.back());
                    const unsigned char hi = static_cast<unsigned char>(Pattern[j + 1]);
                    if (IsAlnum(lo) && IsAlnum(hi) && lo <= hi) {
                        for (unsigned c2 = lo + 1u; c2 <= hi; ++c2) members += static_cast<char>(c2);
                        ++j;
                        continue;
                    }
                }
                members += m;
            }
            if (!closed) break;  // an unclosed class adds nothing; the pattern ends with it
            // The member count must fit the single length byte.
            if (members.size() > 255) return;
            add(std::string(1, tag) + static_cast<char>(members.size()) + members);
            i = j;
        } else if (c == '*' && i > first) {
            if (lastItem == std::string::npos) return;
            const char tag = code[lastItem];
            // A last item starting with '*' is already repeated, as in "a**".
            if (tag == '$' || tag == '^' || tag == '*') return;
            // Inserting at lastItem leaves lastItem on the new '*', so a further '*' is rejected
            // above.
            code.insert(lastItem, 1, '*');
        } else if (c == '\\') {
            char lit = '\\';
            if (i + 1 < n) {
                lit = Pattern[++i];
                if (lit == 't') lit = '\t';
            }
            add(std::string("@") + lit);
        } else {
            add(std::string("@") + c);
        }
    }
    Code = code;
}

// Start positions are tried in increasing order, so the leftmost match wins; at that position
// MatchStar's order prefers the longest runs. Len is end minus start: a match at 2 that ends at 5
// gives 3. The code is decoded anew on each call.
int FindMatch(const std::string& Text, int Start, const std::string& Code, bool MatchCase, int& Len) {
    Len = 0;
    if (Start < 1) Start = 1;
    const int length = static_cast<int>(Text.size());
    // This return comes before decoding, so bad code raises nothing when Start is past the text.
    if (Start > length) return 0;
    TMatcher m(Text, Decode(Code), MatchCase);
    for (int p = Start; p <= length; ++p)
        if (int end = m.MatchHere(0, p)) {
            Len = end - p;
            return p;
        }
    return 0;
}
