/*
 * Tests the line splitters for comma- and tab-separated text and TextToHtmlTable, which takes the
 * splitter as a parameter so one table builder serves both formats, together with the file
 * converters that wrap it and the guess of which format a text uses.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "authoring/Csv.h"
#include "authoring/tsv.h"
#include "platform/SysUtils.h"

using Fields = std::vector<std::string>;

TEST(Csv, SplitCsvLine) {
    const std::pair<const char*, Fields> cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a, \"b, c\",d", {"a", " b, c", "d"}},        // blanks are kept, also before a quote
        {"New York,Boston", {"New York", "Boston"}},   // blanks inside an unquoted field stay
        {"x,,y,", {"x", "", "y"}},                     // empty cells; a final comma adds none
        {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},  // a doubled quote is one quote
        {"\"\",b", {"", "b"}},                         // an empty quoted field
        {"\"open, to the end", {"open, to the end"}},  // an unclosed quote runs to the end
        {"", {}},
    };
    for (const auto& [line, fields] : cases) EXPECT_EQ(Csv::SplitCsvLine(line), fields) << line;
}

TEST(Csv, SplitTsvLine) {
    const std::pair<const char*, Fields> cases[] = {
        {"a\t\tb", {"a", "", "b"}},
        {"\"q\" x\ty ", {"\"q\" x", "y "}},  // quotes and blanks are text
        {"a\t", {"a"}},
        {"\t", {""}},
    };
    for (const auto& [line, fields] : cases) EXPECT_EQ(tsv::SplitTsvLine(line), fields) << line;
}

TEST(Csv, TableRowsHeaderAndEscaping) {
    const std::string text = "Name,Price\r\nFish & Chips,<5>\r\n\"a \"\"b\"\"\",c\n";
    // The first row takes the header cell tag and the odd row tag, then rows alternate; each cell
    // is escaped, followed by one blank and closed with its tag's end tag; CR LF and a lone LF
    // both end a line.
    EXPECT_EQ(Csv::TextToHtmlTable(text, Csv::SplitCsvLine, "<TABLE>", "<TR CLASS=odd>", "<TR CLASS=even>", "<TH>",
                                   "<TD>"),
              "<TABLE>\r\n"
              "\t<TR CLASS=odd>\r\n\t\t<TH>Name</TH> <TH>Price</TH> \r\n\t</TR>\r\n"
              "\t<TR CLASS=even>\r\n\t\t<TD>Fish &amp; Chips</TD> <TD>&lt;5&gt;</TD> \r\n\t</TR>\r\n"
              "\t<TR CLASS=odd>\r\n\t\t<TD>a &quot;b&quot;</TD> <TD>c</TD> \r\n\t</TR>\r\n"
              "</TABLE>\r\n");
    // Without a header tag the first line gets data cells; a last line needs no line end.
    EXPECT_EQ(Csv::TextToHtmlTable("a\tb", tsv::SplitTsvLine, "<TABLE>", "<TR>", "<TR>", "", "<TD>"),
              "<TABLE>\r\n\t<TR>\r\n\t\t<TD>a</TD> <TD>b</TD> \r\n\t</TR>\r\n</TABLE>\r\n");
    // Empty text gives only the table tags, with no rows.
    EXPECT_EQ(Csv::TextToHtmlTable("", Csv::SplitCsvLine, "<TABLE>", "<TR>", "<TR>", "<TH>", "<TD>"),
              "<TABLE>\r\n</TABLE>\r\n");
    EXPECT_EQ(tsv::BuildCells("x\ty", "<TD>", "<TH>"), "<TH>x</TH> <TH>y</TH> ");
}

TEST(Csv, FileConvertersAndErrors) {
    TTempDir dir;
    dir.Write("in.csv", "h1,h2\r\n1,2\r\n");
    dir.Write("in.tsv", "h1\th2\n");
    // The file forms write the same text TextToHtmlTable builds into the output file, replacing
    // what was there.
    Csv::CsvFileToHtmlTable(dir.File("in.csv"), dir.File("out.html"), "<TABLE BORDER=1>", "<TR>", "<TR BGCOLOR=x>",
                            "<TH>", "<TD>");
    EXPECT_EQ(dir.Read("out.html"),
              "<TABLE BORDER=1>\r\n\t<TR>\r\n\t\t<TH>h1</TH> <TH>h2</TH> \r\n\t</TR>\r\n"
              "\t<TR BGCOLOR=x>\r\n\t\t<TD>1</TD> <TD>2</TD> \r\n\t</TR>\r\n</TABLE>\r\n");
    tsv::TsvFileToHtmlTable(dir.File("in.tsv"), dir.File("out.html"), "<TABLE>", "<TR>", "<TR>", "", "<TD>");
    EXPECT_EQ(dir.Read("out.html"), "<TABLE>\r\n\t<TR>\r\n\t\t<TD>h1</TD> <TD>h2</TD> \r\n\t</TR>\r\n</TABLE>\r\n");
    // A missing input raises EFOpenError; an output in a folder that does not exist raises
    // EFCreateError.
    EXPECT_THROW(Csv::CsvFileToHtmlTable(dir.File("none.csv"), dir.File("o"), "", "", "", "", ""), EFOpenError);
    EXPECT_THROW(tsv::TsvFileToHtmlTable(dir.File("in.tsv"), dir.File("no/o"), "", "", "", "", ""), EFCreateError);
}

TEST(Csv, GuessTableFileType) {
    // A tab anywhere decides tab format even with commas present; 't' and 'c' name the formats and
    // 0 means neither separator was found.
    EXPECT_EQ(Csv::GuessTableFileType("a,b\tc"), 't');
    EXPECT_EQ(Csv::GuessTableFileType("a,b"), 'c');
    EXPECT_EQ(Csv::GuessTableFileType("just words"), 0);
}
