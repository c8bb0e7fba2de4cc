#pragma once
// The program's settings tree in place of the system registry: keys hold subkeys and named
// values; key and value names compare without regard to letter case. The whole tree lives in
// one file, "registry" under $XDG_CONFIG_HOME/velmora/ (default ~/.config/velmora/), mode 0600,
// read once when first used; every change is saved at once by replacing the file atomically.
// A damaged or unreadable file is moved aside (its name gains ".damaged") and the tree starts
// empty, so every setting reads as its default; LoadStatus/LoadMessage say what happened.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Classes.h"
#include "ConfigFile.h"
#include "SysUtils.h"

class ERegistryException : public Exception { using Exception::Exception; };

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_WRITE = 0x20006;
constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

class TRegistryStore {
public:
    // The store of this process, loaded on first use.
    static TRegistryStore& Instance();
    // Forgets the loaded tree so the next Instance() reads the file again (tests).
    static void Reset();

    const std::string& FilePath() const { return FPath; }
    TConfigStatus LoadStatus() const { return FStatus; }
    const std::string& LoadMessage() const { return FMessage; }

    // Full paths: "HKEY_CURRENT_USER\Software\...". Never empty.
    bool KeyExists(std::string_view path) const;
    void CreateKey(std::string_view path);
    bool DeleteKey(std::string_view path);  // with every subkey
    std::vector<std::string> KeyNames(std::string_view path) const;  // direct subkeys
    std::vector<std::string> ValueNames(std::string_view path) const;
    const TConfigValue* FindValue(std::string_view path, std::string_view name) const;
    void WriteValue(std::string_view path, const TConfigValue& value);
    bool DeleteValue(std::string_view path, std::string_view name);

private:
    explicit TRegistryStore(std::string path);
    void Save();
    static std::string Norm(std::string_view path);

    std::string FPath;
    TConfigData FData;  // one section per key; its name is the key's full path
    TConfigStatus FStatus = TConfigStatus::Ok;
    std::string FMessage;
    bool FWritable = true;  // false when an unreadable file could not be moved aside
};

std::string RootKeyName(HKEY root);

// Access to one key of the tree at a time, as the class library's registry object.
class TRegistry {
public:
    explicit TRegistry(uint32_t access = KEY_ALL_ACCESS);
    virtual ~TRegistry() = default;

    HKEY RootKey = HKEY_CURRENT_USER;
    uint32_t Access;

    // Key: relative to the current key, or, starting with '\', to the root. On success the
    // current path becomes the key. With CanCreate a missing key is created.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    bool CreateKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    bool KeyExists(std::string_view key) const;
    bool HasSubKeys() const;
    void GetKeyNames(TStrings& out) const;
    void GetValueNames(TStrings& out) const;
    bool ValueExists(std::string_view name) const;
    bool DeleteValue(std::string_view name);
    const std::string& CurrentPath() const { return FCurrentPath; }

    // Reading a missing value: ReadString gives "", the others raise ERegistryException
    // "Invalid data type for '<name>'"; so does a value of another type.
    std::string ReadString(std::string_view name) const;
    int32_t ReadInteger(std::string_view name) const;
    bool ReadBool(std::string_view name) const;
    std::string ReadBinaryData(std::string_view name) const;
    // Writing without write access raises ERegistryException "Failed to set data for '<name>'".
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteBinaryData(std::string_view name, std::string_view bytes);

protected:
    std::string Resolve(std::string_view key) const;  // full path of a key argument
    std::string CurrentFull() const;
    void CheckWrite(std::string_view name) const;
    bool FOpen = false;
    std::string FCurrentPath;  // relative to the root; "" is the root itself
};

// A key used like an INI file: sections are its subkeys, every value is a string (integers as
// decimal text, Booleans as "1" and "0"); reading text that is no number gives the default.
class TRegIniFile : public TRegistry {
public:
    explicit TRegIniFile(std::string_view fileName, uint32_t access = KEY_ALL_ACCESS);
    const std::string& FileName() const { return FFileName; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    int32_t ReadInteger(std::string_view section, std::string_view ident, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int32_t value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    void ReadSection(std::string_view section, TStrings& out) const;        // value names
    void ReadSections(TStrings& out) const;                                 // subkey names
    void ReadSectionValues(std::string_view section, TStrings& out) const;  // name=value lines
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);
    bool ValueExists(std::string_view section, std::string_view ident) const;
    using TRegistry::ValueExists;

private:
    std::string SectionPath(std::string_view section) const;
    std::string FFileName;
};
