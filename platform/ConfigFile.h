#pragma once
// The text form shared by the settings store and INI files: "[section]" lines followed by
// "name=value" lines. Section and value names compare without regard to Windows-1252 case and
// keep the case they were first written with. Order of sections and values is kept.
//
// In the escaped form (the settings store) every byte survives a round trip: '\\', '=', ':',
// '[' and ']' in names, and bytes below 0x20 or equal to 0x7F anywhere, are written as "\xNN";
// a value may carry a type after its name ("name:dword=12", "name:hex=0aff"). The plain form
// (INI files beside the program and the user's files) is written as it stands, CR LF ends; every
// line of a plain file that the program did not change is written back as it was read (comments
// and blank lines anywhere, spacing around '='), except the header of a section repeated further
// down, whose values join the first section of that name.

#include <string>
#include <string_view>
#include <vector>

enum class TConfigStatus { Ok, Missing, Unreadable, Damaged };

enum class TValueType { String, DWord, Binary };

struct TConfigValue {
    std::string Name;
    std::string Data;  // the string, the decimal number, or the raw bytes
    TValueType Type = TValueType::String;
    bool IsComment = false;  // a line kept as it was, in Name (plain form only)
    std::string Raw = {};    // the line as read (plain form); written back while Data stays the same
    bool IsBlank() const { return IsComment && Name.find_first_not_of(" \t") == std::string::npos; }
};

struct TConfigSection {
    std::string Name;
    std::vector<TConfigValue> Values;
    std::string Header = {};  // the header line as read (plain form); empty for a section added since
    // Sets the value, adding it after the section's last line that is not blank.
    void Write(std::string_view name, std::string_view data);
    const TConfigValue* Find(std::string_view name) const;
    TConfigValue* Find(std::string_view name);
};

class TConfigData {
public:
    std::vector<TConfigSection> Sections;

    // Parses; on Damaged, Error names the first bad line ("line 12: ...") and the data holds
    // what came before it.
    TConfigStatus Parse(std::string_view text, bool escaped, std::string& error);
    std::string Serialize(bool escaped) const;

    TConfigSection* FindSection(std::string_view name);
    const TConfigSection* FindSection(std::string_view name) const;
    TConfigSection& AddSection(std::string_view name);  // finds or appends
    bool EraseSection(std::string_view name);

    static std::string Escape(std::string_view s, bool isName);
    static bool Unescape(std::string_view s, std::string& out);
};

// Loads a config file: Missing when there is none, Unreadable when it cannot be read.
TConfigStatus LoadConfigFile(const std::string& path, bool escaped, TConfigData& data, std::string& error);
