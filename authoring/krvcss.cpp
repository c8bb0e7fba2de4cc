/*
 * Reads and writes a style sheet. TCSSTokenList splits the text, switching which characters end a
 * token as it sees braces, quotes and parentheses. ClassifyToken then labels each token from the
 * two labels before it. LoadFromText groups the labelled tokens into @import statements, rulesets
 * and their declarations. Rulesets with the same selector text are merged. Any statement or
 * declaration it cannot place is kept as raw text: top-level text is tagged with the count of
 * rulesets read so far, so SaveToStrings writes it back in the same place. CSSToColor and
 * SplitDimension decode single values.
 */
#include "krvcss.h"

#include <algorithm>
#include <cctype>

#include "engine/mwPCharStream.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

const char* const CSSTokenClassNames[24] = {
    "ctSelector", "ctSubSelector", "ctGroupedSelector", "ctGroupedSubSelector", "ctDeclProp",
    "ctDeclValue", "ctComma", "ctLBrace", "ctRBrace", "ctColon", "ctSemiColon", "ctLParen",
    "ctRParen", "ctParenValue", "ctRGB", "ctRGBValue", "ctURL", "ctURLValue", "ctBang",
    "ctImportant", "ctImport", "ctImportValue", "ctImportURLValue", "ctUnknown"};

