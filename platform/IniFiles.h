#pragma once
// A named INI file: "[section]" and "name=value" lines, names without regard to case. The file
// is read when the object is made; every write replaces it atomically at once (CR LF ends).

#include <string>
#include <string_view>

#include "Classes.h"
#include "ConfigFile.h"

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    const std::string& FileName() const { return FFileName; }
    TConfigStatus LoadStatus() const { return FStatus; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    // Raise EFCreateError when the file cannot be written; the old file stays whole.
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    void ReadSection(std::string_view section, TStrings& out) const;
    void ReadSections(TStrings& out) const;
    void ReadSectionValues(std::string_view section, TStrings& out) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    void UpdateFile();

private:
    std::string FFileName;
    TConfigData FData;
    TConfigStatus FStatus;
};
