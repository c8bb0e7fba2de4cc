#pragma once
// Tab-separated text to an HTML table: the output and the tag arguments as in Csv.h. A tab ends
// a field; every other character, blanks and quotes included, belongs to it. A line that ends in
// a tab has no empty last field.

#include <string>
#include <string_view>
#include <vector>

namespace tsv {

std::vector<std::string> SplitTsvLine(std::string_view Line);

// The cells of one line, as Csv::BuildCells with tab-separated fields.
std::string BuildCells(std::string_view Line, const std::string& CellTag, const std::string& HeaderTag);

void TsvFileToHtmlTable(const std::string& InFile, const std::string& OutFile, const std::string& TableTag,
                        const std::string& OddRowTag, const std::string& EvenRowTag,
                        const std::string& HeaderCellTag, const std::string& DataCellTag);

}  // namespace tsv
