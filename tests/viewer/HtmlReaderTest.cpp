// The HTML reader: input text to symbols.
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/SysUtils.h"
#include "viewer/HtmlReader.h"

namespace {

// One word per symbol: the symbol's name, the token text in brackets for text, the heading
// value after H, and the attribute list of tags that keep it.
std::string Describe(THtmlReader& r) {
    // The guard caps a run at 10000 symbols, so a reader that never reaches EofSy ends the test
    // instead of hanging. Each attribute prints as the symbol name of Which, then Name, then # and
    // Value. For example, "<table border>" prints as {BORDER=#1}.
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
        r.NextSymbol();
        if (r.Sy == EofSy) break;
        if (!out.empty()) out += ' ';
        out += SymbolName(r.Sy);
        if (r.Sy == TextSy || r.Sy == OtherCharSy) out += "[" + r.LCToken + "]";
        if (r.Sy == HSy || r.Sy == HEndSy) out += IntToStr(r.Value);
        if (r.Sy == TableSy || r.Sy == ImageSy || r.Sy == ASy || r.Sy == FontSy)
            for (const auto& a : r.Attributes) out += Fmt("{%s%s#%d}", SymbolName(a->Which).c_str(), a->Name.c_str(), a->Value);
    }
    return out;
}

// The source must be set before Start, and Start must come before the first NextSymbol.
std::string Symbols(const std::string& html) {
    THtmlReader r;
    r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
    r.Start();
    return Describe(r);
}

// The same symbols from html read through a stream and through a file.
void ExpectFromStreamAndFile(const std::string& html, const std::string& expected) {
    // The stream source is checked against the same expected text as the buffer.
    TMemoryStream stream(html);
    stream.SetPosition(17);  // the reader starts at the stream's beginning
    THtmlReader rm;
    rm.SetSourceStream(stream);
    rm.Start();
    EXPECT_EQ(Describe(rm), expected) << "stream";

    // The page is written to a file in a temporary directory, and the file source must give the
    // same symbols.
    TTempDir dir;
    dir.Write("page.htm", html);
    THtmlReader rf;
    rf.SetSourceFile(dir.File("page.htm"));
    rf.Start();
    EXPECT_EQ(Describe(rf), expected) << "file";
}

struct Case {
    const char* Name;
    const char* Input;
    const char* Expected;
};

// A character reference ends the current text run and gives a symbol of its own: "a&#9;b" gives
// three Text symbols. A reference that is not taken stays as written and may split where reading
// stopped. For example, "&#123456;" breaks after six digits, leaving ";" as separate text.
const Case kCases[] = {
    {"numeric reference 9 gives a blank", "a&#9;b", "Text[a] Text[ ] Text[b]"},
    {"numeric reference 10 gives a line feed", "&#10;", "Text[\n]"},
    {"numeric reference 8 stays text with its semicolon", "&#8;", "Text[&#8;]"},
    {"numeric reference 256 has no character here: the replacement mark", "&#256;x", "Text[?] Text[x]"},
    {"numeric reference 8212 is the dash", "&#8212;", "Text[\x97]"},
    {"hexadecimal references", "&#x3C;&#X41;&#x20AC;", "Text[<] Text[A] Text[\x80]"},
    {"numeric reference 13 gives a blank", "a&#13;b", "Text[a] Text[ ] Text[b]"},
    {"hexadecimal without digits stays text", "&#x;", "Text[&#x;]"},
    {"named characters beyond Latin-1", "&rsquo;&bull;&mdash;&ldquo;&euro;&trade;",
     "Text[\x92] Text[\x95] Text[\x97] Text[\x93] Text[\x80] Text[\x99]"},
    {"a named character Windows-1252 lacks: the replacement mark", "&alpha;&thetasym;", "Text[?] Text[?]"},
    {"a bare greater-than in running text is text", "EXPLICIT > 1", "Text[EXPLICIT > 1]"},
    {"six digits stay text and the rest is ordinary text", "&#123456;", "Text[&#123456] Text[;]"},
    {"copy gives its character", "&copy;", "Text[\xA9]"},
    {"COPY in capitals stays text", "&COPY;", "Text[&COPY;]"},
    {"amp without semicolon gives an ampersand", "&amp x", "Text[&] Text[ x]"},
    {"ampersand and semicolon stay as written", "&;", "Text[&] Text[;]"},
    {"an unknown name stays as written", "&abcdefg;", "Text[&abcdefg;]"},
    {"nine letters make the reference text", "&abcdefghi;", "Text[&abcdefghi] Text[;]"},
    {"less-than and blank is text", "< b", "Text[<] Text[ b]"},
    {"less-than and digit is text", "<3", "Text[<] Text[3]"},
    {"end forms of LI and BR are unknown", "</LI></br>", "UnknownTag UnknownTag"},
    {"H3 gives H with value 3", "<h3>x</H3>", "H3 Text[x] /H3"},
    {"H7 gives H with value 0", "<H7>", "H0"},
    {"unknown tag", "<blink>", "UnknownTag"},
    {"SELECTED and WRAP tags yield attribute symbols", "<selected><wrap>", "SELECTED= WRAP="},
    {"bare BORDER is 1", "<table border>", "TABLE{BORDER=#1}"},
    {"width 50% quoted", "<table width=\"50%\">", "TABLE{WIDTH=50%#50}"},
    {"width 50% unquoted", "<table width=50%>", "TABLE{WIDTH=50%#50}"},
    {"width 12px in capitals and number 0", "<table width=12px>", "TABLE{WIDTH=12PX#0}"},
    {"quoted value loses a line break without a blank", "<a href=\"ab\r\ncd\">", "A{HREF=abcd#0}"},
    {"entity inside a quoted value is decoded", "<a href='a&amp;b'>", "A{HREF=a&b#0}"},
    {"plain value keeps its case", "<font face=Arial>", "FONT{FACE=Arial#0}"},
    {"unknown attribute", "<img foo=1 src=x.gif>", "IMG{UnknownAttr1#1}{SRC=x.gif#0}"},
    {"doctype vanishes", "<!DOCTYPE html>x", "Text[x]"},
    {"comment with a lone pair of dashes vanishes whole", "a<!-- x -- y -->b", "Text[ab]"},
    {"comment ending with blanks before >", "a<!-- x --  \n >b", "Text[ab]"},
    {"three blanks and a line break give one blank", "a   \r\n b", "Text[a b]"},
    {"CR, LF, CR LF and LF CR each fold", "a\rb\nc\r\nd\n\re", "Text[a b c d e]"},
    {"char 26 ends the document", "ab\x1A" "cd", "Text[ab]"},
    {"a lone > is text", "a>b", "Text[a>b]"},
};

}  // namespace