namespace {

// Character classes: kDelimiter ends a token and stands alone, kWord continues the current token.
constexpr int8_t kDelimiter = -1;
constexpr int8_t kWord = 0;

struct TNamedColor {
    const char* Name;
    TColor Color;
};
// Matched against the lower-cased text in CSSToColor, so "Red" and "RED" both find red.
const TNamedColor kColors[16] = {
    {"black", RGB(0, 0, 0)},       {"maroon", RGB(128, 0, 0)},    {"green", RGB(0, 128, 0)},
    {"olive", RGB(128, 128, 0)},   {"navy", RGB(0, 0, 128)},      {"purple", RGB(128, 0, 128)},
    {"teal", RGB(0, 128, 128)},    {"gray", RGB(128, 128, 128)},  {"silver", RGB(192, 192, 192)},
    {"red", RGB(255, 0, 0)},       {"lime", RGB(0, 255, 0)},      {"yellow", RGB(255, 255, 0)},
    {"blue", RGB(0, 0, 255)},      {"fuchsia", RGB(255, 0, 255)}, {"aqua", RGB(0, 255, 255)},
    {"white", RGB(255, 255, 255)}};

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Splits text at CR LF, CR or LF into lines added to Lines; the first gets a prefix.
void AddTextLines(TStringList& lines, const std::string& prefix, const std::string& text) {
    TStringList parts;
    parts.SetText(text);
    for (int i = 0; i < parts.Count(); ++i) lines.Add(i == 0 ? prefix + parts[i] : parts[i]);
    // Empty text still adds one line holding just the prefix.
    if (parts.Count() == 0) lines.Add(prefix);
}

// A value that holds a blank is written in double quotes, so that it reads back as one value
// ("Times New Roman"); a function form (rgb(...), url(...)) and the " ! important" suffix are
// not quoted.
std::string ValueText(const std::string& v) {
    static const std::string important = " ! important";
    std::string base = v, suffix;
    // The suffix is split off first so that its own blanks do not cause quoting. Example: "Times
    // New Roman ! important" gives "\"Times New Roman\" ! important", while "red ! important"
    // stays as it is. A value already holding a quote is not wrapped again.
    if (base.size() >= important.size() && base.compare(base.size() - important.size(), important.size(), important) == 0) {
        suffix = important;
        base.resize(base.size() - important.size());
    }
    if (base.find(' ') != std::string::npos && base.find('(') == std::string::npos && base.find('"') == std::string::npos)
        base = '"' + base + '"';
    return base + suffix;
}

std::string JoinValues(const TCSSDeclaration& d) {
    // Font families are joined by commas and all other values by blanks. Example: {"Arial", "Times
    // New Roman"} gives Arial,"Times New Roman".
    const char* sep = d.Property == "font-family" ? "," : " ";
    std::string out;
    for (int i = 0; i < d.Values.Count(); ++i) {
        if (i) out += sep;
        out += ValueText(d.Values[i]);
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;  // a bad digit reads as 0
}

int ColorField(const std::string& text, size_t from, size_t to, bool percent) {
    // A missing or empty field, or text that is not a number, reads as 0.
    if (from == std::string::npos || to == std::string::npos || to <= from) return 0;
    std::string field = Trim(text.substr(from, to - from));
    if (percent && !field.empty()) field.pop_back();
    int32_t v = 0;
    if (!TryStrToInt(Trim(field), v)) v = 0;
    // The percentage is scaled to 0..256 through 64-bit arithmetic and then clamped. 50% gives
    // 128, and 100% gives 256, which is clamped to 255.
    if (percent) v = static_cast<int32_t>(static_cast<int64_t>(v) * 256 / 100);
    return std::clamp<int32_t>(v, 0, 255);
}

}  // namespace

// ---- TCSSDeclaration ----

std::string TCSSDeclaration::GetText() const { return Property + " : " + JoinValues(*this) + ";"; }

// ---- TCSSRuleset ----

void TCSSRuleset::AddSelectorPart(const std::string& text) {
    // The first part creates the first selector group, so a ruleset needs no separate start call.
    if (Selectors.empty()) Selectors.emplace_back();
    Selectors.back().Add(text);
}

void TCSSRuleset::AddDeclaration(const std::string& property) {
    Declarations.push_back(std::make_unique<TCSSDeclaration>(property));
}

void TCSSRuleset::AddValue(const std::string& text) {
    // With no declaration yet, the value is dropped.
    if (!Declarations.empty()) Declarations.back()->AddValue(text);
}

void TCSSRuleset::AppendToLastValue(const std::string& suffix) {
    if (Declarations.empty()) return;
    TStringList& v = Declarations.back()->Values;
    // Does nothing when there is no declaration or the last one has no value yet.
    if (v.Count() > 0) v.Put(v.Count() - 1, v[v.Count() - 1] + suffix);
}

// Always appends a new declaration, even when the property already has one. Values are trimmed,
// and blank ones are left out.
void TCSSRuleset::SetDeclaration(const std::string& property, const std::vector<std::string>& values) {
    AddDeclaration(property);
    for (const std::string& v : values) {
        std::string t = Trim(v);
        if (!t.empty()) AddValue(t);
    }
}

void TCSSRuleset::RemoveDeclaration(const std::string& property) {
    // Removes every declaration whose property matches exactly, including letter case.
    std::erase_if(Declarations, [&](const auto& d) { return d->Property == property; });
}

const TStringList& TCSSRuleset::GetSelector(int index) const {
    // Throws EListError when out of range, whereas TCSS::GetRuleset returns null.
    if (index < 0 || index >= static_cast<int>(Selectors.size()))
        throw EListError(Fmt("List index out of bounds (%d)", index));
    return Selectors[index];
}

TCSSDeclaration* TCSSRuleset::GetDeclaration(int index) const {
    if (index < 0 || index >= DeclarationCount()) throw EListError(Fmt("List index out of bounds (%d)", index));
    return Declarations[index].get();
}

TCSSDeclaration* TCSSRuleset::FindDeclaration(const std::string& property) const {
    for (const auto& d : Declarations)
        if (d->Property == property) return d.get();
    return nullptr;
}

const TStringList* TCSSRuleset::GetPropertyValues(const std::string& property) const {
    // Declarations without values are passed over, and the first one with values wins.
    for (const auto& d : Declarations)
        if (d->Property == property && d->Values.Count() > 0) return &d->Values;
    return nullptr;
}

std::string TCSSRuleset::GetPropertyValue(const std::string& property) const {
    const TStringList* v = GetPropertyValues(property);
    return v ? (*v)[0] : std::string();
}

// Parts within a group are joined by blanks and groups by ", ". Example: {{"div","p"},{"h1"}}
// gives "div p, h1".
std::string TCSSRuleset::GetSelectorText() const {
    std::string out;
    for (size_t i = 0; i < Selectors.size(); ++i) {
        if (i) out += ", ";
        for (int j = 0; j < Selectors[i].Count(); ++j) {
            if (j) out += ' ';
            out += Selectors[i][j];
        }
    }
    return out;
}

std::string TCSSRuleset::GetText() const {
    std::string out = GetSelectorText() + " {\r\n";
    for (const auto& d : Declarations) out += "  " + d->GetText() + "\r\n";
    // Unparsed texts are stored without their closing ';', so it is added back here.
    for (const std::string& u : Unparsed) out += "  " + u + ";\r\n";
    return out + "}";
}

// ---- TCSSTokenList ----

TCSSTokenList::TCSSTokenList(std::string_view text)
    : TTokenList(text), FSource(text.substr(0, text.find('\0'))) {
    // Everything is a word character except the delimiters listed below. ':' is not among them, so
    // outside braces "a:hover" stays one token.
    FCharClass.fill(kWord);
    for (char c : {'<', '>', '(', ')', '{', '}', ' ', ';', ',', '\'', '"', '\t', '\r', '\n'})
        FCharClass[static_cast<unsigned char>(c)] = kDelimiter;
}

bool TCSSTokenList::NextIs(std::string_view word) const {
    const size_t p = Position();
    // Matches only a whole word, so the text must be followed by a delimiter or the end of the
    // source.
    if (FSource.compare(p, word.size(), word) != 0) return false;
    const size_t after = p + word.size();
    return after >= FSource.size() || CharClass(FSource[after]) == kDelimiter;
}

std::string TCSSTokenList::GetToken() {
    auto set = [this](char c, int8_t cls) { FCharClass[static_cast<unsigned char>(c)] = cls; };
    for (;;) {
        std::string t = NextToken();
        if (t.empty()) return t;
        // Inside a comment or a tag the table stays as it is, so that a parenthesis or a quote
        // there cannot swallow the text after it.
        if (FSkipDepth == 0 && t.size() == 1) {
            // Each switch retunes the character table for the text after this token. A quote
            // toggles whether a blank ends a token, so "Times New Roman" arrives as one token. '{'
            // and '}' make ':' a delimiter only inside a block. '(' makes ',' and blanks word
            // characters, so "1, 2, 3" inside rgb( ) is one token, and ')' undoes that.
            switch (t[0]) {
            case '"': set(' ', CharClass(' ') == kDelimiter ? kWord : kDelimiter); break;
            case ';': set(' ', kDelimiter); break;
            case '{': set(':', kDelimiter); break;
            case '}': set(':', kWord); break;
            case '(': set(',', kWord); set(' ', kWord); break;
            case ')': set(',', kDelimiter); set(' ', kDelimiter); break;
            default: break;
            }
        }
        // Whitespace and the quote marks themselves are dropped; the quotes only affect the table.
        if (t == "\r" || t == "\n" || t == " " || t == "\t" || t == "\"") continue;
        // Skips the HTML comment markers "<!--" and "-->" around a style block without opening a
        // skipped region. The second token holds the rest of the marker.
        if (FSkipDepth == 0 && ((t == "<" && NextIs("!--")) || (t == "--" && FSource.compare(Position(), 1, ">") == 0))) {
            NextToken();  // the rest of the marker
            continue;
        }
        // Comments and tags are skipped with a nesting count, and either closer ends one level.
        if (t == "/*" || t == "<") {
            ++FSkipDepth;
            continue;
        }
        if (FSkipDepth > 0) {
            if (t == "*/" || t == ">") --FSkipDepth;
            continue;
        }
        return t;
    }
}

// ---- free routines ----

bool IsSelectorWord(std::string_view text) {
    // Letters, digits and "-.:#" are allowed, so "#id" and "a.link:hover" qualify but "a>b" and
    // "*" do not.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == '-' || c == '.' || c == ':' || c == '#' || IsAsciiLetterOrDigit(c);
    });
}

