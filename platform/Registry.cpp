/*
 * Keeps the settings tree in memory and on disk, and offers registry-style and INI-style access to
 * it. TRegistryStore is a single, lazily created instance holding one config section per key,
 * named by the key's full path; it loads the file once and rewrites the whole file after each
 * change. TRegistry keeps a current path under a root key, resolves key arguments against it and
 * hands full paths to the store. TRegIniFile opens one key and treats its subkeys as sections. Key
 * and value names match without regard to letter case.
 */
#include "Registry.h"

#include <QStandardPaths>
#include <cstdlib>
#include <sys/stat.h>

#include "Win1252.h"

namespace {
std::unique_ptr<TRegistryStore>& Holder() {
    static std::unique_ptr<TRegistryStore> store;
    return store;
}

// XDG_CONFIG_HOME when it is set and non-empty, else $HOME/.config, else ./.config when HOME is
// unset or empty too.
std::string ConfigRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg) base = xdg;
    else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return IncludeTrailingPathDelimiter(base) + "velmora/";
}

// Creates each ancestor in turn: "/a/b/c" makes "/a/", "/a/b/" and then "/a/b/c", and the lone "/"
// is skipped. mkdir failures, such as a directory that already exists, are ignored; a real problem
// shows up when the file write fails.
void MakeDirs(const std::string& dir) {
    std::string acc;
    for (size_t i = 0; i < dir.size(); ++i) {
        acc += dir[i];
        if (dir[i] == '/' && acc.size() > 1) ::mkdir(acc.c_str(), 0700);
    }
    ::mkdir(dir.c_str(), 0700);
}
}  // namespace

// Created on the first call and kept until Reset; a reference taken earlier must not be used after
// Reset destroys the store.
TRegistryStore& TRegistryStore::Instance() {
    auto& h = Holder();
    if (!h) h.reset(new TRegistryStore(ConfigRoot() + "registry"));
    return *h;
}

void TRegistryStore::Reset() { Holder().reset(); }

TRegistryStore::TRegistryStore(std::string path) : FPath(std::move(path)) {
    std::string error;
    FStatus = LoadConfigFile(FPath, true, FData, error);
    // The file is moved aside to the first free name of "registry.damaged", "registry.damaged.1",
    // "registry.damaged.2" and so on. When the move fails, FWritable turns false, so Save never
    // overwrites a file that was not read.
    if (FStatus == TConfigStatus::Damaged || FStatus == TConfigStatus::Unreadable) {
        FData.Sections.clear();
        std::string aside = FPath + ".damaged";
        for (int n = 1; FileExists(aside); ++n) aside = FPath + ".damaged." + std::to_string(n);
        bool moved = RenameFile(FPath, aside);
        FWritable = moved;
        FMessage = std::string(FStatus == TConfigStatus::Damaged ? "The settings file is damaged" : "The settings file cannot be read") +
                   " (" + FPath + ": " + error + "). The default settings are used" +
                   (moved ? "; the old file was kept as " + aside + "." : " and changes are not saved.");
    }
}

// Drops leading, repeated and trailing backslashes, e.g. "\A\\B\" gives "A\B"; letter case and all
// other characters stay.
std::string TRegistryStore::Norm(std::string_view path) {
    // collapse doubled and trailing separators
    std::string r;
    for (char ch : path) {
        if (ch == '\\' && (r.empty() || r.back() == '\\')) continue;
        r += ch;
    }
    while (!r.empty() && r.back() == '\\') r.pop_back();
    return r;
}

// A key exists when it has its own section or any section lies below it. So with only "R\A\B"
// stored, "R\A" exists too. The backslash ending prefix keeps "R\AB" from counting as below "R\A".
bool TRegistryStore::KeyExists(std::string_view path) const {
    std::string p = Norm(path);
    std::string prefix = AnsiLowerCase(p) + "\\";
    for (const auto& s : FData.Sections) {
        if (AnsiSameText(s.Name, p)) return true;
        if (AnsiLowerCase(s.Name).rfind(prefix, 0) == 0) return true;
    }
    return false;
}