// Each case is read from a fresh buffer reader, and its name is printed on failure.
TEST(HtmlReader, TurnsInputTextIntoSymbols) {
    for (const auto& c : kCases) EXPECT_EQ(Symbols(c.Input), c.Expected) << c.Name;
}

// 102 characters give a run of 100 followed by a run of 2.
TEST(HtmlReader, TextRunsAreCutAt100Characters) {
    EXPECT_EQ(Symbols(std::string(102, 'x')), "Text[" + std::string(100, 'x') + "] Text[xx]");
}

TEST(HtmlReader, UnknownAttributeIsNumberedAsWritten) {
    // The row above shows the number of an unknown attribute's value: 1 read from "1".
    EXPECT_EQ(Symbols("<img foo=7>"), "IMG{UnknownAttr7#7}");
}

// IMG is read first, then the P end tag, then B. After B, the list still holds IMG's single SRC
// entry, whose Name is the value text. So neither the P end tag nor B clears it.
TEST(HtmlReader, EndTagOfPKeepsTheAttributesOfTheLastTagThatKeepsThem) {
    const std::string html = "<img src=a.gif></p><b>";
    THtmlReader r;
    r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
    r.Start();
    r.NextSymbol();
    r.NextSymbol();
    EXPECT_EQ(r.Sy, PEndSy);
    r.NextSymbol();
    ASSERT_EQ(r.Attributes.Count(), 1);
    EXPECT_EQ(r.Attributes[0]->Name, "a.gif");
}

// Each input ends inside a comment or declaration and must throw with that exact message.
// ADD_FAILURE records the input when nothing is thrown.
TEST(HtmlReader, OpenCommentAtEndRaisesParseError) {
    for (const char* input : {"a<!-- never closed", "<!DOCTYPE", "<!-- x --"}) {
        try {
            Symbols(input);
            ADD_FAILURE() << input;
        } catch (const EParseError& e) {
            EXPECT_EQ(e.Message, "Open Comment at End of HTML File") << input;
        }
    }
}

// With InPre set before the first read, the blanks stay. The CR LF pair becomes a single CR,
// giving "a   \r b".
TEST(HtmlReader, BlanksStayInsidePre) {
    const std::string html = "a   \r\n b";
    THtmlReader r;
    r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
    r.Start();
    r.InPre = true;
    r.NextSymbol();
    EXPECT_EQ(r.LCToken, "a   \r b");
}

