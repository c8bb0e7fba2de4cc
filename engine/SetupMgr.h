#pragma once
// The one object that holds the user's preferences. It is made at start-up on the settings key
// and lives until shutdown; every setter stores the value and writes it to the settings tree at
// once, so nothing waits for shutdown. A few settings are read from the tree on every access
// (see the table), so a change made there by another part of the program is seen at once.
// The FTP password of the project manager is kept in the keyring, never in the settings.

#include <memory>
#include <string>

#include "platform/Registry.h"
#include "platform/Types.h"

// name, section, value name, default
#define VELMORA_BOOL_SETTINGS(X)                                             \
    X(MDIChildMaximize, "Settings", "ChildMaximize", false)                  \
    X(ShowTipsAtStartup, "Settings", "ShowTipsAtStartup", true)              \
    X(NoAutoSelect, "Settings", "NoAutoSelect", true)                        \
    X(WordWrap, "Settings", "WordWrap", false)                               \
    X(BoldTags, "Settings", "BoldTags", true)                                \
    X(TabbedWindows, "Settings", "TabbedWindows", false)                     \
    X(DisplayImages, "Settings", "DisplayImages", true)                      \
    X(SmartArrows, "Settings", "SmartArrows", false)                         \
    X(SmartDEL, "Settings", "SmartDel", false)                               \
    X(SmartCR, "Settings", "SmartCR", false)                                 \
    X(DocProps, "Settings", "DocProps", true)                                \
    X(Maximize, "Settings", "Maximize", false)                               \
    X(NetscapeDDE, "Settings", "NetscapeDDE", false)                         \
    X(SyntaxHighlighting, "Settings", "SyntaxHighlighting", true)            \
    X(UseColorNames, "Settings", "UseColorNames", false)                     \
    X(LowerCaseTags, "Settings", "LowerCaseTags", false)                     \
    X(UseLogicalStyles, "Settings", "UseLogicalStyles", false)               \
    X(ForceHTMLExt, "Settings", "ForceHTMLExt", false)                       \
    X(PMFullPath, "Settings", "PMFullPath", false)                           \
    X(PMDeletePrompt, "Settings", "PMDeletePrompt", true)                    \
    X(PMStayOnTop, "Settings", "PMStayOnTop", false)                         \
    X(PMShowAtStartUp, "Settings", "PMShowAtStartup", false)                 \
    X(PMShowIcons, "Settings", "PMShowIcons", false)                         \
    X(ShowDocManager, "Settings", "ShowDocManager", true)                    \
    X(EWSplitView, "Settings", "EWSplitView", false)

#define VELMORA_STRING_SETTINGS(X)                                           \
    X(ProgPath, "Settings", "ProgPath", "")                                  \
    X(Dictionary, "Settings", "Dictionary", "american.vtd")                  \
    X(UserDictionary, "Settings", "UserDictionary", "custom.vtc")            \
    X(ImageViewer, "Settings", "ImageViewer", "")                            \
    X(DefFileExt, "Settings", "DefFileExt", "htm")                           \
    X(PMCreator, "Settings", "PMCreator", "")                                \
    X(PMFtpServer, "Settings", "PMFtpServer", "")                            \
    X(PMFtpUser, "Settings", "PMFtpUser", "")                                \
    X(PMHTMLDir, "Settings", "PMHTMLDir", "")                                \
    X(PMImageDir, "Settings", "PMImageDir", "")

#define VELMORA_INT_SETTINGS(X)                                              \
    X(SpellOptions, "Settings", "SpellOptions", 1127)                        \
    X(TabSpace, "Settings", "TabSpace", 8)                                   \
    X(SpecialTop, "Position", "SpecialTop", 0)                               \
    X(SpecialLeft, "Position", "SpecialLeft", 0)                             \
    X(ExtendedTop, "Position", "ExtendedTop", 0)                             \
    X(ExtendedLeft, "Position", "ExtendedLeft", 0)

// Read from the settings tree on every access.
#define VELMORA_LIVE_BOOL_SETTINGS(X)                                        \
    X(CenterDialogs, "Settings", "CenterDialogs", true)                      \
    X(ShowTagEditorMenus, "Settings", "ShowTagEditorMenus", true)            \
    X(PromptForStyleSheet, "Settings", "PromptForStyleSheet", false)         \
    X(SyncShellTreePath, "Settings", "SyncShellTreePath", true)

// Properties that exist for the windows' sake and hold nothing: setters do nothing, getters
// give the empty value. The main window reads and writes those values itself.
#define VELMORA_EMPTY_STRING_SETTINGS(X) X(FontName) X(FontStyle) X(TestProgram) X(WorkDir)
#define VELMORA_EMPTY_INT_SETTINGS(X) X(FontSize) X(FontHeight)
#define VELMORA_EMPTY_BOOL_SETTINGS(X)                                                            \
    X(FontBold) X(NewlineAfterTitle) X(DisplayCommonSpeedBar) X(DisplayStandardSpeedBar)           \
    X(DisplayExtendedSpeedBar) X(DisplaySpecialSpeedBar) X(DisplayCustomSpeedBar) X(UseActualCharacters)

