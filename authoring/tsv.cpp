#include "tsv.h"

#include "Csv.h"

namespace tsv {

std::vector<std::string> SplitTsvLine(std::string_view Line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : Line) {
        if (c == '\t') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

std::string BuildCells(std::string_view Line, const std::string& CellTag, const std::string& HeaderTag) {
    return Csv::BuildCells(Line, CellTag, HeaderTag, SplitTsvLine);
}

void TsvFileToHtmlTable(const std::string& InFile, const std::string& OutFile, const std::string& TableTag,
                        const std::string& OddRowTag, const std::string& EvenRowTag,
                        const std::string& HeaderCellTag, const std::string& DataCellTag) {
    Csv::FileToHtmlTable(InFile, OutFile, SplitTsvLine, TableTag, OddRowTag, EvenRowTag, HeaderCellTag, DataCellTag);
}

}  // namespace tsv