// The buffer reader's output is the reference for every other source.
TEST(HtmlReader, AllFiveSourcesGiveTheSameSymbolsAcrossTheChunkEdge) {
    // Long enough to cross several 250-byte stream chunks, with a tag, an entity and a comment
    // straddling the edges, and LF line ends (the strings source gives a CR per line).
    std::string html;
    for (int i = 0; i < 40; ++i)
        html += Fmt("line %d <b>bold</b> &eacute;t&eacute; <!-- c%d --> <a href=\"x%d.htm\">l</a>\n", i, i, i);
    const std::string expected = Symbols(html);
    ASSERT_GT(html.size(), 1000u);

    // The strings source reads the lines held by a TStringList.
    TStringList lines;
    lines.SetText(html);
    THtmlReader rs;
    rs.SetSourceStrings(lines);
    rs.Start();
    EXPECT_EQ(Describe(rs), expected) << "strings";

    ExpectFromStreamAndFile(html, expected);

    // The buffer holds only an include comment. The handler returns the whole page as the buffer
    // to read, so the symbols must match the page's own.
    const std::string wrapper = "<!--#include file=\"page.htm\" -->";
    THtmlReader ri;
    std::string command, params;
    ri.IncludeEvent = [&](TObject*, const std::string& cmd, std::unique_ptr<TStringList> p, const char*& buf, int& len) {
        command = cmd;
        params = p->CommaText();
        buf = html.data();
        len = static_cast<int>(html.size());
    };
    ri.SetSourceBuffer(wrapper.data(), static_cast<int>(wrapper.size()));
    ri.Start();
    EXPECT_EQ(Describe(ri), expected) << "include";
    EXPECT_EQ(command, "include");
    // The attribute arrives upper-cased as FILE="page.htm". CommaText quotes that item and doubles
    // its inner quotes.
    EXPECT_EQ(params, "\"FILE=\"\"page.htm\"\"\"");
}

// Setting a file source that cannot be opened throws EFOpenError at once, before Start.
TEST(HtmlReader, MissingFileRaises) {
    THtmlReader r;
    EXPECT_THROW(r.SetSourceFile("/nonexistent/velmora/page.htm"), EFOpenError);
}

// An #echo comment also reaches IncludeEvent. The include inside the returned text is not passed
// on: the handler runs once and that comment simply vanishes, leaving "ainsideb".
TEST(HtmlReader, IncludeTextIsNotSearchedForFurtherIncludes) {
    const std::string inner = "in<!--#include file=x -->side";
    const std::string outer = "a<!--#echo var=\"X\"-->b";
    int calls = 0;
    THtmlReader r;
    r.IncludeEvent = [&](TObject*, const std::string&, std::unique_ptr<TStringList>, const char*& buf, int& len) {
        ++calls;
        buf = inner.data();
        len = static_cast<int>(inner.size());
    };
    r.SetSourceBuffer(outer.data(), static_cast<int>(outer.size()));
    r.Start();
    EXPECT_EQ(Describe(r), "Text[ainsideb]");
    EXPECT_EQ(calls, 1);
}

// With no IncludeEvent set, an include comment is dropped like any other comment.
TEST(HtmlReader, WithoutIncludeHandlerAnIncludeIsAComment) {
    EXPECT_EQ(Symbols("a<!--#include file=x -->b"), "Text[ab]");
}

// ReadScript is called right after ScriptSy. The handler receives the LANGUAGE value and the raw
// text, and InScript is cleared afterwards.
TEST(HtmlReader, ScriptTextGoesToTheHandlerAndIsNeverRun) {
    const std::string html = "<script language=\"JavaScript\">if (a<b) <!-- x -->\r\n</b></SCRIPT >z";
    THtmlReader r;
    r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
    r.Start();
    r.NextSymbol();
    ASSERT_EQ(r.Sy, ScriptSy);
    std::string lang, text;
    TScriptEvent ev = [&](TObject*, const std::string& l, const std::string& s) { lang = l; text = s; };
    r.ReadScript(&ev);
    EXPECT_EQ(lang, "JavaScript");
    EXPECT_EQ(text, "if (a<b) <!-- x -->\r\n</b></SCRIPT >z");
    EXPECT_FALSE(r.InScript);
    // "</SCRIPT " is followed by a blank, so the end tag token is "</SCRIPT" and not the end;
    // the text then runs to the end of input.
}

// ReadScript consumes the end tag, so the next symbol is the text "after".
TEST(HtmlReader, ScriptEndsAtItsEndTagInAnyCase) {
    const std::string html = "<script>x</ScRiPt>after";
    THtmlReader r;
    r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
    r.Start();
    r.NextSymbol();
    std::string text;
    TScriptEvent ev = [&](TObject*, const std::string&, const std::string& s) { text = s; };
    r.ReadScript(&ev);
    EXPECT_EQ(text, "x");
    r.NextSymbol();
    EXPECT_EQ(r.LCToken, "after");
}