bool IsIdentifier(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || IsAsciiLetterOrDigit(c); });
}

// Punctuation, "@import", "rgb", "url" and "!" are recognised by their text alone, in any
// position, and braces also set inBraces. Other tokens are labelled by what came before. Example
// inside braces: in "color : red", "color" follows '{' and becomes ctDeclProp, ':' becomes
// ctColon, and "red" follows the colon and becomes ctDeclValue.
TCSSTokenClass ClassifyToken(const std::string& token, TCSSTokenClass prev, TCSSTokenClass prevPrev, bool& inBraces) {
    if (token == ",") return ctComma;
    if (token == "{") {
        inBraces = true;
        return ctLBrace;
    }
    if (token == "}") {
        inBraces = false;
        return ctRBrace;
    }
    if (token == ":") return ctColon;
    if (token == ";") return ctSemiColon;
    if (token == "@import") return ctImport;
    if (token == "(") return ctLParen;
    if (token == ")") return ctRParen;
    if (token == "rgb") return ctRGB;
    if (token == "url") return ctURL;
    if (token == "!") return ctBang;
    auto in = [prev](std::initializer_list<TCSSTokenClass> set) {
        return std::find(set.begin(), set.end(), prev) != set.end();
    };
    if (!inBraces) {
        const bool word = IsSelectorWord(token);
        // Outside braces, a word that starts a statement is a selector. Later words are parts of
        // it, and a word after a comma starts a grouped selector. Example: "h2 em" gives
        // ctSelector then ctSubSelector.
        if (word && in({ctUnknown, ctRBrace, ctSemiColon})) return ctSelector;
        if (word && in({ctSelector, ctSubSelector})) return ctSubSelector;
        if (word && prev == ctComma) return ctGroupedSelector;
        if (word && in({ctGroupedSelector, ctGroupedSubSelector})) return ctGroupedSubSelector;
        if (prev == ctImport) return ctImportValue;
        if (prev == ctLParen && prevPrev == ctURL) return ctImportURLValue;
        return ctUnknown;
    }
    if (IsIdentifier(token) && in({ctLBrace, ctSemiColon})) return ctDeclProp;
    // Anything following a colon, value, comma or ')' is a value, so "0 auto" gives two values.
    if (in({ctColon, ctDeclValue, ctComma, ctRParen})) return ctDeclValue;
    if (prev == ctBang && token == "important") return ctImportant;
    if (prev == ctLParen && prevPrev == ctURL) return ctURLValue;
    if (prev == ctLParen && prevPrev == ctRGB) return ctRGBValue;
    return ctUnknown;
}

