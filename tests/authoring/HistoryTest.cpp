/*
 * Tests the history list kept in a file: loading replaces the list's contents, and each remembered
 * entry is saved at once, so the file itself shows what was kept.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "TestUtil.h"
#include "authoring/History.h"
#include "platform/Win1252.h"

TEST(History, MissingFileIsEmptyAndEntriesAreKeptOnce) {
    TTempDir dir;
    const std::string file = dir.File("URLS.HIS");
    TStringList list;
    list.Add("stale");
    // A missing file empties the list, dropping the stale entry.
    LoadHistory(file, list);
    EXPECT_EQ(list.Count(), 0);

    RememberHistoryEntry(file, list, "http://a.example/Page.htm");
    RememberHistoryEntry(file, list, "http://a.example/Page.htm");
    RememberHistoryEntry(file, list, "http://a.example/page.htm");  // another page: case counts
    // A repeat of the same text and an empty entry are ignored while a change of case counts as
    // new; entries are saved one per CRLF-ended line.
    RememberHistoryEntry(file, list, "");
    EXPECT_EQ(dir.Read("URLS.HIS"), "http://a.example/Page.htm\r\nhttp://a.example/page.htm\r\n");
    TStringList again;
    LoadHistory(file, again);
    EXPECT_EQ(again.Count(), 2);
    // The save replaced the file as a whole: nothing else is left in the folder.
    EXPECT_EQ(QDir(PathToQ(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(History, ASaveIntoAMissingFolderRaises) {
    TTempDir dir;
    TStringList list;
    EXPECT_ANY_THROW(RememberHistoryEntry(dir.File("missing/URLS.HIS"), list, "x"));
}
