/*
 * Turns delimited text into HTML table markup. TextToHtmlTable walks the text one line at a time,
 * choosing the row tag from the line's number and giving the first line header cells. BuildCells
 * turns each line into cells through a splitter passed in as a function pointer, so the one
 * builder serves any separator. FileToHtmlTable wraps it with a whole-file read and an atomic
 * write.
 */
#include "Csv.h"

#include "engine/HtmlEscape.h"
#include "platform/SysUtils.h"

namespace Csv {

std::vector<std::string> SplitFields(std::string_view Line, char Separator, bool Quotes) {
    std::vector<std::string> fields;
    std::string field;
    // True between an opening and a closing quote; only then is a separator kept as text and a
    // doubled quote taken as one quote. Outside quotes a pair "" toggles twice and adds nothing,
    // and with Quotes off a quote is plain data.
    bool quoted = false;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char c = Line[i];
        if (c == '"' && Quotes) {
            if (quoted && i + 1 < Line.size() && Line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == Separator && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // Only a non-empty pending field is kept, so "a,b," gives two fields and an empty line gives
    // none, which makes a row with no cells.
    if (!field.empty()) fields.push_back(field);
    return fields;
}

std::vector<std::string> SplitCsvLine(std::string_view Line) { return SplitFields(Line, ',', true); }

std::string BuildCells(std::string_view Line, const std::string& CellTag, const std::string& HeaderTag,
                       TFieldSplitter Split) {
    std::string cells;
    for (const std::string& f : Split(Line)) {
        if (HeaderTag.empty())
            cells += CellTag + HtmlEscape(f) + "</TD> ";
        else
            cells += HeaderTag + HtmlEscape(f) + "</TH> ";
    }
    return cells;
}

std::string TextToHtmlTable(std::string_view Text, TFieldSplitter Split, const std::string& TableTag,
                            const std::string& OddRowTag, const std::string& EvenRowTag,
                            const std::string& HeaderCellTag, const std::string& DataCellTag) {
    std::string out = TableTag + "\r\n";
    size_t start = 0;
    // The loop stops once start reaches the end, so a final line break adds no empty row, while a
    // blank line between others still makes one. Example: "h1,h2\r\nx,y" gives an odd row of
    // header cells, then an even row of data cells.
    for (int lineNo = 1; start < Text.size(); ++lineNo) {
        size_t end = Text.find('\n', start);
        const size_t next = end == std::string_view::npos ? Text.size() : end + 1;
        if (end == std::string_view::npos) end = Text.size();
        if (end > start && Text[end - 1] == '\r') --end;
        const std::string_view line = Text.substr(start, end - start);
        start = next;
        out += "\t" + (lineNo % 2 == 1 ? OddRowTag : EvenRowTag) + "\r\n";
        out += "\t\t" + BuildCells(line, DataCellTag, lineNo == 1 ? HeaderCellTag : std::string(), Split) + "\r\n";
        out += "\t</TR>\r\n";
    }
    out += "</TABLE>\r\n";
    return out;
}

void FileToHtmlTable(const std::string& InFile, const std::string& OutFile, TFieldSplitter Split,
                     const std::string& TableTag, const std::string& OddRowTag, const std::string& EvenRowTag,
                     const std::string& HeaderCellTag, const std::string& DataCellTag) {
    const std::string text = ReadFileBytes(InFile);
    WriteFileAtomic(OutFile,
                    TextToHtmlTable(text, Split, TableTag, OddRowTag, EvenRowTag, HeaderCellTag, DataCellTag), 0600);
}

void CsvFileToHtmlTable(const std::string& InFile, const std::string& OutFile, const std::string& TableTag,
                        const std::string& OddRowTag, const std::string& EvenRowTag,
                        const std::string& HeaderCellTag, const std::string& DataCellTag) {
    FileToHtmlTable(InFile, OutFile, SplitCsvLine, TableTag, OddRowTag, EvenRowTag, HeaderCellTag, DataCellTag);
}

char GuessTableFileType(std::string_view FirstLine) {
    // A tab wins over a comma: "a\tb,c" gives 't'.
    if (FirstLine.find('\t') != std::string_view::npos) return 't';
    if (FirstLine.find(',') != std::string_view::npos) return 'c';
    return 0;
}

}  // namespace Csv