// Example: "12px" gives "12" and "px", "-1.5em" gives "-1.5" and "em", and "auto" gives Value
// "auto" with no units. Empty text leaves both empty.
TCSSDimension SplitDimension(const std::string& text) {
    TCSSDimension d;
    if (text.empty()) return d;
    auto numeric = [](char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); };
    if (!numeric(text[0])) {
        d.Value = text;
        return d;
    }
    // The number runs up to its first other character; the rest is the unit.
    size_t i = 0;
    while (i < text.size() && numeric(text[i])) ++i;
    d.Value = text.substr(0, i);
    d.Units = text.substr(i);
    return d;
}

TColor CSSToColor(const std::string& text) {
    if (text.empty()) return 0;
    const std::string lower = LowerCase(text);
    for (const TNamedColor& c : kColors)
        if (lower == c.Name) return c.Color;
    // Three-digit form: each digit is doubled by multiplying by 17, so "#a0f" gives 170, 0, 255.
    if (text[0] == '#' && text.size() == 4)
        return RGB(HexDigit(text[1]) * 17, HexDigit(text[2]) * 17, HexDigit(text[3]) * 17);
    if (text[0] == '#' && text.size() == 7)
        return RGB(HexDigit(text[1]) * 16 + HexDigit(text[2]), HexDigit(text[3]) * 16 + HexDigit(text[4]),
                   HexDigit(text[5]) * 16 + HexDigit(text[6]));
    // A '%' anywhere makes all three fields percentages. Missing commas or parentheses make the
    // affected fields 0.
    if (lower.rfind("rgb", 0) == 0) {
        const bool percent = text.find('%') != std::string::npos;
        const size_t open = text.find('(');
        const size_t c1 = text.find(',');
        const size_t c2 = c1 == std::string::npos ? c1 : text.find(',', c1 + 1);
        const size_t close = text.find(')');
        auto after = [](size_t p) { return p == std::string::npos ? p : p + 1; };
        return RGB(ColorField(text, after(open), c1, percent), ColorField(text, after(c1), c2, percent),
                   ColorField(text, after(c2), close, percent));
    }
    // Unrecognised text gives 0, the same value as black.
    return 0;
}

