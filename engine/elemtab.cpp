/*
 * Fills the program-wide element table from a TAB-separated file and answers lookups by counting
 * the rows in use and searching them by name, ignoring letter case.
 */
#include "elemtab.h"

#include <vector>

#include "platform/Win1252.h"

std::array<TElementRow, kTagTableRows> ElementTable;

bool LoadElementTable(const std::string& FileName) {
    // Every row is reset first, so a failed read leaves the table empty and a shorter file leaves
    // no rows of the previous load behind.
    for (TElementRow& r : ElementTable) r = TElementRow();
    std::vector<std::string> lines;
    if (!ReadTableLines(FileName, lines)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = SplitTabFields(lines[i]);
        // Padding to four fields turns missing trailing fields into empty strings and drops any
        // past the fourth.
        f.resize(4);
        TElementRow& r = ElementTable[i];
        r.Name = f[0];
        r.Empty = f[1] == "E";
        r.Deprecated = f[2] == "D";
        r.Description = f[3];
    }
    return true;
}

int ElementCount() {
    int n = 0;
    while (n < kTagTableRows && !ElementTable[static_cast<size_t>(n)].Name.empty()) ++n;
    return n;
}

const TElementRow* FindElement(const std::string& Name) {
    for (int i = 0, n = ElementCount(); i < n; ++i)
        if (SameText(ElementTable[static_cast<size_t>(i)].Name, Name)) return &ElementTable[static_cast<size_t>(i)];
    return nullptr;
}