void TRegistryStore::CreateKey(std::string_view path) {
    std::string p = Norm(path);
    // An existing key is left as it is, and the file is not written.
    if (FData.FindSection(p)) return;
    FData.AddSection(p);
    Save();
}

bool TRegistryStore::DeleteKey(std::string_view path) {
    std::string p = Norm(path);
    std::string prefix = AnsiLowerCase(p) + "\\";
    bool any = false;
    // i advances only when nothing was erased, since erasing moves the next section into place i.
    // The file is saved once, and only when something was removed.
    for (size_t i = 0; i < FData.Sections.size();) {
        const std::string& n = FData.Sections[i].Name;
        if (AnsiSameText(n, p) || AnsiLowerCase(n).rfind(prefix, 0) == 0) {
            FData.Sections.erase(FData.Sections.begin() + static_cast<long>(i));
            any = true;
        } else ++i;
    }
    if (any) Save();
    return any;
}

std::vector<std::string> TRegistryStore::KeyNames(std::string_view path) const {
    std::string p = Norm(path);
    std::string prefix = AnsiLowerCase(p) + "\\";
    std::vector<std::string> r;
    for (const auto& s : FData.Sections) {
        // The first part after the prefix is a direct subkey, listed once in the spelling met
        // first: sections "R\A\X", "R\a\Y" and "R\B" give "A" and "B" for "R".
        if (AnsiLowerCase(s.Name).rfind(prefix, 0) != 0) continue;
        std::string rest = s.Name.substr(prefix.size());
        std::string first = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const auto& x : r) seen = seen || AnsiSameText(x, first);
        if (!seen && !first.empty()) r.push_back(first);
    }
    return r;
}

std::vector<std::string> TRegistryStore::ValueNames(std::string_view path) const {
    std::vector<std::string> r;
    // A key that exists only because keys lie below it has no section, and so no values.
    if (const TConfigSection* s = FData.FindSection(Norm(path)))
        for (const auto& v : s->Values) r.push_back(v.Name);
    return r;
}

const TConfigValue* TRegistryStore::FindValue(std::string_view path, std::string_view name) const {
    const TConfigSection* s = FData.FindSection(Norm(path));
    // The pointer leads into the loaded tree; use it before the next change to the store.
    return s ? s->Find(name) : nullptr;
}

void TRegistryStore::WriteValue(std::string_view path, const TConfigValue& value) {
    // AddSection supplies the key's section even when the key had none, so writing a value also
    // makes its key exist. A value already there keeps its name's spelling and takes the new data
    // and type.
    TConfigSection& s = FData.AddSection(Norm(path));
    if (TConfigValue* v = s.Find(value.Name)) {
        v->Data = value.Data;
        v->Type = value.Type;
    } else s.Values.push_back(value);
    Save();
}

bool TRegistryStore::DeleteValue(std::string_view path, std::string_view name) {
    TConfigSection* s = FData.FindSection(Norm(path));
    if (!s) return false;
    for (auto it = s->Values.begin(); it != s->Values.end(); ++it)
        if (AnsiSameText(it->Name, name)) {
            s->Values.erase(it);
            Save();
            return true;
        }
    return false;
}

void TRegistryStore::Save() {
    // Changes then stay in memory for this run only.
    if (!FWritable) return;
    MakeDirs(ExtractFileDir(FPath));
    try {
        // The whole tree follows one comment line; a failed write comes out as ERegistryException.
        WriteFileAtomic(FPath, "; Velmora settings\n" + FData.Serialize(true), 0600);
    } catch (const Exception& e) {
        throw ERegistryException("Failed to save the settings: " + e.Message);
    }
}

std::string RootKeyName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    // Any other root value also gives HKEY_CURRENT_USER.
    default: return "HKEY_CURRENT_USER";
    }
}

// ---- TRegistry ----

TRegistry::TRegistry(uint32_t access) : Access(access) {}

