// The attribute and element tables read from any bytes: at most 256 rows, each row the fields
// of its line (ended by LF, CR LF, or the end of the file) between TABs, the tables end at the first row without a name, and every question the tag tools ask of
// them (attributes of an element, types, offered values) is answered from the rows read.
#include <cstdint>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "engine/attrtab.h"
#include "engine/elemtab.h"

namespace {
// The first field and the fourth of each line of the file.
std::vector<std::pair<std::string, std::string>> Rows(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (size_t i = 0; i < text.size() && rows.size() < kTagTableRows;) {
        size_t end = text.find('\n', i);
        std::string line(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = SplitTabFields(line);
        f.resize(4);
        rows.emplace_back(f[0], f[3]);
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(LoadAttributeTable(FuzzFile("attributes.txt", text)));
    FUZZ_CHECK(LoadElementTable(FuzzFile("elements.txt", text)));

    int rows = 0;
    while (rows < kTagTableRows && !AttributeTable[static_cast<size_t>(rows)].Name.empty()) ++rows;
    const int elements = ElementCount();
    FUZZ_CHECK(elements == rows);  // both read the same lines, and the first field is the name

    std::vector<std::string> names = {"", "FONT", "BASEFONT", "A"};
    const auto lines = Rows(text);
    for (int i = 0; i < elements; ++i) {
        const TElementRow& e = ElementTable[static_cast<size_t>(i)];
        FUZZ_CHECK(static_cast<size_t>(i) < lines.size());
        FUZZ_CHECK(e.Name == lines[static_cast<size_t>(i)].first && e.Description == lines[static_cast<size_t>(i)].second);
        FUZZ_CHECK(AttributeTable[static_cast<size_t>(i)].Name == e.Name);
        FUZZ_CHECK(FindElement(e.Name) != nullptr);
        names.push_back(e.Name);
    }
    FUZZ_CHECK(static_cast<size_t>(elements) == lines.size() || lines[static_cast<size_t>(elements)].first.empty());
    for (const std::string& element : names) {
        TStringList attrs;
        ListAttributes(element, attrs);
        FUZZ_CHECK(attrs.Count() <= rows);
        for (int a = 0; a < attrs.Count(); ++a) {
            FUZZ_CHECK(AttributeAppliesTo(attrs[a], element));
            for (const std::string& v : AttributeValues(attrs[a], element))
                for (char c : v)
                    FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               c == '+' || c == '-' || c == '.' || c == '/' || c == '_');
            (void)OffersScreenFonts(attrs[a], element);
        }
    }
    return 0;
}
