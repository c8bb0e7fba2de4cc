// The recent-files list: order, capacity, menu captions, clicks and storage.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "TestUtil.h"
#include "engine/Setup.h"
#include "platform/Win1252.h"
#include "widgets/MRUList.h"

namespace {
// Copies the list's strings in order so whole sequences can be compared and printed on failure.
std::vector<std::string> Names(const TMRUManager& m) { return m.Strings().ToVector(); }

// Reduces the menu to its captions, with "-" for each separator, so separator positions appear in
// the same vector as the entries.
std::vector<std::string> ItemTexts(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : FromQString(a->text()));
    return out;
}
}  // namespace

TEST(RecentList, NewestFirstAndTheOldestDropsWhenFull) {
    TMRUManager m;
    // Ten adds fill the list, which holds ten by default. The eleventh add pushes f0, the oldest,
    // off the end while "new" takes index 0.
    for (int i = 0; i < 10; ++i) m.Add("f" + std::to_string(i), 0);
    EXPECT_EQ(m.Strings().Count(), 10);
    EXPECT_EQ(m.Strings()[0], "f9");
    m.Add("new", 0);
    EXPECT_EQ(m.Strings().Count(), 10);
    EXPECT_EQ(m.Strings()[0], "new");
    EXPECT_EQ(m.Strings().IndexOf("f0"), -1);
}

TEST(RecentList, ReAddingPromotesWithItsUserValue) {
    TMRUManager m;
    // Re-adding "a" moves it to the front instead of duplicating it, giving a, c, b, and its
    // stored value 5 is replaced by the 0 passed now.
    m.Add("a", 5);
    m.Add("b", 0);
    m.Add("c", 0);
    m.Add("a", 0);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(m.Strings().UserData(0), 0);  // AddObject stores the new value
    m.Add("b", 9);
    EXPECT_EQ(m.Strings().UserData(0), 9);
}

TEST(RecentList, NamesDifferingOnlyInCaseAreTwoEntries) {
    TMRUManager m;
    // Names are compared case-sensitively, so both spellings stay, newest first.
    m.Add("/home/u/Index.htm", 0);
    m.Add("/home/u/index.htm", 0);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"/home/u/index.htm", "/home/u/Index.htm"}));
}

TEST(RecentList, AppendModePutsTheNewestLastAndDropsTheFront) {
    TMRUManager m;
    // In append mode the newest goes last and overflow leaves from the front. With capacity 3,
    // adding a, b, c, d leaves b, c, d; re-adding b moves it to the end, giving c, d, b.
    m.SetMode(rmAppend);
    m.SetCapacity(3);
    for (auto s : {"a", "b", "c", "d"}) m.Add(s, 0);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"b", "c", "d"}));
    m.Add("b", 0);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"c", "d", "b"}));
}

TEST(RecentList, LoweringCapacityKeepsTheNewestAndZeroGivesOne) {
    TMRUManager m;
    for (int i = 0; i < 10; ++i) m.Add("f" + std::to_string(i), 0);
    // Shrinking trims from the old end, keeping f9, f8 and f7. A capacity of 0 is raised to 1, so
    // only f9 remains.
    m.SetCapacity(3);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"f9", "f8", "f7"}));
    m.SetCapacity(0);
    EXPECT_EQ(m.Capacity(), 1);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"f9"}));
}

TEST(RecentList, AddStringsKeepsTheSourceOrder) {
    TRecentStrings list;
    // With a maximum of 3, AddStrings keeps a, b, c in source order and leaves d out.
    list.SetMaxSize(3);
    TStringList src{"a", "b", "c", "d"};
    list.AddStrings(src);
    EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(RecentMenu, CaptionsCountOneToNineThenLetters) {
    QMenu menu;
    TMRUManager m;
    m.SetRecentMenu(&menu);
    // Adding file10 down to file1 leaves file1 newest and first. Each caption is "&", an
    // accelerator, a tab and the text before "|"; the text after "|" becomes the status tip. Rows
    // one to nine get digits, the tenth gets A.
    for (int i = 10; i >= 1; --i) m.Add("file" + std::to_string(i) + "|long hint", 0);
    auto texts = ItemTexts(menu);
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[0], "&1\tfile1");
    EXPECT_EQ(texts[8], "&9\tfile9");
    EXPECT_EQ(texts[9], "&A\tfile10");
    EXPECT_EQ(FromQString(menu.actions()[0]->statusTip()), "long hint");
    // The captions are rebuilt as soon as these setters run. A space replaces the tab, the first
    // row's accelerator is character 155, and the second row gets two spaces and no accelerator.
    m.SetAccelDelimiter(adSpace);
    m.SetStartAccel(100);
    texts = ItemTexts(menu);
    EXPECT_EQ(texts[0], std::string("&") + static_cast<char>(155) + " file1");
    EXPECT_EQ(texts[1], "  file2");
}