// IsFrameSetDocument is called without Start. FRAMESET counts after head elements, a script or
// plain text, but not after BODY or P. The script's '<body>' text is skipped. An open comment or
// empty input gives false instead of throwing.
TEST(HtmlReader, FrameSetDetection) {
    struct {
        const char* Html;
        bool Expected;
    } rows[] = {
        {"<html><head><title>t</title></head><frameset cols=\"50%,*\">", true},
        {"<script>document.write('<body>')</script><frameset>", true},
        {"text first<frameset>", true},
        {"<body><frameset>", false},
        {"<p>x<frameset>", false},
        {"<!-- open", false},
        {"", false},
    };
    for (const auto& row : rows) {
        const std::string html = row.Html;
        THtmlReader r;
        r.SetSourceBuffer(html.data(), static_cast<int>(html.size()));
        EXPECT_EQ(r.IsFrameSetDocument(), row.Expected) << row.Html;
    }
}

// Names match in any case, and hexadecimal works with or without '#'. On failure the function
// returns false and leaves the colour untouched, here 12345.
TEST(ColorFromString, NamesAndHexadecimal) {
    TColor navy = 0, c = 0;
    ASSERT_TRUE(ColorFromString("navy", navy));
    EXPECT_EQ(navy, 0x800000);  // blue in the high byte
    for (const char* s : {"NAVY", "Navy", "000080", "#000080"}) {
        c = 0;
        EXPECT_TRUE(ColorFromString(s, c)) << s;
        EXPECT_EQ(c, navy) << s;
    }
    EXPECT_TRUE(ColorFromString("#FF0000", c));
    EXPECT_EQ(c, clRed);
    EXPECT_TRUE(ColorFromString("#1ff0000", c));  // bits above 23 dropped
    EXPECT_EQ(c, clRed);
    c = 12345;
    for (const char* s : {"", "#12345g", "notacolor", "#"}) {
        EXPECT_FALSE(ColorFromString(s, c)) << s;
        EXPECT_EQ(c, 12345) << s;
    }
}

// UTF-8 that decodes cleanly is turned into the program's single-byte characters, and a character
// without one becomes '?'. A byte-order mark is dropped. Input that is not valid UTF-8, or that
// declares another character set, keeps its bytes.
TEST(HtmlReader, Utf8PagesAreShownInTheProgramsCharacters) {
    struct {
        const char* Name;
        std::string Input;
        const char* Expected;
    } cases[] = {
        {"undeclared, valid, with multi-byte characters", "caf\xC3\xA9 \xE2\x80\x94 \xCE\xB1", "Text[caf\xE9 \x97 ?]"},
        {"a byte-order mark, dropped", "\xEF\xBB\xBFx\xC2\xA0y", "Text[x\xA0y]"},
        {"declared in a meta tag, a stray byte kept as it is",
         "<meta charset=\"utf-8\">\xC3\xA9\xE9", "Text[\xE9\xE9]"},
        {"not valid UTF-8: the bytes are the page's own", "caf\xE9 \xC3", "Text[caf\xE9 \xC3]"},
        {"another character set declared", "<meta http-equiv=content-type content=\"text/html; charset=iso-8859-1\">\xC3\xA9",
         "Text[\xC3\xA9]"},
        {"plain ASCII", "abc", "Text[abc]"},
    };
    // Only the text from the first Text[ on is compared, so the META symbol ahead of the text is
    // ignored.
    for (const auto& c : cases) {
        std::string got = Symbols(c.Input);
        const size_t text = got.find("Text[");
        EXPECT_EQ(text == std::string::npos ? got : got.substr(text), c.Expected) << c.Name;
    }
}

// Numeric values are held within -1000000 to 1000000 while the written text is kept. So 2147483647
// reads as 1000000, and 1000 passes unchanged.
TEST(HtmlReader, NumbersAreHeldToThePageRange) {
    EXPECT_EQ(Symbols("<table width=2147483647>"), "TABLE{WIDTH=2147483647#1000000}");
    EXPECT_EQ(Symbols("<table width=\"-2147483647\">"), "TABLE{WIDTH=-2147483647#-1000000}");
    EXPECT_EQ(Symbols("<table width=1000>"), "TABLE{WIDTH=1000#1000}");
}

// The buffer result is first checked to hold decoded text, so the file and stream checks compare
// against decoded output.
TEST(HtmlReader, Utf8PagesFromFilesAndStreamsAreDecodedToo) {
    const std::string page = "<p>caf\xC3\xA9 \xE2\x80\x94 end";
    const std::string expected = Symbols(page);
    EXPECT_NE(expected.find("caf\xE9 \x97 end"), std::string::npos) << expected;
    ExpectFromStreamAndFile(page, expected);
}
