#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestUtil.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"

TEST(Registry, ValuesSurviveAReloadAndCompareWithoutCase) {
    TFreshConfig cfg;
    {
        TRegIniFile ini("Software\\Test");
        ini.WriteString("Settings", "Name", "caf\xE9 = \"x\"\tend ");
        ini.WriteInteger("Settings", "Count", -12);
        ini.WriteBool("Other", "Flag", true);
    }
    TRegistryStore::Reset();  // read the file again
    TRegIniFile ini("software\\TEST");
    EXPECT_EQ(ini.ReadString("SETTINGS", "name", ""), "caf\xE9 = \"x\"\tend ");
    EXPECT_EQ(ini.ReadInteger("settings", "COUNT", 0), -12);
    EXPECT_TRUE(ini.ReadBool("other", "flag", false));
    EXPECT_EQ(ini.ReadString("Settings", "Missing", "def"), "def");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.ToVector(), (std::vector<std::string>{"Settings", "Other"}));
    struct stat st;
    ASSERT_EQ(::stat(cfg.StoreFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Registry, EveryByteOfNamesAndValuesSurvives) {
    TFreshConfig cfg;
    std::string all;
    for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
    {
        TRegIniFile ini("Software\\Test");
        ini.WriteString("S", "odd=name:[x]", all);
        ini.WriteString("S", " ;lead", " ");
    }
    TRegistryStore::Reset();
    TRegIniFile ini("Software\\Test");
    EXPECT_EQ(ini.ReadString("S", "odd=name:[x]", ""), all);
    EXPECT_EQ(ini.ReadString("S", " ;lead", "x"), " ");
}

TEST(Registry, TextThatIsNoNumberReadsAsTheDefault) {
    TFreshConfig cfg;
    TRegIniFile ini("Software\\Test");
    ini.WriteString("S", "N", "twelve");
    EXPECT_EQ(ini.ReadInteger("S", "N", 8), 8);
    EXPECT_TRUE(ini.ReadBool("S", "N", true));
}

TEST(Registry, ADamagedFileIsKeptAsideAndDefaultsApply) {
    TFreshConfig cfg;
    ::mkdir(cfg.ConfigDir().c_str(), 0700);
    cfg.FDir.Write("velmora/registry", "[HKEY_CURRENT_USER\\Software\\Test\\S]\nN=1\ngarbage line\n");
    TRegIniFile ini("Software\\Test");
    EXPECT_EQ(ini.ReadString("S", "N", "def"), "def");
    auto& store = TRegistryStore::Instance();
    EXPECT_EQ(store.LoadStatus(), TConfigStatus::Damaged);
    EXPECT_NE(store.LoadMessage().find("line 3"), std::string::npos);
    EXPECT_EQ(cfg.FDir.Read("velmora/registry.damaged"),
              "[HKEY_CURRENT_USER\\Software\\Test\\S]\nN=1\ngarbage line\n");
    ini.WriteString("S", "N", "2");  // a new file; the damaged one stays
    EXPECT_TRUE(FileExists(cfg.StoreFile()));
    EXPECT_TRUE(FileExists(cfg.StoreFile() + ".damaged"));
}

TEST(Registry, AnInterruptedWriteLeavesTheOldFileWhole) {
    TFreshConfig cfg;
    TRegIniFile ini("Software\\Test");
    ini.WriteString("S", "A", "1");
    std::string before = ReadFileBytes(cfg.StoreFile());
    // a crash between writes leaves at most a stray temporary file beside the store
    cfg.FDir.Write("velmora/.registry.tmp123", "[half");
    TRegistryStore::Reset();
    TRegIniFile again("Software\\Test");
    EXPECT_EQ(again.ReadString("S", "A", ""), "1");
    EXPECT_EQ(ReadFileBytes(cfg.StoreFile()), before);
    // a write that cannot replace the file raises and keeps the old one
    ::chmod(cfg.ConfigDir().c_str(), 0500);
    if (::access(cfg.ConfigDir().c_str(), W_OK) != 0) {  // root ignores the mode
        EXPECT_THROW(again.WriteString("S", "A", "2"), ERegistryException);
        EXPECT_EQ(ReadFileBytes(cfg.StoreFile()), before);
    }
    ::chmod(cfg.ConfigDir().c_str(), 0700);
}

TEST(Registry, KeysOpenRelativeOrFromTheRoot) {
    TFreshConfig cfg;
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software\\Nope", false));
    EXPECT_EQ(reg.CurrentPath(), "");
    ASSERT_TRUE(reg.OpenKey("Software\\Vendor", true));
    ASSERT_TRUE(reg.OpenKey("Sub", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Vendor\\Sub");
    reg.WriteInteger("Count", 3);
    reg.WriteString("Text", "x");
    EXPECT_EQ(reg.ReadInteger("Count"), 3);
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Absent"), "");
    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    TStringList keys;
    reg.GetKeyNames(keys);
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"Vendor"}));
    TRegistry ro(KEY_READ);
    ASSERT_TRUE(ro.OpenKey("Software\\Vendor\\Sub", false));
    EXPECT_THROW(ro.WriteString("Text", "y"), ERegistryException);
    EXPECT_TRUE(reg.DeleteKey("Vendor"));
    EXPECT_FALSE(reg.KeyExists("Vendor\\Sub"));
}

TEST(IniFile, PlainFileWithCrLfKeepsOtherLines) {
    TTempDir dir;
    dir.Write("p.prj", "[Files]\r\nFile=a.htm\r\nFile=b.htm\r\n; note\r\n[Options]\r\nHost=h\r\n");
    TIniFile ini(dir.File("p.prj"));
    EXPECT_EQ(ini.ReadString("options", "HOST", ""), "h");
    EXPECT_EQ(ini.ReadString("Files", "File", ""), "a.htm");
    ini.WriteString("Options", "User", "me");
    EXPECT_EQ(dir.Read("p.prj"), "[Files]\r\nFile=a.htm\r\nFile=b.htm\r\n; note\r\n\r\n[Options]\r\nHost=h\r\nUser=me\r\n");
    TIniFile missing(dir.File("none.ini"));
    EXPECT_EQ(missing.LoadStatus(), TConfigStatus::Missing);
    EXPECT_EQ(missing.ReadInteger("a", "b", 7), 7);
}
