/*
 * Loads every setting of the settings key into fields at construction and writes each change
 * straight back through its setter. The setting lists are macros that give a name, section, value
 * name and default for each entry. The constructor and the setter definitions expand the same
 * lists, so an entry added to a list is both loaded and stored. Live Boolean settings keep no
 * field and are read from the store on each call. The FTP password is kept in the secret store,
 * not in the settings tree.
 */
#include "SetupMgr.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/SecretStore.h"

namespace {
// System metrics of the classic desktop, used for the default window bounds.
constexpr int kBorder = 1;  // SM_CXBORDER, SM_CYBORDER
constexpr int kIcon = 32;   // SM_CYICON

// Outside a GUI application, or without a primary screen, a fixed 1024x768 is used.
QSize ScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    return QSize(1024, 768);
}
}  // namespace

TSetupManager::TSetupManager(const std::string& key) : FIni(std::make_unique<TRegIniFile>(key)) {
    TRegIniFile& ini = *FIni;
    // A setting missing from the tree is written with its default, so that the settings file
    // shows every setting from the first run on.
    auto loadB = [&](const char* sec, const char* name, bool def) {
        // The value is written only when missing, so a stored value is never overwritten. The read
        // then returns either the stored value or the one just written.
        if (!ini.ValueExists(sec, name)) ini.WriteBool(sec, name, def);
        return ini.ReadBool(sec, name, def);
    };
    auto loadI = [&](const char* sec, const char* name, int def) {
        if (!ini.ValueExists(sec, name)) ini.WriteInteger(sec, name, def);
        return ini.ReadInteger(sec, name, def);
    };
    auto loadS = [&](const char* sec, const char* name, const char* def) {
        if (!ini.ValueExists(sec, name)) ini.WriteString(sec, name, def);
        return ini.ReadString(sec, name, def);
    };
// Each list entry expands to F<Name> = load(Section, Value, Default).
#define VELMORA_LOAD_B(Name, Section, Value, Default) F##Name = loadB(Section, Value, Default);
#define VELMORA_LOAD_I(Name, Section, Value, Default) F##Name = loadI(Section, Value, Default);
#define VELMORA_LOAD_S(Name, Section, Value, Default) F##Name = loadS(Section, Value, Default);
    VELMORA_BOOL_SETTINGS(VELMORA_LOAD_B)
    VELMORA_INT_SETTINGS(VELMORA_LOAD_I)
    VELMORA_STRING_SETTINGS(VELMORA_LOAD_S)
#define VELMORA_DEFAULT_B(Name, Section, Value, Default) loadB(Section, Value, Default);
    VELMORA_LIVE_BOOL_SETTINGS(VELMORA_DEFAULT_B)
#undef VELMORA_DEFAULT_B
#undef VELMORA_LOAD_B
#undef VELMORA_LOAD_I
#undef VELMORA_LOAD_S

    FTextColor = loadI("Syntax Highlighting", "TextColor", 0);
    FElementColor = loadI("Syntax Highlighting", "ElementColor", 0xFF0000);
    FEntityColor = loadI("Syntax Highlighting", "EntityColor", 255);
    FQuoteColor = loadI("Syntax Highlighting", "QuoteColor", 32768);

    QSize screen = ScreenSize();
    FWindowTop = loadI("Position", "Top", kBorder);
    FWindowLeft = loadI("Position", "Left", kBorder);
    // Example with a 1024x768 screen: top and left are 1, width is 1023, and height is 768 - 64 +
    // 4 = 708.
    FWindowWidth = loadI("Position", "Width", screen.width() - kBorder);
    FWindowHeight = loadI("Position", "Height", screen.height() - 2 * kIcon + 4);

    // An FTP password stored in the clear by an earlier version moves to the keyring.
    if (ini.ValueExists("Settings", "PMFtpPass")) {
        // An empty stored value is only deleted, and the keyring entry is left as it was.
        std::string clear = ini.ReadString("Settings", "PMFtpPass", "");
        if (!clear.empty()) TSecretStore::Write(kFtpPassSecret, clear);
        ini.DeleteKey("Settings", "PMFtpPass");
    }
    // Read after the move, so a password just moved is seen at once.
    FPMFtpPass = TSecretStore::Read(kFtpPassSecret);

    // Built from the N1..N6 and F1..F6 values already in the store.
    RebuildFilterString();
    // The mask is only seeded here; DocManagerFileListMask reads it from the store on each call.
    if (!ini.ValueExists("Settings", "DocManagerFileListMask"))
        ini.WriteString("Settings", "DocManagerFileListMask", "*.htm;*.html");
}

TSetupManager::~TSetupManager() = default;

