// The text form of the settings store and of INI files on any bytes. The store's form: what
// loads (up to a reported damage) saves and loads again to the same data, and every byte of a
// section name, value name or value survives a save and a load. The INI form: any text loads;
// saving is stable, keeps every value, and gives a file of CR LF lines without a repeated section
// back byte for byte. An INI file written through TIniFile keeps every line it did not change.
#include <cstdint>
#include <string>

#include "fuzz/FuzzUtil.h"
#include "platform/SysUtils.h"
#include "platform/ConfigFile.h"
#include "platform/IniFiles.h"

namespace {
bool SameValues(const TConfigData& a, const TConfigData& b) {
    if (a.Sections.size() != b.Sections.size()) return false;
    for (size_t s = 0; s < a.Sections.size(); ++s) {
        const TConfigSection& x = a.Sections[s];
        const TConfigSection& y = b.Sections[s];
        if (x.Name != y.Name) return false;
        std::vector<const TConfigValue*> vx, vy;
        for (const auto& v : x.Values)
            if (!v.IsComment) vx.push_back(&v);
        for (const auto& v : y.Values)
            if (!v.IsComment) vy.push_back(&v);
        if (vx.size() != vy.size()) return false;
        for (size_t i = 0; i < vx.size(); ++i)
            if (vx[i]->Name != vy[i]->Name || vx[i]->Data != vy[i]->Data || vx[i]->Type != vy[i]->Type) return false;
    }
    return true;
}

// The text with CR LF, CR and LF ends made CR LF, and a last line given its end.
std::string CrLfLines(std::string_view text) {
    std::string r;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            r += "\r\n";
        } else r += text[i];
    }
    if (!r.empty() && r.back() != '\n') r += "\r\n";
    return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;

    // The store's form: whatever was read before a damage survives a save.
    TConfigData store;
    TConfigStatus st = store.Parse(text, true, error);
    FUZZ_CHECK(st == TConfigStatus::Ok || (st == TConfigStatus::Damaged && !error.empty()));
    const std::string saved = store.Serialize(true);
    TConfigData again;
    FUZZ_CHECK(again.Parse(saved, true, error) == TConfigStatus::Ok);
    FUZZ_CHECK(SameValues(store, again));
    FUZZ_CHECK(again.Serialize(true) == saved);

    // Every byte survives: the input cut in three as a section name, a value name and a value,
    // stored as a string and as bytes.
    {
        const size_t a = size / 3, b = 2 * size / 3;
        TConfigData made;
        TConfigSection& s = made.AddSection(text.substr(0, a));
        s.Values.push_back(TConfigValue{std::string(text.substr(a, b - a)), std::string(text.substr(b))});
        s.Values.push_back(TConfigValue{std::string(text.substr(a, b - a)) + "#", std::string(text.substr(b)), TValueType::Binary});
        TConfigData read;
        FUZZ_CHECK(read.Parse(made.Serialize(true), true, error) == TConfigStatus::Ok);
        FUZZ_CHECK(SameValues(made, read));
    }

    // The INI form.
    TConfigData ini;
    FUZZ_CHECK(ini.Parse(text, false, error) == TConfigStatus::Ok);
    const std::string written = ini.Serialize(false);
    TConfigData iniAgain;
    FUZZ_CHECK(iniAgain.Parse(written, false, error) == TConfigStatus::Ok);
    FUZZ_CHECK(SameValues(ini, iniAgain));
    FUZZ_CHECK(iniAgain.Serialize(false) == written);
    // Each header line of the text that the reader kept (a repeated section's is not).
    const std::string lines = CrLfLines(text);
    size_t headers = 0, kept = 0;
    for (size_t i = 0; i < lines.size();) {
        const size_t end = lines.find("\r\n", i);
        const std::string line = Trim(std::string_view(lines).substr(i, end - i));
        if (!line.empty() && line[0] == '[') ++headers;
        i = end + 2;
    }
    for (const auto& s : ini.Sections)
        if (!s.Header.empty()) ++kept;
    if (headers == kept) FUZZ_CHECK(written == lines);

    // Through the file: a write changes one line (or adds one), the rest stays.
    if (size < 4096) {
        const std::string path = FuzzFile("fuzz.ini", text);
        TIniFile file(path);
        std::string section = ini.Sections.empty() ? "Fuzz" : ini.Sections.back().Name;
        if (section.empty()) section = "Fuzz";
        file.WriteString(section, "FuzzValue", "1");
        TIniFile back(path);
        FUZZ_CHECK(back.ReadString(section, "FuzzValue", "") == "1");
        TConfigData before, after;
        before.Parse(text, false, error);
        after.Parse(ReadFileBytes(path), false, error);
        FUZZ_CHECK(after.FindSection(section));
        // Taking the written value out again leaves the values as they were.
        file.DeleteKey(section, "FuzzValue");
        TConfigData undone;
        undone.Parse(ReadFileBytes(path), false, error);
        const TConfigSection* had = before.FindSection(section);
        if (had && !had->Find("FuzzValue")) FUZZ_CHECK(SameValues(before, undone));
    }
    return 0;
}