// ---- TCSS ----

TCSS::TCSS() = default;

void TCSS::LoadFromFile(const std::string& fileName) {
    TPcharStream stream;
    stream.LoadFromFile(fileName);
    // The whole file is passed as a C string, and LoadFromText stops at the first NUL.
    LoadFromText(stream.GetPChar());
}

namespace {

struct TToken {
    std::string Text;
    TCSSTokenClass Class;
};

// A declaration's tokens as the model takes them: property, colon, values.
bool ApplyDeclaration(const std::vector<TToken>& toks, TCSSRuleset& rs) {
    if (toks.size() < 2 || toks[0].Class != ctDeclProp || toks[1].Class != ctColon) return false;
    TCSSDeclaration d(toks[0].Text);
    for (size_t i = 2; i < toks.size(); ++i) {
        const TToken& t = toks[i];
        switch (t.Class) {
        case ctDeclValue: d.AddValue(t.Text); break;
        case ctComma: break;
        case ctRGB:
        case ctURL: {
            const TCSSTokenClass want = t.Class == ctRGB ? ctRGBValue : ctURLValue;
            // rgb and url need three more tokens: '(', the value and ')'.
            if (i + 3 >= toks.size()) return false;
            if (toks[i + 1].Class != ctLParen || toks[i + 2].Class != want || toks[i + 3].Class != ctRParen)
                return false;
            d.AddValue((t.Class == ctRGB ? "rgb(" : "url(") + toks[i + 2].Text + ")");
            i += 3;
            break;
        }
        case ctBang:
            // "!" must follow a value and be followed by "important".
            if (i + 1 >= toks.size() || toks[i + 1].Class != ctImportant || d.Values.Count() == 0) return false;
            d.Values.Put(d.Values.Count() - 1, d.Values[d.Values.Count() - 1] + " ! important");
            ++i;
            break;
        default: return false;
        }
    }
    rs.AddDeclaration(d.Property);
    for (int i = 0; i < d.Values.Count(); ++i) rs.AddValue(d.Values[i]);
    return true;
}

// A selector's tokens: a selector word, its parts, and comma-separated groups.
std::unique_ptr<TCSSRuleset> MakeSelector(const std::vector<TToken>& toks) {
    if (toks.empty() || toks[0].Class != ctSelector || toks.back().Class == ctComma) return nullptr;
    auto rs = std::make_unique<TCSSRuleset>();
    for (const TToken& t : toks) {
        switch (t.Class) {
        case ctSelector:
        case ctSubSelector:
        case ctGroupedSubSelector: rs->AddSelectorPart(t.Text); break;
        case ctGroupedSelector:
            rs->AddSelector();
            rs->AddSelectorPart(t.Text);
            break;
        case ctComma: break;
        default: return nullptr;
        }
    }
    return rs;
}

bool ApplyImport(const std::vector<TToken>& toks, TStringList& imports) {
    // Quotes never reach the token list, so "@import "a.css";" stores a.css. The url form is
    // stored as "url(...)".
    if (toks.size() == 2 && toks[0].Class == ctImport && toks[1].Class == ctImportValue) {
        imports.Add(toks[1].Text);
        return true;
    }
    if (toks.size() == 5 && toks[0].Class == ctImport && toks[1].Class == ctURL && toks[2].Class == ctLParen &&
        toks[3].Class == ctImportURLValue && toks[4].Class == ctRParen) {
        imports.Add("url(" + toks[3].Text + ")");
        return true;
    }
    return false;
}

}  // namespace

