/*
 * Covers the HTML helper functions: colour texts and names, tag case and tag parsing, file URLs,
 * small file jobs, replace in file, the search index page, the help hook, the token list and the
 * zero-ended memory stream. Tests that depend on settings build a TFreshConfig and then switch
 * single boolean values through SetSetting; the change shows on the next call. File tests work
 * inside a TTempDir. Dialogs the helpers would show are answered or recorded by a TDialogScript.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <sys/stat.h>

#include "TestUtil.h"
#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "engine/mwPCharStream.h"
#include "engine/mwTokenList.h"
#include "engine/util.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

namespace {
// Writes straight to the Settings section of the program key, the same place the helpers read, so
// the change applies to their next call.
void SetSetting(const char* name, bool on) {
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    ini.WriteBool("Settings", name, on);
}
}  // namespace

TEST(StuffTest, ColourTextsFollowTheUseColorNamesSetting) {
    TFreshConfig cfg;
    // Colours hold red in the low byte, so 0x0000FF is written #ff0000, and 0x123456 is written
    // #563412.
    EXPECT_EQ(ColorToHtml(0x0000FF), "#ff0000");
    EXPECT_EQ(ColorToHtml(0x123456), "#563412");
    SetSetting("UseColorNames", true);
    EXPECT_EQ(ColorToHtml(0x0000FF), "red");
    // A colour without a name keeps its hex text even with names switched on.
    EXPECT_EQ(ColorToHtml(0x123456), "#563412");
    // the colour picker writes colours by the same rule
    TColor c = 0x0000FF;
    std::string text;
    TDialogScript script;
    TDialogAnswer ok = TDialogAnswer::Button(1);
    ok.Color = 0x0000FF;
    script.Answer(ok);
    ASSERT_TRUE(Setup::PickColor(c, text));
    // PickColor formats through the same rule, so with names on it gives 'red' rather than the hex
    // text.
    EXPECT_EQ(text, "red");
}

TEST(StuffTest, ColourNamesAndHexTextsReadBack) {
    EXPECT_EQ(HtmlToColor("#00FF00"), 0x00FF00);
    EXPECT_EQ(HtmlToColor("Navy"), 0x800000);
    EXPECT_EQ(HtmlToColor("#ff0000"), 0x0000FF);
    EXPECT_EQ(HtmlToColor("#zz8000"), 0x008000);  // an unreadable pair counts 0
    // Empty text and an unknown name both give 0.
    EXPECT_EQ(HtmlToColor(""), 0);
    EXPECT_EQ(ColorFromName("nothing"), 0);
    EXPECT_EQ(ColorToHtmlName(0xC0C0C0), "silver");
    EXPECT_EQ(ColorToHtmlName(0x010101), "");
    // Every table name reads back to its own value, so each name reaches its own row.
    for (const THtmlColorName& n : HtmlColorNames) EXPECT_EQ(HtmlToColor(n.Name), n.Value);
}

TEST(StuffTest, LowerCaseTagsLowersTagTextOnlyWhenTheSettingIsOn) {
    TFreshConfig cfg;
    // With the setting off, the text comes back unchanged.
    EXPECT_EQ(LowerCaseTags("<P CLASS=\"Big\">"), "<P CLASS=\"Big\">");
    SetSetting("LowerCaseTags", true);
    struct Row {
        const char* In;
        const char* Out;
    } rows[] = {
        {"<P CLASS=\"Big\">Text</P>", "<p class=\"Big\">Text</p>"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD\"><HTML>", "<!DOCTYPE HTML PUBLIC \"-//w3c//dtd\"><html>"},
        {"A <B>Bold</B> <!-- NOTE -->", "A <b>Bold</b> <!-- note -->"},
        {"<IMG ALT=\"A\" SRC=\"X.GIF\">", "<img alt=\"A\" src=\"X.GIF\">"},
        {"\xC9<\xC9T>", "\xC9<\xC9t>"},  // letters A..Z only
    };
    // Element and attribute names are lowered while quoted attribute values stay as written. In a
    // '<!' declaration, the words outside quotes stay while the quoted part is lowered, and
    // comment text is lowered.
    for (const Row& r : rows) EXPECT_EQ(LowerCaseTags(r.In), r.Out) << r.In;
    char buf[] = "<TD ALIGN=\"Left\">";
    // The buffer is lowered in place, and the same pointer is returned.
    EXPECT_EQ(LowerCaseTagsPChar(buf), buf);
    EXPECT_STREQ(buf, "<td align=\"Left\">");
}

TEST(StuffTest, TagTextHelpers) {
    // An unclosed '<' drops everything after it.
    EXPECT_EQ(StripTags("a<b>c</b>d<e"), "acd");
    EXPECT_EQ(GetTagName("<B>bold text"), "B");  // regression: text after ">" joined the name
    EXPECT_EQ(GetTagName("<TABLE BORDER=1>"), "TABLE");
    EXPECT_EQ(GetTagName("</td>"), "/TD");
    // Names come back in upper case with a leading slash kept, and they end at a digit or a line
    // break as well as at a space, so H1 gives H.
    EXPECT_EQ(GetTagName("<H1\r\nALIGN=x>"), "H");
    // The attribute name matches in any case, and the value must be in double quotes; a missing
    // closing quote still gives the value up to the end.
    EXPECT_EQ(ExtractAttrValue("<A HREF=\"x.htm\" NAME=n>", "href"), "x.htm");
    EXPECT_EQ(ExtractAttrValue("<A HREF=\"x.htm", "HREF"), "x.htm");
    EXPECT_EQ(ExtractAttrValue("<A HREF=x.htm>", "HREF"), "");
    EXPECT_EQ(ExtractAttrValue("<A>", "HREF"), "");
    // Positions are 1-based; a missing occurrence or occurrence 0 gives 0.
    EXPECT_EQ(NthCharPos('/', 2, "a/b/c"), 4);
    EXPECT_EQ(NthCharPos('/', 3, "a/b/c"), 0);
    EXPECT_EQ(NthCharPos('/', 0, "a/b/c"), 0);
    auto list = SplitCommaList("a,b,,c");
    EXPECT_EQ(list->ToVector(), (std::vector<std::string>{"a", "b"}));
}

TEST(StuffTest, FileNameToUrlMakesAbsoluteFileUrlsAndKeepsOtherUrls) {
    EXPECT_EQ(FileNameToUrl("http://x.org/a.htm"), "http://x.org/a.htm");
    EXPECT_EQ(FileNameToUrl("mailto:me@x.org"), "mailto:me@x.org");
    EXPECT_EQ(FileNameToUrl("/home/u/web/index.htm"), "file:///home/u/web/index.htm");
    // Spaces and '#' are percent-encoded so the file name survives as a URL.
    EXPECT_EQ(FileNameToUrl("/tmp/a b#.htm"), "file:///tmp/a%20b%23.htm");
    TTempDir dir;
    const std::string old = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(dir.Path()));
    // A relative name is resolved against the current directory, so the test switches into the
    // temporary folder and then restores the old one.
    EXPECT_EQ(FileNameToUrl("page.htm"), "file://" + ExcludeTrailingPathDelimiter(QDir::current().absolutePath().toStdString()) + "/page.htm");
    SetCurrentDir(old);
}

TEST(StuffTest, SmallFileOperations) {
    TTempDir dir;
    dir.Write("a.htm", "<P>one</P>\r\n<B>two");
    // The size counts raw bytes, CR LF included: 3+3+4+2+3+3 = 18.
    EXPECT_EQ(GetFileSizeOf(dir.File("a.htm")), 18);
    EXPECT_THROW(GetFileSizeOf(dir.File("none")), EFOpenError);
    StripTagsFromFile(dir.File("a.htm"), dir.File("b.txt"));
    // Stripping keeps the line ends as they were.
    EXPECT_EQ(dir.Read("b.txt"), "one\r\ntwo");
    CreateEmptyFile(dir.File("b.txt"));
    EXPECT_EQ(GetFileSizeOf(dir.File("b.txt")), 0);
    EXPECT_THROW(StripTagsFromFile(dir.File("none"), dir.File("c.txt")), EFOpenError);
}

TEST(StuffTest, ReplaceInFileKeepsLineEndsAndLongLinesAndReplacesEveryMatch) {
    TTempDir dir;
    const std::string longLine(40000, 'x');
    dir.Write("u.htm", "a b a\n" + longLine + "a\nlast a");  // UNIX ends, a long line, no final end
    int count = 5;
    ReplaceInFile(dir.File("u.htm"), "a", "aa", count, true);
    // The count is added to, not reset: 'a b a' holds two, the long line one and 'last a' two,
    // which raises 5 to 10.
    EXPECT_EQ(count, 5 + 5);
    EXPECT_EQ(dir.Read("u.htm"), "aa b aa\n" + longLine + "aa\nlaast aa");
    dir.Write("d.htm", "Cat cat\r\nCAT\r\n");
    count = 0;
    ReplaceInFile(dir.File("d.htm"), "cat", "dog", count, true);
    // With case matching on, only the lower-case 'cat' counts.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dir.Read("d.htm"), "Cat dog\r\nCAT\r\n");
    // Without case matching, the file now holds two matches, Cat and CAT, so the count goes from 1
    // to 3. The replacement's backslash-n becomes the file's own CR LF line end.
    ReplaceInFile(dir.File("d.htm"), "cat", "x\\ny", count, false);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(dir.Read("d.htm"), "x\r\ny dog\r\nx\r\ny\r\n");
}

TEST(StuffTest, ReplaceInFileChangesNothingWithoutAMatchOrAnArgument) {
    TTempDir dir;
    dir.Write("f.htm", "abc");
    ::chmod(dir.File("f.htm").c_str(), 0600);
    int count = 0;
    // An empty search text, an empty replacement and an absent text each leave the file and the
    // count untouched.
    ReplaceInFile(dir.File("f.htm"), "", "x", count, true);
    ReplaceInFile(dir.File("f.htm"), "a", "", count, true);
    ReplaceInFile(dir.File("f.htm"), "z", "x", count, true);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dir.Read("f.htm"), "abc");
    ReplaceInFile(dir.File("f.htm"), "b", "B", count, true);
    struct stat st;
    ASSERT_EQ(::stat(dir.File("f.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // replaced in place of the old file, mode kept
    // Only one file remains in the folder, so no temporary or backup copy is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(StuffTest, ReplaceInFileReportsAFileItCannotOpen) {
    TTempDir dir;
    TDialogScript script;
    int count = 0;
    ReplaceInFile(dir.File("missing.htm"), "a", "b", count, true);
    ASSERT_EQ(script.Shown.size(), 1u);
    // The failure is shown as a message carrying the path and the errno value, 2 for a missing
    // file, rather than thrown.
    EXPECT_EQ(script.Shown[0].Text, "Error opening file: " + dir.File("missing.htm") + ": 2");
    EXPECT_EQ(count, 0);
}

TEST(StuffTest, BuildFileSearchIndexListsTheFilesHoldingTheText) {
    TTempDir dir;
    dir.Write("a.htm", "<html><TITLE>First</TITLE>\nfind me\n");
    dir.Write("b.htm", "nothing here\n");
    dir.Write("c&\"d.htm", "<title>Q</title>\r\nfind me\r\n");
    dir.Write("e.htm", "find me\n<TITLE>Late\n");
    dir.Write("f.txt", "find me\n");
    TStringList out;
    out.Add("kept");
    BuildFileSearchIndex(dir.Path() + "*.htm", "find me", out);
    // Hits are appended after 'kept'. Each hit becomes a link line with the path HTML-escaped and
    // the title as its text. A TITLE without a closing tag gives empty text, and f.txt is left out
    // by the mask.
    EXPECT_EQ(out.ToVector(), (std::vector<std::string>{
                                  "kept",
                                  "<A HREF=\"" + dir.Path() + "a.htm\">First</A><BR>",
                                  "<A HREF=\"" + dir.Path() + "c&amp;&quot;d.htm\">Q</A><BR>",
                                  "<A HREF=\"" + dir.Path() + "e.htm\"></A><BR>",
                              }));
    TStringList none;
    BuildFileSearchIndex(dir.Path() + "*.htm", "absent", none);
    // With no hit, the list gets a single 'Not found' line.
    EXPECT_EQ(none.ToVector(), (std::vector<std::string>{"Not found"}));
}

TEST(StuffTest, ShowHelpContentsRunsTheHookWhenSet) {
    ShowHelpContents();  // no hook: nothing happens
    int runs = 0;
    ShowHelpContentsHook = [&] { ++runs; };
    ShowHelpContents();
    // The hook is cleared so later tests see the state without one.
    ShowHelpContentsHook = nullptr;
    EXPECT_EQ(runs, 1);
}

namespace {
class TTestTokens : public TTokenList {
public:
    explicit TTestTokens(std::string_view text) : TTokenList(text) {
        // Class -1 makes space and brace tokens of their own.
        FCharClass[' '] = -1;
        FCharClass['{'] = -1;
        FCharClass['#'] = 5;  // neither a run nor a single: still taken one at a time
    }
};
}  // namespace

TEST(StuffTest, TokenListYieldsRunsAndSinglesAndAlwaysAdvances) {
    TTestTokens t("p {##x");
    std::vector<std::string> got;
    // The guard caps the loop, so a NextToken that did not advance would end the test instead of
    // hanging it.
    for (int guard = 0; !t.AtEnd() && guard < 20; ++guard) got.push_back(t.NextToken());
    // Letters run together into one token while each '#' comes alone.
    EXPECT_EQ(got, (std::vector<std::string>{"p", " ", "{", "#", "#", "x"}));
    EXPECT_TRUE(t.AtEnd());
    // At the end, NextToken returns an empty string.
    EXPECT_EQ(t.NextToken(), "");
}

TEST(StuffTest, PcharStreamEndsItsMemoryWithAZero) {
    TPcharStream s;
    s.WriteString("abc");
    s.SetPosition(1);
    // GetPChar returns the whole buffer from its start, zero-ended, whatever the position, and it
    // leaves the position as it was.
    EXPECT_STREQ(s.GetPChar(), "abc");
    EXPECT_EQ(s.Position(), 1);
}