// Each setter updates the field first and then the store, so the two agree as long as every change
// goes through a setter.
#define VELMORA_SETTER_B(Name, Section, Value, Default) \
    void TSetupManager::Set##Name(bool v) {             \
        F##Name = v;                                    \
        FIni->WriteBool(Section, Value, v);             \
    }
#define VELMORA_SETTER_I(Name, Section, Value, Default) \
    void TSetupManager::Set##Name(int v) {              \
        F##Name = v;                                    \
        FIni->WriteInteger(Section, Value, v);          \
    }
#define VELMORA_SETTER_S(Name, Section, Value, Default)  \
    void TSetupManager::Set##Name(const std::string& v) { \
        F##Name = v;                                      \
        FIni->WriteString(Section, Value, F##Name);       \
    }
// There is no field: the getter reads the store each time, so a value set by the setter shows on
// the next read.
#define VELMORA_LIVE_B(Name, Section, Value, Default)                                  \
    bool TSetupManager::Name() const { return FIni->ReadBool(Section, Value, Default); } \
    void TSetupManager::Set##Name(bool v) { FIni->WriteBool(Section, Value, v); }

VELMORA_BOOL_SETTINGS(VELMORA_SETTER_B)
VELMORA_INT_SETTINGS(VELMORA_SETTER_I)
VELMORA_STRING_SETTINGS(VELMORA_SETTER_S)
VELMORA_LIVE_BOOL_SETTINGS(VELMORA_LIVE_B)

void TSetupManager::SetPMFtpPass(const std::string& v) {
    // Only the field and the secret store change; the settings tree is not touched.
    FPMFtpPass = v;
    TSecretStore::Write(kFtpPassSecret, v);
}

std::string TSetupManager::DocManagerFileListMask() const {
    return FIni->ReadString("Settings", "DocManagerFileListMask", "*.htm;*.html");
}

void TSetupManager::SetDocManagerFileListMask(const std::string& v) {
    FIni->WriteString("Settings", "DocManagerFileListMask", v);
}

// Shared by the colour and position setters; a TColor is passed on as an int.
void TSetupManager::StoreInt(int& field, const char* section, const char* name, int v) {
    field = v;
    FIni->WriteInteger(section, name, v);
}

void TSetupManager::SetTextColor(TColor c) { StoreInt(FTextColor, "Syntax Highlighting", "TextColor", c); }
void TSetupManager::SetElementColor(TColor c) { StoreInt(FElementColor, "Syntax Highlighting", "ElementColor", c); }
void TSetupManager::SetEntityColor(TColor c) { StoreInt(FEntityColor, "Syntax Highlighting", "EntityColor", c); }
void TSetupManager::SetQuoteColor(TColor c) { StoreInt(FQuoteColor, "Syntax Highlighting", "QuoteColor", c); }
void TSetupManager::SetWindowTop(int v) { StoreInt(FWindowTop, "Position", "Top", v); }
void TSetupManager::SetWindowLeft(int v) { StoreInt(FWindowLeft, "Position", "Left", v); }
void TSetupManager::SetWindowWidth(int v) { StoreInt(FWindowWidth, "Position", "Width", v); }
void TSetupManager::SetWindowHeight(int v) { StoreInt(FWindowHeight, "Position", "Height", v); }

// Filter i is stored as two values, Ni for the name and Fi for the mask; index 2 writes N2 and F2.
void TSetupManager::SetFileFilter(int index, const std::string& name, const std::string& mask) {
    FIni->WriteString("Settings", "N" + std::to_string(index), name);
    FIni->WriteString("Settings", "F" + std::to_string(index), mask);
}

std::string TSetupManager::GetFilterName(int index) const {
    return FIni->ReadString("Settings", "N" + std::to_string(index), "");
}

std::string TSetupManager::GetFilterMask(int index) const {
    return FIni->ReadString("Settings", "F" + std::to_string(index), "");
}

// The argument is ignored: the string is always rebuilt from the stored N and F values, so those
// must be stored first with SetFileFilter.
void TSetupManager::SetFilterString(const std::string&) { RebuildFilterString(); }

// Builds six name|mask pairs, each followed by '|', and an unset index adds "||". Example: name
// "HTML" with mask "*.htm" at index 1 and nothing else gives "HTML|*.htm|" followed by five "||".
void TSetupManager::RebuildFilterString() {
    FFilterString.clear();
    for (int i = 1; i <= 6; ++i) FFilterString += GetFilterName(i) + "|" + GetFilterMask(i) + "|";
}

// Sets Access to KEY_READ before the base class opens the key.
bool TRegistryRO::OpenKey(std::string_view key, bool canCreate) {
    Access = KEY_READ;
    return TRegistry::OpenKey(key, canCreate);
}