void TCSS::LoadFromText(std::string_view text) {
    // Reads statement by statement. Outside a block, tokens collect until '{', which tries the
    // selector, or until ';' or '}', which tries an import. Inside a block, tokens collect into a
    // declaration until ';' and the block is committed at '}'. Whatever fails is copied as raw
    // text.
    const std::string src(text.substr(0, text.find('\0')));
    TCSSTokenList tokens(src);
    constexpr size_t none = std::string::npos;
    bool inBraces = false;  // every read starts outside braces
    TCSSTokenClass prev = ctUnknown, prevPrev = ctUnknown;

    std::vector<TToken> stmt;  // the statement before its "{" or ";"
    size_t stmtStart = none;
    std::unique_ptr<TCSSRuleset> block;  // the block being read, merged at its "}"
    std::vector<TToken> decl;
    size_t declStart = none, declEnd = none;
    // A count of open braces while copying raw text.
    int rawDepth = 0;  // > 0: copying a statement the reader cannot place up to its last "}"

    auto keep = [&](size_t from, size_t to) {
        if (from == none) return;
        std::string t = Trim(src.substr(from, to - from));
        // Tagged with the number of rulesets read so far, so the text is written back before the
        // ruleset that follows it.
        if (!t.empty()) FUnparsed.push_back({RulesetCount(), t});
    };
    auto endStatement = [&](TCSSTokenClass last) {
        stmt.clear();
        stmtStart = none;
        inBraces = false;
        // prev becomes ';' or '}' so that the next word is classed as a new ctSelector, and
        // inBraces is cleared for it.
        prev = last;
        prevPrev = ctUnknown;
    };
    auto finishDecl = [&] {
        // On failure, the source from the first to the last token of the declaration is kept,
        // without its ';'.
        if (!decl.empty() && !ApplyDeclaration(decl, *block))
            block->Unparsed.push_back(Trim(src.substr(declStart, declEnd - declStart)));
        decl.clear();
        declStart = none;
    };
    auto commitBlock = [&] {
        finishDecl();
        // Blocks are merged by selector text, so two "p { ... }" blocks become one ruleset with
        // the second block's declarations appended.
        if (TCSSRuleset* target = FindRuleset(block->GetSelectorText())) {
            for (auto& d : block->Declarations) target->Declarations.push_back(std::move(d));
            for (auto& u : block->Unparsed) target->Unparsed.push_back(std::move(u));
        } else {
            Rulesets.push_back(std::move(block));
        }
        block.reset();
    };

    for (std::string t = tokens.GetToken(); !t.empty(); t = tokens.GetToken()) {
        const size_t start = tokens.TokenStart(), end = tokens.Position();
        if (rawDepth > 0) {
            if (t == "{") ++rawDepth;
            // At the brace that closes the raw statement, it is kept from its first token through
            // that '}'.
            if (t == "}" && --rawDepth == 0) {
                keep(stmtStart, end);
                endStatement(ctRBrace);
            }
            continue;
        }
        const TCSSTokenClass c = ClassifyToken(t, prev, prevPrev, inBraces);
        prevPrev = prev;
        prev = c;
        if (!block) {
            if (stmtStart == none) stmtStart = start;
            if (c == ctLBrace) {
                block = MakeSelector(stmt);
                stmt.clear();
                // An unreadable selector sends the block to raw copying; depth 1 counts the '{'
                // just read.
                if (!block) rawDepth = 1;
            } else if (c == ctSemiColon || c == ctRBrace) {
                // A stray '}' also ends a top-level statement, which is kept raw.
                if (!ApplyImport(stmt, Imports)) keep(stmtStart, end);
                endStatement(c);
            } else {
                stmt.push_back({t, c});
            }
            continue;
        }
        if (c == ctRBrace) {
            commitBlock();
            endStatement(ctRBrace);
        } else if (c == ctLBrace) {  // a block inside the block: keep the statement as it stands
            block.reset();
            decl.clear();
            rawDepth = 2;
        } else if (c == ctSemiColon) {
            finishDecl();
        } else {
            // The declaration's span runs from its first token's start to its last token's end.
            if (declStart == none) declStart = start;
            declEnd = end;
            decl.push_back({t, c});
        }
    }
    // A block left open at the end closes there; any other unfinished statement is kept.
    if (block)
        commitBlock();
    else
        keep(stmtStart, src.size());
}