class TSetupManager {
public:
    // Opens the settings tree on key (relative to the current user's root) and loads every
    // setting; values missing from the tree are written with their defaults.
    explicit TSetupManager(const std::string& key);
    ~TSetupManager();  // writes nothing
    TSetupManager(const TSetupManager&) = delete;
    TSetupManager& operator=(const TSetupManager&) = delete;

#define VELMORA_DECLARE_B(Name, Section, Value, Default) \
    bool Name() const { return F##Name; }                \
    void Set##Name(bool v);
#define VELMORA_DECLARE_I(Name, Section, Value, Default) \
    int Name() const { return F##Name; }                 \
    void Set##Name(int v);
#define VELMORA_DECLARE_S(Name, Section, Value, Default) \
    const std::string& Name() const { return F##Name; }  \
    void Set##Name(const std::string& v);
#define VELMORA_DECLARE_LIVE(Name, Section, Value, Default) \
    bool Name() const;                                      \
    void Set##Name(bool v);
#define VELMORA_DECLARE_EMPTY_S(Name) \
    std::string Name() const { return std::string(); } \
    void Set##Name(const std::string&) {}
#define VELMORA_DECLARE_EMPTY_I(Name) \
    int Name() const { return 0; }    \
    void Set##Name(int) {}
#define VELMORA_DECLARE_EMPTY_B(Name) \
    bool Name() const { return false; } \
    void Set##Name(bool) {}

    VELMORA_BOOL_SETTINGS(VELMORA_DECLARE_B)
    VELMORA_INT_SETTINGS(VELMORA_DECLARE_I)
    VELMORA_STRING_SETTINGS(VELMORA_DECLARE_S)
    VELMORA_LIVE_BOOL_SETTINGS(VELMORA_DECLARE_LIVE)
    VELMORA_EMPTY_STRING_SETTINGS(VELMORA_DECLARE_EMPTY_S)
    VELMORA_EMPTY_INT_SETTINGS(VELMORA_DECLARE_EMPTY_I)
    VELMORA_EMPTY_BOOL_SETTINGS(VELMORA_DECLARE_EMPTY_B)

    // The project manager's FTP password: in the keyring (or for this run only), never in the
    // settings tree. A password found there in the clear is moved to the keyring on load.
    const std::string& PMFtpPass() const { return FPMFtpPass; }
    void SetPMFtpPass(const std::string& v);

    // Read from the tree on every access; the setter writes it.
    std::string DocManagerFileListMask() const;
    void SetDocManagerFileListMask(const std::string& v);

    // Syntax colours: read-only properties, changed by the Set...Color methods.
    TColor TextColor() const { return FTextColor; }
    TColor ElementColor() const { return FElementColor; }
    TColor EntityColor() const { return FEntityColor; }
    TColor QuoteColor() const { return FQuoteColor; }
    void SetTextColor(TColor c);
    void SetElementColor(TColor c);
    void SetEntityColor(TColor c);
    void SetQuoteColor(TColor c);

    // Window bounds in section "Position" ("Top", "Left", "Width", "Height").
    int WindowTop() const { return FWindowTop; }
    int WindowLeft() const { return FWindowLeft; }
    int WindowWidth() const { return FWindowWidth; }
    int WindowHeight() const { return FWindowHeight; }
    void SetWindowTop(int v);
    void SetWindowLeft(int v);
    void SetWindowWidth(int v);
    void SetWindowHeight(int v);

    // File-dialog filters 1..6: "N<i>" names and "F<i>" masks in section "Settings".
    void SetFileFilter(int index, const std::string& name, const std::string& mask);
    std::string GetFilterName(int index) const;
    std::string GetFilterMask(int index) const;
    // Six "name|mask|" pairs, rebuilt from the tree when set (the value given is ignored).
    const std::string& FilterString() const { return FFilterString; }
    void SetFilterString(const std::string& ignored);

    TRegIniFile& IniFile() { return *FIni; }

    // The secret-store key of the project manager's FTP password.
    static constexpr const char* kFtpPassSecret = "Settings/PMFtpPass";

private:
    void RebuildFilterString();
    void StoreInt(int& field, const char* section, const char* name, int v);
    std::unique_ptr<TRegIniFile> FIni;

#define VELMORA_FIELD_B(Name, Section, Value, Default) bool F##Name = Default;
#define VELMORA_FIELD_I(Name, Section, Value, Default) int F##Name = Default;
#define VELMORA_FIELD_S(Name, Section, Value, Default) std::string F##Name = Default;
    VELMORA_BOOL_SETTINGS(VELMORA_FIELD_B)
    VELMORA_INT_SETTINGS(VELMORA_FIELD_I)
    VELMORA_STRING_SETTINGS(VELMORA_FIELD_S)
#undef VELMORA_FIELD_B
#undef VELMORA_FIELD_I
#undef VELMORA_FIELD_S

    std::string FPMFtpPass;
    TColor FTextColor = 0, FElementColor = 0xFF0000, FEntityColor = 255, FQuoteColor = 32768;
    int FWindowTop = 0, FWindowLeft = 0, FWindowWidth = 0, FWindowHeight = 0;
    std::string FFilterString;
};

#undef VELMORA_DECLARE_B
#undef VELMORA_DECLARE_I
#undef VELMORA_DECLARE_S
#undef VELMORA_DECLARE_LIVE
#undef VELMORA_DECLARE_EMPTY_S
#undef VELMORA_DECLARE_EMPTY_I
#undef VELMORA_DECLARE_EMPTY_B

// A registry accessor that opens keys for reading only (creating a missing key first when
// CanCreate and the key is not empty).
class TRegistryRO : public TRegistry {
public:
    TRegistryRO() : TRegistry(KEY_READ) {}
    bool OpenKey(std::string_view key, bool canCreate);
};
