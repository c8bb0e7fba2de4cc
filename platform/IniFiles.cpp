/*
 * Wraps `TConfigData`, which is read once by the constructor. Reads look up the section, then the
 * value, without touching the disk. Every change edits the data in memory and then rewrites the
 * whole file through `UpdateFile`.
 */
#include "IniFiles.h"

#include "Win1252.h"

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
    // The error text is dropped; only the status is kept, for `LoadStatus`.
    std::string error;
    FStatus = LoadConfigFile(FFileName, false, FData, error);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    const TConfigSection* s = FData.FindSection(section);
    const TConfigValue* v = s ? s->Find(ident) : nullptr;
    // A missing section or key gives `def`; a key present with an empty value gives the empty
    // string.
    return v ? v->Data : std::string(def);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
    const TConfigSection* s = FData.FindSection(section);
    const TConfigValue* v = s ? s->Find(ident) : nullptr;
    // Text that is not an integer also gives `def`.
    return v ? StrToIntDef(v->Data, def) : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Any non-zero integer is true, so "2" reads as true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    // Each write replaces the file at once, so n writes mean n whole-file rewrites.
    FData.AddSection(section).Write(ident, value);
    UpdateFile();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    // "1" and "0" read back through `ReadInteger` in `ReadBool`.
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(std::string_view section, TStrings& out) const {
    out.Clear();
    // Comment entries are left out.
    if (const TConfigSection* s = FData.FindSection(section))
        for (const auto& v : s->Values)
            if (!v.IsComment) out.Add(v.Name);
}

void TIniFile::ReadSections(TStrings& out) const {
    out.Clear();
    // A section with an empty name is not listed.
    for (const auto& s : FData.Sections)
        if (!s.Name.empty()) out.Add(s.Name);
}

void TIniFile::ReadSectionValues(std::string_view section, TStrings& out) const {
    out.Clear();
    if (const TConfigSection* s = FData.FindSection(section))
        for (const auto& v : s->Values)
            if (!v.IsComment) out.Add(v.Name + "=" + v.Data);
}

bool TIniFile::SectionExists(std::string_view section) const { return FData.FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    const TConfigSection* s = FData.FindSection(section);
    return s && s->Find(ident);
}

void TIniFile::EraseSection(std::string_view section) {
    // The file is rewritten only when a section was actually removed.
    if (FData.EraseSection(section)) UpdateFile();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    TConfigSection* s = FData.FindSection(section);
    if (!s) return;
    // Only the first key matching without regard to case is removed; with no match, nothing is
    // written.
    for (auto it = s->Values.begin(); it != s->Values.end(); ++it)
        if (!it->IsComment && AnsiSameText(it->Name, ident)) {
            s->Values.erase(it);
            UpdateFile();
            return;
        }
}

void TIniFile::UpdateFile() { WriteFileAtomic(FFileName, FData.Serialize(false)); }
