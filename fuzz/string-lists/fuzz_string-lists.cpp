// String lists on any bytes. Text: the lines read come back from the text the list writes. Comma
// text: any list (strings of any bytes but line ends) comes back from the comma text it writes,
// and reading comma text is stable. Names, values, sorting and searching keep their promises.
#include <cstdint>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "platform/Classes.h"
#include "platform/Win1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TStringList lines;
    lines.SetText(text);
    TStringList again;
    again.SetText(lines.Text());
    FUZZ_CHECK(again.ToVector() == lines.ToVector());

    TStringList comma;
    comma.SetCommaText(lines.CommaText());
    FUZZ_CHECK(comma.ToVector() == lines.ToVector());

    TStringList read;
    read.SetCommaText(text);
    TStringList reread;
    reread.SetCommaText(read.CommaText());
    FUZZ_CHECK(reread.ToVector() == read.ToVector());

    for (int i = 0; i < lines.Count(); ++i) {
        const std::string name = lines.Names(i);
        if (!name.empty()) {
            FUZZ_CHECK(lines[i].compare(0, name.size() + 1, name + "=") == 0);
            FUZZ_CHECK(lines.ValueFromIndex(i) == lines[i].substr(name.size() + 1));
            const int first = lines.IndexOfName(name);
            FUZZ_CHECK(first >= 0 && first <= i);
            FUZZ_CHECK(lines.Values(name) == lines.ValueFromIndex(first));
        }
        FUZZ_CHECK(lines.IndexOf(lines[i]) >= 0);
    }

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetDuplicates(dupIgnore);
    for (int i = 0; i < lines.Count(); ++i) sorted.Add(lines[i]);
    for (int i = 1; i < sorted.Count(); ++i) FUZZ_CHECK(AnsiCompareText(sorted[i - 1], sorted[i]) < 0);
    for (int i = 0; i < lines.Count(); ++i) {
        int at = -1;
        FUZZ_CHECK(sorted.Find(lines[i], at));
        FUZZ_CHECK(AnsiCompareText(sorted[at], lines[i]) == 0);
    }
    return 0;
}
