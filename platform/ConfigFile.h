#pragma once
// The text form shared by the settings store and INI files: "[section]" lines followed by
// "name=value" lines. Section and value names compare without regard to Windows-1252 case and
// keep the case they were first written with. Order of sections and values is kept.
//
// In the escaped form (the settings store) every byte survives a round trip: '\\', '=', ':',
// '[' and ']' in names, and bytes below 0x20 or equal to 0x7F anywhere, are written as "\xNN";
// a value may carry a type after its name ("name:dword=12", "name:hex=0aff"). The plain form
// (INI files beside the program and the user's files) is written as it stands, CR LF ends.

#include <string>
#include <string_view>
#include <vector>

enum class TConfigStatus { Ok, Missing, Unreadable, Damaged };

enum class TValueType { String, DWord, Binary };

struct TConfigValue {
    std::string Name;
    std::string Data;  // the string, the decimal number, or the raw bytes
    TValueType Type = TValueType::String;
    bool IsComment = false;  // a line kept as it was (plain form only)
};

struct TConfigSection {
    std::string Name;
    std::vector<TConfigValue> Values;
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
