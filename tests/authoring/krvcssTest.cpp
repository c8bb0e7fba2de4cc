/*
 * Tests the CSS model on its own. LoadFromText and LoadFromFile tokenise text into rulesets of
 * selectors and declarations, SaveToStrings writes them back, and text the reader cannot place is
 * kept and written in its place. Most cases check the lines written from the text and that those
 * lines read back to themselves, so the writer's output is a fixed point of the reader. Helper
 * functions for colours, dimensions and token classes are checked directly.
 */
#include <gtest/gtest.h>

#include "authoring/krvcss.h"
#include "TestUtil.h"

namespace {

std::vector<std::string> Saved(const TCSS& css) {
    TStringList lines;
    css.SaveToStrings(lines);
    return lines.ToVector();
}

// Returns the blank-separated parts of one selector of a ruleset.
std::vector<std::string> Parts(const TCSSRuleset& rs, int selector) { return rs.GetSelector(selector).ToVector(); }

struct TRoundTrip {
    const char* Name;
    const char* Text;
    std::vector<std::string> Lines;
};

}  // namespace

// Text in, the lines written back out: the reader and the writer together.
TEST(CSSModel, TextGivesTheseLines) {
    // Each case holds the input text and the exact lines expected; blank lines separate
    // statements, and values are written as "prop : value;" with two leading blanks.
    const TRoundTrip cases[] = {
        {"grouped selectors", "H1, H2 { color : red }", {"H1, H2 {", "  color : red;", "}"}},
        {"contextual selector", "DIV P { margin : 0 }", {"DIV P {", "  margin : 0;", "}"}},
        {"quoted family joined by comma", "P { font-family : \"Times New Roman\", serif }",
         {"P {", "  font-family : \"Times New Roman\",serif;", "}"}},
        {"rgb and url are one value each", "P { color: rgb(10, 20, 30); background: url(a b.gif) }",
         {"P {", "  color : rgb(10, 20, 30);", "  background : url(a b.gif);", "}"}},
        {"important", "EM { color : red ! important }", {"EM {", "  color : red ! important;", "}"}},
        {"quoted value with important", "P { font-family : \"A B\" ! important }",
         {"P {", "  font-family : \"A B\" ! important;", "}"}},
        {"imports come first", "H1 { color: red }\n@import url(base.css);\n@import \"x.css\";",
         {"@import url(base.css);", "@import x.css;", "", "H1 {", "  color : red;", "}"}},
        {"a second block joins the first", "H1 { color: red } H2 { margin: 0 } H1 { font-size: 12pt }",
         {"H1 {", "  color : red;", "  font-size : 12pt;", "}", "", "H2 {", "  margin : 0;", "}"}},
        // A longer selector that begins like an earlier one is a ruleset of its own.
        {"DIV P after DIV", "DIV { color: red } DIV P { margin : 0 }",
         {"DIV {", "  color : red;", "}", "", "DIV P {", "  margin : 0;", "}"}},
        // An ID selector is read, not merged into the ruleset before it.
        {"ID selector", "H1 { color: red } #intro { color: blue } P#x { margin: 0 }",
         {"H1 {", "  color : red;", "}", "", "#intro {", "  color : blue;", "}", "", "P#x {", "  margin : 0;", "}"}},
        {"comments and tags are skipped", "<STYLE> <!-- /* a (note */ H1 { color: red } <B> --> </STYLE>",
         {"H1 {", "  color : red;", "}"}},
        {"comment marker inside a word is a word", "/*x*/ H1 { color: red }", {"/*x*/ H1 { color: red }"}},
        {"pseudo-class stays in the selector", "A:link { color: blue }", {"A:link {", "  color : blue;", "}"}},
        {"empty text", "", {}},
        {"only blanks and a comment", " \r\n /* nothing */ \t", {}},
        // What the reader cannot place is written back as it was read, in its place.
        {"unknown statement kept", "@media print { H1 { color: red } }\nP { margin: 0 }",
         {"@media print { H1 { color: red } }", "", "P {", "  margin : 0;", "}"}},
        {"unknown selector kept", "H1 { color: red }\n* { margin: 0 }\nP > B { x: y }",
         {"H1 {", "  color : red;", "}", "", "* { margin: 0 }", "", "P > B { x: y }"}},
        {"unknown declaration kept", "H1 { color: red; _zoom: 1; margin: 0 }",
         {"H1 {", "  color : red;", "  margin : 0;", "  _zoom: 1;", "}"}},
        {"a bang without important kept", "H1 { color: red ! bold }", {"H1 {", "  color: red ! bold;", "}"}},
        {"stray brace kept", "} H1 { color: red }", {"}", "", "H1 {", "  color : red;", "}"}},
        {"block left open closes at the end", "H1 { color: red; margin: 0", {"H1 {", "  color : red;", "  margin : 0;", "}"}},
        {"declaration without a property", "{ color: red }", {"{ color: red }"}},
    };
    // Imports move ahead of rulesets, and a repeated selector merges into its first ruleset. An
    // unknown declaration goes after the known ones and keeps its own spacing.
    for (const TRoundTrip& c : cases) {
        SCOPED_TRACE(c.Name);
        TCSS css;
        css.LoadFromText(c.Text);
        EXPECT_EQ(Saved(css), c.Lines);
        // What is written reads back to the same lines.
        TCSS again;
        std::string text;
        // Joining with CRLF rebuilds a file from the written lines for the second read.
        for (const std::string& l : c.Lines) text += l + "\r\n";
        again.LoadFromText(text);
        EXPECT_EQ(Saved(again), c.Lines);
    }
}

