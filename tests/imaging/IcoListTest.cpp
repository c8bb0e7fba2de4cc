// The icon list: the "Icons" stream with empty entries, change notification and list errors.
#include <gtest/gtest.h>

#include "imaging/IcoList.h"
#include "tests/support/IconFiles.h"

using namespace iconfiles;

namespace {
// Builds a TIcon by loading the square icon file made by the test support, so each entry holds
// real icon data of the given size and colour.
TIcon IconOf(int size, TColor c) {
    TIcon icon;
    TMemoryStream s(SquareIcon(size, c));
    icon.LoadFromStream(s);
    return icon;
}
}  // namespace

// The stream layout is pinned: a four-byte count of 3, then for each entry a four-byte size
// followed by that many bytes of icon file. The null entry is written as a zero size with no data,
// and it comes back as a null in the same place.
TEST(IcoList, StreamRoundTripKeepsAnEmptyEntry) {
    TIconList list;
    const TIcon red = IconOf(8, clRed), blue = IconOf(16, clBlue);
    list.Add(&red);
    list.Add(nullptr);
    list.Add(&blue);
    TMemoryStream s;
    list.SaveToStream(s);
    const std::string redFile = SquareIcon(8, clRed);
    ASSERT_GE(s.Size(), 16);
    std::string head;
    Put32(head, 3);
    Put32(head, unsigned(redFile.size()));
    EXPECT_EQ(s.Data().substr(0, 8), head);
    EXPECT_EQ(s.Data().substr(8, redFile.size()), redFile);
    EXPECT_EQ(s.Data().substr(8 + redFile.size(), 4), std::string(4, '\0'));

    TIconList back;
    int changes = 0;
    back.OnChange = [&](TObject*) { ++changes; };
    s.SetPosition(0);
    back.LoadFromStream(s);
    // The whole load fires OnChange once, not once for each entry.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back[0]->Width(), 8);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(back[2]->ToBitmap().Pixel(3, 3), clBlue);
}

// Each case is a malformed stream together with how many entries must survive. Entries read before
// the bad field stay in the list, and every failure surfaces as EReadError with the same message.
TEST(IcoList, ShortOrLyingStreamsRaiseAndKeepWhatWasRead) {
    const std::string icon = SquareIcon(8, clRed);
    const struct {
        const char* Name;
        std::string Data;
        int Kept;
    } cases[] = {
        {"no count", "\x01\0", 0},
        {"a huge count in a small stream", std::string("\xFF\xFF\xFF\x7F\0\0\0\0", 8), 0},
        {"a size beyond the stream", std::string("\x02\0\0\0\0\0\0\0\xFF\xFF\0\0", 12), 1},
        {"a negative size", std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8), 0},
    };
    for (const auto& c : cases) {
        TIconList list;
        TMemoryStream s(c.Data);
        try {
            list.LoadFromStream(s);
            ADD_FAILURE() << c.Name;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message, "Stream read error") << c.Name;
        }
        EXPECT_EQ(list.Count(), c.Kept) << c.Name;
    }
}

// Put at an index equal to Count appends; Put, Add, Exchange and Move each notify once, giving
// four changes.
TEST(IcoList, EditingNotifiesAndChecksIndices) {
    TIconList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    const TIcon a = IconOf(8, clRed), b = IconOf(8, clLime);
    list.Put(0, &a);   // at the count: appends
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(changes, 1);
    list.Add(&b);
    list.Exchange(0, 1);
    EXPECT_EQ(list[0]->ToBitmap().Pixel(0, 0), clLime);
    list.Move(1, 0);
    EXPECT_EQ(list[0]->ToBitmap().Pixel(0, 0), clRed);
    EXPECT_EQ(list.IndexOf(list[1]), 1);
    EXPECT_EQ(changes, 4);

    // A change of an icon held tells the list.
    list[0]->LoadFromStream(*std::make_unique<TMemoryStream>(SquareIcon(4, clBlue)));
    // Reloading an icon held by the list raises the list's own OnChange.
    EXPECT_EQ(changes, 5);

    // Between BeginUpdate and EndUpdate, Delete and Clear raise no notification; EndUpdate then
    // fires exactly one.
    list.BeginUpdate();
    list.Delete(0);
    list.Clear();
    EXPECT_EQ(changes, 5);
    list.EndUpdate();
    EXPECT_EQ(changes, 6);
    // Reading past the end raises EListError, with the bad index in its message; Put beyond Count
    // raises as well.
    try {
        list.Get(0);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message, "List index out of bounds (0)");
    }
    EXPECT_THROW(list.Put(1, &a), EListError);

    TIconList copy;
    list.Add(&a);
    // Assign copies the icons rather than sharing the pointers. Assigning one icon replaces the
    // contents with it, and assigning a null list empties the copy.
    copy.Assign(&list);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_NE(copy[0], list[0]);
    copy.Assign(b);
    EXPECT_EQ(copy[0]->ToBitmap().Pixel(0, 0), clLime);
    copy.Assign(static_cast<const TIconList*>(nullptr));
    EXPECT_EQ(copy.Count(), 0);
}
