#include <gtest/gtest.h>

#include <string>

#include "engine/VeUndo.h"

namespace {

std::string DataOf(const TUndoRecord& r) { return std::string(r.Data, r.DataLen); }

int gFreed = 0;
void CountFree(void*) { ++gFreed; }

}  // namespace

// The merge rules, one row each: what the newest record is, what is added, and whether the two
// become one record.
TEST(UndoBufferTest, MergeTableDecidesWhichChangesJoinTheNewestRecord) {
    struct Row {
        const char* name;
        uint8_t kind1; int32_t pos1; const char* data1;
        uint8_t kind2; int32_t para2; int32_t pos2; const char* data2;
        bool merges;
        int32_t mergedPos;
        const char* mergedData;
    };
    const Row rows[] = {
        {"typing continues at the end", ukInsertText, 5, "ab", ukInsertText, 1, 7, "c", true, 5, "abc"},
        {"typing elsewhere in the paragraph", ukInsertText, 5, "ab", ukInsertText, 1, 9, "c", false, 0, ""},
        {"typing in another paragraph", ukInsertText, 5, "ab", ukInsertText, 2, 7, "c", false, 0, ""},
        {"forward delete at the same place", ukDeleteText, 3, "x", ukDeleteText, 1, 3, "y", true, 3, "xy"},
        {"backspace just before", ukDeleteText, 3, "x", ukDeleteText, 1, 2, "w", true, 2, "wx"},
        {"delete elsewhere", ukDeleteText, 3, "x", ukDeleteText, 1, 9, "w", false, 0, ""},
        {"insert after a delete", ukDeleteText, 3, "x", ukInsertText, 1, 3, "w", false, 0, ""},
        {"position markers never merge", ukPosition, 3, "", ukPosition, 1, 3, "", false, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TUndoBuffer b(8192);
        ASSERT_TRUE(b.AddRecord(r.kind1, false, static_cast<uint16_t>(strlen(r.data1)), r.data1, r.pos1, 1));
        ASSERT_TRUE(b.AddRecord(r.kind2, false, static_cast<uint16_t>(strlen(r.data2)), r.data2, r.pos2, r.para2));
        EXPECT_EQ(b.UndoCount(), r.merges ? 1 : 2);
        if (r.merges) {
            TUndoRecord rec;
            ASSERT_TRUE(b.PeekUndo(rec));
            EXPECT_EQ(rec.Pos, r.mergedPos);
            EXPECT_EQ(DataOf(rec), r.mergedData);
            EXPECT_EQ(b.Free(), 8192 - 16 - strlen(r.mergedData));
        }
    }
}

TEST(UndoBufferTest, OverwriteTypingMergesOldAndNewTextSeparately) {
    TUndoBuffer b(8192);
    b.AddReplaceRecord(false, 1, 4, 1, "a", 1, "x");
    b.AddReplaceRecord(false, 1, 5, 1, "b", 1, "y");
    b.AddReplaceRecord(false, 1, 6, 1, "c", 1, "z");
    EXPECT_EQ(b.UndoCount(), 1);
    TUndoRecord r;
    ASSERT_TRUE(b.PeekUndo(r));
    EXPECT_EQ(r.Kind, ukReplaceText);
    EXPECT_EQ(r.OldLen, 3);
    EXPECT_EQ(DataOf(r), std::string("abc\0xyz\0", 8));
}

TEST(UndoBufferTest, NothingMergesInsideAnExplicitGroup) {
    TUndoBuffer b(8192);
    bool saved;
    b.BeginGroup(saved);
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    b.AddRecord(ukInsertText, false, 1, "b", 2, 1);
    b.EndGroup(saved);
    EXPECT_EQ(b.UndoCount(), 2);
    EXPECT_EQ(b.UndoGroupNumber(), 1);
    TUndoRecord r;
    b.PopUndo(r);
    EXPECT_EQ(b.UndoGroupNumber(), 1);  // both records are one group
}

TEST(UndoBufferTest, NestedGroupsTakeOneNumber) {
    TUndoBuffer b(8192);
    bool outer, inner;
    b.BeginGroup(outer);
    b.AddRecord(ukPosition, false, 0, nullptr, 1, 1);
    b.BeginGroup(inner);
    b.AddRecord(ukPosition, false, 0, nullptr, 1, 2);
    b.EndGroup(inner);
    EXPECT_TRUE(b.InGroup());
    b.EndGroup(outer);
    EXPECT_FALSE(b.InGroup());
    b.AddRecord(ukPosition, false, 0, nullptr, 1, 3);
    TUndoRecord r;
    b.PopUndo(r);
    EXPECT_EQ(r.Group, 2);
    b.PopUndo(r);
    EXPECT_EQ(r.Group, 1);
    b.PopUndo(r);
    EXPECT_EQ(r.Group, 1);
}

TEST(UndoBufferTest, AChangeLargerThanTheBlockClearsTheHistoryAndIsNotRecorded) {
    TUndoBuffer b(8192);
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    std::string big(8177, 'x');
    EXPECT_FALSE(b.AddRecord(ukInsertText, false, static_cast<uint16_t>(big.size()), big.data(), 10, 2));
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(b.Free(), 8192);
    std::string fits(8176, 'x');
    EXPECT_TRUE(b.AddRecord(ukInsertText, false, static_cast<uint16_t>(fits.size()), fits.data(), 10, 2));
    EXPECT_EQ(b.Free(), 0);
}

TEST(UndoBufferTest, AFullBlockDropsTheOldestWholeGroups) {
    TUndoBuffer b(160);  // room for 8 one-character records of 17 bytes plus change
    bool saved;
    b.BeginGroup(saved);  // group 1: two records
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    b.AddRecord(ukInsertText, false, 1, "b", 1, 2);
    b.EndGroup(saved);
    for (int i = 0; i < 8; ++i) b.AddRecord(ukInsertText, false, 1, "c", 1, 10 + i);
    // 10 records of 17 bytes would need 170 bytes: the last one forced a drop of group 1 whole.
    TUndoRecord r;
    int count = 0;
    int lastPara = 0;
    while (b.PopUndo(r)) {
        ++count;
        lastPara = r.Para;
    }
    EXPECT_EQ(lastPara, 10);  // the oldest remaining is the first single record
    EXPECT_EQ(count, 8);
}

TEST(UndoBufferTest, ARecordThatDoesNotFitInsideAGroupSuspendsTheRestOfTheGroup) {
    TUndoBuffer b(64);
    b.AddRecord(ukInsertText, false, 1, "z", 1, 1);
    bool saved;
    b.BeginGroup(saved);
    EXPECT_TRUE(b.AddRecord(ukInsertText, false, 20, "01234567890123456789", 1, 2));
    EXPECT_FALSE(b.AddRecord(ukInsertText, false, 20, "01234567890123456789", 1, 3));
    EXPECT_TRUE(b.Suspended());
    EXPECT_FALSE(b.AddRecord(ukInsertText, false, 1, "q", 1, 4));
    b.EndGroup(saved);
    EXPECT_FALSE(b.Suspended());
    EXPECT_FALSE(b.CanUndo());  // no half group is left to replay
    EXPECT_TRUE(b.AddRecord(ukInsertText, false, 1, "q", 1, 5));
}

// When extending the newest record needs room that only dropping that record itself gives (its
// group is the oldest), the new change is recorded on its own.
TEST(UndoBufferTest, ExtendingARecordThatMustBeDroppedStoresTheChangeAlone) {
    TUndoBuffer b(60);
    bool saved;
    b.BeginGroup(saved);
    b.AddRecord(ukPosition, false, 0, nullptr, 1, 1);
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    b.EndGroup(saved);
    for (int i = 0; i < 27; ++i) b.AddRecord(ukInsertText, false, 1, "b", 2 + i, 1);  // merges
    EXPECT_EQ(b.UndoCount(), 2);
    EXPECT_EQ(b.Free(), 0);
    EXPECT_TRUE(b.AddRecord(ukInsertText, false, 1, "y", 29, 1));
    TUndoRecord r;
    ASSERT_TRUE(b.PeekUndo(r));
    EXPECT_EQ(DataOf(r), "y");
    EXPECT_EQ(r.Pos, 29);
    EXPECT_EQ(b.UndoCount(), 1);
    EXPECT_EQ(b.Free(), 60 - 17);
}

TEST(UndoBufferTest, SavePointIsKeptInEachRecord) {
    TUndoBuffer b(8192);
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    b.AddRecord(ukDeleteText, true, 1, "b", 9, 1);
    TUndoRecord r;
    b.PopUndo(r);
    EXPECT_TRUE(r.WasModified);
    b.PopUndo(r);
    EXPECT_FALSE(r.WasModified);  // undoing everything gives the unmodified text back
    b.PopRedo(true, r);           // redo stores the present flag
    b.PopUndo(r);
    EXPECT_TRUE(r.WasModified);
    b.MarkAllModified();
    b.PopRedo(false, r);
    b.PopRedo(false, r);
    b.PopUndo(r);
    b.PopUndo(r);
    EXPECT_FALSE(r.WasModified);  // PopRedo wrote false
    b.AddRecord(ukInsertText, false, 1, "c", 1, 3);
    b.MarkAllModified();
    b.PopUndo(r);
    EXPECT_TRUE(r.WasModified);
}

TEST(UndoBufferTest, ANewChangeAfterUndoMakesRedoImpossible) {
    TUndoBuffer b(8192);
    b.AddRecord(ukInsertText, false, 1, "a", 1, 1);
    TUndoRecord r;
    b.PopUndo(r);
    EXPECT_TRUE(b.CanRedo());
    b.AddRecord(ukInsertText, false, 1, "b", 5, 2);
    EXPECT_FALSE(b.CanRedo());
    EXPECT_EQ(b.UndoCount(), 1);
}

TEST(UndoBufferTest, SizeZeroKeepsNoHistory) {
    TUndoBuffer b(0);
    EXPECT_EQ(b.BufSize(), 0);
    EXPECT_FALSE(b.AddRecord(ukInsertText, false, 1, "a", 1, 1));
    EXPECT_FALSE(b.CanUndo());
}

// A paragraph node belongs to a record while it is out of the store: an undoable deletion, or an
// undone insertion. Dropping such a record frees the node; any other record leaves it alone.
TEST(UndoBufferTest, NodesAreFreedOnlyByTheRecordsThatOwnThem) {
    gFreed = 0;
    {
        TUndoBuffer b(8192, &CountFree);
        int nodes[4];
        b.AddNodeRecord(ukInsertParaBefore, false, &nodes[0], 1, 1);  // in the store
        b.AddNodeRecord(ukDeletePara, false, &nodes[1], 1, 2);        // owned
        b.AddNodeRecord(ukInsertParaAfter, false, &nodes[2], 1, 3);   // in the store
        TUndoRecord r;
        b.PopUndo(r);  // kind 3 undone: owned now
        EXPECT_EQ(gFreed, 0);
        b.AddRecord(ukInsertText, false, 1, "x", 1, 1);  // discards the undone record
        EXPECT_EQ(gFreed, 1);
        b.PopUndo(r);
        b.PopUndo(r);  // the deletion undone: its node went back to the store
        b.Clear();
        EXPECT_EQ(gFreed, 1);
        b.AddNodeRecord(ukDeletePara, false, &nodes[3], 1, 2);
    }
    EXPECT_EQ(gFreed, 2);  // freeing the buffer frees the owned node
}
