/*
 * Tests the configuration stores. TRegIniFile and TRegistry keep values in one store file, and
 * TRegistryStore::Reset makes the next access read that file again, which is how each test checks
 * what survived. Names match without case, any nonzero byte survives, a damaged file is moved
 * aside, and a failed write leaves the old file whole. The TIniFile tests cover plain files edited
 * in place, where every line the program did not touch is kept, and TFreshConfig gives each
 * registry test its own empty configuration folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestUtil.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"

TEST(Registry, ValuesSurviveAReloadAndCompareWithoutCase) {
    TFreshConfig cfg;
    {
        // The writers live in their own scope, so they are gone before the store is reloaded.
        TRegIniFile ini("Software\\Test");
        // The value mixes a high byte, an equals sign, quotes, a tab and a trailing blank, all of
        // which must come back unchanged.
        ini.WriteString("Settings", "Name", "caf\xE9 = \"x\"\tend ");
        ini.WriteInteger("Settings", "Count", -12);
        ini.WriteBool("Other", "Flag", true);
    }
    TRegistryStore::Reset();  // read the file again
    // Key, section and name are given in other cases to show that lookups ignore case.
    TRegIniFile ini("software\\TEST");
    EXPECT_EQ(ini.ReadString("SETTINGS", "name", ""), "caf\xE9 = \"x\"\tend ");
    EXPECT_EQ(ini.ReadInteger("settings", "COUNT", 0), -12);
    EXPECT_TRUE(ini.ReadBool("other", "flag", false));
    EXPECT_EQ(ini.ReadString("Settings", "Missing", "def"), "def");
    TStringList sections;
    ini.ReadSections(sections);
    // Sections come back in the order first written, with their written case.
    EXPECT_EQ(sections.ToVector(), (std::vector<std::string>{"Settings", "Other"}));
    struct stat st;
    ASSERT_EQ(::stat(cfg.StoreFile().c_str(), &st), 0);
    // The store file must be readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Registry, EveryByteOfNamesAndValuesSurvives) {
    TFreshConfig cfg;
    std::string all;
    // Bytes 1 to 255; zero is not part of this string.
    for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
    {
        TRegIniFile ini("Software\\Test");
        ini.WriteString("S", "odd=name:[x]", all);
        // A name starting with a blank and a semicolon, and a value of one blank, must be neither
        // taken as a comment nor trimmed.
        ini.WriteString("S", " ;lead", " ");
    }
    TRegistryStore::Reset();
    TRegIniFile ini("Software\\Test");
    EXPECT_EQ(ini.ReadString("S", "odd=name:[x]", ""), all);
    EXPECT_EQ(ini.ReadString("S", " ;lead", "x"), " ");
}

TEST(Registry, RegressionBinaryValuesSurviveAReload) {
    TFreshConfig cfg;
    // The literal is split so that ab is not read as part of the \x7F escape; the length 5 keeps
    // the leading zero byte.
    const std::string bytes("\x00\xFF\x7F" "ab", 5);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
        reg.WriteBinaryData("Blob", bytes);
        // A value written after the blob checks that the binary entry does not spoil what follows
        // it.
        reg.WriteString("After", "x");
    }
    TRegistryStore::Reset();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Test", false));
    EXPECT_EQ(reg.ReadBinaryData("Blob"), bytes);
    EXPECT_EQ(reg.ReadString("After"), "x");
}

TEST(Registry, TextThatIsNoNumberReadsAsTheDefault) {
    TFreshConfig cfg;
    TRegIniFile ini("Software\\Test");
    ini.WriteString("S", "N", "twelve");
    EXPECT_EQ(ini.ReadInteger("S", "N", 8), 8);
    // Text that is no number falls back to the default for both integer and bool reads.
    EXPECT_TRUE(ini.ReadBool("S", "N", true));
}

TEST(Registry, ADamagedFileIsKeptAsideAndDefaultsApply) {
    TFreshConfig cfg;
    ::mkdir(cfg.ConfigDir().c_str(), 0700);
    // The third line is neither a section nor a value, which marks the whole file as damaged.
    cfg.FDir.Write("velmora/registry", "[HKEY_CURRENT_USER\\Software\\Test\\S]\nN=1\ngarbage line\n");
    TRegIniFile ini("Software\\Test");
    // None of the damaged file's values are used, not even the well-formed N=1.
    EXPECT_EQ(ini.ReadString("S", "N", "def"), "def");
    auto& store = TRegistryStore::Instance();
    EXPECT_EQ(store.LoadStatus(), TConfigStatus::Damaged);
    EXPECT_NE(store.LoadMessage().find("line 3"), std::string::npos);
    EXPECT_EQ(cfg.FDir.Read("velmora/registry.damaged"),
              "[HKEY_CURRENT_USER\\Software\\Test\\S]\nN=1\ngarbage line\n");
    // The first write after a damaged load creates a new store file, and the .damaged copy stays.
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
    // Skipped when the folder is still writable, as it is for root.
    if (::access(cfg.ConfigDir().c_str(), W_OK) != 0) {  // root ignores the mode
        EXPECT_THROW(again.WriteString("S", "A", "2"), ERegistryException);
        EXPECT_EQ(ReadFileBytes(cfg.StoreFile()), before);
    }
    ::chmod(cfg.ConfigDir().c_str(), 0700);
}

TEST(Registry, KeysOpenRelativeOrFromTheRoot) {
    TFreshConfig cfg;
    TRegistry reg;
    // A failed open leaves no key current.
    EXPECT_FALSE(reg.OpenKey("Software\\Nope", false));
    EXPECT_EQ(reg.CurrentPath(), "");
    ASSERT_TRUE(reg.OpenKey("Software\\Vendor", true));
    // A path without a leading backslash opens below the current key.
    ASSERT_TRUE(reg.OpenKey("Sub", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Vendor\\Sub");
    reg.WriteInteger("Count", 3);
    reg.WriteString("Text", "x");
    EXPECT_EQ(reg.ReadInteger("Count"), 3);
    // Reading a string value as an integer throws instead of returning a default.
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Absent"), "");
    // A leading backslash opens the path from the root.
    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    TStringList keys;
    reg.GetKeyNames(keys);
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"Vendor"}));
    // A KEY_READ registry opens keys but throws on any write.
    TRegistry ro(KEY_READ);
    ASSERT_TRUE(ro.OpenKey("Software\\Vendor\\Sub", false));
    EXPECT_THROW(ro.WriteString("Text", "y"), ERegistryException);
    // DeleteKey is relative to the current key and removes its subkeys too.
    EXPECT_TRUE(reg.DeleteKey("Vendor"));
    EXPECT_FALSE(reg.KeyExists("Vendor\\Sub"));
}

TEST(IniFile, PlainFileWithCrLfKeepsOtherLines) {
    TTempDir dir;
    // A CRLF file with a repeated name and a comment line.
    dir.Write("p.prj", "[Files]\r\nFile=a.htm\r\nFile=b.htm\r\n; note\r\n[Options]\r\nHost=h\r\n");
    TIniFile ini(dir.File("p.prj"));
    EXPECT_EQ(ini.ReadString("options", "HOST", ""), "h");
    // With a repeated name, the first value is read.
    EXPECT_EQ(ini.ReadString("Files", "File", ""), "a.htm");
    ini.WriteString("Options", "User", "me");
    // The new value goes at the end of its section, and every other line, comments included, stays
    // as it was.
    EXPECT_EQ(dir.Read("p.prj"), "[Files]\r\nFile=a.htm\r\nFile=b.htm\r\n; note\r\n[Options]\r\nHost=h\r\nUser=me\r\n");
    TIniFile missing(dir.File("none.ini"));
    // A missing file reports Missing, and reads give their defaults.
    EXPECT_EQ(missing.LoadStatus(), TConfigStatus::Missing);
    EXPECT_EQ(missing.ReadInteger("a", "b", 7), 7);
}

// A hand-written file keeps every line the program did not change.
TEST(IniFile, HandWrittenLinesSurviveAWrite) {
    struct Case {
        const char* name;
        std::string before;
        const char *section, *ident, *value;
        std::string after;
    };
    // Each case gives the file before a write, the write itself, and the exact file after it.
    const Case cases[] = {
        {"comments before the first section", "; written by hand\r\n# and this\r\n\r\n[Main]\r\nA=1\r\n", "Main", "B", "2",
         "; written by hand\r\n# and this\r\n\r\n[Main]\r\nA=1\r\nB=2\r\n"},
        {"spacing and a trailing note on the header", "[Main]   ; the main one\r\nA = 1\r\n  B=x y  \r\n", "Main", "B", "z",
         "[Main]   ; the main one\r\nA = 1\r\nB=z\r\n"},
        {"writing the same value changes nothing", "[Main]\r\nA = 1\r\n", "main", "a", "1", "[Main]\r\nA = 1\r\n"},
        {"blank lines inside and between sections; a new value goes before the trailing blank",
         "[A]\r\nx=1\r\n\r\ny=2\r\n\r\n\r\n[B]\r\nz=3\r\n", "A", "w", "4",
         "[A]\r\nx=1\r\n\r\ny=2\r\nw=4\r\n\r\n\r\n[B]\r\nz=3\r\n"},
        {"a line that is not a value, and a new section", "top line\r\n[A]\r\nnot a value\r\nx=1\r\n", "New", "k", "v",
         "top line\r\n[A]\r\nnot a value\r\nx=1\r\n\r\n[New]\r\nk=v\r\n"},
        {"values before the first section", "; head\r\nloose=1\r\n[A]\r\nx=1\r\n", "A", "x", "2",
         "; head\r\nloose=1\r\n[A]\r\nx=2\r\n"},
        {"LF ends become CR LF", "; note\n[A]\nx=1\n", "A", "y", "2", "; note\r\n[A]\r\nx=1\r\ny=2\r\n"},
    };
    for (const Case& c : cases) {
        TTempDir dir;
        dir.Write("h.ini", c.before);
        TIniFile ini(dir.File("h.ini"));
        ini.WriteString(c.section, c.ident, c.value);
        EXPECT_EQ(dir.Read("h.ini"), c.after) << c.name;
        // A fresh reader must find the written value again.
        TIniFile again(dir.File("h.ini"));
        EXPECT_EQ(again.ReadString(c.section, c.ident, "-"), c.value) << c.name;
    }
    TTempDir dir;
    dir.Write("h.ini", "; head\r\nloose=1\r\n[A]\r\nx=1\r\n");
    TIniFile ini(dir.File("h.ini"));
    TStringList sections;
    ini.ReadSections(sections);
    // Values before the first section belong to an unnamed section; ReadSections does not list it,
    // but ReadString reaches it with an empty section name.
    EXPECT_EQ(sections.ToVector(), std::vector<std::string>{"A"});
    EXPECT_EQ(ini.ReadString("", "loose", ""), "1");
}
