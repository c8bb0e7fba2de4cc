#pragma once
// The in-memory model of one cascading style sheet (level 1 syntax), its reader and its writer.
//
// The reader is a token-driven state machine: each token gets one of the classes below from the
// token itself, the classes of the two tokens before it and whether the reader stands inside
// braces. What the reader does not understand is never lost: a statement it cannot place (an
// unknown selector, an at-rule, a block left open at the end of the file) and a declaration it
// cannot place are kept as their original text and written back as they were read.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mwTokenList.h"
#include "platform/Classes.h"
#include "platform/Types.h"

enum TCSSTokenClass {
    ctSelector, ctSubSelector, ctGroupedSelector, ctGroupedSubSelector, ctDeclProp, ctDeclValue,
    ctComma, ctLBrace, ctRBrace, ctColon, ctSemiColon, ctLParen, ctRParen, ctParenValue, ctRGB,
    ctRGBValue, ctURL, ctURLValue, ctBang, ctImportant, ctImport, ctImportValue, ctImportURLValue,
    ctUnknown
};
extern const char* const CSSTokenClassNames[24];

struct TCSSDimension {
    std::string Value;
    std::string Units;
};

class TCSSDeclaration {
public:
    explicit TCSSDeclaration(std::string property = {}) : Property(std::move(property)) {}
    std::string Property;  // as read, case kept
    TStringList Values;    // one entry per value token

    void AddValue(const std::string& text) { Values.Add(text); }
    const std::string& GetValue(int index) const { return Values[index]; }
    // "property : v1 v2;" with a value that holds a blank in double quotes; font-family's values
    // are joined by ",".
    std::string GetText() const;
};

class TCSSRuleset {
public:
    // One list of simple parts per comma-separated selector ("DIV P, H1" is [DIV, P], [H1]).
    std::vector<TStringList> Selectors;
    std::vector<std::unique_ptr<TCSSDeclaration>> Declarations;
    // Declarations the reader could not place, as read (without their ";"); written after the
    // others.
    std::vector<std::string> Unparsed;

    void AddSelectorPart(const std::string& text);
    void AddSelector() { Selectors.emplace_back(); }
    void AddDeclaration(const std::string& property);
    void AddValue(const std::string& text);  // to the last declaration; nothing without one
    void AppendToLastValue(const std::string& suffix);
    // Appends a declaration of the trimmed, non-empty values; an earlier one of the same
    // property stays (callers remove it first).
    void SetDeclaration(const std::string& property, const std::vector<std::string>& values);
    // Removes every declaration of the property.
    void RemoveDeclaration(const std::string& property);

    // Raise EListError "List index out of bounds (i)".
    const TStringList& GetSelector(int index) const;
    TCSSDeclaration* GetDeclaration(int index) const;
    int DeclarationCount() const { return static_cast<int>(Declarations.size()); }

    TCSSDeclaration* FindDeclaration(const std::string& property) const;
    // The values of the first declaration of the property that has any; null when none has.
    const TStringList* GetPropertyValues(const std::string& property) const;
    std::string GetPropertyValue(const std::string& property) const;

    // Parts joined by " ", selectors by ", ".
    std::string GetSelectorText() const;
    // Selector text + " {" CR LF, "  " + each declaration's GetText + CR LF, "}".
    std::string GetText() const;
};

class TCSS {
public:
    TCSS();
    std::vector<std::unique_ptr<TCSSRuleset>> Rulesets;
    TStringList Imports;

    // Reads the file and adds what it holds to the model. File errors propagate.
    void LoadFromFile(const std::string& fileName);
    // Reads style sheet text (Windows-1252; it ends at its first zero byte) into the model. Each
    // read starts outside braces, whatever an earlier read ended in.
    void LoadFromText(std::string_view text);
    // Clears Lines and writes the style sheet: imports, then the rulesets, with what the reader
    // did not understand in its place. An empty model writes nothing.
    void SaveToStrings(TStringList& lines) const;

    int RulesetCount() const { return static_cast<int>(Rulesets.size()); }
    TCSSRuleset* GetRuleset(int index) const;  // null past the end
    TCSSRuleset* FindRuleset(const std::string& selectorText) const;
    // A new ruleset with the whole text as its one part, unless the text is there already.
    void AddRuleset(const std::string& selectorText);
    void GetSelectorList(TStringList& lines) const;
    // The class names of rulesets "Tag.class" (case-sensitive prefix) and, WithGeneric, ".class".
    void GetClassNames(const std::string& tag, bool withGeneric, TStringList& lines) const;
    // True when the reader kept text it did not understand.
    bool HasUnparsed() const;

private:
    // Top-level statements the reader could not place, with the number of rulesets read before
    // them: they are written back in that place.
    struct TUnparsed {
        int Before;
        std::string Text;
    };
    std::vector<TUnparsed> FUnparsed;
};

// The tokeniser of the reader: delimiters split words; the table changes as quotes, braces and
// parentheses go by, and comments and tags are skipped. The HTML comment markers "<!--" and
// "-->" around a style sheet are ignored, not taken as a tag, so what they enclose is read.
class TCSSTokenList : public TTokenList {
public:
    explicit TCSSTokenList(std::string_view text);
    // The next significant token; empty at the end of the text. TokenStart() is where it began.
    std::string GetToken();

private:
    bool NextIs(std::string_view word) const;
    std::string FSource;  // the text, for looking ahead at HTML comment markers
    int FSkipDepth = 0;
};

// "12pt" gives 12 and pt, "1.5em" 1.5 and em, "large" large and no unit.
TCSSDimension SplitDimension(const std::string& text);
// A colour name, "#rgb", "#rrggbb", "rgb(r, g, b)" or "rgb(r%, g%, b%)" as a colour value (red
// in the low byte); 0 for anything else.
TColor CSSToColor(const std::string& text);
// Letters, digits, "-", ".", ":" and "#"; not empty.
bool IsSelectorWord(std::string_view text);
// Letters, digits and "-"; true for empty text.
bool IsIdentifier(std::string_view text);
// The class of a token from the classes of the two before it; inBraces follows the braces.
TCSSTokenClass ClassifyToken(const std::string& token, TCSSTokenClass prev, TCSSTokenClass prevPrev, bool& inBraces);