// A leading backslash starts from the root, an empty key means the current key, anything else is
// appended to it. With current "Software\App": "Sub" gives "Software\App\Sub", "\Other" gives
// "Other"; trailing backslashes are dropped.
std::string TRegistry::Resolve(std::string_view key) const {
    std::string k(key);
    std::string rel;
    if (!k.empty() && k[0] == '\\') rel = k.substr(1);
    else if (FCurrentPath.empty()) rel = k;
    else if (k.empty()) rel = FCurrentPath;
    else rel = FCurrentPath + "\\" + k;
    while (!rel.empty() && rel.back() == '\\') rel.pop_back();
    return rel;
}

std::string TRegistry::CurrentFull() const {
    return RootKeyName(RootKey) + (FCurrentPath.empty() ? "" : "\\" + FCurrentPath);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
    std::string rel = Resolve(key);
    std::string full = RootKeyName(RootKey) + (rel.empty() ? "" : "\\" + rel);
    auto& store = TRegistryStore::Instance();
    // The root itself (empty rel) always opens. An empty key naming a current key that no longer
    // exists fails even with canCreate, since only a named key is created.
    if (!rel.empty() && !store.KeyExists(full)) {
        if (!canCreate || key.empty()) return false;
        store.CreateKey(full);
    }
    // The current path changes only on success; a failed open keeps the previous key.
    FCurrentPath = rel;
    FOpen = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
    // Access stays KEY_READ for this object afterwards, so later writes through it raise.
    Access = KEY_READ;
    return OpenKey(key, false);
}

void TRegistry::CloseKey() {
    FOpen = false;
    // Back to the root: a later relative key resolves from there.
    FCurrentPath.clear();
}

bool TRegistry::CreateKey(std::string_view key) {
    std::string rel = Resolve(key);
    // The root cannot be created or deleted, so an empty path gives false. The current path does
    // not change.
    if (rel.empty()) return false;
    TRegistryStore::Instance().CreateKey(RootKeyName(RootKey) + "\\" + rel);
    return true;
}

bool TRegistry::DeleteKey(std::string_view key) {
    std::string rel = Resolve(key);
    if (rel.empty()) return false;
    return TRegistryStore::Instance().DeleteKey(RootKeyName(RootKey) + "\\" + rel);
}

bool TRegistry::KeyExists(std::string_view key) const {
    std::string rel = Resolve(key);
    // The root always exists.
    return rel.empty() || TRegistryStore::Instance().KeyExists(RootKeyName(RootKey) + "\\" + rel);
}

bool TRegistry::HasSubKeys() const { return !TRegistryStore::Instance().KeyNames(CurrentFull()).empty(); }

void TRegistry::GetKeyNames(TStrings& out) const {
    out.Clear();
    for (const auto& n : TRegistryStore::Instance().KeyNames(CurrentFull())) out.Add(n);
}

void TRegistry::GetValueNames(TStrings& out) const {
    out.Clear();
    for (const auto& n : TRegistryStore::Instance().ValueNames(CurrentFull())) out.Add(n);
}

bool TRegistry::ValueExists(std::string_view name) const {
    return TRegistryStore::Instance().FindValue(CurrentFull(), name) != nullptr;
}

bool TRegistry::DeleteValue(std::string_view name) {
    CheckWrite(name);
    return TRegistryStore::Instance().DeleteValue(CurrentFull(), name);
}

std::string TRegistry::ReadString(std::string_view name) const {
    const TConfigValue* v = TRegistryStore::Instance().FindValue(CurrentFull(), name);
    // A missing value reads as "", but a value of another type raises.
    if (!v) return std::string();
    if (v->Type != TValueType::String) throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return v->Data;
}

int32_t TRegistry::ReadInteger(std::string_view name) const {
    const TConfigValue* v = TRegistryStore::Instance().FindValue(CurrentFull(), name);
    if (!v || v->Type != TValueType::DWord) throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    // Text that is no number reads as 0.
    return StrToIntDef(v->Data, 0);
}

bool TRegistry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

std::string TRegistry::ReadBinaryData(std::string_view name) const {
    const TConfigValue* v = TRegistryStore::Instance().FindValue(CurrentFull(), name);
    if (!v || v->Type != TValueType::Binary) throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
    return v->Data;
}

