/*
 * Tests TStringList and the streams: case-insensitive lookup unless turned off, sorted insertion
 * under three duplicate modes, name=value access, comma-text quoting and parsing, line splitting
 * with CR LF output, file round trips, and the exceptions for short reads and missing files. Each
 * test builds its own lists or temp folder, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "platform/Classes.h"

// Lookup ignores case by default, non-ASCII bytes included: the string added third is found from a
// spelling that differs only in case, and nothing matched that spelling before it was added.
TEST(StringList, IndexOfIgnoresCaseUnlessAsked) {
    TStringList l{"Alpha", "beta"};
    EXPECT_EQ(l.IndexOf("ALPHA"), 0);
    EXPECT_EQ(l.IndexOf("\xC9t\xE9"), -1);
    l.Add("\xE9t\xE9");
    EXPECT_EQ(l.IndexOf("\xC9T\xC9"), 2);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOf("ALPHA"), -1);
}

// The sorted order ignores case; the default duplicate mode returns the existing index for "APPLE"
// without adding it, dupError throws, dupAccept adds a second copy, and Insert at a chosen
// position throws on a sorted list.
TEST(StringList, SortedListsPlaceAndHandleDuplicates) {
    TStringList l;
    l.SetSorted(true);
    l.Add("pear");
    l.Add("Apple");
    l.Add("banana");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"Apple", "banana", "pear"}));
    EXPECT_EQ(l.Add("APPLE"), 0);  // dupIgnore: the existing index
    EXPECT_EQ(l.Count(), 3);
    l.SetDuplicates(dupError);
    EXPECT_THROW(l.Add("pear"), EStringListError);
    l.SetDuplicates(dupAccept);
    l.Add("pear");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
}

// Values matches the name regardless of case, and an entry without '=' has an empty name; SetValue
// replaces an existing value, appends "Port=21" when the name is missing, and removes the entry
// when given an empty value.
TEST(StringList, NamesAndValues) {
    TStringList l{"Host=example", "User=me", "bare"};
    EXPECT_EQ(l.Values("host"), "example");
    EXPECT_EQ(l.Names(1), "User");
    EXPECT_EQ(l.Names(2), "");
    l.SetValue("User", "you");
    EXPECT_EQ(l.Get(1), "User=you");
    l.SetValue("Port", "21");
    EXPECT_EQ(l.Get(3), "Port=21");
    l.SetValue("Host", "");
    EXPECT_EQ(l.IndexOfName("Host"), -1);
}

// Items with a space, comma or quote are quoted with inner quotes doubled; a trailing empty item
// leaves a final comma, while a lone empty item is written as "". On parsing, unquoted text splits
// on spaces as well as commas, and the outer blanks are dropped.
TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    TStringList l{"a", "b c", "d,e", "say \"hi\"", ""};
    EXPECT_EQ(l.CommaText(), "a,\"b c\",\"d,e\",\"say \"\"hi\"\"\",");
    TStringList back;
    back.SetCommaText(l.CommaText() + "\"\"");
    EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"a", "b c", "d,e", "say \"hi\"", ""}));
    TStringList one{""};
    EXPECT_EQ(one.CommaText(), "\"\"");
    TStringList words;
    words.SetCommaText("  x y,z  ");
    EXPECT_EQ(words.ToVector(), (std::vector<std::string>{"x", "y", "z"}));
}

// Lists ending in empty strings must come back unchanged, yet only blanks after the last comma add
// no item.
TEST(StringList, RegressionAnEmptyLastStringSurvivesCommaText) {
    for (const TStringList& l : {TStringList{"a", ""}, TStringList{"", ""}, TStringList{"x y", "", ""}}) {
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(back.ToVector(), l.ToVector()) << l.CommaText();
    }
    TStringList spaced;
    spaced.SetCommaText("a , ");
    EXPECT_EQ(spaced.ToVector(), (std::vector<std::string>{"a"}));  // blanks after the last separator
}

// CR LF, a bare LF and a bare CR each end a line, and "\r\n\r\n" leaves one empty line; Text
// writes CR LF after every line, the last one included.
TEST(StringList, TextSplitsEveryLineEndAndWritesCrLf) {
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(l.ToVector(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
}

// The file holds exactly the CR LF-terminated lines, with non-ASCII bytes unchanged, and it loads
// back equal; loading a missing file throws EFOpenError.
TEST(StringList, FileRoundTrip) {
    TTempDir dir;
    TStringList l{"one", "caf\xE9", ""};
    l.SaveToFile(dir.File("l.txt"));
    EXPECT_EQ(dir.Read("l.txt"), "one\r\ncaf\xE9\r\n\r\n");
    TStringList back;
    back.LoadFromFile(dir.File("l.txt"));
    EXPECT_EQ(back, l);
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), EFOpenError);
}

// The first read takes 2 of the 3 bytes, so the second 2-byte read finds only 1 left and throws.
TEST(Streams, ReadBufferRaisesOnShortRead) {
    TMemoryStream m(std::string("abc"));
    char buf[4];
    m.ReadBuffer(buf, 2);
    try {
        m.ReadBuffer(buf, 2);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "Stream read error");
    }
    TTempDir dir;
    {
        TFileStream f(dir.File("s.bin"), fmCreate);
        f.WriteString("hello");
    }
    TFileStream f(dir.File("s.bin"), fmOpenRead);
    EXPECT_EQ(f.Size(), 5);
    EXPECT_EQ(f.ReadString(10), "hello");
    EXPECT_THROW(TFileStream(dir.File("none"), fmOpenRead), EFOpenError);
}