TEST(CSSModel, ModelHoldsSelectorPartsAndValues) {
    TCSS css;
    css.LoadFromText("H1, DIV P { font-family : \"Times New Roman\", serif; margin: 1px solid red }");
    ASSERT_EQ(css.RulesetCount(), 1);
    // The two selectors are split at the comma, and "DIV P" is split into its two parts.
    TCSSRuleset& rs = *css.GetRuleset(0);
    EXPECT_EQ(Parts(rs, 0), (std::vector<std::string>{"H1"}));
    EXPECT_EQ(Parts(rs, 1), (std::vector<std::string>{"DIV", "P"}));
    EXPECT_EQ(rs.GetSelectorText(), "H1, DIV P");
    // Values are stored without quotes, one entry per blank- or comma-separated word.
    EXPECT_EQ(rs.GetPropertyValues("font-family")->ToVector(), (std::vector<std::string>{"Times New Roman", "serif"}));
    EXPECT_EQ(rs.GetPropertyValues("margin")->ToVector(), (std::vector<std::string>{"1px", "solid", "red"}));
    EXPECT_EQ(rs.GetPropertyValue("MARGIN"), "");  // property names compare exactly
    // The ruleset's own text quotes a value that holds a blank.
    EXPECT_EQ(rs.GetText(), "H1, DIV P {\r\n  font-family : \"Times New Roman\",serif;\r\n  margin : 1px solid red;\r\n}");
    // An out-of-range ruleset gives nullptr, while an out-of-range selector or declaration throws
    // EListError.
    EXPECT_EQ(css.GetRuleset(1), nullptr);
    EXPECT_THROW(rs.GetSelector(2), EListError);
    EXPECT_THROW(rs.GetDeclaration(-1), EListError);
    EXPECT_FALSE(css.HasUnparsed());
}

// A file that ends inside braces does not leave the next read inside braces.
TEST(CSSModel, EachLoadStartsOutsideBraces) {
    TTempDir dir;
    dir.Write("open.css", "H1 { color: red");
    dir.Write("next.css", "P { margin: 0 }");
    // The first file ends with its ruleset still open, yet the second file must still read as one
    // complete ruleset.
    TCSS first;
    first.LoadFromFile(dir.File("open.css"));
    TCSS second;
    second.LoadFromFile(dir.File("next.css"));
    EXPECT_EQ(Saved(second), (std::vector<std::string>{"P {", "  margin : 0;", "}"}));
    EXPECT_THROW(second.LoadFromFile(dir.File("missing.css")), EFOpenError);
}

TEST(CSSModel, RulesetEditsAndLookups) {
    TCSS css;
    css.LoadFromText("P.note { color: red } .warn { color: red } H1 { x: y } P { }");
    // Adding "H1" again leaves one H1, so "DIV P" is the only new entry in the list.
    css.AddRuleset("DIV P");
    css.AddRuleset("H1");  // already there
    TStringList sel;
    css.GetSelectorList(sel);
    EXPECT_EQ(sel.ToVector(), (std::vector<std::string>{"P.note", ".warn", "H1", "P", "DIV P"}));
    // Selector lookup compares case exactly, so "h1" does not find H1.
    EXPECT_EQ(css.FindRuleset("h1"), nullptr);
    TStringList names;
    // For P with the flag true, classes from both "P.note" and the bare ".warn" are listed; H1
    // with false gives none.
    css.GetClassNames("P", true, names);
    EXPECT_EQ(names.ToVector(), (std::vector<std::string>{"note", "warn"}));
    css.GetClassNames("H1", false, names);
    EXPECT_TRUE(names.ToVector().empty());

    TCSSRuleset& p = *css.FindRuleset("P");
    // Values are trimmed and empty ones are dropped: " 10px ", "" and "top" are stored as "10px"
    // and "top".
    p.SetDeclaration("background-position", {" 10px ", "", "top"});
    p.AddDeclaration("color");
    p.AppendToLastValue("!");  // no value yet: nothing
    p.AddValue("red");
    // The appended text joins the last value, so "red" becomes "red ! important".
    p.AppendToLastValue(" ! important");
    EXPECT_EQ(p.GetPropertyValues("background-position")->ToVector(), (std::vector<std::string>{"10px", "top"}));
    EXPECT_EQ(p.GetPropertyValue("color"), "red ! important");
    p.RemoveDeclaration("color");
    EXPECT_EQ(p.FindDeclaration("color"), nullptr);
    // An empty ruleset, and one made from a text with a blank, write back and read alike.
    TStringList lines;
    css.SaveToStrings(lines);
    TCSS again;
    again.LoadFromText(lines.Text());
    TStringList lines2;
    again.SaveToStrings(lines2);
    EXPECT_EQ(lines2.ToVector(), lines.ToVector());
}

