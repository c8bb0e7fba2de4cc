/*
 * Tests RTFToHtml and RTFConvert. RTFToHtml turns an RTF text into HTML paragraphs, or a whole
 * page when rtfWholePage is set, and returns a result code. Body converts without the page,
 * expects success and turns CR LF into LF so the expected strings stay short. The rows pin down
 * styles, font tables, colour tables, sizes, alignment, escaping, special characters, skipped
 * groups and line breaking. Failing input returns its code and leaves the output untouched.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "authoring/RtfConv.h"
#include "platform/SysUtils.h"

namespace {

// The paragraphs only (no page around them), CR LF made LF for reading.
std::string Body(const std::string& rtf, uint32_t flags = 0) {
    std::string html;
    // The title "t" is only used when a whole page is asked for, so it never shows in Body's
    // result.
    const int32_t r = RTFToHtml(rtf, flags, "t", html);
    EXPECT_EQ(r, rtfOk) << rtf;
    return StringReplaceAll(html, "\r\n", "\n");
}

// The font table makes f0 the default through \deff0. Colour 0 in the colour table is empty, so it
// means the automatic colour. Most rows leave the closing brace of the document to the text added
// after this.
const char* const kTables =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2 Courier \\'d1ew;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";

}  // namespace

TEST(RtfConv, ThePartsOfRtfThatAPageShows) {
    struct Row { const char* name; std::string rtf; std::string html; };
    const std::string t = kTables;
    const Row rows[] = {
        {"paragraphs and a line break", "{\\rtf1 one\\par two\\line three\\par}", "<P>one</P>\n<P>two<BR>three</P>\n"},
        {"text after the last par is a paragraph", "{\\rtf1 a\\par b}", "<P>a</P>\n<P>b</P>\n"},
        {"an empty paragraph keeps its line", "{\\rtf1 a\\par\\par b\\par}", "<P>a</P>\n<P>&nbsp;</P>\n<P>b</P>\n"},
        {"bold, italic, underline, and off again",
         "{\\rtf1 {\\b bold} {\\i it}\\ul u\\ulnone  n\\b0 x\\par}",
         "<P><B>bold</B> <I>it</I><U>u</U> nx</P>\n"},
        {"plain resets the character format", "{\\rtf1\\b\\i a\\plain b\\par}", "<P><B><I>a</I></B>b</P>\n"},
        {"fonts other than the default get FACE", t + "\\f0 a\\f1 b\\f2 c\\par}",
         "<P>a<FONT FACE=\"Arial\">b</FONT><FONT FACE=\"Courier \xd1" "ew\">c</FONT></P>\n"},
        {"colours from the table, auto none", t + "\\cf1 r\\cf2 b\\cf0 n\\cf9 x\\par}",
         "<P><FONT COLOR=\"#ff0000\">r</FONT><FONT COLOR=\"#0080ff\">b</FONT>nx</P>\n"},
        {"sizes in half points to 1..7", "{\\rtf1\\fs16 a\\fs20 b\\fs24 c\\fs28 d\\fs36 e\\fs48 f\\fs72 g\\par}",
         "<P><FONT SIZE=\"1\">a</FONT><FONT SIZE=\"2\">b</FONT>c<FONT SIZE=\"4\">d</FONT><FONT SIZE=\"5\">e</FONT>"
         "<FONT SIZE=\"6\">f</FONT><FONT SIZE=\"7\">g</FONT></P>\n"},
        {"face, colour and size in one FONT around the styles", t + "{\\f1\\cf1\\fs32\\b x}\\par}",
         "<P><FONT FACE=\"Arial\" COLOR=\"#ff0000\" SIZE=\"5\"><B>x</B></FONT></P>\n"},
        {"alignment", "{\\rtf1\\qc c\\par\\pard\\qr r\\par\\pard l\\par}",
         "<P ALIGN=\"CENTER\">c</P>\n<P ALIGN=\"RIGHT\">r</P>\n<P>l</P>\n"},
        {"markup characters are escaped", "{\\rtf1 a<b>&\"c\\{\\}\\\\\\par}", "<P>a&lt;b&gt;&amp;&quot;c{}\\</P>\n"},
        {"hex, named and Unicode characters",
         "{\\rtf1\\'e9\\emdash\\lquote\\rquote\\~\\u8364?\\u20320?\\uc2\\u-3000\\'3f\\'3fz\\par}",
         "<P>\xe9\x97\x91\x92&nbsp;\x80&#20320;&#62536;z</P>\n"},
        {"skipped destinations leave nothing",
         "{\\rtf1{\\*\\generator x;}{\\stylesheet{\\s1 Heading;}}{\\info{\\author me}}{\\header h}"
         "{\\pict\\pngblip 89504e47}{\\*\\unknown{nested}}a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par}",
         "<P>alink</P>\n"},
        {"binary data is stepped over", "{\\rtf1 a\\bin4 {}\\b b\\par}", "<P>a b</P>\n"},
        {"a line end of the RTF text is nothing, a backslash before one a paragraph",
         "{\\rtf1 a\r\nb\\\nc\\par}", "<P>ab</P>\n<P>c</P>\n"},
    };
    for (const Row& r : rows) EXPECT_EQ(Body(r.rtf), r.html) << r.name;
}

TEST(RtfConv, TheSwitchesLeaveOutTheirAttribute) {
    const std::string rtf = std::string(kTables) + "\\f1\\cf1\\fs32 x\\par}";
    // Each switch removes only its own attribute from the combined FONT tag. With all three set,
    // no FONT tag is left.
    EXPECT_EQ(Body(rtf, rtfNoFontFace), "<P><FONT COLOR=\"#ff0000\" SIZE=\"5\">x</FONT></P>\n");
    EXPECT_EQ(Body(rtf, rtfNoFontColor), "<P><FONT FACE=\"Arial\" SIZE=\"5\">x</FONT></P>\n");
    EXPECT_EQ(Body(rtf, rtfNoFontSize), "<P><FONT FACE=\"Arial\" COLOR=\"#ff0000\">x</FONT></P>\n");
    EXPECT_EQ(Body(rtf, rtfNoFontFace | rtfNoFontColor | rtfNoFontSize), "<P>x</P>\n");
}

TEST(RtfConv, AWholePageCarriesTheDocumentsTitleOrTheGivenOne) {
    std::string html;
    // The title comes from the document's \info group and is escaped. Without one, as in the next
    // call, the given name is the title.
    ASSERT_EQ(RTFToHtml("{\\rtf1{\\info{\\title Q&A}{\\author x}}hi\\par}", rtfWholePage, "file", html), rtfOk);
    EXPECT_EQ(html, "<HTML>\r\n<HEAD>\r\n<TITLE>Q&amp;A</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<P>hi</P>\r\n</BODY>\r\n</HTML>\r\n");
    ASSERT_EQ(RTFToHtml("{\\rtf1 hi}", rtfWholePage, "file", html), rtfOk);
    EXPECT_NE(html.find("<TITLE>file</TITLE>"), std::string::npos);
}

TEST(RtfConv, LongParagraphsBreakAtBlanksOutsideTags) {
    std::string words;
    // There are sixty words in each of two fonts, far more than fits on one line, so the paragraph
    // has to be broken.
    for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
    const std::string html = Body(std::string(kTables) + "\\f0 " + words + "\\f1 " + words + "\\par}");
    size_t start = 0;
    std::string joined;
    for (size_t lf; (lf = html.find('\n', start)) != std::string::npos; start = lf + 1) {
        const std::string line = html.substr(start, lf - start);
        // No output line may be longer than 120 characters.
        EXPECT_LE(line.size(), 120u) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined.find("Times New Roman"), std::string::npos);  // the default font needs no FACE
    // Joining the lines again shows that no break fell inside the FONT tag.
    EXPECT_NE(joined.find("<FONT FACE=\"Arial\">word0 word1"), std::string::npos);
}

TEST(RtfConv, BrokenInputIsRefusedWithItsCode) {
    struct Row { const char* name; std::string rtf; int32_t code; };
    const Row rows[] = {
        {"not RTF", "<html>", rtfNotRtf},
        {"empty", "", rtfNotRtf},
        {"cut off inside a group", "{\\rtf1 {\\b text", rtfUnbalanced},
        {"cut off after a backslash", "{\\rtf1 a\\", rtfUnbalanced},
        {"a closing brace too many", "{\\rtf1 a}}", rtfOk},  // what follows the document is not read
        {"nested too deep", "{\\rtf1 " + std::string(kRtfMaxDepth + 5, '{'), rtfTooDeep},
        {"binary longer than the file", "{\\rtf1 \\bin999 ab}", rtfBadBinary},
        {"binary with no length", "{\\rtf1 \\bin ab}", rtfBadBinary},
        {"binary with a negative length", "{\\rtf1 \\bin-5 ab}", rtfBadBinary},
    };
    for (const Row& r : rows) {
        std::string html = "untouched";
        EXPECT_EQ(RTFToHtml(r.rtf, 0, "t", html), r.code) << r.name;
        if (r.code != rtfOk) {
            // On failure, RTFToHtml must leave the output string as it was.
            EXPECT_EQ(html, "untouched") << r.name;
        }
    }
}

TEST(RtfConv, FilesAreConvertedOrReportedWithoutTouchingTheDestination) {
    TTempDir dir;
    dir.Write("letter.rtf", "{\\rtf1 Dear \\b you\\b0\\par}");
    dir.Write("bad.rtf", "{\\rtf1 {");
    EXPECT_EQ(RTFConvert(dir.File("letter.rtf"), dir.File("out.htm"), rtfWholePage), rtfOk);
    const std::string out = dir.Read("out.htm");
    // The whole-page title is the source file's name without its extension.
    EXPECT_NE(out.find("<TITLE>letter</TITLE>"), std::string::npos);
    EXPECT_NE(out.find("<P>Dear <B>you</B></P>\r\n"), std::string::npos);
    EXPECT_EQ(RTFConvert(dir.File("bad.rtf"), dir.File("out.htm"), 0), rtfUnbalanced);
    EXPECT_EQ(RTFConvert(dir.File("missing.rtf"), dir.File("out.htm"), 0), rtfCannotRead);
    // Neither failed conversion wrote over the earlier out.htm.
    EXPECT_EQ(dir.Read("out.htm"), out);
    // The destination's folder does not exist, so writing fails after the source has been read and
    // converted.
    EXPECT_EQ(RTFConvert(dir.File("letter.rtf"), dir.File("no/such/folder/out.htm"), 0), rtfCannotWrite);
}
