// Listing lines and the listing cache.

#include "net/FtpListing.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/SysUtils.h"

TEST(FtpListing, ListingLines) {
    // Lines that give a time instead of a year take the year from this fixed today: Mar is not
    // after today's Jun, so it keeps today's year, while Dec is, so it gets the year before.
    const QDate today(2026, 6, 15);
    const struct {
        const char* Name;
        const char* Line;
        bool Ok;
        char Type;
        const char* FileName;
        const char* Target;
        QDateTime Date;  // invalid: no date
        int64_t Size;
    } cases[] = {
        {"a folder with a blank in its name, time of this year", "drwxr-xr-x   2 owner group      512 Mar  3 14:07 public html",
         true, 'd', "public html", "", QDateTime(QDate(2026, 3, 3), QTime(14, 7)), 512},
        {"a time whose month lies after today's is of last year", "-rw-r--r-- 1 u g 10 Dec 24 09:30 x.html", true, '-',
         "x.html", "", QDateTime(QDate(2025, 12, 24), QTime(9, 30)), 10},
        {"a link gives its target", "lrwxrwxrwx 1 u g 7 Jan  5 1998 docs -> /var/www/docs", true, 'l', "docs",
         "/var/www/docs", QDateTime(QDate(1998, 1, 5), QTime(0, 0)), 7},
        {"a four-character time is read as a year, 1970", "-rw-r--r-- 1 u g 1 Feb 2 1:05 a", true, '-', "a", "",
         QDateTime(QDate(1970, 2, 2), QTime(0, 0)), 1},
        {"a month in capitals falls back to January", "-rw-r--r-- 1 u g 1 MAR 2 2001 a", true, '-', "a", "",
         QDateTime(QDate(2001, 1, 2), QTime(0, 0)), 1},
        {"an unknown month gives January", "-rw-r--r-- 1 u g 1 Foo 2 2001 a", true, '-', "a", "",
         QDateTime(QDate(2001, 1, 2), QTime(0, 0)), 1},
        {"Feb 31 keeps the line, date unknown", "-rw-r--r-- 1 u g 99 Feb 31 2001 odd.txt", true, '-', "odd.txt", "",
         QDateTime(), 99},
        {"a time with its colon wrongly placed fails", "-rw-r--r-- 1 u g 1 Feb 2 12:345 a", false, '-', "", "",
         QDateTime(), 1},
        {"fewer than nine fields fail", "-rw-r--r-- 1 u g 1 Feb 2 2001", false, '-', "", "", QDateTime(), 1},
        {"the total header fails", "total 12", false, 0, "", "", QDateTime(), 0},
        {"an empty line fails", "", false, 0, "", "", QDateTime(), 0},
        {"a name from a hostile server is kept as it is", "-rw-r--r-- 1 u g 5 Jan 1 2001 ../x", true, '-', "../x", "",
         QDateTime(QDate(2001, 1, 1), QTime(0, 0)), 5},
    };
    // Each case is a listing line with the parse it must give; the name is traced so a failing
    // case shows which one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TUNIXFileInfo info;
        // ok starts as the opposite of the expected result, so a parser that never sets it fails
        // the check.
        bool ok = !c.Ok;
        ParseUnixListLine(c.Line, info, ok, today);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(info.FType, c.Type);
        EXPECT_EQ(info.FileName, c.FileName);
        // For lines that fail only the type and name are checked.
        if (!c.Ok) continue;
        EXPECT_EQ(info.LinkTarget, c.Target);
        EXPECT_EQ(info.Date, c.Date);
        EXPECT_EQ(info.Size, c.Size);
    }
    TUNIXFileInfo info;
    bool ok = false;
    // A second line covers the fields the table leaves out: permissions without the type letter,
    // link count, owner and group, plus the date format and its empty text for an invalid date.
    ParseUnixListLine("drwxr-x--- 12 alice staff 4096 Nov 30 2024 site", info, ok, today);
    ASSERT_TRUE(ok);
    EXPECT_EQ(info.Perm, "rwxr-x---");
    EXPECT_EQ(info.Links, 12);
    EXPECT_EQ(info.User, "alice");
    EXPECT_EQ(info.Group, "staff");
    EXPECT_EQ(FormatListDate(info.Date), "Nov 30 2024");
    EXPECT_EQ(FormatListDate(QDateTime()), "");
}

TEST(FtpListing, CacheReplacesOnASecondAddAndComparesExactly) {
    std::string folder;
    {
        // The cache lives in this block so its destructor runs before the last check.
        TCacheManager cache;
        folder = cache.Folder();
        ASSERT_FALSE(folder.empty());
        // The private folder lies under the system temp path.
        EXPECT_NE(folder.rfind(QDir::tempPath().toStdString(), 0), std::string::npos);
        cache.Add("/Docs", TStringList{"old line"});
        cache.Add("/docs", TStringList{"other folder"});
        const std::string docs = cache.Find("/Docs");
        ASSERT_FALSE(docs.empty());
        // Keys are case-sensitive: /Docs and /docs get separate files, and /DOCS below finds
        // nothing.
        EXPECT_NE(docs, cache.Find("/docs"));  // two folders, two files
        cache.Add("/Docs", TStringList{"new line", "second"});
        // Adding /Docs a second time replaces its listing, so the count stays at two.
        EXPECT_EQ(cache.Count(), 2);
        TStringList back;
        back.LoadFromFile(cache.Find("/Docs"));
        EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"new line", "second"}));
        back.LoadFromFile(cache.Find("/docs"));
        EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"other folder"}));
        EXPECT_EQ(cache.Find("/DOCS"), "");
        cache.Remove("/docs");
        EXPECT_EQ(cache.Find("/docs"), "");
        EXPECT_TRUE(DirectoryExists(folder));
    }
    EXPECT_FALSE(DirectoryExists(folder));  // the private folder goes with the cache
}