TEST(RecentMenu, SeparatorsAndForeignItemsStay) {
    QMenu menu;
    menu.addAction("Clear list");
    TMRUManager m;
    // With a separator every two entries, the recent entries are split from the foreign "Clear
    // list" item and again after a, b. Clear removes the entries and their separators but keeps
    // the foreign item.
    m.SetSeparateSize(2);
    m.SetShowAccelChar(false);
    m.SetRecentMenu(&menu);
    for (auto s : {"c", "b", "a"}) m.Add(s, 0);
    EXPECT_EQ(ItemTexts(menu), (std::vector<std::string>{"Clear list", "-", "a", "b", "-", "c"}));
    m.Clear();
    EXPECT_EQ(ItemTexts(menu), (std::vector<std::string>{"Clear list"}));
    EXPECT_TRUE(menu.isEnabled());
}

TEST(RecentMenu, ClickReportsTheEntryAndAThrowingHandlerStillRemovesIt) {
    QMenu menu;
    TMRUManager m;
    m.SetRecentMenu(&menu);
    // Remove-on-select drops the clicked entry, the newest "a" carrying 7, even though OnClick
    // throws; the exception still reaches the ItemClick caller. The menu is then renumbered so b
    // becomes &1.
    m.SetRemoveOnSelect(true);
    m.Add("b", 0);
    m.Add("a", 7);
    std::string got, caption;
    intptr_t user = 0;
    m.OnClick = [&](TObject*, const std::string& name, const std::string& cap, intptr_t data) {
        got = name;
        caption = cap;
        user = data;
        throw Exception("cannot open");
    };
    QAction* first = menu.actions()[0];
    EXPECT_THROW(m.ItemClick(first), Exception);
    EXPECT_EQ(got, "a");
    EXPECT_EQ(caption, "&1\ta");
    EXPECT_EQ(user, 7);
    EXPECT_EQ(Names(m), std::vector<std::string>{"b"});
    EXPECT_EQ(ItemTexts(menu), std::vector<std::string>{"&1\tb"});
}

TEST(RecentStorage, SavedListLoadsInTheSameOrder) {
    TFreshConfig config;
    TRegIniFile reg(Setup::GetRegistryKeyPath());
    {
        TMRUManager m;
        m.Add("/w/c.htm", 0);
        m.Add("/w/b.htm", 3);
        m.Add("/w/a.htm", 0);
        m.SaveToIni(&reg, "MRU");
    }
    // Keys are numbered by list position, newest at Item_0. A User_ key is written only for a
    // non-zero value, so only b, at position 1, gets User_1 = 3.
    EXPECT_EQ(reg.ReadString("MRU", "Item_0", ""), "/w/a.htm");
    EXPECT_EQ(reg.ReadString("MRU", "User_1", ""), "3");
    EXPECT_FALSE(reg.ValueExists("MRU", "User_0"));
    TMRUManager loaded;
    int changes = 0;
    loaded.OnChange = [&](TObject*) { ++changes; };
    // Loading restores order and user values and raises OnChange once for the whole load, not once
    // per entry.
    loaded.LoadFromIni(&reg, "MRU");
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"/w/a.htm", "/w/b.htm", "/w/c.htm"}));
    EXPECT_EQ(loaded.Strings().UserData(1), 3);
    EXPECT_EQ(changes, 1);
}

TEST(RecentStorage, EmptyListErasesTheSectionAndLoadsAsADisabledMenu) {
    TFreshConfig config;
    TRegIniFile reg(Setup::GetRegistryKeyPath());
    // A stale Item_5 shows that saving an empty list erases the whole section, not only the keys
    // it would write.
    reg.WriteString("MRU", "Item_5", "/old.htm");
    TMRUManager m;
    m.SaveToIni(&reg, "MRU");
    TStringList values;
    reg.ReadSection("MRU", values);
    EXPECT_EQ(values.Count(), 0);
    QMenu menu;
    TMRUManager loaded;
    loaded.SetRecentMenu(&menu);
    // An empty load leaves an attached menu disabled. A default TIniObject also loads as an empty
    // list without throwing.
    loaded.LoadFromIni(&reg, "MRU");
    EXPECT_EQ(loaded.Strings().Count(), 0);
    EXPECT_FALSE(menu.isEnabled());
    TMRUManager other;
    other.LoadFromIni(TIniObject(), "MRU");
    EXPECT_EQ(other.Strings().Count(), 0);
}
