/*
 * Adapts the comma-separated table helpers in Csv to tab-separated text: splitting a line on tabs
 * is the only tab-specific step, and the cell builder and the file converter reuse Csv's code with
 * this splitter passed in.
 */
#include "tsv.h"

#include "Csv.h"

namespace tsv {

std::vector<std::string> SplitTsvLine(std::string_view Line) { return Csv::SplitFields(Line, '\t', false); }

std::string BuildCells(std::string_view Line, const std::string& CellTag, const std::string& HeaderTag) {
    return Csv::BuildCells(Line, CellTag, HeaderTag, SplitTsvLine);
}

void TsvFileToHtmlTable(const std::string& InFile, const std::string& OutFile, const std::string& TableTag,
                        const std::string& OddRowTag, const std::string& EvenRowTag,
                        const std::string& HeaderCellTag, const std::string& DataCellTag) {
    Csv::FileToHtmlTable(InFile, OutFile, SplitTsvLine, TableTag, OddRowTag, EvenRowTag, HeaderCellTag, DataCellTag);
}

}  // namespace tsv
