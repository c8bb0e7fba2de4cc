#pragma once
// Comma-separated text to an HTML table, and the conversion both table importers share (the
// tab-separated one is in tsv.h). The tag arguments come in this order everywhere: the table's
// opening tag, the opening tag of odd rows (1, 3, 5 ...), of even rows, of each cell of the first
// row (empty: the first row gets data cells too) and of every other cell.
//
// Output, each line ending in CR LF:
//   TableTag
//   TAB OddRowTag (or EvenRowTag)         for each input line
//   TAB TAB the cells, each "<tag>field</TD> " ("<tag>field</TH> " in a header row)
//   TAB "</TR>"
//   "</TABLE>"
// The fields are text: & < > " in them become entities. An empty input gives the table's first
// and last lines only. Input lines end in CR LF or LF; a last line needs no end.
//
// CSV fields: a comma ends a field, except inside double quotes; the quotes around a field are
// not part of it, and a doubled quote inside quotes stands for one quote; blanks are kept
// wherever they are. A line that ends in a comma has no empty last field.

#include <string>
#include <string_view>
#include <vector>

namespace Csv {

using TFieldSplitter = std::vector<std::string> (*)(std::string_view line);

// The fields of a line split at Separator; with Quotes, double quotes work as for CSV above.
std::vector<std::string> SplitFields(std::string_view Line, char Separator, bool Quotes);
std::vector<std::string> SplitCsvLine(std::string_view Line);

// The cells of one line: for each field CellTag + field + "</TD> ", or, when HeaderTag is not
// empty, HeaderTag + field + "</TH> ".
std::string BuildCells(std::string_view Line, const std::string& CellTag, const std::string& HeaderTag,
                       TFieldSplitter Split = SplitCsvLine);

// The table's lines (CR LF after each) from the text, its lines split by Split.
std::string TextToHtmlTable(std::string_view Text, TFieldSplitter Split, const std::string& TableTag,
                            const std::string& OddRowTag, const std::string& EvenRowTag,
                            const std::string& HeaderCellTag, const std::string& DataCellTag);
// Reads InFile, writes the table to OutFile (replaced atomically). Raises EFOpenError when InFile
// cannot be read and EFCreateError when OutFile cannot be written. OutFile should be a private
// temporary file (QTemporaryFile) when the table is only passed on.
void FileToHtmlTable(const std::string& InFile, const std::string& OutFile, TFieldSplitter Split,
                     const std::string& TableTag, const std::string& OddRowTag, const std::string& EvenRowTag,
                     const std::string& HeaderCellTag, const std::string& DataCellTag);

void CsvFileToHtmlTable(const std::string& InFile, const std::string& OutFile, const std::string& TableTag,
                        const std::string& OddRowTag, const std::string& EvenRowTag,
                        const std::string& HeaderCellTag, const std::string& DataCellTag);

// The type of a table file from its first line: 't' when it holds a tab, else 'c' when it holds
// a comma, else 0 (undecided).
char GuessTableFileType(std::string_view FirstLine);

}  // namespace Csv