void TRegistry::CheckWrite(std::string_view name) const {
    // KEY_WRITE & ~KEY_READ leaves the bits 0x6, which only writing grants. KEY_READ alone gives
    // 0x20019 & 0x6 = 0 and raises; KEY_ALL_ACCESS gives 0xF003F & 0x6 = 0x6 and passes.
    if ((Access & KEY_WRITE & ~KEY_READ) == 0) throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
    CheckWrite(name);
    TRegistryStore::Instance().WriteValue(CurrentFull(), TConfigValue{std::string(name), std::string(value), TValueType::String});
}

void TRegistry::WriteInteger(std::string_view name, int32_t value) {
    CheckWrite(name);
    // Decimal text with type DWord, the type ReadInteger requires.
    TRegistryStore::Instance().WriteValue(CurrentFull(), TConfigValue{std::string(name), std::to_string(value), TValueType::DWord});
}

void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(std::string_view name, std::string_view bytes) {
    CheckWrite(name);
    TRegistryStore::Instance().WriteValue(CurrentFull(), TConfigValue{std::string(name), std::string(bytes), TValueType::Binary});
}

// ---- TRegIniFile ----

TRegIniFile::TRegIniFile(std::string_view fileName, uint32_t access) : TRegistry(access), FFileName(fileName) {
    // Always under HKEY_CURRENT_USER. The leading backslash makes fileName a path from the root,
    // so "Software\App" opens "HKEY_CURRENT_USER\Software\App". The key is created only when
    // access holds write bits.
    RootKey = HKEY_CURRENT_USER;
    std::string key = "\\" + std::string(fileName);
    if (!OpenKey(key, (access & KEY_WRITE & ~KEY_READ) != 0)) {
        // a read-only view of a key that does not exist yet reads every value as its default
        FCurrentPath = Resolve(key);
    }
}

std::string TRegIniFile::SectionPath(std::string_view section) const {
    // An empty section names the key itself.
    return CurrentFull() + (section.empty() ? "" : "\\" + std::string(section));
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    const TConfigValue* v = TRegistryStore::Instance().FindValue(SectionPath(section), ident);
    // A value of any stored type reads as its raw data; only a missing value gives def.
    if (!v) return std::string(def);
    return v->Data;
}

int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view ident, int32_t def) const {
    const TConfigValue* v = TRegistryStore::Instance().FindValue(SectionPath(section), ident);
    if (!v) return def;
    // Text that is no number also gives def.
    return StrToIntDef(v->Data, def);
}

bool TRegIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    CheckWrite(ident);
    TRegistryStore::Instance().WriteValue(SectionPath(section), TConfigValue{std::string(ident), std::string(value), TValueType::String});
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view ident, int32_t value) {
    // Stored with type String, so TRegistry::ReadInteger on the same value raises, while this
    // class's ReadInteger reads it.
    WriteString(section, ident, std::to_string(value));
}

void TRegIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TRegIniFile::ReadSection(std::string_view section, TStrings& out) const {
    out.Clear();
    for (const auto& n : TRegistryStore::Instance().ValueNames(SectionPath(section))) out.Add(n);
}

// Sections are the subkeys of the current key.
void TRegIniFile::ReadSections(TStrings& out) const { GetKeyNames(out); }

void TRegIniFile::ReadSectionValues(std::string_view section, TStrings& out) const {
    out.Clear();
    auto& store = TRegistryStore::Instance();
    std::string path = SectionPath(section);
    // FindValue is not null here, since the name was just listed from the same section.
    for (const auto& n : store.ValueNames(path)) out.Add(n + "=" + store.FindValue(path, n)->Data);
}

void TRegIniFile::EraseSection(std::string_view section) {
    CheckWrite(section);
    // An empty section deletes the whole key with all its subkeys.
    TRegistryStore::Instance().DeleteKey(SectionPath(section));
}

void TRegIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    CheckWrite(ident);
    // Removes one value, not a key; a missing value is ignored.
    TRegistryStore::Instance().DeleteValue(SectionPath(section), ident);
}

bool TRegIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return TRegistryStore::Instance().FindValue(SectionPath(section), ident) != nullptr;
}