// Imports come first, followed by one blank line. The loop then writes each raw top-level text
// whose tag is at most i before ruleset i. Its final pass, with i equal to RulesetCount(), writes
// the texts read after the last ruleset. Items are separated by blank lines.
void TCSS::SaveToStrings(TStringList& lines) const {
    lines.BeginUpdate();
    lines.Clear();
    for (int i = 0; i < Imports.Count(); ++i) lines.Add("@import " + Imports[i] + ";");
    if (Imports.Count() > 0) lines.Add("");
    bool first = true;
    auto separate = [&] {
        if (!first) lines.Add("");
        first = false;
    };
    size_t u = 0;
    for (int i = 0;; ++i) {
        // Tags never decrease, because rulesets are only ever added, so a single moving index u is
        // enough.
        for (; u < FUnparsed.size() && FUnparsed[u].Before <= i; ++u) {
            separate();
            AddTextLines(lines, "", FUnparsed[u].Text);
        }
        if (i >= RulesetCount()) break;
        separate();
        const TCSSRuleset& rs = *Rulesets[i];
        lines.Add(rs.GetSelectorText() + " {");
        for (const auto& d : rs.Declarations) lines.Add("  " + d->Property + " : " + JoinValues(*d) + ";");
        // Only the first line of a raw declaration is indented, and its ';' is put back.
        for (const std::string& text : rs.Unparsed) AddTextLines(lines, "  ", text + ";");
        lines.Add("}");
    }
    lines.EndUpdate();
}

TCSSRuleset* TCSS::GetRuleset(int index) const {
    // Returns null when out of range rather than throwing.
    if (index < 0 || index >= RulesetCount()) return nullptr;
    return Rulesets[index].get();
}

// Exact, case-sensitive comparison of the joined selector text.
TCSSRuleset* TCSS::FindRuleset(const std::string& selectorText) const {
    for (const auto& rs : Rulesets)
        if (rs->GetSelectorText() == selectorText) return rs.get();
    return nullptr;
}

void TCSS::AddRuleset(const std::string& selectorText) {
    if (FindRuleset(selectorText)) return;
    auto rs = std::make_unique<TCSSRuleset>();
    // The whole text becomes the ruleset's single selector part.
    rs->AddSelectorPart(selectorText);
    Rulesets.push_back(std::move(rs));
}

void TCSS::GetSelectorList(TStringList& lines) const {
    lines.Clear();
    for (const auto& rs : Rulesets) lines.Add(rs->GetSelectorText());
}

// Example with rulesets ".note", "p.intro" and "pre" and tag "p": withGeneric adds "note",
// "p.intro" adds "intro", and "pre" has no dot and is skipped.
void TCSS::GetClassNames(const std::string& tag, bool withGeneric, TStringList& lines) const {
    lines.Clear();
    for (const auto& rs : Rulesets) {
        const std::string s = rs->GetSelectorText();
        const size_t p = s.find('.');
        if (p == std::string::npos) continue;
        if (p == 0 && withGeneric) lines.Add(s.substr(1));
        if (p > 0 && s.compare(0, tag.size(), tag) == 0) lines.Add(s.substr(p + 1));
    }
}

bool TCSS::HasUnparsed() const {
    // Raw text counts both at top level and inside any ruleset.
    if (!FUnparsed.empty()) return true;
    return std::any_of(Rulesets.begin(), Rulesets.end(), [](const auto& rs) { return !rs->Unparsed.empty(); });
}