TEST(CSSModel, CSSToColor) {
    const struct {
        const char* Text;
        TColor Color;
    } cases[] = {
        {"", 0}, {"RED", RGB(255, 0, 0)}, {"Navy", RGB(0, 0, 128)}, {"#fff", RGB(255, 255, 255)},
        {"#abc", RGB(170, 187, 204)}, {"#102030", RGB(16, 32, 48)}, {"rgb(255, 0, 0)", RGB(255, 0, 0)},
        {"rgb(100%, 0%, 0%)", RGB(255, 0, 0)}, {"rgb(50%, 25%, 0%)", RGB(128, 64, 0)},
        {"rgb(300, -5, x)", RGB(255, 0, 0)},  // each field limited to a byte; a bad one is 0
        {"rgb(1, 2", RGB(1, 0, 0)}, {"notacolour", 0}, {"#12", 0}, {"#zzz", 0},
    };
    // "#abc" doubles each digit to aa, bb and cc, giving 170, 187 and 204. "rgb(50%, 25%, 0%)"
    // scales by 255 and rounds 127.5 up to 128. "#12" has too few digits and gives 0, as does an
    // unknown name.
    for (const auto& c : cases) EXPECT_EQ(CSSToColor(c.Text), c.Color) << c.Text;
}

TEST(CSSModel, SplitDimension) {
    const struct {
        const char* Text;
        const char* Value;
        const char* Units;
    } cases[] = {
        {"", "", ""}, {"12pt", "12", "pt"}, {"-3em", "-3", "em"}, {"1.5em", "1.5", "em"}, {"-2px", "-2", "px"},
        {"50%", "50", "%"}, {"auto", "auto", ""}, {"large", "large", ""}, {".5in", ".5", "in"}, {"+4", "+4", ""},
    };
    for (const auto& c : cases) {
        // The leading sign, digits and decimal point form the value and the rest forms the units.
        // A word such as "auto" is all value, and "+4" has no units.
        TCSSDimension d = SplitDimension(c.Text);
        EXPECT_EQ(d.Value, c.Value) << c.Text;
        EXPECT_EQ(d.Units, c.Units) << c.Text;
    }
}

TEST(CSSModel, TokenClassesAndWords) {
    // CSSTokenClassNames maps each token class to its own name as text.
    EXPECT_EQ(std::string(CSSTokenClassNames[ctSelector]), "ctSelector");
    EXPECT_EQ(std::string(CSSTokenClassNames[ctUnknown]), "ctUnknown");
    EXPECT_TRUE(IsSelectorWord("A:link"));
    EXPECT_TRUE(IsSelectorWord("P#intro"));
    EXPECT_FALSE(IsSelectorWord(""));
    EXPECT_FALSE(IsSelectorWord("*"));
    EXPECT_TRUE(IsIdentifier(""));
    // A leading underscore makes a word no identifier, which is why "_zoom: 1" is kept as unparsed
    // text.
    EXPECT_FALSE(IsIdentifier("_zoom"));
    bool inBraces = false;
    // Each call passes the token, the previous token's class and the class before that. The "{"
    // and "}" tokens set and clear inBraces, which then shapes how the next token is classed.
    EXPECT_EQ(ClassifyToken("{", ctSelector, ctUnknown, inBraces), ctLBrace);
    EXPECT_TRUE(inBraces);
    EXPECT_EQ(ClassifyToken("color", ctLBrace, ctSelector, inBraces), ctDeclProp);
    EXPECT_EQ(ClassifyToken("important", ctBang, ctDeclValue, inBraces), ctImportant);
    EXPECT_EQ(ClassifyToken("}", ctDeclValue, ctColon, inBraces), ctRBrace);
    EXPECT_FALSE(inBraces);
    // A token after @import is classed as the import's value.
    EXPECT_EQ(ClassifyToken("x.css", ctImport, ctUnknown, inBraces), ctImportValue);
}
