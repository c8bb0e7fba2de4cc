// The spell-check bridge on the system's Hunspell en_US dictionary and on a small dictionary
// of the test's own: where the dictionaries are found, Windows-1252 words against a UTF-8
// dictionary, the correction dialog's answers (through the dialog script), the personal word
// list, and the settings given back unchanged.

#include <gtest/gtest.h>

#include "TestUtil.h"
#include "engine/vspell.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

namespace {

struct VSpellTest : ::testing::Test {
    TFreshConfig cfg;
    TTempDir dir;
    TDialogScript script;

    // A UTF-8 dictionary of a few words, "cafe" spelt with its accent.
    std::string SmallDictionary() {
        dir.Write("small.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
        dir.Write("small.dic", "3\ncafé\nhello\nworld\n");
        return dir.File("small.dic");
    }
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const TDialogRecord& r : script.Shown)
            if (r.Kind == "Spell") out.push_back(r.Text);
        return out;
    }
};

}  // namespace

TEST_F(VSpellTest, DictionarySettingsFindTheirFiles) {
    std::string aff, dic;
    ASSERT_TRUE(FindDictionaryFiles("en_US", aff, dic)) << "the en_US Hunspell dictionary is not installed";
    const std::string systemDic = dic;
    EXPECT_EQ(aff.substr(aff.size() - 9), "en_US.aff");
    // The old default and names that lead nowhere stand for the system dictionary.
    for (const char* setting : {"american.vtd", "", "no_SUCH", "/nowhere/x.dic"}) {
        ASSERT_TRUE(FindDictionaryFiles(setting, aff, dic)) << setting;
        EXPECT_EQ(dic, systemDic) << setting;
    }
    // A .dic or .aff file names its own pair.
    const std::string own = SmallDictionary();
    for (const std::string& setting : {own, dir.File("small.aff")}) {
        ASSERT_TRUE(FindDictionaryFiles(setting, aff, dic));
        EXPECT_EQ(dic, own);
        EXPECT_EQ(aff, dir.File("small.aff"));
    }
    // The personal list lives in the configuration folder unless the setting names a folder.
    EXPECT_EQ(CustomDictionaryFile("custom.vtc"), cfg.ConfigDir() + "custom.vtc");
    EXPECT_EQ(CustomDictionaryFile(dir.File("mine.txt")), dir.File("mine.txt"));
    EXPECT_EQ(CustomDictionaryFile(""), "");
}

TEST_F(VSpellTest, KnownWordsPassAndWindows1252WordsMeetAUtf8Dictionary) {
    TVSpellCtrl spell;
    spell.SetStandardDictionary("american.vtd");
    ASSERT_TRUE(spell.DictionaryOpen()) << spell.LastError();
    for (const char* w : {"hello", "Hello", "don't", "'quoted'", "receive"}) EXPECT_TRUE(spell.IsKnown(w)) << w;
    for (const char* w : {"recieve", "wrongg", "'wrongg'"}) EXPECT_FALSE(spell.IsKnown(w)) << w;
    const std::vector<std::string> s = spell.Suggest("recieve");
    EXPECT_NE(std::find(s.begin(), s.end(), "receive"), s.end());

    TVSpellCtrl small;
    small.SetStandardDictionary(SmallDictionary());
    ASSERT_TRUE(small.DictionaryOpen());
    EXPECT_TRUE(small.IsKnown("caf\xE9"));  // é in Windows-1252
    EXPECT_FALSE(small.IsKnown("cafe"));
    const std::vector<std::string> fromDict = small.Suggest("cafe");
    EXPECT_NE(std::find(fromDict.begin(), fromDict.end(), "caf\xE9"), fromDict.end());
}

TEST_F(VSpellTest, EachAnswerOfTheDialogDoesItsPart) {
    TVSpellCtrl spell;
    spell.SetStandardDictionary("american.vtd");
    spell.SetCustomDictionary("custom.vtc");
    spell.SetClearCounts(0);
    spell.SetSpellOptions(1127);
    ASSERT_TRUE(spell.DictionaryOpen());

    // A known word is not asked about.
    spell.SetCheckText("world");
    EXPECT_EQ(spell.ResultCode(), 0);
    EXPECT_EQ(spell.Text(), "world");
    EXPECT_TRUE(Asked().empty());

    script.Answer({saReplace, true, "receive", 0});
    spell.SetContext("we recieve mail", 3);
    spell.SetCheckText("recieve");
    EXPECT_EQ(spell.Text(), "receive");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Caption, "we recieve mail");
    // Replace asks again next time; Replace All does not.
    script.Answer({saReplaceAll, true, "their", 0});
    spell.SetCheckText("thier");
    spell.SetCheckText("thier");
    EXPECT_EQ(spell.Text(), "their");
    // Ignore passes this time only, Ignore All for the rest of the run.
    script.AnswerButton(saIgnore);
    script.AnswerButton(saIgnoreAll);
    spell.SetCheckText("zorp");
    EXPECT_EQ(spell.Text(), "zorp");
    spell.SetCheckText("zorp");
    spell.SetCheckText("zorp");
    // Add keeps the word in the personal list, for this run and the next.
    script.AnswerButton(saAdd);
    spell.SetCheckText("Velmora");
    spell.SetCheckText("Velmora");
    EXPECT_EQ(Asked(), (std::vector<std::string>{"recieve", "thier", "zorp", "zorp", "Velmora"}));
    EXPECT_EQ(ReadFileBytes(cfg.ConfigDir() + "custom.vtc"), "Velmora\n");
    EXPECT_EQ(spell.WordsChecked(), 9);

    // Cancel (also what an unanswered dialog gives) ends the check.
    spell.SetCheckText("qwzx");
    EXPECT_EQ(spell.ResultCode(), 1);
    EXPECT_EQ(spell.Text(), "qwzx");

    // The settings come back as they were given.
    EXPECT_EQ(spell.StandardDictionary(), "american.vtd");
    EXPECT_EQ(spell.CustomDictionary(), "custom.vtc");
    EXPECT_EQ(spell.SpellOptions(), 1127);

    TVSpellCtrl next;
    next.SetCustomDictionary("custom.vtc");
    next.SetStandardDictionary("american.vtd");
    EXPECT_TRUE(next.IsKnown("Velmora"));
    next.SetClearCounts(0);
    EXPECT_EQ(next.WordsChecked(), 0);
}

TEST_F(VSpellTest, WithoutADictionaryNothingIsAsked) {
    TVSpellCtrl spell;
    EXPECT_FALSE(spell.DictionaryOpen());
    spell.SetCheckText("wrongg");
    EXPECT_EQ(spell.ResultCode(), 0);
    EXPECT_TRUE(Asked().empty());
}

TEST_F(VSpellTest, WithoutAPersonalListAddedWordsLastTheRun) {
    TVSpellCtrl spell;
    spell.SetStandardDictionary("en_US");
    spell.SetCustomDictionary("");
    script.AnswerButton(saAdd);
    spell.SetCheckText("Velmora");
    spell.SetCheckText("Velmora");
    EXPECT_EQ(script.Shown.size(), 1u);  // asked once, and no error box
    EXPECT_EQ(spell.ResultCode(), 0);
}
