/*
 * Tests TSetupManager against a settings store under one key path. TRegIniFile is opened on the
 * same path to write behind the manager or to read what it wrote. The fixture gives each test a
 * fresh configuration and a reset secret store. The tests cover defaults written on first load,
 * setters that write straight through, case-blind value names, and the few settings that re-read
 * the store on each call. They also cover filter strings rebuilt on request, the FTP password kept
 * out of the settings file, read-only keys, program paths and the colour picker.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "platform/Dialogs.h"
#include "platform/SecretStore.h"

namespace {
const std::string kKey = "Software\\Korvanel\\Velmora Pro\\3.0";

struct SetupMgrTest : ::testing::Test {
    // Before each test, points the session bus at a path that does not exist and resets
    // TSecretStore, so every test starts with the secret store in the same state.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        TSecretStore::Reset();
    }
    // As a member it is built before SetUp runs and lasts for the whole test.
    TFreshConfig cfg;
};
}  // namespace

TEST_F(SetupMgrTest, AFreshAccountGivesTheDefaultsAndWritesThem) {
    TSetupManager s(kKey);
    EXPECT_FALSE(s.MDIChildMaximize());
    EXPECT_TRUE(s.ShowTipsAtStartup());
    EXPECT_TRUE(s.NoAutoSelect());
    EXPECT_TRUE(s.BoldTags());
    EXPECT_EQ(s.SpellOptions(), 1127);
    EXPECT_EQ(s.TabSpace(), 8);
    EXPECT_EQ(s.Dictionary(), "american.vtd");
    EXPECT_EQ(s.DefFileExt(), "htm");
    EXPECT_EQ(s.ElementColor(), 0xFF0000);
    EXPECT_EQ(s.EntityColor(), 255);
    EXPECT_EQ(s.QuoteColor(), 32768);
    EXPECT_TRUE(s.CenterDialogs());
    EXPECT_EQ(s.DocManagerFileListMask(), "*.htm;*.html");
    EXPECT_EQ(s.FilterString(), "||||||||||||");
    EXPECT_EQ(s.WindowTop(), 1);
    EXPECT_EQ(s.FontName(), "");
    // the settings file appears with the defaults in it
    std::string file = ReadFileBytes(cfg.StoreFile());
    // Loading a fresh account writes each default back, so the values appear in the file text.
    EXPECT_NE(file.find("SpellOptions=1127"), std::string::npos);
    EXPECT_NE(file.find("ChildMaximize=0"), std::string::npos);
}

TEST_F(SetupMgrTest, SettersWriteThroughToTheirValueNames) {
    TSetupManager s(kKey);
    TRegIniFile ini(kKey);
    s.SetSmartDEL(true);
    // Value names need not match accessor names: SetSmartDEL writes SmartDel, and ChildMaximize
    // below has no MDI prefix.
    EXPECT_EQ(ini.ReadString("Settings", "SmartDel", ""), "1");
    s.SetMDIChildMaximize(true);
    EXPECT_EQ(ini.ReadString("Settings", "ChildMaximize", ""), "1");
    s.SetWindowTop(77);
    EXPECT_EQ(ini.ReadString("Position", "Top", ""), "77");
    s.SetPMShowAtStartUp(true);
    EXPECT_EQ(ini.ReadString("Settings", "PMShowAtStartup", ""), "1");
    s.SetEntityColor(0x123456);
    EXPECT_EQ(ini.ReadInteger("Syntax Highlighting", "EntityColor", 0), 0x123456);
    // This value is checked through a second manager, so it must be stored under the name the
    // loader reads.
    s.SetPMShowIcons(true);
    TSetupManager again(kKey);  // loaded like its neighbours
    EXPECT_TRUE(again.PMShowIcons());
    EXPECT_TRUE(again.SmartDEL());
    EXPECT_EQ(again.WindowTop(), 77);
}

TEST_F(SetupMgrTest, ValueNamesReadBackWhateverTheirCase) {
    {
        TRegIniFile ini(kKey);
        ini.WriteString("settings", "pmftpserver", "ftp.example.org");
        ini.WriteString("SETTINGS", "PMFTPUSER", "me");
        ini.WriteString("Settings", "tabspace", "x4");  // not a number: the default
    }
    TSetupManager s(kKey);
    // The lower-case and upper-case section and value names written above are found under the
    // mixed-case names the manager asks for.
    EXPECT_EQ(s.PMFtpServer(), "ftp.example.org");
    EXPECT_EQ(s.PMFtpUser(), "me");
    // A value that does not parse as a number falls back to the default 8, not 0.
    EXPECT_EQ(s.TabSpace(), 8);
}

TEST_F(SetupMgrTest, LiveSettingsSeeChangesMadeBehindTheStore) {
    TSetupManager s(kKey);
    EXPECT_TRUE(s.CenterDialogs());
    TRegIniFile other(kKey);
    other.WriteBool("Settings", "CenterDialogs", false);
    other.WriteString("Settings", "DocManagerFileListMask", "*.css");
    // These two settings are read from the store on each call, so the other writer's values show
    // at once.
    EXPECT_FALSE(s.CenterDialogs());
    EXPECT_EQ(s.DocManagerFileListMask(), "*.css");
    other.WriteBool("Settings", "WordWrap", true);
    EXPECT_FALSE(s.WordWrap());  // an ordinary setting keeps what was loaded
}

TEST_F(SetupMgrTest, FiltersAreWrittenAndTheStringRebuiltOnlyWhenAsked) {
    TSetupManager s(kKey);
    s.SetFileFilter(2, "Web", "*.htm");
    EXPECT_EQ(s.GetFilterName(2), "Web");
    EXPECT_EQ(s.GetFilterMask(2), "*.htm");
    // SetFileFilter stores the slot but leaves the string as it was loaded.
    EXPECT_EQ(s.FilterString(), "||||||||||||");
    // The argument is not kept; the setter rebuilds the string from the filter slots.
    s.SetFilterString("ignored");
    // Each slot contributes name|mask|, so twelve bars are six empty slots, and slot 2 fills the
    // third and fourth fields.
    EXPECT_EQ(s.FilterString(), "||Web|*.htm|||||||||");
}

TEST_F(SetupMgrTest, TheFtpPasswordNeverReachesTheSettingsFile) {
    {
        TRegIniFile ini(kKey);
        ini.WriteString("Settings", "PMFtpPass", "old-clear");  // as an earlier version left it
    }
    TSetupManager s(kKey);
    // A password left in the settings file is still returned on the first read.
    EXPECT_EQ(s.PMFtpPass(), "old-clear");
    s.SetPMFtpPass("n3w");
    EXPECT_EQ(s.PMFtpPass(), "n3w");
    std::string file = ReadFileBytes(cfg.StoreFile());
    // After SetPMFtpPass, neither the old value, the new value nor the value name appears in the
    // file, yet the new password reads back, so it is kept outside the file.
    EXPECT_EQ(file.find("old-clear"), std::string::npos);
    EXPECT_EQ(file.find("n3w"), std::string::npos);
    EXPECT_EQ(file.find("PMFtpPass"), std::string::npos);
}

TEST_F(SetupMgrTest, ReadOnlyRegistryKeys) {
    TRegistryRO ro;
    // Opening a missing key without create fails and leaves no current path.
    EXPECT_FALSE(ro.OpenKey("Software\\Nowhere", false));
    EXPECT_EQ(ro.CurrentPath(), "");
    // With create the key is made and becomes current, yet writing through the read-only handle
    // still throws.
    ASSERT_TRUE(ro.OpenKey("Software\\Made", true));
    EXPECT_EQ(ro.CurrentPath(), "Software\\Made");
    EXPECT_THROW(ro.WriteString("x", "y"), ERegistryException);
}

TEST_F(SetupMgrTest, ProgramPaths) {
    Setup::WorkingDir = "/tmp";
    // GetWorkingDir appends the missing slash and stores the result back into WorkingDir, so later
    // calls return the same text.
    EXPECT_EQ(Setup::GetWorkingDir(), "/tmp/");
    EXPECT_EQ(Setup::WorkingDir, "/tmp/");
    EXPECT_EQ(Setup::GetWorkingDir(), "/tmp/");
    EXPECT_EQ(Setup::GetRegistryKeyPath(), kKey);
    std::string prog = Setup::GetProgramDir();
    EXPECT_EQ(prog.back(), '/');
    EXPECT_TRUE(DirectoryExists(prog));
    TRegIniFile ini(kKey);
    ini.WriteString("Settings", "Config Dir", "/no/such/folder");
    // A configured folder that does not exist is passed over in favour of the program folder.
    EXPECT_EQ(Setup::GetConfigDir(), prog);
    TTempDir dir;
    // The path is stored without its trailing slash, and GetConfigDir gives it back with the
    // slash, matching dir.Path().
    ini.WriteString("Settings", "Config Dir", ExcludeTrailingPathDelimiter(dir.Path()));
    EXPECT_EQ(Setup::GetConfigDir(), dir.Path());
    EXPECT_EQ(Setup::GetTidyLibraryPath(), "TIDY32");
}

TEST_F(SetupMgrTest, PickColorKeepsCustomColoursOnlyWhenAccepted) {
    TRegIniFile ini(kKey);
    ini.WriteString("CustomColors", "ColorA", "123456");
    TColor c = 5;
    std::string text = "x";
    {
        TDialogScript script;  // cancelled
        // A script with no answer cancels the dialog: PickColor returns false, clears the text and
        // leaves the colour as it was.
        EXPECT_FALSE(Setup::PickColor(c, text));
    }
    EXPECT_EQ(text, "");
    EXPECT_EQ(c, 5);
    TStringList names;
    ini.ReadSection("CustomColors", names);
    // Cancelling leaves the single custom colour entry written before.
    EXPECT_EQ(names.Count(), 1);
    {
        TDialogScript script;
        TDialogAnswer a = TDialogAnswer::Accepted("");
        a.Color = RGB(0x12, 0xAB, 0xEF);
        script.Answer(a);
        EXPECT_TRUE(Setup::PickColor(c, text));
    }
    // The text is lower-case hex in red, green, blue order, as passed to RGB.
    EXPECT_EQ(text, "#12abef");
    ini.ReadSection("CustomColors", names);
    EXPECT_EQ(names.Count(), 16);  // every slot rewritten
    // The rewritten slots keep the values read before the dialog, so ColorA still holds 123456.
    EXPECT_EQ(ini.ReadString("CustomColors", "ColorA", ""), "123456");
}
